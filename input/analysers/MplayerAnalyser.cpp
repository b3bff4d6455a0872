/*
 * Has mplayer open a file or disc with null outputs and turns its text report into the entries of
 * m_values and the id lists. createCall picks the switches from the mode, the kind of input and
 * the ids set before; when the process ends, processFinished hands the report to analyseData,
 * which lists ids, looks for Blu-ray titles or passes line after line to the video and audio
 * readers. Those depend on the order of the lines: the frame rate has to come before the length,
 * and a channel count once found closes several audio readers. A transport stream without audio
 * ids gets one second run.
 */
#include "input/analysers/MplayerAnalyser.h"

#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/Languages.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "input/analysers/AnalyserTools.h"
#include "input/analysers/AudioFormatNumbers.h"
#include "input/analysers/ToolOutputText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

// The value of a line is the text after the first occurrence of its marker,
// untrimmed; callers test for the marker first.
using ToolOutputText::textAfter;

namespace {

const QString videoIdMarker = QStringLiteral("ID_VIDEO_ID=");
const QString audioIdMarker = QStringLiteral("ID_AUDIO_ID=");

// Locale-independent decimal reading; a text that does not convert counts 0.
double readNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// The whole text has to be one integer: "128000" converts, "128.5" and "128 kbit" count 0.
qlonglong readInteger(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// Truncation toward zero of a product of printed decimals (-0.030 x 1000,
// 2.40 x 25): binary floating point lands a hair beside the intended whole
// number, which must not cost a whole unit.
qlonglong truncated(double value)
{
    // 59.9999999 is within a millionth of 60 and gives 60, whereas 59.94 gives 59.
    const double nearest = std::round(value);
    if (std::fabs(value - nearest) < 1e-6)
        return truncateToward0<qlonglong>(nearest);
    return truncateToward0<qlonglong>(value);
}

// The number a "Movie-Aspect is ..." text carries: "1.33:1" and "16/9" are
// ratios, anything else is read up to its first character that does not
// belong to a decimal. 0 when there is none ("undefined").
double aspectNumber(QString text)
{
    text = text.trimmed();
    // A separator in first place has no numerator before it and is passed over. "16/9" gives
    // 1.777..., a denominator of 0 gives 0, which readMovieAspect takes as no aspect.
    for (const QChar separator : {QLatin1Char(':'), QLatin1Char('/')}) {
        const int position = text.indexOf(separator);
        if (position > 0) {
            // Words behind the denominator are cut off, as they would keep it from converting.
            const double denominator = readNumber(text.mid(position + 1).section(QLatin1Char(' '), 0, 0));
            const double numerator = readNumber(text.left(position));
            return denominator > 0 ? numerator / denominator : 0.0;
        }
    }
    int end = 0;
    while (end < text.size() && (text.at(end).isDigit() || text.at(end) == QLatin1Char('.')))
        ++end;
    return readNumber(text.left(end));
}

// A text to look for in a line and the channel count it stands for, kept as text because m_values
// stores it that way.
struct TextCount
{
    const char *text;
    const char *count;
};

// Searched from the front as parts of a line, and the first hit wins, so a line with two of these
// words takes the earlier entry. The low-frequency channel counts as one: "5.1" makes 6.
const TextCount channelWords[] = {
    {"mono", "1"}, {"stereo", "2"}, {"surround", "3"}, {"quad", "4"}, {"5.0", "5"},
    {"5.1", "6"},  {"4.1", "5"},    {"6.1", "7"},      {"7.1", "8"},
};

// The layouts as decoders print them, brackets included; the longer texts keep a bare "5.1"
// elsewhere in a line from matching.
const TextCount channelLayouts[] = {
    {"1.0 (mono)", "1"},        {"2.0 (dolby)", "2"},       {"2.0 (stereo)", "2"},
    {"2.1 (channel+lfe)", "3"}, {"3.1 (2f+1r+lfe) ", "4"}, {"4.0 (2f+2r)", "4"},
    {"5.0 (3f+2r)", "5"},       {"5.1 (3f+2r+lfe)", "6"},
};

// Whether mplayer said anything about a stream it opened: an identification
// value (not only its exit or signal note, which it also prints for a file it
// could not read) or one of the report lines the readers below look at.
bool describesAStream(const QString &output)
{
    // "ID_EXIT=EOF" alone is no proof of a stream, "ID_VIDEO_ID=0" is. The multiline option lets
    // the pattern start at each line of the report and not just at its beginning.
    static const QRegularExpression identification(QStringLiteral("^\\s*ID_(?!EXIT=|SIGNAL=)\\w+="),
                                                    QRegularExpression::MultilineOption);
    if (identification.match(output).hasMatch())
        return true;
    static const char *const reports[] = {"Movie-Aspect is ", " A-V: ", "AUDIO: ", "VIDEO: ", "Single-Channel,",
                                          "number of audio channels on disk", "[mkv] Track", "[mkv] ID",
                                          "No audio stream found", "no sound"};
    for (const char *report : reports) {
        if (output.contains(QLatin1String(report)))
            return true;
    }
    return false;
}

// A relative input that mplayer could read as an option or a protocol
// ("-x.mkv", "dvd://1") is named through the current folder.
QString fileArgument(const QString &path)
{
    // This test has to come first, because a path with "://" holds a colon too and would end in
    // the branch below.
    if (path.contains(QLatin1String("://")))
        return AnalyserTools::fileProtocolArgument(path);
    // "-x.mkv" becomes "./-x.mkv". An absolute path stays as it is, which on Windows keeps the
    // colon of "C:/x.mkv" from drawing the prefix.
    if (path.startsWith(QLatin1Char('-')) || path.contains(QLatin1Char(':')))
        return QFileInfo(path).isRelative() ? QStringLiteral("./") + path : path;
    return path;
}

} // namespace

MplayerAnalyser::MplayerAnalyser(QObject *parent)
    : Analyser(parent)
{
    // mplayer never asks for an output file; its whole report is read.
    m_earlyStopMarker.clear();
    setObjectName(QStringLiteral("MplayerAnalyser"));
}

MplayerAnalyser::~MplayerAnalyser() = default;

void MplayerAnalyser::setTitle(const QString &title)
{
    m_title = title;
}

void MplayerAnalyser::setDvdInput(bool dvdInput)
{
    // Changes more than the address in createCall: no -aid and no forced demuxer are given, the
    // audio count comes from the "on disk" line, and a dca decoder means dts instead of dts-hd.
    m_dvdInput = dvdInput;
}

void MplayerAnalyser::setFrameCount(int frameCount)
{
    // 0 goes to mplayer as "-frames 0", which identifies the input without playing it; negative
    // counts end up there too.
    m_frameCount = qMax(0, frameCount);
}

void MplayerAnalyser::setIgnoreAudioOnNoSound(bool ignore)
{
    // When set, ids found before a "no sound" line stay listed; the note that mplayer can't
    // extract the audio is made in either case.
    m_ignoreAudioOnNoSound = ignore;
}

// ---------------------------------------------------------------------------
// The call

QString MplayerAnalyser::prepareInput(const QString &input)
{
    // Quoted paths may hold the separator themselves.
    const QString path = unquotePath(CommandText::splitOutsideQuotes(input, CommandText::fieldSeparator()).value(0));
    // All the flags are set anew for each call, so an analyser used again carries no kind over
    // from the input before.
    m_isMatroska = isMatroskaFile(path);
    m_isOgg = isOggFile(path);
    m_isTransportStream = isTsMuxeRInput(path);
    m_isWmv = isWmvFile(path);
    m_isMp4 = isMp4File(path);
    m_input = path;
    if (m_mode == 11 && path.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive)) {
        // The disc root lies above BDMV/PLAYLIST.
        QDir disc(QFileInfo(relativeToAbsolutePath(path)).absolutePath());
        // From /disc/BDMV/PLAYLIST/00001.mpls the folder is /disc/BDMV/PLAYLIST, and two steps up
        // lead to /disc.
        if (!disc.cdUp() || !disc.cdUp()) {
            sendMessage(ERROR, tr("Couldn't get parent folder of"), disc.absolutePath());
            return QString();
        }
        m_input = disc.absolutePath();
    }
    // The playlist's path is returned even where m_input now names the disc root; an empty result
    // makes createCall give up.
    return path;
}

