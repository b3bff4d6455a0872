/*
 * Assembles the call lists of the encoders and the information entry that describes a video job.
 * The piped encoders share pipedEncoderCallList, which makes the decoder call, the encoder calls
 * and the information entry in that order; x264 has its own sequence, because its calls are
 * changed several times before the entry is built. generateCallInfos collects the fields by
 * position, joinCallInfos turns them into text and splitCallInfos takes the text apart again. The
 * generators answer a failed step with an empty list, and flag is cleared where a batch should not
 * go on. The colour steps for x265, Kvazaar and VP8/VP9 change the finished list, from its third
 * entry on.
 */
#include "calls/video/VideoCallList.h"

#include "avisynth/AvisynthFileGenerator.h"
#include "calls/decoder/DecoderCalls.h"
#include "calls/decoder/DecoderChoice.h"
#include "calls/records/VideoCallContext.h"
#include "calls/video/ConstantRate.h"
#include "calls/video/EncoderSeek.h"
#include "calls/video/HdrMetadata.h"
#include "calls/video/OutputRestrictions.h"
#include "calls/video/QpFile.h"
#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/PathHelpers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/x264/AVCLevel.h"
#include "encoders/x264/X264CommandLine.h"

#include <QDir>
#include <QObject>

namespace {

// A missing stream reads like a stream without the value, so generateCallInfos can ask for fields
// without a null test.
QString streamValue(const VideoCallContext &context, const QString &name)
{
    return context.videoStream ? context.videoStream->getValue(name) : QString();
}

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// "0", an empty text and "25.0" all fail; surrounding blanks are accepted.
bool isPositiveInteger(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok && value > 0;
}

// The object name tells the encoders apart. It is empty without a model, which is the passthrough
// case.
QString modelName(const VideoCallContext &context)
{
    return context.model ? context.model->objectName() : QString();
}

// A path field of the information entry: quoted, so that no separator inside
// a name ever splits the entry. Empty stays empty.
QString pathField(const QString &path)
{
    // Unquoted first, so that a path that already carries quotes isn't quoted twice.
    return path.isEmpty() ? QString() : quotePath(QDir::toNativeSeparators(unquotePath(path)));
}

void sendUserError(const QString &message)
{
    sendMessage(ERROR | INFO, MessageText(QStringLiteral("%1")).arg(message.trimmed()));
}

// The disc rules and the level of the H.264 encoders; a call that declares
// the level its picture needs has passed the level already.
bool discAndLevelPass(const VideoCallContext &context, bool levelFollowsPicture = false)
{
    // The model holds the choice as translated text, so the comparison has to go through tr with
    // exactly this wording.
    if (context.model->getString(QStringLiteral("hardwareValue")) == QObject::tr("Blu-ray/AVCHD")) {
        QString message;
        checkBluRayAvchdRestrictions(context, message);
        if (!message.trimmed().isEmpty()) {
            sendUserError(message);
            return false;
        }
    }
    // A raised level must skip this test: declareNeededLevel changes only the calls, the model
    // still holds the lower level, and requiredAvcLevel would ask for the higher one again.
    const QString level = levelFollowsPicture ? QString() : requiredAvcLevel(context.model).trimmed();
    if (!level.isEmpty()) {
        sendMessage(ERROR | INFO, QObject::tr("Current avc level needs to be at least: %1").arg(level));
        return false;
    }
    return true;
}

// Where the set level is too low for the picture's size and rate, x264 is
// told the level the picture needs and the console says so: the rate and
// buffer limits the lower level gave the call hold within the higher one.
// Where no level holds the picture, no job is made. A device's restriction
// keeps its level (the level check refuses).
bool declareNeededLevel(const VideoCallContext &context, QStringList &calls, bool &raised)
{
    raised = false;
    const VidraxModel *model = context.model;
    const QString picture = QObject::tr("%1x%2 at %3 fps")
                                .arg(model->getString(QStringLiteral("videoWidth")),
                                     model->getString(QStringLiteral("videoHeight")),
                                     QString::number(model->getDouble(QStringLiteral("videoFramerate")), 'g', 6));
    if (!someLevelHoldsPicture(model)) {
        sendUserError(QObject::tr("No H.264 level holds %1; choose a lower resolution or frame rate, or an HEVC "
                                  "encoder. No x264 video job could be made for this input.")
                          .arg(picture));
        return false;
    }
    const QString set = model->getString(QStringLiteral("avcLevel")).trimmed();
    const QString needed = requiredAvcLevel(model).trimmed();
    // Nothing is raised when the set level is enough (empty answer), when the answer is a word
    // that --level can't take, or when a device restriction fixes the level. raised stays false in
    // these cases, so discAndLevelPass still makes its own test later.
    if (needed.isEmpty() || needed == QLatin1String("unrestricted") || needed == QLatin1String("ERROR")
        || model->getBool(QStringLiteral("hardwareRestriction")))
        return true;
    for (QString &call : calls) {
        QString error;
        QStringList args = CommandText::splitArguments(call, &error);
        const int at = args.indexOf(QStringLiteral("--level"));
        // A call that can't be split or has no --level with a value is left alone. raised turns
        // true only once a call has really changed, as it switches off the later level test.
        if (!error.isEmpty() || at < 0 || at + 1 >= args.size())
            continue;
        args[at + 1] = needed;
        call = CommandText::join(args, &error);
        if (call.isEmpty()) {
            sendMessage(ERROR, MessageText(QObject::tr("The x264 call cannot be stored: %1")).arg(error));
            return false;
        }
        raised = true;
    }
    if (raised) {
        sendMessage(LOG | CONSOLE, MessageText(QObject::tr("x264 declares level %1 instead of the set level %2: "
                                                           "%3 needs it."))
                                       .arg(needed, set, picture));
    }
    return true;
}

using Generator = QStringList (*)(const VidraxModel *, const QString &, const QString &, bool);

// Decoder call, the encoder's calls, information entry, output check: the
// list of an encoder that reads the decoder's raw video from a pipe.
QStringList pipedEncoderCallList(VideoCallContext &context, bool &flag, Generator generator, bool h264Checks,
                                 bool dump)
{
    // Made before the encoder's calls: encoderSkipFrames is read from the same context afterwards.
    // Without a decoder call there is no input for the pipe, so nothing else is tried.
    const QString decoderCall = generateDecoderCall(context);
    if (decoderCall.isEmpty())
        return {};
    const QStringList calls = withFramesSkipped(
        generator(context.model, context.output, context.tempFolder, context.miscElement.noMuxAndSplit),
        context.encoderSkipFrames);
    if (calls.isEmpty())
        return {}; // job creation reports the empty list; an entry without calls would run nothing
    const QString infos = checkedInformationEntry(context, calls, flag);
    if (infos.isEmpty())
        return {};
    if (h264Checks && !discAndLevelPass(context))
        return {};
    if (dump)
        dumpVideoCallTraces(infos, calls, decoderCall);
    // The encoder calls begin at index 2. generateX265Call and flaggedAsSdr start their loops
    // there, so an entry added in front has to be matched in both.
    return QStringList{infos, decoderCall} + calls;
}

// x264 told to take the source's frame times takes the constant rate the
// decoder makes instead; without --fps it would take 25 fps.
bool withoutSourceTimes(QStringList &x264Calls, const QString &rate)
{
    for (QString &call : x264Calls) {
        QString error;
        QStringList args = CommandText::splitArguments(call, &error);
        const int at = args.indexOf(QStringLiteral("--tcfile-in"));
        // Only the pair with the INPUTTIMECODES mark is replaced; a --tcfile-in with another value
        // stays. value() gives an empty text when the option is the last argument, so this case is
        // skipped too.
        if (at < 0 || args.value(at + 1) != QLatin1String("INPUTTIMECODES"))
            continue;
        // Option and value are overwritten in place, which leaves the position of the other
        // arguments as it was.
        args[at] = QStringLiteral("--fps");
        args[at + 1] = decimalToFraction(fractionToDouble(rate));
        call = CommandText::join(args, &error);
        if (call.isEmpty()) {
            sendMessage(ERROR, MessageText(QObject::tr("The x264 call cannot be stored: %1")).arg(error));
            return false;
        }
    }
    return true;
}

bool isAnyOf(const QString &text, std::initializer_list<const char *> values)
{
    for (const char *value : values) {
        if (text == QLatin1String(value))
            return true;
    }
    return false;
}

} // namespace

