/*
 * Keeps the bitrate and the file size of a video encode in step: whichever of the two the user
 * leads with, the other is worked out from frame count, frame rate, audio queue, subtitle queue
 * and container overhead. A field change enters through handleFieldChange, which picks a
 * one-argument method; that one checks encoding mode and frame count, estimates audio and
 * subtitles, and passes both sizes to the method that does the sum. Inputs come from the active
 * encoder's own fields, while results go to calculatedBitrate or calculatedFilesize. No size is
 * kept between calls, so each calculation reads the model afresh; the only member it relies on is
 * m_tsMuxeRVersion.
 */
#include "calls/calculator/CalculationService.h"

#include "calls/calculator/ContainerOverheads.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/Sizes.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "core/tables/Vocabularies.h"

#include <algorithm>

namespace {

// These texts are compared whole with the encoder's encodingTyp field. They must match its wording
// to the last character, or a mode falls through the comparisons and gets the wrong calculation or
// none.
const QString twoPass = QStringLiteral("specific filesize/bitrate (2-pass)");
const QString secondPass = QStringLiteral("specific filesize/bitrate (2nd pass)");
const QString firstPass = QStringLiteral("specific filesize/bitrate (1st pass)");
const QString averageBitrate = QStringLiteral("average bitrate (1-pass)");
const QString constantRateFactor = QStringLiteral("constant rate factor (1-pass)");
const QString constantQuantizer = QStringLiteral("constant quantizer (1-pass)");

void trace(const QString &text)
{
    sendMessage(CALCULATION, text);
}

// Fields of the active encoder; without one they read as empty, 0 or false.
QString encoderField(const VidraxModel *model, const QString &suffix)
{
    // The encoder name is the prefix of its field names: with x264 active, the suffix "bitrate"
    // reads x264_bitrate. The same suffix therefore works for whichever encoder is active.
    const QString prefix = CalculationService::activeEncoder(model);
    return prefix.isEmpty() ? QString() : prefix + QLatin1Char('_') + suffix;
}

QString encoderText(const VidraxModel *model, const QString &suffix)
{
    const QString field = encoderField(model, suffix);
    return field.isEmpty() ? QString() : model->getString(field);
}

int encoderInt(const VidraxModel *model, const QString &suffix)
{
    const QString field = encoderField(model, suffix);
    return field.isEmpty() ? 0 : model->getInt(field);
}

double encoderDouble(const VidraxModel *model, const QString &suffix)
{
    const QString field = encoderField(model, suffix);
    return field.isEmpty() ? 0.0 : model->getDouble(field);
}

bool encoderBool(const VidraxModel *model, const QString &suffix)
{
    const QString field = encoderField(model, suffix);
    return !field.isEmpty() && model->getBool(field);
}

// CUDA H.264 always encodes with three B-frames; VP8/VP9 are counted without.
int bFrameCount(const VidraxModel *model, const QString &encoder)
{
    if (encoder == QLatin1String("cuda"))
        return 3;
    // Here too the name serves as field prefix, as in x265_maxBFrames. An empty name, meaning no
    // active encoder, ends at 0 below. The Matroska and mp4 overheads only ask whether the count
    // is above 0, while the m2ts overhead takes the count itself.
    if (encoder == QLatin1String("x264") || encoder == QLatin1String("xvid") || encoder == QLatin1String("x265"))
        return model->getInt(encoder + QLatin1String("_maxBFrames"));
    return 0;
}

int frameCountOf(const VidraxModel *model)
{
    return model->getInt(QStringLiteral("filter_frameCount"));
}

double frameRateOf(const VidraxModel *model)
{
    return model->getDouble(QStringLiteral("filter_frameRate"));
}

bool isMatroska(const QString &container)
{
    return container == QLatin1String("mkv") || container == QLatin1String("webm");
}

// mov is the same ISO media file structure as mp4, with the same sample tables.
bool isIsoMedia(const QString &container)
{
    return container == QLatin1String("mp4") || container == QLatin1String("mov");
}

// Lets the queue parsers ask for a position that a short entry does not have: they get an empty
// text, which then reads as 0 or as no match. Only the upper end is checked, so the index must not
// be negative.
QString field(const QStringList &fields, int index)
{
    return index < fields.size() ? fields.at(index) : QString();
}

// Text that is not entirely a whole number gives 0, as toInt does on failure: " 128 " is 128, but
// "128k", "12.5" and an empty text are 0. Callers treat 0 as "not given" and put their own default
// in its place.
int wholeNumber(const QString &text)
{
    return text.trimmed().toInt();
}

} // namespace

CalculationService::CalculationService()
{
    m_name = QStringLiteral("CalculationService");
}

