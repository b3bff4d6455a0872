/*
 * Fits the filter settings to the current input video and to the settings of the encoder, main and
 * global models. setInputVideo() reads the stream's properties and passes them through the adjust
 * functions in a fixed order, because later steps read fields and limits written by earlier ones.
 * m_inputChangeRunning is set meanwhile and holds back adjustOutputResolution(), which then runs
 * once on the finished values. Other models arrive in two ways: adjustToModel() takes over the
 * fields followed from one model, and doUpdate() handles just the names that changed. Logic
 * services and the frame rate calculator are installed from outside into file-level storage shared
 * by the models created here.
 */
#include "filtering/FilteringModel.h"

#include "core/helpers/AspectRatios.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "core/tables/Vocabularies.h"

namespace {

// One place for each LogicService value, used directly as the index, so a further enum value needs
// a larger array. The pointers are plain ones and nothing here deletes the services. A null place
// is skipped when a model is constructed.
VidraxModelService *installedServices[3] = {nullptr, nullptr, nullptr};

// Returns a reference to a static local, so installOutputFrameRateCalculator() can assign through
// it and the object exists from its first use, whatever the order of static initialisation. Until
// something is installed it is empty, and callers must test it before calling.
FilteringModel::OutputFrameRateCalculator &outputFrameRateCalculator()
{
    static FilteringModel::OutputFrameRateCalculator calculator;
    return calculator;
}

// Width and height stay texts; where a number is needed a text that is no
// base-10 integer counts as 0.
int sizeOf(const QString &text)
{
    return text.toInt(nullptr, 10);
}

// Stands between the parts of an input text that names several sources. The blanks belong to it:
// "a :*: b" counts as multi source, "a:*:b" does not.
const QString kMultiSourceSeparator = QStringLiteral(" :*: ");

} // namespace

// Doubles rate and count together, so the running time stays the same: 100 frames at 25 become 200
// frames at 50, both 4 seconds. Both arguments are changed in place.
void doubleFrameRateAndCount(int &frameCount, double &frameRate)
{
    // The comparisons below are exact, so they match a rate computed as the same quotient. A
    // rounded 29.97 matches neither and takes the general branch, which gives 59.94 instead of
    // 60000/1001.
    const double ntsc = 30000.0 / 1001;
    const double ntscDouble = 60000.0 / 1001;
    if (frameRate == ntsc) {
        frameRate = ntscDouble;
        frameCount *= 2;
    } else if (frameRate == ntscDouble) {
        frameRate = 120000.0 / 1001;
        frameCount *= 2;
    } else if (frameRate == 0) {
        // Doubling an unknown rate of 0 would leave it at 0, so a rate of about 59.94 is assumed.
        // The frame count is left alone here, since there was no rate it could belong to.
        frameRate = ntscDouble;
    } else {
        frameRate *= 2;
        frameCount *= 2;
    }
}

// Puts the service in its slot and replaces an earlier one there. The constructor reads the slots
// once, so a model that already exists does not get a service installed later.
void FilteringModel::installLogicService(LogicService slot, VidraxModelService *service)
{
    installedServices[slot] = service;
}

// Replaces the calculator for the models of this class together. It is looked up at each
// frameCount change, so unlike a logic service it also takes effect for models that already exist.
void FilteringModel::installOutputFrameRateCalculator(OutputFrameRateCalculator calculator)
{
    outputFrameRateCalculator() = std::move(calculator);
}

FilteringModel::FilteringModel(QObject *parent, bool avisynthAvailable)
    : VidraxModel(parent)
    , m_avisynthAvailable(avisynthAvailable)
{
    setObjectName(QStringLiteral("FilteringModel"));
    init();
    addExcludedFields(xmlExcludedFields());
    // Registers in slot order, whatever order the services were installed in.
    for (VidraxModelService *service : installedServices) {
        if (service)
            registerService(service);
    }
}

// Names the fields that are to stay out of the saved settings. Fields such as inputWidth,
// scanorder and pathToMPlayer are filled at run time from the input or another model, so a stored
// value could describe a different input or setup. A new field that setInputVideo() derives from
// the stream usually belongs here too.
QStringList FilteringModel::xmlExcludedFields()
{
    return {QStringLiteral("inputHeight"),          QStringLiteral("inputWidth"),
            QStringLiteral("outputHeight"),         QStringLiteral("outputWidth"),
            QStringLiteral("denoiseLabel"),         QStringLiteral("deinterlaceFramerate"),
            QStringLiteral("scanorder"),            QStringLiteral("outputFramerate"),
            QStringLiteral("outputFrameCount"),     QStringLiteral("selectionEnd"),
            QStringLiteral("outputFramerateLabel"), QStringLiteral("outputFramecountLabel"),
            QStringLiteral("inputTyp"),             QStringLiteral("scanType"),
            QStringLiteral("cutEndTime"),           QStringLiteral("cutStartTime"),
            QStringLiteral("selectionStart"),       QStringLiteral("inputFramecountLabel"),
            QStringLiteral("containerFpsLabel"),    QStringLiteral("orgFps"),
            QStringLiteral("streamFpsLabel"),       QStringLiteral("interlacedAnalyseResult"),
            QStringLiteral("avisynth"),             QStringLiteral("inputFile"),
            QStringLiteral("interlaceResultLabel"), QStringLiteral("mainMisc"),
            QStringLiteral("inputID"),              QStringLiteral("inputColorMatrix"),
            QStringLiteral("avisynthPreviewStack"), QStringLiteral("outputColorMatrix"),
            QStringLiteral("inputColorTransfer"),   QStringLiteral("inputColorPrimes"),
            QStringLiteral("x264HardwareRestrictionValue"), QStringLiteral("interlacedAnalyseLastPercentage"),
            QStringLiteral("vfwDecoders"),          QStringLiteral("avsCustomTrimming"),
            QStringLiteral("cudaHardwareRestrictionValue"), QStringLiteral("cropResizeMenus"),
            QStringLiteral("filterMenus"),          QStringLiteral("MultiSource"),
            QStringLiteral("pathToMPlayer"),        QStringLiteral("minResolution"),
            QStringLiteral("inputAspectRatio"),     QStringLiteral("inputParH"),
            QStringLiteral("inputParW"),            QStringLiteral("dgvdecnvAvailable"),
            QStringLiteral("inputContainer"),       QStringLiteral("inputFormat"),
            QStringLiteral("initialVideoDelay"),    QStringLiteral("inputFrameCount"),
            QStringLiteral("inputeFrameRate"),      QStringLiteral("inputInterlacing"),
            QStringLiteral("inputRotation"),
            QStringLiteral("outputHeightLabel"),    QStringLiteral("outputWidthLabel"),
            QStringLiteral("inputHeightLabel"),     QStringLiteral("inputWidthLabel"),
            QStringLiteral("modelReset"),           QStringLiteral("selectionEndTime"),
            QStringLiteral("selectionStartTime"),   QStringLiteral("dvdNavInsteadOfDVD"),
            // The spellings above that name no field stand for these two.
            QStringLiteral("inputFrameRate"),       QStringLiteral("outputFramecount"),
            // Set from each input's format; loaded from a file it would switch
            // off the saved denoise, sharpen and colour filters.
            QStringLiteral("enforceFFmpegAsDecoder")};
}

