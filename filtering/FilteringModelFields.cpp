// The field table of FilteringModel: every field with its kind, initial value,
// limits or choices and enabled state, in the order the fields are added.

#include "filtering/FilteringModel.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxField.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"

#include <QByteArray>
#include <QCoreApplication>

namespace {

// Decides which add call of the model addRow makes for a row, and with it which columns are read.
// Text uses text and textTranslated, Bool uses value, Int and Double use value, minimum, maximum
// and stepping, and List uses text, choices, elements and the list switches. A column that does
// not belong to the kind is ignored without notice, so a minimum on a Bool row has no effect. A
// new kind also needs a case in addRow: the switch there has no default and would add no field for
// it.
enum class Kind : quint8 { Text, Bool, Int, Double, List };

// Where a list field takes its choices from.
enum class Choices : quint8 {
    // The texts are cut at each bar and there is no escape for it, so a choice cannot contain a
    // bar itself. Blanks next to a bar are not trimmed and become part of the choice.
    Own,               // the row's own texts, separated by "|"
    // Keeps a shared list in one place: "fft3dBlockHeight" takes the eight sizes of
    // "fft3dBlockWidth", so a size added to the width row appears in both fields. The list is read
    // back from the model and not from the table, so it arrives already translated if the earlier
    // row was translated.
    SameAs,            // the choices of the earlier field the row names
    // The default of such a row has to be spelled exactly as the vocabulary spells it, because it
    // is handed over untranslated and nothing here checks that the vocabulary contains it.
    DeinterlacerNames, // the program-wide vocabularies, as written
    ScanTypes,
    FrameRateNames,
    // The one source for which the list value in the row is not used: addListRow starts the field
    // with the first group after sorting.
    FilterResetGroups, // the group names of the filter reset table, sorted
};
using SharedList = Choices;

// Gives the last argument of a row a name. In flag("cropToDar", false, Disabled) the first false
// is the value and the second the enabled state; two bare false arguments would be easy to swap or
// misread.
constexpr bool Disabled = false;

// One row of the table. Only rows whose values differ without AviSynth carry
// the "without" columns.
struct FieldRow {
    // Has no default, like the key below, so that each factory function has to supply both. The
    // other columns start with neutral values and are filled only where the kind needs them.
    Kind kind;
    // The name under which the field is found in the model, by choicesOf here and by code that
    // looks fields up by key. It is an identifier and not a label, so it is never translated, and
    // changing its spelling means changing each lookup too. It is read as Latin-1, which is why
    // keys should stay plain ASCII.
    const char *key;
    // Points to a string literal, as do the other text columns. Literals live as long as the
    // program, so the table owns nothing and can be built at compile time.
    const char *text = "";     // text value, list value
    // One double column serves three kinds. A double holds whole numbers exactly up to 2 to the
    // power of 53, and the largest integer in the table is 20736000, so the cast back to int in
    // addRow loses nothing.
    double value = 0;          // bool (0 or 1), int and double value
    // The limits have no second set for running without AviSynth, so both initial values of a row
    // must fit the same range: "customDeinterlacerStack" starts at 5 or at 0, and both lie within
    // 0 to 10.
    double minimum = 0;
    double maximum = 0;
    // For an Int row the step is cut to a whole number in addRow, so 0.5 would turn into 0. The
    // integer() factory rules this out by taking an int.
    double stepping = 1;
    Choices choices = Choices::Own;
    const char *elements = ""; // own choices, or the key of the field whose choices are shared
    // The state used when AviSynth is available; without it addRow reads enabledWithoutAvisynth
    // instead. The factories write the same state into both columns. Setting this one alone would
    // leave a disabled row enabled without AviSynth, because the other column defaults to true.
    bool enabled = true;
    // Own choices and the list value pass through the translation, text
    // values are taken as written; these switch that.
    bool choicesAsWritten = false;
    // Off by default, the reverse of list rows, which are translated unless choicesAsWritten is
    // set. So "outputPar" starts with the literal 1:1, while "cropStyle" starts with the
    // translation of "Crop style:".
    bool textTranslated = false;
    // Leaves the field out of the model altogether instead of disabling it, so a lookup by its key
    // finds no field when AviSynth is unavailable.
    bool addedOnlyWithAvisynth = false;
    // Null means that the list value is the same with and without AviSynth. It is read for list
    // rows; a text row uses its text column in both cases.
    const char *textWithoutAvisynth = nullptr;
    // A separate switch is needed because no number can stand for "not set": 0 is itself a
    // replacement value, as in "avisynthPreviewStack", which starts at 1 with AviSynth and at 0
    // without it.
    bool valueDiffersWithoutAvisynth = false;
    double valueWithoutAvisynth = 0;
    // Takes the place of the enabled column and is not combined with it, so a row can be enabled
    // in one case and disabled in the other, in either direction.
    bool enabledWithoutAvisynth = true;
    // Choices [first, first + count) exist only with AviSynth.
    int avisynthChoicesFirst = 0;
    // A count of 0 means that no choice depends on AviSynth and makes addListRow skip the removal,
    // whatever the first index says.
    int avisynthChoicesCount = 0;