CalculationService *CalculationService::instance()
{
    // Built on the first call and kept until the program ends. The function owns the object, so
    // callers must not delete the pointer.
    static CalculationService service;
    return &service;
}

// Maps the video handling to the prefix of the encoder's fields, so the returned texts must stay
// equal to those prefixes: "Xvid" gives xvid and "VP8/9" gives vp8. Any other handling gives an
// empty text; the encoding mode then reads as empty too, and the calculations stop there.
QString CalculationService::activeEncoder(const VidraxModel *model)
{
    const QString handling = model->getString(QStringLiteral("main_videoHandling"));
    if (handling == QLatin1String("x264"))
        return QStringLiteral("x264");
    if (handling == QLatin1String("Xvid"))
        return QStringLiteral("xvid");
    if (handling == QLatin1String("VP8/9"))
        return QStringLiteral("vp8");
    if (handling == QLatin1String("CUDA H.264"))
        return QStringLiteral("cuda");
    if (handling == QLatin1String("x265"))
        return QStringLiteral("x265");
    return QString();
}

// ------------------------------------------------------------ reactions

void CalculationService::handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                                           const QVariant &value)
{
    sendMessage(INTERNALS,
                MessageText(QStringLiteral("Calculation service update %1, %2 -> %3")).arg(field, property, value.toString()));
    // Changes of other properties are logged but never recalculate, as no size depends on them.
    if (property != QLatin1String("value"))
        return;
    static const QStringList recalculating = {
        QStringLiteral("main_currentContainer"), QStringLiteral("main_videoHandling"),
        QStringLiteral("main_audioHandling"), QStringLiteral("filter_frameCount"), QStringLiteral("filter_frameRate")};
    static const QStringList alsoRecalculating = {QStringLiteral("audio_queue"), QStringLiteral("subtitle_queue"),
                                                  QStringLiteral("inputVideoFramerate"),
                                                  QStringLiteral("inputVideoFramecount")};
    // The suffix tests match a field of any encoder, but the methods called read only the active
    // one. The results are written to calculatedBitrate and calculatedFilesize, which match none
    // of these tests; a result field whose name ended in "_bitrate" or "_targetSize" would set off
    // the next calculation from here.
    if (recalculating.contains(field)) {
        updateBitrateOrSize(model);
    } else if (field.endsWith(QLatin1String("_bitrate"))) {
        setSizeForBitrate(model);
    } else if (field.endsWith(QLatin1String("_targetSize"))) {
        setBitrateForSize(model);
    } else if (field.endsWith(QLatin1String("_targetSizeMode")) || field.endsWith(QLatin1String("_maxBFrames"))
               || field.endsWith(QLatin1String("_encodingTyp")) || alsoRecalculating.contains(field)) {
        updateBitrateOrSize(model);
    }
}

// The queue is tested first because splitting an empty text would still give one, empty, entry.
// With no audio the size is 0, a value that addM2tsVideoOverhead also reads as "no audio".
qint64 CalculationService::tracedAudioSize(const VidraxModel *model) const
{
    const QString queue = model->getString(QStringLiteral("audio_queue"));
    sendMessage(CALCULATION, QStringLiteral(" audio queue"), queue);
    const qint64 size = queue.isEmpty() ? 0 : calculateAudioSize(model);
    sendMessage(CALCULATION, QStringLiteral(" audio size"), qlonglong(size));
    return size;
}

qint64 CalculationService::tracedSubtitleSize(const VidraxModel *model, const QString &label) const
{
    const qint64 size =
        model->getString(QStringLiteral("subtitle_queue")).isEmpty() ? 0 : calculateSubtitleSize(model);
    sendMessage(CALCULATION, label, qlonglong(size));
    return size;
}