// An empty result stands for two failures: fields that can't be built or joined, and an output
// size that is refused. Only the second one touches flag.
QString checkedInformationEntry(VideoCallContext &context, const QStringList &encoderCalls, bool &flag)
{
    const QString infos = joinCallInfos(generateCallInfos(context, encoderCalls));
    if (infos.isEmpty())
        return QString();
    QString message;
    if (checkOutputResolution(context, message))
        return infos;
    sendUserError(message);
    // One input of a batch goes on with the next; a single input stops.
    if (!context.mainElement.input.contains(CommandText::fieldSeparator()))
        flag = false;
    return QString();
}

void dumpVideoCallTraces(const QString &infos, const QStringList &calls, const QString &decoderCall)
{
    sendMessage(JOBS, MessageText(QStringLiteral("INFOS:\r\n%1")).arg(infos));
    sendMessage(JOBS, MessageText(QStringLiteral("VIDEO CALLS:\r\n%1")).arg(calls.join(QStringLiteral("\r\n"))));
    sendMessage(JOBS, MessageText(QStringLiteral("DECODER CALL:\r\n%1")).arg(decoderCall));
}

QString joinCallInfos(const QStringList &infos)
{
    // Silent on purpose of the call chain: generateCallInfos has already sent its reason when it
    // returns no fields.
    if (infos.isEmpty())
        return QString();
    QString error;
    const QString entry = CommandText::joinParts(infos, CommandText::listSeparator(), &error);
    // Tested with isNull and not isEmpty, as a null text is what marks a failed join.
    if (entry.isNull()) {
        sendMessage(ERROR, MessageText(QObject::tr("The video information cannot be stored: %1")).arg(error));
        return QString();
    }
    return entry;
}