// An empty result means that the error has been sent already, so the caller just stops.
QString MplayerAnalyser::checkMplayerPath() const
{
    const QString path = relativeToAbsolutePath(unquotePath(m_toolPaths.value(QStringLiteral("mplayer"))));
    if (path.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("Path to mplayer is empty! (mode: %1)")).arg(m_mode) + QStringLiteral("\r\n")
                               + tr("Set its path under Config → Tools → MPlayer."));
        return QString();
    }
    // Being a file is what counts; a folder of that name is refused as well.
    if (!QFileInfo(path).isFile()) {
        sendMessage(ERROR, MessageText(tr("MplayerAnalyser: mplayer does not exist at %1!")).arg(path));
        return QString();
    }
    return path;
}

QString MplayerAnalyser::createCall(QString input)
{
    // Has to run before any switch is chosen, as it sets the flags and m_input that the choices
    // below depend on.
    const QString path = prepareInput(input);
    if (path.isEmpty())
        return QString();
    // Whatever an earlier run left must be gone, since counts and searches go over the whole text;
    // the second pass for a transport stream comes through here too.
    m_outData.clear();
    const QString mplayer = checkMplayerPath();
    if (mplayer.isEmpty())
        return QString();

    // The identify level makes mplayer print the ID_ lines, on which nearly all the readers rest.
    QStringList arguments{mplayer, QStringLiteral("-v"), QStringLiteral("-msglevel"), QStringLiteral("identify=6")};
    // Lets the probe go 100 MB into a transport stream, since a stream that starts late is not
    // seen near the beginning.
    if (m_isTransportStream)
        arguments << QStringLiteral("-tsprobe") << QStringLiteral("100000000");
    if (!m_videoId.isEmpty() && !path.endsWith(QLatin1String(".avs"), Qt::CaseInsensitive))
        arguments << QStringLiteral("-vid") << m_videoId;
    if (path.endsWith(QLatin1String(".dvr-ms"), Qt::CaseInsensitive))
        arguments << QStringLiteral("-lavdopts") << QStringLiteral("threads=1");
    // Modes 0, 7 and 11 are not about one chosen sound. playedAudioId relies on mode 7 passing no
    // -aid, as mplayer then has to pick the sound itself.
    if (!m_audioId.isEmpty() && m_mode != 0 && m_mode != 7 && m_mode != 11) {
        // Values of another stream must not survive into this one's.
        sendMessage(ANALYSIS, QStringLiteral("resetAudio data collected so far,..."));
        // The emptied audio_channels matters most: readAudioStreamLine and readAudioInfoLine pass
        // over channel lines as long as a count is there.
        for (const char *key : {"audio_format", "audio_bitrate", "audio_channels", "audio_samplerate"})
            m_values.insert(QLatin1String(key), QString());
        if (!m_dvdInput)
            arguments << QStringLiteral("-aid") << m_audioId;
    }
    // Discs are opened by address and need no demuxer named. For files the first kind that fits
    // decides, and any other file leaves the choice to mplayer.
    if (!m_dvdInput && m_mode != 11) {
        sendMessage(ANALYSIS, QStringLiteral("  set demuxer,.."));
        if (isRawAudioFile(path) || m_isWmv || path.endsWith(QLatin1String(".sfd"), Qt::CaseInsensitive)) {
            sendMessage(ANALYSIS, QStringLiteral("   -> choose lavf"));
            arguments << QStringLiteral("-demuxer") << QStringLiteral("lavf");
        } else if (m_isMatroska) {
            sendMessage(ANALYSIS, QStringLiteral("   -> choose mkv"));
            arguments << QStringLiteral("-demuxer") << QStringLiteral("mkv");
        } else if (m_isOgg) {
            sendMessage(ANALYSIS, QStringLiteral("   -> choose ogg"));
            arguments << QStringLiteral("-demuxer") << QStringLiteral("ogg");
        }
    }
    if (m_frameCount != 0)
        sendMessage(LOG, QStringLiteral("  ") + MessageText(tr("analyzing %1 frames as a workaround for a b0rked source!"))
                                                    .arg(m_frameCount));
    // Nothing is shown or heard. A frame count above 0 makes mplayer play, and only then does it
    // print the status lines from which readStatusLine takes the audio offset.
    arguments << QStringLiteral("-vo") << QStringLiteral("null") << QStringLiteral("-ao") << QStringLiteral("null")
              << QStringLiteral("-frames") << QString::number(m_frameCount);
    // Mode 11 is asked first and so wins over the DVD setting. The Blu-ray call names the disc
    // root in m_input, the other two name path.
    if (m_mode == 11)
        arguments << QStringLiteral("br://") << QStringLiteral("-bluray-device") << m_input;
    else if (m_dvdInput)
        arguments << QStringLiteral("dvd://") + m_title << QStringLiteral("-dvd-device") << path;
    else
        arguments << fileArgument(path);

    QString error;
    const QString call = CommandText::join(arguments, &error);
    // A null string is the sign that the arguments could not be joined into one command; error
    // then holds the reason.
    if (call.isNull()) {
        sendMessage(ERROR, MessageText(tr("MplayerAnalyser: cannot call mplayer: %1")).arg(error));
        return QString();
    }
    // Sent only once the call stands, so a failed preparation announces no analysis.
    sendStartLine();
    m_running = 1;
    return call;
}