void CalculationService::updateBitrateOrSize(VidraxModel *model)
{
    trace(QStringLiteral("updateBitrateOrSize got triggered,.."));
    const QString handling = model->getString(QStringLiteral("main_videoHandling"));
    if (handling == QLatin1String("passthrough") || handling == QLatin1String("ignore")) {
        trace(QStringLiteral(" -> nothing to do,...video handling is set to 'ignore' or 'passthrough',.."));
        return;
    }
    const QString mode = encoderText(model, QStringLiteral("encodingTyp"));
    // In the constant quality modes the size follows from the content, so neither value can be
    // worked out from the other. An empty mode also covers a video handling without an encoder.
    if (mode.isEmpty() || mode == constantRateFactor || mode == constantQuantizer || mode == QLatin1String("UNKNOWN")) {
        trace(QStringLiteral(" -> nothing to do for encType %1,..").arg(mode));
        return;
    }
    const int frames = frameCountOf(model);
    // Without frames there is no length to estimate the audio from, so this has to come before the
    // audio size is calculated.
    if (frames < 1) {
        trace(QStringLiteral(" -> nothing to do since frame count < 1,.."));
        return;
    }
    trace(QStringLiteral("updateBitrateOrSize,..."));
    sendMessage(CALCULATION, QStringLiteral(" frameCount"), frames);
    trace(QStringLiteral(" calculating required size for audio,..."));
    const qint64 audioSize = tracedAudioSize(model);
    const qint64 subtitleSize = tracedSubtitleSize(model, QStringLiteral(" subtitle size"));
    // The order of the tests matters: the two-pass, second pass and average bitrate modes are
    // settled by mode for each encoder, CUDA included, and only what remains reaches the CUDA
    // test. Average bitrate goes straight to the size without asking preferBitrate, since in that
    // mode the bitrate is the given value.
    if (mode == twoPass || mode == secondPass)
        chooseDirection(model, audioSize, subtitleSize);
    else if (mode == averageBitrate)
        setSizeForBitrate(model, audioSize, subtitleSize);
    else if (mode == firstPass || activeEncoder(model) == QLatin1String("cuda"))
        handleTargetSizeMode(model, audioSize, subtitleSize);
}

void CalculationService::chooseDirection(VidraxModel *model, qint64 audioSize, qint64 subtitleSize)
{
    if (encoderBool(model, QStringLiteral("preferBitrate")))
        setSizeForBitrate(model, audioSize, subtitleSize);
    else
        setBitrateForSize(model, audioSize, subtitleSize);
}

// Splits on whether the target size is a preset or custom, custom being the first of
// targetSizeNames. A preset is used as it is; a custom size must first pass checkTargetSize. A
// custom size of 0 counts as not entered and changes nothing.
void CalculationService::handleTargetSizeMode(VidraxModel *model, qint64 audioSize, qint64 subtitleSize)
{
    const QString mode = encoderText(model, QStringLiteral("targetSizeMode"));
    if (mode.isEmpty())
        return;
    sendMessage(CALCULATION, QStringLiteral(" target size mode"), mode);
    if (mode != targetSizeNames.first()) {
        // The preset's size arrives as the encoder's target size.
        trace(QStringLiteral(" target mode != custom -> adjusting bitrate for size"));
        setBitrateForSize(model, audioSize, subtitleSize);
        return;
    }
    const double target = encoderDouble(model, QStringLiteral("targetSize"));
    if (target == 0)
        return;
    // True from checkTargetSize means that it has already written a size from the bitrate. Going
    // on to the preferred direction then would calculate a second time, from the target just
    // turned down.
    if (!checkTargetSize(model, truncateToward0<int>(target), audioSize, subtitleSize))
        applyPreferredDirection(model, audioSize, subtitleSize);
}

// Tests whether a custom target lies between what the frames can fill at 600000 kBit/s and what
// audio, subtitles and a minimal video need. Outside that range it writes the size the current
// bitrate gives, whatever preferBitrate says, and returns true; inside it the model is left alone.
// The target arrives cut to whole megabytes, so 700.9 is tested as 700.
bool CalculationService::checkTargetSize(VidraxModel *model, int targetMB, qint64 audioSize, qint64 subtitleSize)
{
    const int frames = frameCountOf(model);
    const double frameRate = frameRateOf(model);
    const double maximum = bytesToMB(sizeForBitrateFrames(600000, frames, frameRate));
    if (double(targetMB) > maximum) {
        trace(QStringLiteral(" -> Target size too high for frame count -> adjusting target size to bitrate"));
        setSizeForBitrate(model, audioSize, subtitleSize);
        return true;
    }
    const double length = frames / frameRate;
    sendMessage(CALCULATION, QStringLiteral(" file length"), length);
    // The smallest video is taken as 1024 bytes per second. With 2500 frames at 25 per second the
    // length is 100 seconds, which adds 102400 bytes to audio and subtitles.
    const qint64 minimum = truncateToward0<qint64>(double(audioSize + subtitleSize) + length * 1024);
    sendMessage(CALCULATION, QStringLiteral(" minimal size (byte)"), qlonglong(minimum));
    const double minimumMB = bytesToMB(minimum);
    sendMessage(CALCULATION, QStringLiteral(" minimal size (MB)"), minimumMB);
    if (minimumMB > targetMB) {
        sendMessage(CALCULATION, QStringLiteral("-> adjusting targetsize; targetsize < minSize"), minimumMB);
        setSizeForBitrate(model, audioSize, subtitleSize);
        return true;
    }
    return false;
}