// ---------------------------------------------------------------------------
// Adjusting to the input video

void FilteringModel::setInputVideo(StreamNode *stream)
{
    sendMessage(FILTERING, QStringLiteral("FilteringModel->setInputVideo START"));
    // From here on adjustOutputResolution() returns at once, so that changes to the crop, resize
    // and input fields do not produce an output size from a mixture of old and new values. Each
    // way out of this method has to reset the flag; for a null stream clearInputVideo() does it.
    m_inputChangeRunning = true;
    // The verdict of the previous input goes first, so it cannot be taken for one about the new
    // input. The steps below fill interlacedAnalyseResult again if the stream carries a result.
    setValue(QStringLiteral("interlaceResultLabel"), QString());
    setValue(QStringLiteral("interlacedAnalyseResult"), QString());
    m_hasNoInput = stream == nullptr;
    if (!stream) {
        clearInputVideo();
        return;
    }
    // Has to be set before adjustAspectToInput(), which reads inputTyp to decide whether the DVD
    // video data gives the pixel aspect ratio.
    setValue(QStringLiteral("inputTyp"),
             stream->getValue(QStringLiteral("DVDInput")) == QLatin1String("true") ? QStringLiteral("DVD")
                                                                                   : QStringLiteral("File"));
    setValue(QStringLiteral("inputID"), stream->id());
    setValue(QStringLiteral("inputFile"), stream->input());
    const QString width = stream->getValue(QStringLiteral("width"));
    const QString height = stream->getValue(QStringLiteral("height"));
    adjustFramerateAndInterlacingToInput(stream);
    setValue(QStringLiteral("inputFormat"), stream->getValue(QStringLiteral("Format")));
    setValue(QStringLiteral("inputContainer"), containerForExtension(stream->input()));
    adjustAspectToInput(stream);
    adjustMaxLetterBoxToInput(width, height);
    adjustSizeToInput(stream, width, height);
    // Has to follow adjustSizeToInput(): that step opens the crop limits up to 8196, and this one
    // lowers them to the input size. In the reverse order the crop could exceed the picture.
    adjustCropToInput(width, height);
    // The field follows autoRunMPlayerIndexAnalysis of the global model. When it is off no check
    // is started from here, and the scan order stays as adjustFramerateAndInterlacingToInput() set
    // it.
    const bool autoRun = getBool(QStringLiteral("autoRunMPlayerIndex"));
    sendMessage(FILTERING, QStringLiteral("autoRunMPlayerIndex"), autoRun);
    if (autoRun)
        checkInterlacingOfInput(stream);
    setValue(QStringLiteral("initialVideoDelay"), stream->getValue(QStringLiteral("Video Delay")));
    adjustColorMatrixToInput(stream);
    sendMessage(FILTERING, QStringLiteral("FilteringModel->setInputVideo END"));
    // Reset before the rotation is written, because the closing call of adjustOutputResolution()
    // would otherwise return without doing anything.
    m_inputChangeRunning = false;
    // A turned track (a phone held upright) is shown turned: the output is
    // turned by as much, and the sizes that follow the rotation follow.
    setValue(QStringLiteral("inputRotation"), quarterTurn(stream->getValue(QStringLiteral("Rotation"))));
    adjustOutputResolution();
}

// Adds the turn of the input and the user's own turn in quarters clockwise and returns the sum as
// a name. An input turned by 90 with an own choice of 180 gives 1 + 2 = 3, so "90ccw"; 270 with
// "90cw" gives 4, which wraps to "off".
QString FilteringModel::outputRotation(const VidraxModel *model)
{
    static const QStringList turns = {QStringLiteral("off"), QStringLiteral("90cw"), QStringLiteral("180"),
                                      QStringLiteral("90ccw")};
    const QString inputRotation = QStringLiteral("inputRotation");
    // A model without the field counts as an input that is not turned. The division drops any
    // remainder, so an angle below 90 gives no turn.
    int quarters = model->hasField(inputRotation) ? model->getInt(inputRotation) / 90 : 0;
    // Switching "rotate" off sets the choice to "off".
    const QString own = model->getString(QStringLiteral("rotateValue"));
    // The choice may be held as the translated text or as the plain one, so both are compared. Any
    // other text, "off" included, adds nothing.
    if (own == tr("90cw") || own == QLatin1String("90cw"))
        quarters += 1;
    else if (own == tr("180") || own == QLatin1String("180"))
        quarters += 2;
    else if (own == tr("90ccw") || own == QLatin1String("90ccw"))
        quarters += 3;
    // In C++ the remainder of a negative number is negative or zero, so 4 is added before the
    // second modulo. An input rotation of -90 gives -1, then 3, and so "90ccw" instead of an index
    // outside the list.
    return turns.at(((quarters % 4) + 4) % 4);
}

