/*
 * Runs mplayer twice over one input and turns the filter lines it prints into a verdict text.
 * analyse fixes the input and the span, startPass launches a process, handleLines gathers its
 * lines, and mplayerFinished passes a good end to evaluatePass, which starts the second pass or
 * computes the verdict. m_pass drives all this: 0 is idle, 1 and 2 name the running pass. Once
 * startPass is reached, every end goes through endCheck. The container has to be set before
 * analyse, or the answer is an empty text.
 */
#include "input/interlacing/InterlacingChecker.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/FileTypes.h"
#include "input/analysers/AnalyserTools.h"
#include "platform/ProcessControl.h"

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// One spinner for all checkers; the first use shows the backslash.
QChar nextSpinnerCharacter()
{
    static int spinner = 0;
    static const QString characters = QStringLiteral("-\\|/");
    spinner = (spinner + 1) % 4;
    return characters.at(spinner);
}

} // namespace

InterlacingChecker::InterlacingChecker(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("InterlacingChecker"));
}

InterlacingChecker::~InterlacingChecker()
{
    releaseProcess();
}

void InterlacingChecker::setGlobalData(GlobalDataModel *globalModel)
{
    m_globalModel = globalModel;
}

// Only the first video stream counts. The input is emptied first, so a null container or one
// without video leaves m_input empty, and analyse then ends at once. A running check keeps its
// input, as its commands are built from m_checkInput.
void InterlacingChecker::setCurrentContainer(ContainerNode *container)
{
    m_container = container;
    m_length = 0;
    m_input.clear();
    if (!container)
        return;
    const QList<StreamNode *> videos = container->videoStreams();
    if (videos.isEmpty())
        return;
    const StreamNode *stream = videos.first();
    m_input = stream->input();
    // A length that is no valid time counts as unknown.
    m_length = qMax(0.0, timeStringToSeconds(stream->getValue(QStringLiteral("Length"))));
    // A playlist is replaced by its first item, the text before the first " ?=? ". split returns
    // at least one element, so first() has something to return even when the value is empty.
    if (m_input.endsWith(QLatin1String(".mpls")))
        m_input = stream->getValue(QStringLiteral("PlaylistItems")).split(QStringLiteral(" ?=? ")).first();
    if (container->type() == QLatin1String("DVD"))
        m_inputName = tr("DVD, title: %1").arg(stream->titleName());
    else
        m_inputName = getWholeFileName(m_input);
    const QString shortened = shortFileName(m_input.trimmed());
    if (shortened == autoShortenNeeded())
        sendMessage(ERROR, QStringLiteral("FIX ME(3)"));
    else
        m_input = shortened;
}

// Gives a partial span only for a share strictly between 0 and 100, an input longer than 100
// seconds and a result above 10. At 10 percent, 3600 seconds give 360; at 5 percent, 120 seconds
// would give 6, so the whole input is taken and 0 returned. As a side effect m_analysedLength is
// set to the stretch covered, which showPosition divides by; it is 0 when the length is unknown.
int InterlacingChecker::analysedSpan()
{
    if (m_percentage > 0 && m_percentage < 100 && m_length > 100.0) {
        const double span = m_length * m_percentage / 100;
        if (toIntClamped(span) > 10) {
            m_analysedLength = span;
            return toIntClamped(span);
        }
    }
    m_analysedLength = m_length;
    return 0;
}

QString InterlacingChecker::calculate(const PassStatistics &first, const PassStatistics &second, int n)
{
    return interlacingReport(first, second, n, m_frameRate);
}

void InterlacingChecker::analyse(double percentage, const QString &videoDelay)
{
    sendMessage(ANALYSIS, QStringLiteral("InterlacingChecker::analyse(") + number(percentage) + QStringLiteral(", ")
                              + videoDelay + QLatin1Char(')'));
    // Tested before any member changes, so a refused call leaves the running check as it was. The
    // empty text sent here belongs to the refused call; the running check still sends its own
    // result.
    if (m_pass != 0) {
        sendMessage(ERROR, tr("Interlaced checker called while running,..."));
        emit finished(QString());
        return;
    }
    m_percentage = percentage;
    if (!m_container || m_input.trimmed().isEmpty()) {
        emit finished(QString());
        return;
    }
    // The end moves by the stream's initial delay, so that a stream that
    // starts late is still covered; truncated toward zero.
    m_endOffset = toIntClamped(videoDelay.trimmed().toDouble() / 1000.0 + 1.0);
    m_isDvd = m_container->type() == QLatin1String("DVD");
    m_checkInput = m_input;
    m_shownInput = m_isDvd ? m_container->input() : getWholeFileName(m_input);
    m_span = analysedSpan();
    startPass();
}