void CalculationService::applyPreferredDirection(VidraxModel *model, qint64 audioSize, qint64 subtitleSize)
{
    if (encoderBool(model, QStringLiteral("preferBitrate"))) {
        trace(QStringLiteral(" and prefer bitrate -> adjusting file size"));
        setSizeForBitrate(model, audioSize, subtitleSize);
    } else {
        trace(QStringLiteral(" and prefer file size -> adjusting bitrate"));
        setBitrateForSize(model, audioSize, subtitleSize);
    }
}

// Entry for a changed target size. It does the checks that the three-argument version leaves to
// its callers, namely mode and frame count, and then estimates audio and subtitles for it.
void CalculationService::setBitrateForSize(VidraxModel *model)
{
    trace(QStringLiteral("setBitrateForSize.."));
    const double target = encoderDouble(model, QStringLiteral("targetSize"));
    const QString mode = encoderText(model, QStringLiteral("encodingTyp"));
    sendMessage(CALCULATION, QStringLiteral(" encoding type"), mode);
    if (mode.isEmpty() || mode == constantQuantizer || mode == constantRateFactor) {
        trace(QStringLiteral(" -> nothing to do,.."));
        return;
    }
    const int frames = frameCountOf(model);
    if (frames < 1) {
        sendMessage(CALCULATION, QStringLiteral("Nothing to do, too few frames"), frames);
        // With no frames no bitrate can be derived, so the wanted size itself is shown as the
        // calculated one.
        setValue(model, QStringLiteral("calculatedFilesize"), target);
        return;
    }
    trace(QStringLiteral("setBitrateForSize.."));
    const qint64 audioSize = tracedAudioSize(model);
    const qint64 subtitleSize = tracedSubtitleSize(model, QStringLiteral(" -> subtitle size"));
    setBitrateForSize(model, audioSize, subtitleSize);
}

void CalculationService::setSizeForBitrate(VidraxModel *model)
{
    trace(QStringLiteral("setSizeForBitrate(1),..."));
    sendMessage(CALCULATION, QStringLiteral(" videoHandling"), model->getString(QStringLiteral("main_videoHandling")));
    const QString mode = encoderText(model, QStringLiteral("encodingTyp"));
    sendMessage(CALCULATION, QStringLiteral(" encType"), mode);
    if (mode.isEmpty() || mode == constantRateFactor || mode == constantQuantizer) {
        trace(QStringLiteral(" -> nothing to do,..."));
        return;
    }
    // The three-argument version does not look at this setting, so it has to be checked here.
    // Otherwise a changed bitrate would overwrite the size of a user who leads with the size.
    if (!encoderBool(model, QStringLiteral("preferBitrate"))) {
        trace(QStringLiteral("-> Nothing to do, prefer Bitrate not selected!"));
        return;
    }
    const int frames = frameCountOf(model);
    if (frames < 1) {
        sendMessage(CALCULATION, QStringLiteral("-> Nothing to do, too few frames"), frames);
        return;
    }
    const qint64 audioSize = tracedAudioSize(model);
    const qint64 subtitleSize = tracedSubtitleSize(model, QStringLiteral(" subtitle size"));
    setSizeForBitrate(model, audioSize, subtitleSize);
}

// Returns true when the audio alone uses up the target; the caller must then stop, as no video
// size is left to turn into a bitrate. Equal sizes count as used up. The calculated size becomes
// audio plus target: 5,000,000 bytes of audio against a target of 4,000,000 is written as
// 9,000,000 bytes, in MB. A target of 0 is passed over here and left to the caller's own check for
// room.
bool CalculationService::audioExceedsTarget(VidraxModel *model, qint64 audioSize, qint64 target)
{
    sendMessage(CALCULATION, QStringLiteral(" audioSize"), qlonglong(audioSize));
    if (target == 0 || target > audioSize)
        return false;
    sendMessage(POPUP, QStringLiteral("Current audio size (%1) > current target size (%2)").arg(audioSize).arg(target)
                           + QLatin1String("\r\n-> ") + QStringLiteral("calculating target size by audio size"));
    setValue(model, QStringLiteral("calculatedFilesize"), bytesToMB(audioSize + target));
    return true;
}

