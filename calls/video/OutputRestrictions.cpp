/*
 * Checks a video job's picture size, frame rate and interlacing against what encoders, DXVA
 * playback, AVCHD and Blu-ray take, and builds the text that tells the user what to change. The
 * sizes come from the filtering model of the call context, with the source stream as a second
 * source for the uncropped size. checkOutputResolution stops at the first rule that fails and
 * reports it by its result and message, while checkBluRayAvchdRestrictions reports through the
 * message alone. checkForcedCfr asks the decoder choice instead and switches its flag off itself.
 */
#include "calls/video/OutputRestrictions.h"

#include "calls/decoder/DecoderChoice.h"
#include "calls/decoder/DeinterlaceDecision.h"
#include "calls/records/VideoCallContext.h"
#include "core/helpers/FrameRates.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Gives these free functions one translation context. Some model values are compared with tr()
// results further down, so this also decides whether those comparisons match.
QString tr(const char *text)
{
    return QCoreApplication::translate("OutputRestrictions", text);
}

// Zero counts as even, so a size of 0x0 passes the parity checks built on this.
bool isEven(int value)
{
    return value % 2 == 0;
}

// width and height are the names of model entries, not sizes.
bool bothEven(const VidraxModel *f, const char *width, const char *height)
{
    return isEven(f->getInt(QLatin1String(width))) && isEven(f->getInt(QLatin1String(height)));
}

// 241 gives 240, while 240 stays as it is.
int evenBelow(int value)
{
    return value - (isEven(value) ? 0 : 1);
}

// "321x241" as the user reads it.
QString sizeText(int width, int height)
{
    return QString::number(width) + QLatin1Char('x') + QString::number(height);
}

// The refusal of an odd picture size, with the change that makes it even:
// what has the odd size (form, with the input name and the size), then the
// step that fixes it (step, with the even size next below).
QString oddSizeMessage(const char *form, const char *step, const QString &inputName, int width, int height)
{
    // form and step arrive untranslated and are translated here. form needs %1 for the input name
    // and %2 for the size; step has only %1, for the even size. 321x241 is thus answered with
    // 320x240.
    return MessageText(tr(form)).arg(inputName, sizeText(width, height)).toString() + QStringLiteral("\r\n")
           + MessageText(tr(step)).arg(sizeText(evenBelow(width), evenBelow(height))).toString();
}

// Cropping one pixel off each odd side makes the picture even.
QString oddCropMessage(const char *form, const QString &inputName, int width, int height)
{
    // Expects at least one odd side: an even width leads to the "bottom" text without a look at
    // the height.
    const char *step = !isEven(width) && !isEven(height)
                           ? "Crop it to %1 on the crop and resize tab: one pixel more off the right edge and one "
                             "more off the bottom."
                       : !isEven(width) ? "Crop it to %1 on the crop and resize tab: one pixel more off the right edge."
                                        : "Crop it to %1 on the crop and resize tab: one pixel more off the bottom.";
    return oddSizeMessage(form, step, inputName, width, height);
}

// Which size makes the encoded picture odd, and how it is set: a letterbox,
// a resize, else the crop (the whole picture when nothing is cropped). The
// crop is given in the input's orientation, the others in the output's.
QString oddOutputMessage(const VidraxModel *f, const QString &inputName, const StreamNode *stream)
{
    // Shared by the three cases below, which differ only in the size they show and the step they
    // advise.
    const char *form = "The picture of %1 would be encoded at %2, but video encoders need a width and a "
                       "height that are both even.";
    // The letterbox is asked about before the resize, so with both switched on the letterbox size
    // is the one reported.
    if (f->getBool(QStringLiteral("expand")))
        return oddSizeMessage(form, "Choose an even letterbox size on the crop and resize tab, for example %1.",
                              inputName, f->getInt(QStringLiteral("expandWidth")),
                              f->getInt(QStringLiteral("expandHeight")));
    if (f->getBool(QStringLiteral("resizing")))
        return oddSizeMessage(form, "Resize to an even size on the crop and resize tab, for example %1.", inputName,
                              f->getInt(QStringLiteral("resizeWidth")), f->getInt(QStringLiteral("resizeHeight")));
    int width = f->getInt(QStringLiteral("cropWidth"));
    int height = f->getInt(QStringLiteral("cropHeight"));
    // Without a crop the source's own size stands in for it. An entry that holds no number gives
    // 0, which the next test catches.
    if (!f->getBool(QStringLiteral("cropping")) && stream) {
        width = stream->getValue(QStringLiteral("width")).trimmed().toInt();
        height = stream->getValue(QStringLiteral("height")).trimmed().toInt();
    }
    // An even crop can't be the cause, and a missing size can't be shown. With an even 1920x1080
    // source and an odd output, for example, the message has to name the output size, which the
    // caller has found to be odd.
    if (width <= 0 || height <= 0 || (isEven(width) && isEven(height))) {
        // Only the turned or otherwise derived size is known to be odd.
        width = f->getInt(QStringLiteral("outputWidth"));
        height = f->getInt(QStringLiteral("outputHeight"));
    }
    return oddCropMessage(form, inputName, width, height);
}

