#pragma once

#include "core/model/VidraxModelService.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>

class VidraxModel;

// The consistency rules of the filtering settings (FilteringModel): which
// deinterlacers are offered and which one the scan type calls for, which
// filter parameters are enabled, the output frame rate and frame count, the
// frame rates a disc restriction allows, the output colour matrix and the
// mencoder filter texts the filtering tab shows.
//
// One process-wide object, registered by FilteringModel only (install()). It
// keeps no state: every rule reads the model and writes back through
// setValue/setEnabled/doSet, which run this service again, nested, before the
// rule's next step. The order of the steps inside the rules is therefore part
// of their behaviour.
//
// The rules are grouped by topic; each group lives in the source file it names.
class FilterInternalLogicService : public VidraxModelService
{
public:
    FilterInternalLogicService();
    ~FilterInternalLogicService() override;

    static FilterInternalLogicService *instance();
    // Makes every FilteringModel built afterwards register this service and
    // lets it recompute the output frame rate when another model's frame
    // count changes. The program calls it once at start, before the model
    // exists.
    static void install();

    // The mencoder filter texts the labels show come from the call
    // generators, which live above this folder; the program hands them over.
    // Without them the labels stay empty.
    using FilterText = std::function<QString(const VidraxModel *)>;
    struct MencoderFilterTexts
    {
        FilterText denoise;
        FilterText sharpen;
        FilterText gradfun;
        FilterText color;
    };
    static void setMencoderFilterTexts(MencoderFilterTexts texts);
    static const MencoderFilterTexts &mencoderFilterTexts();

    // Field dispatch, AviSynth support, input type, menus (FilterRulesDispatch.cpp).
    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;
    // The one test whether AviSynth filtering applies to the input.
    static bool avisynthUsable(const VidraxModel *model);
    // False for a FilteringModel without video input (and any other model).
    static bool hasInput(const VidraxModel *model);
    void avisynthSupportChanged(VidraxModel *model, bool available);
    void inputTypeChanged(VidraxModel *model, const QString &type);
    void adjustFilterMenus(VidraxModel *model);

    // Deinterlacer list and settings (FilterRulesDeinterlacer.cpp).
    void adjustDeinterlacerList(VidraxModel *model);
    void dgvdecnvAvailabilityChanged(VidraxModel *model, bool available);
    void deinterlaceChanged(VidraxModel *model, bool on);
    void autoDeinterlaceChanged(VidraxModel *model, bool on);
    void deinterlacerChanged(VidraxModel *model);
    void telecideChanged(VidraxModel *model, bool on);
    void decimateChanged(VidraxModel *model, bool on);
    void decimateModeChanged(VidraxModel *model, int mode);
    void ivtcMethodChanged(VidraxModel *model, const QString &method);
    void tDeintEDeintChanged(VidraxModel *model, const QString &edeint);
    void tDeintModeChanged(VidraxModel *model, int mode);
    void dgdecDeinterlaceModeChanged(VidraxModel *model, int mode);

    // Scan type and automatic deinterlacer choice (FilterRulesScanType.cpp).
    void adjustScanType(VidraxModel *model);
    void scanOrderChanged(VidraxModel *model, const QString &scan);
    void adjustAutoDeinterlacer(VidraxModel *model);
    void handleTelecine(VidraxModel *model, QString &newDeinterlacer, bool &change);
    void handleSoftTelecine(VidraxModel *model, QString &newDeinterlacer, bool &change);
    void handleFieldBlended(VidraxModel *model, QString &newDeinterlacer, bool &change);
    void handleFieldBlendedNtscFromPal(VidraxModel *model, QString &newDeinterlacer, bool &change);
    void handleFieldBlendedPalFromNtsc(VidraxModel *model, QString &newDeinterlacer, bool &change);
    void handleMixed(VidraxModel *model, QString &newDeinterlacer, bool &change);
    void handleMixedOther(VidraxModel *model, QString &newDeinterlacer, bool &change);
    void handleInterlaced(VidraxModel *model, QString &newDeinterlacer, bool &change);

    // Output frame rate and frame count (FilterRulesFrameRate.cpp).
    void calculateOutputFrameRate(VidraxModel *model, double frameRate);
    void calculateOutputFrameRatePassthrough(VidraxModel *model, double frameRate);
    void adjustFramerateCountByChapterCut(VidraxModel *model, double &rate, int &count);
    void adjustFramerateAndCountByDeinterlacer(VidraxModel *model, double &rate, int &count);
    void adjustBySRestore(VidraxModel *model, double &rate, int &count);
    void adjustByFrameRateScaling(VidraxModel *model, double &rate, int &count, double deinterlacedRate);
    void adjustBySpeedChange(VidraxModel *model, double &rate);
    void adjustFrameCountByAvisynthTrim(VidraxModel *model, int &count);
    void setOutputFramecountLabel(VidraxModel *model, const QString &count);
    void setOutputFramerateLabel(VidraxModel *model, double rate);
    void framerateChanged(VidraxModel *model, double frameRate);
    void avsCustomTrimmingChanged(VidraxModel *model);
    void avsCutSupportChanged(VidraxModel *model, bool on);
    void adjustSpeedSettings(VidraxModel *model);
    // Frames kept by trim ranges "first-last#first-last..." (both ends kept);
    // -1 when the text is no such list of ordered, non-overlapping ranges.
    static int framesInTrimRanges(const QString &ranges);

    // Frame-rate targets and disc restrictions (FilterRulesFrameRateTargets.cpp).
    void codecChanged(VidraxModel *model);
    void x264PullDownChanged(VidraxModel *model, const QString &pulldown);
    void adjustScaleFramerateElements(VidraxModel *model);
    void hardwareRestrictionChanged(VidraxModel *model, bool on);
    void hardwareValueChanged(VidraxModel *model, const QString &device);
    void ignoreHardwareRestrictionChanged(VidraxModel *model, bool on);
    void scaledFramerateChanged(VidraxModel *model, bool on);
    void scaleFramerateValueChanged(VidraxModel *model, const QString &target);
    void allowAVCCHDFrameratesChanged(VidraxModel *model, bool on);
    void avcCodecChanged(VidraxModel *model, bool on);

    // Colour matrix, post-processing and mencoder filters (FilterRulesColorAndPostprocessing.cpp).
    void adjustOutputColorMatrix(VidraxModel *model);
    void useColorMatrixChanged(VidraxModel *model, bool on);
    void adjustDenoisePreset(VidraxModel *model);
    void enforceFFmpegAsDecoderChanged(VidraxModel *model, bool on);
    // True when the field is one of the post-processing and mencoder filter
    // fields; runs its rule.
    bool handlePostprocessingChange(VidraxModel *model, const QString &field, const QVariant &value);

private:
    static bool isOneOf(const QString &field, std::initializer_list<const char *> names);
    bool handleDeinterlacingChange(VidraxModel *model, const QString &field, const QVariant &value);
    bool handleFrameRateChange(VidraxModel *model, const QString &field, const QVariant &value);
    bool handleRestrictionChange(VidraxModel *model, const QString &field, const QVariant &value);
    void adjustRestrictionSwitches(VidraxModel *model, bool disc);
    // The field-blended conversions; palSource: NTSC video made from PAL.
    void restoreBlendedFields(VidraxModel *model, bool palSource, QString &newDeinterlacer, bool &change);
    bool handleOtherChange(VidraxModel *model, const QString &field, const QVariant &value);
    void setEnabledAll(VidraxModel *model, std::initializer_list<const char *> fields, bool enabled);
    void setElements(VidraxModel *model, const QString &field, const QStringList &elements);
};
