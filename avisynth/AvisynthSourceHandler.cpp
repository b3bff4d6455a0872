/*
 * Turns one video source into the AviSynth lines that load it. loadInput picks a loader from the
 * file ending, the settings and the source's own flags; the loader returns its call as text and
 * addSourceLine appends it. An empty result adds nothing and means either that the line could not
 * be built or that the script already holds it. Paths pass through scriptPath before they enter a
 * call, and index files are noted in the shared hash by recordIndexFile. addKeyFrameLogging stands
 * apart: it builds a small script of its own with the same FFVideoSource call.
 */
#include "avisynth/AvisynthSourceHandler.h"

#include "avisynth/AvisynthFileGenerator.h"
#include "avisynth/ScriptLines.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "avisynth/sections/FilterSection.h"
#include "core/helpers/AspectRatios.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"

#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>

#include <numeric>

namespace {

const QString dgDecNV = QStringLiteral("DGDecNV (Avisynth)");

bool isPlaylist(const QString &input)
{
    return input.endsWith(QLatin1String(".mpls"));
}

// "" when no argument is wanted, the argument when the stream id is a
// number, a null text (after an ERROR) when it is anything else.
QString streamArgument(const QString &name, const AvisynthSourceHandler::Source &source)
{
    // The empty text returned here is not null, and callers rely on that: they test isNull() to
    // detect a refused id, while an empty argument is the normal case of a single stream. With two
    // streams, the name "track" and the id "1" the result is ",track=1".
    if (source.videoCount <= 1 || source.ffmpegVideoId.isEmpty())
        return QString(QLatin1String(""));
    // One to nine digits pass: "12" is accepted, while "1a", "-1" or a ten-digit id is refused.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    if (!number.match(source.ffmpegVideoId).hasMatch()) {
        sendMessage(ERROR, MessageText(QObject::tr("AviSynth script: no source line, the stream id \"%1\" is no "
                                                   "number."))
                               .arg(source.ffmpegVideoId));
        return QString();
    }
    return QLatin1Char(',') + name + QLatin1Char('=') + source.ffmpegVideoId;
}

// The line unless the script already holds it, so a source is never loaded
// twice.
QString unlessPresent(const QStringList &script, const QString &line)
{
    // The comparison covers whole script entries, so the same file with one differing argument
    // counts as another line. The null result makes addSourceLine skip the source.
    return script.contains(line) ? QString() : line;
}

} // namespace

// Either model may be null as far as the helpers here go: setting() then reads false,
// settingText() gives an empty text and dvdSubstitute() leaves the input alone. toIndex is an
// output that recordIndexFile fills while the loaders run.
AvisynthSourceHandler::AvisynthSourceHandler(const VidraxModel *filteringModel, const VidraxModel *mainTabModel,
                                             AvisynthPluginHandler &pluginHandler, const QStringList &playlistItems,
                                             QHash<QString, QString> &toIndex, const QHash<QString, bool> &softTelecine)
    : m_filteringModel(filteringModel)
    , m_mainTabModel(mainTabModel)
    , m_pluginHandler(pluginHandler)
    , m_playlistItems(playlistItems)
    , m_toIndex(toIndex)
    , m_softTelecine(softTelecine)
{
}

bool AvisynthSourceHandler::setting(const char *key) const
{
    return m_filteringModel && m_filteringModel->getBool(QLatin1String(key));
}

QString AvisynthSourceHandler::settingText(const char *key) const
{
    return m_filteringModel ? m_filteringModel->getString(QLatin1String(key)) : QString();
}

// Callers put the result into the call as it stands, without quotes of their own, and drop their
// whole line when it is null. The error is already reported here, so they need not report it
// again.
QString AvisynthSourceHandler::scriptPath(const QString &path)
{
    QString reason;
    const QString text = AvisynthPluginHandler::scriptString(path, &reason);
    if (text.isNull())
        sendMessage(ERROR, MessageText(QObject::tr("%1 cannot stand in an AviSynth script (%2); it is not loaded."))
                               .arg(path, reason));
    return text;
}