void CalculationService::setBitrateForSize(VidraxModel *model, qint64 audioSize, qint64 subtitleSize)
{
    trace(QStringLiteral("setBitrateForSize..."));
    // Unlike setSizeForBitrate, this direction checks the preference itself, so callers that go
    // straight to it, such as the preset branch of handleTargetSizeMode, cannot overwrite a
    // preferred bitrate.
    if (encoderBool(model, QStringLiteral("preferBitrate"))) {
        trace(QStringLiteral("-> ignored since bitrate is preferred over size,..."));
        return;
    }
    const qint64 targetSize = mbToBytes(encoderDouble(model, QStringLiteral("targetSize")));
    sendMessage(CALCULATION, QStringLiteral(" target size"), qlonglong(targetSize));
    if (audioExceedsTarget(model, audioSize, targetSize))
        return;
    // The target is used up step by step: of 100,000,000 bytes, 10,000,000 of audio and 1,000,000
    // of subtitles leave 89,000,000, and a container overhead of 2,000,000 leaves 87,000,000 for
    // the raw video. The overhead comes last because the m2ts branch works it out from what
    // remains after audio and subtitles.
    qint64 target = targetSize - audioSize;
    sendMessage(CALCULATION, QStringLiteral(" targetSize - audioSize"), qlonglong(target));
    sendMessage(CALCULATION, QStringLiteral(" subtitleSize"), qlonglong(subtitleSize));
    target -= subtitleSize;
    sendMessage(CALCULATION, QStringLiteral(" targetSize - subtitleSize"), qlonglong(target));
    const QString container = model->getString(QStringLiteral("main_currentContainer"));
    const int frames = frameCountOf(model);
    sendMessage(CALCULATION, QStringLiteral(" frameCount"), frames);
    const double frameRate = frameRateOf(model);
    sendMessage(CALCULATION, QStringLiteral(" frameRate"), frameRate);
    qint64 overhead = 0;
    // For m2ts the overhead is derived from the muxed size, meaning video and overhead together,
    // because the raw size is still unknown here. The opposite direction, in
    // videoSizeWithOverhead, starts from the raw size. Containers not named here count as having
    // no overhead.
    if (isMatroska(container))
        overhead = mkvVideoOverhead(model);
    else if (container == QLatin1String("m2ts"))
        addM2tsVideoOverhead(model, activeEncoder(model), overhead, target, audioSize, frames);
    else if (isIsoMedia(container))
        overhead = mp4VideoOverhead(model);
    sendMessage(CALCULATION, QLatin1String(" video overhead in ") + container, qlonglong(overhead));
    const qint64 rawVideoSize = target - overhead;
    sendMessage(CALCULATION, QStringLiteral(" rawVideoSize"), qlonglong(rawVideoSize));
    const int bitrate = bitrateForFrames(rawVideoSize, frameRate, frames);
    // Both tests are needed: a positive size can still come out below 1 kBit/s when it is spread
    // over many frames.
    if (rawVideoSize <= 0 || bitrate < 1) {
        // Audio, subtitles and overhead leave nothing for the video: such a
        // bitrate would be no result at all, so the last one stays.
        sendMessage(POPUP, QStringLiteral("Target size (%1) leaves no room for the video: audio, subtitles and "
                                          "container overhead need %2 bytes.")
                                   .arg(targetSize)
                                   .arg(audioSize + subtitleSize + overhead)
                               + QLatin1String("\r\n-> ")
                               + QStringLiteral("keeping the bitrate at %1kBit/s")
                                     .arg(model->getInt(QStringLiteral("calculatedBitrate"))));
        return;
    }
    trace(QStringLiteral(" -> targetBitrate: %1kBit/s").arg(bitrate));
    setValue(model, QStringLiteral("calculatedBitrate"), bitrate);
}

// Adds the video at the current bitrate, its overhead, the audio and the subtitles. It asks
// neither for the encoding mode nor for preferBitrate: the callers have decided, and
// checkTargetSize relies on it working even when size is preferred.
void CalculationService::setSizeForBitrate(VidraxModel *model, qint64 audioSize, qint64 subtitleSize)
{
    trace(QStringLiteral("setSizeForBitrate(),..."));
    const qint64 video = videoSizeWithOverhead(model);
    const qint64 total = audioSize + video + subtitleSize;
    sendMessage(CALCULATION, QStringLiteral(" total file size (byte)"), qlonglong(total));
    const double megabytes = bytesToMB(total);
    sendMessage(CALCULATION, QStringLiteral(" total file size (MB)"), megabytes);
    // The bitrate rules here: the size is what it gives, down to the
    // smallest the field holds; the target size is not in use and is
    // neither corrected nor talked about.
    setValue(model, QStringLiteral("calculatedFilesize"),
             std::max(megabytes, model->getMinimum(QStringLiteral("calculatedFilesize"))));
}

// ------------------------------------------------------------ video sizes

