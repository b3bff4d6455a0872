#include "subtitles/SubtitleExtractor.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/EscapedText.h"
#include "core/helpers/Languages.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/ProgramFiles.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/process/ToolArguments.h"
#include "core/process/ToolStalls.h"
#include "core/tables/FileTypes.h"
#include "input/analysers/Analyser.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// A transport stream's subtitle kind as the analysis names it: MediaInfo's
// codec name, or today its codec id (0x90 = 144 is a Blu-ray subtitle, 6
// private data as DVB and teletext subtitles are sent).
bool isBluraySubtitle(const QString &type)
{
    return type.contains(QLatin1String("PGS"), Qt::CaseInsensitive) || type.trimmed() == QLatin1String("144");
}

// The analysis names a DVB subtitle by its format ("DVB Subtitle") or its
// Matroska codec id; a teletext one never goes this way.
bool isDvbSubtitle(const QString &type)
{
    const QString trimmed = type.trimmed();
    return trimmed.startsWith(QLatin1String("DVB"), Qt::CaseInsensitive) || trimmed == QLatin1String("S_DVBSUB");
}

QString subtitleKindName(const QString &type)
{
    const QString trimmed = type.trimmed();
    if (trimmed == QLatin1String("6"))
        return QObject::tr("DVB or teletext");
    if (trimmed == QLatin1String("146"))
        return QObject::tr("Blu-ray text");
    return trimmed.isEmpty() ? QObject::tr("unnamed") : trimmed;
}

// Said in the user's words: which stream, and which tool it needs.
MessageText toolMissing(const QString &tool, const QString &trackId, const QString &input)
{
    if (trackId.isEmpty())
        return MessageText(QObject::tr("The subtitles of %1 can't be extracted: %2, which takes them out, is not "
                                       "installed."))
            .arg(input, tool);
    return MessageText(QObject::tr("Subtitle %1 of %2 can't be extracted: %3, which takes it out, is not installed."))
        .arg(trackId, input, tool);
}

QString value(StreamNode *stream, const char *name)
{
    return stream->getValue(QLatin1String(name));
}

// Folder and name of an output base, the name never leading out of it.
QString outputFolderOf(const QString &output)
{
    return QFileInfo(output).path();
}

// The folder files go to when the tool names them itself. The input tab
// hands over a folder (its default output folder when no output is set yet,
// the output's folder for transport streams) or an output file: a folder
// takes the files, a file has them beside it.
QString extractionFolderOf(const QString &output)
{
    const QFileInfo info(output);
    return info.isDir() ? info.filePath() : info.path();
}

QString inFolder(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

// A rename that carries the note of a file the program wrote to its new name.
bool renameOwnFile(const QString &from, const QString &to)
{
    const bool own = ProgramFiles::contains(from);
    if (!QFile::rename(from, to))
        return false;
    if (own) {
        ProgramFiles::remove(from);
        ProgramFiles::add(to);
    }
    return true;
}

bool startsWithAny(const QString &text, std::initializer_list<const char *> prefixes, Qt::CaseSensitivity cs)
{
    for (const char *prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix), cs))
            return true;
    }
    return false;
}

// A path handed to a tool as an argument of its own; absolute, so that it
// never reads as an option.
QString argumentPath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// A shift of the copy's clock as ffmpeg's -itsoffset takes it.
QString shiftSeconds(qint64 milliseconds)
{
    return QString::number(double(milliseconds) / 1000, 'f', 3);
}

} // namespace

SubtitleExtractor::SubtitleExtractor(QObject *parent, SelectionHelper *helper, const QString &mkvVersion)
    : SubtitleExtraction(parent)
    , m_selection(helper)
    , m_mkvVersion(QString(mkvVersion).remove(QLatin1Char('.')).trimmed().toInt())
{
    setObjectName(QStringLiteral("SubtitleExtractor"));
}

SubtitleExtractor::~SubtitleExtractor()
{
    releaseProcess();
}

void SubtitleExtractor::setTool(const QString &name, const QString &path)
{
    sendMessage(PROCESSING, QStringLiteral("  set tool ") + name, path);
    if (name == QLatin1String("skipSubtitle")) {
        m_skipExisting = path == QLatin1String("true");
        return;
    }
    if (name == QLatin1String("intermediateFolder")) {
        m_intermediateFolder = path.trimmed();
        return;
    }
    m_tools.insert(name, path);
}

bool SubtitleExtractor::addressesTracksByOrder() const
{
    // Without a known version the installed mkvtoolnix is today's, which
    // counts tracks from 0 in file order.
    return m_mkvVersion == 0 || m_mkvVersion > 520;
}

QString SubtitleExtractor::intermediateFolderFor(const QString &output) const
{
    return m_intermediateFolder.isEmpty() ? extractionFolderOf(output) : m_intermediateFolder;
}

QString SubtitleExtractor::toolPath(const QString &name) const
{
    return relativeToAbsolutePath(m_tools.value(name));
}

// ------------------------------------------------------------ names

QString SubtitleExtractor::safeNamePart(const QString &value)
{
    QString part;
    for (const QChar c : value) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_'))
            part += c;
    }
    return part;
}

int SubtitleExtractor::trackNumber(const QString &id)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString text = id.trimmed();
    return digits.match(text).hasMatch() ? text.toInt() : -1;
}