// Gives the loaders one list to loop over, whatever the input is: a plain file becomes a list of
// one, a playlist is replaced by its items. On false the list is left untouched and the error has
// been sent. The message has to contain %1 for the input.
bool AvisynthSourceHandler::playlistInputs(const QString &input, const QString &emptyPlaylistMessage,
                                           QStringList *inputs) const
{
    const bool playlist = isPlaylist(input);
    sendMessage(PROCESSING, QStringLiteral("  mpls"), playlist);
    if (!playlist) {
        *inputs = QStringList{input};
        return true;
    }
    // Joining first makes a list of blanks count as empty: "" and " " join to " ", which trims to
    // nothing. One entry with text is enough to pass.
    if (m_playlistItems.join(QString()).trimmed().isEmpty()) {
        sendMessage(ERROR, MessageText(emptyPlaylistMessage).arg(input));
        return false;
    }
    *inputs = m_playlistItems;
    return true;
}

// Swaps a DVD folder for its first title file. True means that loading can go on, not that
// something was replaced: a normal file, or a folder while DVDSupport is off, stays as it is. On
// false the input is unchanged and the caller must give up its line.
bool AvisynthSourceHandler::dvdSubstitute(QString *input) const
{
    // An empty path is treated like a folder, so it can be replaced by a title file too.
    const bool folder = input->isEmpty() || QFileInfo(*input).isDir();
    if (!folder || !m_mainTabModel || !m_mainTabModel->getBool(QStringLiteral("DVDSupport")))
        return true;
    if (m_playlistItems.isEmpty() || m_playlistItems.first().trimmed().isEmpty()) {
        // A DVD folder without title files has nothing to load.
        sendMessage(ERROR,
                    MessageText(QObject::tr("No source line for %1: the DVD folder has no title files.")).arg(*input));
        return false;
    }
    *input = m_playlistItems.first();
    return true;
}

bool AvisynthSourceHandler::directRenderingPossible(const Source &source) const
{
    if (!m_filteringModel)
        return false;
    const int width = m_filteringModel->getInt(QStringLiteral("inputWidth"));
    const int height = m_filteringModel->getInt(QStringLiteral("inputHeight"));
    const QString &sampling = source.colorSampling;
    // Both dimensions must be multiples of 16: 1280x720 passes, as 720 is 45 times 16, but
    // 1920x1080 fails, as 1080 leaves 8. Sampling has to match one of the four spellings exactly,
    // and a format containing "avc" is ruled out in any case.
    return width % 16 == 0 && height % 16 == 0
           && (sampling == QLatin1String("4:2:0") || sampling == QLatin1String("4:2:2")
               || sampling == QLatin1String("i420") || sampling == QLatin1String("i422"))
           && !source.videoFormat.contains(QLatin1String("avc"), Qt::CaseInsensitive);
}

// Works out the index path and notes it under the input; the index itself is not written here.
// Inserting the same input again replaces its entry, so the last path wins. The two flags are only
// handed to cachePath, which is why each loader passes its own pair.
QString AvisynthSourceHandler::recordIndexFile(const QString &input, const Source &source, bool nvIndex,
                                               bool dgIndex) const
{
    const QString index = AvisynthFileGenerator::cachePath(nvIndex, dgIndex, input, source.tempFolder, source.streamId);
    m_toIndex.insert(input, index);
    sendMessage(PROCESSING, QStringLiteral(" add to cache files: ") + input + QStringLiteral(" -> ") + index);
    return index;
}

// ------------------------------------------------------------------ writers

QString AvisynthSourceHandler::loadInputWithRawSource(QStringList &script, const Source &source) const
{
    m_pluginHandler.loadPlugin(script, QString(), QStringLiteral("RawSource26.dll"));
    // SetMTMode acts on the filters after it, so it has to be added before loadInput appends the
    // source call.
    addSetMTMode(source.mtDisabled, script, QStringLiteral("5"));
    const QString path = scriptPath(source.input);
    return path.isNull() ? QString() : QStringLiteral("RawSource(") + path + QLatin1Char(')');
}

QString AvisynthSourceHandler::loadInputWithLSmashSource(QStringList &script, const Source &source) const
{
    m_pluginHandler.loadPlugin(script, QString(), QStringLiteral("LSMASHSource.dll"));
    QStringList inputs;
    if (!playlistInputs(source.input, QStringLiteral("loadInputWithLSmashSource(%1), called with empty playlist!"),
                        &inputs))
        return QString();
    const QString track = streamArgument(QStringLiteral("track"), source);
    // Test for null here, not for empty: an empty argument is valid and simply leaves the track
    // out of the call.
    if (track.isNull())
        return QString();
    const QString directRendering = directRenderingPossible(source) ? QStringLiteral(",dr=true") : QString();
    QStringList calls;
    for (const QString &input : qAsConst(inputs)) {
        const QString path = scriptPath(input);
        // One unusable path drops the entire line, so a playlist is never loaded with a part
        // silently left out.
        if (path.isNull())
            return QString();
        calls << QStringLiteral("LSMASHVideoSource(") + path + track + directRendering + QLatin1Char(')');
    }
    return unlessPresent(script, calls.join(QStringLiteral(" + ")));
}