QStringList splitCallInfos(const QString &entry)
{
    // An empty entry gives no fields at all, so the size tests against CallInfo::Count turn it
    // down.
    if (entry.isEmpty())
        return {};
    // Splitting only outside quotes is what lets a path field contain the separator; pathField
    // supplies those quotes.
    return CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
}

int displayTurn(const QStringList &information)
{
    // value() and not at(), because the list may be too short to have this field.
    return quarterTurn(information.value(CallInfo::DisplayRotation));
}

QString chaptersOfSource(const VideoCallContext &context)
{
    if (!context.chapterModel)
        return QString();
    const QString chapters = context.chapterModel->getString(QStringLiteral("chapters"));
    if (chapters.isEmpty())
        return chapters;
    // The source field is compared whole: "Source_1" must not take the
    // chapters of "Source_10".
    const QString source = QStringLiteral("Source_") + context.sourceId;
    QStringList kept;
    // The chapter model writes its entries plainly, so a lone quote in a
    // chapter name must not hold the following entries together.
    for (const QString &entry : chapters.split(CommandText::listSeparator())) {
        // For source 1 an entry that begins with "Source_1 :*: " is kept and one that begins with
        // "Source_10 :*: " is not. If nothing matches, the joined result is empty, which the QP
        // step treats as no chapters.
        if (entry.section(CommandText::fieldSeparator(), 0, 0).trimmed() == source)
            kept << entry;
    }
    return kept.join(CommandText::listSeparator());
}