QString SubtitleExtractor::outputSuffixForCodec(const QString &type, const QString &output)
{
    // The extension always follows the codec, whatever the base ends with.
    const QString extension = extensionForType(type);
    if (!extension.isEmpty())
        return extension;
    if (type.startsWith(QLatin1String("tele"), Qt::CaseInsensitive))
        return QStringLiteral(".srt");
    const QString suffix = getFileSuffix(output);
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

QString SubtitleExtractor::extensionForType(const QString &type)
{
    if (startsWithAny(type, {"S_ASS", "S_TEXT/ASS"}, Qt::CaseSensitive))
        return QStringLiteral(".ass");
    if (type.startsWith(QLatin1String("S_VOBSUB")) || startsWithAny(type, {"subp", "subrip"}, Qt::CaseInsensitive))
        return QStringLiteral(".idx");
    if (startsWithAny(type, {"S_SSA", "S_TEXT/SSA"}, Qt::CaseSensitive))
        return QStringLiteral(".ssa");
    if (startsWithAny(type, {"ttxt", "tx3g"}, Qt::CaseInsensitive) || type.startsWith(QLatin1String("S_TEXT")))
        return QStringLiteral(".srt");
    if (type.startsWith(QLatin1String("S_HDMV/PGS")))
        return QStringLiteral(".sup");
    return QString();
}

QString SubtitleExtractor::mkvextractJobCall(const QString &input, const QString &trackId, const QString &output)
{
    // The form of the jobs' own track extractions, whose output the queue
    // checks once the tool has ended.
    const QString quotedInput = quotePath(argumentPath(input));
    const QString quotedOutput = quotePath(argumentPath(output));
    if (quotedInput.isEmpty() || quotedOutput.isEmpty() || trackNumber(trackId) < 0)
        return QString();
    return QStringLiteral("mkvextract tracks ") + quotedInput + QLatin1Char(' ') + QString::number(trackNumber(trackId))
           + QLatin1Char(':') + quotedOutput;
}

qint64 SubtitleExtractor::copyClockShift(StreamNode *stream)
{
    // ffmpeg gives the times before a 33-bit wrap of a transport stream's
    // clock negative values, the first picture's too, where the wrap comes
    // after it; a Matroska copy holds none below zero, and its muxer would
    // move every event of one that starts before the wrap to zero. Moved by
    // the clock's span (rounded up to whole ms), every time stays positive
    // and the copy keeps its place against the picture.
    constexpr qint64 wrapSpanMs = 95443718;
    bool known = false;
    const qint64 start = value(stream, "Picture start").toLongLong(&known);
    return known && start < 0 && start >= -wrapSpanMs ? wrapSpanMs : 0;
}

QString SubtitleExtractor::streamCopyJobCall(const QString &input, const QString &trackId, const QString &output,
                                             bool byIndex, qint64 shiftMs)
{
    // ffmpeg copies the stream as it is into a file of its own, which
    // mkvmerge reads as a track like any other: a Matroska file, or for a
    // Blu-ray subtitle the .sup that also goes beside a container that
    // can't hold it. The copy keeps the input's clock: without -copyts
    // ffmpeg starts it at its first packet, and every event would come that
    // much early.
    const QString quotedInput = quotePath(argumentPath(input));
    const QString quotedOutput = quotePath(argumentPath(output));
    if (quotedInput.isEmpty() || quotedOutput.isEmpty() || trackNumber(trackId) < 0)
        return QString();
    const bool sup = output.endsWith(QLatin1String(".sup"), Qt::CaseInsensitive);
    const QString shift =
        shiftMs != 0 ? QStringLiteral("-itsoffset ") + shiftSeconds(shiftMs) + QLatin1Char(' ') : QString();
    return QStringLiteral("ffmpeg -y -copyts ") + shift + QStringLiteral("-i ") + quotedInput
           + (byIndex ? QStringLiteral(" -map 0:") : QStringLiteral(" -map 0:i:"))
           + QString::number(trackNumber(trackId)) + QStringLiteral(" -c copy -f ")
           + (sup ? QStringLiteral("sup ") : QStringLiteral("matroska ")) + quotedOutput;
}

QString SubtitleExtractor::pictureClockTag(StreamNode *stream, bool supClock)
{
    // The copy runs on the input's clock; the tag says where the picture
    // starts on it, so the muxer places the track as it places the picture
    // (a delay tag as the sound copies carry theirs).
    bool known = false;
    qint64 start = value(stream, "Picture start").toLongLong(&known);
    if (!known || start < -86400000LL || start > 86400000LL * 7)
        return QString();
    // A .sup keeps the low 32 bits of the 90 kHz clock, where a transport
    // stream's has 33: past 13.25 hours its times start over, and so does
    // the picture's start on them.
    if (supClock) {
        constexpr qint64 span = qint64(1) << 32;
        start = std::llround(double(((start * 90) % span + span) % span) / 90);
    } else {
        start += copyClockShift(stream);
    }
    return QStringLiteral("_DELAY_") + QString::number(-start) + QStringLiteral("ms");
}

bool SubtitleExtractor::leaveToTheJob(const QString &file, const QString &call, const QString &id,
                                      const QString &type, const QString &input)
{
    if (call.isEmpty())
        return false;
    // Named now; the job runs the call before it muxes the file.
    ProgramFiles::setRemakeCall(file, call);
    m_jobOutputs << file;
    sendMessage(LOG, MessageText(tr("Subtitle %1 (%2) of %3 is taken out by the job that converts it."))
                         .arg(id, subtitleKindName(type), input));
    return true;
}

bool SubtitleExtractor::isValidLanguage(const QString &language, const QStringList &languages)
{
    if (languages.isEmpty())
        return true;
    if (language.isEmpty())
        return false;
    for (const QString &entry : languages) {
        if (sameLanguage(entry, language))
            return true;
    }
    return false;
}

QString SubtitleExtractor::selectOutputFileForCodec(const QString &codec, const QString &startPath,
                                                    const OutputFileChooser &chooser)
{
    const bool ass = startsWithAny(codec, {"S_ASS", "S_TEXT/ASS"}, Qt::CaseSensitive);
    const bool ssa = startsWithAny(codec, {"S_SSA", "S_TEXT/SSA"}, Qt::CaseSensitive);
    const bool text = codec.startsWith(QLatin1String("S_TEXT"));
    const bool vobsub =
        codec.startsWith(QLatin1String("S_VOBSUB")) || startsWithAny(codec, {"subp", "subrip"}, Qt::CaseInsensitive);
    const bool tx3g = codec.startsWith(QLatin1String("tx3g"), Qt::CaseInsensitive);
    const bool ttxt = codec.startsWith(QLatin1String("ttxt"), Qt::CaseInsensitive);
    const bool tele = codec.startsWith(QLatin1String("tele"), Qt::CaseInsensitive);
    QString filter = QStringLiteral("*.*");
    if (text || tele)
        filter = QStringLiteral("*.srt *.ass");
    else if (vobsub)
        filter = QStringLiteral("*.idx");
    else if (ssa)
        filter = QStringLiteral("*.ssa");
    else if (tx3g)
        filter = QStringLiteral("*.tx3g");
    else if (ttxt)
        filter = QStringLiteral("*.ttxt");
    const QString chosen = chooser ? chooser(tr("Select output file name"), startPath, filter)
                                   : QFileDialog::getSaveFileName(nullptr, tr("Select output file name"),
                                                                  startPath, filter);
    if (chosen.isEmpty())
        return QString();
    auto ensureSuffix = [&chosen](const char *extension) {
        return chosen.endsWith(QLatin1String(extension), Qt::CaseInsensitive)
                   ? chosen
                   : chosen + QLatin1Char('.') + QLatin1String(extension);
    };
    if (ass)
        return ensureSuffix("ass");
    if (vobsub)
        return ensureSuffix("idx");
    if (ssa)
        return ensureSuffix("ssa");
    if (tx3g)
        return ensureSuffix("tx3g");
    if (ttxt)
        return ensureSuffix("ttxt");
    if (text || tele) {
        return chosen.endsWith(QLatin1String("srt"), Qt::CaseInsensitive)
                       || chosen.endsWith(QLatin1String("ass"), Qt::CaseInsensitive)
                   ? chosen
                   : chosen + QStringLiteral(".srt");
    }
    return chosen;
}

QStringList SubtitleExtractor::rangeArguments(const QString &option)
{
    static const QRegularExpression chapters(QStringLiteral("^[0-9]{1,4}-[0-9]{1,4}$"));
    static const QRegularExpression seconds(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,6})?$"));
    const QStringList arguments = CommandText::splitArguments(option);
    if (arguments.size() != 2 && arguments.size() != 4)
        return {};
    for (int i = 0; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments.at(i);
        const QString &value = arguments.at(i + 1);
        const bool chapter = name == QLatin1String("-chapter") && arguments.size() == 2 && chapters.match(value).hasMatch();
        const bool time = (name == QLatin1String("-ss") || name == QLatin1String("-endpos"))
                          && seconds.match(value).hasMatch();
        if (!chapter && !time)
            return {};
    }
    return arguments;
}

// ------------------------------------------------------------ run frame

void SubtitleExtractor::refuse(MessageTypes type, const MessageText &text)
{
    if (!text.toString().isEmpty())
        sendMessage(type, text);
    setFailure(text.toString().isEmpty() ? tr("The subtitle could not be extracted.") : text.toString());
    abortSoon();
}

void SubtitleExtractor::abortSoon()
{
    releaseProcess();
    deleteTempFile();
    const quint64 run = m_run;
    // The caller hears of it from the event loop, like of every end.
    QTimer::singleShot(0, this, [this, run] {
        if (run != m_run || m_ended)
            return;
        m_ended = true;
        emit aborted();
    });
}

void SubtitleExtractor::abort()
{
    // The process is cut off first: nothing of it reaches the completion,
    // so the request ends with this one report.
    releaseProcess();
    deleteTempFile();
    if (m_ended)
        return;
    m_ended = true;
    ++m_run;
    emit aborted();
}

void SubtitleExtractor::releaseProcess()
{
    if (!m_process)
        return;
    disconnect(m_process, nullptr, this, nullptr);
    m_process->stop();
    m_process->deleteLater();
    m_process = nullptr;
}

void SubtitleExtractor::deleteTempFile()
{
    if (!m_tempFile.isEmpty() && QFile::exists(m_tempFile)) {
        sendMessage(PROCESSING, QStringLiteral(" deleting"), m_tempFile);
        QFile::remove(m_tempFile);
    }
    m_tempFile.clear();
}

bool SubtitleExtractor::skipOrClear(const QStringList &files, const char *skipTrace)
{
    bool exists = false;
    for (const QString &file : files)
        exists = exists || QFileInfo::exists(file);
    if (!exists)
        return false;
    // Only a file the program wrote goes; one that is not its own is kept
    // and taken as it is, as with skipping what exists.
    QStringList foreign;
    for (const QString &file : files) {
        if ((QFileInfo::exists(file) || QFileInfo(file).isSymLink()) && !isOwnFile(file))
            foreign << file;
    }
    for (const QString &file : qAsConst(foreign))
        sendMessage(LOG, MessageText(tr("%1 is there already and is no file Vidrax wrote; it is left as it is and "
                                        "used as the extracted subtitle."))
                             .arg(QDir::toNativeSeparators(file)));
    if (m_skipExisting || !foreign.isEmpty()) {
        sendMessage(PROCESSING, QLatin1String(skipTrace));
        m_skipped << files;
        return true;
    }
    for (const QString &file : files)
        QFile::remove(file);
    return false;
}

