#pragma once

#include "core/model/VidraxModelService.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class VidraxModel;

// The crop and resize rules of FilteringModel: crop switch, sizes, offsets
// and edges, the input and output size, pixel aspect (input, output, forced
// PAR types), rotation, letterbox ("expand"), the only-resize conditions,
// the hardware restriction with its disc-compliant frames, and the automatic
// calculation of the resize side that follows the other.
//
// One process-wide object, registered by FilteringModel as the first of its
// services (install()). It keeps no state: every rule reads the model and
// writes back through setValue/setEnabled/doSet, which run all services again,
// nested, before the rule's next step. The order of the writes inside a rule
// is part of its behaviour.
//
// Sizes range over 48..8196; a size of exactly 48 means "not known yet" and
// the calculations skip or fall back on it. A calculation that cannot give a
// result answers an empty resolution text, and callers then write nothing.
//
// The rules are grouped by topic; each group lives in the source file named.
class CropAndResizeInternalLogicService : public VidraxModelService
{
public:
    CropAndResizeInternalLogicService();
    ~CropAndResizeInternalLogicService() override;

    static CropAndResizeInternalLogicService *instance();
    // Makes every FilteringModel built afterwards register this service first.
    static void install();

    // The pixel-aspect presets in their display order, without "Custom".
    static QStringList parTypes();
    // "a:b" of a preset; empty for "Custom" and unknown texts.
    static QString parOfParTyp(const QString &parTyp);

    // --- field dispatch and crop rules (CropRulesDispatch.cpp, CropRules.cpp) ---
    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

    void inputWidthChanged(VidraxModel *model, int width);
    void inputHeightChanged(VidraxModel *model, int height);
    void adjustCropWidthToInputWidth(VidraxModel *model, int width);
    void adjustCropHeightToInputHeight(VidraxModel *model, int height);
    void updateMinResolution(VidraxModel *model);
    void croppingChanged(VidraxModel *model, bool on);
    void cropWidthChanged(VidraxModel *model, int width);
    void cropHeightChanged(VidraxModel *model, int height);
    void cropXposChanged(VidraxModel *model, int x);
    void cropYposChanged(VidraxModel *model, int y);
    void cropLeftChanged(VidraxModel *model, int left);
    void cropRightChanged(VidraxModel *model, int right);
    void cropTopChanged(VidraxModel *model, int top);
    void cropBottomChanged(VidraxModel *model, int bottom);
    void cropStyleValueChanged(VidraxModel *model, const QString &style);
    void autoCropSourceChanged(VidraxModel *model, bool on);
    void autoCropClassicScanChanged(VidraxModel *model, bool on);

    // --- arithmetic (ResolutionArithmetic.cpp) ---
    QString calculateResolution(VidraxModel *model, bool adjustHeight, double targetWidth, double targetHeight,
                                double inputPar, double outputPar);
    void preliminaryResolution(bool adjustHeight, int &side, double &targetWidth, double &targetHeight,
                               double cropWidth, double cropHeight, double resizeMult, double parMult,
                               bool evenGiven);
    int resizeMod(const VidraxModel *model);
    static void roundToMod(int &side, int mod, bool allowDown);
    void snapToLetterbox(VidraxModel *model, bool loading, bool adjustHeight, int &side, int mod,
                         bool &allowDown);
    QString calcWidthHeightForAutoAdjust(VidraxModel *model, bool adjustHeight, double targetWidth,
                                         double targetHeight);
    QString calcWidthHeightForAutoAdjust(VidraxModel *model, bool adjustHeight, double targetWidth,
                                         double targetHeight, int parW, int parH);
    void setOutputParForParTyp(VidraxModel *model, const QString &parTyp);
    QString suggestedOutputPar(const VidraxModel *model);
    static QString sdParForFrame(int width, int height, double fps);
    QString suggestedParTyp(const VidraxModel *model);
    void adjustOutputResolution(VidraxModel *model);
    void updateModChoices(VidraxModel *model);
    void updateCropResolution(VidraxModel *model);
    void updateCropToDarState(VidraxModel *model);
    bool checkApplyResizing(const VidraxModel *model);
    static bool matchesSizeCondition(int size, const QString &condition, int limit);

