/*
 * Decides whether an output's frame rate, scan type and frame size fit Blu-ray/AVCHD.
 * checkFramerateRestrictions is the gate: it returns an empty text when no restriction applies,
 * holds Xvid to a rate list of its own and judges other codecs with checkFramerateAVC. For x264 a
 * failed rate gets a second try through checkFramerateX264Pulldown, which changes the rate in
 * place, so the refusal names the changed rate. The models are only read, and intermediate values
 * go out as GUI messages.
 */
#include "jobs/checks/BluRayRules.h"

#include "core/helpers/FrameRates.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "jobs/checks/CheckFields.h"

#include <QCoreApplication>

using namespace CheckFields;

namespace {

// Free functions have no class tr(), so the translation context is given by hand; changing it
// detaches the texts from their translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("BluRayRules", text);
}

// Six significant digits without trailing zeros: 24000.0 / 1001 reads as 23.976 and 25.0 as 25.
QString rateText(double rate)
{
    return QString::number(rate, 'g', 6);
}

// Interlaced output: x264 says it itself, every other encoder follows the
// filtering setting.
bool isInterlacedOutput(const VidraxModel *filteringModel, const VidraxModel *x264Model)
{
    const bool x264 = textField(filteringModel, "codec") == QLatin1String("x264");
    sendMessage(GUI, QStringLiteral("checkFramerateAVC interlacedOutput (1)"), x264);
    if (x264) {
        // Either flag is enough: a stream that is only flagged as interlaced is judged by the
        // interlaced rules too.
        const bool fake = boolField(x264Model, "fakeInterlaced");
        const bool interlaced = boolField(x264Model, "interlaced");
        sendMessage(GUI, QStringLiteral("checkFramerateAVC interlacedOutput (2)"), fake);
        sendMessage(GUI, QStringLiteral("checkFramerateAVC interlacedOutput (3)"), interlaced);
        sendMessage(GUI, QStringLiteral("checkFramerateAVC interlacedOutput (4)"), fake || interlaced);
        return fake || interlaced;
    }
    const bool interlaced = boolField(filteringModel, "outputInterlaced");
    sendMessage(GUI, QStringLiteral("checkFramerateAVC interlacedOutput (5)"), interlaced);
    return interlaced;
}

// NTSC variants count only for 12 (11.988) and 15 (14.985). The list has to agree with the rates
// named in the Xvid refusal of checkFramerateRestrictions.
bool isXvidQcifRate(double rate)
{
    return isFrameRate(rate, 10) || isFrameRateOrNtsc(rate, 12) || isFrameRate(rate, 12.5)
           || isFrameRateOrNtsc(rate, 15);
}

QString refusal(double rate)
{
    return tr("Current output frame rate %1 is not allowed.").arg(rateText(rate)) + QStringLiteral("\r\n")
           + tr("For infos about blu-ray restrictions visit:") + QStringLiteral(" ")
           + QStringLiteral("https://en.wikipedia.org/wiki/Blu-ray#Video") + QStringLiteral("\r\n")
           + tr("For infos about avc-hd restrictions visit:") + QStringLiteral(" ")
           + QStringLiteral("https://en.wikipedia.org/wiki/AVCHD");
}

} // namespace

bool checkFramerateAVC(double frameRate, const VidraxModel *filteringModel, const VidraxModel *x264Model)
{
    sendMessage(GUI, QStringLiteral("checkFramerateAVC frame rate (1)"), frameRate);
    const bool interlacedOutput = isInterlacedOutput(filteringModel, x264Model);
    // A null filteringModel gives size 0x0 and progressive output, which no branch below accepts,
    // so the answer is then false.
    const int width = filteringModel ? filteringModel->getInt(QStringLiteral("outputWidth")) : 0;
    const int height = filteringModel ? filteringModel->getInt(QStringLiteral("outputHeight")) : 0;
    sendMessage(GUI, QStringLiteral("checkFramerateAVC outputWidth"), width);
    sendMessage(GUI, QStringLiteral("checkFramerateAVC outputHeight"), height);
    // 1088 is 1080 rounded up to whole 16-line macroblocks (68 * 16), so both heights count as
    // full height.
    const bool fullHeight = height == 1080 || height == 1088;
    const bool bd1920 = width == 1920 && fullHeight;
    const bool bd1440 = width == 1440 && fullHeight;
    const bool bd1280 = width == 1280 && height == 720;
    sendMessage(GUI, QStringLiteral("checkFramerateAVC bd1920"), bd1920);
    sendMessage(GUI, QStringLiteral("checkFramerateAVC bd1440"), bd1440);
    // The 24 family needs progressive output in one of the three sizes: 1920x1080 at 23.976
    // passes, 720x480 does not.
    if (isFrameRateOrNtsc(frameRate, 24)) {
        const bool allowed = !interlacedOutput && (bd1920 || bd1440 || bd1280);
        sendMessage(GUI, QStringLiteral("!interlacedOutput && (bd1920 || bd1440 || bd1280)"), allowed);
        return allowed;
    }
    // Outside 1280x720 the scan type alone decides here: 1920x1080 at 25 passes interlaced and
    // fails progressive. 1280x720 at 25 skips this branch and ends at the final false, since 25 is
    // neither 50 nor 60.
    if ((isFrameRate(frameRate, 25) || isFrameRateOrNtsc(frameRate, 30)) && !bd1280) {
        sendMessage(GUI, QStringLiteral("(outputFramerate == 25 || int(outputFramerate + 0.5) == 30) && !bd1280"),
                    true);
        return interlacedOutput;
    }
    if (!interlacedOutput && (isFrameRate(frameRate, 50) || isFrameRateOrNtsc(frameRate, 60)))
        return bd1280;
    return false;
}

