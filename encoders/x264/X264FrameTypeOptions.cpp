/*
 * Translates the frame-type settings of the model into x264 arguments: HRD, frame packing,
 * references, GOP, B-frames, slices and interlacing. Each append function adds its options to the
 * shared argument list, and options whose setting has no known x264 value are mostly left out. The
 * Blu-ray and the interlacing step both ask x264HrdMode, which is what keeps --nal-hrd from being
 * written twice. They must therefore be called with the same Blu-ray flag and output path.
 */
#include "encoders/x264/X264OptionBuilders.h"
#include "encoders/x264/X264ModelAccess.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QObject>

namespace {

using X264ModelAccess::value;
using X264ModelAccess::flag;

// A choice of the model mapped to x264's value; empty for an unknown choice.
QString mapped(const QString &choice, const QList<QPair<const char *, const char *>> &table)
{
    // The table holds the untranslated texts, and each is translated before the comparison because
    // the model's choice is in the user's language. Callers have to test for the empty result and
    // drop the option with it.
    for (const auto &entry : table) {
        if (choice == QObject::tr(entry.first))
            return QLatin1String(entry.second);
    }
    return QString();
}

} // namespace

// Decides the HRD mode that cbrHD asks for; empty means that cbrHD adds none. The path is trimmed
// and compared without regard to case, so "Movie.MP4 " gives "vbr" and "movie.264" gives "cbr".
QString x264HrdMode(const VidraxModel &model, bool bluRay, const QString &outputPath)
{
    if (bluRay || !flag(model, "cbrHD"))
        return QString();
    return outputPath.trimmed().endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive) ? QStringLiteral("vbr")
                                                                                      : QStringLiteral("cbr");
}

// Writes either the Blu-ray options or the HRD mode, never both. The pulldown result is set only
// in the Blu-ray branch, so the caller has to initialise it.
void appendX264BluRayOptions(const VidraxModel &model, QStringList &args, bool bluRay, const QString &outputPath,
                             bool &pulldown)
{
    if (bluRay) {
        args << QStringLiteral("--bluray-compat");
        pulldown = flag(model, "pulldown");
        if (pulldown)
            args << QStringLiteral("--pulldown") << value(model, "pulldownValue");
        // A cbrHD request is only reported here; the Blu-ray call goes on without --nal-hrd.
        if (flag(model, "cbrHD"))
            sendMessage(LOG, QObject::tr("--nal-hrd cbr is not allowed for blu-ray"));
        return;
    }
    // The HRD mode is decided here once for the whole call, so that the
    // interlacing options never add a second, conflicting --nal-hrd.
    const QString hrd = x264HrdMode(model, bluRay, outputPath);
    if (hrd.isEmpty())
        return;
    if (hrd == QLatin1String("vbr"))
        sendMessage(LOG, QObject::tr("--nal-hrd cbr is not allowed for .mp4 output, switching to vbr."));
    args << QStringLiteral("--nal-hrd") << hrd;
}

// Passes the arrangement as x264's number, so "side by side" becomes "--frame-packing 3".
void appendX264FramePacking(const VidraxModel &model, QStringList &args)
{
    if (!flag(model, "stereoscopic"))
        return;
    const QString arrangement = mapped(value(model, "stereoscopicValue"),
                                       {{"checkerboard", "0"},
                                        {"column alternation", "1"},
                                        {"row alternation", "2"},
                                        {"side by side", "3"},
                                        {"top bottom", "4"},
                                        {"frame alternation", "5"}});
    // "none" or an unknown arrangement: an option without value would make
    // x264 take the next option as its value.
    if (!arrangement.isEmpty())
        args << QStringLiteral("--frame-packing") << arrangement;
}

void appendX264References(const VidraxModel &model, QStringList &args)
{
    args << QStringLiteral("--ref") << value(model, "maxReferences");
    // x264 mixes references by default, so only switching it off needs an option. The same holds
    // for --no-weightb further down.
    if (!flag(model, "mixedReferences"))
        args << QStringLiteral("--no-mixed-refs");
}

// A maximum of 0 stands for an unlimited GOP and gives "--keyint infinite" without a minimum.
// Otherwise 250 and 25 give "--keyint 250 --min-keyint 25".
void appendX264GopSize(const VidraxModel &model, QStringList &args)
{
    // The option name is already in the list at this point, so every path below has to add its
    // value next.
    args << QStringLiteral("--keyint");
    const QString maximum = value(model, "gopMaximum");
    if (maximum == QLatin1String("0")) {
        args << QStringLiteral("infinite");
        return;
    }
    args << maximum << QStringLiteral("--min-keyint") << value(model, "gopMinimum");
}

