#include "input/interlacing/KeyFrameExtractor.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/models/GlobalDataModel.h"
#include "input/analysers/AnalyserTools.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

KeyFrameExtractor::KeyFrameExtractor(QObject *parent, VidraxModel *mainModel, GlobalDataModel *globalModel)
    : QObject(parent)
    , m_mainModel(mainModel)
    , m_globalModel(globalModel)
{
    setObjectName(QStringLiteral("KeyFrameExtractor"));
}

KeyFrameExtractor::~KeyFrameExtractor()
{
    releaseProcess();
    if (m_guiLocked)
        sendMessage(SYSTEM, QStringLiteral("enableGui"));
}

void KeyFrameExtractor::analyse(const QString &input, const QString &streamId, int frameCount)
{
    sendMessage(ANALYSIS, QStringLiteral("analyse ") + input + QStringLiteral(", ") + streamId + QStringLiteral(", ")
                              + QString::number(frameCount) + QLatin1Char(')'));
    if (m_process) {
        // The listing still running is given up; it ends like any other.
        sendMessage(ANALYSIS, QStringLiteral(" ending the running key-frame listing of ") + m_input);
        endListing({});
    }
    if (input.trimmed().isEmpty()) {
        sendProgress(0, QString());
        emit finished({});
        return;
    }

    m_frameCount = frameCount;
    m_input = input;
    m_streamId = streamId;
    m_receivedAny = false;
    m_keyFrames.clear();
    m_markerPending = false;
    m_selectFrame = -1;
    m_seenNonZeroFrame = false;
    m_shownPercent = -1;
    m_mplayerMode = m_mainModel && m_mainModel->getBool(QStringLiteral("DVDSupport"));
    m_ffmpegMode = !m_mplayerMode;

    const CommandText::Command command = m_mplayerMode ? mplayerCommand() : ffmpegCommand();
    QString error;
    const QString commandText = command.program.isEmpty() ? QString() : ToolRun::commandText(command, &error);
    if (commandText.isNull()) {
        if (!error.isEmpty())
            sendMessage(ERROR, MessageText(tr("KeyFrameGrabber cannot call %1: %2")).arg(command.program, error));
        endListing({});
        return;
    }

    m_process = ToolRun::create(this,
                                m_mplayerMode ? QStringLiteral("mplayer_keyframeExtractor")
                                              : QStringLiteral("ffmpeg_keyframeExtractor"),
                                command, m_timeoutMs);
    connect(m_process, &ToolProcess::outputRead, this, [this] { m_receivedAny = true; });
    connect(m_process, &ToolProcess::linesRead, this,
            [this](ToolProcess::Channel, const QStringList &lines) { handleLines(lines); });
    // The receiver of finished() may delete this extractor; ToolProcess
    // allows its own deletion there.
    connect(m_process, &ToolProcess::finished, this, &KeyFrameExtractor::processFinished);

    sendMessage(SYSTEM, QStringLiteral("disableGui"));
    m_guiLocked = true;
    sendMessage(ANALYSIS, QStringLiteral(" frame grabber call"), commandText);
    m_process->start();
}

QString KeyFrameExtractor::toolPath(const QString &tool) const
{
    // The path takes the place of the "%1" left in the second text.
    const QString missing = tr("KeyFrameGrabber: %1 does not exist at %2!").arg(tool, QStringLiteral("%1"));
    return AnalyserTools::resolveToolPath(m_globalModel ? m_globalModel->getString(tool) : QString(),
                                          tr("KeyFrameGrabber: %1 is not set!").arg(tool), missing);
}

CommandText::Command KeyFrameExtractor::mplayerCommand() const
{
    const QString program = toolPath(QStringLiteral("mplayer"));
    if (program.isEmpty())
        return {};
    const QString title = m_mainModel->getString(QStringLiteral("currentSourceTitle"));
    QStringList arguments{QStringLiteral("-speed"),  QStringLiteral("100"),
                          QStringLiteral("-lavdopts"), QStringLiteral("skipframe=nonkey"),
                          QStringLiteral("-v"),       QStringLiteral("-nosub"),
                          QStringLiteral("-nosound"), QStringLiteral("-nomouseinput")};
    if (m_globalModel->getBool(QStringLiteral("dvdNavInsteadOfDVD")))
        arguments << QStringLiteral("-nocache") << QStringLiteral("-demuxer") << QStringLiteral("lavf")
                  << QStringLiteral("dvdnav://") + title;
    else
        arguments << QStringLiteral("dvd://") + title;
    arguments << QStringLiteral("-dvd-device")
              << AnalyserTools::absoluteToolInputPath(m_mainModel->getString(QStringLiteral("input")));
    const QString angle = m_mainModel->getString(QStringLiteral("videoAngle"));
    if (!angle.isEmpty() && angle != QLatin1String("0"))
        arguments << QStringLiteral("-dvdangle") << angle;
    arguments << QStringLiteral("-vf") << QStringLiteral("framestep=I") << QStringLiteral("-forcedsubsonly")
              << QStringLiteral("-noautosub") << QStringLiteral("-vo") << QStringLiteral("null");
    return {program, arguments};
}