QString adjust()
{
    return tr("Adjust your filtering/pulldown or output settings accordingly.");
}

QString progressiveNotAllowed()
{
    return tr("Not supported framerate and interlacing for current output resolution!\r\n")
           + tr("Activate 'Interlaced encoding' or 'Fake interlaced encoding flag'\r\n")
           + tr("(under: x264->Frames->Advanced Frame Settings)");
}

QString avchdResolution()
{
    return tr("Not supported output resolution for AVCHD, needs to be:\r\n") + QStringLiteral("1920/1440x1080\r\n")
           + QStringLiteral("1280x720\r\n") + QStringLiteral("720x576\r\n") + QStringLiteral("720x480\r\n");
}

QString bluRayResolution()
{
    return tr("Not supported output resolution for Blu-ray, needs to be:\r\n")
           + QStringLiteral("1920/1440x1080 23.976p/24p/25i/29.97i\r\n")
           + QStringLiteral("1280x720 23.97p. 24p, 50p, 59,940p\r\n") + QStringLiteral("720x576 25i\r\n")
           + QStringLiteral("720x480 29.97i");
}

// The width picks the group of rules, then the height, then interlacing and rate are checked. An
// empty result means the combination is allowed; anything else is the finished text for the user.
QString avchdMessage(int width, int height, bool interlaced, double fps)
{
    sendMessage(JOBS, QStringLiteral(" -> checking for AVCHD compatibility,..."));
    if (width == 1920 || width == 1440) {
        if (height != 1080)
            return avchdResolution();
        // Rates are frames per second, not fields: 25i is tested as 25. The same 25 in a
        // progressive 1080 picture fails, since progressive passes at the 24 rates only.
        if (interlaced) {
            if (!(isFrameRateOrNtsc(fps, 30) || isFrameRate(fps, 25)))
                return tr("AVCHD only allows 30i/25i/24p for current input resolution!") + QStringLiteral("\r\n")
                       + adjust();
        } else if (!isFrameRateOrNtsc(fps, 24)) {
            return progressiveNotAllowed();
        }
        return QString();
    }
    if (width == 1280) {
        if (height != 720)
            return avchdResolution();
        // Interlaced 1280x720 is refused at any rate, so the rate test below sees progressive
        // pictures only.
        if (interlaced)
            return tr("Illegal framerate/interlacing combination!") + QStringLiteral("\r\n")
                   + tr("Deinterlace input and/or deactivate interlaced output.'") + QStringLiteral("\r\n");
        if (!(isFrameRateOrNtsc(fps, 60) || isFrameRate(fps, 50) || isFrameRateOrNtsc(fps, 24)))
            return tr("AVCHD only allows 60p/50p/24p for current input resolution!") + QStringLiteral("\r\n")
                   + adjust();
        return QString();
    }
    if (width == 720) {
        if (height != 576 && height != 480)
            return avchdResolution();
        // The reverse of 1280x720: a picture 720 wide must be interlaced, and a progressive one is
        // refused before its rate is looked at.
        if (!interlaced)
            return progressiveNotAllowed();
        if (!(isFrameRateOrNtsc(fps, 30) || isFrameRate(fps, 25)))
            return tr("AVCHD only allows 30i and 25i for current input resolution!") + QStringLiteral("\r\n")
                   + adjust();
        return QString();
    }
    // Reached for widths other than 1920, 1440, 1280 and 720, where no single rule can be named,
    // so the text lists all of them.
    return tr("Illegal resolution/interlacing combination for AVCHD!") + QStringLiteral("\r\n")
           + tr("Allowed are:\r\n") + QStringLiteral("1920/1440x1080 30i/25i/24p\r\n")
           + QStringLiteral("1280x720 60p/50p/24p\r\n") + QStringLiteral("720x576 25i\r\n")
           + QStringLiteral("720x480 30i");
}