void MplayerAnalyser::sendStartLine()
{
    // What a mode reads is settled in analyseData: 0 takes the video lines, 1 the audio lines, 7
    // and 8 list audio or video ids, 11 looks for Blu-ray titles, and any other number takes both
    // kinds of lines.
    switch (m_mode) {
    case 7:
        sendMessage(ANALYSIS, QStringLiteral("Grabbing audio IDs,... "));
        break;
    case 8:
        sendMessage(ANALYSIS, QStringLiteral("Grabbing video IDs,... "));
        break;
    case 0:
        sendMessage(ANALYSIS, m_videoId.isEmpty() ? QStringLiteral("Analyzing video...")
                                                  : QStringLiteral("Analyzing video with id: ") + m_videoId);
        break;
    case 1:
        sendMessage(ANALYSIS, m_audioId.isEmpty() ? QStringLiteral("Analyzing audio ...")
                                                  : QStringLiteral("Analyzing audio with id: ") + m_audioId);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The run's end

void MplayerAnalyser::processFinished(const ToolProcess::Outcome &outcome)
{
    releaseProcess();
    if (runFailed()) {
        // A crashed, hung or failing mplayer leaves partial output that must
        // neither become results nor be cached.
        sendMessage(ANALYSIS, QStringLiteral("MPlayer analyser - error code: ") + QString::number(outcome.exitCode)
                                  + QStringLiteral(", status: ") + QString::number(outcome.exited() ? 0 : 1));
        if (!outcome.exited())
            sendMessage(ANALYSIS, QStringLiteral("MPlayer analyser - crashed"));
        reportFailedRun(outcome);
        finishRun();
        return;
    }
    analyseCollectedData(QStringLiteral("-> analyzing collected data..."));
    // Asked a second time because the analysis can fail the run as well: analyseData reports
    // output that describes no stream through failUnrecognisedOutput.
    if (runFailed()) {
        finishRun();
        return;
    }
    // The request is cleared before the new start, so it can't be served twice; m_retryPending
    // stays set and tells finishAudioIdGrabbing that the next report is the second.
    if (m_retryRequested) {
        // The retry is a pass of its own with a freshly built call; it ends
        // the analysis. It starts from the event loop, after this run is over.
        m_retryRequested = false;
        createProcess();
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A stop may arrive between queuing and this call, so the flag is read only now.
                // If the analyser is destroyed meanwhile, Qt drops the call, since it is bound to
                // this object.
                if (!m_stopped)
                    start(m_input);
            },
            Qt::QueuedConnection);
        // Leaves without finishRun, as the analysis goes on; the second pass comes back to this
        // method and ends it there.
        return;
    }
    finishRun();
}

void MplayerAnalyser::analyseData()
{
    sendMessage(TOOLS, QStringLiteral("MPlayer output(") + QString::number(m_mode) + QStringLiteral("):\r\n")
                           + m_outData);
    if (!describesAStream(m_outData)) {
        failUnrecognisedOutput(QStringLiteral("mplayer"));
        return;
    }
    // The listing modes return here, so they leave the stream values of the line readers
    // untouched.
    switch (m_mode) {
    case 7:
        finishAudioIdGrabbing();
        return;
    case 8:
        grabIds(Direction::Video);
        return;
    case 11:
        checkBlurayTitles();
        return;
    default:
        break;
    }
    sendMessage(ANALYSIS, QStringLiteral("analyzing data..."));
    // Counts over the whole report and therefore stands outside the loop.
    countAudioStreams();
    const QStringList parts = m_outData.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // Takes off the "\r" at the end of a line, but not those between the statuses inside it,
        // which readStatusLine needs to tell them apart.
        const QString line = part.trimmed();
        if (isSkippedLine(line))
            continue;
        if (m_mode != 1 && m_mode != 7)
            parseVideoLine(line);
        if (m_mode != 0)
            parseAudioLine(line);
    }
}

// ---------------------------------------------------------------------------
// Identification lines