bool SubtitleExtractor::isOwnFile(const QString &path)
{
    return !QFileInfo(path).isSymLink() && ProgramFiles::contains(path);
}

bool SubtitleExtractor::clearOwnFiles(const QStringList &files)
{
    for (const QString &file : files) {
        if ((QFileInfo::exists(file) || QFileInfo(file).isSymLink()) && !isOwnFile(file)) {
            refuse(ERROR, MessageText(tr("%1 is there already and is no file Vidrax wrote; it is left as it is."))
                              .arg(QDir::toNativeSeparators(file)));
            return false;
        }
    }
    for (const QString &file : files)
        QFile::remove(file);
    return true;
}

namespace {

// What an extraction reads: the largest file its arguments name.
QString readInputOf(const QStringList &arguments)
{
    QString input;
    qint64 size = -1;
    for (const QString &argument : arguments) {
        const QFileInfo info(argument);
        if (info.isAbsolute() && info.isFile() && info.size() > size) {
            input = argument;
            size = info.size();
        }
    }
    return input;
}

// A tool taking a subtitle out reads its input whole, some of them without
// a word until they are done: past the time a slow disk (4 MB/s) takes to
// give all of it, on top of what a read of packets is given to begin, it is
// taken to hang.
int silenceLimitFor(const QString &input)
{
    constexpr qint64 slowBytesPerSecond = 4 * 1024 * 1024;
    const qint64 reading = input.isEmpty() ? 0 : QFileInfo(input).size() / slowBytesPerSecond * 1000;
    return int(qMin<qint64>(Analyser::packetReadTimeoutMs + reading, std::numeric_limits<int>::max()));
}

} // namespace

void SubtitleExtractor::startTool(const QString &tool, const QStringList &arguments, Completion completion)
{
    releaseProcess();
    m_toolName = tool;
    m_readInput = readInputOf(arguments);
    // Stopped for its silence on this input before: not waited on again.
    if (!m_readInput.isEmpty() && ToolStalls::gaveUpOn(toolPath(tool), m_readInput)) {
        sendMessage(LOG | CONSOLE, MessageText(tr("%1 stopped answering on %2 before; the analysis goes on without its "
                                                  "subtitles."))
                                       .arg(tool, QDir::toNativeSeparators(m_readInput)));
        setFailure(QString());
        abortSoon();
        return;
    }
    m_process = new ToolProcess(this);
    m_process->setObjectName(tool + QStringLiteral("_subtitleExtractor"));
    m_process->setCommand(toolPath(tool), arguments);
    // The tool writes the files it is to make, and nothing else: those its
    // call names, and those it names itself that this run expects.
    const ToolArguments::Reading reading = ToolArguments::read(toolPath(tool), arguments);
    m_outputBeside = reading.companions;
    QStringList written = reading.written + reading.companions + m_renames.keys();
    if (!m_currentOutput.isEmpty() && !QFileInfo(m_currentOutput).isDir())
        written << m_currentOutput;
    // A file's rule needs its folder: one still to be made (an output base
    // in a new subfolder) is made here, as the tool would have made it.
    for (const QString &file : qAsConst(written)) {
        const QString folder = QFileInfo(file).absolutePath();
        if (QFileInfo(file).isAbsolute() && !QFileInfo::exists(folder))
            QDir().mkpath(folder);
    }
    m_process->setWriteConfinement({}, written);
    m_process->setSilenceTimeout(silenceLimitFor(m_readInput));
    connect(m_process, &ToolProcess::outputRead, this, &SubtitleExtractor::toolOutput);
    connect(m_process, &ToolProcess::finished, this, [this, completion](const ToolProcess::Outcome &outcome) {
        if (completion == Completion::Single)
            extractorFinished(&outcome);
        else
            multiExtractorFinished(&outcome);
    });
    emit startingSubtitleExtraction();
    sendMessage(PROCESSING, tool + QStringLiteral(" extracting subtitle:") + lineEnd
                                + CommandText::join(QStringList{toolPath(tool)} + arguments));
    m_process->start();
}

void SubtitleExtractor::finishSoon(Completion completion)
{
    emit startingSubtitleExtraction();
    const quint64 run = m_run;
    QTimer::singleShot(0, this, [this, run, completion] {
        if (run != m_run || m_ended)
            return;
        if (completion == Completion::Single)
            extractorFinished(nullptr);
        else
            multiExtractorFinished(nullptr);
    });
}

// The tool has ended: its process goes (it is inside its own signal) and so
// does the request's temporary file.
void SubtitleExtractor::endRun()
{
    deleteTempFile();
    if (m_process) {
        disconnect(m_process, nullptr, this, nullptr);
        m_process->deleteLater();
        m_process = nullptr;
    }
    m_ended = true;
}

bool SubtitleExtractor::endedForItsSilence(const ToolProcess::Outcome *outcome)
{
    if (!outcome || outcome->result != ToolProcess::Result::TimedOut)
        return false;
    // Nothing later waits on it again for this input, and the analysis goes
    // on: no failure holds the input's job back.
    ToolStalls::noteGaveUp(toolPath(m_toolName), m_readInput);
    sendMessage(LOG | CONSOLE, MessageText(tr("%1 The subtitles of %2 are left out; the analysis goes on without them."))
                                   .arg(outcome->text, QDir::toNativeSeparators(m_readInput)));
    setFailure(QString());
    emit aborted();
    return true;
}

void SubtitleExtractor::extractorFinished(const ToolProcess::Outcome *outcome)
{
    sendMessage(PROCESSING, QStringLiteral("extractorFinished for ") + m_currentOutput);
    endRun();
    if (endedForItsSilence(outcome))
        return;
    const bool toolFailed = outcome && !outcome->succeeded();
    // A text export of an older MP4Box lies beside the name asked for.
    for (int i = 0; outcome && i < m_outputBeside.size() && !QFileInfo::exists(m_currentOutput); ++i) {
        if (m_outputBeside.at(i).endsWith(QFileInfo(m_currentOutput).suffix()) && QFileInfo::exists(m_outputBeside.at(i)))
            m_currentOutput = m_outputBeside.at(i);
    }
    // What the tool wrote decides as well as how it ended: mencoder may
    // abort on its way out after writing a whole VobSub pair, and it writes
    // an index even for a stream it did not find.
    QString problem;
    if (m_currentOutput.isEmpty() || !QFileInfo::exists(m_currentOutput))
        problem = toolFailed ? outcome->text : tr("nothing was written");
    else if (m_currentOutput.endsWith(QLatin1String(".idx")))
        problem = vobSubPairProblem(m_currentOutput);
    else if (toolFailed)
        problem = outcome->text;
    if (!problem.isEmpty()) {
        sendMessage(ERROR, tr("Couldn't extract"),
                    m_currentOutput + (toolFailed ? QStringLiteral(" (") + outcome->text + QLatin1Char(')') : QString()));
        if (!toolFailed || problem != outcome->text)
            sendMessage(LOG, MessageText(tr("%1: %2")).arg(m_currentOutput, problem));
        setFailure(MessageText(tr("The subtitle %1 could not be extracted: %2")).arg(m_currentOutput, problem).toString());
        emit aborted();
        return;
    }
    if (toolFailed)
        sendMessage(LOG, MessageText(tr("%1 The files it wrote are whole: %2")).arg(outcome->text, m_currentOutput));
    if (m_currentOutput.endsWith(QLatin1String(".idx")) && adjustIdxTimestamps(m_currentOutput))
        sendMessage(LOG, MessageText(tr("Adjusted timestamps of %1.")).arg(m_currentOutput));
    // Only what the tool wrote now is the program's; a file kept from before
    // is not.
    if (outcome && !m_skipped.contains(m_currentOutput))
        noteWrittenFile(m_currentOutput);
    if (!m_renames.isEmpty())
        renameCurrentOutput();
    emit subtitleExtracted(m_currentOutput, m_embed);
}