qint64 CalculationService::getRawVideoSize(const VidraxModel *model) const
{
    trace(QStringLiteral(" getRawVideoSize"));
    const int bitrate = encoderInt(model, QStringLiteral("bitrate"));
    sendMessage(CALCULATION, QStringLiteral(" desiredBitrate"), bitrate);
    const int frames = frameCountOf(model);
    sendMessage(CALCULATION, QStringLiteral(" filter_frameCount"), frames);
    const double frameRate = frameRateOf(model);
    sendMessage(CALCULATION, QStringLiteral(" filter_frameRate"), frameRate);
    // Guards the size formula against a missing frame count or rate. A rate below 1 counts as
    // missing, so 0.5 gives 0 too, and the total then holds no raw video.
    if (frames < 1 || frameRate < 1)
        return 0;
    return sizeForBitrateFrames(bitrate, frames, frameRate);
}

qint64 CalculationService::videoSizeWithOverhead(const VidraxModel *model) const
{
    qint64 size = getRawVideoSize(model);
    const QString container = model->getString(QStringLiteral("main_currentContainer"));
    if (isMatroska(container))
        size += mkvVideoOverhead(model);
    else if (container == QLatin1String("m2ts"))
        size += m2tsVideoOverhead(model);
    else if (isIsoMedia(container))
        size += mp4VideoOverhead(model);
    sendMessage(CALCULATION, QStringLiteral(" video size"), qlonglong(size));
    return size;
}

// The leading :: calls the free function. The member has the same name and hides it, so without
// the :: the compiler would find only the member, whose parameters do not fit. The same holds for
// the mp4 and m2ts versions below.
qint64 CalculationService::mkvVideoOverhead(const VidraxModel *model) const
{
    return ::mkvVideoOverhead(frameCountOf(model), frameRateOf(model), bFrameCount(model, activeEncoder(model)) > 0);
}

qint64 CalculationService::mp4VideoOverhead(const VidraxModel *model) const
{
    return ::mp4VideoOverhead(frameCountOf(model), bFrameCount(model, activeEncoder(model)) > 0);
}

qint64 CalculationService::m2tsVideoOverhead(const VidraxModel *model) const
{
    // This direction knows the bitrate, so the overhead is worked out from the raw video size and
    // not from a muxed one as in addM2tsVideoOverhead.
    const int frames = truncateToward0<int>(model->getDouble(QStringLiteral("filter_frameCount")));
    return ::m2tsVideoOverhead(getRawVideoSize(model), frames, m_tsMuxeRVersion,
                               bFrameCount(model, activeEncoder(model)));
}

// Sets overhead, replacing whatever the caller had in it. muxedVideoSize is the space for video
// and overhead together. activeEncoder is a parameter here and hides the method of that name.
void CalculationService::addM2tsVideoOverhead(const VidraxModel *model, const QString &activeEncoder,
                                              qint64 &overhead, qint64 muxedVideoSize, qint64 audioSize,
                                              int frameCount) const
{
    overhead = m2tsVideoOverheadMuxed(muxedVideoSize, frameCount, m_tsMuxeRVersion, bFrameCount(model, activeEncoder));
    if (audioSize != 0)
        return; // the audio overhead carries tsMuxeR's per-second part
    const double frameRate = frameRateOf(model);
    // The video's length plus one second.
    const double length = (model->getDouble(QStringLiteral("filter_frameCount")) + frameRate) / frameRate;
    sendMessage(CALCULATION, QStringLiteral(" length"), length);
    const int extra = tsMuxeRSecondsOverhead(length);
    sendMessage(CALCULATION, QStringLiteral(" tsMuxeR overhead"), extra);
    overhead += extra;
}

// ------------------------------------------------------------ audio and subtitles

void CalculationService::addAudioOverhead(const QString &container, qint64 &total, qint64 rawSize, int frameCount,
                                          double frameRate, const VidraxModel *model, const QString &audioFormat,
                                          int sampleRate) const
{
    // Adds the container's cost for one audio stream to total, which already holds the stream's
    // raw size. Matroska needs the length and sample rate, m2ts the raw size and frame count.
    // Other containers, mp4 and mov among them, add nothing for audio.
    if (isMatroska(container)) {
        const double length = model->getDouble(QStringLiteral("filter_frameCount")) / frameRateOf(model);
        total += mkvAudioOverhead(length, audioFormat, sampleRate);
    } else if (container == QLatin1String("m2ts")) {
        total += m2tsAudioOverhead(audioFormat, rawSize, frameCount, frameRate, m_tsMuxeRVersion);
    }
}

// Taken off once for the whole queue, however many streams were counted, so it must run after the
// loop over the entries. It applies to m2ts only, and not when the tsMuxeR version starts with 2.
void CalculationService::muxedAudioCorrection(const VidraxModel *model, const QString &container, int entries,
                                              qint64 &total) const
{
    if (container != QLatin1String("m2ts") || entries < 1 || m_tsMuxeRVersion.startsWith(QLatin1Char('2')))
        return;
    // 128 bytes per frame that interleaving saves.
    const int amount = truncateToward0<int>(model->getDouble(QStringLiteral("filter_frameCount")) * 2 * 192 / 3);
    if (amount <= 0)
        return;
    trace(QStringLiteral(" removed %1MB overhead since audio&video get muxed,...")
              .arg(QString::number(bytesToMB(amount), 'g', 6)));
    // An estimate of saved bytes never makes the audio take less than nothing.
    total = qMax<qint64>(0, total - amount);
}

