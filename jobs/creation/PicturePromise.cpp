#include "jobs/creation/PicturePromise.h"

#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace {

// "16:9", "16/9" or "1.7778" as a ratio; 0 for anything else.
double pictureRatio(const QString &text)
{
    const QStringList parts = text.trimmed().split(QRegularExpression(QStringLiteral("[:/]")));
    bool top = false;
    bool bottom = parts.size() == 1;
    const double width = parts.value(0).toDouble(&top);
    const double height = parts.size() == 1 ? 1 : parts.value(1).toDouble(&bottom);
    const double value = parts.size() <= 2 && top && bottom && height > 0 ? width / height : 0;
    return value > 0 && std::isfinite(value) ? value : 0;
}

bool nearRatio(double a, double b, double within)
{
    return a > 0 && b > 0 && std::fabs(a / b - 1) <= within;
}

// The value of an option of the call, empty where it has none.
QString encoderOption(const QStringList &arguments, const char *option)
{
    const int at = int(arguments.lastIndexOf(QLatin1String(option)));
    return at >= 0 ? arguments.value(at + 1) : QString();
}

bool hasOption(const QStringList &arguments, std::initializer_list<const char *> options)
{
    for (const char *option : options) {
        if (arguments.contains(QLatin1String(option)))
            return true;
    }
    return false;
}

// The arguments of the last encoder call of the list, and which encoder
// ("x264", "x265"); none for another encoder or a call not read whole.
QStringList lastEncoderCall(const QStringList &sourceCalls, QString *encoder)
{
    for (int i = int(sourceCalls.size()) - 1; i >= 2; --i) {
        QString error;
        const QStringList arguments = CommandText::splitArguments(sourceCalls.at(i), &error);
        if (!error.isEmpty() || arguments.isEmpty())
            continue;
        const QString program = QFileInfo(arguments.first()).fileName();
        if (program == QLatin1String("x264") || program == QLatin1String("x265")) {
            *encoder = program;
            return arguments;
        }
    }
    return {};
}

// The codec an encoder call makes, as ffprobe names it; empty where it is
// no encoder's call (a decoder's, writing raw pictures) or an encoder's
// whose codec its call does not show (unknown set true then).
QString codecOfCall(const QStringList &arguments, bool *unknown)
{
    const QString program = QFileInfo(arguments.first()).fileName();
    *unknown = false;
    if (program == QLatin1String("x264"))
        return QStringLiteral("h264");
    if (program == QLatin1String("x265") || program == QLatin1String("kvazaar"))
        return QStringLiteral("hevc");
    QString codec;
    if (program == QLatin1String("vpxenc")) {
        const int at = int(arguments.indexOf(QRegularExpression(QStringLiteral("^--codec(=.*)?$"))));
        if (at >= 0)
            codec = arguments.at(at).contains(QLatin1Char('=')) ? arguments.at(at).section(QLatin1Char('='), 1)
                                                                : arguments.value(at + 1);
        *unknown = codec != QLatin1String("vp8") && codec != QLatin1String("vp9");
        return *unknown ? QString() : codec;
    }
    static const QHash<QString, QString> ffmpegCodecs{
        {"libx264", "h264"}, {"libx265", "hevc"}, {"libvpx", "vp8"}, {"libvpx-vp9", "vp9"},
        {"prores", "prores"}, {"prores_ks", "prores"}, {"prores_aw", "prores"}, {"prores_kostya", "prores"},
        {"prores_anatoliy", "prores"}};
    if (program == QLatin1String("ffmpeg")) {
        codec = encoderOption(arguments, "-vcodec");
        if (codec.isEmpty())
            codec = encoderOption(arguments, "-c:v");
        if (codec.isEmpty() || codec == QLatin1String("rawvideo") || codec == QLatin1String("wrapped_avframe"))
            return QString();
    } else if (program == QLatin1String("mencoder")) {
        codec = encoderOption(arguments, "-ovc");
        if (codec.isEmpty() || codec == QLatin1String("raw"))
            return QString();
        *unknown = codec != QLatin1String("xvid");
        return *unknown ? QString() : QStringLiteral("mpeg4");
    } else if (program.startsWith(QLatin1String("cuda")) || program == QLatin1String("DivX265")) {
        *unknown = true;
        return QString();
    } else {
        return QString();
    }
    *unknown = !ffmpegCodecs.contains(codec);
    return ffmpegCodecs.value(codec);
}

// The codec the last encoder call of the list makes; empty where it is not
// known, or no call is an encoder's the reading knows.
QString encodedCodec(const QStringList &sourceCalls)
{
    for (int i = int(sourceCalls.size()) - 1; i >= 1; --i) {
        QString error;
        const QStringList arguments = CommandText::splitArguments(sourceCalls.at(i), &error);
        if (!error.isEmpty())
            return QString();
        if (arguments.isEmpty())
            continue;
        bool unknown = false;
        const QString codec = codecOfCall(arguments, &unknown);
        if (!codec.isEmpty() || unknown)
            return codec;
    }
    return QString();
}

