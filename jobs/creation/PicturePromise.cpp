#include "jobs/creation/PicturePromise.h"

#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"

#include <QFileInfo>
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
    } else if (kind == QLatin1String("CUSTOM")) {
        QString encoder;
        const QStringList arguments = lastEncoderCall(sourceCalls, &encoder);
        if (arguments.isEmpty())
            return;
        noteEncodedPicture(infos, arguments, encoder, expected);
    }
    // The user's own options to the muxer may set any of these but the
    // size.
    if (!muxerAddition.trimmed().isEmpty()) {
        expected->pictureAspect = -1;
        expected->pictureRate = -1;
        expected->pictureScan.clear();
        expected->pictureColour.clear();
    }
}

} // namespace PicturePromise