// The part of setInputVideo() for an input without video. The caller returns right after it, so it
// also has to end the input change and write the closing message itself.
void FilteringModel::clearInputVideo()
{
    sendMessage(FILTERING, QStringLiteral("setVideoInput to NULL"));
    setValue(QStringLiteral("outputFramecount"), 0);
    setValue(QStringLiteral("inputFile"), QString());
    setValue(QStringLiteral("inputTyp"), QString());
    setValue(QStringLiteral("inputID"), QString());
    setValue(QStringLiteral("inputFrameCount"), QString());
    setValue(QStringLiteral("inputFrameRate"), QStringLiteral("25"));
    setValue(QStringLiteral("outputFramerateLabel"), tr("?"));
    setValue(QStringLiteral("outputFramecountLabel"), tr("?"));
    setValue(QStringLiteral("inputFramecountLabel"), tr("?"));
    setValue(QStringLiteral("enforceFFmpegAsDecoder"), false);
    setValue(QStringLiteral("inputRotation"), 0);
    // Without this the output resolution would stay frozen until the next input with a video
    // stream.
    m_inputChangeRunning = false;
    sendMessage(FILTERING, QStringLiteral("FilteringModel->setInputVideo END"));
}

// Takes frame count and frame rate from the stream and chooses the scan order. An analysis result
// stored in the stream wins over its "Interlacing" property, which is read only when there is no
// such result.
void FilteringModel::adjustFramerateAndInterlacingToInput(StreamNode *stream)
{
    if (!stream) {
        sendMessage(ERROR, tr("adjustFramerateAndInterlacingToInput was called with NULL!"));
        return;
    }
    sendMessage(FILTERING, QStringLiteral("adjusting frame rate/count and interlacing to input,.."));
    const QString frameCount = stream->getValue(QStringLiteral("Frame count"));
    sendMessage(FILTERING, QStringLiteral("Frame count"), frameCount);
    setValue(QStringLiteral("inputFrameCount"), frameCount);
    const QString frameRate = stream->getValue(QStringLiteral("Frame rate"));
    setValue(QStringLiteral("inputFrameRate"), frameRate);
    sendMessage(FILTERING, QStringLiteral("Frame rate"), frameRate);
    setValue(QStringLiteral("framerate"), frameRate);

    QString scanOrder = stream->getValue(QStringLiteral("interlacedAnalyseResult"));
    if (!scanOrder.isEmpty()) {
        sendMessage(FILTERING, QStringLiteral("interlaceAnalyse result"), scanOrder);
        setValue(QStringLiteral("interlacedAnalyseResult"), scanOrder);
    } else {
        sendMessage(FILTERING, QStringLiteral("found no interlaced Analyse Result for"), stream->input());
        scanOrder = stream->getValue(QStringLiteral("Interlacing"));
        sendMessage(FILTERING, QStringLiteral("scan order from input"), scanOrder);
        setValue(QStringLiteral("inputInterlacing"), scanOrder);
        setValue(QStringLiteral("interlacedAnalyseResult"), QString());
    }
    // Texts that are already scan types pass unchanged; property values such as "mbaff" are mapped
    // first, so that scanType and scanorder receive an entry of scanTypes.
    if (!scanTypes.contains(scanOrder))
        scanOrder = normalizeScanOrder(scanOrder);
    sendMessage(FILTERING, QStringLiteral("Setting scan order"), scanOrder);
    setValue(QStringLiteral("scanType"), scanOrder);
    setValue(QStringLiteral("scanorder"), scanOrder);
}

// Maps a stream's interlacing text to an entry of scanTypes, whose order this code relies on:
// entry 2 for TFF, entry 1 for BFF, entry 0 for the rest. "interlaced" and "mbaff" name no field
// order and are treated like TFF. The comparison is case-sensitive, and an empty or unknown text
// gives entry 0.
QString FilteringModel::normalizeScanOrder(const QString &scanOrder)
{
    QString result = scanTypes.at(0);
    if (scanOrder == QLatin1String("TFF") || scanOrder == QLatin1String("interlaced")
        || scanOrder == QLatin1String("mbaff"))
        result = scanTypes.at(2);
    else if (scanOrder == QLatin1String("BFF"))
        result = scanTypes.at(1);
    sendMessage(FILTERING, QStringLiteral(" adjusted scan order to"), result);
    return result;
}

// Sets the input's aspect ratio and lets the output's pixel aspect ratio follow it. For a DVD the
// video data of the title set takes precedence over the stream's own ratio, if it names a known
// shape.
void FilteringModel::adjustAspectToInput(StreamNode *stream)
{
    sendMessage(FILTERING, QStringLiteral("adjusting aspect ratio to input,.."));
    QString aspect = stream->getValue(QStringLiteral("Aspect ratio"));
    if (getString(QStringLiteral("inputTyp")) == QLatin1String("DVD"))
        aspect = parFromVtsVideoData(stream->getValue(QStringLiteral("VTS VIDEO DATA")), aspect);
    sendMessage(FILTERING, QStringLiteral("Aspect ratio"), aspect);
    if (getString(QStringLiteral("inputAspectRatio")) == aspect) {
        // The same ratio again: no change would reach the crop and resize
        // rules, so the PAR is derived here.
        const QStringList par =
            convertPar(aspect, getString(QStringLiteral("inputParTyp"))).split(QLatin1Char(':'));
        // value() returns an empty text for a missing part, so a result without a colon does not
        // lead to an access outside the list.
        setValue(QStringLiteral("inputParW"), par.value(0));
        setValue(QStringLiteral("inputParH"), par.value(1));
    } else {
        setValue(QStringLiteral("inputAspectRatio"), aspect);
    }
    // Has to come after both branches above, since it copies the input PAR they brought up to
    // date. A forced output PAR belongs to the user and stays.
    if (!getBool(QStringLiteral("forceOutputPar"))) {
        setValue(QStringLiteral("outputParW"), getInt(QStringLiteral("inputParW")));
        setValue(QStringLiteral("outputParH"), getInt(QStringLiteral("inputParH")));
    }
}