QString AvisynthSourceHandler::loadInputWithLWLibavSource(QStringList &script, const Source &source) const
{
    m_pluginHandler.loadPlugin(script, QString(), QStringLiteral("LSMASHSource.dll"));
    QStringList inputs;
    if (!playlistInputs(source.input, QStringLiteral("loadInputWithLSmashSource(%1), called with empty playlist!"),
                        &inputs))
        return QString();
    const QString streamIndex = streamArgument(QStringLiteral("stream_index"), source);
    if (streamIndex.isNull())
        return QString();
    // The options after the path are the same for each playlist item, so they are built once. For
    // 1280x720 material in 4:2:2 that is not AVC the tail becomes
    // ,cache=false,dr=true,format="YUV422P8",repeat=true) with the closing parenthesis included.
    QString tail = QStringLiteral(",cache=false");
    if (directRenderingPossible(source))
        tail += QStringLiteral(",dr=true");
    const QString &sampling = source.colorSampling;
    // Anything not recognised as 4:2:0 is requested as 8-bit 4:2:2, so "4:4:4" gets the format
    // argument as well. An empty sampling means it is unknown, and the argument is left out.
    if (!sampling.isEmpty() && sampling != QLatin1String("4:2:0") && sampling != QLatin1String("420")
        && sampling != QLatin1String("i420") && !sampling.contains(QLatin1String("yv12"), Qt::CaseInsensitive))
        tail += QStringLiteral(",format=\"YUV422P8\"");
    tail += QStringLiteral(",repeat=true)");
    QStringList calls;
    for (const QString &input : qAsConst(inputs)) {
        const QString path = scriptPath(input);
        if (path.isNull())
            return QString();
        calls << QStringLiteral("LWLibavVideoSource(") + path + streamIndex + tail;
    }
    return unlessPresent(script, calls.join(QStringLiteral(" + ")));
}

// Builds a DGSource call on an index file instead of the video itself. Unlike the loaders that use
// playlistInputs, it does not expand a playlist: the input stays one item with one index.
QString AvisynthSourceHandler::loadInputWithDGDecodeNV(QStringList &script, const Source &source, Flags flags) const
{
    m_pluginHandler.loadPlugins(script, {QStringLiteral("DGDecodeNV.dll"), QStringLiteral("TIVTC.dll")});
    QString input = source.input;
    // This must come first, because the soft telecine lookup and the index entry below are both
    // keyed by the replaced path.
    if (!dvdSubstitute(&input))
        return QString();
    QString arguments;
    // The source filter deinterlaces only if that is wanted and DGDecNV is the chosen
    // deinterlacer. A mode of 1 with frame indication on gives ",use_pf=true,deinterlace=1"; a
    // mode that fails the number check gives up the line.
    if (flags.deinterlace && source.deinterlacer == dgDecNV) {
        QString error;
        const QString mode = FilterLine::checkedNumber(m_filteringModel, QStringLiteral("dgdecDeinterlaceMode"),
                                                       &error);
        if (mode.isNull()) {
            sendMessage(
                ERROR,
                MessageText(QObject::tr("AviSynth script: no %1 line, %2.")).arg(QStringLiteral("DGSource"), error));
            return QString();
        }
        if (setting("dgdecFrameIndication"))
            arguments += QStringLiteral(",use_pf=true");
        arguments += QStringLiteral(",deinterlace=") + mode;
        flags.deinterlaceNeeded = true;
    }
    // An input without an entry in the hash reads as false, so fieldop=1 needs both a known soft
    // telecine source and the setting.
    const bool softTelecine = m_softTelecine.value(input) && setting("useSoftTelecineIfPossible");
    arguments += softTelecine ? QStringLiteral(",fieldop=1") : QStringLiteral(",fieldop=0");
    const QString index = scriptPath(recordIndexFile(input, source, true, false));
    if (index.isNull())
        return QString();
    return unlessPresent(script, QStringLiteral("DGSource(dgi=") + index + arguments + QLatin1Char(')'));
}