void InterlacingChecker::startPass()
{
    const QString configured = m_globalModel ? m_globalModel->getString(QStringLiteral("mplayer")) : QString();
    m_mplayerPath = AnalyserTools::resolveToolPath(configured,
                                                   tr("InterlacingChecker was called, but mplayer is missing!"),
                                                   tr("MplayerAnalyser: mplayer does not exist at %1!"));
    // Nothing may follow endCheck here or below: its signal can lead to this object's deletion.
    if (m_mplayerPath.isEmpty()) {
        endCheck(QString());
        return;
    }
    // Raised before passCommand, which picks the filter chain by m_pass, and before the new
    // process can send signals, which isCurrentProcess would drop at 0.
    ++m_pass;
    const CommandText::Command command = passCommand();
    QString error;
    const QString commandText = ToolRun::commandText(command, &error);
    if (commandText.isNull()) {
        sendMessage(ERROR, MessageText(tr("The interlacing check cannot call mplayer: %1")).arg(error));
        endCheck(QString());
        return;
    }
    sendMessage(LOG | TITLE, QStringLiteral(" ") + tr("starting interlaced analyse") + QStringLiteral(" pass ")
                                 + QString::number(m_pass) + QLatin1Char(' ')
                                 + MessageText(tr("(%1% <> %2s) of %3")).arg(number(m_percentage), number(m_analysedLength), m_shownInput));

    // The process of pass 1 may be the one whose end is being handled right
    // now: it is released, not destroyed.
    releaseProcess();
    m_process = ToolRun::create(this, QStringLiteral("mplayer_interlacedCheck"), command, m_timeoutMs,
                                Platform::ProcessPriority::Idle);
    m_process->setDiscardStandardError(true); // only standard output is read
    connect(m_process, &ToolProcess::linesRead, this, [this](ToolProcess::Channel, const QStringList &lines) {
        if (isCurrentProcess(sender()))
            handleLines(lines);
    });
    // The receiver of finished() may delete this checker; ToolProcess allows
    // its own deletion there.
    connect(m_process, &ToolProcess::finished, this, &InterlacingChecker::mplayerFinished);

    sendMessage(ANALYSIS, QStringLiteral(" Interlaced check, calling"), commandText);

    m_lines.clear();
    m_lastTitle.clear();
    m_lastPosition.clear();
    m_passTimer.start();
    m_process->start();
}