// Gives the factor as a fraction text, with "1/1" for no stretch. The manual value is converted
// from a number, while the other ways hand on the model's speedUp text, inverted if asked for.
QString stretchFactor(const VideoCallContext &context)
{
    const VidraxModel *muxing = context.muxingModel;
    const QString one = QStringLiteral("1/1");
    if (!muxing || !muxing->getBool(QStringLiteral("useMkvStretch")))
        return one;
    const QString handling = muxing->getString(QStringLiteral("stretchHandling"));
    if (handling == QObject::tr("ignore"))
        return one;
    if (handling == QObject::tr("manual"))
        return decimalToFraction(muxing->getDouble(QStringLiteral("mkvStretch")));
    const QString speedUp = muxing->getString(QStringLiteral("speedUp"));
    // An empty speedUp leaves here as an empty text, whatever the handling, so the inversion below
    // has a text to work on.
    if (handling != QObject::tr("pass-through inverted") || speedUp.isEmpty())
        return speedUp;
    const QStringList parts = speedUp.split(QLatin1Char('/'));
    // Inverting swaps the two halves: "25/24" becomes "24/25".
    if (parts.size() == 2)
        return parts.at(1) + QLatin1Char('/') + parts.at(0);
    sendMessage(ERROR, QObject::tr("handle this properly"), speedUp);
    return speedUp;
}