bool MplayerAnalyser::isSkippedLine(const QString &line)
{
    // The letters P, C and S settle it alone. Among these lines are "Playing ..." and
    // "CommandLine: ...", whose paths could hold a text that parseVideoLine, which looks for its
    // markers anywhere in a line, would take for a value.
    return line.startsWith(QLatin1Char('P')) || line.startsWith(QLatin1Char('C'))
           || line.startsWith(QLatin1String("...descr ")) || line.startsWith(QLatin1Char('S'))
           || line.startsWith(QLatin1String("---"));
}

void MplayerAnalyser::countAudioStreams()
{
    qlonglong count = 0;
    static const QString onDisk = QStringLiteral("number of audio channels on disk");
    // A raw audio file is one stream by nature, so nothing is counted; only the kind of AAC stream
    // is noted.
    if (isRawAudioFile(m_input)) {
        const bool raw
            = m_outData.contains(QLatin1String("raw ADTS AAC")) || m_outData.contains(QLatin1String("raw AAC"));
        m_values.insert(QStringLiteral("raw_audio"), raw ? QStringLiteral("true") : QStringLiteral("false"));
        count = 1;
    } else if (m_dvdInput && m_outData.contains(onDisk)) {
        // Older builds print "on disk 2.", today's "on disk: 2.".
        QString text = textAfter(m_outData, onDisk);
        if (text.startsWith(QLatin1Char(':')))
            text.remove(0, 1);
        // textAfter ran over the whole report, so everything behind the marker is still there
        // until the dot cuts it: " 2. ..." leaves " 2" and counts 2.
        const int dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            text.truncate(dot);
        count = truncateToward0<qlonglong>(readNumber(text));
    } else {
        // Counts the lines, not the different ids.
        count = m_outData.count(audioIdMarker);
    }
    sendMessage(ANALYSIS, QStringLiteral("audioCount: ") + QString::number(count));
    // A pure video analysis only logs the count and leaves a value from an earlier audio pass
    // alone.
    if (m_mode != 0)
        m_values.insert(QStringLiteral("audio_count"), QString::number(count));
}

void MplayerAnalyser::parseVideoLine(const QString &line)
{
    // All three marks are required, so an ordinary line that happens to start with "A: " is not
    // split up as statuses.
    if (line.startsWith(QLatin1String("A: ")) && line.contains(QLatin1String(" A-V: "))
        && line.contains(QLatin1String(" ct: "))) {
        readStatusLine(line);
        return;
    }
    static const QString format = QStringLiteral("ID_VIDEO_FORMAT=");
    if (line.contains(format)) {
        QString value = textAfter(line, format);
        static const QHash<QString, QString> formats{{QStringLiteral("0x10000005"), QStringLiteral("avc")},
                                                     {QStringLiteral("0x10000004"), QStringLiteral("mpeg-4 asp")},
                                                     {QStringLiteral("0x10000002"), QStringLiteral("mpeg-2")},
                                                     {QStringLiteral("0x10000001"), QStringLiteral("mpeg-1")}};
        // Only these exact tags are translated; any other value is kept as mplayer printed it.
        value = formats.value(value, value);
        sendMessage(ANALYSIS, QStringLiteral("video_format:") + value);
        m_values.insert(QStringLiteral("video_format"), value);
        return;
    }
    for (const char *dimension : {"WIDTH", "HEIGHT"}) {
        const QString marker = QStringLiteral("ID_VIDEO_%1=").arg(QLatin1String(dimension));
        if (line.contains(marker)) {
            const QString value = textAfter(line, marker);
            // A width or height of 0 is dropped, so it can't replace a usable one read before.
            if (isPositiveInt(value)) {
                const QString key = QStringLiteral("video_") + QString::fromLatin1(dimension).toLower();
                sendMessage(ANALYSIS, key + QLatin1Char(':') + value);
                m_values.insert(key, value);
            }
            return;
        }
    }
    static const QString fps = QStringLiteral("ID_VIDEO_FPS=");
    if (line.contains(fps)) {
        QString value = textAfter(line, fps);
        // Goes by the first two digits, so "23.98" is stored as 23.976 and "29.970" as 29.97.
        if (value.startsWith(QLatin1String("23")))
            value = QStringLiteral("23.976");
        else if (value.startsWith(QLatin1String("29")))
            value = QStringLiteral("29.97");
        if (!isFiniteNumber(value)) {
            sendMessage(ANALYSIS, QStringLiteral("unusable fps ignored:") + value);
            return;
        }
        // Kept beside the stored text because the length line needs it as a number to work out the
        // frames.
        m_fps = readNumber(value);
        sendMessage(ANALYSIS, QStringLiteral("setFps to"), m_fps);
        sendMessage(ANALYSIS, QStringLiteral("video_fps:") + value);
        m_values.insert(QStringLiteral("video_fps"), value);
        return;
    }
    static const QString length = QStringLiteral("ID_LENGTH=");
    if (line.contains(length)) {
        const QString value = textAfter(line, length);
        const QString frameCount = QString::number(truncated(readNumber(value) * m_fps));
        // Without a frame rate from an earlier line neither value is stored. 10.00 s at 25 fps
        // gives 250 frames.
        if (value != QLatin1String("0.00") && m_fps != 0 && isFiniteNumber(value)) {
            sendMessage(ANALYSIS, QStringLiteral("video_length:") + value);
            m_values.insert(QStringLiteral("video_length"), value);
            sendMessage(ANALYSIS, QStringLiteral("video_framecount: ") + frameCount);
            m_values.insert(QStringLiteral("video_framecount"), frameCount);
        }
        return;
    }
    // This line and the "Movie-Aspect is" line write the same entry, so the one printed last
    // stays, unless it is a Movie-Aspect without a number.
    static const QString aspect = QStringLiteral("ID_VIDEO_ASPECT=");
    if (line.contains(aspect)) {
        const QString value = normalizePar(textAfter(line, aspect));
        sendMessage(ANALYSIS, QStringLiteral("video_aspectRatio:") + value);
        m_values.insert(QStringLiteral("video_aspectRatio"), value);
        return;
    }
    if (line.startsWith(QLatin1String("Movie-Aspect is "))) {
        readMovieAspect(line);
        return;
    }
    static const QString bitrate = QStringLiteral("ID_VIDEO_BITRATE=");
    if (line.contains(bitrate)) {
        // Whole kb/s with the rest cut off: 1999999 gives 1999. A text that is no integer gives 0.
        const QString value = QString::number(readInteger(textAfter(line, bitrate)) / 1000);
        sendMessage(ANALYSIS, QStringLiteral("video_bitrate:") + value);
        m_values.insert(QStringLiteral("video_bitrate"), value);
    }
}