QString AvisynthSourceHandler::loadInputWithDGDecode(QStringList &script, const Source &source, Flags flags) const
{
    m_pluginHandler.loadPlugin(script, QString(), QStringLiteral("DGDecode.dll"));
    addSetMTMode(source.mtDisabled, script, QStringLiteral("2"));
    QString input = source.input;
    // Playlists are expanded by playlistInputs below, so only other inputs go through the DVD
    // folder step, which has to run before the index paths are derived.
    if (!isPlaylist(input) && !dvdSubstitute(&input))
        return QString();
    QStringList inputs;
    if (!playlistInputs(input, QStringLiteral("loadInputWithDGDecode(%1), called with empty playlist!"), &inputs))
        return QString();
    // info=3 lets MPEG2Source leave hints about the stream in the frames, which ColorMatrix and
    // Decomb can read later in the script.
    const QString info = setting("useColorMatrix") || source.deinterlacer == QLatin1String("Decomb (Avisynth)")
                             ? QStringLiteral(",info=3")
                             : QString();
    QStringList calls;
    for (const QString &each : qAsConst(inputs)) {
        const QString index = scriptPath(recordIndexFile(each, source, false, true));
        if (index.isNull())
            return QString();
        calls << QStringLiteral("MPEG2Source(d2v=") + index + info + QLatin1Char(')');
    }
    const QString line = calls.join(QStringLiteral(" + "));
    // Written out instead of using unlessPresent, because a repeated line also has to clear
    // inputSamplingKept.
    if (script.contains(line)) {
        flags.inputSamplingKept = false;
        return QString();
    }
    return line;
}

QString AvisynthSourceHandler::loadInputWithDirectShowSource(QStringList &script, const Source &source) const
{
    m_pluginHandler.loadPlugin(script, QString(), QStringLiteral("DirectShowSource.dll"));
    QStringList inputs;
    if (!playlistInputs(source.input, QStringLiteral("loadInputWithDirectShowSource(%1), called with empty playlist!"),
                        &inputs))
        return QString();
    QString error;
    // The rate is checked once before the loop, since each item gets the same fps. With a rate of
    // 25 and a path P an item reads DirectShowSource(P,fps=25,audio=false).
    const QString frameRate = FilterLine::checkedNumber(m_filteringModel, QStringLiteral("framerate"), &error);
    if (frameRate.isNull()) {
        sendMessage(ERROR, MessageText(QObject::tr("AviSynth script: no %1 line, %2."))
                               .arg(QStringLiteral("DirectShowSource"), error));
        return QString();
    }
    QStringList calls;
    for (const QString &input : qAsConst(inputs)) {
        const QString path = scriptPath(input);
        if (path.isNull())
            return QString();
        calls << QStringLiteral("DirectShowSource(") + path + QStringLiteral(",fps=") + frameRate
                     + QStringLiteral(",audio=false)");
    }
    return unlessPresent(script, calls.join(QStringLiteral(" + ")));
}

// AviSource is built into AviSynth, so no plugin is loaded here. The need for it is flagged before
// the path is checked, so the flag is set even when no line comes back.
QString AvisynthSourceHandler::loadInputWithAviSource(QStringList &script, const Source &source, Flags flags) const
{
    flags.aviSourceNeeded = true;
    const QString path = scriptPath(source.input);
    return path.isNull() ? QString() : unlessPresent(script, QStringLiteral("AviSource(") + path + QLatin1Char(')'));
}