// The fields are positional: CallInfo indexes them here and in the passthrough code, so each step
// has to append exactly one element with and without a model. No model means passthrough. The
// result is either complete or empty, as a missing frame count drops what was collected. The call
// also has an effect outside its result: it stores a newly generated script in context.script.
QStringList generateCallInfos(VideoCallContext &context, const QStringList &encoderCalls)
{
    const VidraxModel *model = context.model;
    const VideoParameters &video = context.videoParameters;
    const QString input = context.videoStream ? context.videoStream->input() : QString();
    QStringList infos;

    infos << (model ? QStringLiteral("CUSTOM") : QStringLiteral("PASSTHROUGH"));
    infos << (model ? video.outputPar : streamValue(context, QStringLiteral("Aspect ratio")));
    infos << (model ? video.outputFramerate : streamValue(context, QStringLiteral("Frame rate")));
    // last() is the frame rate only at this point, so this line has to stay directly behind the
    // one that appends it.
    double frameRate = infos.last().toDouble();
    infos << QStringLiteral("Source_") + context.mainElement.currentSourceTitle;
    // MPEG-4 video copied from an MP4 into Matroska is named by its mp4ID; AVC from the same file,
    // or an encode, uses VideoID.
    const bool mp4Id = !model && isMatroskaFile(context.output)
                       && streamValue(context, QStringLiteral("Format")).contains(QLatin1String("MPEG-4"))
                       && isMp4File(input);
    infos << streamValue(context, mp4Id ? QStringLiteral("mp4ID") : QStringLiteral("VideoID"));
    infos << (model ? video.outputWidth : streamValue(context, QStringLiteral("width")));
    infos << (model ? video.outputHeight : streamValue(context, QStringLiteral("height")));

    if (!model) {
        if (!isPositiveInteger(streamValue(context, QStringLiteral("Frame count")))
            && !isPositiveInteger(video.outputFramecount)) {
            sendMessage(JOBS, QStringLiteral("build info could not find frameCount in current video stream!"));
            return {};
        }
        frameRate = streamValue(context, QStringLiteral("Frame rate")).toDouble();
    }
    if (!isPositiveInteger(video.outputFramecount)) {
        sendMessage(ERROR, QObject::tr("Output frame count returned zero!"));
        return {};
    }
    // Count and rate share a field: 1500 frames at 25 fps give "1500/25". overwriteFrameRateAndPar
    // replaces what follows the slash, and the constant rate step below what precedes it.
    infos << video.outputFramecount.trimmed() + QLatin1Char('/') + QString::number(frameRate, 'g', 6);
    infos << pathField(input);
    infos << containerForExtension(context.output);

    const QString name = modelName(context);
    const bool x264 = name == QLatin1String("x264Model");
    const bool xvid = name == QLatin1String("xvidModel");

    // Two calls alone don't make a target size encode: the model must prefer the target size, and
    // for x264 the second call must not hold --crf, which aims at a quality and not at a size. The
    // audio queue must have entries as well.
    bool targetSizeTwoPass = !context.audioQueue.isEmpty() && encoderCalls.size() >= 2;
    if (targetSizeTwoPass && model) {
        targetSizeTwoPass = model->getBool(QStringLiteral("preferTargetSize"))
                            && !(x264 && encoderCalls.at(1).contains(QLatin1String(" --crf ")));
    }
    infos << flagText(targetSizeTwoPass);
    infos << flagText(xvid && model->getInt(QStringLiteral("maxBFrames")) > 0);
    // The models named here aren't asked for a target size, yet an empty field is added to keep
    // the later ones in place.
    if (!model)
        infos << QObject::tr("passthrough");
    else if (name.isEmpty() || isAnyOf(name, {"ProResModel", "DivX265Model", "KvazaarModel"}))
        infos << QString();
    else
        infos << model->getString(QStringLiteral("targetSize"));

    // The muxing setting to ignore time codes applies to passthrough only; an encode gets its
    // field from adjustTimecodes regardless.
    if (!model && context.muxingModel && context.muxingModel->getBool(QStringLiteral("ignoreTimecodes")))
        infos << QString();
    else
        adjustTimecodes(context, infos);
    if (model && convertsToConstantRate(context)) {
        // The decoder repeats and drops frames to the output rate: the
        // encoder gets the frames the times span at that rate, and no times.
        const int frames = framesAtConstantRate(infos.at(CallInfo::Timecodes), video.outputFramerate);
        // The count comes from the Timecodes field, so that field may be emptied only afterwards.
        // A count of 0 leaves the number from the video parameters in place.
        if (frames > 0) {
            QString &counted = infos[CallInfo::FrameCountAndRate];
            // With 1440 frames "1500/25" becomes "1440/25", as mid keeps the slash and the rate
            // behind it.
            counted = QString::number(frames) + counted.mid(counted.indexOf(QLatin1Char('/')));
        }
        infos[CallInfo::Timecodes] = QString();
    }
    infos << streamValue(context, QStringLiteral("Chapter selection"));
    infos << pathField(context.output);
    // An empty element that still takes up its index; without it the stretch factor and the fields
    // behind it would move up.
    infos << QString();
    infos << stretchFactor(context);

    QString format = streamValue(context, QStringLiteral("Format")).trimmed();
    QString filesToIndex;
    QString timecodeFile;
    if (model && context.avisynthGenerator && context.videoStream) {
        sendMessage(JOBS, QStringLiteral("VideoCallGenerator create avisynth script,.."));
        const QString folder =
            context.miscElement.keepIntermediate ? getFolder(context.output) : context.miscElement.defaultTempPath;
        const QString codec = streamValue(context, QStringLiteral("Codec"));
        // For codecs that begin with "MSS" the codec name replaces the format, both for the script
        // and in the format field further down.
        if (codec.startsWith(QLatin1String("MSS"), Qt::CaseInsensitive))
            format = codec;
        AvisynthFileGenerator *generator = context.avisynthGenerator;
        context.script = generator->generateScript(
            folder, streamValue(context, QStringLiteral("Frame rate mode")), format,
            streamValue(context, QStringLiteral("interlacedAnalyseResult")), streamValue(context, QStringLiteral("Color")),
            QStringLiteral("SCRIPTID_:_"), streamValue(context, QStringLiteral("Profile")), false, false, false, false,
            streamValue(context, QStringLiteral("timecode")), QString(), codec, 1, QString(), false);
        QStringList quoted;
        // The generator is asked for its index files and its time code file only after
        // generateScript has run on it. Each path is quoted by itself, so the " ?=? " between them
        // can't be mistaken for part of a name.
        for (const QString &file : generator->filesToIndex())
            quoted << pathField(file);
        filesToIndex = quoted.join(QStringLiteral(" ?=? "));
        timecodeFile = pathField(generator->timecodeFile());
    }
    // Without a generator or a stream an encode passes on whatever context.script already held.
    infos << (model ? context.script : QString());
    infos << filesToIndex;

    sendMessage(JOBS, QStringLiteral("set interlaced output"));
    bool interlaced;
    if (!model) {
        QString scan = streamValue(context, QStringLiteral("interlacedAnalyseResult"));
        if (scan.isEmpty())
            scan = streamValue(context, QStringLiteral("Interlacing"));
        // The test names the scans that are not interlaced, so any other text, an empty one
        // included, gives "true".
        interlaced = !isAnyOf(scan, {"progressive", "telecine", "mixed"});
    } else {
        // fakeInterlaced counts too, because x264 then marks progressive pictures as interlaced in
        // the stream.
        interlaced = video.outputInterlaced()
                     || (x264
                         && (model->getBool(QStringLiteral("interlaced"))
                             || model->getBool(QStringLiteral("fakeInterlaced"))))
                     || (xvid && model->getBool(QStringLiteral("xvidInterlaced")));
    }
    sendMessage(JOBS, QStringLiteral(" -> interlaced output"), interlaced);
    infos << flagText(interlaced);

    infos << context.mainElement.mkvmergeVersion;
    infos << timecodeFile;
    const QString formatField = model ? format : QString();
    infos << formatField;
    // Under "passthrough" handling this repeats the format field, which is empty without a model;
    // any other handling is written out by its own name.
    infos << (context.mainElement.videoHandling == QObject::tr("passthrough") ? formatField
                                                                              : context.mainElement.videoHandling);
    infos << flagText(video.srt2assForEmbedding);
    infos << context.miscElement.mpeg4fourcc;
    const QString scanType = streamValue(context, QStringLiteral("Interlacing"));
    // formatField is empty without a model, so passed-through video gives "false" here even if it
    // is interlaced AVC.
    infos << flagText(formatField.toLower() == QLatin1String("avc")
                      && isAnyOf(scanType, {"top field first", "bottom field first"}));
    infos << context.mainElement.tsMuxeRVersion;
    infos << (model ? name : QStringLiteral("extract"));
    // Passed-through pictures stay as they are, so the output's track asks
    // for the turn the input's did; re-encoded pictures are turned by the
    // decoder. Never empty: the entry's text ends with this field, and the
    // job texts are trimmed.
    infos << QString::number(model ? 0 : quarterTurn(streamValue(context, QStringLiteral("Rotation"))));
    return infos;
}