QString SubtitleExtractor::vobSubPairProblem(const QString &idx)
{
    // A VobSub pair is whole when its .sub holds whole 2048-byte packs that
    // each begin with a pack header, and every picture the index names lies
    // at the start of one of them.
    const QString sub = idx.left(idx.size() - 4) + QStringLiteral(".sub");
    QFile subFile(sub);
    const qint64 size = subFile.size();
    if (size <= 0)
        return tr("%1 holds no picture").arg(sub);
    if (size % 2048 != 0)
        return tr("%1 ends inside a pack").arg(sub);
    if (!subFile.open(QIODevice::ReadOnly))
        return tr("%1 cannot be read").arg(sub);
    static const QRegularExpression entry(QStringLiteral("^timestamp:\\s*[0-9:]+,\\s*filepos:\\s*([0-9a-fA-F]+)\\s*$"));
    const QString index = readTextFrom(idx, QStringLiteral("auto"));
    int pictures = 0;
    for (const QString &line : index.split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (!text.startsWith(QLatin1String("timestamp:")))
            continue;
        const QRegularExpressionMatch match = entry.match(text);
        bool ok = false;
        const qint64 position = match.hasMatch() ? match.captured(1).toLongLong(&ok, 16) : -1;
        if (!ok || position < 0 || position % 2048 != 0 || position >= size)
            return tr("%1 names a picture that %2 does not hold: %3").arg(idx, sub, text);
        if (!subFile.seek(position) || subFile.read(4) != QByteArray("\x00\x00\x01\xba", 4))
            return tr("%1 holds no pack at %2").arg(sub, match.captured(1));
        ++pictures;
    }
    if (pictures == 0)
        return tr("%1 names no picture").arg(idx);
    return QString();
}

void SubtitleExtractor::noteWrittenFile(const QString &output)
{
    ProgramFiles::add(output);
    if (output.endsWith(QLatin1String(".idx")))
        ProgramFiles::add(output.left(output.size() - 4) + QStringLiteral(".sub"));
    // Without a call of its own (a tool that names the file itself, or one a
    // job does not run) an earlier way to make this path is no longer true.
    ProgramFiles::setRemakeCall(output, m_remakeCalls.value(output));
}

void SubtitleExtractor::renameCurrentOutput()
{
    const QString target = m_renames.value(m_currentOutput);
    if (target.isEmpty())
        return;
    if (QFileInfo::exists(target)) {
        sendMessage(LOG, MessageText(tr("Not renaming %1 to %2 since, %2 already exists!")).arg(m_currentOutput, target));
        return;
    }
    if (renameOwnFile(m_currentOutput, target)) {
        m_currentOutput = target;
        return;
    }
    // The extracted file is kept under the tool's name.
    sendMessage(ERROR, MessageText(tr("Couldn't rename %1 to %2!")).arg(m_currentOutput, target));
}

void SubtitleExtractor::multiExtractorFinished(const ToolProcess::Outcome *outcome)
{
    sendMessage(PROCESSING, QStringLiteral("multi extractor finished,..."));
    endRun();
    if (endedForItsSilence(outcome))
        return;
    if (outcome && !outcome->succeeded()) {
        sendMessage(ERROR, tr("Couldn't extract"), m_outputs.join(QStringLiteral(", ")) + QStringLiteral(" (")
                                                       + outcome->text + QLatin1Char(')'));
        setFailure(MessageText(tr("The subtitles %1 could not be extracted: %2"))
                       .arg(m_outputs.join(QStringLiteral(", ")), outcome->text)
                       .toString());
        emit aborted();
        return;
    }
    QStringList written;
    for (const QString &output : qAsConst(m_outputs)) {
        if (QFileInfo::exists(output)) {
            written << output;
            continue;
        }
        sendMessage(ERROR, tr("Couldn't extract"), output);
        setFailure(MessageText(tr("The subtitle %1 could not be extracted: %2"))
                       .arg(output, tr("nothing was written"))
                       .toString());
    }
    m_outputs = written;
    for (const QString &output : qAsConst(m_outputs)) {
        if (outcome && !m_skipped.contains(output))
            noteWrittenFile(output);
    }
    if (!m_renames.isEmpty())
        renameExtractedOutputs();
    // Named now, written by the job before it muxes them.
    m_outputs << m_jobOutputs;
    m_jobOutputs.clear();
    emit subtitleExtracted(m_outputs);
}

void SubtitleExtractor::renameExtractedOutputs()
{
    QStringList renamed;
    for (const QString &output : qAsConst(m_outputs)) {
        const QString target = m_renames.value(output);
        if (target.isEmpty()) {
            sendMessage(LOG, MessageText(tr("Skipping, %1 since rename is empty,..")).arg(output));
            continue;
        }
        if (QFileInfo::exists(target) || renameOwnFile(output, target)) {
            renamed << target;
            continue;
        }
        sendMessage(LOG, MessageText(tr("Skipping, %1, it couldn't be renamed to %2!")).arg(output, target));
    }
    m_outputs = renamed;
}

void SubtitleExtractor::sendExtractionProgress(const QString &percent)
{
    // Tool output decides the text: only a percentage from 0 to 100 is shown.
    double value = 0;
    if (!readPercent(percent, &value))
        return;
    const MessageText message = m_subtitleId.isEmpty()
                                    ? MessageText(tr("%1% extracted")).arg(percent)
                                    : MessageText(tr("%1% extracted, sid: %2")).arg(percent, m_subtitleId);
    sendProgress(value, message);
}

void SubtitleExtractor::toolOutput(ToolProcess::Channel channel, const QString &chunk)
{
    const bool out = channel == ToolProcess::Channel::StandardOutput;
    const QString text = chunk.trimmed();
    if (text.isEmpty())
        return;
    if (m_toolName == QLatin1String("mkvextract") && out) {
        if (!text.startsWith(QLatin1String("Progress: ")))
            return;
        QString number = text.mid(text.indexOf(QLatin1Char(':')) + 1);
        number = number.left(number.indexOf(QLatin1Char('%'))).remove(QLatin1Char('%')).trimmed();
        sendExtractionProgress(number);
    } else if (m_toolName == QLatin1String("MP4Box") && !out) {
        if (!text.startsWith(QLatin1String("Media Export")))
            return;
        const int open = text.indexOf(QLatin1Char('('));
        const int slash = text.indexOf(QLatin1Char('/'), open);
        if (open >= 0 && slash > open)
            sendExtractionProgress(text.mid(open + 1, slash - open - 1).trimmed());
    } else if (m_toolName == QLatin1String("mencoder") && out) {
        QString part = text.mid(text.indexOf(QLatin1Char('(')) + 1);
        const int end = part.indexOf(QLatin1String("%)"));
        part = end >= 0 ? part.left(end) : part.left(part.size() - 1);
        if (part.size() > 3) {
            sendMessage(TOOLS, QStringLiteral("SubtitleExtractor::handleMencoderOutput() ignoring"), text);
            return;
        }
        double value = 0;
        if (readPercent(part, &value))
            sendProgress(value, MessageText(tr("%1% extracted, sid: %2")).arg(part.trimmed(), m_subtitleId));
    } else if (m_toolName == QLatin1String("tsMuxeR") && out) {
        const int percent = text.indexOf(QLatin1Char('%'));
        if (percent < 0) {
            sendMessage(TOOLS, QStringLiteral("SubtitleExtractor::handleTsMuxeROutput() ignoring"), text);
            return;
        }
        sendMessage(TOOLS, QStringLiteral("SubtitleExtractor::handleTsMuxeROutput() looking at"), text);
        const QString number = numberBefore(text, percent);
        if (!number.isEmpty())
            sendExtractionProgress(number);
    } else if (m_toolName == QLatin1String("telxcc") && !out) {
        sendMessage(PROCESSING, QStringLiteral("telxcc output"), chunk);
    }
}

// ------------------------------------------------------------ index repair