// Builds the FFVideoSource call for one file without touching a script, so both the normal loader
// and the key frame script can use it. An empty result means failure. The closing parenthesis is
// added last, which lets the optional arguments be appended step by step.
QString AvisynthSourceHandler::ffVideoSourceCall(const QString &input, const Source &source, bool nvIndex,
                                                 bool dgIndex) const
{
    const QString path = scriptPath(input);
    if (path.isNull())
        return QString();
    QString call = QStringLiteral("FFVideoSource(") + path;
    // Without a temporary folder the index, the frame rate and the thread limit are all left out;
    // only the path and perhaps a track remain.
    if (!source.tempFolder.isEmpty()) {
        const QString index = scriptPath(recordIndexFile(input, source, nvIndex, dgIndex));
        if (index.isNull())
            return QString();
        call += QStringLiteral(",cachefile=") + index;
        const double frameRate = m_filteringModel ? m_filteringModel->getDouble(QStringLiteral("framerate")) : 0;
        // A text without a slash leaves the denominator empty; the reduction is then skipped and
        // only fpsnum is written.
        const QStringList fraction = decimalToFraction(frameRate).split(QLatin1Char('/'));
        QString numerator = fraction.value(0);
        QString denominator = fraction.value(1);
        // The frame-rate table keeps unreduced fractions (25000/1000).
        const qint64 num = numerator.toLongLong();
        const qint64 den = denominator.toLongLong();
        // Both values must be positive before dividing: text that is no number converts to 0, and
        // the greatest common divisor of 0 and 0 is 0. 25000/1000 is divided by 1000 and becomes
        // 25/1, while 24000/1001 has no common divisor and stays as it is.
        if (num > 0 && den > 0) {
            const qint64 divisor = std::gcd(num, den);
            numerator = QString::number(num / divisor);
            denominator = QString::number(den / divisor);
        }
        if (!numerator.isEmpty()) {
            call += QStringLiteral(",fpsnum=") + numerator;
            // A denominator of 1 is what FFVideoSource assumes anyway, so 25/1 yields just
            // fpsnum=25, and 24000/1001 yields both arguments.
            if (!denominator.isEmpty() && denominator != QLatin1String("1"))
                call += QStringLiteral(",fpsden=") + denominator;
        }
        if (setting("forceFFMpegSourceSingleThread"))
            call += QStringLiteral(",threads=1");
    }
    const QString track = streamArgument(QStringLiteral("track"), source);
    if (track.isNull())
        return QString();
    return call + track + QLatin1Char(')');
}

QString AvisynthSourceHandler::loadInputWithFFmpegSource2(QStringList &script, const Source &source) const
{
    m_pluginHandler.loadPlugin(script, QString(), QStringLiteral("ffms2.dll"), true);
    sendMessage(PROCESSING, QStringLiteral("  loading input with FFmpegSource2"), source.input);
    QStringList inputs;
    if (!playlistInputs(source.input, QStringLiteral("loadInputWithFFmpegSource2(%1), called with empty playlist!"),
                        &inputs))
        return QString();
    QStringList calls;
    for (const QString &input : qAsConst(inputs)) {
        const QString call = ffVideoSourceCall(input, source, false, false);
        // A failed item ends the whole line, as the joined clips would otherwise lack a part of
        // the playlist.
        if (call.isEmpty())
            return QString();
        calls << call;
    }
    return unlessPresent(script, calls.join(QStringLiteral(" + ")));
}

QString AvisynthSourceHandler::loadInputWithAviOrFFmpegSource(QStringList &script, const Source &source,
                                                              Flags flags) const
{
    // The setting holds the decoder names in one text, separated by " ### ". Without a main tab
    // model the list is empty, nothing counts as decodable, and FFmpegSource2 is used.
    const QStringList decoders = m_mainTabModel ? m_mainTabModel->getString(QStringLiteral("vfwDecoders"))
                                                      .split(QStringLiteral(" ### "), Qt::SkipEmptyParts)
                                                : QStringList();
    sendMessage(PROCESSING, QStringLiteral("vfwDecoders"), decoders);
    const QString key = QStringLiteral("VIDC.") + source.codec;
    sendMessage(PROCESSING, QStringLiteral("looking for"), key);
    // Whole entries are compared without regard to case, so the codec "xvid" matches an entry
    // "VIDC.XVID".
    const bool decodable = decoders.contains(key, Qt::CaseInsensitive);
    sendMessage(PROCESSING, QStringLiteral("-> can be decoded with AviSource"), decodable);
    const bool realTime = source.videoFormat.contains(QLatin1String("RTV"), Qt::CaseInsensitive);
    const bool magicYuv = source.videoFormat.contains(QLatin1String("MAGY"), Qt::CaseInsensitive);
    // The first three conditions are mandatory: an AVI file, exactly one video stream and an
    // installed decoder. Formats containing RTV or MAGY then go to AviSource even when
    // preferAviSource is off.
    if (source.isAvi && source.videoCount == 1 && decodable && (setting("preferAviSource") || realTime || magicYuv))
        return loadInputWithAviSource(script, source, flags);
    return loadInputWithFFmpegSource2(script, source);
}

// ------------------------------------------------------------------ the block

void AvisynthSourceHandler::addSourceLine(QStringList &script, bool dualView, const QString &line, bool useDGDecodeNV)
{
    // Leaving here also skips RequestLinear, which would otherwise be applied without a new source
    // before it.
    if (line.isEmpty())
        return;
    // In dual view the clip is kept in the variable Source, so the RequestLinear line has to name
    // it. Otherwise the clip becomes AviSynth's implicit last clip, and the next filter picks it
    // up unnamed.
    script.append(dualView ? QStringLiteral("Source = ") + line : line);
    if (useDGDecodeNV)
        script.append(dualView ? QStringLiteral("Source = Source.RequestLinear(rlim=50,clim=50)")
                               : QStringLiteral("RequestLinear(rlim=50,clim=50)"));
}