// Runs its own sequence because the calls go through several changes first: skipped frames, frame
// times, level and QP option. checkedInformationEntry has to come after them, as the entry is
// built from the calls in their final form.
QStringList generateX264Call(VideoCallContext &context, bool &flag)
{
    VidraxModel *model = context.model;
    const QString decoderCall = generateDecoderCall(context);
    if (decoderCall.isEmpty())
        return {};
    QStringList calls = withFramesSkipped(generateX264CommandLine(model, context.videoStream, context.output,
                                                                  context.tempFolder,
                                                                  context.miscElement.noMuxAndSplit, false),
                                          context.encoderSkipFrames);
    if (calls.isEmpty())
        return {};
    // The times are replaced only when the decoder itself makes the constant rate; otherwise x264
    // keeps its time code option.
    if (convertsToConstantRate(context) && !withoutSourceTimes(calls, context.videoParameters.outputFramerate))
        return {};
    bool levelRaised = false;
    if (!declareNeededLevel(context, calls, levelRaised))
        return {};
    // Cleared on each run, so that a value left from an earlier input doesn't carry over to this
    // one.
    model->setValue(QStringLiteral("decodedBy"), QString());
    // The check is reached only with both settings on. When it fails, checkForcedCfr has informed
    // the user and cleared flag already.
    if (model->getBool(QStringLiteral("preferX264sInternalDecoder")) && model->getBool(QStringLiteral("forceCfr"))
        && !checkForcedCfr(flag, context))
        return {};

    QString qpFilePath;
    QString qpEntry;
    handleQpFile(calls, model, chaptersOfSource(context), qpFilePath, qpEntry, context.output, context.tempFolder,
                 context.videoStream, context.filteringModel);

    const QString infos = checkedInformationEntry(context, calls, flag);
    // levelRaised tells the level test that the calls now declare what the picture needs; the disc
    // rules are still applied.
    if (infos.isEmpty() || !discAndLevelPass(context, levelRaised))
        return {};

    // The order is information, decoder call, x264 calls, the QP entry if there is one, and the
    // output path last.
    QStringList result{infos, decoderCall};
    result << calls;
    // The bare prefix would stand for a QP file without lines, so it is not passed on.
    if (!qpEntry.isEmpty() && qpEntry != QLatin1String("GENERATED_QP_FILE:"))
        result << qpEntry;
    const QString output = pathField(context.output);
    if (output.isEmpty())
        return {};
    // Output and QP file share the last entry, parted by the field separator; without a QP file it
    // is the output path alone.
    result << (qpFilePath.isEmpty() ? output : output + CommandText::fieldSeparator() + qpFilePath);
    return result;
}