// The factor is multiplied into the caller's variable, so a second call on the same variable would
// apply it twice.
bool checkFramerateX264Pulldown(double &frameRate, const VidraxModel *filteringModel, const VidraxModel *x264Model)
{
    if (!boolField(x264Model, "pulldown")) {
        sendMessage(GUI, QStringLiteral("checkFramerateX264Pulldown frame rate (2)"), frameRate);
        return checkFramerateAVC(frameRate, filteringModel, x264Model);
    }
    sendMessage(GUI, QStringLiteral("checkFramerateX264Pulldown frame rate (1)"), frameRate);
    const QString pulldown = textField(x264Model, "pulldownValue");
    // Examples: 23.976 becomes 29.97 with "32" and 59.94 with "64"; 25 becomes 50 with "double". A
    // value that matches no branch leaves the rate as it is.
    if (pulldown == QLatin1String("32")) {
        frameRate *= 1.25;
    } else if (pulldown == QLatin1String("64")) {
        frameRate *= 2.5;
    } else if (pulldown == QLatin1String("double")) {
        frameRate *= 2;
    } else if (pulldown == QLatin1String("triple")) {
        frameRate *= 3;
    } else if (pulldown == QLatin1String("euro")) {
        // Euro pulldown speeds film to PAL: 23.976 and 24 both end at 25.
        if (isFrameRateOrNtsc(frameRate, 24))
            frameRate = 24.0;
        // Without the step to 24.0 before it, 23.976 would end at 24.975 instead of 25.
        frameRate *= 25.0 / 24.0;
    }
    sendMessage(GUI, QStringLiteral("checkFramerateX264Pulldown frame rate (3)"), frameRate);
    return checkFramerateAVC(frameRate, filteringModel, x264Model);
}

QString checkFramerateRestrictions(const VidraxModel *filteringModel, const VidraxModel *x264Model,
                                   const VidraxModel *xvidModel)
{
    sendMessage(GUI, QStringLiteral("Checking frame rate restrictions,.."));
    const bool bluRay = textField(filteringModel, "hardware_value") == tr("Blu-ray/AVCHD")
                        && boolField(filteringModel, "hardware_restriction") && boolField(filteringModel, "avcCodec");
    sendMessage(GUI, QStringLiteral(" Blu-ray"), bluRay);
    const bool ignore = boolField(filteringModel, "ignoreHardwareRestriction");
    sendMessage(GUI, QStringLiteral(" ignore hardware restriction"), ignore);
    const bool unrestricted = !bluRay || ignore;
    sendMessage(GUI, QStringLiteral(" unrestricted"), unrestricted);
    // A null filteringModel makes bluRay false and returns here, which is why the reads below use
    // the pointer without a test.
    if (unrestricted) {
        sendMessage(GUI, QStringLiteral("-> nothing to check,.."));
        return QString();
    }
    double rate = filteringModel->getDouble(QStringLiteral("outputFramerate"));
    const QString codec = filteringModel->getString(QStringLiteral("codec"));
    sendMessage(GUI, QStringLiteral("-> outputFramerate"), rate);
    sendMessage(GUI, QStringLiteral("-> Codec"), codec);
    // Xvid is settled inside this block and never reaches the AVC rules; only the 176x144
    // restriction limits its rates.
    if (codec == QLatin1String("Xvid")) {
        if (textField(xvidModel, "resolutionRestriction") != QLatin1String("176x144") || isXvidQcifRate(rate))
            return QString();
        return tr("Output frame rate needs to be: 10/11.988/12/12.5/14.985 fps/15 fps.") + QStringLiteral("\n")
               + tr("Found: %1").arg(rateText(rate));
    }
    // The plain rate goes first, and a pass ends the check: progressive 1920x1080 at 23.976 passes
    // even when "32" pulldown is set, without being judged at 29.97.
    if (checkFramerateAVC(rate, filteringModel, x264Model))
        return QString();
    // rate may be changed here. Interlaced 24 with "double" fails above, becomes 48, fails again,
    // and the refusal reports 48.
    if (codec == QLatin1String("x264") && checkFramerateX264Pulldown(rate, filteringModel, x264Model))
        return QString();
    return refusal(rate);
}