// mplayer ends every status line with "\r" (after blanks up to the screen
// width, or an erase sequence when the terminal type has one), so the
// statuses of all decoded frames stand between two line feeds; the last
// one's offset stays. A run of thirteen blanks of that padding separates
// them too, for output whose "\r" went missing. Padding and empty pieces
// are no statuses and count for nothing.
void MplayerAnalyser::readStatusLine(const QString &line)
{
    static const QString avMarker = QStringLiteral(" A-V: ");
    static const QString ctMarker = QStringLiteral(" ct: ");
    static const QRegularExpression separator(QStringLiteral("\r| {13}"));
    for (const QString &piece : line.split(separator)) {
        // One mark is enough here; the part that is missing counts as 0 in the sum.
        if (!piece.contains(avMarker) && !piece.contains(ctMarker))
            continue;
        double a = 0;
        if (piece.contains(avMarker)) {
            QString text = textAfter(piece, avMarker);
            const int end = text.indexOf(ctMarker);
            if (end >= 0)
                text.truncate(end);
            a = readNumber(text);
        }
        double c = 0;
        if (piece.contains(ctMarker))
            c = readNumber(textAfter(piece, ctMarker).trimmed().section(QLatin1Char(' '), 0, 0));
        // The offset is the current difference plus the correction made so far, in ms: A-V 0.020
        // with ct -0.050 gives -30.
        m_values.insert(QStringLiteral("av_synch"), QString::number(truncated((a + c) * 1000.0)));
    }
}

void MplayerAnalyser::readMovieAspect(const QString &line)
{
    QString text = textAfter(line, QStringLiteral(" is "));
    // Drops the remark behind the number. "Movie-Aspect is 1.78:1 - prescaling" leaves "1.78:1",
    // which is stored as 1780:1000.
    const int end = text.indexOf(QLatin1String(" - "));
    if (end >= 0)
        text.truncate(end);
    const double number = aspectNumber(text);
    // "Movie-Aspect is undefined" carries no aspect at all.
    if (number <= 0)
        return;
    const QString value = QString::number(truncated(number * 1000)) + QStringLiteral(":1000");
    sendMessage(ANALYSIS, QStringLiteral("video_aspectRatio:") + value);
    m_values.insert(QStringLiteral("video_aspectRatio"), value);
}

void MplayerAnalyser::parseAudioLine(const QString &line)
{
    // A reader that returns true has claimed the line, even if it threw the value away, and the
    // later ones don't see it. The free text comes last, after the lines with fixed markers.
    if (readAudioIdLine(line))
        return;
    if (readAudioStreamLine(line))
        return;
    readAudioInfoLine(line);
}

bool MplayerAnalyser::readAudioIdLine(const QString &line)
{
    static const QString format = QStringLiteral("ID_AUDIO_FORMAT=");
    static const QString bitrate = QStringLiteral("ID_AUDIO_BITRATE=");
    static const QString length = QStringLiteral("ID_LENGTH=");
    static const QString rate = QStringLiteral("ID_AUDIO_RATE=");
    if (line.startsWith(format)) {
        readAudioFormat(textAfter(line, format));
        return true;
    }
    if (line.startsWith(bitrate)) {
        // mplayer counts in bits per second, also below 10 kb/s (a quiet
        // AAC track): kept in whole kb/s, at least 1.
        QString value = textAfter(line, bitrate);
        const qlonglong number = readInteger(value);
        // Rounded to the nearest: 127500 gives 128, 127499 gives 127, and 400 gives 1 instead of
        // 0. With 0 or no number, the bit rate read before stays.
        if (number > 0)
            value = QString::number(qMax<qlonglong>(1, number / 1000 + (number % 1000 >= 500 ? 1 : 0)));
        if (number > 0) {
            sendMessage(ANALYSIS, QStringLiteral("audio_bitrate:") + value);
            m_values.insert(QStringLiteral("audio_bitrate"), value);
        }
        return true;
    }
    // The same line also feeds video_length where both kinds are read, but the audio length needs
    // no frame rate.
    if (line.startsWith(length)) {
        const QString value = textAfter(line, length).trimmed();
        if (!isFiniteNumber(value))
            return true;
        sendMessage(ANALYSIS, QStringLiteral("audio_length:") + value);
        m_values.insert(QStringLiteral("audio_length"), value);
        return true;
    }
    if (line.startsWith(rate)) {
        const QString value = textAfter(line, rate);
        // 0 tells nothing about the rate and must not wipe out one already found; of several real
        // rates the last stays.
        if (value != QLatin1String("0")) {
            sendMessage(ANALYSIS, QStringLiteral("audio_samplerate:") + value);
            m_values.insert(QStringLiteral("audio_samplerate"), value);
        }
        return true;
    }
    return false;
}

