#pragma once

#include "core/model/VidraxModel.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class StreamNode;
class VidraxModelService;

// Doubles a frame rate and its frame count for deinterlacing that outputs one
// frame per field: 30000/1001 becomes 60000/1001, 60000/1001 becomes
// 120000/1001, a rate of 0 becomes 60000/1001 (the count stays), any other
// rate doubles. Comparisons are exact.
void doubleFrameRateAndCount(int &frameCount, double &frameRate);

// The settings of every filter, deinterlacer, frame rate, colour, crop and
// resize value. It adapts itself to the current video stream of the input
// (setInputVideo) and mirrors a few values of the encoder, input-tab and
// program-wide models (adjustToModel, doUpdate).
class FilteringModel : public VidraxModel
{
    Q_OBJECT

public:
    // The logic services the model registers, in this order. They are
    // program-wide objects of the filtering, crop/resize and AviSynth areas,
    // which install them here before the model is built; a slot left empty
    // registers nothing.
    enum LogicService { CropAndResizeService, FilterService, AvisynthFilterService };
    static void installLogicService(LogicService slot, VidraxModelService *service);

    // Recomputes the output frame rate and frame count of the model (the
    // filter service's calculateOutputFrameRate); a frame rate of 0 means the
    // model's "framerate". Installed by the filter service's area.
    using OutputFrameRateCalculator = std::function<void(FilteringModel *model, double frameRate)>;
    static void installOutputFrameRateCalculator(OutputFrameRateCalculator calculator);

    FilteringModel(QObject *parent, bool avisynthAvailable);

    // The fields that describe the current input or are computed from it;
    // they are neither written to nor read from defaults and profiles. The
    // model holds them from construction, so no tab can shrink the list.
    static QStringList xmlExcludedFields();

    // Takes over the facts of the current video stream; null means the input
    // has no video stream.
    void setInputVideo(StreamNode *stream);

    // The turn the output picture gets, as a rotation choice ("90cw",
    // "90ccw", "180" or "off"): the turn the input's track asks for when
    // shown ("inputRotation", where the model has it), then the user's own
    // rotation ("rotateValue") on top of it.
    static QString outputRotation(const VidraxModel *model);

    bool autoCropRunning() const { return m_autoCropRunning; }
    void setAutoCropRunning(bool running) { m_autoCropRunning = running; }
    bool hasNoInput() const { return m_hasNoInput; }
    // True from construction and while setInputVideo runs; the crop and resize
    // rules leave the output size alone meanwhile.
    bool inputChangeRunning() const { return m_inputChangeRunning; }

    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

    void adjustToMain(const VidraxModel *model);
    void adjustToX264Model(const VidraxModel *model);
    void adjustToCudaModel(const VidraxModel *model);
    void adjustToXvidModel(const VidraxModel *model);
    void adjustToGlobal(const VidraxModel *model);
    void adjustHardwareRestriction(const VidraxModel *model);

    // Each takes one changed field name of another model and answers whether
    // it took it; doUpdate stops at the first that does.
    bool handleEncoderLinkChange(const VidraxModel *model, const QString &name);
    bool handleCutAndToolChange(const VidraxModel *model, const QString &name);
    bool handleInputAndOptionChange(const VidraxModel *model, const QString &name);

signals:
    void startInterlacedAnalyser();

private:
    // Adds every field of the field table, in table order.
    void init();

    void clearInputVideo();
    void adjustFramerateAndInterlacingToInput(StreamNode *stream);
    QString normalizeScanOrder(const QString &scanOrder);
    void adjustAspectToInput(StreamNode *stream);
    QString parFromVtsVideoData(const QString &videoData, const QString &aspect);
    void adjustMaxLetterBoxToInput(const QString &width, const QString &height);
    void adjustSizeToInput(StreamNode *stream, const QString &width, const QString &height);
    void adjustResizeToInput(const QString &width, const QString &height, bool keep, bool autoAdjust,
                             bool byHeight);
    void adjustResizeWidthToInput(bool maxRes, const QString &width);
    void adjustResizeHeightToInput(bool maxRes, const QString &height);
    void adjustResizeSideToInput(bool widthSide, bool maxRes, const QString &size);
    void forceFFmpegForInput(StreamNode *stream);
    void adjustCropToInput(const QString &width, const QString &height);
    void checkInterlacingOfInput(StreamNode *stream);
    void adjustColorMatrixToInput(StreamNode *stream);
    QString colorMatrixFromText(StreamNode *stream, const QString &matrix);
    QString guessColorMatrix(StreamNode *stream, const QString &text);
    void adjustOutputResolution();

    void copyBool(const VidraxModel *model, const QString &from, const QString &to);
    void copyText(const VidraxModel *model, const QString &from, const QString &to);
    void copyNumber(const VidraxModel *model, const QString &from, const QString &to);
    void copySeconds(const VidraxModel *model, const QString &from, const QString &to);

    bool m_avisynthAvailable;
    bool m_inputChangeRunning = true;
    bool m_autoCropRunning = false;
    bool m_hasNoInput = true;
};