// Turns the TV standard and picture shape named in the DVD data into a pixel aspect ratio. Empty
// data or an unlisted shape returns the given aspect unchanged.
QString FilteringModel::parFromVtsVideoData(const QString &videoData, const QString &aspect)
{
    if (videoData.trimmed().isEmpty())
        return aspect;
    // The ratios are shapes of a pixel, not of the picture. For PAL 16:9, 720 stored columns times
    // 64/45 are shown as 1024, and 1024x576 is 16:9; for NTSC 4:3, 720 times 8/9 is 640, and
    // 640x480 is 4:3.
    static const char *const shapes[][2] = {
        {"PAL 16:9", "64:45"}, {"PAL 4:3", "16:15"}, {"NTSC 16:9", "32:27"}, {"NTSC 4:3", "8:9"}};
    for (const auto &shape : shapes) {
        if (videoData.contains(QLatin1String(shape[0])))
            return QString::fromLatin1(shape[1]);
    }
    sendMessage(FILTERING, QStringLiteral("Found no aspect info in"), videoData);
    return aspect;
}

void FilteringModel::adjustMaxLetterBoxToInput(const QString &width, const QString &height)
{
    if (!getBool(QStringLiteral("maxLetterBoxOnSourceChange")))
        return;
    sendMessage(FILTERING, QStringLiteral("adjustments for maxLetterBoxOnSourceChange"));
    int newWidth = 0;
    int newHeight = 0;
    // hardware_value holds a display text, so it is compared with the translated name. This
    // restriction fixes the limits at 1920x1080 whatever the input size; otherwise they change
    // only if the input exceeds the present expand limits on at least one side.
    if (getString(QStringLiteral("hardware_value")) == tr("Blu-ray/AVCHD")) {
        sendMessage(FILTERING, QStringLiteral("Adjusting expand and resize to(1) 1920x1080."));
        newWidth = 1920;
        newHeight = 1080;
    } else if (sizeOf(width) > getMaximum(QStringLiteral("expandWidth"))
               || sizeOf(height) > getMaximum(QStringLiteral("expandHeight"))) {
        sendMessage(FILTERING, QStringLiteral("Adjusting expand and resize to(2) "),
                    width + QLatin1Char('x') + height);
        newWidth = sizeOf(width);
        newHeight = sizeOf(height);
    } else {
        return;
    }
    setMaximum(QStringLiteral("expandWidth"), newWidth);
    setMaximum(QStringLiteral("expandHeight"), newHeight);
    setMaximum(QStringLiteral("resizeWidth"), newWidth);
    setMaximum(QStringLiteral("resizeHeight"), newHeight);
}

// Fits the resize values around the change of inputWidth and inputHeight. The three switches are
// read once at the start, so both passes of adjustResizeToInput() work with the same choices even
// if the fields change in between.
void FilteringModel::adjustSizeToInput(StreamNode *stream, const QString &width, const QString &height)
{
    const bool keep = getBool(QStringLiteral("keepResize"));
    const bool autoAdjust = getBool(QStringLiteral("autoAdjustHeightOrWidth"));
    const bool byHeight = getString(QStringLiteral("autoAdjustHeightOrWidthValue")) == tr("height");
    adjustResizeToInput(width, height, keep, autoAdjust, byHeight);
    sendMessage(FILTERING, QStringLiteral("set input width"), width);
    setValue(QStringLiteral("inputWidth"), width);
    sendMessage(FILTERING, QStringLiteral("set input height"), height);
    setValue(QStringLiteral("inputHeight"), height);
    forceFFmpegForInput(stream);
    if (!keep) {
        if (!autoAdjust)
            return;
        const int cropWidth = getInt(QStringLiteral("cropWidth"));
        const int cropHeight = getInt(QStringLiteral("cropHeight"));
        if (byHeight && cropWidth > getInt(QStringLiteral("resizeWidth")))
            setValue(QStringLiteral("resizeWidth"), cropWidth);
        else if (cropHeight > getInt(QStringLiteral("resizeHeight")))
            setValue(QStringLiteral("resizeHeight"), cropHeight);
    }
    // The second pass is needed because inputWidth and inputHeight have changed since the first
    // one, and the resize values may have been raised to the crop size. It sets the leading side
    // again, now on top of the new input size.
    if (autoAdjust)
        adjustResizeToInput(width, height, keep, autoAdjust, byHeight);
}

