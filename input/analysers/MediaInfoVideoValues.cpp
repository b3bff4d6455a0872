// The video line chain: one line of a video section of MediaInfo's --Full
// output at a time. Most keys keep the first line accepted; the rules that
// normalise a value (size, aspect, frame rate, bit rate, scan type) replace.
//
// Beside the forms of older MediaInfo versions the rules read today's:
// "25.000 FPS" in capitals with an optional "(30000/1001)", raw durations such
// as "2002.000000" (milliseconds, never a length), readable durations such as
// "2 s 16 ms", and bit rates in "kb/s" and "Mb/s".

#include "input/analysers/FrameRateText.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MediaInfoText.h"
#include "input/analysers/ToolOutputText.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"

#include <QtMath>

#include <limits>

namespace {

using ToolOutputText::afterColon;

// The comparison is case-sensitive, and one matching label is enough.
bool startsWithAny(const QString &line, std::initializer_list<const char *> labels)
{
    for (const char *label : labels)
        if (line.startsWith(QLatin1String(label)))
            return true;
    return false;
}

// QString::remove works in place, so the text is taken as a copy. Ignoring case lets "fps" remove
// "FPS" as well.
QString removedAll(QString text, const QString &part)
{
    return text.remove(part, Qt::CaseInsensitive);
}

} // namespace

// The first accepted value stays; a stored value of nothing but blanks counts as unset. What a
// later line would have given shows up in the trace.
void MediaInfoAnalyser::setValueIfUnset(const QString &key, const QString &line)
{
    const QString found = afterColon(line);
    if (!value(key).trimmed().isEmpty()) {
        sendMessage(ANALYSIS, QStringLiteral(" ignored value ") + found + QStringLiteral(" for"), key);
        return;
    }
    setValue(key, found);
}

// True means the line was consumed, even if its value was ignored because the key was already
// filled. The readers rely on this to stop the chain.
bool MediaInfoAnalyser::setIfPrefixed(const QString &line, const QString &label, const QString &key)
{
    if (!line.startsWith(label))
        return false;
    setValueIfUnset(key, line);
    return true;
}

// Unlike setIfPrefixed, a filled key gives false, so the line travels on to the later readers.
// These must therefore cope with it, as readVideoFormatLine does by excluding "Format profile".
bool MediaInfoAnalyser::setIfPrefixedAndEmpty(const QString &line, const QString &label, const QString &key)
{
    return value(key).isEmpty() && setIfPrefixed(line, label, key);
}

// Offers the line to one group of readers after another, and the first that returns true ends the
// chain, so the order is part of the rules. The plain "Format" rule comes last, after the more
// specific names that begin with the same word.
void MediaInfoAnalyser::readVideoLine(const QString &line)
{
    if (line.startsWith(QLatin1String("Audio")))
        return;
    if (readVideoColourLines(line) || readVideoTimingLines(line) || readVideoLengthAndBitrate(line)
        || readVideoPictureLines(line) || readVideoRateLines(line))
        return;
    readVideoFormatLine(line);
}

bool MediaInfoAnalyser::readVideoColourLines(const QString &line)
{
    // Needs the "Format" line to have been read before. readCommercialName replaces that format,
    // so a second such line no longer matches here.
    if (line.startsWith(QLatin1String("Commercial name"))
        && value(QStringLiteral("video_format")) == QLatin1String("MPEG Video")) {
        readCommercialName(line);
        return true;
    }
    if (setIfPrefixedAndEmpty(line, QStringLiteral("Chroma subsampling"), QStringLiteral("video_color"))
        || setIfPrefixed(line, QStringLiteral("Color space"), QStringLiteral("video_colorspace"))
        || setIfPrefixed(line, QStringLiteral("Color primaries"), QStringLiteral("video_colorPrimes"))
        || setIfPrefixed(line, QStringLiteral("Transfer characteristics"), QStringLiteral("video_colorTransfer"))
        || setIfPrefixed(line, QStringLiteral("Matrix coefficients"), QStringLiteral("video_colorMatrix"))
        || setIfPrefixed(line, QStringLiteral("Color range"), QStringLiteral("video_colorRange"))
        // The HDR metadata an encoder writes again where it takes it.
        || setIfPrefixed(line, QStringLiteral("Mastering display color primaries"),
                         QStringLiteral("video_masteringPrimaries"))
        || setIfPrefixed(line, QStringLiteral("Mastering display luminance"), QStringLiteral("video_masteringLuminance"))
        || setIfPrefixed(line, QStringLiteral("Maximum Content Light Level"), QStringLiteral("video_maxCll"))
        || setIfPrefixed(line, QStringLiteral("Maximum Frame-Average Light Level"), QStringLiteral("video_maxFall")))
        return true;
    // Serves as a source of the format only while none is known; a "Format" line that comes later
    // is then ignored by setValueIfUnset.
    return setIfPrefixedAndEmpty(line, QStringLiteral("Codecs Video"), QStringLiteral("video_format"));
}