bool MplayerAnalyser::readAudioStreamLine(const QString &line)
{
    // Taken once for the whole line, and it guards the channel lines as well as the codec line:
    // none of them is read once a count is stored.
    const bool channelsOpen = m_values.value(QStringLiteral("audio_channels")).isEmpty();
    // Doesn't claim the line, so the tests below and the info reader still get to see it.
    if (channelsOpen && line.contains(QLatin1String("Single-Channel,")))
        m_values.insert(QStringLiteral("audio_channels"), QStringLiteral("1"));
    static const QString channels = QStringLiteral("ID_AUDIO_NCH=");
    if (channelsOpen && line.startsWith(channels)) {
        const QString value = QString(line).remove(channels).trimmed();
        // 0 leaves the count open, so a later line can still supply it.
        if (value != QLatin1String("0")) {
            sendMessage(ANALYSIS, QStringLiteral("audio_channels:") + value);
            m_values.insert(QStringLiteral("audio_channels"), value);
        }
        return true;
    }
    static const QString codec = QStringLiteral("ID_AUDIO_CODEC=");
    if (channelsOpen && line.startsWith(codec)) {
        readAudioCodec(textAfter(line, codec));
        return true;
    }
    // Built from the id asked for, so languages of the other streams are passed over.
    const QString language = QStringLiteral("ID_AID_") + m_audioId + QStringLiteral("_LANG=");
    if (line.startsWith(language)) {
        readAudioLanguage(line, language);
        return true;
    }
    return false;
}

bool MplayerAnalyser::readAudioInfoLine(const QString &line)
{
    // The free text is a fallback, used only while no channel count has been found.
    if (!m_values.value(QStringLiteral("audio_channels")).isEmpty())
        return false;
    if (!m_audioId.isEmpty() && line.contains(QStringLiteral("aid: ") + m_audioId, Qt::CaseInsensitive)) {
        channelsFromWords(line);
        return true;
    }
    // With an id set this branch claims every line left over, so the ratio line below is read only
    // without an id or for an flv file.
    if (!m_audioId.isEmpty() && !isFlvFile(m_input)) {
        channelsFromLayout(line);
        return true;
    }
    static const QString ratio = QStringLiteral("ratio: 0->");
    if (line.contains(ratio)) {
        // "(ratio: 0->192000)" leaves "192000" once the bracket is gone, and 192 is stored; 176400
        // becomes 176.4.
        const QString value = textAfter(line, ratio).trimmed().remove(QLatin1Char(')'));
        sendMessage(ANALYSIS, QStringLiteral("audio_bitrate:") + value);
        m_values.insert(QStringLiteral("audio_bitrate"), QString::number(readNumber(value) / 1000, 'g', 6));
        return true;
    }
    return false;
}

void MplayerAnalyser::readAudioFormat(QString value)
{
    // A leading digit means a numeric format tag, which formatForNumber looks up; names are
    // handled further down.
    if (startsWithDigit(value)) {
        sendMessage(ANALYSIS, QStringLiteral(" get audio format by number"), value);
        const qlonglong number = readInteger(value);
        // A tag beyond int is in no table and must not wrap onto one that is.
        m_values.insert(QStringLiteral("audio_format"),
                        number == int(number) ? formatForNumber(int(number)) : QString());
    } else if (value.startsWith(QLatin1String("ff"))) {
        value.remove(0, 2);
    }
    // Whole names and parts of names are mixed, and the first test that fits decides: "eac3"
    // contains "ac3" and is stored as ac3.
    QString format;
    if (value == QLatin1String("MP4A") || value == QLatin1String("MP4L"))
        format = QStringLiteral("aac");
    else if (value == QLatin1String("vrbs") || value == QLatin1String("vorbis"))
        format = QStringLiteral("ogg");
    else if (value.contains(QLatin1String("ac3"), Qt::CaseInsensitive))
        format = QStringLiteral("ac3");
    else if (value.contains(QLatin1String("wma"), Qt::CaseInsensitive))
        format = QStringLiteral("wma");
    else if (value.contains(QLatin1String("vorbis"), Qt::CaseInsensitive))
        format = QStringLiteral("ogg");
    else if (value == QLatin1String("TRHD") || value.contains(QLatin1String("trueHD"), Qt::CaseInsensitive))
        format = QStringLiteral("true-hd");
    // A name that fits none of the tests leaves audio_format as it is, which also keeps what the
    // number lookup has just stored.
    if (!format.isEmpty())
        m_values.insert(QStringLiteral("audio_format"), format);
    sendMessage(ANALYSIS, QStringLiteral("audio_format: ") + m_values.value(QStringLiteral("audio_format")));
}

void MplayerAnalyser::readAudioCodec(QString value)
{
    // Takes the ffmpeg mark off the decoder's name: "ffdca" becomes "dca" and goes on to the dca
    // test below.
    if (value.startsWith(QLatin1String("ff")))
        value.remove(0, 2);
    if (value == QLatin1String("a52"))
        value = QStringLiteral("ac3");
    else if (value == QLatin1String("mad"))
        value = QStringLiteral("mp3");
    else if (value.contains(QLatin1String("pcm")))
        value = QStringLiteral("pcm");
    else if (value.startsWith(QLatin1String("faad")))
        value = QStringLiteral("aac");
    else if (value.contains(QLatin1String("wma")))
        value = QStringLiteral("wma");
    else if (value.contains(QLatin1String("dca")))
        value = m_dvdInput ? QStringLiteral("dts") : QStringLiteral("dts-hd");
    sendMessage(ANALYSIS, QStringLiteral("audio_format:") + value);
    // Replaces what the format line gave. Unlike there, a name without a translation is stored as
    // it stands.
    m_values.insert(QStringLiteral("audio_format"), value);
}

void MplayerAnalyser::readAudioLanguage(const QString &line, const QString &marker)
{
    QString value = ToolOutputText::languageCode(QString(line).remove(marker));
    // Three letters are turned into the two-letter code and two are taken as they are; any other
    // length is logged and leaves an earlier language in place.
    if (value.size() == 3) {
        value = getShortLanguageTwoForLanguageThree(value);
    } else if (value.size() != 2) {
        sendMessage(LOG, QStringLiteral("audio_language ignored ") + value);
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral("audio_language:") + value);
    m_values.insert(QStringLiteral("audio_language"), value);
}