CommandText::Command InterlacingChecker::passCommand() const
{
    const auto global = [this](const char *field) {
        return m_globalModel ? m_globalModel->getString(QLatin1String(field)) : QString();
    };
    // -noframedrop matters to the result: evaluatePass compares the number of filter lines with
    // the frame count, and skipped frames would lower it.
    QStringList arguments{QStringLiteral("-noframedrop"), QStringLiteral("-lavdopts"),
                          QStringLiteral("threads=") + global("lavThreadsValue"), QStringLiteral("-speed"),
                          QStringLiteral("100"), QStringLiteral("-v")};
    // Inputs are handed over absolute, so that no name reads as an option.
    const QString input = AnalyserTools::absoluteToolInputPath(m_checkInput);
    if (m_isDvd) {
        // The title number is read out of the shown text, which analyse took from the container
        // for a DVD: "Title_3" leads to title 3. A text that is no number after the removal gives
        // 0.
        const QString title = QString::number(QString(m_shownInput).remove(QStringLiteral("Title_")).toInt());
        if (m_globalModel && m_globalModel->getBool(QStringLiteral("dvdNavInsteadOfDVD")))
            arguments << QStringLiteral("-nocache") << QStringLiteral("-demuxer") << QStringLiteral("lavf")
                      << QStringLiteral("dvdnav://") + title;
        else
            arguments << QStringLiteral("dvd://") + title;
        arguments << QStringLiteral("-dvd-device") << input;
        const int angle = m_globalModel ? m_globalModel->getInt(QStringLiteral("currentAngle")) : 0;
        if (angle > 1)
            arguments << QStringLiteral("-dvdangle") << QString::number(angle);
    } else {
        // The first matching file kind names the demuxer; for other kinds no option is given and
        // mplayer detects the format itself.
        if (isMp4File(m_checkInput))
            arguments << QStringLiteral("-demuxer") << QStringLiteral("mov");
        else if (m_checkInput.endsWith(QLatin1String("sfd"), Qt::CaseInsensitive))
            arguments << QStringLiteral("-demuxer") << QStringLiteral("lavf");
        else if (isMatroskaFile(m_checkInput))
            arguments << QStringLiteral("-demuxer") << QStringLiteral("mkv") << QStringLiteral("-nocorrect-pts");
        else if (isOggFile(m_checkInput))
            arguments << QStringLiteral("-demuxer") << QStringLiteral("ogg");
        arguments << AnalyserTools::fileProtocolArgument(input);
    }
    // -endpos is left out when the whole input is analysed. A delay of 2500 ms gives an offset of
    // 3 (2.5 + 1, truncated), so a span of 360 becomes 363; a delay of -3000 ms gives -2, and the
    // span is used unchanged.
    if (m_span > 0)
        arguments << QStringLiteral("-endpos")
                  << QString::number(m_endOffset > 0 ? addClamped(m_span, m_endOffset) : m_span);
    arguments << QStringLiteral("-nosound") << QStringLiteral("-vo") << QStringLiteral("null")
              << QStringLiteral("-ao") << QStringLiteral("null") << QStringLiteral("-nosub")
              << QStringLiteral("-vf") << (m_pass == 1 ? QStringLiteral("pullup") : QStringLiteral("pp=lb,pullup"));
    return {m_mplayerPath, arguments};
}

// Both tests are needed: the pointer comparison rejects a process that was replaced, and m_pass
// rejects signals that arrive after endCheck, which leaves m_process in place.
bool InterlacingChecker::isCurrentProcess(QObject *sender) const
{
    return m_pass != 0 && sender && sender == m_process;
}

void InterlacingChecker::handleLines(const QStringList &lines)
{
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        // The lines are kept in the order they were printed, since evaluatePass reads them with
        // the previous duration in hand. Other output is dropped.
        if (line.startsWith(QLatin1String("affinity")) || line.startsWith(QLatin1String("breaks"))
            || line.startsWith(QLatin1String("duration")))
            m_lines << line;
        else if (line.startsWith(QLatin1String("V:")))
            showPosition(line);
    }
}

// mplayer's status line gives the position in seconds; the window title shows
// it, as a share of the analysed stretch when its length is known. A title is
// sent only when its text changes.
void InterlacingChecker::showPosition(const QString &line)
{
    // For "V:  45.0 1350/1350" the position is "45.0"; with no space behind it the whole rest is
    // taken, as left(-1) returns the full text. With 360 seconds analysed, 45 * 100 / 360 = 12.5
    // is shown as 12.
    QString position = line.mid(3).trimmed();
    position = position.left(position.indexOf(QLatin1Char(' '))).trimmed();
    const QString pass = QString::number(m_pass);
    QString title;
    if (m_analysedLength == 0) {
        title = tr("%3, interlaced analysis (%1 of 2) at %2%").arg(pass, position, m_inputName);
    } else {
        const int percent = toIntClamped(position.toDouble() * 100 / m_analysedLength);
        if (percent != 0) {
            title = tr("%3, interlaced analysis (%1 of 2) at %2%").arg(pass, QString::number(percent), m_inputName);
        } else {
            // Below one percent the position alone tells whether mplayer moves on, so the spinner
            // turns only when it has changed.
            if (position == m_lastPosition)
                return;
            title = tr("%3, interlaced analysis (%1 of 2) is running %2")
                        .arg(pass, QString(nextSpinnerCharacter()), m_inputName);
        }
    }
    m_lastPosition = position;
    if (title == m_lastTitle)
        return;
    m_lastTitle = title;
    sendMessage(TITLE, title);
}