bool MediaInfoAnalyser::readVideoTimingLines(const QString &line)
{
    if (setIfPrefixedAndEmpty(line, QStringLiteral("Frame rate mode"), QStringLiteral("video_frameratemode"))
        || setIfPrefixedAndEmpty(line, QStringLiteral("Delay"), QStringLiteral("video_delay")))
        return true;
    // Takes each line whose name begins with "Codec ID", whether or not its value changes
    // something.
    if (line.startsWith(QLatin1String("Codec ID"))) {
        readVideoCodecId(line);
        return true;
    }
    return setIfPrefixed(line, QStringLiteral("Codec/CC"), QStringLiteral("video_cc"))
           || setIfPrefixed(line, QStringLiteral("Muxing mode"), QStringLiteral("video_muxingmode"));
}

bool MediaInfoAnalyser::readVideoLengthAndBitrate(const QString &line)
{
    // Only the clock rendering is a length; the raw one counts milliseconds
    // ("2000" or, today, "2000.000000").
    if (line.startsWith(QLatin1String("Duration")) && value(QStringLiteral("video_length")).isEmpty()
        && MediaInfoText::isClockText(afterColon(line))) {
        // A raw "Duration : 2000" fails the clock test and "Duration : 00:01:30.250" passes, so
        // the text stored here is a clock text that durationSeconds reads as 90.25.
        setValueIfUnset(QStringLiteral("video_length"), line);
        return true;
    }
    if (line.startsWith(QLatin1String("ID")) && line.endsWith(QLatin1Char(')'))) {
        // Runs for each such line offered and appends to video_ids, so reading the same section
        // twice would list its id twice.
        setVideoIdFromLine(line);
        return true;
    }
    if (line.startsWith(QLatin1String("Bit rate")) || line.startsWith(QLatin1String("Nominal bit rate"))) {
        // toInt gives 0 for an empty value too, so a later line may still fill in a rate where the
        // earlier ones gave none or 0.
        if (!line.startsWith(QLatin1String("Bit rate mode")) && value(QStringLiteral("video_bitrate")).toInt() == 0)
            setBitrate(line);
        // Consumed even when nothing was stored; this covers "Bit rate mode" and the further
        // renderings of a rate already known.
        return true;
    }
    return false;
}

bool MediaInfoAnalyser::readVideoPictureLines(const QString &line)
{
    if (setIfPrefixed(line, QStringLiteral("Language"), QStringLiteral("video_language"))
        || setIfPrefixed(line, QStringLiteral("Clip Title"), QStringLiteral("video_title")) || readDimension(line)
        || readPixelAspectRatio(line)
        || readFrameCount(line))
        return true;
    // The slash test looks at the whole line, so it shuts out names with a sub-field as well as
    // values that contain one.
    if (line.startsWith(QLatin1String("Writing library")) && !line.contains(QLatin1Char('/'))) {
        setValueIfUnset(QStringLiteral("video_libary"), line);
        return true;
    }
    if (line.startsWith(QLatin1String("Scan type"))) {
        // Lower case matters: readScanOrder compares the stored value with "progressive".
        setValueIfUnset(QStringLiteral("video_interlace"), line.toLower());
        return true;
    }
    if (line.startsWith(QLatin1String("Scan order"))) {
        readScanOrder(line);
        return true;
    }
    if (line.startsWith(QLatin1String("Standard"))) {
        // Works on the aspect ratio read so far. A "Pixel aspect ratio" line that comes later
        // replaces the result, as readPixelAspectRatio stores without looking at the old value.
        setValue(QStringLiteral("video_aspectRatio"),
                 adjustAspectRatioForDVD(value(QStringLiteral("video_aspectRatio")), afterColon(line)));
        return true;
    }
    return false;
}