CommandText::Command KeyFrameExtractor::ffmpegCommand() const
{
    const QString program = toolPath(QStringLiteral("ffmpeg"));
    if (program.isEmpty())
        return {};
    QStringList arguments;
    const bool playlist = (m_mainModel && m_mainModel->getBool(QStringLiteral("BluraySupport")))
                          || m_input.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive);
    const QString input = AnalyserTools::absoluteToolInputPath(m_input);
    if (playlist) {
        // ffmpeg reads a playlist through the disc's root, two folders above
        // the playlist folder.
        QDir disc = QFileInfo(input).absoluteDir();
        for (int step = 0; step < 2; ++step) {
            if (!disc.cdUp()) {
                sendMessage(ERROR, QObject::tr("Couldn't get parent folder of"), disc.absolutePath());
                break;
            }
        }
        arguments << QStringLiteral("-playlist") << QString::number(getFileName(m_input).toInt())
                  << QStringLiteral("-i") << QStringLiteral("bluray:") + disc.absolutePath();
    } else {
        arguments << QStringLiteral("-i") << input;
    }
    arguments << QStringLiteral("-vf") << QStringLiteral("select=eq(pict_type\\,PICT_TYPE_I)")
              << QStringLiteral("-vsync") << QStringLiteral("2") << QStringLiteral("-loglevel")
              << QStringLiteral("debug") << QStringLiteral("-an") << QStringLiteral("-sn") << QStringLiteral("-f")
              << QStringLiteral("null") << QStringLiteral("-");
    return {program, arguments};
}

void KeyFrameExtractor::handleLines(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (m_mplayerMode)
            handleMplayerLine(line);
        else
            handleFfmpegLine(line);
    }
}

// mplayer prints "I!" for every key frame it passes on, followed by its
// status line "V: <time> <frame>/ <frame> ...". A marker takes the frame
// number of the next status line; markers before that status line add
// nothing of their own.
void KeyFrameExtractor::handleMplayerLine(const QString &line)
{
    if (line.trimmed() == QLatin1String("I!")) {
        m_markerPending = true;
        return;
    }
    if (!line.startsWith(QLatin1String("V:")))
        return;
    const int slash = line.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        QString decoded = line.mid(slash + 1).trimmed();
        showProgress(decoded.left(decoded.indexOf(QLatin1Char(' '))).toInt());
    }
    if (!m_markerPending)
        return;
    m_markerPending = false;
    const QStringList parts = line.left(line.indexOf(QLatin1Char('/'))).simplified().split(QLatin1Char(' '));
    if (parts.size() < 3)
        return; // a status line without a frame number
    bool isNumber = false;
    int frame = parts.at(2).toInt(&isNumber);
    if (!isNumber || frame < 0)
        return; // "nan", a negative or a number beyond int is no frame
    // mplayer counts the first key frame it shows as frame 1 or later; it is
    // the stream's start.
    if (!m_seenNonZeroFrame) {
        m_seenNonZeroFrame = frame != 0;
        frame = 0;
    }
    m_keyFrames << QString::number(frame);
}