void InterlacingChecker::mplayerFinished(const ToolProcess::Outcome &outcome)
{
    if (!isCurrentProcess(sender()))
        return;
    sendMessage(TITLE, QString());
    if (outcome.result == ToolProcess::Result::FailedToStart) {
        sendMessage(ERROR, MessageText(tr("The interlacing check could not start mplayer (%1): %2")).arg(m_mplayerPath, outcome.text));
        endCheck(QString());
        return;
    }
    m_lastTitle.clear();
    sendMessage(LOG, QStringLiteral("  -> ")
                         + MessageText(tr("interlaced analysis pass %1 finished after %2hrs"))
                               .arg(QString::number(m_pass), msToTimeString(int(m_passTimer.elapsed()))));

    // Each case ends the check with an empty text except Finished, whose lines evaluatePass
    // judges. Nothing may be added after the switch that uses this object: the receiver of
    // finished() may have deleted it by then.
    switch (outcome.result) {
    case ToolProcess::Result::TimedOut:
        sendMessage(ERROR, tr("mplayer printed nothing for %1 seconds and was stopped; the interlacing check "
                              "gives no result.")
                               .arg(number(m_timeoutMs / 1000.0)));
        endCheck(QString());
        break;
    case ToolProcess::Result::Stopped:
        // Only the program's end stops it: no fault to report.
        sendMessage(ANALYSIS, outcome.text);
        endCheck(QString());
        break;
    case ToolProcess::Result::Crashed:
    case ToolProcess::Result::FailedToStart:
        sendMessage(LOG, QStringLiteral("  ")
                             + MessageText(tr("interlaced checker crashed error code: %1, status: %2"))
                                   .arg(QString::number(outcome.exitCode), QString::number(1)));
        endCheck(QString());
        break;
    case ToolProcess::Result::NonZeroExit:
        sendMessage(ERROR, MessageText(tr("mplayer ended with exit code %1; the interlacing check gives no result."))
                               .arg(outcome.exitCode));
        endCheck(QString());
        break;
    case ToolProcess::Result::Finished:
        evaluatePass();
        break;
    }
}

void InterlacingChecker::evaluatePass()
{
    const int frames = m_frameCount;
    PassStatistics pass;
    int previousDuration = 0;
    for (const QString &line : qAsConst(m_lines))
        pass.addLine(line, previousDuration);
    const int lineCount = pass.lineCount;

    // Without a single filter line mplayer decoded nothing (an unreadable or
    // missing input): that is a failure, not a progressive source.
    if (lineCount == 0) {
        sendMessage(ERROR, MessageText(tr("mplayer printed no pullup filter line in pass %1 for %2; the interlacing check "
                              "gives no result."))
                               .arg(QString::number(m_pass), m_inputName));
        endCheck(QString());
        return;
    }
    // The frame count covers the whole input, so it cannot be held against a partial span. With
    // 3000 frames, fewer than 1500 lines end the check, in pass 1 as well as in pass 2. An unknown
    // count of 0 makes the limit 0, and a line count of at least 1 never falls below that.
    if (m_span == 0 && lineCount < frames / 2) {
        sendMessage(LOG, QStringLiteral(" ") + tr("Mplayer had problems analyzing the source, assuming progressive."));
        endCheck(QStringLiteral("progressive"));
        return;
    }
    // The statistics are stored before startPass clears m_lines. m_pass stays at 1 until startPass
    // raises it, so isRunning() holds true between the passes.
    if (m_pass == 1) {
        m_firstPass = pass;
        startPass();
        return;
    }
    // The line count handed over is that of the second pass. The verdict is read from the report
    // text, so a change to the report's wording can change verdicts.
    const QString report = calculate(m_firstPass, pass, lineCount);
    sendMessage(ANALYSIS, QStringLiteral("Interlacing check calculation:\r\n") + report);
    endCheck(interlacingVerdict(report));
}

// m_pass goes to 0 before the signal, so that the receiver can call analyse again from its slot;
// set afterwards, that call would be refused as already running. The ended process stays in
// m_process until the next pass or the destructor releases it.
void InterlacingChecker::endCheck(const QString &result)
{
    m_pass = 0;
    emit finished(result);
}

void InterlacingChecker::releaseProcess()
{
    ToolRun::release(m_process, this);
}
