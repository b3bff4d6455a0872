/*
 * Regenerates the encoder calls for the current settings and puts them into a text view and its
 * tool tip. A change signal from a model registered with addModel arrives at refresh, which checks
 * the name and hands it to refreshEncoder; refreshAll takes the same path for the whole encoder
 * table. refreshEncoder reads the output path, temporary folder and mux flag from the main and
 * global models, runs the generator for that name and passes the calls to showCalls. The model's
 * object name is the key that ties signal, view, generator and label together.
 */
#include "core/gui/CommandLineUpdater.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QElapsedTimer>
#include <QTextBrowser>

namespace {

const int toolTipWidth = 160;

struct Encoder {
    const char *modelName;
    const char *label;
};

// The order refreshAll walks the encoders in.
const Encoder encoders[] = {
    {"x264Model", "x264"},   {"xvidModel", "Xvid"},        {"VP8Model", "VP8/9"},       {"cudaH264Model", "cuda"},
    {"DivX265Model", "DivX265"}, {"x265Model", "x265"}, {"ProResModel", "ProRes"}, {"KvazaarModel", "kvazaar"},
};

// The order refresh compares model names in.
const char *const refreshOrder[] = {"x264Model", "x265Model",    "cudaH264Model", "xvidModel",
                                    "VP8Model",  "DivX265Model", "ProResModel",   "KvazaarModel"};

// The label decides where breakForToolTip may break a call; an unknown name gives an empty one,
// which leaves the call unbroken.
QString labelOf(const QString &modelName)
{
    for (const Encoder &encoder : encoders)
        if (modelName == QLatin1String(encoder.modelName))
            return QString::fromLatin1(encoder.label);
    return QString();
}

} // namespace

CommandLineGenerators &commandLineGenerators()
{
    // Built on the first call, so code that installs a generator during start-up finds the object
    // ready.
    static CommandLineGenerators generators;
    return generators;
}

CommandLineUpdater::CommandLineUpdater(QObject *parent, QElapsedTimer *timer)
    : QObject(parent)
    , m_timer(timer)
{
    setObjectName(QStringLiteral("CommandLineUpdater"));
}

void CommandLineUpdater::addModel(VidraxModel *model, QTextBrowser *view)
{
    if (!model)
        return;
    // Keyed by object name, so the name must be set before this call; a second model of the same
    // name replaces the entry.
    m_views.insert(model->objectName(), qMakePair(QPointer<VidraxModel>(model), QPointer<QTextBrowser>(view)));
    checkedConnect(model, SIGNAL(changed(const VidraxModel *, const QSet<QString> &)), this,
                   SLOT(refresh(const VidraxModel *)));
}

void CommandLineUpdater::refresh(const VidraxModel *model)
{
    const QString name = model ? model->objectName() : QString();
    // The list acts as a filter: a name outside it, or the empty name of a null model, ends in the
    // popup below.
    for (const char *known : refreshOrder) {
        if (name == QLatin1String(known)) {
            refreshEncoder(name);
            return;
        }
    }
    sendMessage(POPUP, tr("Unknown refresh call for"), name);
}

void CommandLineUpdater::refreshAll()
{
    // The timer belongs to the caller and is restarted here, so a measurement already running in
    // it is lost; without a timer the message reports 0 seconds.
    if (m_timer)
        m_timer->restart();
    sendMessage(INFO, QStringLiteral("Refreshing command line views"));
    for (const Encoder &encoder : encoders)
        refreshEncoder(QString::fromLatin1(encoder.modelName));
    sendMessage(INFO, QStringLiteral(" finished refreshing command line views"),
                (m_timer ? m_timer->elapsed() : 0) / 1000.0);
}