namespace {

// The time of one index line ("timestamp: 00:01:02:345, filepos: ..."), or
// -1 when it is no such line.
double idxLineTime(const QString &line, QString *timeText)
{
    const int position = line.indexOf(QLatin1String(", filepos:"));
    if (position < 0 || !line.startsWith(QLatin1String("timestamp:")))
        return -1;
    *timeText = line.left(position).mid(11).trimmed();
    return timeStringToSeconds(*timeText);
}

// The index's own form of a time: colons all through, "00:01:02:345".
QString idxTimeText(double seconds)
{
    const qint64 ms = static_cast<qint64>(seconds * 1000);
    return QStringLiteral("%1:%2:%3:%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

bool SubtitleExtractor::adjustIdxTimestamps(const QString &idx)
{
    sendMessage(PROCESSING, QStringLiteral("checking time stamps in"), idx);
    const QString content = readTextFrom(idx, QStringLiteral("auto"));
    const int first = content.indexOf(QLatin1String("timestamp:"));
    if (first < 0)
        return false;
    QStringList lines = content.split(QLatin1Char('\n'));
    // Lines from the one holding the first time stamp on; the repair works
    // per line, so equal times are told apart.
    int start = 0;
    for (int consumed = 0; start < lines.size(); ++start) {
        consumed += lines.at(start).size() + 1;
        if (consumed > first)
            break;
    }
    QVector<int> timeLines;
    for (int i = start; i < lines.size(); ++i) {
        if (!lines.at(i).trimmed().isEmpty())
            timeLines << i;
    }
    QVector<double> times;
    for (int index : qAsConst(timeLines)) {
        QString text;
        const double time = idxLineTime(lines.at(index).trimmed(), &text);
        if (time < 0) {
            sendMessage(ERROR, tr("Error parsing"), lines.at(index).trimmed());
            return false;
        }
        times << time;
    }
    bool changed = false;
    double previous = 0;
    for (int i = 0; i < times.size(); ++i) {
        const double last = previous;
        previous = times.at(i);
        if (times.at(i) > last || i + 1 == times.size())
            continue;
        const double repaired = (times.at(i + 1) + last) * 0.5;
        QString &line = lines[timeLines.at(i)];
        QString oldText;
        idxLineTime(line.trimmed(), &oldText);
        const QString newText = idxTimeText(repaired);
        sendMessage(PROCESSING, QStringLiteral("Replacing ") + oldText + QStringLiteral(" with ") + newText);
        line.replace(line.indexOf(oldText), oldText.size(), newText);
        changed = true;
    }
    if (!changed)
        return false;
    // Written whole or not at all: the old index stays when saving fails.
    if (saveTextTo(lines.join(QLatin1Char('\n')), idx) != 0) {
        sendMessage(ERROR, MessageText(tr("Error couldn't save %1")).arg(idx));
        return false;
    }
    return true;
}

// ------------------------------------------------------------ entries

void SubtitleExtractor::extractSubtitle(StreamNode *stream, bool dvd, const QString &frameRate, int title,
                                        const QString &output, bool embed, const QString &tsMuxeRVersion,
                                        bool dvdNav)
{
    releaseProcess();
    ++m_run;
    m_ended = false;
    m_skipped.clear();
    m_remakeCalls.clear();
    m_currentOutput.clear();
    if (!stream) {
        refuse(ERROR, MessageText(tr("No subtitle stream was given to extract.")));
        return;
    }
    m_embed = embed;
    m_renames.clear();
    m_outputs.clear();
    emit extractingSubtitleFrom(stream->input());
    if (dvd)
        extractDVDSubtitle(stream, title, output, dvdNav);
    else
        extractFileSubtitle(stream, frameRate, output, tsMuxeRVersion);
}

void SubtitleExtractor::extractFileSubtitle(StreamNode *stream, const QString &frameRate, const QString &output,
                                            const QString &tsMuxeRVersion)
{
    sendMessage(PROCESSING, QStringLiteral("extract file subtitles to"), output);
    if (output.trimmed().isEmpty()) {
        refuse(ERROR, MessageText(QString()));
        return;
    }
    const QString input = stream->input();
    const bool isTs = isTsMuxeRInput(input);
    m_subtitleId = value(stream, "SubtitleID").section(QLatin1Char('-'), 0, 0).trimmed();
    const bool isMkv = isMatroskaFile(input);
    if (isMkv && addressesTracksByOrder()) {
        m_subtitleId = value(stream, "SubtitleOrder").trimmed();
        sendMessage(PROCESSING, QStringLiteral(" to subID"), m_subtitleId);
    }
    const QString type = value(stream, "Typ");
    sendMessage(PROCESSING, QStringLiteral("Subtitle typ"), type);
    if (trackNumber(m_subtitleId) < 0) {
        refuse(ERROR, MessageText(tr("The subtitle stream of %1 has no usable track id: %2")).arg(input, m_subtitleId));
        return;
    }
    if (isTs && type != QLatin1String("Teletext") && !type.startsWith(QLatin1String("DVB"))) {
        extractTsSubtitle(stream, m_subtitleId, frameRate, output, tsMuxeRVersion);
        return;
    }
    if (output.endsWith(QLatin1Char('/'))) {
        refuse(ERROR, MessageText(QString()));
        return;
    }
    const bool isMp4 = isMp4File(input);
    QString name = QFileInfo(output).fileName();
    if (!isMp4)
        name += QStringLiteral("_id_") + m_subtitleId;
    name += QStringLiteral("_lang_") + safeNamePart(value(stream, "Language"));
    // The input's flags, whatever its container, end the name: the queue
    // entry reads them from there.
    QString flags;
    if (value(stream, "default") == QLatin1String("true"))
        flags += QStringLiteral("_default");
    if (value(stream, "forced") == QLatin1String("true"))
        flags += QStringLiteral("_forced");
    const QString suffix = outputSuffixForCodec(type, output);
    const QString folder = m_intermediateFolder.isEmpty() ? outputFolderOf(output) : m_intermediateFolder;
    const QString target = inFolder(folder, name + flags + suffix);
    m_currentOutput = target;

    if (isTs && type == QLatin1String("Teletext")) {
        extractTeletextSubtitle(stream, m_subtitleId, target);
    } else if ((isTs || isMkv) && isDvbSubtitle(type)) {
        // A transport stream's stream by its id, a Matroska track by its
        // place in the file, as the jobs address them.
        const QString id = isTs ? m_subtitleId : value(stream, "SubtitleOrder").trimmed();
        m_currentOutput = inFolder(folder, name + pictureClockTag(stream) + flags + QStringLiteral(".mks"));
        extractDvbSubtitle(input, (isTs ? QStringLiteral("0:i:") : QStringLiteral("0:")) + QString::number(trackNumber(id)),
                           m_subtitleId, m_currentOutput, copyClockShift(stream));
    } else if (isMkv) {
        extractMKVSubtitle(input, m_subtitleId, target);
    } else if (isMp4) {
        extractMP4Subtitle(input, m_subtitleId, target);
    } else if (isOggFile(input)) {
        refuse(POPUP, MessageText(tr("Sorry, can't extract ogm subtitles atm.")));
    } else if (isMpegFile(input) && type == QLatin1String("S_VOBSUB")) {
        extractVOBSubtitle(input, m_subtitleId, target);
    } else {
        refuse(POPUP, MessageText(tr("Vidrax can't extract subtitles with type %2 from %1.")).arg(input, type));
    }
}

void SubtitleExtractor::extractSubtitleFromFile(const QString &input, const QString &description)
{
    releaseProcess();
    ++m_run;
    m_ended = false;
    m_skipped.clear();
    m_remakeCalls.clear();
    sendMessage(INFO, tr("extract subtitle from file"));
    const QStringList fields = description.split(QLatin1Char(','));
    const QString trackId = fields.value(2).trimmed();
    const QString codec = fields.value(4).trimmed();
    if (trackNumber(trackId) < 0) {
        refuse(ERROR, MessageText(tr("The subtitle stream of %1 has no usable track id: %2")).arg(input, trackId));
        return;
    }
    const QString target = selectOutputFileForCodec(codec, input, m_chooser);
    if (target.isEmpty() || target.endsWith(QLatin1Char('/'))) {
        refuse(ERROR, MessageText(QString()));
        return;
    }
    if (isMatroskaFile(input)) {
        m_currentOutput = target;
        extractMKVSubtitle(input, trackId, target);
    } else if (isMp4File(input)) {
        m_currentOutput = target;
        extractMP4Subtitle(input, trackId, target);
    } else if (isMpegFile(input)) {
        extractVOBSubtitle(input, trackId, target);
    } else if (isOggFile(input)) {
        refuse(POPUP, MessageText(tr("Sorry, can't extract ogm subtitles atm.")));
    } else {
        refuse(POPUP, MessageText(tr("Vidrax can't extract subtitles from %1 files.")).arg(getFileSuffix(input)));
    }
}

// ------------------------------------------------------------ Matroska

void SubtitleExtractor::extractMKVSubtitle(const QString &input, const QString &trackId, const QString &output)
{
    sendMessage(PROCESSING, MessageText(tr("Extracting subtitle %1 from %2 to %3")).arg(trackId, input, output));
    if (toolPath(QStringLiteral("mkvextract")).isEmpty()) {
        refuse(ERROR, toolMissing(QStringLiteral("mkvextract"), trackId, input));
        return;
    }
    if (skipOrClear({output}, "SKIPPING(1)!")) {
        finishSoon(Completion::Single);
        return;
    }
    m_remakeCalls.insert(output, mkvextractJobCall(input, trackId, output));
    startTool(QStringLiteral("mkvextract"),
              {argumentPath(input), QStringLiteral("tracks"), trackId + QLatin1Char(':') + argumentPath(output)},
              Completion::Single);
}

void SubtitleExtractor::extractAllMkvSubtitle(const QList<StreamNode *> &streams, const QString &output,
                                              const QStringList &languages)
{
    releaseProcess();
    ++m_run;
    m_ended = false;
    m_skipped.clear();
    m_remakeCalls.clear();
    m_jobOutputs.clear();
    m_subtitleId.clear();
    sendMessage(PROCESSING, QStringLiteral("SubtitleExtractor->extractAllMkvSubtitle,.."));
    if (streams.isEmpty() || !streams.first()) {
        refuse(ERROR, MessageText(tr("No subtitle stream was given to extract.")));
        return;
    }
    if (toolPath(QStringLiteral("mkvextract")).isEmpty()) {
        refuse(ERROR, toolMissing(QStringLiteral("mkvextract"), QString(), streams.first()->input()));
        return;
    }
    const QString input = streams.first()->input();
    emit extractingSubtitleFrom(input);
    QStringList arguments{argumentPath(input), QStringLiteral("tracks")};
    const QString folder = intermediateFolderFor(output);
    const QString name = getFileName(input);
    int count = 0;
    sendMessage(PROCESSING, QStringLiteral(" valid lanugages"), languages);
    for (StreamNode *stream : streams) {
        if (!stream)
            continue;
        sendMessage(PROCESSING, QStringLiteral("extractAllMkvEachSubtitle,..."));
        QString id = value(stream, "SubtitleID").section(QLatin1Char('-'), 0, 0).trimmed();
        if (addressesTracksByOrder()) {
            id = value(stream, "SubtitleOrder").trimmed();
            sendMessage(PROCESSING, QStringLiteral(" changing subID to"), id);
        }
        const QString language = value(stream, "Language");
        if (!isValidLanguage(language, languages)) {
            sendMessage(PROCESSING, QStringLiteral("Ignoring ") + id + QStringLiteral(" since ") + language
                                        + QStringLiteral(" is not a valid language!"));
            continue;
        }
        if (trackNumber(id) < 0) {
            sendMessage(ERROR, MessageText(tr("The subtitle stream of %1 has no usable track id: %2")).arg(input, id));
            continue;
        }
        const QString base = name + QStringLiteral("_id_") + id + QStringLiteral("_lang_") + safeNamePart(language);
        QString flags;
        if (value(stream, "default") == QLatin1String("true"))
            flags += QStringLiteral("_default");
        if (value(stream, "forced") == QLatin1String("true"))
            flags += QStringLiteral("_forced");
        const QString file = base + flags;
        // mkvextract takes no DVB subtitle out: ffmpeg copies it, addressed
        // by its place in the file, in the job that muxes it.
        if (isDvbSubtitle(value(stream, "Typ")) && !toolPath(QStringLiteral("ffmpeg")).isEmpty()) {
            const QString copy = inFolder(folder, base + pictureClockTag(stream) + flags + QStringLiteral(".mks"));
            if (leaveToTheJob(copy,
                              streamCopyJobCall(input, value(stream, "SubtitleOrder").trimmed(), copy, true,
                                                copyClockShift(stream)),
                              id, value(stream, "Typ"), input))
                continue;
        }
        const QString target = inFolder(folder, file + extensionForType(value(stream, "Typ")));
        m_currentOutput = target;
        arguments << id + QLatin1Char(':') + argumentPath(target);
        m_outputs << target;
        noteTrackName(target, value(stream, "Track name"));
        m_remakeCalls.insert(target, mkvextractJobCall(input, id, target));
        if (!skipOrClear({target}, "SKIPPING(5)!"))
            ++count;
    }
    if (count > 0) {
        startTool(QStringLiteral("mkvextract"), arguments, Completion::Multi);
        return;
    }
    m_currentOutput.clear();
    finishSoon(Completion::Multi);
}

// ------------------------------------------------------------ MP4, VOB, DVD, teletext

void SubtitleExtractor::extractMP4Subtitle(const QString &input, const QString &trackId, const QString &output)
{
    sendMessage(PROCESSING, MessageText(tr("Extracting subtitle %1 from %2 to %3")).arg(trackId, input, output));
    if (toolPath(QStringLiteral("MP4Box")).isEmpty()) {
        // Without MP4Box ffmpeg takes a text track out as SubRip or SSA;
        // it addresses the track by its mp4 track id, as MP4Box does.
        const QString written = m_currentOutput.isEmpty() ? output : m_currentOutput;
        const bool textOutput = written.endsWith(QLatin1String(".srt")) || written.endsWith(QLatin1String(".ass"))
                                || written.endsWith(QLatin1String(".ssa"));
        if (toolPath(QStringLiteral("ffmpeg")).isEmpty() || !textOutput || trackNumber(trackId) < 0) {
            refuse(ERROR, toolMissing(QStringLiteral("MP4Box"), trackId, input));
            return;
        }
        m_currentOutput = written;
        if (skipOrClear({written}, "SKIPPING(2)!")) {
            finishSoon(Completion::Single);
            return;
        }
        startTool(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                   QStringLiteral("-i"), argumentPath(input), QStringLiteral("-map"),
                   QStringLiteral("0:i:") + QString::number(trackNumber(trackId)), argumentPath(written)},
                  Completion::Single);
        return;
    }
    QString target = output;
    QString option = QStringLiteral("-raw");
    if (output.endsWith(QLatin1String("idx")))
        target = output.left(output.size() - 4);
    else if (output.endsWith(QLatin1String("srt")))
        option = QStringLiteral("-srt");
    else if (output.endsWith(QLatin1String("ttxt")))
        option = QStringLiteral("-ttxt");
    if (skipOrClear({target}, "SKIPPING(2)!")) {
        finishSoon(Completion::Single);
        return;
    }
    startTool(QStringLiteral("MP4Box"), {argumentPath(input), option, trackId, QStringLiteral("-out"), argumentPath(target)},
              Completion::Single);
}

void SubtitleExtractor::extractVOBSubtitle(const QString &input, const QString &trackId, const QString &output)
{
    m_subtitleId = trackId;
    sendMessage(PROCESSING, QStringLiteral("extractVOBSubtitle"), toolPath(QStringLiteral("mencoder")));
    if (toolPath(QStringLiteral("mencoder")).isEmpty()) {
        refuse(ERROR, toolMissing(QStringLiteral("mencoder"), trackId, input));
        return;
    }
    // mencoder names the pair itself from a base without extension.
    const QString base = output.endsWith(QLatin1String(".idx")) ? output.left(output.size() - 4) : output;
    m_currentOutput = base + QStringLiteral(".idx");
    // An old pair would pass as this run's result.
    if (!clearOwnFiles({m_currentOutput, base + QStringLiteral(".sub")}))
        return;
    startTool(QStringLiteral("mencoder"),
              QStringList{argumentPath(input)} + rangeArguments(m_rangeOption ? m_rangeOption() : QString())
                  + QStringList{QStringLiteral("-mc"), QStringLiteral("0"), QStringLiteral("-nosound"),
               QStringLiteral("-ovc"), QStringLiteral("frameno"), QStringLiteral("-sid"), trackId,
               QStringLiteral("-vobsuboutindex"), QStringLiteral("0"), QStringLiteral("-vobsubout"),
               argumentPath(base), QStringLiteral("-o"), Platform::nullDevice()},
              Completion::Single);
}

void SubtitleExtractor::extractDVDSubtitle(StreamNode *stream, int title, const QString &output, bool dvdNav)
{
    const QString input = stream->input();
    if (output.trimmed().isEmpty()) {
        refuse(ERROR, MessageText(QString()));
        return;
    }
    const QString streamId = value(stream, "SubtitleID").trimmed();
    sendMessage(PROCESSING, QStringLiteral("extractDVDSubtitle ") + streamId + QStringLiteral(" from title"), title);
    m_subtitleId = streamId;
    if (toolPath(QStringLiteral("mencoder")).isEmpty()) {
        refuse(ERROR, toolMissing(QStringLiteral("mencoder"), streamId, stream->input()));
        return;
    }
    if (trackNumber(streamId) < 0 || title < 0) {
        refuse(ERROR, MessageText(tr("The subtitle stream of %1 has no usable track id: %2")).arg(input, streamId));
        return;
    }
    QStringList arguments{QStringLiteral("-dvd-device"), argumentPath(input)};
    if (dvdNav)
        arguments << QStringLiteral("-nocache") << QStringLiteral("-demuxer") << QStringLiteral("lavf")
                  << QStringLiteral("dvdnav://") + QString::number(title);
    else
        arguments << QStringLiteral("dvd://") + QString::number(title);
    arguments << rangeArguments(m_rangeOption ? m_rangeOption() : QString());
    arguments << QStringLiteral("-mc") << QStringLiteral("0") << QStringLiteral("-nosound") << QStringLiteral("-ovc")
              << QStringLiteral("frameno") << QStringLiteral("-sid") << streamId << QStringLiteral("-vobsuboutindex")
              << QStringLiteral("0") << QStringLiteral("-vobsubout");
    QString language = safeNamePart(value(stream, "Language").trimmed());
    if (language.isEmpty())
        language = QStringLiteral("unknown_") + streamId;
    QString name = QStringLiteral("TITLE_") + QString::number(title);
    if (!m_skipExisting)
        name += QLatin1Char('_') + QTime::currentTime().toString(QStringLiteral("hh-mm-ss-zzz"));
    name += QLatin1Char('_') + streamId + QStringLiteral("_lang_") + language;
    const QString base = inFolder(intermediateFolderFor(output), name);
    m_currentOutput = base + QStringLiteral(".idx");
    if (skipOrClear({m_currentOutput}, "SKIPPING(6)!")) {
        finishSoon(Completion::Single);
        return;
    }
    if (!clearOwnFiles({base + QStringLiteral(".sub")}))
        return;
    arguments << argumentPath(base) << QStringLiteral("-o") << Platform::nullDevice();
    startTool(QStringLiteral("mencoder"), arguments, Completion::Single);
}

void SubtitleExtractor::extractTeletextSubtitle(StreamNode *stream, const QString &trackId, const QString &output)
{
    sendMessage(PROCESSING, QStringLiteral("extractTeletextSubtitle(id: ") + trackId + QStringLiteral(", output: ")
                                + output + QLatin1Char(')'));
    m_subtitleId = trackId;
    if (toolPath(QStringLiteral("telxcc")).isEmpty()) {
        refuse(ERROR, toolMissing(QStringLiteral("telxcc"), trackId, stream->input()));
        return;
    }
    m_currentOutput = output;
    if (!clearOwnFiles({output}))
        return;
    // telxcc reads and writes the files itself (-i, -o).
    startTool(QStringLiteral("telxcc"),
              {QStringLiteral("-t"), trackId, QStringLiteral("-i"), argumentPath(stream->input()), QStringLiteral("-o"),
               argumentPath(output)},
              Completion::Single);
}

void SubtitleExtractor::extractDvbSubtitle(const QString &input, const QString &map, const QString &trackId,
                                           const QString &output, qint64 shiftMs)
{
    // Neither mkvextract nor tsMuxeR takes a DVB subtitle out: ffmpeg copies
    // it as it is into a Matroska file of its own, which mkvmerge reads.
    if (toolPath(QStringLiteral("ffmpeg")).isEmpty()) {
        refuse(ERROR, toolMissing(QStringLiteral("ffmpeg"), trackId, input));
        return;
    }
    if (!clearOwnFiles({output}))
        return;
    // On the input's clock (moved past a wrap by shiftMs), as the job's copy
    // (streamCopyJobCall).
    QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                          QStringLiteral("-y"), QStringLiteral("-copyts")};
    if (shiftMs != 0)
        arguments << QStringLiteral("-itsoffset") << shiftSeconds(shiftMs);
    arguments << QStringLiteral("-i") << argumentPath(input) << QStringLiteral("-map") << map << QStringLiteral("-c")
              << QStringLiteral("copy") << QStringLiteral("-f") << QStringLiteral("matroska") << argumentPath(output);
    startTool(QStringLiteral("ffmpeg"), arguments, Completion::Single);
}

// ------------------------------------------------------------ transport streams

bool SubtitleExtractor::pathsAreLatin1(const QString &input, const QString &output)
{
    const QString hint = lineEnd + tr("Problem is: tsMuxeR does only support ASCII-characters!") + lineEnd
                         + tr("About ASCII, see: %1").arg(QStringLiteral("https://en.wikipedia.org/wiki/ASCII"))
                         + lineEnd;
    if (containsNonLatin1(input)) {
        refuse(ERROR, MessageText(tr("%1 contains non-ASCII characters!")).arg(input) + hint + tr("-> rename input"));
        return false;
    }
    if (containsNonLatin1(output)) {
        refuse(ERROR, MessageText(tr("%1 contains non-ASCII characters!")).arg(output) + hint
                          + tr("-> select another output or change the container"));
        return false;
    }
    return true;
}

// The source text of a meta line and the base name tsMuxeR gives its output;
// empty when a path can't be written into the meta file.
QString SubtitleExtractor::tsSource(StreamNode *stream, const QString &input, const QString &tsMuxeRVersion,
                                    QString *base)
{
    auto quoted = [](const QString &path) {
        return QLatin1Char('"') + argumentPath(path) + QLatin1Char('"');
    };
    QStringList paths;
    if (!input.endsWith(QLatin1String(".mpls")) || versionIsAtLeast207(tsMuxeRVersion)) {
        paths << input;
        *base = getFileName(input);
    } else {
        paths = value(stream, "PlaylistItems").split(QStringLiteral(" ?=? "), Qt::SkipEmptyParts);
        sendMessage(PROCESSING, QStringLiteral("Playlist items"), paths);
        QStringList names;
        for (const QString &item : qAsConst(paths))
            names << getFileName(item);
        *base = names.join(QLatin1Char('+'));
    }
    QStringList sources;
    for (const QString &path : qAsConst(paths)) {
        // A meta line is one line of plain quoted paths: no quote or line
        // break can be carried in it.
        if (path.contains(QLatin1Char('"')) || holdsControlCharacter(path))
            return QString();
        sources << (input.endsWith(QLatin1String(".mpls")) && paths.size() == 1 && path == input
                        ? argumentPath(path)
                        : quoted(path));
    }
    return sources.join(QStringLiteral(" + "));
}

QString SubtitleExtractor::uniqueRenameTarget(QString target) const
{
    for (int i = 0; i < 1000 && QFileInfo::exists(target); ++i)
        target = replacedInFileName(target, QStringLiteral(".track"), QStringLiteral(".new.track"));
    return target;
}

void SubtitleExtractor::extractTsSubtitle(StreamNode *stream, const QString &trackId, const QString &frameRate,
                                          const QString &output, const QString &tsMuxeRVersion)
{
    sendMessage(PROCESSING, QStringLiteral("extractTsSubtitle for"), output);
    const QString input = stream->input();
    // The meta file can name a Blu-ray subtitle only.
    const QString type = value(stream, "Typ");
    if (!isBluraySubtitle(type)) {
        refuse(POPUP, MessageText(tr("Subtitle %1 of %2 can't be extracted: Vidrax takes no %3 subtitles out of a "
                                     "transport stream."))
                          .arg(trackId, input, subtitleKindName(type)));
        return;
    }
    if (!pathsAreLatin1(input, output))
        return;
    bool numeric = false;
    frameRate.toDouble(&numeric);
    QString base;
    const QString source = tsSource(stream, input, tsMuxeRVersion, &base);
    if (source.isEmpty() || !numeric) {
        refuse(ERROR, MessageText(tr("Subtitles of %1 can't be extracted: the path or frame rate can't be written "
                                     "into the meta file."))
                          .arg(input));
        return;
    }
    const QString meta = QStringLiteral("MUXOPT --no-pcr-on-video-pid --demux --vbr --vbv-len=500") + lineEnd
                         + QStringLiteral("S_HDMV/PGS, ") + source + QStringLiteral(", fps=") + frameRate.trimmed()
                         + QStringLiteral(", track=") + trackId;
    const QString folder = extractionFolderOf(output);
    const QString metaPath = inFolder(folder, getFileName(input) + QStringLiteral("_extractCall.meta"));
    sendMessage(PROCESSING, QStringLiteral("MetaData:") + lineEnd + meta);
    const QString toolOutputFile =
        inFolder(folder, base.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".track_") + trackId + QStringLiteral(".sup"));
    sendMessage(PROCESSING, QStringLiteral("outputFile"), toolOutputFile);
    const QString finalName = uniqueRenameTarget(inFolder(
        folder, getFileName(input) + QStringLiteral(".track_") + trackId + QStringLiteral("_lang_")
                    + safeNamePart(value(stream, "Language")) + QStringLiteral(".sup")));
    sendMessage(PROCESSING, QStringLiteral("renameFile"), finalName);
    m_renames.insert(toolOutputFile, finalName);
    m_currentOutput = toolOutputFile;
    if (skipOrClear({toolOutputFile}, "SKIPPING(3)!")) {
        finishSoon(Completion::Single);
        return;
    }
    if (toolPath(QStringLiteral("tsMuxeR")).isEmpty()) {
        refuse(ERROR, toolMissing(QStringLiteral("tsMuxeR"), trackId, input));
        return;
    }
    if (saveTextTo(meta, metaPath) != 0) {
        refuse(ERROR, MessageText(QString()));
        return;
    }
    m_tempFile = metaPath;
    sendMessage(LOG, MessageText(tr("extracting subtitle: %1 of %2")).arg(trackId, input));
    startTool(QStringLiteral("tsMuxeR"), {argumentPath(metaPath), argumentPath(folder.isEmpty() ? QStringLiteral(".") : folder)},
              Completion::Single);
}