// The first matching branch wins, so the order of the tests is the priority. An MP4 file with
// useLSmashSource on goes to L-SMASH even if useDGDecodeNV is set, and DirectShow is reached only
// when the branches above it do not match. The comment line is added up front and stays even if no
// source line follows.
void AvisynthSourceHandler::loadInput(QStringList &script, const Source &source, Flags flags) const
{
    addComment(QStringLiteral("loading source"), script);
    const QString &input = source.input;
    QString line;
    if (input.endsWith(QLatin1String("y4m"))) {
        line = loadInputWithRawSource(script, source);
    } else if (isMp4File(input) && setting("useLSmashSource")) {
        line = loadInputWithLSmashSource(script, source);
    } else if (source.useDGDecodeNV) {
        // The loader reads flags.deinterlace to decide on its own deinterlace argument, so the
        // flag may be cleared only after this call.
        line = loadInputWithDGDecodeNV(script, source, flags);
        // DGSource deinterlaces itself: no deinterlacer of the script's own.
        if (source.deinterlacer == dgDecNV)
            flags.deinterlace = false;
    } else if (source.interlacedAvc || setting("useLibAvInsteadOfFFmpegSource")) {
        // Interlaced AVC takes this path whatever the libav setting says, provided that no earlier
        // branch has claimed it.
        line = loadInputWithLWLibavSource(script, source);
    } else if (source.useDGDecode) {
        line = loadInputWithDGDecode(script, source, flags);
    } else if (source.useDirectShow) {
        line = loadInputWithDirectShowSource(script, source);
    } else if (input.endsWith(QLatin1String(".avs"), Qt::CaseInsensitive)) {
        // An AviSynth script is imported rather than decoded, so no source filter is chosen for it
        // here.
        line = m_pluginHandler.importLine(input, QString());
    } else {
        line = loadInputWithAviOrFFmpegSource(script, source, flags);
    }
    addSourceLine(script, source.dualView, line, source.useDGDecodeNV);
}

// The result is one of three things the caller has to tell apart: "exists" when the key frame file
// is already there, "error" after a failure, or else the text of a complete script with its lines
// joined by line breaks.
QString AvisynthSourceHandler::addKeyFrameLogging(const QString &tempFolder, const QString &streamId,
                                                  const QString &input, const QString &keyFrameFile, int videoCount,
                                                  const QString &ffmpegVideoId, bool useDGDecode,
                                                  bool useDGDecodeNV) const
{
    // An existing file ends the work before the input is even looked at, and its content is not
    // examined.
    if (QFileInfo::exists(keyFrameFile))
        return QStringLiteral("exists");
    if (!isMatroskaFile(input)) {
        sendMessage(ERROR, QObject::tr("Input is not mkv compatible -> can't grab key frame list,..."));
        return QStringLiteral("error");
    }
    const QString keyFramePath = scriptPath(keyFrameFile);
    if (keyFramePath.isNull())
        return QStringLiteral("error");
    QStringList lines;
    m_pluginHandler.loadPlugin(lines, QString(), QStringLiteral("ffms2.dll"), true);
    // Only the fields that ffVideoSourceCall and the index path need are filled. If that call
    // starts to read another field of Source, it has to be set here too.
    Source source;
    source.input = input;
    source.tempFolder = tempFolder;
    source.streamId = streamId;
    source.videoCount = videoCount;
    source.ffmpegVideoId = ffmpegVideoId;
    const QString line = ffVideoSourceCall(input, source, useDGDecodeNV, useDGDecode);
    if (line.isEmpty()) {
        sendMessage(ERROR, MessageText(QObject::tr("Couldn't call %1 through ffmpegsource!")).arg(input));
        return QStringLiteral("error");
    }
    lines << line;
    // WriteFileIf works on the implicit last clip, so it must follow the source line. FFMS2 sets
    // FFPICT_TYPE for each frame as a character code; 73 becomes "I" through chr, and that frame's
    // number is written. The triple quotes let the condition contain quotes itself.
    lines << QStringLiteral("writefileif(") + keyFramePath
                 + QStringLiteral(",\"\"\"chr(FFPICT_TYPE)==\"I\" \"\"\",\"current_frame\")");
    return lines.join(QLatin1Char('\n'));
}