    // Like the modifiers that follow, this returns a changed copy and leaves the original row as
    // it was. That lets calls be chained behind a factory inside the constexpr table, and it means
    // that a call whose result is dropped does nothing. It matters for text rows only, since list
    // rows have their own switch.
    constexpr FieldRow translated() const
    {
        FieldRow row = *this;
        row.textTranslated = true;
        return row;
    }
    // For choices that are values more than words, such as the block sizes "4|8|16" or the method
    // names of "deenMethod". On a row made with choiceAs it affects just the initial value,
    // because the list comes from the earlier field. Such a row therefore has to carry the same
    // setting as the row it names, or its initial text could differ from the shared choices; the
    // rows that share "fft3dBlockWidth" are all marked like it.
    constexpr FieldRow asWritten() const
    {
        FieldRow row = *this;
        row.choicesAsWritten = true;
        return row;
    }
    // Used for "avisynthStackElements" and "avisynthStack". A row marked this way should not be
    // named by a choiceAs row that is added in both cases: without AviSynth that row would find no
    // earlier field and end up with an empty list.
    constexpr FieldRow onlyWithAvisynth() const
    {
        FieldRow row = *this;
        row.addedOnlyWithAvisynth = true;
        return row;
    }
    // Works for flags and numbers alike, as they share the value column. For flag("avisynth",
    // true).withoutAvisynthValue(false) the false is converted to 0, and addRow turns that back
    // into false. The limits stay as they are, so the replacement has to lie between them.
    constexpr FieldRow withoutAvisynthValue(double without) const
    {
        FieldRow row = *this;
        row.valueDiffersWithoutAvisynth = true;
        row.valueWithoutAvisynth = without;
        return row;
    }
    // Needed where the normal default is itself a choice that requires AviSynth. "deinterlacer"
    // starts with "QTGMC (Avisynth)", and without AviSynth with "Yadif - fast". The replacement
    // goes through the same translation rule as the normal value, and it should name a choice that
    // avisynthElements does not remove.
    constexpr FieldRow withoutAvisynthChoice(const char *without) const
    {
        FieldRow row = *this;
        row.textWithoutAvisynth = without;
        return row;
    }
    // Changes only the state that applies without AviSynth. "avsCutSupport" is thus enabled when
    // AviSynth is available and disabled otherwise, while its value is false in both cases. The
    // factory has already copied its own enabled argument into this column, so the call overrides
    // that copy.
    constexpr FieldRow disabledWithoutAvisynth() const
    {
        FieldRow row = *this;
        row.enabledWithoutAvisynth = false;
        return row;
    }
    // Marks choices by position, counted from 0. For "filterMenus" the pair 4, 1 means the fifth
    // choice, "Avisynth", which leaves four without AviSynth. For "deinterlacer" the pair 11, 8
    // covers positions 11 to 18 of the program-wide list. Inserting, removing or reordering
    // choices before or inside the range shifts what it covers, so the numbers have to be adjusted
    // together with the list.
    constexpr FieldRow avisynthElements(int first, int count) const
    {
        FieldRow row = *this;
        row.avisynthChoicesFirst = first;
        row.avisynthChoicesCount = count;
        return row;
    }
};

// Sets the kind and key by aggregate initialisation, lets the remaining columns take their
// defaults and then overwrites the ones it needs. The order of kind and key at the top of FieldRow
// is therefore part of the contract. The enabled state goes into both columns, so a row differs
// without AviSynth only where a modifier says so.
constexpr FieldRow text(const char *key, const char *value, bool enabled = true)
{
    FieldRow row{Kind::Text, key};
    row.text = value;
    row.enabled = enabled;
    row.enabledWithoutAvisynth = enabled;
    return row;
}

// Stores the switch as 1 or 0 in the numeric column, which lets withoutAvisynthValue serve flags
// too. addRow compares the number with 0 to get the bool back.
constexpr FieldRow flag(const char *key, bool value, bool enabled = true)
{
    FieldRow row{Kind::Bool, key};
    row.value = value ? 1 : 0;
    row.enabled = enabled;
    row.enabledWithoutAvisynth = enabled;
    return row;
}

// The common body of integer() and real(). The kind is passed through because the numbers alone do
// not show it: a range such as 0 to 100 appears in the table for both kinds, and the kind decides
// whether addRow casts to int or hands the doubles on. The enabled argument has no default here,
// since both callers always pass one.
constexpr FieldRow range(Kind kind, const char *key, double value, double minimum, double maximum, double stepping,
                         bool enabled)
{
    FieldRow row{kind, key};
    row.value = value;
    row.minimum = minimum;
    row.maximum = maximum;
    row.stepping = stepping;
    row.enabled = enabled;
    row.enabledWithoutAvisynth = enabled;
    return row;
}

// Takes int arguments, so a fraction is cut when the row is built and not later in addRow. In
// integer("cropTop", 0, 0, 4048, 2, Disabled) the numbers are value, minimum, maximum and step, in
// that order; value and minimum are often equal, which makes a swap hard to spot.
constexpr FieldRow integer(const char *key, int value, int minimum, int maximum, int stepping, bool enabled = true)
{
    return range(Kind::Int, key, value, minimum, maximum, stepping, enabled);
}

// Same argument order as integer(), but fractions survive up to the field: real("sharpenStrength",
// 0, -1.5, 1.5, 0.01, Disabled) starts at 0 and moves in hundredths between -1.5 and 1.5. Whole
// numbers such as the 0 to 86400 of the cut times may be written without a decimal point.
constexpr FieldRow real(const char *key, double value, double minimum, double maximum, double stepping,
                        bool enabled = true)
{
    return range(Kind::Double, key, value, minimum, maximum, stepping, enabled);
}

// The common body of the three list factories below. It does not check that the value is among the
// choices, and it cannot, because for the shared lists these are known only at run time. The
// meaning of elements depends on the choices argument, so the factories exist to keep the two
// consistent; rows should use them and not call this directly.
constexpr FieldRow listRow(const char *key, const char *value, Choices choices, const char *elements, bool enabled)
{
    FieldRow row{Kind::List, key};
    row.text = value;
    row.choices = choices;
    row.elements = elements;
    row.enabled = enabled;
    row.enabledWithoutAvisynth = enabled;
    return row;
}

// The value has to repeat one of the texts in elements letter for letter. Both then pass through
// the same translation and come out equal. In choice("rotateValue", "off", "90cw|90ccw|180|off",
// Disabled) the default is the last choice, so it need not come first.
constexpr FieldRow choice(const char *key, const char *value, const char *elements, bool enabled = true)
{
    return listRow(key, value, Choices::Own, elements, enabled);
}

// The field named by sameAs must stand earlier in the table, since its list is fetched from the
// model while the rows are being added. "autoAdjustHeightOrWidthMod" and "warnCropModValue" both
// name "autoCropMod" and so offer 2, 4, 8, 16 and 32. Moving such a row above the one it names
// would give it an empty list. Only the choices are shared; the value and the enabled state belong
// to the row.
constexpr FieldRow choiceAs(const char *key, const char *value, const char *sameAs, bool enabled = true)
{
    return listRow(key, value, Choices::SameAs, sameAs, enabled);
}

// Leaves elements unused, because choicesOf does not read that column for the program-wide lists.
// The list argument is meant to be one of those: Own or SameAs would compile as well, SharedList
// being just another name for Choices, but they need the elements that this function does not
// take.
constexpr FieldRow choiceOf(const char *key, const char *value, SharedList list, bool enabled = true)
{
    return listRow(key, value, list, "", enabled);
}

// clang-format off
constexpr FieldRow kFieldTable[] = {
    // Deinterlacing switch and AviSynth availability
    flag("deinterlace", false),
    choiceOf("deinterlacer", "QTGMC (Avisynth)", SharedList::DeinterlacerNames)
        .withoutAvisynthChoice("Yadif - fast")
        .avisynthElements(11, 8),
    flag("avisynth", true).withoutAvisynthValue(false),
    flag("autoDeinterlace", true),

    // Player-side sharpening and denoising (filters of the mplayer/ffmpeg filter chain)
    flag("sharpen", false),
    real("sharpenStrength", 0, -1.5, 1.5, 0.01, Disabled),
    choice("sharpenRadius", "small (3x3)", "small (3x3)|medium (7x7)|large (13x11)", Disabled),
    flag("denoise", false),
    choice("denoiser", "denoise3D - fast", "denoise3D - fast|hqdn3D - slow", Disabled),
    integer("denoisePar1", 0, 0, 127, 1, Disabled),
    integer("denoisePar2", 0, 0, 127, 1, Disabled),
    integer("denoisePar3", 0, 0, 127, 1, Disabled),
    integer("denoisePar4", 0, 0, 127, 1, Disabled),
    choice("denoisePresets", "custom", "custom|light|medium|strong", Disabled),

    // Frame-rate scaling, speed change and the overrides of the device frame-rate limits
    flag("scaleFramerate", false),
    choiceOf("scaleFramerateValue", "10 fps", SharedList::FrameRateNames, Disabled),
    flag("changeSpeed", false),
    choiceOf("changeSpeedValue", "10 fps", SharedList::FrameRateNames, Disabled),
    flag("ignoreHardwareRestriction", false, Disabled),
    flag("allowAVCCHDFramerates", false, Disabled),

    // Input size and crop (sizes and offsets in pixels)
    integer("inputWidth", 48, 48, 8196, 2, Disabled),
    integer("inputHeight", 48, 48, 8196, 2, Disabled),
    flag("autoCrop", false),
    flag("autoCropSource", false),
    flag("cropping", false),
    text("croppingGroup", ""),
    text("cropStyle", "Crop style:").translated(),
    choice("cropStyleValue", "Mplayer", "Mplayer|Avisynth"),
    integer("cropView", 0, 0, 1, 1),
    integer("cropWidth", 48, 48, 8196, 1, Disabled),
    integer("cropHeight", 48, 48, 8196, 1, Disabled),
    integer("cropXpos", 0, 0, 4048, 1, Disabled),
    integer("cropYpos", 0, 0, 4048, 1, Disabled),
    integer("cropTop", 0, 0, 4048, 2, Disabled),
    integer("cropBottom", 0, 0, 4048, 2, Disabled),
    integer("cropRight", 0, 0, 4048, 2, Disabled),
    integer("cropLeft", 0, 0, 4048, 2, Disabled),
    choice("autoCropMod", "2", "2|4|8|16|32"),
    integer("autoCropThreshold", 24, 0, 256, 1, Disabled),

    // Resize
    flag("resizing", false),
    integer("resizeWidth", 48, 48, 8196, 1, Disabled),
    integer("resizeHeight", 48, 48, 8196, 1, Disabled),
    flag("flipHeightAndWidth", false),
    flag("autoAdjustHeightOrWidth", true, Disabled),
    choice("autoAdjustHeightOrWidthValue", "height", "height|width"),
    choiceAs("autoAdjustHeightOrWidthMod", "2", "autoCropMod"),
    choice("resizer", "10 - bicubic spline", "1 - bilinear|2 - bicubic|3 - experimental|4 - nearest neighbour|"
           "5 - area|6 - luma bicubic, chroma bilinear|7 - gauss|8 - sinc|9 - lanczos|10 - bicubic spline"),
    text("resizingGroup", "", Disabled),

    // Scan order and pixel aspect ratio (width and height of the aspect as two integers)
    choiceOf("scanorder", "progressive", SharedList::ScanTypes, Disabled),
    flag("keepResize", false),
    flag("cropToDar", false, Disabled),
    integer("inputParW", 1, 1, 8000, 1),
    integer("inputParH", 1, 1, 8000, 1),
    flag("inputPar", false),
    choice("inputParTyp", "manual", "manual|generic|ITU 601|MPEG-4", Disabled),
    flag("forceOutputPar", false),
    choice("forceOutputParValue", "Custom", "Custom|Square Pixel (1:1)|MP4 PAL 4:3 (12/11)|MP4 NTSC 4:3 (10/11)|"
           "MP4 PAL 16:9  (16/11)|MP4 NTSC 16:9 (40/33)|MPEG-2 PAL 4:3 (16/15)|MPEG-2 NTSC 4:3 (8/9)|"
           "MPEG-2 PAL 16:9  (64/45)|MPEG-2 NTSC 16:9 (32/27)|Blu-ray 4:3 (4/3)", Disabled),
    integer("outputParW", 1, 1, 8000, 1, Disabled),
    integer("outputParH", 1, 1, 8000, 1, Disabled),
    text("outputPar", "1:1", Disabled),

    // Letterbox expansion, output size and frame rates (frames per second)
    text("expandGroup", "", Disabled),
    flag("expand", false),
    integer("expandWidth", 48, 48, 8196, 2),
    integer("expandHeight", 48, 48, 8196, 2),
    integer("outputWidth", 48, 48, 8196, 2, Disabled),
    integer("outputHeight", 48, 48, 8196, 2, Disabled),
    real("framerate", 25, 1, 120, 0.1),
    real("deinterlaceFramerate", 25, 1, 120, 0.1),

    // Output restrictions, decoder choice and the values that other areas copy into this model
    flag("hardware_restriction", false),
    choice("hardware_value", "unrestricted", "unrestricted|DXVA|Blu-ray/AVCHD", Disabled),
    integer("videoRestrictions", 0, 0, 1, 1),
    text("inputAspectRatio", "0"),
    flag("avcCodec", true),
    integer("outputFramecount", 0, 0, 20736000, 1),
    real("outputFramerate", 25, 1, 120, 0.1),
    flag("enforceFFmpegAsDecoder", false),
    flag("denoiseLabel", false, Disabled),
    flag("outputInterlaced", false),
    flag("maxResOnSourceChange", false),
    flag("maxLetterBoxOnSourceChange", false),
    choice("x264PullDown", "euro", "22|32|64|double|triple|euro|off"),
    flag("telecine", false),
    text("outputFramerateLabel", "?", Disabled).translated(),
    text("outputFramecountLabel", "?", Disabled).translated(),
    text("inputFramecountLabel", "?", Disabled).translated(),
    text("codec", "x264", Disabled),
    text("XvidResolutionRestriction", "8196x8196", Disabled),
    flag("xvidInterlaced", false),
    flag("x264Interlaced", false),
    flag("cudaInterlaced", false),

    // Player-side colour adjustment (gamma, contrast, brightness, saturation, per-channel gamma and gamma weight)
    flag("colorMod", false),
    real("gammaValue", 1, 0.1, 10, 0.01, Disabled),
    real("contrastValue", 1, -2, 2, 0.01, Disabled),
    real("brightnessValue", 0, -1, 1, 0.01, Disabled),
    real("saturationValue", 1, 0, 3, 0.01, Disabled),
    real("redGammaValue", 1, 0.1, 10, 0.01, Disabled),
    real("greenGammaValue", 1, 0.1, 10, 0.01, Disabled),
    real("blueGammaValue", 1, 0.1, 10, 0.01, Disabled),
    real("gammaWeightValue", 1, 0, 1, 0.01, Disabled),

    // Player path, cut and selection times in seconds, crop preview size, rotation and the main/misc view switch
    text("pathToMPlayer", ""),
    flag("cropPreview", false, Disabled),
    flag("cut", false),
    real("selectionStartTime", 0, 0, 86400, 1),
    real("selectionEndTime", 0, 0, 86400, 1),
    real("cutStartTime", 0, 0, 86400, 1),
    real("cutEndTime", 0, 0, 86400, 1),
    text("cropResolution", "64x64"),
    flag("rotate", false),
    choice("rotateValue", "off", "90cw|90ccw|180|off", Disabled),
    // The clockwise turn, in degrees, that the input's track asks for when
    // shown; the output turns by it before the user's own rotation.
    integer("inputRotation", 0, 0, 270, 90, Disabled),
    flag("mainView", true),
    flag("miscView", false),
    choice("mainMiscElements", "Main", "Main|Misc", Disabled),
    integer("mainMisc", 0, 0, 1, 1),

    // Interlacing analysis and the parameters of the player deinterlacers yadif and mcdeint
    integer("framesToAnalyse", 100, 10, 10000, 1),
    integer("yadifMode", 0, 0, 3, 1),
    integer("yadifOrder", -1, -1, 1, 1),
    choice("mcdeintField", "yadif=1", "yadif=1|yadif=3|tfields=1"),
    choice("mcdeintMode", "fast", "fast|medium|slow|extra slow"),
    integer("mcdeintOrder", 0, 0, 1, 1),
    integer("mcdeintQuant", 10, 1, 31, 1),
    integer("mcdeintFramestep", 2, 1, 6, 1),

    // Page indices and page switches of the filtering tab
    integer("avisynthPreviewStack", 1, 0, 1, 1).withoutAvisynthValue(0),
    choice("avisynthStackElements", "Color", "Color|DeBlock-/Band|DeNoise|Frame|Sharpening|Other|DeHalo/-Ring|Grain|"
           "Line|Misc").onlyWithAvisynth(),
    integer("avisynthStack", 0, 0, 10, 1).onlyWithAvisynth(),
    integer("customDeinterlacerStack", 5, 0, 10, 1).withoutAvisynthValue(0),
    integer("filterStack", 0, 0, 4, 1),
    flag("deinterlaceFilter", true),
    flag("pictureFilter", false),
    flag("postprocessingFilter", false),
    flag("speedFilter", false),

    // Player-side post-processing filters (gradfun, horizontal and vertical deblocking, deringing,
    // temporal denoise, automatic levels)
    flag("gradFun", false),
    flag("avisynthFilter", false),
    real("gradFunStrength", 1.2, 0.51, 20, 0.01, Disabled),
    integer("gradFunRadius", 16, 4, 32, 1, Disabled),
    flag("horizontalDeblocking", false),
    integer("hbDiff", 32, 1, 254, 1, Disabled),
    integer("hbFlat", 32, 1, 254, 1, Disabled),
    flag("verticalDeblocking", false),
    integer("vbDiff", 32, 1, 254, 1, Disabled),
    integer("vbFlat", 32, 1, 254, 1, Disabled),
    flag("deringing", false),
    flag("tempDenoise", false),
    integer("tnT1", 1, 1, 252, 1, Disabled),
    integer("tnT2", 2, 2, 253, 1, Disabled),
    integer("tnT3", 3, 3, 254, 1, Disabled),
    flag("autoLevels", false),
    flag("alFullRange", true, Disabled),
    flag("postprocessing", false),
    flag("filterView", false),

    // Texts bound to the scan-type, frame-rate and analysis-result labels of the filtering tab
    text("scanType", "", Disabled),
    text("streamFpsLabel", "?", Disabled).translated(),
    text("containerFpsLabel", "?", Disabled).translated(),
    flag("adjustSpeedToStream", false),
    text("interlaceResultLabel", "", Disabled),

    // Decomb field matching (Telecide) and decimation (Decimate)
    flag("telecide", true),
    integer("telecideGuide", 0, 0, 3, 1),
    integer("telecidePost", 2, 0, 5, 1),
    flag("telecideBlend", false),
    flag("telecideChroma", true),
    flag("telecideHints", true),
    integer("telecideBack", 0, 0, 2, 1),
    integer("telecideNt", 10, 0, 99, 1),
    real("telecideBthresh", 50, 0, 255, 0.1),
    real("telecideVtresh", 50, 0, 255, 0.1),
    real("telecideDtresh", 7, 0, 255, 0.1),
    real("telecideGtresh", 10, 0, 100, 0.1),
    flag("decimate", true),
    integer("decimateCycle", 5, 2, 25, 1),
    integer("decimateMode", 0, 0, 3, 1),
    integer("decimateQuality", 2, 0, 3, 1),
    real("decimateThresh1", 0, 0, 99.99, 0.1),
    real("decimateThresh2", 3, 0, 99.99, 0.1),

    // QTGMC basic choices
    flag("qtgmcBob", false),
    choice("qtgmcSelect", "Even", "Even|Odd|FPSDiv"),
    integer("qtgmcOrder", -1, -1, 1, 1),
    choice("qtgmcPreset", "Fast", "Draft|Ultra Fast|Super Fast|Very Fast|Faster|Fast|Medium|Slow|Slower|Very Slow|"
           "Placebo|Custom"),
    choice("qtgmcCPreset", "Slower", "Draft|Ultra Fast|Super Fast|Very Fast|Faster|Fast|Medium|Slow|Slower|Very Slow|"
           "Placebo"),

    // Input description and analysis options
    text("inputFile", ""),
    flag("autoRunMPlayerIndex", false),
    text("interlacedAnalyseResult", "", Disabled),
    text("inputTyp", "", Disabled),
    real("analysePercentage", 5, 0.01, 100, 0.1),

    // flash3kdb debanding
    integer("flash3kdbRange", 15, 1, 31, 1),
    choice("flash3kdbSMode", "4px dither", "no dither|2px dither|4px dither"),
    choice("flash3kdbPrecision", "Floyd-Steinberg dithering", "Low precision|No dithering|Ordered dithering|"
           "Floyd-Steinberg dithering"),
    integer("flash3kdbYthresh", 64, 1, 511, 1),
    integer("flash3kdbCbthresh", 64, 1, 511, 1),
    integer("flash3kdbCrthresh", 64, 1, 511, 1),
    integer("flash3kdbDitherY", 64, 1, 8196, 1),
    integer("flash3kdbDitherC", 64, 1, 8196, 1),
    flag("flash3kdbBlurFirst", true),
    flag("flash3kdbDynDitherNoise", true),
    flag("flash3kdbForceTV", false),

    // DeblockQED
    integer("deblockqedEdge", 24, 2, 40, 1),
    integer("deblockqedInner", 26, 2, 40, 1),
    integer("deblockqedBorderStrength", 1, 1, 10, 1),
    integer("deblockqedBorderIntern", 2, 1, 10, 1),
    integer("deblockqedBlockStrength", 1, 1, 10, 1),
    integer("deblockqedBlockIntern", 2, 1, 10, 1),
    integer("deblockUV", 3, 1, 3, 1),

    // Colour matrix conversion
    flag("useColorMatrix", false),
    choice("colorMatrixFrom", "Rec.709", "Rec.709|FCC|Rec.601|SMPTE 240M", Disabled),
    choiceAs("colorMatrixTo", "Rec.601", "colorMatrixFrom", Disabled),
    choice("colorMatrixClippingMode", "pre and post clipping", "no clipping|pre clipping|post clipping|"
           "pre and post clipping", Disabled),
    flag("adjustColorMatrixOutByOutputRes", true, Disabled),

    // TDecimate
    integer("tdecimateMode", 0, 0, 2, 1),
    integer("tdecimateCycle", 5, 2, 100, 1),
    integer("tdecimateCycleR", 1, 1, 4, 1),
    choice("tdecimateVidrax", "no handling", "no handling|blend 30p->24p, keep 24p|blend 24p->30p, keep 30p"),
    choiceOf("tdecimateRate", "23.976 fps", SharedList::FrameRateNames, Disabled),

    // TFM field matching, and a second set of TFM settings (keys beginning with otfm) with its switch useoTFM
    choice("tfmMode", "2-way match + 3rd match on combed", "2-way match|2-way match + 3rd match on combed|"
           "2-way match + 3rd match (same order) on combed|"
           "2-way match + 3rd match on combed + 4th/5th matches if still combed|3-way match|"
           "3-way match + 4th/5th matches on combed|2-way match + 3rd match on combed + extras if combed|"
           "2-way match + field switching based on previous matches"),
    choice("tfmPP", "motion-adaptive cubic interpolation deinterlacing", "nothing (don't even look for combed frames)|"
           "find/hint combed frames but don't deinterlace|dumb blend deinterlacing|"
           "dumb cubic interpolation deinterlacing|dumb modified-ela deinterlacing|"
           "motion-adaptive blend deinterlacing|motion-adaptive cubic interpolation deinterlacing|"
           "motion-adaptive modified-ela deinterlacing"),
    choice("tfmFieldMatching", "slower", "normal|slower|slowest"),
    flag("tfmMChroma", true),
    flag("useoTFM", false),
    choiceAs("otfmMode", "2-way match + 3rd match on combed", "tfmMode"),
    choiceAs("otfmPP", "motion-adaptive cubic interpolation deinterlacing", "tfmPP"),
    choiceAs("otfmFieldMatching", "slower", "tfmFieldMatching"),
    flag("otfmMChroma", true),
    choice("tfmDeinterlacer", "inner", "inner|QTGMC(preset=fast)|Yadif"),
    choiceAs("otfmDeinterlacer", "inner", "tfmDeinterlacer"),

    // DeHaloAlpha
    flag("useDehalo", false),
    real("dehaloAlphaRx", 2, 1, 3, 0.1),
    real("dehaloAlphaRy", 2, 1, 3, 0.1),
    real("dehaloAlphaDarkstr", 1, 0, 1, 0.01),
    real("dehaloAlphaBrightstr", 1, 0, 1, 0.01),
    integer("dehaloAlphaHighsens", 50, 0, 100, 1),
    integer("dehaloAlphaLowsens", 50, 0, 100, 1),
    real("dehaloAlphaSs", 1.5, 0.01, 4, 0.1),

    // Anti-aliasing choice
    flag("useAntiAliasing", false),
    choice("antiAliasingTyp", "daa", "daa|ediaa|faa|maa2|nediaa|nediaa x2|EdgeSmoothFast", Disabled),

    // Denoiser and grain-handling choice, RemoveGrain
    flag("useAvsDenoiser", false),
    choice("avsDenoiser", "dfttest", "dfttest|fft3dfilter|fft3dgpu|VagueDenoiser|Deen|Deathray", Disabled),
    flag("handleGrain", false),
    choice("grainHandling", "Removegrain", "Removegrain|SPresso|STPresso|TemporalDegrain|DeGrainMedian", Disabled),
    integer("removegrainMode", 2, 0, 27, 1),
    integer("removegrainU", 2, -1, 25, 1, Disabled),
    integer("removegrainV", 2, -1, 25, 1, Disabled),
    flag("useRemovegrainV", false),
    flag("useRemovegrainU", false),
    integer("avsGrainStack", 1, 0, 5, 1, Disabled),

    // dfttest
    flag("dfttestY", true),
    flag("dfttestU", true),
    flag("dfttestV", true),
    choice("dfttestTyp", "wiener filter", "wiener filter|hard threshold|multiplier|multiplier switched|"
           "multiplier modified"),
    real("dfttestSigma", 16, 0, 100, 0.01),
    real("dfttestSigma2", 16, 0, 100, 0.01),
    choice("dfttestWindowS", "hanning", "hanning|hamming|blackman|4 term blackman-harris|kaiser-bessel|"
           "7 term blackman-harris|flat top|rectangular|Bartlett|Bartlett-Hann|Nuttall|Blackman-Nuttall"),
    choiceAs("dfttestWindowT", "rectangular", "dfttestWindowS"),
    integer("avsDenoiseStack", 1, 0, 6, 1, Disabled),

    // fft3dfilter
    real("fft3dSigma", 2, 0, 40, 0.01),
    real("fft3dBeta", 1, 0, 100, 0.01),
    flag("fft3dSigma2", false),
    real("fft3dSigma2Value", 2, 0, 40, 0.01, Disabled),
    flag("fft3dSigma3", false),
    real("fft3dSigma3Value", 2, 0, 40, 0.01, Disabled),
    flag("fft3dSigma4", false),
    real("fft3dSigma4Value", 2, 0, 40, 0.01, Disabled),
    choice("fft3dBlockWidth", "64", "4|8|16|32|64|128|256|512").asWritten(),
    choiceAs("fft3dBlockHeight", "64", "fft3dBlockWidth").asWritten(),
    integer("fft3dBlockMode", 3, 0, 5, 1),
    real("fft3dSharpen", 0, -1, 1, 0.01),
    integer("fft3dPlane", 0, 0, 4, 1),

    // fft3dGPU
    real("fft3dGpuSigma", 2, 0, 10, 0.01),
    real("fft3dGpuBeta", 1, 0, 100, 0.01),
    flag("fft3dGpuSigma2", false),
    real("fft3dGpuSigma2Value", 2, 0, 10, 0.01, Disabled),
    flag("fft3dGpuSigma3", false),
    real("fft3dGpuSigma3Value", 2, 0, 10, 0.01, Disabled),
    flag("fft3dGpuSigma4", false),
    real("fft3dGpuSigma4Value", 2, 0, 10, 0.01, Disabled),
    choiceAs("fft3dGpuBlockWidth", "32", "fft3dBlockWidth").asWritten(),
    choiceAs("fft3dGpuBlockHeight", "32", "fft3dBlockWidth").asWritten(),
    integer("fft3dGpuBlockMode", 3, -1, 4, 1),
    real("fft3dGpuSharpen", 0, -1, 1, 0.01),
    integer("fft3dGpuPlane", 0, 0, 4, 1),
    integer("fft3dGpuMode", 1, 0, 2, 1),
    integer("fft3dGpuBorderSize", 1, 0, 10, 1),
    integer("fft3dGpuPrecision", 1, 0, 2, 1),

    // Deblocker choice and Unblock
    integer("deblockerStack", 1, 0, 3, 1, Disabled),
    flag("useDeblocker", false),
    choice("deblocker", "DeblockQED", "DeblockQED|Unblock", Disabled),
    flag("unblockChroma", true),
    flag("unblockPhoto", false),
    flag("unblockCartoon", false),

    // VagueDenoiser
    real("vagueThreshold", 0, -10, 10, 0.01),
    choice("vagueMethod", "Qian's Thresholding", "No thresholding|Hard Thresholding|Soft Thresholding|"
           "Adaptive Thresholding|Qian's Thresholding|Uniformly smooth shrinking"),
    integer("vagueNsteps", 4, 1, 10, 1),
    real("vagueChromaT", -1, -10, 10, 0.01),
    choice("vagueWavelet", "Cohen-Daubechies-Feauveau 9/7", "Cohen-Daubechies-Feauveau 9/7|Brislawn 10/10|"
           "Villasenor-Belzer-Liao 6/10 "),
    flag("vagueWiener", false),
    real("vagueWratio", 0.5, 0.1, 10, 0.01, Disabled),
    integer("vaguePercent", 85, 0, 100, 1),

    // Cut support of the script preview and frame-rate change by motion interpolation (SalFps3)
    flag("avsCutSupport", false).disabledWithoutAvisynth(),
    flag("avsMotionAdjust", false),
    integer("avsMotionStack", 1, 0, 2, 1, Disabled),
    choice("avsMotionTyp", "SalFps3", "SalFps3|InterFrame", Disabled),
    real("avsMotionSalFpsFps", 25, 1, 120, 0.1),
    integer("avsMotionSalFpsMode", 1, 0, 2, 1),
    integer("avsMotionSalFpsProt1", 80, 0, 300, 1),
    integer("avsMotionSalFpsProt2", 20, 0, 255, 1),
    integer("avsMotionSalFpsIter", 2, 1, 20, 1),
    integer("avsMotionSalFpsReset", 50, 1, 500, 1),
    integer("avsMotionSalFpsInit", 6, 1, 64, 1),

    // Colour description of the input and output, and the share of the input that the last interlacing analysis covered
    text("inputColorMatrix", ""),
    text("inputColorPrimes", ""),
    text("inputColorTransfer", ""),
    text("outputColorMatrix", ""),
    real("interlacedAnalyseLastPercentage", -1, -1, 100, 0.1),

    // Further QTGMC settings, and the per-encoder hardware restriction values that the encoder areas copy in
    integer("qtgmcCustomStack", 1, 0, 1, 1, Disabled),
    integer("qtgmcInputTyp", 0, 0, 3, 1),
    integer("qtgmcTr2", 1, 0, 3, 1),
    real("qtgmcSharpness", 1, 0, 1.9, 0.1),
    choice("qtgmcSourceMatch", "off", "off|basic|refined|2xrefined"),
    choice("qtgmcNoisePreset", "Fast", "Slower|Slow|Medium|Fast|Faster", Disabled),
    text("x264HardwareRestrictionValue", "unrestricted").translated(),
    text("cudaHardwareRestrictionValue", "unrestricted").translated(),
    flag("qtgmcShow", false),
    flag("qtgmcShowNoise", false),
    flag("qtgmcUseEzd", false),
    flag("qtgmcUseEzk", false),
    real("qtgmcEzdValue", 0, 0, 100, 0.01, Disabled),
    real("qtgmcEzkValue", 0, 0, 100, 0.01, Disabled),
    choice("qtgmcLossless", "off", "off|after temporal smooth|before resharpening"),

    // Stabilizer
    flag("useStabilizer", false),
    choice("stabilizer", "Stab", "Stab", Disabled),
    integer("stabilizerStack", 0, 0, 1, 1, Disabled),
    integer("stabRange", 1, 1, 10, 1),
    integer("stabShiftXmax", 4, 1, 8196, 1),
    integer("stabShiftYmax", 4, 1, 8196, 1),

    // Cnr2 chroma noise reduction
    integer("cnr2ln", 35, 0, 255, 1),
    integer("cnr2lm", 192, 0, 255, 1),
    integer("cnr2un", 47, 0, 255, 1),
    integer("cnr2um", 255, 0, 255, 1),
    integer("cnr2vn", 47, 0, 255, 1),
    integer("cnr2vm", 255, 0, 255, 1),
    choice("cnr2ModeY", "wide", "wide|narrow"),
    choiceAs("cnr2ModeU", "narrow", "cnr2ModeY"),
    choiceAs("cnr2ModeV", "narrow", "cnr2ModeY"),
    real("cnr2SceneChange", 10, 0.1, 100, 0.1),
    flag("cnr2SceneChroma", false, Disabled),
    flag("useCnr2", false),

    // SPresso
    integer("spressoLimit", 2, 1, 100, 1),
    integer("spressoBias", 25, 1, 100, 1),
    integer("spressoRGmode", 4, -1, 25, 1),

    // Line darkening: the choice, Hysteria and FastLineDarken
    flag("useLineDarken", false),
    integer("lineDarkenStack", 2, 0, 2, 1, Disabled),
    choice("lineDarken", "Toon", "Toon|Hysteria|FastLineDarken", Disabled),
    real("hysteriaStrength", 1, 0.1, 10, 0.1),
    flag("hysteriaMask", true),
    integer("hysteriaLT", 6, 0, 255, 1),
    integer("hysteriaHT", 20, 0, 255, 1),
    integer("hysteriaLuma", 192, 0, 255, 1),
    integer("hysteriaMinChange", 0, 0, 255, 1),
    integer("hysteriaMaxChange", 255, 0, 255, 1),
    flag("hysteriaShow", false),
    integer("fldStrength", 48, 0, 256, 1),
    integer("fldLuma", 192, 0, 255, 1),
    integer("fldThinning", 24, 0, 256, 1),
    integer("fldThreshold", 4, 0, 255, 1),
    integer("fldProtection", 0, 0, 50, 1),

    // Sharpening choice and LimitedSharpen
    flag("avsSharpening", false),
    choice("avsSharpener", "LimitedSharpen", "LimitedSharpen|FineSharp", Disabled),
    integer("sharpenStack", 0, 0, 1, 1, Disabled),
    choice("lsSharpenMode", "Range sharpening", "UnsharpMask|Sharpen|Range sharpening|Non-linear sharpening"),
    real("lssharpSsx", 1.5, 1, 3, 0.1),
    real("lssharpSsy", 1.5, 1, 3, 0.1),
    integer("lssharpStrength", 100, 0, 8196, 1),
    integer("lsharpUnsharpRadius", 1, 1, 10, 1, Disabled),
    choice("lsSharpLimit", "Clamp to over/undershoot", "No effect|Clamp to over/undershoot|"
           "Only over/undershoot on none-edges"),
    flag("lsSharpWide", false),
    integer("lsSharpOvershoot", 1, 0, 100, 1),
    integer("lsSharpUndershoot", 1, 0, 100, 1),
    integer("lsSharpSoft", 0, -1, 100, 1),
    choice("lsSharpEdge", "does nothing", "shows edges|does nothing|restricts sharpening to edges|"
           "restricts sharpening to non-edges"),

    // Tweak
    flag("useTweak", false),
    real("tweakSaturation", 1, 0, 10, 0.01),
    real("tweakHue", 0, -180, 180, 0.01),
    real("tweakContrast", 1, 0, 10, 0.01),
    real("tweakBright", 0, -255, 255, 0.01),
    flag("tweakCoring", true),
    integer("tweakHueStart", 0, 0, 360, 1),
    integer("tweakHueEnd", 360, 0, 360, 1),
    integer("tweakSatStart", 0, 0, 150, 1),
    integer("tweakSatEnd", 150, 0, 150, 1),
    integer("tweakInterp", 16, 0, 32, 1),
    flag("tweakDither", false),
    integer("colorStack", 0, 0, 1, 1, Disabled),

    // Player-side inverse telecine
    choice("ivtcMethod", "filmdint", "filmdint|detc|pullup|decimate|pullup + softskip|softpulldown + filmdint|"
           "softpulldown + detc|framestep + filmdint + hardup|yadif + deint + filmdint"),
    flag("pullUp", false),

    // Logo overlay; frame positions and lengths are in frames
    flag("addLogo", false),
    integer("logoStack", 1, 0, 1, 1, Disabled),
    choice("logoMethod", "Logo", "Logo", Disabled),
    text("logoPath", "", Disabled),
    integer("logoXOffset", 0, 0, 8196, 1),
    integer("logoYOffset", 0, 0, 8196, 1),
    integer("logoStartFrame", 0, 0, 20736000, 1),
    integer("logoEndFrame", 0, 0, 20736000, 1),
    integer("logoFadeInLength", 25, 0, 20736000, 1),
    integer("logoFadeOutLength", 25, 0, 20736000, 1),
    real("logoOpacity", 1, 0, 1, 0.01),
    choice("logoBlendMode", "Over", "Screen|Multiply|Over|Watermark"),
    real("logoIntensity", 1.2, 0, 5, 0.01),
    flag("logoDisplayChroma", false),
    real("logoBlur", 0, -1, 1, 0.01),
    flag("logoMatteCarving", false),

    // HDRAGC (automatic gain)
    flag("useHdragc", false),
    integer("hdragcStack", 1, 0, 1, 1, Disabled),
    integer("hdragcAvgLum", 128, 0, 255, 1),
    real("hdragcMaxGain", 3, 0, 10, 0.01),
    real("hdragcMinGain", 1, 0, 10, 0.01),
    real("hdragcCoefGain", 1, 0, 10, 0.01),
    real("hdragcMaxSat", 9, 0, 20, 0.01),
    real("hdragcMinSat", 0, 0, 20, 0.01),
    real("hdragcCoefSat", 1, 0.1, 10, 0.01),
    integer("hdragcProtect", 2, 0, 2, 1),
    integer("hdragcPasses", 4, 1, 9, 1),
    real("hdragcBlackClip", 0, 0, 100, 0.01),
    integer("hdragcShift", 0, 0, 255, 1),
    integer("hdragcShiftU", 0, 0, 255, 1),
    integer("hdragcShiftV", 0, 0, 255, 1),
    real("hdragcCorrector", 0, 0, 10, 0.01),
    real("hdragcReducer", 0.5, 0, 2, 0.01),
    flag("hdragcShadows", true),
    integer("hdragcAvgWindow", 25, 1, 500, 1),
    integer("hdragcResponse", 100, 0, 100, 1),
    flag("hdragcDebug", false),
    integer("hdragcFreezer", -1, -1, 1000, 1),

    // FineSharp
    integer("fineSharpMode", 1, 1, 3, 1),
    real("fineSharpStrength", 2, 0, 10, 0.01),
    flag("fineSharpEqualAuto", true),
    real("fineSharpEqual", 0.5, 0, 2, 0.01, Disabled),
    real("fineSharpXSharp", 0.19, 0, 1, 0.01),
    real("fineSharpModNonLinSharp", 1.49, 0, 10, 0.01),
    real("fineSharpExpNonLinSharp", 1.272, 0, 10, 0.01),

    // Frame-number overlay, the cut list of the script preview (avsCustomTrimming: frame ranges, each
    // written as first frame, a minus sign and last frame, joined by "#"), the input identifier and the
    // minimum crop factors
    flag("avsAddFrameNumber", false),
    choice("avsAddFrameNumberPosition", "top left", "top left|top center|top right|baseline left|baseline center|"
           "baseline right|bottom left|bottom center|bottom right", Disabled),
    text("avsCustomTrimming", ""),
    text("inputID", ""),
    real("minCropWidthMult", 0.88, 0.01, 1, 0.01),
    real("minCropHeightMult", 0.5, 0.01, 1, 0.01),

    // STPresso
    integer("stpressoLimit", 2, 1, 100, 1),
    integer("stpressoBias", 25, 1, 100, 1),
    integer("stpressoRGmode", 4, -1, 25, 1),
    integer("stpressoTthres", 12, 1, 64, 1),
    integer("stpressoTlimit", 3, 1, 100, 1),
    integer("stpressoTbias", 49, 1, 100, 1),
    integer("stpressoTBack", 1, 1, 100, 1),

    // Minimum resolution text and source options
    text("minResolution", "", Disabled),
    flag("MultiSource", false),
    flag("forceFFMpegSourceSingleThread", false),
    flag("srt2assForEmbedding", false),

    // Restore choice and sRestore
    flag("useRestore", false),
    flag("sRestoreAdjustFrameRate", false),
    real("sRestoreFrate", 24, 0.001, 120, 0.001, Disabled),
    integer("restoreStack", 0, 0, 2, 1, Disabled),
    choice("restoreFilter", "sRestore", "sRestore", Disabled),
    choice("sRestoreOmode", "6", "1|2|3|4|5|6|pp0|pp1|pp2|pp3"),
    integer("sRestoreSpeed", 9, -25, 25, 1),
    integer("sRestoreMode", 2, 1, 3, 1),
    integer("sRestoreThresh", 16, 12, 44, 1),
    integer("sRestoreCache", -1, -1, 10, 1),
    flag("sRestoreBob", false),
    flag("sRestoreDecimate", false),

    // Deblock order and TemporalDegrain
    flag("avisynthDeblockBeforeDeinterlace", false, Disabled),
    flag("temporalDegrainHQDenoise", true),
    integer("temporalDegrainMaxChange", 255, 1, 255, 1),
    integer("temporalDegrainSAD1", 300, 0, 10000, 1),
    integer("temporalDegrainSAD2", 300, 0, 10000, 1),
    integer("temporalDegrainCount", 2, 1, 3, 1),
    integer("temporalDegrainSubpixelAccuracy", 2, 0, 7, 1),
    choice("temporalDegrainBlockSize", "8", "4|8|16|32").asWritten(),
    integer("temporalDegrainBlockOverlap", 2, 0, 8, 1),
    flag("temporalDegrainGpu", false, Disabled),
    integer("temporalDegrainSigma", 16, 0, 64, 1, Disabled),
    choiceAs("temporalDegrainBlockWidth", "16", "fft3dBlockWidth", Disabled).asWritten(),
    choiceAs("temporalDegrainBlockHeight", "16", "fft3dBlockWidth", Disabled).asWritten(),
    flag("tempDegrainFft3dlabel", false, Disabled),

    // Resize limit by crop and automatic crop detection options
    flag("restrictResizeByCrop", false),
    flag("autoCropClassicScan", false),
    integer("autoCropSections", 9, 1, 30, 1),
    flag("autoCropOnlyIFrames", true),

    // Filter order, RGB flip, scan-type override, interlace check button, crop modulus warning, appending
    // the script to the comments, source preference, progressive-to-interlaced conversion, the tab menus
    // and the initial video delay
    flag("denoiseBeforeSharpening", false, Disabled),
    flag("flipRGB", true),
    flag("overwriteScantyp", false),
    choiceOf("overwriteScantypValue", "progressive", SharedList::ScanTypes, Disabled),
    flag("interlaceButton", false),
    flag("warnCropMod", true),
    choiceAs("warnCropModValue", "2", "autoCropMod", Disabled),
    flag("appendAvisynthSkriptToComments", false),
    flag("preferFFmpegSource", false),
    flag("progressive2Interlaced", false),
    choice("filterMenus", "(De-)Interlace/Telecine", "(De-)Interlace/Telecine|Filtering|Post-processing|Speed Change|"
           "Avisynth").avisynthElements(4, 1),
    choiceAs("cropResizeMenus", "Main", "mainMiscElements"),
    text("initialVideoDelay", ""),

    // Yadifmod and NNEDI
    integer("yadifmodMode", 0, 0, 3, 1),
    integer("yadifmodOrder", -1, -1, 1, 1),
    choice("yadifmodEdeint", "NNEDI2", "NNEDI2|NNEDI3"),
    choice("nnediField", "-2", "-2|-1|0|1|2|3").asWritten(),

    // Multithreading switch, DGIndexNV and DGDecNV options, and the input format and container texts
    flag("disableMT", false),
    flag("supportDGIndexNV", true),
    flag("avsResizeBeforeFiltering", false),
    flag("denoiseBeforeRestore", false, Disabled),
    integer("dgdecDeinterlaceMode", 1, 1, 2, 1),
    flag("dgdecFrameIndication", false),
    text("inputFormat", ""),
    text("inputContainer", ""),
    flag("dgvdecnvAvailable", false),

    // Dehalo choice and BlindDeHalo
    integer("deHaloStack", 0, 0, 1, 1, Disabled),
    choice("deHaloFilter", "DeHaloAlpha", "DeHaloAlpha|BlindDeHalo", Disabled),
    real("blindDeHaloRx", 3, 0, 100, 0.01),
    real("blindDeHaloRy", 3, 0, 100, 0.01),
    integer("blindDeHaloStrength", 80, 0, 1000, 1),
    real("blindDeHaloLoDamp", 0, 0, 20, 0.01),
    real("blindDeHaloHiDamp", 0, 0, 20, 0.01),
    real("blindDeHaloSharpness", 0, 0, 1.58, 0.01),
    real("blindDeHaloTweaker", 0, 0, 1, 0.01),
    integer("blindDeHaloPPmode", 0, -3, 3, 1),
    integer("blindDeHaloPPlimit", 0, 0, 100, 1),

    // Soft telecine and AviSynth for DVD input
    flag("useSoftTelecineIfPossible", true),
    flag("enableAvisynthForDVD", false),

    // Deringing: the choice, MosquitoNR and HQDering
    flag("avsDeRinging", false),
    choice("deringFilter", "MosquitoNR", "MosquitoNR|HQDering|Undot", Disabled),
    flag("avisynthDeRingingBeforeDeinterlace", false, Disabled),
    integer("avsDeRingingStack", 0, 0, 2, 1, Disabled),
    integer("mosquitoNrStrength", 16, 0, 32, 1),
    integer("mosquitoNrRestore", 128, 1, 128, 1),
    integer("mosquitoNrRadiush", 2, 1, 2, 1),
    integer("mosquitoNrThreads", 0, 0, 32, 1),
    flag("hqderingY", true),
    flag("hqderingU", false),
    flag("hqderingV", false),
    integer("hqderingMrad", 60, 1, 2555, 1),
    integer("hqderingMtresh", 2, 1, 64, 1),
    integer("hqderingNrMode", -1, -1, 3, 1),
    flag("hqderingSharp", true),
    flag("hqderingShow", false),

    // Noise generation (AddGrain, NoiseGenerator)
    flag("generateNoise", false),
    choice("noiseGenerationFilter", "AddGrain", "AddGrain|NoiseGenerator", Disabled),
    integer("noiseGenerationStack", 1, 0, 1, 1, Disabled),
    flag("gaussUniformNoise", false),
    flag("lumaOnlyNoiseGeneration", false),
    integer("noiseGenAmount", 50, -100, 100, 1),
    flag("addGrainColor", false),
    real("addGrainUStrength", 0, 0, 500, 0.1, Disabled),
    real("addGrainVStrength", 1, 0, 500, 0.1),
    real("addGrainCorrH", 0, 0, 100, 0.1),
    real("addGrainCorrV", 0, 0, 100, 0.1),
    integer("addGrainSeed", -1, -1, 100, 1),

    // Debanding choice and GradFun2DB
    flag("useDeband", false),
    choice("deBandFilter", "GradFun2D", "GradFun2D|Flash3k deband", Disabled),
    integer("deBandStack", 2, 0, 2, 1, Disabled),
    real("gradfun2dbTresh", 1.2, 0.1, 10, 0.1),

    // Vinverse
    real("vinverseStrength", 2.7, 0, 100, 0.01, Disabled),
    integer("vinverseAmount", 255, 0, 255, 1),
    integer("vinverseChroma", 3, 1, 3, 1),
    real("vinverseScale", 0.25, 0, 10, 0.01),
    flag("vinverse", false),

    // Field matching choice
    choice("fieldMatchFilter", "TFM", "TFM", Disabled),
    integer("fieldMatchStack", 0, 0, 1, 1, Disabled),
    flag("fieldMatch", false),

    // Threads, input description texts, source-filter switches and the AviSynth memory limit
    integer("mtModeThreads", 0, 0, 64, 1),
    text("inputFrameRate", "25", Disabled),
    text("inputInterlacing", "progressive", Disabled),
    flag("useLibavSource", false),
    text("inputFrameCount", ""),
    flag("useLSmashSource", false),
    integer("avisynthMemoryMax", 768, 256, 3000, 1),
    flag("preferAviSource", false),

    // Levels
    integer("levelsInputLow", 0, 0, 255, 1),
    integer("levelsInputHigh", 255, 0, 255, 1),
    integer("levelsOutputLow", 0, 0, 255, 1),
    integer("levelsOutputHigh", 255, 0, 255, 1),
    flag("useLevels", false),
    flag("levelsDither", false),
    flag("levelsCoring", true),
    real("levelsGamma", 1, 0, 10, 0.01),
    text("levelsWidget", "", Disabled),

    // Automatic resize limits
    flag("onlyAutoResizeWidth", false),
    flag("onlyAutoResizeHeight", false),
    integer("onlyResizeWidth", 48, 48, 8196, 1, Disabled),
    integer("onlyResizeHeight", 48, 48, 8196, 1, Disabled),
    integer("onlyResizeTarget", 704, 48, 8196, 1, Disabled),
    choice("onlyWidthGreaterSmaller", "greater", "greater|smaller|exact", Disabled),
    choiceAs("onlyHeightGreaterSmaller", "greater", "onlyWidthGreaterSmaller", Disabled),

    // TDeint
    integer("tDeintMode", 0, -2, 2, 1),
    integer("tDeintOrder", -1, -1, 1, 1),
    integer("tDeintField", -1, -1, 1, 1),
    integer("tDeintMotionL", 6, 0, 254, 1),
    integer("tDeintMotionC", 6, 0, 254, 1),
    choice("tDeintMap", "no map", "no map|pixel from current frame|use pixel from previous frame|"
           "use pixel from next frame|use average of curr/next|use average of curr/prev|"
           "use [1 2 1] average of prev/curr/next|interpolate pixel|merged map"),
    choice("tDeintInterpolation", "kernel", "kernel|cubic|modified ELA|modified ELA-2|blend"),
    flag("tDeintDebug", false),
    choice("tDeintMotionMode", "5 field", "4 field|5 field|4 field - replace|5 field - replace"),
    flag("tDeintSharp", true),
    choice("tDeintEDeint", "none", "none|Yadif|QTGMC|EEDI2"),
    choice("tDeintEDeintMask", "none", "none|pixel from current frame|use pixel from previous frame|"
           "use pixel from next frame|use average of curr/next|use average of curr/prev|interpolate pixel|"
           "use [1 2 1] blend of prev/curr/next|TMM"),
    choice("tDeintSpeed", "slow", "normal|slow|slowest"),
    flag("tDeintChroma", false),
    integer("tDeintMI", 64, 0, 256, 1),
    flag("tDeintFull", true),
    integer("tDeintCombedThresh", 6, 0, 255, 1),

    // DeGrainMedian
    integer("deGrainMedianMode", 0, 0, 5, 1),
    integer("deGrainMedianLimitY", 4, 0, 255, 1),
    integer("deGrainMedianLimitUV", 6, 0, 255, 1),

    // EdgeSmoothFast and the anti-aliasing page
    integer("EdgeSmoothFastStrength", 48, 0, 255, 1),
    flag("EdgeSmoothFastHiQ", false),
    flag("EdgeSmoothFastTwoWay", false),
    integer("antiAliasingStack", 0, 0, 2, 1, Disabled),

    // EdgeCleaner
    flag("useEdgeCleaner", false),
    flag("edgeCleanerWidget", true, Disabled),
    flag("edgeCleanerFix", true),
    flag("edgeCleanerRepair", true),
    integer("edgeCleanerSmoothing", 0, 0, 2, 1),
    integer("edgeCleanerRepairMode", 17, 0, 18, 1),
    real("edgeCleanerStrength", 8, 0, 100, 0.01),
    flag("edgeCleanerRemoveHot", false),

    // Player deinterlacer page and the parameters of the player IVTC filters detc and filmdint
    integer("normaleDeinterlaceStack", 2, 0, 2, 1),
    integer("detcDrValue", 1, 0, 2, 1),
    integer("filmdeintCombThresh", 128, 0, 256, 1),
    integer("filmDeintDeintThresh", 8, 0, 256, 1),
    integer("filmDeintDiffThresh", 128, 0, 256, 1),

    // Toon
    real("toonStrength", 0.05, 0.01, 1, 0.01),

    // Deen
    choice("deenMethod", "a2d", "a2d|a3d|m2d|c3d").asWritten(),
    integer("deenMode", 2, 1, 7, 1),
    integer("deenThresholdY", 10, 0, 254, 1),
    integer("deenThresholdUV", 12, 0, 254, 1),
    real("deenTemporalInfluence", 12, 0, 254, 0.01, Disabled),

    // Denoise order switches
    flag("avisynthDenoiseBeforeDeinterlace", false, Disabled),
    flag("denoiseOnlyDark", false, Disabled),
    flag("denoiseBefore", false, Disabled),

    // Texts bound to the size labels of the tabs
    text("inputWidthLabel", "48", Disabled),
    text("inputHeightLabel", "48", Disabled),
    text("outputWidthLabel", "48", Disabled),
    text("outputHeightLabel", "48", Disabled),

    // DeGrainMedian row switch, libav source switch and the filter reset choice
    flag("deGrainMedianNoRow", false),
    flag("useLibAvInsteadOfFFmpegSource", false),
    choiceOf("modelReset", "", SharedList::FilterResetGroups),

    // maa2 anti-aliasing
    integer("maa2Mask", 0, -30, 1, 1),
    flag("maa2Chroma", false),
    real("maa2SuperSampling", 2, 0.01, 20, 0.01),
    integer("maa2LumaStrength", 48, 0, 100, 1),
    integer("maa2ChromaStrength", 40, 0, 100, 1),
    integer("maa2SangNomThreads", 4, 1, 16, 1),
    integer("maa2Show", 0, 0, 2, 1),

    // RGBAdjust
    flag("useRGBAdjust", false),
    real("rgbAdjustR", 1, -100, 100, 0.01),
    real("rgbAdjustG", 1, -100, 100, 0.01),
    real("rgbAdjustB", 1, -100, 100, 0.01),
    real("rgbAdjustA", 1, -100, 100, 0.01),
    real("rgbAdjustOffsetR", 0, 0, 255, 0.01),
    real("rgbAdjustOffsetG", 0, 0, 255, 0.01),
    real("rgbAdjustOffsetB", 0, 0, 255, 0.01),
    real("rgbAdjustOffsetA", 0, 0, 255, 0.01),
    flag("rgbAdjustAnalyze", false),
    flag("rgbAdjustDither", false),
    text("rgbAdjustFrame", "", Disabled),

    // CCD (camcorder colour denoise)
    flag("useComcorderColorDenoise", false),
    text("ccdFrame", "", Disabled),
    integer("ccdFilterThreshold", 30, 0, 100, 1),

    // InterFrame motion interpolation; interFrameFps is the target rate in frames per second
    choice("interFramePreset", "Medium", "Medium|Fast|Faster"),
    choice("interFrameTuning", "Film", "Film|Animation|Smooth|Weak"),
    flag("interFrameGpu", false),
    real("interFrameFps", 25, 1, 120, 0.001),
    choice("interFrameInputType", "2D", "2D|SBS|OU|HSBS|HOU"),
    choice("interFrameOAlg", "intelligent", "intelligent|strong|smooth"),
    integer("interFrameOA", 0, 0, 500, 1),

    // Texts bound to labels and frames of the player filter pages; the filter logic service switches
    // their enabled state
    text("vfTemporalDenoise", "", Disabled),
    text("vfHorizontalDeblocking", "", Disabled),
    text("vfVerticalDeblocking", "", Disabled),
    text("vfAutoLevels", "", Disabled),
    text("vfDeringing", "", Disabled),
    text("denoisingLabel", "", Disabled),
    text("colorAdjustLabel", "", Disabled),
    text("unsharpenLabel", "", Disabled),
    text("gradFunLabel", "", Disabled),

    // Keep-resize adjustment per source
    flag("adjustKeepResizeForSource", true),

    // Deathray
    real("deathrayLumaStrength", 1, 0, 10, 0.01),
    real("deathrayStrenghtChromaStrength", 1, 0, 10, 0.01),
    integer("deathrayStrenghtLumaRadius", 0, 0, 64, 1),
    integer("deathrayStrenghtChromaRadius", 0, 0, 64, 1),
    real("deathraySigma", 1, 0.1, 10, 0.01),
    integer("deathraySamplingFactor", 1, 1, 14, 1),
    flag("deathrayLinearLuma", false),
    flag("deathrayCorrection", true),
    flag("deathrayTargetPixel", false),
    flag("deathrayBalanced", false),

    // Switch for the "distributor()" call of the generated script
    flag("disableDistributor", false),

    // Bifrost
    flag("useBifrost", false),
    flag("bifrostConservativeMask", false, Disabled),
    real("bifrostLumaThresh", 10, 0, 255, 0.01),
    integer("bifrostVariation", 5, 1, 255, 1),
    integer("bifrostBlockX", 4, 2, 254, 2),
    integer("bifrostBlockY", 4, 2, 254, 2),

    // DeRainbow
    flag("useDeRainbow", false),
    integer("derainbowThresh", 10, 1, 254, 1, Disabled),

    // Subtitle renderer of the script and DVD navigation input
    choice("preferedTextRenderer", "VSFilter", "VSFilter|ASSRender|VSFilter (guliverkli)").asWritten(),
    flag("dvdNavInsteadOfDVD", false),
};
// clang-format on

QString translatedText(const char *text)
{
    // Looks the text up in the installed translators under the context "FilteringModel"; a text
    // without an entry comes back unchanged. Defaults and choices both go through here, so equal
    // source texts give equal results. That is what keeps a translated default among its
    // translated choices. The result depends on the translators present at the time of the call,
    // so a language change later on does not alter fields that already exist.
    return QCoreApplication::translate("FilteringModel", text);
}

// Splits first and translates afterwards, so each choice is a translation entry of its own and a
// translation that happens to contain a bar cannot break the list apart. The order of the parts is
// kept, which the positions given to avisynthElements rely on.
QStringList ownChoices(const char *elements, bool asWritten)
{
    // Splitting the bytes is sound for UTF-8 text, because the byte of the bar never occurs inside
    // a multi-byte character. Empty parts are kept, so a doubled or trailing bar would produce an
    // empty choice.
    const QList<QByteArray> parts = QByteArray(elements).split('|');
    QStringList result;
    result.reserve(parts.size());
    // A part taken from the split is a zero-terminated byte array, so its constData can be passed
    // on where a C string is expected.
    for (const QByteArray &part : parts)
        result << (asWritten ? QString::fromUtf8(part) : translatedText(part.constData()));
    return result;
}

// Builds the list from the keys of the reset table, so a group added to that table turns up as a
// choice of "modelReset" without a change here. The names are neither translated nor altered,
// which keeps them usable as keys of that table.
QStringList filterResetGroups()
{
    QStringList groups = avisynthModelCombis.keys();
    // Sorting makes the order independent of how the table returns its keys, and the first entry
    // matters because addListRow uses it as the initial value. The comparison is case-sensitive,
    // so names beginning with a capital come before names beginning with a small letter.
    groups.sort(Qt::CaseSensitive);
    return groups;
}

// Turns the choices column into the actual list. It reads from the model as well as from the row,
// since a shared list is taken from a field added before. The result is a list of its own that the
// caller may shorten: removing entries from it changes neither the program-wide vocabulary nor the
// earlier field.
QStringList choicesOf(const VidraxModel &model, const FieldRow &row)
{
    switch (row.choices) {
    case Choices::Own:
        return ownChoices(row.elements, row.choicesAsWritten);
    case Choices::SameAs: {
        // The cast yields null when there is no field with this key, when the key belongs to
        // another kind of field, or when the row it names has not been added yet. The row then
        // gets no choices, and no message is sent about it, so a mistyped name in choiceAs shows
        // up as an empty list.
        const auto *earlier = qobject_cast<const VidraxListField *>(model.field(QLatin1String(row.elements)));
        return earlier ? earlier->elementList() : QStringList();
    }
    // This list and the next two come from the shared vocabularies and ignore choicesAsWritten.
    // addListRow takes the matching defaults untranslated for the same reason.
    case Choices::DeinterlacerNames:
        return deinterlacerNames;
    case Choices::ScanTypes:
        return scanTypes;
    case Choices::FrameRateNames:
        return frameRateNames;
    case Choices::FilterResetGroups:
        return filterResetGroups();
    }
    // Reached only if choices holds a number that is no enumerator, as each one returns above. A
    // function with a result must not run off its end, so an empty list is returned for that case.
    // A source added to the enumeration without a case here would end up with this empty list too.
    return QStringList();
}

// Settles the three things in which list rows differ from the other kinds: where the choices come
// from, which of them disappear without AviSynth, and whether the initial value is translated. The
// enabled state has been chosen by addRow already. The choices are determined first because the
// initial value may be taken from them.
void addListRow(VidraxModel &model, const FieldRow &row, bool avisynth, bool enabled)
{
    QStringList elements = choicesOf(model, row);
    // The removal works on the finished list, so the positions count in the full list with
    // AviSynth, whether the choices are the row's own or a program-wide vocabulary.
    if (!avisynth && row.avisynthChoicesCount > 0) {
        // The affected texts are copied out before anything is removed. Removing by position
        // inside a loop would shift the later entries and hit the wrong ones. If the range reaches
        // past the end of the list, mid returns just the entries that exist.
        const QStringList needingAvisynth = elements.mid(row.avisynthChoicesFirst, row.avisynthChoicesCount);
        // Each text is removed once, at its first occurrence, so the choices have to be distinct:
        // if one of these texts also stood before the range, the earlier entry would go. For
        // "filterMenus" the loop runs once and removes the fifth entry, which is compared in its
        // translated form because the list is already translated.
        for (const QString &element : needingAvisynth)
            elements.removeOne(element);
    }
    // The replacement applies only if AviSynth is missing and the row has one; a row without a
    // replacement keeps its normal value even then.
    const char *value = !avisynth && row.textWithoutAvisynth ? row.textWithoutAvisynth : row.text;
    // The initial value must have the same form as the choices. Own and shared choices are
    // translated unless the row says otherwise, so their default is translated too; the
    // program-wide vocabularies are used as written, and so is their default. For the reset groups
    // the first entry is taken from the list itself, and value(0) gives an empty string where
    // indexing an empty list would be an error.
    QString initial;
    if (row.choices == Choices::FilterResetGroups)
        initial = elements.value(0);
    else if ((row.choices == Choices::Own || row.choices == Choices::SameAs) && !row.choicesAsWritten)
        initial = translatedText(value);
    else
        initial = QString::fromUtf8(value);
    // The value and the list are handed over together and not compared here, so a default that is
    // missing from the choices reaches the model as it is.
    model.addListField(QLatin1String(row.key), initial, elements, enabled);
}

// Translates one row into one field, or into none. The choice between the columns with and without
// AviSynth is made here for the enabled state and the numeric value, and in addListRow for list
// values and choices. "customDeinterlacerStack", for example, becomes a range field from 0 to 10
// that starts at 5 with AviSynth and at 0 without it.
void addRow(VidraxModel &model, const FieldRow &row, bool avisynth)
{
    // Checked before anything else, so a skipped row leaves no trace in the model, not even a
    // disabled field.
    if (row.addedOnlyWithAvisynth && !avisynth)
        return;
    const QString key = QLatin1String(row.key);
    const bool enabled = avisynth ? row.enabled : row.enabledWithoutAvisynth;
    // Computed for each kind, although text and list rows do not use it; for them it is the unused
    // default 0.
    const double value = !avisynth && row.valueDiffersWithoutAvisynth ? row.valueWithoutAvisynth : row.value;
    // The switch covers all kinds, and each case adds exactly one field, so the fields appear in
    // the model in the order of the table.
    switch (row.kind) {
    case Kind::Text:
        // Unlike list values, a text has no replacement for running without AviSynth; just its
        // enabled state can differ.
        model.addStringField(key, row.textTranslated ? translatedText(row.text) : QString::fromUtf8(row.text),
                             enabled);
        break;
    case Kind::Bool:
        // The column holds exactly 0 or 1 for flags, so the comparison with 0 is reliable despite
        // the floating-point type.
        model.addBoolField(key, value != 0, enabled);
        break;
    case Kind::Int:
        // The casts cut off fractions and do not round. That changes nothing for rows built with
        // integer(), whose numbers were whole from the start.
        model.addRangeField(key, static_cast<int>(value), static_cast<int>(row.minimum),
                            static_cast<int>(row.maximum), static_cast<int>(row.stepping), enabled);
        break;
    case Kind::Double:
        // The numbers go on unchanged, so a limit such as 99.99 of "decimateThresh1" reaches the
        // field exactly as the literal in the table was stored.
        model.addDoubleRangeField(key, value, row.minimum, row.maximum, row.stepping, enabled);
        break;
    case Kind::List:
        // List rows are handled in a function of their own because their choices can depend on
        // fields that are already in the model; the other kinds need nothing but the row.
        addListRow(model, row, avisynth, enabled);
        break;
    }
}

} // namespace

// Builds the fields in a single pass, which is enough because a shared list refers backwards only.
// The member m_avisynthAvailable has no initial value in the class, so the constructor has to set
// it before it calls this. The decision is made once per model: if AviSynth became available
// later, the choices, defaults and left-out fields would stay as they were built here.
void FilteringModel::init()
{
    sendMessage(FILTERING, QStringLiteral("FilteringModel init"));
    // Sent before the first field is added, so the messages show which variant of the table was in
    // use even if building the fields fails halfway.
    sendMessage(FILTERING, QStringLiteral(" avisynth"), m_avisynthAvailable);
    // The order of the rows is significant here, as each one is turned into a field before the
    // next is looked at. "fft3dBlockWidth" has to be in the model by the time "fft3dGpuBlockWidth"
    // or "temporalDegrainBlockWidth" asks for its list. Rows may be regrouped freely as long as
    // each choiceAs row stays behind the row it names.
    for (const FieldRow &row : kFieldTable)
        addRow(*this, row, m_avisynthAvailable);
}