// ffmpeg's select filter logs every frame as
// "[Parsed_select_0 @ 0x...] n:25.000000 pts:... pict_type:I ...". The record
// is written in several pieces, and a decoder thread's log line can land
// between them, so the picture type may arrive on a later line than the
// frame number: the number waits until its picture type is read.
void KeyFrameExtractor::handleFfmpegLine(const QString &line)
{
    // The part of the line that belongs to the select record: from behind
    // its prefix (or the line's start) up to another context's "[".
    int from = 0;
    const int prefix = line.indexOf(QLatin1String("[Parsed_select_"));
    if (prefix >= 0) {
        from = line.indexOf(QLatin1Char(']'), prefix) + 1;
        if (from <= 0)
            return;
        const int start = line.indexOf(QLatin1String(" n:"), from);
        const int end = start < 0 ? -1 : line.indexOf(QLatin1String(" pts:"), start);
        if (end >= 0) {
            // A frame number that is no finite number within int stands for
            // no frame.
            bool isNumber = false;
            const double number = line.mid(start + 3, end - start - 3).toDouble(&isNumber);
            const bool usable = isNumber && number >= 0 && number <= std::numeric_limits<int>::max();
            m_selectFrame = usable ? toIntClamped(number) : -1;
            if (usable)
                showProgress(m_selectFrame);
        }
    } else if (line.startsWith(QLatin1Char('['))) {
        return; // another filter's or decoder's own line
    }
    if (m_selectFrame < 0)
        return;
    const int stop = line.indexOf(QLatin1Char('['), from);
    const QStringRef record = line.midRef(from, stop < 0 ? -1 : stop - from);
    const int type = record.indexOf(QLatin1String("pict_type:"));
    if (type < 0)
        return;
    if (record.mid(type + 10, 1) == QLatin1String("I"))
        m_keyFrames << QString::number(m_selectFrame);
    m_selectFrame = -1;
}

// Sent only when the whole percentage shown changes.
void KeyFrameExtractor::showProgress(int frame)
{
    if (m_frameCount <= 0)
        return;
    // A frame beyond the count given (a wrong count, or garbage) shows 100%.
    const double percent = qBound(0.0, frame * 100.0 / m_frameCount, 100.0);
    const int shown = roundClamped<int>(percent);
    if (shown == m_shownPercent)
        return;
    m_shownPercent = shown;
    sendProgress(percent, MessageText(tr("KeyframeGrabber is at %1%,...")).arg(QString::number(percent, 'g', 6)));
}

void KeyFrameExtractor::processFinished(const ToolProcess::Outcome &outcome)
{
    if (!m_process || sender() != m_process)
        return;
    sendMessage(ANALYSIS, QStringLiteral(" FrameGrabber finished,.."));

    const QString tool = m_process->toolName();
    switch (outcome.result) {
    case ToolProcess::Result::TimedOut:
        sendMessage(ERROR, MessageText(tr("KeyFrameGrabber: %1 printed nothing for %2 seconds and was stopped."))
                               .arg(tool, QString::number(m_timeoutMs / 1000.0, 'g', 6)));
        break;
    case ToolProcess::Result::FailedToStart:
        sendMessage(ERROR, MessageText(tr("KeyFrameGrabber could not start %1: %2")).arg(tool, outcome.text));
        break;
    case ToolProcess::Result::Stopped:
        // Only the program's end stops it: no fault to report.
        sendMessage(ANALYSIS, outcome.text);
        break;
    case ToolProcess::Result::Crashed:
        sendMessage(ERROR, MessageText(tr("KeyFrameGrabber crashed with error code: %1 and error status: %2"))
                               .arg(QString::number(outcome.exitCode), QString::number(1)));
        break;
    case ToolProcess::Result::NonZeroExit:
        sendMessage(ERROR,
                    MessageText(tr("KeyFrameGrabber: %1 ended with exit code %2.")).arg(tool, QString::number(outcome.exitCode)));
        break;
    case ToolProcess::Result::Finished:
        sendMessage(ANALYSIS, QStringLiteral(" analyzing input,..."));
        if (!m_receivedAny) {
            sendMessage(ERROR, tr("KeyFrameGrabber didn't return any output!"), m_input);
            break;
        }
        if (m_ffmpegMode)
            sendMessage(ANALYSIS, QStringLiteral(" analyzing ffmpeg output"));
        if (m_keyFrames.isEmpty())
            sendMessage(ERROR, tr("KeyFrameGrabber found no key frames in the output of %1.").arg(tool), m_input);
        endListing(m_keyFrames);
        return;
    }
    endListing({});
}

void KeyFrameExtractor::endListing(const QStringList &keyframes)
{
    releaseProcess();
    if (m_guiLocked) {
        m_guiLocked = false;
        sendMessage(SYSTEM, QStringLiteral("enableGui"));
    }
    sendProgress(0, QString());
    emit finished(keyframes);
}

void KeyFrameExtractor::releaseProcess()
{
    ToolRun::release(m_process, this);
}