// Works like avchdMessage, with an empty result for an allowed combination, but with its own rate
// limits and more lines in the job log.
QString bluRayMessage(int width, int height, bool interlaced, double fps)
{
    sendMessage(JOBS, QStringLiteral(" -> checking for Blu-ray compatibility,..."));
    if (width == 1920 || width == 1440) {
        if (height != 1080)
            return bluRayResolution();
        if (interlaced) {
            // Takes the NTSC form of 30 alone, where the AVCHD check also accepts a plain 30.
            if (!(isFrameRate(fps, 25) || isNtscFrameRate(fps, 30)))
                return tr("Blu-ray only allows 23.976p, 24p, 25i and 29,97i for current input resolution!")
                       + QStringLiteral("\r\n") + adjust();
        } else if (!isFrameRateOrNtsc(fps, 24)) {
            return progressiveNotAllowed();
        }
        return QString();
    }
    if (width == 1280) {
        if (height != 720)
            return bluRayResolution();
        if (interlaced)
            return tr("Not supported framerate and interlacing for current output resolution!")
                   + QStringLiteral("\r\n") + tr("Deinterlace input and/or deactivate interlaced output.'")
                   + QStringLiteral("\r\n");
        // The 60 rate counts only in its NTSC form, 59.94; 50 and the 24 rates are tested as for
        // AVCHD.
        if (!(isNtscFrameRate(fps, 60) || isFrameRate(fps, 50) || isFrameRateOrNtsc(fps, 24)))
            return tr("Blu-ray only allows 23.976p, 24p, 50p and 59.94p for current input resolution!")
                   + QStringLiteral("\r\n") + adjust();
        return QString();
    }
    if (width == 720) {
        sendMessage(JOBS, QStringLiteral(" height: %1, interlaced: %2, fps: %3")
                              .arg(height)
                              .arg(interlaced ? QStringLiteral("true") : QStringLiteral("false"))
                              .arg(int(fps)));
        if (height != 576 && height != 480) {
            sendMessage(JOBS, QStringLiteral(" -> resolution problem,.."));
            return bluRayResolution();
        }
        if (!interlaced) {
            sendMessage(JOBS, QStringLiteral(" -> non-interlaced problem,.."));
            return progressiveNotAllowed();
        }
        // The height picks the rate here: 576 lines need 25 and 480 lines need a 30 rate, so
        // 720x480 at 25 is refused while 720x576 at 25 passes.
        const bool rateFits = height == 576 ? isFrameRate(fps, 25) : isFrameRateOrNtsc(fps, 30);
        if (!rateFits) {
            sendMessage(JOBS, QStringLiteral(" -> frame-rate problem,.."));
            return tr("AVCHD only allows 30i and 25i for current input resolution!") + QStringLiteral("\r\n")
                   + adjust();
        }
        return QString();
    }
    // No other picture size can go onto a Blu-ray.
    return bluRayResolution();
}

} // namespace

// True whenever the chosen hardware value is not DXVA, so callers need not ask first. With DXVA
// both sides must divide by 16: 1920x1088 passes, but 1920x1080 fails because 1080 leaves a
// remainder of 8.
bool isDxvaCompatibleSize(const VidraxModel *filteringModel)
{
    const VidraxModel *f = filteringModel;
    if (f->getString(QStringLiteral("hardware_value")) != tr("DXVA"))
        return true;
    if (!f->getBool(QStringLiteral("expand"))) {
        // The picture the encoder gets, whether or not it was resized.
        return f->getInt(QStringLiteral("outputWidth")) % 16 == 0 && f->getInt(QStringLiteral("outputHeight")) % 16 == 0;
    }
    // With a letterbox its size is tested in place of the output size, and a size that fails is
    // written to the job log.
    const int expandWidth = f->getInt(QStringLiteral("expandWidth"));
    const int expandHeight = f->getInt(QStringLiteral("expandHeight"));
    if (expandWidth % 16 == 0 && expandHeight % 16 == 0)
        return true;
    sendMessage(JOBS, QStringLiteral("ExpandWidth"), expandWidth);
    sendMessage(JOBS, QStringLiteral("ExpandHeight"), expandHeight);
    return false;
}