void MplayerAnalyser::channelsFromWords(const QString &line)
{
    QString count;
    for (const TextCount &word : channelWords) {
        if (line.contains(QLatin1String(word.text))) {
            count = QLatin1String(word.count);
            break;
        }
    }
    // Without a known word the text in the first brackets serves as the count, even when it is no
    // number: "(unknown)" is stored as "unknown". As long as it isn't empty, it closes the channel
    // readers like a real count.
    if (count.isEmpty()) {
        count = textAfter(line, QStringLiteral("("));
        const int close = count.indexOf(QLatin1Char(')'));
        if (close >= 0)
            count.truncate(close);
        // A line that says "unknown" itself is only noted; any other wording is reported as an
        // error.
        if (line.contains(QLatin1String("unknown")))
            sendMessage(ANALYSIS, QStringLiteral("Unknown channel count: ") + count
                                      + QStringLiteral(", mediainfo should fix it"));
        else
            sendMessage(ERROR, MessageText(tr("Unknown channel count: %1, contact author!")).arg(count));
    }
    sendMessage(ANALYSIS, QStringLiteral("audio_channels(1):") + count);
    m_values.insert(QStringLiteral("audio_channels"), count);
}

void MplayerAnalyser::channelsFromLayout(const QString &line)
{
    // Called for lines of every sort, so finding nothing is normal and leaves the count open.
    // "AC3: 5.1 (3f+2r+lfe)" gives 6.
    for (const TextCount &layout : channelLayouts) {
        if (line.contains(QLatin1String(layout.text))) {
            m_values.insert(QStringLiteral("audio_channels"), QLatin1String(layout.count));
            break;
        }
    }
    const QString channels = m_values.value(QStringLiteral("audio_channels"));
    if (!channels.isEmpty())
        sendMessage(ANALYSIS, QStringLiteral("audio_channels(2): ") + channels);
}

// ---------------------------------------------------------------------------
// Stream ids and Blu-ray titles

void MplayerAnalyser::grabIds(Direction direction)
{
    sendMessage(ANALYSIS, QStringLiteral("grabbing ids,..."));
    // The direction decides the marker, the switch and the list to fill; that list is emptied
    // first, so each report starts it afresh.
    const bool audio = direction == Direction::Audio;
    const QString &marker = audio ? audioIdMarker : videoIdMarker;
    const QString switchText = audio ? QStringLiteral("-aid") : QStringLiteral("-vid");
    (audio ? m_audioIds : m_videoIds).clear();
    // The different openings of mplayer's Matroska track lines.
    static const QString trackMarkers[] = {QStringLiteral("[mkv] Track ID"), QStringLiteral("[mkv] Track-ID"),
                                           QStringLiteral("[mkv] ID")};
    const QStringList parts = m_outData.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString line = part.trimmed();
        if (line.contains(marker)) {
            addGrabbedId(direction, line, marker);
            continue;
        }
        if (audio
            && (line.contains(QLatin1String("no sound")) || line.contains(QLatin1String("No audio stream found")))) {
            dropAudioIdsOnNoSound(line);
            continue;
        }
        // Works only because the id line comes before the stream's description: an id not yet
        // listed can't be taken out.
        if (m_isMp4)
            removeCoverArtIds(line);
        if (!m_isMatroska)
            continue;
        for (const QString &trackMarker : trackMarkers) {
            if (line.startsWith(trackMarker)) {
                if (line.contains(switchText))
                    addMkvIdMapping(direction, line, trackMarker);
                // The first opening that fits settles the line, whether or not it names the switch
                // for this direction.
                break;
            }
        }
    }
    m_running = 0;
}

void MplayerAnalyser::addGrabbedId(Direction direction, const QString &line, const QString &marker)
{
    QString id = textAfter(line, marker);
    // Cuts a remark off the id: "128 (main)" becomes "128".
    const int note = id.indexOf(QLatin1String(" ("));
    if (note >= 0)
        id.truncate(note);
    if (direction == Direction::Audio) {
        // The single value follows every line and ends as the last id seen, while the list keeps
        // each id once, in order of appearance.
        m_values.insert(QStringLiteral("audio_id"), id);
        if (!m_audioIds.contains(id))
            m_audioIds << id;
        return;
    }
    m_values.insert(QStringLiteral("video_id"), id);
    if (!m_videoIds.contains(id)) {
        sendMessage(ANALYSIS, QStringLiteral(" adding video ID"), id);
        m_videoIds << id;
    }
}

void MplayerAnalyser::dropAudioIdsOnNoSound(const QString &line)
{
    if (!m_audioIds.isEmpty() && !m_ignoreAudioOnNoSound) {
        sendMessage(LOG, QStringLiteral(" ")
                             + MessageText(tr("Dropped audio ids:%1")).arg(m_audioIds.join(QStringLiteral("\r\n  "))));
        sendMessage(LOG, QStringLiteral(" ") + tr("due to"), line);
        sendMessage(LOG,
                    QStringLiteral(" ")
                        + tr("Ticking Config → Input → Ignore all audio on buggy input might help"),
                    line);
        // Empties the list as it stands at this line; an id line further down would add to it
        // again.
        m_audioIds.clear();
    }
    setValue(QStringLiteral("canNotBeExtractedWithMPlayer"), QStringLiteral("true"));
}

void MplayerAnalyser::removeCoverArtIds(const QString &line)
{
    const int count = m_videoIds.size();
    static const QString kinds[] = {QStringLiteral("png"), QStringLiteral("mjpeg")};
    for (const QString &kind : kinds) {
        const QString marker = QStringLiteral("video (%1), -vid ").arg(kind);
        // With two ids listed, "video (mjpeg), -vid 1" takes out id 1. With one id nothing is
        // removed, so a file whose only video is mjpeg keeps it.
        if (!line.contains(marker) || count <= 1)
            continue;
        const QString id = textAfter(line, marker).trimmed();
        sendMessage(ANALYSIS, MessageText(QStringLiteral("Removing track with %1 vid ")).arg(kind) + id
                                  + QStringLiteral(" , suspected cover art"));
        m_videoIds.removeAll(id);
    }
}