// Opens the size limits and then sets one side of the resize from the input. That side is the one
// not named by autoAdjustHeightOrWidthValue: with "height" the width is set here and the height
// depends on it.
void FilteringModel::adjustResizeToInput(const QString &width, const QString &height, bool keep,
                                         bool autoAdjust, bool byHeight)
{
    sendMessage(FILTERING, QLatin1String("adjustResizeToInput(") + width + QLatin1String(", (") + height
                               + QLatin1Char(')'));
    // The ranges are widened before a size is written, so limits left by the previous input do not
    // apply to the new one. After a 640x480 input, for example, adjustCropToInput() has left crop
    // maxima of 640 and 480.
    setMinimum(QStringLiteral("resizeWidth"), 48);
    setMinimum(QStringLiteral("resizeHeight"), 48);
    setMaximum(QStringLiteral("resizeHeight"), 8196);
    setMaximum(QStringLiteral("resizeWidth"), 8196);
    setMinimum(QStringLiteral("cropWidth"), 48);
    setMinimum(QStringLiteral("cropHeight"), 48);
    setMaximum(QStringLiteral("cropWidth"), 8196);
    setMaximum(QStringLiteral("cropHeight"), 8196);
    setMinimum(QStringLiteral("expandWidth"), 48);
    setMinimum(QStringLiteral("expandHeight"), 48);
    setMaximum(QStringLiteral("expandWidth"), 8196);
    setMaximum(QStringLiteral("expandHeight"), 8196);
    const bool maxRes = getBool(QStringLiteral("maxResOnSourceChange"));
    const bool resizing = getBool(QStringLiteral("resizing"));
    sendMessage(FILTERING, QStringLiteral("resizing"), resizing);
    // With resizing off the resize fields mirror the crop size, and none of the automatic
    // adjustment below applies.
    if (!resizing) {
        setValue(QStringLiteral("resizeWidth"), getInt(QStringLiteral("cropWidth")));
        setValue(QStringLiteral("resizeHeight"), getInt(QStringLiteral("cropHeight")));
        return;
    }
    sendMessage(FILTERING, QStringLiteral("keepResize"), keep);
    sendMessage(FILTERING, QStringLiteral("maximizeResolution"), maxRes);
    sendMessage(FILTERING, QStringLiteral("autoAdjustHoW"), autoAdjust);
    // keepResize protects the chosen size, unless maxResOnSourceChange is on as well; then the
    // size is adjusted all the same.
    if (autoAdjust && (!keep || maxRes)) {
        if (byHeight)
            adjustResizeWidthToInput(maxRes, width);
        else
            adjustResizeHeightToInput(maxRes, height);
    }
}

void FilteringModel::adjustResizeWidthToInput(bool maxRes, const QString &width)
{
    adjustResizeSideToInput(true, maxRes, width);
}

void FilteringModel::adjustResizeHeightToInput(bool maxRes, const QString &height)
{
    adjustResizeSideToInput(false, maxRes, height);
}

// Sets one side of the resize from the input's size text; the two functions above differ only in
// the side they pass. A width of "1920" under a maximum of 8196 meets neither branch below and is
// written as it is.
void FilteringModel::adjustResizeSideToInput(bool widthSide, bool maxRes, const QString &size)
{
    const QString field = widthSide ? QStringLiteral("resizeWidth") : QStringLiteral("resizeHeight");
    const int maximum = static_cast<int>(getMaximum(field));
    const int value = sizeOf(size);
    int newValue = value;
    // 8196 is the wide open limit that adjustResizeToInput() sets, not a wanted size, so it is not
    // used as a target for maximising.
    if (maxRes && maximum > value && maximum != 8196) {
        newValue = maximum;
        if (widthSide)
            sendMessage(FILTERING, QLatin1String("Adjusting newValue ") + size + QLatin1String(" to max"), maximum);
    } else if (maximum < value) {
        if (widthSide)
            sendMessage(FILTERING,
                        QLatin1String("Adjusting maxValue ") + QString::number(maximum) + QLatin1String(" to newValue"),
                        value);
        // The limit has to be raised before the value is written further down, so that the value
        // lies within the range. An input width of 10000 lifts a maximum of 8196 to 10000.
        setMaximum(field, value);
    }
    sendMessage(FILTERING, widthSide ? QStringLiteral("Adjusting resizeWidth to") : QStringLiteral("Adjusting resizeHeight to "),
                newValue);
    setValue(field, newValue);
    if (!maxRes)
        return;
    // Toggling both switches makes the crop and resize rules recompute the
    // dependent side; both end as they were.
    setValue(QStringLiteral("maxResOnSourceChange"), false);
    // This ends as it began only because adjustResizeToInput() asks for the width side when the
    // setting is "height" and for the height side otherwise. A call with the other pairing would
    // leave the user's setting reversed.
    setValue(QStringLiteral("autoAdjustHeightOrWidthValue"), widthSide ? tr("width") : tr("height"));
    setValue(QStringLiteral("maxResOnSourceChange"), true);
    setValue(QStringLiteral("autoAdjustHeightOrWidthValue"), widthSide ? tr("height") : tr("width"));
}

// Decides from the stream's format and the end of the input path whether ffmpeg must decode this
// input. The first matching rule supplies the reason.
void FilteringModel::forceFFmpegForInput(StreamNode *stream)
{
    const QString format = stream->getValue(QStringLiteral("Format")).trimmed();
    const QString path = stream->input();
    // Serves as the message and as the flag: a text that stays empty means that no rule matched.
    QString reason;
    if (format.contains(QLatin1String("dvsd"), Qt::CaseInsensitive))
        reason = QStringLiteral("forcing ffmpeg for dvsd video!");
    else if (format.contains(QLatin1String("dvvideo"), Qt::CaseInsensitive))
        reason = QStringLiteral("forcing ffmpeg for dvvideo!");
    else if (format == QLatin1String("rawvideo") && path.endsWith(QLatin1String("mtv"), Qt::CaseInsensitive))
        reason = QStringLiteral("forcing ffmpeg for rawvideo + mtv!");
    else if (path.endsWith(QLatin1String("swf"), Qt::CaseInsensitive))
        reason = QStringLiteral("forcing ffmpeg for swf input!");
    if (!reason.isEmpty())
        sendMessage(FILTERING, reason);
    // Written for every input, also with false, so that a forced decoder does not carry over from
    // the previous input.
    setValue(QStringLiteral("enforceFFmpegAsDecoder"), !reason.isEmpty());
    if (!reason.isEmpty())
        sendMessage(LOG, tr("Disabling denoise, sharpen,.. since only ffmpeg supports this format"));
}