QStringList generateX265Call(VideoCallContext &context, bool &flag)
{
    QStringList calls = pipedEncoderCallList(context, flag, generateX265CommandLine, false, false);
    // The result is described as the picture it gets: the source's colours
    // and HDR metadata, or BT.709 where the decoder tone-mapped it.
    const QStringList colour = HdrMetadata::x265ColourArguments(context.videoStream, toneMapsToSdr(context));
    if (colour.isEmpty())
        return calls;
    // Skips the information entry and the decoder call. An empty list from a failed step passes
    // through unchanged.
    for (int i = 2; i < calls.size(); ++i) {
        QString error;
        QStringList args = CommandText::splitArguments(calls.at(i), &error);
        const int output = args.indexOf(QStringLiteral("--output"));
        // A call that already sets --colorprim keeps its own colours, and one without --output has
        // no place to insert at.
        if (!error.isEmpty() || output < 0 || args.contains(QStringLiteral("--colorprim")))
            continue;
        // The index grows with j to keep the arguments in order: with --output at 10, the first
        // goes in at 10, the second at 11, and --output moves behind them.
        for (int j = 0; j < colour.size(); ++j)
            args.insert(output + j, colour.at(j));
        const QString call = CommandText::join(args, &error);
        if (call.isEmpty()) {
            sendMessage(ERROR, MessageText(QObject::tr("The x265 call cannot be stored: %1")).arg(error));
            return {};
        }
        calls[i] = call;
    }
    return calls;
}

namespace {

// A picture tone-mapped on its way is flagged BT.709, whatever the
// encoder's colour settings say of the source.
QStringList flaggedAsSdr(const VideoCallContext &context, QStringList calls)
{
    if (calls.isEmpty() || !toneMapsToSdr(context))
        return calls;
    // The arguments depend on the encoder's model name and, by the second parameter, on whether
    // VP9 is the chosen codec.
    const QStringList colour = HdrMetadata::sdrColourArguments(
        modelName(context), context.model->getString(QStringLiteral("codecChoice")) == QLatin1String("VP9"));
    // An encoder without such arguments gives an empty colour list, and its calls go back as they
    // came.
    for (int i = 2; !colour.isEmpty() && i < calls.size(); ++i) {
        QString error;
        calls[i] = HdrMetadata::withColourArguments(calls.at(i), colour, &error);
        // One call that can't be stored discards the whole list, so a job never runs with only
        // some of its passes flagged.
        if (calls.at(i).isEmpty()) {
            sendMessage(ERROR, MessageText(QObject::tr("The encoder call cannot be stored: %1")).arg(error));
            return {};
        }
    }
    return calls;
}

} // namespace

QStringList generateKvazaarCall(VideoCallContext &context, bool &flag)
{
    return flaggedAsSdr(context, pipedEncoderCallList(context, flag, generateKvazaarCommandLine, false, false));
}

QStringList generateDivX265Call(VideoCallContext &context, bool &flag)
{
    return pipedEncoderCallList(context, flag, generateDivX265CommandLine, false, false);
}

QStringList generateVP8Call(VideoCallContext &context, bool &flag)
{
    sendMessage(JOBS, QStringLiteral("generate VP8-/VP9-call,..."));
    // The last argument turns on the trace of information, encoder calls and decoder call in the
    // job log.
    return flaggedAsSdr(context, pipedEncoderCallList(context, flag, generateVP8CommandLine, false, true));
}

QStringList generateCudaH264Call(VideoCallContext &context, bool &flag)
{
    // The H.264 checks are on here. Unlike with x264, a level that is too low for the picture is
    // refused and not raised.
    return pipedEncoderCallList(context, flag, generateCudaH264CommandLine, true, false);
}