// Finds the path of the selected input in a list joined by " :*: ". With a single source it
// returns true and leaves currentSource as the caller set it. False means that the selected input
// has no place in the list; the audio then counts as 0.
bool CalculationService::currentAudioSource(const VidraxModel *model, bool severalSources, const QString &multiSource,
                                            QString &currentSource)
{
    if (!severalSources)
        return true;
    const QStringList sources = multiSource.split(QStringLiteral(" :*: "), Qt::KeepEmptyParts);
    const int input = model->getInt(QStringLiteral("currentInput"));
    // Inputs are numbered from 1, and 0 also stands for the first: 0 and 1 both give index 0, and
    // 3 gives index 2. A negative input stays negative and is turned down by the next check.
    const int index = input > 0 ? input - 1 : input;
    if (index < 0 || index >= sources.size()) {
        sendMessage(CALCULATION, QStringLiteral(" no source for current input"), input);
        return false;
    }
    currentSource = sources.at(index);
    return true;
}

qint64 CalculationService::calculateAudioSize(const VidraxModel *model) const
{
    trace(QStringLiteral(" calculating audio size..."));
    const QString multiSource = model->getString(QStringLiteral("multiSource"));
    const bool severalSources = multiSource.contains(QLatin1String(" :*: "));
    const QStringList entries = model->getString(QStringLiteral("audio_queue")).split(QStringLiteral(" ### "),
                                                                                      Qt::KeepEmptyParts);
    sendMessage(CALCULATION, QStringLiteral("  multiSource"), severalSources);
    // The source the streams come from: the main tab's input, or with
    // several sources the current one's path.
    QString currentSource = multiSource;
    // currentSource starts as the whole multiSource text, which is already the path when there is
    // only one source.
    if (!currentAudioSource(model, severalSources, multiSource, currentSource))
        return 0;
    const double frameRate = frameRateOf(model);
    sendMessage(CALCULATION, QStringLiteral(" frame rate"), frameRate);
    const double frames = model->getDouble(QStringLiteral("filter_frameCount"));
    sendMessage(CALCULATION, QStringLiteral(" frame count"), frames);
    const double length = frames / frameRate;
    sendMessage(CALCULATION, QStringLiteral("  length = frameCount/frameRate"), length);
    const QString container = model->getString(QStringLiteral("main_currentContainer"));
    sendMessage(CALCULATION, QStringLiteral("  audioQueue size"), int(entries.size()));
    const bool rawSource = isRawAudioFile(currentSource);
    qint64 total = 0;
    int estimated = 0;
    for (const QString &entry : entries) {
        sendMessage(CALCULATION, QStringLiteral(" currentElement"), entry);
        if (entry.trimmed().isEmpty())
            continue; // no stream
        // Fields are read by position: 0 source, 2 format, 3 channel count, 4 mode, 5 bitrate,
        // quality or VBR level, 8 sample rate. Empty parts must be kept when splitting, or every
        // field after a gap would move to a wrong position.
        const QStringList fields = entry.split(QLatin1Char(';'), Qt::KeepEmptyParts);
        // The queue can hold streams of several sources, but the size is meant for the current one
        // only. The paths are compared as exact text.
        if (severalSources && field(fields, 0) != currentSource)
            continue;
        const QString format = field(fields, 2);
        int bitrate = assumedAudioBitrate(field(fields, 4), fields);
        if (bitrate == 0) {
            bitrate = 128;
            sendMessage(CALCULATION, QStringLiteral(" empty bitrate assuming"), bitrate);
        }
        // For a raw audio file the size on disk is used and the bitrate has no influence;
        // otherwise the size is the bitrate over the length of the video.
        const qint64 rawSize = rawSource ? fileSize(currentSource) : sizeForBitrate(bitrate, length);
        sendMessage(CALCULATION, QStringLiteral("raw audio size"), qlonglong(rawSize));
        total += rawSize;
        sendMessage(CALCULATION, QStringLiteral(" collected audio raw size so far"), qlonglong(total));
        addAudioOverhead(container, total, rawSize, truncateToward0<int>(frames), frameRate, model, format,
                         audioSampleRate(field(fields, 8)));
        // Counts only entries that were not skipped, so the m2ts correction is left out when no
        // stream belongs to the current source.
        ++estimated;
    }
    muxedAudioCorrection(model, container, estimated, total);
    sendMessage(CALCULATION, QStringLiteral(" -> calculateAudioSize"), qlonglong(total));
    return total;
}