void MplayerAnalyser::addMkvIdMapping(Direction direction, const QString &line, const QString &trackMarker)
{
    const bool audio = direction == Direction::Audio;
    // From "[mkv] Track ID 2: audio (A_AC3), -aid 0, -alang eng" the part before the colon gives
    // track 2, and the part behind -aid gives id 0 below.
    QString track = QString(line).remove(trackMarker);
    if (track.contains(QLatin1Char(':'))) {
        track = track.left(track.indexOf(QLatin1Char(':'))).trimmed();
        // A comma before the colon means that no plain number stands there. With several words the
        // last one is taken.
        if (track.contains(QLatin1Char(',')))
            track.clear();
        else if (track.contains(QLatin1Char(' ')))
            track = track.mid(track.lastIndexOf(QLatin1Char(' ')) + 1);
    }
    track = track.trimmed();
    sendMessage(ANALYSIS, QStringLiteral("found mkvID: ") + track);

    const QString switchText = audio ? QStringLiteral("-aid") : QStringLiteral("-vid");
    QString id = textAfter(line.trimmed(), switchText).trimmed();
    // Cuts what follows the id, here ", -alang eng".
    if (id.contains(QLatin1Char(',')))
        id.truncate(id.lastIndexOf(QLatin1Char(',')));
    id = id.trimmed();
    // The id is the key of the map that leads from mplayer's numbering to the file's track number;
    // without one there is nothing to look up.
    if (id.isEmpty()) {
        sendMessage(ANALYSIS, QStringLiteral("Found an empty mkvID for: "), id);
        return;
    }
    const QString word = audio ? QStringLiteral("audio") : QStringLiteral("video");
    sendMessage(ANALYSIS, QStringLiteral("adding ") + id + QStringLiteral(" <> ") + track
                              + QStringLiteral(" to mkvIDMapping (") + word + QLatin1Char(')'));
    (audio ? m_mkvAudioIdMap : m_mkvVideoIdMap).insert(id, track);
}

void MplayerAnalyser::finishAudioIdGrabbing()
{
    grabIds(Direction::Audio);
    // A list whose only entry is blank joins to nothing and counts as no ids, so it can still lead
    // to the second probe.
    if (m_audioIds.join(CommandText::listSeparator()).trimmed().isEmpty())
        m_audioIds.clear();
    // Set only during the second pass, which ends here whatever it found; this is what limits the
    // probing to two runs.
    if (m_retryPending) {
        m_retryPending = false;
        return;
    }
    // Transport streams sometimes show their audio only on a second probe.
    if (m_audioIds.isEmpty() && m_isTransportStream) {
        // Two flags for two moments: processFinished uses up the request right after this report,
        // while the pending mark lasts until the second report is read.
        m_retryPending = true;
        m_retryRequested = true;
    }
}

// An empty result means that the report doesn't tell which sound was played. The list holds each
// id once, so the count over the raw text also rules out a report that names its one id twice.
QString MplayerAnalyser::playedAudioId() const
{
    // Without an id asked mplayer plays the sound it would pick; with one
    // sound listed that is the one, and its decoder's lines are there.
    if (m_mode != 7 || m_dvdInput || m_audioIds.size() != 1 || m_outData.count(audioIdMarker) != 1
        || !m_outData.contains(QLatin1String("ID_AUDIO_CODEC=")))
        return QString();
    return m_audioIds.constFirst();
}

// Finds out by exclusion which sound a run without an id played. others are the reports of runs
// for all ids but one: with three ids there have to be two, and if neither matches the listing,
// the third sound was played. False also covers the undecided cases.
bool MplayerAnalyser::listingPlaysNoneOf(const QString &listing, const QStringList &ids, const QVector<QString> &others)
{
    static const QRegularExpression address(QStringLiteral("0x[0-9a-fA-F]+"));
    // Reduces a report to lines that can be compared between runs. The command line differs by its
    // -aid and memory addresses change from run to run, so either would make two runs of the same
    // sound look different.
    const auto played = [](const QString &output) {
        QStringList lines;
        for (const QString &part : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString line = part.trimmed();
            if (!line.startsWith(QLatin1String("CommandLine:")))
                lines << QString(line).replace(address, QStringLiteral("0x"));
        }
        return lines;
    };
    // The comparison means something only if the listing really opened one sound; no decoder, or
    // more than one, leaves it open.
    if (others.isEmpty() || listing.count(QLatin1String("ID_AUDIO_CODEC=")) != 1 || !describesAStream(listing)
        || listing.contains(QLatin1String("no sound")) || listing.contains(QLatin1String("No audio stream found")))
        return false;
    const QStringList lines = played(listing);
    QStringList listed;
    for (const QString &line : lines) {
        if (line.startsWith(audioIdMarker) && !listed.contains(line.mid(audioIdMarker.size())))
            listed << line.mid(audioIdMarker.size());
    }
    // The ids must agree in order as well, otherwise the reports may not belong to the same
    // listing.
    if (listed != ids || others.size() + 1 != ids.size())
        return false;
    for (const QString &other : others) {
        // A run that printed nothing differs from any listing without proving anything, so it
        // spoils the result.
        if (other.isEmpty() || played(other) == lines)
            return false;
    }
    return true;
}

void MplayerAnalyser::checkBlurayTitles()
{
    // One such line is enough. Nothing is stored here; the titles stay in m_outData.
    if (!m_outData.contains(QLatin1String("ID_BLURAY_")))
        sendMessage(ANALYSIS, QStringLiteral("found no mpls<>title<>time infos"));
}
