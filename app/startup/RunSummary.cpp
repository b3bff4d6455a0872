#include "app/startup/RunSummary.h"

#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/ErrorGroup.h"
#include "core/messaging/Messaging.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString comparablePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Whether a character may continue a file name, so that "/a/clip" is not
// found in "/a/clip.mkv" or "/a/clip2".
bool continuesName(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-');
}

// Whether text names path itself or something below it.
bool names(const QString &text, const QString &path)
{
    for (int at = text.indexOf(path); at >= 0; at = text.indexOf(path, at + 1)) {
        const int end = at + path.size();
        if (end == text.size() || !continuesName(text.at(end)))
            return true;
    }
    return false;
}

// One line of plain text: the console and the log show each reason as such.
QString oneLine(const QString &message)
{
    return MessageText::plainText(message).simplified();
}

} // namespace

RunSummary::RunSummary(const QStringList &inputs, QObject *parent)
    : QObject(parent)
{
    for (const QString &input : inputs) {
        if (!input.trimmed().isEmpty())
            m_inputs.append({input, comparablePath(input), false, {}, {}, {}});
    }
    connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal, this, &RunSummary::message);
    connect(ErrorGroup::instance(), &ErrorGroup::closed, this, &RunSummary::errorGroupClosed);
}

void RunSummary::setRequestInput(std::function<QString()> input)
{
    m_requestInputOf = std::move(input);
}

void RunSummary::creatingJobs(bool busy)
{
    if (busy) {
        m_creating = true;
        m_createdInRequest = false;
        m_requestRefusals.clear();
        const QString input = m_requestInputOf ? m_requestInputOf().trimmed() : QString();
        m_requestInput = input.isEmpty() ? QString() : comparablePath(input);
        return;
    }
    if (!m_creating)
        return;
    m_creating = false;
    if (!m_createdInRequest) {
        bool owned = false;
        // The request's input, or the folder given that holds it.
        for (Input &input : m_inputs) {
            if (m_requestInput.isEmpty() || !(names(m_requestInput, input.path) || names(input.path, m_requestInput)))
                continue;
            owned = true;
            input.refusals += m_requestRefusals;
        }
        if (!owned)
            m_refusals += m_requestRefusals;
    }
    m_requestRefusals.clear();
}

void RunSummary::jobsCreatedFor(const QStringList &inputs)
{
    m_createdInRequest = true;
    for (const QString &created : inputs) {
        const QString path = comparablePath(created);
        // A folder given gets its jobs through the files (or the VIDEO_TS
        // folder) below it; a file given inside a DVD folder through the folder.
        for (Input &input : m_inputs) {
            if (names(path, input.path) || names(input.path, path))
                input.hasJob = true;
        }
    }
}

void RunSummary::message(MessageTypes types, const QString &text)
{
    // An analysis gathers its errors; they come with its heading when it ends.
    if (ErrorGroup::instance()->isOpen())
        return;
    if (m_creating) {
        // The window's refusal of a request stands on the console.
        if (types & (ERROR | POPUP | CONSOLE))
            m_requestRefusals << oneLine(text);
        return;
    }
    // Outside analyses and requests, what names an input tells what became
    // of it (a file not opened beside a DVD, an input the model refused).
    if (types & (ERROR | LOG))
        attribute(text, {oneLine(text)}, types & ERROR);
}

void RunSummary::errorGroupClosed(const QString &heading, const QStringList &errors)
{
    // An error that names an input of its own is that input's; the others
    // concern every input the heading names.
    QStringList texts;
    for (const QString &error : errors) {
        if (!attribute(error, {oneLine(error)}, true))
            texts << oneLine(error);
    }
    if (!texts.isEmpty() && !attribute(heading, texts, true))
        m_refusals += texts;
}

bool RunSummary::attribute(const QString &naming, const QStringList &texts, bool errors)
{
    bool named = false;
    for (Input &input : m_inputs) {
        if (!names(naming, input.path) && !names(naming, input.given))
            continue;
        named = true;
        QStringList &reasons = errors ? input.errors : input.notes;
        for (const QString &text : texts) {
            if (!text.isEmpty() && !reasons.contains(text))
                reasons << text;
        }
    }
    return named;
}

QStringList RunSummary::lines() const
{
    QStringList refusals = m_refusals;
    refusals.removeAll(QString());
    refusals.removeDuplicates();
    QStringList result;
    for (const Input &input : m_inputs) {
        if (input.hasJob)
            continue;
        QStringList own = input.refusals;
        own.removeAll(QString());
        own.removeDuplicates();
        const QStringList reasons = !input.errors.isEmpty() ? input.errors
                                    : !input.notes.isEmpty() ? input.notes
                                    : !own.isEmpty()         ? own
                                    : m_stopped              ? QStringList{tr("not analysed, because the run was stopped.")}
                                                             : refusals;
        const QString why = reasons.isEmpty() ? tr("no job was made for it (see the messages above).")
                                              : reasons.join(QLatin1Char(' '));
        result << MessageText::plainText(MessageText(tr("No job for %1: %2")).arg(input.given, why).toString());
    }
    return result;
}

void RunSummary::runStopped()
{
    m_stopped = true;
}

void RunSummary::report()
{
    if (m_reported)
        return;
    m_reported = true;
    for (const QString &line : lines())
        sendMessage(LOG | CONSOLE, MessageText(QStringLiteral("%1")).arg(line));
}