// Writes the B-frame count and, from one B-frame on, the options that depend on it.
void appendX264BFrameOptions(const VidraxModel &model, QStringList &args)
{
    // Written for 0 too: x264 uses B-frames by default, so leaving the option out would not switch
    // them off.
    args << QStringLiteral("--bframes") << value(model, "maxBFrames");
    if (model.getInt(QStringLiteral("maxBFrames")) < 1)
        return;
    if (flag(model, "openGop"))
        args << QStringLiteral("--open-gop");
    args << QStringLiteral("--b-bias") << value(model, "boostBFrameFrequency");
    // An unknown pyramid or direct mode leaves its option out, and x264 then keeps its own
    // default. The option must not be written without a value, as the next argument would be taken
    // for it.
    const QString pyramid = mapped(value(model, "bFramePyramid"),
                                   {{"disabled", "none"}, {"strict", "strict"}, {"normal", "normal"}});
    if (!pyramid.isEmpty())
        args << QStringLiteral("--b-pyramid") << pyramid;
    if (!flag(model, "weightedReferences"))
        args << QStringLiteral("--no-weightb");
    const QString direct = mapped(value(model, "bFrameMode"), {{"automatic", "auto"},
                                                                {"disabled", "none"},
                                                                {"temporal", "temporal"},
                                                                {"spatial", "spatial"}});
    if (!direct.isEmpty())
        args << QStringLiteral("--direct") << direct;
    const QString adapt = value(model, "adaptiveBFrameDecision");
    // Always written, because 0 differs from x264's default of 1. "fast" gives 1, "optimal" gives
    // 2 and every other text gives 0.
    args << QStringLiteral("--b-adapt")
         << (adapt == QObject::tr("fast") ? QStringLiteral("1")
                                          : adapt == QObject::tr("optimal") ? QStringLiteral("2") : QStringLiteral("0"));
}

// Writes at most one of the three slice limits, each with the value field that belongs to it: four
// slices per frame give "--slices 4". Sliced threads are considered only when the limit is not
// "disabled".
void appendX264Slices(const VidraxModel &model, QStringList &args)
{
    const QString limit = value(model, "sliceLimit");
    if (limit == QObject::tr("disabled"))
        return;
    if (limit == QObject::tr("restricted by slices per frame"))
        args << QStringLiteral("--slices") << value(model, "slicePerFrame");
    else if (limit == QObject::tr("restricted by macroblocks per slice"))
        args << QStringLiteral("--slice-max-mbs") << value(model, "sliceMBCount");
    else if (limit == QObject::tr("restricted by slice size (byte)"))
        args << QStringLiteral("--slice-max-size") << value(model, "sliceSize");
    if (flag(model, "slicedThreads"))
        args << QStringLiteral("--sliced-threads");
}

// Writes the field order or the fake-interlaced flag, and a VBR HRD mode if none was written
// before. Both result flags are set before the first return, so the caller can rely on them even
// when no option is added.
void appendX264Interlacing(const VidraxModel &model, QStringList &args, const QString &outputPath, bool bluRay,
                           bool &interlaced, bool &fakeInterlaced)
{
    // A locked field can still hold true, so the enabled state counts as well.
    interlaced = model.isEnabled(QStringLiteral("interlaced")) && flag(model, "interlaced");
    fakeInterlaced = model.isEnabled(QStringLiteral("fakeInterlaced")) && flag(model, "fakeInterlaced");
    const bool progressiveToInterlace = flag(model, "progressiveToInterlace");
    if (!interlaced && !fakeInterlaced && !progressiveToInterlace)
        return;
    // Material that progressiveToInterlace makes interlaced needs a field order just like an
    // interlaced source. Only when fake interlacing is the sole reason to get here does the other
    // branch run.
    if (interlaced || progressiveToInterlace) {
        // Either the scan order or forceBff is enough for bottom field first. An unknown or empty
        // scan order without forceBff gives --tff.
        const bool bottomFirst = value(model, "video_scanorder") == QObject::tr("bottom field first")
            || flag(model, "forceBff");
        args << (bottomFirst ? QStringLiteral("--bff") : QStringLiteral("--tff"));
    } else {
        args << QStringLiteral("--fake-interlaced");
    }
    // Blu-ray calls get no --nal-hrd here, in line with appendX264BluRayOptions.
    if (bluRay)
        return;
    // cbrHD got its one --nal-hrd with the Blu-ray options already.
    if (x264HrdMode(model, bluRay, outputPath).isEmpty())
        args << QStringLiteral("--nal-hrd") << QStringLiteral("vbr");
}