bool MediaInfoAnalyser::readVideoRateLines(const QString &line)
{
    // The unit separates the readable rate from the raw number and from "Frame rate mode", neither
    // of which carries it.
    const bool withFps = line.contains(QLatin1String("fps"), Qt::CaseInsensitive);
    if (line.startsWith(QLatin1String("Frame rate")) && withFps) {
        setFrameRate(line, false);
        return true;
    }
    if (setIfPrefixedAndEmpty(line, QStringLiteral("Format profile"), QStringLiteral("video_profile"))
        || setIfPrefixedAndEmpty(line, QStringLiteral("Bit depth"), QStringLiteral("video_bitDepth"))
        || setIfPrefixed(line, QStringLiteral("Encoding settings"), QStringLiteral("video_settings")))
        return true;
    if (line.startsWith(QLatin1String("Original frame rate")) && withFps) {
        setFrameRate(line, true);
        return true;
    }
    return false;
}

bool MediaInfoAnalyser::readVideoFormatLine(const QString &line)
{
    // The labels listed describe details of the format and must not be stored as its name. "Format
    // profile" gets here when video_profile is already filled.
    if (!line.startsWith(QLatin1String("Format"))
        || startsWithAny(line, {"Format version", "Format profile", "Format settings", "Format_", "Format/"}))
        return false;
    // A second "Format" line leaves the "ignored value" trace.
    setValueIfUnset(QStringLiteral("video_format"), line);
    return true;
}

// Turns the general "MPEG Video" into a definite version: "MPEG-2 Video" gives "mpeg-2", while a
// trade name that doesn't begin with "mpeg" is taken for MPEG-2.
void MediaInfoAnalyser::readCommercialName(const QString &line)
{
    QString name = afterColon(line);
    if (name.startsWith(QLatin1String("mpeg"), Qt::CaseInsensitive))
        name = removedAll(name, QStringLiteral("video")).trimmed().toLower();
    else
        name = QStringLiteral("mpeg-2");
    setValue(QStringLiteral("video_format"), name);
}

// Refines a format already read, so the "Format" line has to come first. The codec id itself isn't
// stored, and pairs not named here leave the values as they are.
void MediaInfoAnalyser::readVideoCodecId(const QString &line)
{
    const QString codecId = afterColon(line);
    const QString format = value(QStringLiteral("video_format"));
    if (format == QLatin1String("Canopus")) {
        if (codecId == QLatin1String("CLLC")) {
            setValue(QStringLiteral("video_format"), QStringLiteral("Canopus Lossless"));
            // Replaces a chroma value read earlier. A "Chroma subsampling" line that follows finds
            // the key filled and changes nothing.
            setValue(QStringLiteral("video_color"), QStringLiteral("422"));
        } else if (codecId == QLatin1String("CLUC")) {
            setValue(QStringLiteral("video_format"), QStringLiteral("Canopus HQ"));
        }
    } else if (format.startsWith(QLatin1String("MPEG-4"), Qt::CaseInsensitive) && codecId == QLatin1String("DIV3")) {
        setValue(QStringLiteral("video_format"), QStringLiteral("divx3"));
    }
}