void CommandLineUpdater::refreshEncoder(const QString &modelName)
{
    if (!m_mainModel || !m_globalModel)
        return;
    // An unregistered name yields two null pointers, and a deleted model or view has nulled its
    // own, so one test below covers both cases.
    const auto pair = m_views.value(modelName);
    VidraxModel *model = pair.first;
    QTextBrowser *view = pair.second;
    if (!model || !view)
        return;
    const QString output = m_mainModel->getString(QStringLiteral("output"));
    const QString tempFolder = m_globalModel->getString(QStringLiteral("defaultTempPath"));
    const bool noMux = m_globalModel->getBool(QStringLiteral("noMuxAndSplit"));

    const CommandLineGenerators &generators = commandLineGenerators();
    QStringList calls;
    if (modelName == QLatin1String("x264Model")) {
        if (!generators.x264)
            return;
        // The view shows the calls without a particular input stream.
        calls = generators.x264(model, nullptr, output, tempFolder, noMux, false);
    } else {
        // Maps names to fields, not to the functions in them: the table is built once, yet a
        // generator installed later is still found. x264 takes two more arguments and so has its
        // own branch.
        static const QHash<QString, CommandLineGenerators::Generator CommandLineGenerators::*> members{
            {QStringLiteral("x265Model"), &CommandLineGenerators::x265},
            {QStringLiteral("KvazaarModel"), &CommandLineGenerators::kvazaar},
            {QStringLiteral("DivX265Model"), &CommandLineGenerators::divX265},
            {QStringLiteral("cudaH264Model"), &CommandLineGenerators::cudaH264},
            {QStringLiteral("VP8Model"), &CommandLineGenerators::vp8},
            {QStringLiteral("ProResModel"), &CommandLineGenerators::proRes},
            {QStringLiteral("xvidModel"), &CommandLineGenerators::xvid},
        };
        const auto member = members.value(modelName, nullptr);
        // Calling an empty std::function would throw, so it is tested along with the lookup.
        if (!member || !(generators.*member))
            return;
        calls = (generators.*member)(model, output, tempFolder, noMux);
    }
    showCalls(view, calls, labelOf(modelName));
}

void CommandLineUpdater::showCalls(QTextBrowser *view, const QStringList &calls, const QString &label)
{
    if (!view)
        return;
    QString toolTip;
    for (const QString &call : calls)
        toolTip += call.size() > toolTipWidth ? breakForToolTip(call, label) : call;
    view->setToolTip(toolTip);
    // Calls hold file names; they are shown as plain text, never as markup.
    view->setPlainText(calls.join(QStringLiteral("\r\n\r\n")));
}

QString CommandLineUpdater::breakForToolTip(const QString &call, const QString &label)
{
    QString separator;
    if (label == QLatin1String("x264") || label == QLatin1String("x265") || label == QLatin1String("VP8/9")
        || label == QLatin1String("cuda"))
        separator = QStringLiteral("--");
    else if (label == QLatin1String("Xvid"))
        separator = QStringLiteral(":");
    else
        return call;

    static const QString lineStart = QStringLiteral("<dt style='white-space:pre'>");
    static const QString lineEnd = QStringLiteral("</dt>");
    // The broken form is markup, so the call's own text is escaped in it.
    QString result = QStringLiteral("<dl>");
    QString rest = call;
    // A round runs only while the rest is shorter than before, so the loop can't spin in place. A
    // call of 50000 characters or more fails the first test and stays on one line.
    int previous = 50000;
    while (rest.size() > toolTipWidth && rest.size() < previous) {
        previous = rest.size();
        // Searching from 130 skips the separator that heads the rest after a break. With "--" at
        // 140 and 290 in a 300-character call, the first line gets 140 characters and the
        // remaining 160 no longer exceed the limit, so they form the last line.
        const int at = rest.indexOf(separator, toolTipWidth - 30);
        if (at < 0)
            break; // nowhere to break: the rest is shown whole
        result += lineStart + rest.left(at).toHtmlEscaped() + lineEnd;
        rest = rest.mid(at);
    }
    result += lineStart + rest.toHtmlEscaped() + lineEnd + QLatin1String("</dl>");
    return result;
}