// Limits the crop to the input size and drops a crop that does not fit. With a crop of 1920x1080
// and an input of 1280x720, cropLarger is true; comparing after the limits were lowered would find
// 1280x720 and miss it.
void FilteringModel::adjustCropToInput(const QString &width, const QString &height)
{
    sendMessage(FILTERING, QStringLiteral("adjusting crop to input,.."));
    // Whether the crop exceeds the input is decided on the crop as it was:
    // lowering the maxima below clamps the crop to the input size.
    const bool cropLarger = getInt(QStringLiteral("cropWidth")) > sizeOf(width)
        || getInt(QStringLiteral("cropHeight")) > sizeOf(height);
    setMaximum(QStringLiteral("cropWidth"), sizeOf(width));
    setMaximum(QStringLiteral("cropHeight"), sizeOf(height));
    // With autoCropSource on, an oversized crop does not switch cropping off here. Otherwise
    // cropping is turned off with a popup, because a crop merely clamped to the input would no
    // longer be the one the user chose.
    if (getBool(QStringLiteral("cropping")) && !getBool(QStringLiteral("autoCropSource")) && cropLarger) {
        setValue(QStringLiteral("cropping"), false);
        sendMessage(POPUP, tr("Disabled cropping since autocrop on source change is disabled ")
                               + tr("and crop resolution is greater than input resolution."));
    }
    // The switch is read again because the block above may just have turned it off. Without
    // cropping the crop fields hold the whole input, which is also the size that the resize fields
    // mirror.
    if (!getBool(QStringLiteral("cropping"))) {
        setValue(QStringLiteral("cropWidth"), width);
        setValue(QStringLiteral("cropHeight"), height);
    }
}

// Uses an analysis result stored in the stream if there is one, and otherwise asks for a new check
// by signal. A verdict from that check does not come back through this function.
void FilteringModel::checkInterlacingOfInput(StreamNode *stream)
{
    const QString name = getWholeFileName(stream->input());
    sendMessage(LOG, QLatin1Char(' ') + MessageText(tr("checking %1 for interlacing,...")).arg(name));
    const QString result = stream->getValue(QStringLiteral("interlacedAnalyseResult")).trimmed();
    if (!result.isEmpty()) {
        sendMessage(LOG, QLatin1String(" -> ") + tr("existing, result"), result);
        setValue(QStringLiteral("scanorder"), result);
        setValue(QStringLiteral("interlacedAnalyseResult"), result);
        return;
    }
    sendMessage(FILTERING, name.isEmpty() ? QStringLiteral(" -> starting analysis,...")
                                          : QLatin1String(" -> starting analysis of ") + name + QLatin1String(",..."));
    emit startInterlacedAnalyser();
}

void FilteringModel::adjustColorMatrixToInput(StreamNode *stream)
{
    const QString matrix = stream->getValue(QStringLiteral("Color Matrix")).trimmed();
    sendMessage(FILTERING, QStringLiteral("Input has Color Matrix"), matrix);
    // An input without a matrix entry is judged by its format name and size. An entry that is
    // present but not recognised is handled inside colorMatrixFromText(), which guesses from the
    // entry's own text instead of the format.
    const QString result = matrix.isEmpty() ? guessColorMatrix(stream, stream->getValue(QStringLiteral("Format")))
                                            : colorMatrixFromText(stream, matrix);
    sendMessage(FILTERING, QStringLiteral("Assuming input Color Matrix to be"), result);
    setValue(QStringLiteral("inputColorMatrix"), result);
    setValue(QStringLiteral("inputColorPrimes"), stream->getValue(QStringLiteral("Color Primes")));
    setValue(QStringLiteral("inputColorTransfer"), stream->getValue(QStringLiteral("Color Transfer")));
}

// Searches the stream's matrix text for known numbers and names, so spellings such as "BT.709" and
// "bt709" give the same result. A text that matches nothing is reported and then guessed.
QString FilteringModel::colorMatrixFromText(StreamNode *stream, const QString &matrix)
{
    // The entries are tried from first to last and the first hit wins, so a text naming both 601
    // and 170 gives bt601.
    static const struct
    {
        const char *text;
        Qt::CaseSensitivity sensitivity;
        const char *name;
    } tests[] = {
        {"601", Qt::CaseSensitive, "bt601"},    {"709", Qt::CaseSensitive, "bt709"},
        {"470", Qt::CaseSensitive, "bt470"},    {"FCC", Qt::CaseInsensitive, "fcc"},
        {"170", Qt::CaseSensitive, "smtp170m"}, {"240", Qt::CaseSensitive, "smtp240m"},
        {"GBR", Qt::CaseInsensitive, "gbr"},    {"YCgCo", Qt::CaseInsensitive, "ycgco"},
    };
    // BT.2020 comes in a constant and a non-constant luminance form.
    if (matrix.contains(QLatin1String("2020"))) {
        // "non-constant" also contains "constant", so the second test has to rule it out. A text
        // with 2020 alone names neither form and gives bt2020nc.
        const bool constant = matrix.contains(QLatin1String("constant"), Qt::CaseInsensitive)
            && !matrix.contains(QLatin1String("non"), Qt::CaseInsensitive);
        return constant ? QStringLiteral("bt2020c") : QStringLiteral("bt2020nc");
    }
    for (const auto &test : tests) {
        if (matrix.contains(QLatin1String(test.text), test.sensitivity))
            return QString::fromLatin1(test.name);
    }
    sendMessage(FILTERING, QStringLiteral("Unknown input color Matrix found"), matrix);
    return guessColorMatrix(stream, matrix);
}

// Last resort when the stream names no usable matrix. A format name containing MPEG-1 or MPEG-2
// decides by itself; for others the picture size does: 720x480 has 345600 pixels, below the limit
// of 414720, and gives bt601, while 1280x720 has 921600 and gives bt709.
QString FilteringModel::guessColorMatrix(StreamNode *stream, const QString &text)
{
    if (text.contains(QLatin1String("mpeg-1"), Qt::CaseInsensitive))
        return QStringLiteral("bt601");
    if (text.contains(QLatin1String("mpeg-2"), Qt::CaseInsensitive))
        return QStringLiteral("bt709");
    // The cast on the first factor makes the multiplication 64-bit, so large sizes do not overflow
    // an int. A missing or unreadable size counts as 0 and therefore leads to bt601.
    const qint64 pixels = static_cast<qint64>(sizeOf(stream->getValue(QStringLiteral("width"))))
        * sizeOf(stream->getValue(QStringLiteral("height")));
    return pixels >= 720 * 576 ? QStringLiteral("bt709") : QStringLiteral("bt601");
}