// Stores kilobits per second whatever unit the line has. A text without a readable number ends as
// "0" in the last two branches, which readVideoLengthAndBitrate treats as still unset.
void MediaInfoAnalyser::setBitrate(const QString &line)
{
    const QString rate = afterColon(line);
    sendMessage(ANALYSIS, QStringLiteral("set Bitrate looking at"), rate);
    // This rendering begins with the mode instead of a number, so the value is left for another
    // line.
    if (rate.startsWith(QLatin1String("Variable /")))
        return;
    QString result;
    if (rate.contains(QLatin1String("Kbps")) || rate.contains(QLatin1String("kb/s"))) {
        // The grouping blank of MediaInfo's rendering stays ("4 500").
        result = removedAll(removedAll(rate, QStringLiteral("Kbps")), QStringLiteral("kb/s")).simplified();
        sendMessage(ANALYSIS, QStringLiteral("line (2)"), result);
    } else if (rate.contains(QLatin1String("Mbps")) || rate.contains(QLatin1String("Mb/s"))) {
        const QString number = removedAll(removedAll(rate, QStringLiteral("Mbps")), QStringLiteral("Mb/s")).simplified();
        // "1.5 Mb/s" is cut to "1.5" and becomes 1500.
        result = QString::number(toInt64Clamped(number.toDouble() * 1000));
        sendMessage(ANALYSIS, QStringLiteral("line (3)"), result);
    } else {
        // A rate without one of the units above is taken as bits per second: "4500000" becomes
        // 4500.
        result = QString::number(toInt64Clamped(rate.simplified().toDouble() / 1000));
        sendMessage(ANALYSIS, QStringLiteral("line (4)"), result);
    }
    setValue(QStringLiteral("video_bitrate"), result);
}

bool MediaInfoAnalyser::readFrameCount(const QString &line)
{
    // The blank at the end of the label keeps out longer names that go on with another character.
    if (!line.startsWith(QLatin1String("Frame count ")))
        return false;
    // A count is a whole number; "nan", "-1" or one beyond 64 bits is none.
    qint64 count = 0;
    if (readWholeNumber(afterColon(line), 0, std::numeric_limits<qint64>::max(), &count))
        setValueIfUnset(QStringLiteral("video_framecount"), line);
    else
        sendMessage(ANALYSIS, QStringLiteral(" ignored unusable frame count"), afterColon(line));
    // An unusable count is consumed as well. The key then stays empty, and finishVideoValues has
    // handleEmptyFrameCount calculate a count from length and rate where it can.
    return true;
}

bool MediaInfoAnalyser::readDimension(const QString &line)
{
    QString key;
    if (line.startsWith(QLatin1String("Width"), Qt::CaseInsensitive))
        key = QStringLiteral("video_width");
    else if (line.startsWith(QLatin1String("Original width"), Qt::CaseInsensitive))
        key = QStringLiteral("video_originalwidth");
    else if (line.startsWith(QLatin1String("Original height"), Qt::CaseInsensitive))
        key = QStringLiteral("video_originalheight");
    else if (line.startsWith(QLatin1String("Height")))
        key = QStringLiteral("video_height");
    else
        return false;
    const QString size = afterColon(line).simplified();
    // The readable form, "1 920 pixels", and a size of 0 are left to the rest of the chain; the
    // raw "1920" is the one to store.
    if (line.contains(QLatin1String("pixel")) || size == QLatin1String("0"))
        return false;
    // The last usable size wins, as setValue replaces. An unusable one leaves the earlier value
    // standing.
    if (isPositiveInt(size))
        setValue(key, size);
    else
        sendMessage(ANALYSIS, QStringLiteral(" ignored unusable size ") + size + QStringLiteral(" for"), key);
    return true;
}

bool MediaInfoAnalyser::readPixelAspectRatio(const QString &line)
{
    const bool original = line.startsWith(QLatin1String("Original pixel aspect ratio"));
    // Lines with a slash anywhere are left alone, so a ratio written as a fraction isn't stored.
    if ((!original && !line.startsWith(QLatin1String("Pixel aspect ratio"))) || line.contains(QLatin1Char('/')))
        return false;
    QString par = afterColon(line).simplified();
    // Only this exact text is shortened; other ratios keep the digits they were printed with.
    if (par == QLatin1String("1.000"))
        par = QStringLiteral("1");
    setValue(original ? QStringLiteral("video_orgaspectRatio") : QStringLiteral("video_aspectRatio"), par);
    return true;
}