// The checks run in order and the first failure sets message and returns false. On success message
// is left untouched, so callers should go by the result and not by whether the text is empty.
bool checkOutputResolution(const VideoCallContext &context, QString &message)
{
    const VidraxModel *f = context.filteringModel;
    const StreamNode *stream = context.videoStream;
    // The stream may be null; the messages then carry an empty input name.
    const QString inputName = stream ? QDir::toNativeSeparators(stream->input()) : QString();
    if (!bothEven(f, "outputWidth", "outputHeight")) {
        message = oddOutputMessage(f, inputName, stream);
        return false;
    }
    // With this setting the output must have exactly the source's size. A missing stream or an
    // unreadable size counts as 0, so an ordinary output size then fails as well.
    if (f->getBool(QStringLiteral("cropToDar"))) {
        const int width = stream ? stream->getValue(QStringLiteral("width")).trimmed().toInt() : 0;
        const int height = stream ? stream->getValue(QStringLiteral("height")).trimmed().toInt() : 0;
        if (f->getInt(QStringLiteral("outputWidth")) != width || f->getInt(QStringLiteral("outputHeight")) != height) {
            message = tr("CropToDar is enabled but output != input resolution !");
            return false;
        }
    }
    // An even output doesn't prove that the steps before it were even: a picture resized to an odd
    // width may have been letterboxed to an even one afterwards.
    if (f->getBool(QStringLiteral("resizing")) && !bothEven(f, "resizeWidth", "resizeHeight")) {
        message = oddSizeMessage("%1 would be resized to %2, but video encoders need a width and a height that "
                                 "are both even.",
                                 "Resize to an even size on the crop and resize tab, for example %1.", inputName,
                                 f->getInt(QStringLiteral("resizeWidth")), f->getInt(QStringLiteral("resizeHeight")));
        return false;
    }
    // The same for the crop: 321x241 resized to 640x480 passes the output check and is caught only
    // here.
    if (f->getBool(QStringLiteral("cropping")) && !bothEven(f, "cropWidth", "cropHeight")) {
        message = oddCropMessage("%1 would be cropped to %2, but video encoders need a width and a height that are "
                                 "both even.",
                                 inputName, f->getInt(QStringLiteral("cropWidth")),
                                 f->getInt(QStringLiteral("cropHeight")));
        return false;
    }
    if (!isDxvaCompatibleSize(f)) {
        const bool expand = f->getBool(QStringLiteral("expand"));
        // Names the size isDxvaCompatibleSize tested, so the choice between letterbox and output
        // has to stay the same in both places.
        message = MessageText(tr("The picture of %1 would be encoded at %2, but DXVA playback needs a width and "
                                 "a height that are both multiples of 16."))
                      .arg(inputName, expand ? sizeText(f->getInt(QStringLiteral("expandWidth")),
                                                        f->getInt(QStringLiteral("expandHeight")))
                                             : sizeText(f->getInt(QStringLiteral("outputWidth")),
                                                        f->getInt(QStringLiteral("outputHeight"))))
                      .toString();
        return false;
    }
    return true;
}

// There is no result to test: message is written only when a problem is found and otherwise keeps
// whatever the caller had in it.
void checkBluRayAvchdRestrictions(const VideoCallContext &context, QString &message)
{
    sendMessage(JOBS, QStringLiteral("Checking Blu-ray/AVCHD compatibility for CUDA H.264,.."));
    const QString target = context.mainElement.targetStructure;
    const bool avchd = target == tr("AVCHD");
    // Without a target structure, or with one that is neither AVCHD nor Blu-ray, there are no
    // rules to apply; this is noted in the log and message stays as it was.
    if (!context.mainElement.generateStructure || (!avchd && target != tr("Blu-ray"))) {
        sendMessage(LOG, tr("Not checking output framerate/interlace combination since Vidrax")
                             + tr(" doesn't know if the input should be AVCHD or Blu-ray compatible.(1)"));
        return;
    }
    const VidraxModel *f = context.filteringModel;
    const double fps = f->getDouble(QStringLiteral("outputFramerate"));
    // Without an encoder model the picture counts as progressive, which 720 wide sizes then fail
    // and 1280x720 needs.
    const bool interlaced = context.model && context.model->getBool(QStringLiteral("interlaced"));
    const int width = f->getInt(QStringLiteral("outputWidth"));
    const int height = f->getInt(QStringLiteral("outputHeight"));
    sendMessage(JOBS, QStringLiteral("checking resolution for Blu-ray/AVCHD compatibility,..."));
    // Each structure has its own rules; AVCHD allows rates Blu-ray does not (1080/30i, 720/60p).
    const QString problem =
        avchd ? avchdMessage(width, height, interlaced, fps) : bluRayMessage(width, height, interlaced, fps);
    if (!problem.isEmpty())
        message = problem;
}

// Returns true and leaves flag alone when the decoder chosen for this job is x264. Otherwise it
// tells the user in a popup, clears flag and returns false, so the caller's setting is already off
// when it goes on.
bool checkForcedCfr(bool &flag, const VideoCallContext &context)
{
    // The deinterlace decision has to come first: its result and usesAvisynth are both handed to
    // getDecoderName, which picks the decoder with them.
    bool usesAvisynth = false;
    const bool deinterlaceWithDecoder = checkDeinterlaceWithDecoder(context, usesAvisynth);
    if (getDecoderName(context, usesAvisynth, deinterlaceWithDecoder) == QLatin1String("x264"))
        return true;
    sendMessage(POPUP, tr("Force constant frame rate output") + QStringLiteral(" ")
                           + tr("is enabled, but since source can't be decoded with x264 it can't be used.")
                           + QStringLiteral("\r\n")
                           + tr("Tick Config → Input → CFR output instead."));
    flag = false;
    return false;
}