// Derives the output size from the last size-changing step that is switched on: letterbox before
// resize before crop, and the plain input size if none is. It has to run again whenever one of
// these switches or sizes, or the rotation, changes.
void FilteringModel::adjustOutputResolution()
{
    if (m_inputChangeRunning)
        return;
    sendMessage(FILTERING, QStringLiteral("adjusting output resolution,..."));
    int width = getInt(QStringLiteral("inputWidth"));
    int height = getInt(QStringLiteral("inputHeight"));
    sendMessage(FILTERING, QStringLiteral("inputWidth"), width);
    sendMessage(FILTERING, QStringLiteral("inputHeight"), height);
    sendMessage(FILTERING, QStringLiteral("get's adjusted to:"));
    // Holds the prefix of the size fields, not the name of the switch: "resizing" leads to
    // resizeWidth and resizeHeight. It stays empty when the input size is used.
    QString source;
    if (getBool(QStringLiteral("expand")))
        source = QStringLiteral("expand");
    else if (getBool(QStringLiteral("resizing")))
        source = QStringLiteral("resize");
    else if (getBool(QStringLiteral("cropping")))
        source = QStringLiteral("crop");
    if (!source.isEmpty()) {
        const QString widthField = source + QLatin1String("Width");
        const QString heightField = source + QLatin1String("Height");
        width = getInt(widthField);
        height = getInt(heightField);
        sendMessage(FILTERING, widthField, width);
        sendMessage(FILTERING, heightField, height);
    }
    // A quarter turn swaps the input or crop size; the resize and letterbox
    // sizes are already given in the output's orientation.
    const QString rotation = outputRotation(this);
    const bool quarterTurn = rotation == QLatin1String("90cw") || rotation == QLatin1String("90ccw");
    // An input of 1920x1080 turned by "90cw" gives 1080x1920, while a resize to 1280x720 stays
    // 1280x720. A half turn keeps width and height in place.
    if (quarterTurn && source != QLatin1String("expand") && source != QLatin1String("resize"))
        std::swap(width, height);
    sendMessage(FILTERING, QStringLiteral(" width"), width);
    sendMessage(FILTERING, QStringLiteral(" height"), height);
    setValue(QStringLiteral("outputWidth"), width);
    setValue(QStringLiteral("outputHeight"), height);
}

// ---------------------------------------------------------------------------
// Following other models

void FilteringModel::copyBool(const VidraxModel *model, const QString &from, const QString &to)
{
    setValue(to, model->getBool(from));
}

void FilteringModel::copyText(const VidraxModel *model, const QString &from, const QString &to)
{
    setValue(to, model->getString(from));
}

void FilteringModel::copyNumber(const VidraxModel *model, const QString &from, const QString &to)
{
    setValue(to, model->getDouble(from));
}

// For fields that the other model keeps as a time text and this one as seconds; copying the text
// itself would leave a value that cannot be used as a number.
void FilteringModel::copySeconds(const VidraxModel *model, const QString &from, const QString &to)
{
    setValue(to, timeStringToSeconds(model->getString(from)));
}

// Takes over the followed fields of another model in one go, whichever of them changed. The model
// is recognised by its object name alone, so renaming one elsewhere ends the link without a
// message; null and other names are ignored.
void FilteringModel::adjustToModel(const VidraxModel *other)
{
    if (!other)
        return;
    const QString name = other->objectName();
    if (name == QLatin1String("x264Model"))
        adjustToX264Model(other);
    else if (name == QLatin1String("xvidModel"))
        adjustToXvidModel(other);
    else if (name == QLatin1String("cudaH264Model"))
        adjustToCudaModel(other);
    else if (name == QLatin1String("MainTabModel"))
        adjustToMain(other);
    else if (name == QLatin1String("GlobalDataModel"))
        adjustToGlobal(other);
}

void FilteringModel::adjustToX264Model(const VidraxModel *model)
{
    copyBool(model, QStringLiteral("interlaced"), QStringLiteral("x264Interlaced"));
    adjustHardwareRestriction(model);
    copyText(model, QStringLiteral("pulldownValue"), QStringLiteral("x264PullDown"));
}

void FilteringModel::adjustToXvidModel(const VidraxModel *model)
{
    copyBool(model, QStringLiteral("xvidInterlaced"), QStringLiteral("xvidInterlaced"));
    copyText(model, QStringLiteral("resolutionRestriction"), QStringLiteral("XvidResolutionRestriction"));
}

void FilteringModel::adjustToCudaModel(const VidraxModel *model)
{
    copyBool(model, QStringLiteral("interlaced"), QStringLiteral("cudaInterlaced"));
    adjustHardwareRestriction(model);
}

void FilteringModel::adjustToMain(const VidraxModel *model)
{
    sendMessage(INTERNALS, QStringLiteral("FilteringModel::adjustToMain"));
    adjustHardwareRestriction(model);
    copySeconds(model, QStringLiteral("selectionStart"), QStringLiteral("selectionStartTime"));
    copySeconds(model, QStringLiteral("selectionEnd"), QStringLiteral("selectionEndTime"));
    copyNumber(model, QStringLiteral("cutStartTime"), QStringLiteral("cutStartTime"));
    copyNumber(model, QStringLiteral("cutEndTime"), QStringLiteral("cutEndTime"));
    // Kept the same as the handling of "input" in handleInputAndOptionChange(), so that a full
    // takeover and a single change give the same answer.
    setValue(QStringLiteral("MultiSource"), model->getString(QStringLiteral("input")).contains(kMultiSourceSeparator));
}