    // --- disc frames and letterbox (DiscFrames.cpp) ---
    bool letterboxForParTyp(VidraxModel *model, const QString &parTyp, int &letterboxWidth, int &letterboxHeight,
                            int width);
    static void limitToParPreset(double &targetWidth, double &targetHeight, double &outputPar,
                                 const QString &parTyp);
    void adjustLetterbox(VidraxModel *model, bool restricted, double targetWidth, int &letterboxWidth,
                         int &letterboxHeight, double &outputPar);
    QString calcWidthHeightForAutoAdjust(VidraxModel *model, bool adjustHeight, double targetWidth,
                                         double targetHeight, int letterboxWidth, int letterboxHeight,
                                         const QString &parTyp);
    bool fitToDiscPreset(VidraxModel *model, int &width, int &height, int &letterboxWidth, int &letterboxHeight,
                         bool &adjustHeight, const QString &parTyp);
    void fitToHdFrame(VidraxModel *model, int &width, int &height, int &letterboxWidth, int &letterboxHeight,
                      double aspect, bool &adjustHeight);
    static void fitToBluRay43Frame(int &width, int &height, int &letterboxWidth, int &letterboxHeight,
                                   double aspect, bool &adjustHeight);
    void adjustToDiscPreset(VidraxModel *model, QStringList &parts, int &width, int &height, int &letterboxWidth,
                            int &letterboxHeight, const QString &parTyp, bool &adjustHeight);
    void limitResizeToLetterbox(VidraxModel *model, int letterboxWidth, int letterboxHeight,
                                const QString &parTyp);
    void redoOnLetterboxViolation(VidraxModel *model, bool adjustHeight, int &width, int &height,
                                  int letterboxWidth, int letterboxHeight, int resizeWidth, int resizeHeight,
                                  const QString &parTyp, QStringList &parts);
    void snapToLetterboxByMod(VidraxModel *model, bool adjustHeight, int &width, int &height);

    // --- automatic output resolution (AutoResolution.cpp) ---
    void adjustResolutionForAutoAdjust(VidraxModel *model);
    void applyRestrictionState(VidraxModel *model, bool bluRayCompatible, bool cropToDar);
    void resetResolution(VidraxModel *model);
    QString autoAdjustedResolution(VidraxModel *model, bool adjustHeight);
    bool adjustHeightOrWidth(VidraxModel *model);

    // --- aspect ratio and hardware restriction rules (AspectRules.cpp) ---
    void inputParChanged(VidraxModel *model, bool on);
    void inputParTypChanged(VidraxModel *model);
    void inputAspectRatioChanged(VidraxModel *model, const QString &par);
    void inputParWChanged(VidraxModel *model, int w);
    void inputParHChanged(VidraxModel *model, int h);
    void outputParWChanged(VidraxModel *model, int w);
    void outputParHChanged(VidraxModel *model, int h);
    void forceOutputParChanged(VidraxModel *model, bool on);
    void forceOutputParValueChanged(VidraxModel *model, const QString &parTyp);
    void hardwareRestrictionChanged(VidraxModel *model, bool on);
    void hardwareValueChanged(VidraxModel *model, const QString &value);
    void avcCodecChanged(VidraxModel *model, bool on);
    void cropToDarChanged(VidraxModel *model, bool on);
    void updateForceOutputParChoices(VidraxModel *model);
    void updateOutputParEnabling(VidraxModel *model);
    void updateOnlyResizeEnabling(VidraxModel *model, bool bluRay);
    void updateSourceChangeOptions(VidraxModel *model);
    void applyCropToDar(VidraxModel *model, bool on);

    // --- resize rules (ResizeRules.cpp) ---
    void resizingChanged(VidraxModel *model, bool on);
    void resizeWidthChanged(VidraxModel *model, int width);
    void resizeHeightChanged(VidraxModel *model, int height);
    void autoAdjustHeightOrWidthChanged(VidraxModel *model, bool on);
    void autoAdjustHeightOrWidthValueChanged(VidraxModel *model, const QString &mode);
    void autoAdjustHeightOrWidthModChanged(VidraxModel *model, const QString &mod);
    void onlyAutoResizeWidthChanged(VidraxModel *model, bool on);
    void onlyAutoResizeHeightChanged(VidraxModel *model, bool on);
    void onlyAutoResizeTargetChanged(VidraxModel *model);
    void rotateChanged(VidraxModel *model, bool on);
    void rotateValueChanged(VidraxModel *model, const QString &value);
    void inputRotationChanged(VidraxModel *model, int rotation);
    void maxResOnSourceChangeChanged(VidraxModel *model, bool on);
    void restrictResizeByCropChanged(VidraxModel *model, bool on);
    void multiSourceChanged(VidraxModel *model, bool on);
    void expandChanged(VidraxModel *model, bool on);
    void outputWidthChanged(VidraxModel *model, int width);
    void outputHeightChanged(VidraxModel *model, int height);

    // Shared conditions of the rules.
    static bool turned(const VidraxModel *model);
    static bool bluRayValue(const VidraxModel *model);
    static bool bluRayCompatible(const VidraxModel *model);
    static bool heightMode(const VidraxModel *model);
};