void MediaInfoAnalyser::setFrameRate(const QString &line, bool original)
{
    // The unit goes first, then the bracketed fraction, so that the rest is a bare number for
    // exactNtscFrameRate and for the final check.
    QString rate = removedAll(afterColon(line), QStringLiteral("fps")).trimmed();
    // Today's MediaInfo adds the exact fraction: "29.970 (30000/1001)".
    if (rate.contains(QLatin1String(" (")))
        rate = rate.left(rate.indexOf(QLatin1String(" (")));
    rate = exactNtscFrameRate(rate);
    // A rate of "25.000" is stored as "25". Blanks are removed next because a grouped number would
    // fail the number test.
    rate.remove(QStringLiteral(".000"));
    rate.remove(QLatin1Char(' '));
    const QString key = original ? QStringLiteral("video_orgfps") : QStringLiteral("video_fps");
    // Zero, negative and unreadable rates are dropped and an earlier rate stays. A usable one
    // replaces it, so the last usable line counts.
    if (!isFiniteNumber(rate) || rate.toDouble() <= 0) {
        sendMessage(ANALYSIS, QStringLiteral(" ignored unusable frame rate ") + rate + QStringLiteral(" for"), key);
        return;
    }
    setValue(key, rate);
}

// Pulldown counts even for a stream stored as progressive, whereas a field order changes the scan
// type only if the stream isn't marked progressive. The "Scan type" line should therefore have
// been read before.
void MediaInfoAnalyser::readScanOrder(const QString &line)
{
    const QString order = afterColon(line).toLower();
    if (order == QLatin1String("2:3 pulldown"))
        setScanType(QStringLiteral("telecine (soft)"));
    else if (value(QStringLiteral("video_interlace")) != QLatin1String("progressive"))
        setScanType(order);
}

// Telecine is only what the stream's flags say (MediaInfo's "2:3 Pulldown");
// an NTSC stream of which nothing else is known is not telecined for being
// NTSC.
void MediaInfoAnalyser::setScanType(const QString &scan)
{
    const auto has = [&scan](const char *text) { return scan.contains(QLatin1String(text), Qt::CaseInsensitive); };
    // Stays 0 when no test matches, so an unknown text is stored as the first scan type. The
    // numbers are positions in scanTypes and must follow its order.
    int entry = 0;
    if (scan.startsWith(QLatin1String("Progressive")))
        entry = 0;
    else if (has("TFF") || has("Top Field"))
        entry = 2;
    else if (has("BFF") || has("Bottom Field") || has("Interlaced"))
        entry = 1;
    else if (has("2:3 Pulldown") || has("telecine"))
        entry = 3;
    setValue(QStringLiteral("video_interlace"), scanTypes.at(entry));
}

QString MediaInfoAnalyser::adjustAspectRatioForDVD(const QString &par, const QString &standard)
{
    sendMessage(ANALYSIS, MessageText(tr("adjustAspectRatioForDVD(%1, %2) was called,...")).arg(par, standard));
    // The rule concerns DVD material, so inputs other than a single VOB keep their ratio
    // unchanged.
    if (!isSingleVob())
        return par;
    const double x = par.toDouble();
    sendMessage(ANALYSIS, QStringLiteral("aspect: ") + QString::number(x, 'g', 6));
    // A ratio of 1 is 0.185 and 0.111 away from the two permitted values and is replaced on NTSC;
    // 1.2 is close enough and stays. An empty or unreadable ratio reads as 0 and is replaced too.
    if (standard != QLatin1String("NTSC") || checkNtscDvdPar(x))
        return par;
    sendMessage(LOG, MessageText(htmlBold(tr("Warning: MediaInfo reported %1 as PAR, but since this PAR is not allowed on NTSC "
                                 "DVDs, 1.185 is assumed!")))
                                  .arg(par));
    return QStringLiteral("1.185");
}

bool MediaInfoAnalyser::checkNtscDvdPar(double par) const
{
    // Accepts about 1.085 to 1.285 and 0.789 to 0.989, which leaves a gap around 1 for square
    // pixels.
    return qAbs(par - 1.185) <= 0.1 || qAbs(par - 0.889) <= 0.1;
}