void FilteringModel::adjustToGlobal(const VidraxModel *model)
{
    copyText(model, QStringLiteral("mplayer"), QStringLiteral("pathToMPlayer"));
    copyBool(model, QStringLiteral("autoRunMPlayerIndexAnalysis"), QStringLiteral("autoRunMPlayerIndex"));
    copyBool(model, QStringLiteral("enableAvisynthForDVD"), QStringLiteral("enableAvisynthForDVD"));
    copyBool(model, QStringLiteral("appendAvisynthSkriptToComments"), QStringLiteral("appendAvisynthSkriptToComments"));
    copyBool(model, QStringLiteral("dvdNavInsteadOfDVD"), QStringLiteral("dvdNavInsteadOfDVD"));
}

// Works in two steps: it stores the sender's value in the field kept for that sender, then derives
// the restriction in force from the selected codec. A change in the x264 model while CUDA H.264 is
// selected is thus remembered and applies once the codec changes. With null or another model only
// the second step runs.
void FilteringModel::adjustHardwareRestriction(const VidraxModel *model)
{
    const QString name = model ? model->objectName() : QString();
    if (name == QLatin1String("MainTabModel"))
        copyText(model, QStringLiteral("videoHandling"), QStringLiteral("codec"));
    else if (name == QLatin1String("x264Model"))
        copyText(model, QStringLiteral("hardwareValue"), QStringLiteral("x264HardwareRestrictionValue"));
    else if (name == QLatin1String("cudaH264Model"))
        copyText(model, QStringLiteral("hardwareValue"), QStringLiteral("cudaHardwareRestrictionValue"));

    const QString codec = getString(QStringLiteral("codec"));
    // Codecs other than the two H.264 encoders have no hardware restriction, so this default
    // stands for them. Codec and restriction are display texts, hence the comparisons with
    // translated names.
    QString restriction = tr("unrestricted");
    if (codec == tr("x264"))
        restriction = getString(QStringLiteral("x264HardwareRestrictionValue"));
    else if (codec == tr("CUDA H.264"))
        restriction = getString(QStringLiteral("cudaHardwareRestrictionValue"));
    setValue(QStringLiteral("hardware_restriction"), restriction != tr("unrestricted"));
    setValue(QStringLiteral("hardware_value"), restriction);
}

// Offers each changed name to three handlers in turn; a handler returns true if the name is its
// own, which ends the search. Names that none of them knows are ignored.
void FilteringModel::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (changes.isEmpty() || !model)
        return;
    // A QSet has no defined order, so no handler may count on another change of the same batch
    // having been applied before it.
    for (const QString &name : changes) {
        if (handleEncoderLinkChange(model, name))
            continue;
        if (handleCutAndToolChange(model, name))
            continue;
        handleInputAndOptionChange(model, name);
    }
}

// Handles the names that come from the encoder settings, together with the frame count. True means
// the name was recognised, even if nothing was copied, so the later handlers do not see it.
bool FilteringModel::handleEncoderLinkChange(const VidraxModel *model, const QString &name)
{
    if (name == QLatin1String("hardwareRestriction") || name == QLatin1String("hardwareValue")
        || name == QLatin1String("videoHandling")) {
        // One path for three names: adjustHardwareRestriction() finds out from the model's object
        // name which value to fetch, so the name of the change is not needed.
        adjustHardwareRestriction(model);
    } else if (name == QLatin1String("xvidInterlaced")) {
        copyBool(model, name, QStringLiteral("xvidInterlaced"));
    } else if (name == QLatin1String("interlaced")) {
        // Taken from any model, acted on only for the two H.264 encoders.
        if (model->objectName() == QLatin1String("x264Model"))
            copyBool(model, name, QStringLiteral("x264Interlaced"));
        else if (model->objectName() == QLatin1String("cudaH264Model"))
            copyBool(model, name, QStringLiteral("cudaInterlaced"));
    } else if (name == QLatin1String("pulldownValue")) {
        copyText(model, name, QStringLiteral("x264PullDown"));
    } else if (name == QLatin1String("resolutionRestriction")) {
        copyText(model, name, QStringLiteral("XvidResolutionRestriction"));
    } else if (name == QLatin1String("frameCount")) {
        // The calculator is optional; without one a new frame count is accepted and has no effect
        // here.
        if (outputFrameRateCalculator())
            outputFrameRateCalculator()(this, 0);
    } else {
        return false;
    }
    return true;
}

// Follows the cut selection, the tool path and two global options. Several fields have another
// name in this model, such as cutSupport for cut, so a renamed field has to be changed here and in
// the matching adjustTo function.
bool FilteringModel::handleCutAndToolChange(const VidraxModel *model, const QString &name)
{
    if (name == QLatin1String("mplayer"))
        copyText(model, name, QStringLiteral("pathToMPlayer"));
    else if (name == QLatin1String("cutSupport"))
        copyBool(model, name, QStringLiteral("cut"));
    else if (name == QLatin1String("selectionStart"))
        copySeconds(model, name, QStringLiteral("selectionStartTime"));
    else if (name == QLatin1String("selectionEnd"))
        copySeconds(model, name, QStringLiteral("selectionEndTime"));
    else if (name == QLatin1String("cutStartTime") || name == QLatin1String("cutEndTime"))
        copySeconds(model, name, name);
    else if (name == QLatin1String("autoRunMPlayerIndexAnalysis"))
        copyBool(model, name, QStringLiteral("autoRunMPlayerIndex"));
    else if (name == QLatin1String("enableAvisynthForDVD"))
        copyBool(model, name, name);
    else
        return false;
    return true;
}

// Last handler in the chain. The three options have the same name in both models, so the name
// serves as source and target.
bool FilteringModel::handleInputAndOptionChange(const VidraxModel *model, const QString &name)
{
    if (name == QLatin1String("input"))
        setValue(QStringLiteral("MultiSource"), model->getString(name).contains(kMultiSourceSeparator));
    else if (name == QLatin1String("flipRGB") || name == QLatin1String("appendAvisynthSkriptToComments")
             || name == QLatin1String("dvdNavInsteadOfDVD"))
        copyBool(model, name, name);
    else
        return false;
    return true;
}