void SubtitleExtractor::extractAllTsSubtitle(const QList<StreamNode *> &streams, const QString &frameRate,
                                             const QString &output, const QStringList &languages,
                                             const QString &tsMuxeRVersion)
{
    releaseProcess();
    ++m_run;
    m_ended = false;
    m_skipped.clear();
    m_remakeCalls.clear();
    m_subtitleId.clear();
    sendMessage(PROCESSING, QStringLiteral("extract all transport stream subtitles to/for"), output);
    if (streams.isEmpty() || !streams.first()) {
        refuse(ERROR, MessageText(tr("No subtitle stream was given to extract.")));
        return;
    }
    const QString input = streams.first()->input();
    m_outputs.clear();
    m_jobOutputs.clear();
    if (!pathsAreLatin1(input, output))
        return;
    bool numeric = false;
    frameRate.toDouble(&numeric);
    const QString folder = extractionFolderOf(output);
    const QString metaPath = inFolder(folder, getFileName(input) + QStringLiteral("_extractCall.meta"));
    QString meta = QStringLiteral("MUXOPT --no-pcr-on-video-pid --demux --vbr --vbv-len=500");
    const bool tsMuxeRInstalled = !toolPath(QStringLiteral("tsMuxeR")).isEmpty();
    const bool ffmpegInstalled = !toolPath(QStringLiteral("ffmpeg")).isEmpty();
    int count = 0;
    for (StreamNode *stream : streams) {
        if (!stream)
            continue;
        const QString id = value(stream, "SubtitleID").section(QLatin1Char('-'), 0, 0).trimmed();
        const QString language = value(stream, "Language");
        if (!isValidLanguage(language, languages)) {
            sendMessage(PROCESSING, QStringLiteral("Ignoring ") + id + QStringLiteral(" since ") + language
                                        + QStringLiteral(" is not a valid language!"));
            continue;
        }
        // The meta file names every track a Blu-ray subtitle: what is none
        // can't go through it, and nothing goes without tsMuxeR or ffmpeg.
        // Such a stream is left out, named once; the rest of the input
        // converts.
        const QString type = value(stream, "Typ");
        const bool pgs = isBluraySubtitle(type);
        // A DVB subtitle, and without tsMuxeR a Blu-ray one, is copied out
        // by ffmpeg in the job that muxes it: a pass over the whole
        // recording belongs to the job, not to opening.
        if ((isDvbSubtitle(type) || (pgs && !tsMuxeRInstalled)) && ffmpegInstalled && trackNumber(id) >= 0) {
            // The stream's flags end the name, as the queue entry reads them.
            QString flags;
            if (value(stream, "default") == QLatin1String("true"))
                flags += QStringLiteral("_default");
            if (value(stream, "forced") == QLatin1String("true"))
                flags += QStringLiteral("_forced");
            const QString target = uniqueRenameTarget(
                inFolder(intermediateFolderFor(output),
                         getFileName(input) + QStringLiteral(".track_") + id + QStringLiteral("_lang_")
                             + safeNamePart(language) + pictureClockTag(stream, pgs) + flags
                             + (pgs ? QStringLiteral(".sup") : QStringLiteral(".mks"))));
            if (leaveToTheJob(target, streamCopyJobCall(input, id, target, false, pgs ? 0 : copyClockShift(stream)),
                              id, type, input))
                continue;
        }
        if (!pgs || !tsMuxeRInstalled) {
            const QString why = !pgs ? tr("Vidrax takes no %1 subtitles out of a transport stream")
                                           .arg(subtitleKindName(type))
                                     : tr("neither tsMuxeR nor ffmpeg, which take it out of a transport stream, "
                                          "is installed");
            sendMessage(LOG | CONSOLE, MessageText(tr("Subtitle %1 (%2, %3) of %4 is left out: %5."))
                                           .arg(id, subtitleKindName(type),
                                                language.isEmpty() ? tr("no language") : language, input, why));
            continue;
        }
        QString base;
        const QString source = tsSource(stream, input, tsMuxeRVersion, &base);
        if (source.isEmpty() || !numeric || trackNumber(id) < 0) {
            sendMessage(ERROR, MessageText(tr("Subtitle %1 of %2 can't be extracted.")).arg(id, input));
            continue;
        }
        meta += lineEnd + QStringLiteral("S_HDMV/PGS, ") + source + QStringLiteral(", fps=") + frameRate.trimmed()
                + QStringLiteral(", track=") + id;
        const QString toolOutputFile = inFolder(folder, base.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".track_")
                                                            + id + QStringLiteral(".sup"));
        const QString finalName =
            uniqueRenameTarget(inFolder(folder, getFileName(input) + QStringLiteral(".track_") + id
                                                    + QStringLiteral("_lang_") + safeNamePart(language)
                                                    + QStringLiteral(".sup")));
        m_outputs << toolOutputFile;
        m_renames.insert(toolOutputFile, finalName);
        if (!skipOrClear({toolOutputFile}, "SKIPPING(4)!"))
            ++count;
    }
    if (count == 0) {
        m_currentOutput.clear();
        finishSoon(Completion::Multi);
        return;
    }
    sendMessage(PROCESSING, QStringLiteral("metaFileName content"), meta);
    if (saveTextTo(meta, metaPath) != 0) {
        refuse(ERROR, MessageText(QString()));
        return;
    }
    m_tempFile = metaPath;
    sendMessage(LOG, MessageText(tr("extracting all subtitles at once for %1")).arg(input));
    m_currentOutput = folder;
    startTool(QStringLiteral("tsMuxeR"), {argumentPath(metaPath), argumentPath(folder.isEmpty() ? QStringLiteral(".") : folder)},
              Completion::Multi);
}