// Gives a stream's bitrate in kBit/s, or 0 when none can be told. The fhg VBR case must be tested
// first: its mode is also "bitrate", but field 5 then holds a level, and a level of 4 would
// otherwise be taken as 4 kBit/s.
int CalculationService::assumedAudioBitrate(const QString &mode, const QStringList &fields)
{
    if (field(fields, 6).startsWith(QLatin1String("fhg")) && mode == QLatin1String("bitrate")
        && field(fields, 7) == QLatin1String("vbr"))
        return fhgVbrBitrate(fields);
    if (mode == QLatin1String("quality"))
        return qualityModeBitrate(fields);
    // A negative bitrate is no bitrate either.
    int bitrate = qMax(0, wholeNumber(field(fields, 5)));
    const int channels = wholeNumber(field(fields, 3));
    // Applies only to a bitrate of exactly 1536 with more than six channels: eight channels give
    // 1536 + 8 * 64 = 2048.
    if (field(fields, 2) == QLatin1String("dts-hd") && channels > 6 && bitrate == 1536
        && field(fields, 7) != QLatin1String("downsampleDTSHD"))
        bitrate += channels * 64; // the lossless extension of the extra channels
    sendMessage(CALCULATION, QStringLiteral(" assuming bitrate"), bitrate);
    return bitrate;
}

// Translates the VBR level in field 5 into a total bitrate for the stream. Levels outside the
// table count 16 kBit/s per level, so 1 gives 16, while 0, an unreadable level or a negative one
// gives 0 and ends in the caller's default.
int CalculationService::fhgVbrBitrate(const QStringList &fields)
{
    const int level = wholeNumber(field(fields, 5));
    switch (level) {
    case 2:
        return 64;
    case 3:
        return 144;
    case 4:
        return 256;
    case 5:
        return 480;
    case 6:
        return 768;
    default:
        return qMax(0, level) * 16;
    }
}

int CalculationService::qualityModeBitrate(const QStringList &fields)
{
    int channels = wholeNumber(field(fields, 3));
    // An unknown channel count is taken as six, so that the estimate comes out too large rather
    // than too small for a stereo stream.
    if (channels < 1)
        channels = 6;
    sendMessage(CALCULATION, QStringLiteral("channelCount"), channels);
    const double quality = finiteOr(field(fields, 5).trimmed().toDouble(), 0);
    // Full quality counts as 64 kBit/s per channel, and the 0.5 rounds to the nearest whole number
    // before the cut: quality 45 with two channels is 57.6 and becomes 58. A negative quality ends
    // at 0.
    const int bitrate = qMax(0, truncateToward0<int>(quality / 100 * channels * 64 + 0.5));
    trace(QStringLiteral(" quality encoding assuming bitrate: %1kBit/s").arg(bitrate));
    return bitrate;
}

int CalculationService::audioSampleRate(const QString &text)
{
    const int rate = wholeNumber(text);
    // Missing or unreadable text reads as 0 and so becomes 48000, as does a rate written in kHz
    // such as "44.1". 8000 itself is kept.
    return rate < 8000 ? 48000 : rate;
}

qint64 CalculationService::calculateSubtitleSize(const VidraxModel *model) const
{
    const QString queue = model->getString(QStringLiteral("subtitle_queue"));
    if (queue.isEmpty())
        return 0;
    sendMessage(CALCULATION, QStringLiteral(" subtitle queue"), queue);
    qint64 size = 0;
    for (const QString &entry : queue.split(QStringLiteral(" ### "), Qt::KeepEmptyParts)) {
        const QStringList fields = entry.split(QStringLiteral(":*,*:"), Qt::KeepEmptyParts);
        // Only entries whose second field is exactly "false" add the size of the file named in the
        // first. An entry without a second field adds nothing.
        if (field(fields, 1) == QLatin1String("false"))
            size += fileSize(field(fields, 0));
    }
    // The reduction is applied once to the sum, so 1,000,000 bytes count as 300,000. It is for mkv
    // alone: webm, which isMatroska treats alike, keeps the full size here.
    if (model->getString(QStringLiteral("main_currentContainer")) == QLatin1String("mkv")) {
        trace(QStringLiteral(" lowering subtitle size to 30% due to estimated compression,..."));
        size = truncateToward0<qint64>(size * 0.3);
    }
    sendMessage(CALCULATION, QStringLiteral(" -> calculateSubtitleSize"), qlonglong(size));
    return size;
}