// The colour the encoder is told to flag (range, matrix, transfer,
// primaries); none where it is told nothing.
QStringList colourTold(const QStringList &arguments)
{
    static const QRegularExpression name(QStringLiteral("^[a-z0-9_-]{1,24}$"));
    QStringList colour;
    bool any = false;
    for (const char *option : {"--range", "--colormatrix", "--transfer", "--colorprim"}) {
        QString value = encoderOption(arguments, option).toLower();
        if (value == QLatin1String("auto") || value == QLatin1String("undef") || !name.match(value).hasMatch())
            value.clear();
        any = any || !value.isEmpty();
        colour << value;
    }
    return any ? colour : QStringList();
}

void noteEncodedPicture(const QStringList &infos, const QStringList &arguments, const QString &encoder,
                 ResultCheck::Expectations *expected)
{
    const bool x264 = encoder == QLatin1String("x264");
    // The encoder's own filters and cropping may resize, crop and drop
    // pictures.
    const bool filtered = hasOption(arguments, {"--vf", "--video-filter", "--crop-rect", "--display-window"});
    bool ok = false;
    const int width = infos.value(CallInfo::Width).trimmed().toInt(&ok);
    bool read = ok;
    const int height = infos.value(CallInfo::Height).trimmed().toInt(&ok);
    read = read && ok && width > 0 && height > 0 && width <= 65536 && height <= 65536;
    if (read && !filtered) {
        expected->pictureWidth = width;
        expected->pictureHeight = height;
        // The pixels' aspect the job sets, where the entry and the
        // encoder's call agree on it.
        const double entry = pictureRatio(infos.value(CallInfo::AspectRatio));
        const QString told = encoderOption(arguments, "--sar");
        const double sar = told.isEmpty() ? entry : pictureRatio(told);
        if (nearRatio(sar, entry, 0.01))
            expected->pictureAspect = width * sar / height;
    }
    // Times the pictures keep, pulled-down, stretched or field-coded ones:
    // their rate is none the entry tells.
    const double rate = infos.value(CallInfo::FrameRate).trimmed().toDouble(&ok);
    const QString fps = encoderOption(arguments, "--fps");
    if (!filtered && ok && rate > 0 && rate <= 1000 && infos.value(CallInfo::Timecodes).trimmed().isEmpty()
        && infos.value(CallInfo::Stretch).trimmed() == QLatin1String("1/1")
        && !hasOption(arguments, {"--tcfile-in", "--pulldown", "--interlace", "--field"})
        && (fps.isEmpty() || nearRatio(pictureRatio(fps), rate, 0.001)))
        expected->pictureRate = rate;
    if (x264 && !arguments.contains(QLatin1String("--pulldown"))) {
        if (arguments.contains(QLatin1String("--tff")))
            expected->pictureScan = QStringLiteral("tt");
        else if (arguments.contains(QLatin1String("--bff")))
            expected->pictureScan = QStringLiteral("bb");
        else if (hasOption(arguments, {"--interlaced", "--fake-interlaced"}))
            expected->pictureScan = QStringLiteral("interlaced");
        else
            expected->pictureScan = QStringLiteral("progressive");
    }
    expected->pictureColour = colourTold(arguments);
}

} // namespace

namespace PicturePromise {

void note(const QStringList &sourceCalls, const QString &muxerAddition, ResultCheck::Expectations *expected)
{
    if (expected->video != 1 || sourceCalls.isEmpty())
        return;
    const QStringList infos = splitCallInfos(sourceCalls.first());
    if (infos.size() < CallInfo::Count)
        return;
    const QString kind = infos.value(CallInfo::Kind).trimmed();
    if (kind == QLatin1String("PASSTHROUGH")) {
        const QString kept = QLatin1String(ResultCheck::Expectations::keptText);
        expected->pictureWidth = expected->pictureHeight = ResultCheck::Expectations::keepsSource;
        expected->pictureAspect = ResultCheck::Expectations::keepsSource;
        if (infos.value(CallInfo::Stretch).trimmed() == QLatin1String("1/1"))
            expected->pictureRate = ResultCheck::Expectations::keepsSource;
        expected->pictureScan = kept;
        expected->pictureColour = QStringList{kept, kept, kept, kept};
        expected->pictureCodec = kept;
    } else if (kind == QLatin1String("CUSTOM")) {
        expected->pictureCodec = encodedCodec(sourceCalls);
        QString encoder;
        const QStringList arguments = lastEncoderCall(sourceCalls, &encoder);
        if (arguments.isEmpty())
            return;
        noteEncodedPicture(infos, arguments, encoder, expected);
    }
    // The user's own options to the muxer may set any of these but the
    // size (an ffmpeg told to, the codec too).
    if (!muxerAddition.trimmed().isEmpty()) {
        expected->pictureCodec.clear();
        expected->pictureAspect = -1;
        expected->pictureRate = -1;
        expected->pictureScan.clear();
        expected->pictureColour.clear();
    }
}

} // namespace PicturePromise
