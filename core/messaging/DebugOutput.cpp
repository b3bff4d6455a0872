#include "core/messaging/DebugOutput.h"

#include "core/gui/Presenter.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/model/VidraxModel.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

const QString debugFileName = QStringLiteral("VidraxDebugOutput.txt");
const QString lineBreakTag = QStringLiteral("<br/>");
const QString crlf = QStringLiteral("\r\n");

// Removes the last "_" and everything after it; a text without "_" stays.
QString cutAtLastUnderscore(const QString &text)
{
    const int at = text.lastIndexOf(QLatin1Char('_'));
    return at < 0 ? text : text.left(at);
}

} // namespace

// ---------------------------------------------------------------- DebugOutput

DebugOutput::DebugOutput(QObject *parent, const QString &folder)
    : MessageConsumer(parent)
    , m_system(Platform::systemText())
    , m_folder(folder)
    , m_programFolder(Platform::programFolder())
    , m_level(QStringLiteral("1"))
{
    setObjectName(QStringLiteral("DebugConsumer"));
    setMask(maskForLevel(1));
}

MessageTypes DebugOutput::maskForLevel(int level)
{
    static const MessageTypes added[] = {
        0x284F,      // 1: ERROR, INFO, POPUP, LOG, GUI, JOBS, ANALYSIS
        0x10C4600,   // 2: FILTERING, PROCESSING, SYSTEM, CONFIG, MAINTAB (+0x40000)
        0x8000,      // 3: AUDIO
        0x20000,     // 4: ENCODER
        0x80D10000,  // 5: CHAPTERS, SUBTITLES, TAGS, AVISYNTH (+0x100000)
        0xE200100,   // 6: CALCULATION, PREVIEW, LEVELS (+0x200000, +0x2000000)
        0xA0,        // 7: STATUS, TITLE
        0x1000,      // 8: TOOLS
        0x20000000,  // 9: INTERNALS
    };
    MessageTypes mask = 0;
    for (int row = 1; row <= qMin(level, 9); ++row)
        mask |= added[row - 1];
    return mask;
}

void DebugOutput::setCreateDebug(bool createDebug)
{
    m_createDebug = createDebug;
}

void DebugOutput::setLevel(int level)
{
    handleMessage(QStringLiteral("DEBUG Level changed to ") + QString::number(level));
    setMask(maskForLevel(level));
    m_level = QString::number(level);
}

QString DebugOutput::linePrefix() const
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd - hh:mm:ss")) + QLatin1Char('_')
           + m_system + QLatin1Char('_') + m_version + QLatin1String(" - level ") + m_level
           + QLatin1String(": ");
}

QString DebugOutput::debugFilePath() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(debugFileName);
}

void DebugOutput::handleMessage(const QString &message)
{
    if (!m_createDebug || message.isEmpty() || m_folder.isEmpty())
        return;
    // The debug file never goes into the program folder.
    if (QDir::cleanPath(m_folder) == QDir::cleanPath(m_programFolder))
        return;
    QString text = message;
    text.replace(lineBreakTag, QLatin1String("\\r\\n"));
    const QString path = debugFilePath();
    if (appendTextTo(linePrefix() + text + crlf, path) == 0)
        return;
    // Switched off before the box opens: messages arriving while it is shown
    // must not open further boxes.
    m_createDebug = false;
    presenter()->warning(nullptr, QStringLiteral("ERROR"),
                         tr("Couldn't append debug output to %1, disabling debug output!")
                             .arg(QDir::toNativeSeparators(path)));
}

void DebugOutput::update(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model || model->objectName() != QLatin1String("GlobalDataModel"))
        return;
    const QString outputDir = QStringLiteral("outputDir");
    const QString defaultOutputPath = QStringLiteral("defaultOutputPath");
    const QString settingsFolder = QStringLiteral("defaultVidraxPath");
    if (!changes.contains(outputDir) && !changes.contains(defaultOutputPath) && !changes.contains(settingsFolder))
        return;
    QString folder = model->getString(outputDir);
    if (folder.isEmpty())
        folder = model->getString(defaultOutputPath);
    // Before any output folder is configured, a debug level asked for at
    // start-up still needs a place to write to.
    if (folder.isEmpty() && model->hasField(settingsFolder))
        folder = model->getString(settingsFolder);
    // The program folder switches writing off.
    m_folder = folder.isEmpty() ? m_programFolder : folder;
}

// ------------------------------------------------------------- ReportConsumer

ReportConsumer::ReportConsumer(QObject *parent)
    : MessageConsumer(parent)
{
    setObjectName(QStringLiteral("ReportConsumer"));
    setMask(ERROR | REPORT);
    connect(ReportDispatcher::instance(), &ReportDispatcher::reportSignal, this, &ReportConsumer::report);
}

void ReportConsumer::handleMessage(const QString &)
{
    // Message text never chooses a file: report lines arrive through report().
}

QString ReportConsumer::reportFilePath(const QString &jobId, const QString &outputPath)
{
    const QString jobBase = cutAtLastUnderscore(cutAtLastUnderscore(jobId));
    if (jobBase.isEmpty() || jobBase.contains(QLatin1Char('/')) || jobBase.contains(QChar(0)))
        return QString();
    const QString resolved = relativeToAbsolutePath(outputPath);
    if (resolved.endsWith(QLatin1Char('/')) || resolved.contains(QChar(0)))
        return QString();
    const QString output = QDir::cleanPath(resolved);
    if (output.isEmpty() || !QDir::isAbsolutePath(output))
        return QString();
    const QFileInfo outputInfo(output);
    if (outputInfo.isDir())
        return QString();
    QString stem = outputInfo.fileName();
    if (stem.isEmpty())
        return QString();
    const int dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        stem.truncate(dot);
    const QString folder = outputInfo.path();
    const QString report = QDir(folder).filePath(stem + QLatin1Char('_') + jobBase + QLatin1String("_Report.txt"));
    // Belt and braces: the report must lie in the output's own folder.
    if (QFileInfo(report).path() != folder)
        return QString();
    return report;
}

void ReportConsumer::report(const QString &jobId, const QString &outputPath, const QString &text)
{
    if (!m_model || !m_model->getBool(QStringLiteral("createReport")))
        return;
    QString entry = text;
    entry.replace(lineBreakTag, crlf);
    if (entry.isEmpty() || outputPath.isEmpty())
        return;
    const QString file = reportFilePath(jobId, outputPath);
    if (file.isEmpty())
        return;
    if (!entry.startsWith(crlf))
        entry.prepend(crlf);
    appendTextTo(entry, file); // a failure is ignored; the next line tries again
}

// ----------------------------------------------------------- ReportDispatcher

ReportDispatcher *ReportDispatcher::instance()
{
    static ReportDispatcher *dispatcher = new ReportDispatcher();
    return dispatcher;
}

void sendJobReport(const QString &jobId, const QString &outputPath, const QString &text)
{
    emit ReportDispatcher::instance()->reportSignal(jobId, outputPath, text);
}
