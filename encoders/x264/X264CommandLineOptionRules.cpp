// What each x264 option of a pasted command line writes into the x264 model.

#include "encoders/x264/X264CommandLineImporter.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/X264OptionBuilders.h"

#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QVector>

#include <cmath>

namespace {

// Looks the text up in QObject's translation context. The model holds the translated choices, so a
// comparison with a model value has to use the same text through the same function, as
// importSubme() does with tr("CABAC"). An untranslated literal on one side would stop matching in
// a translated program.
QString tr(const char *text)
{
    return QObject::tr(text);
}

// "the value read as an integer": 0 when it is none.
int integerOf(const QString &token, bool *ok = nullptr)
{
    // The whole token has to be a decimal integer within int's range: "12" gives 12, while "2.5",
    // "abc", an empty token and an overflowing number all give 0 with *ok false. A caller that
    // must tell a real 0 from unreadable text has to pass ok.
    bool read = false;
    const int number = token.toInt(&read);
    if (ok)
        *ok = read;
    return read ? number : 0;
}

bool isNumber(const QString &token)
{
    bool ok = false;
    const double number = token.toDouble(&ok);
    return ok && std::isfinite(number);
}

using Writes = QVector<QPair<QString, QVariant>>;

// Options without a value and the fixed values they write, in order.
const QHash<QString, Writes> &switches()
{
    // Built on the first call and kept, so the translated values are those of the language loaded
    // at that moment. Options here must take no value: applyOption() leaves the walk where it is
    // for them, and a following value token would be treated as an option of its own.
    static const QHash<QString, Writes> table{
        {QStringLiteral("--sliced-threads"), {{QStringLiteral("slicedThreads"), true}}},
        {QStringLiteral("--no-scenecut"), {{QStringLiteral("sceneChange"), 0}}},
        {QStringLiteral("--cabac"), {{QStringLiteral("entropyCoding"), tr("CABAC")}}},
        {QStringLiteral("--no-cabac"), {{QStringLiteral("entropyCoding"), tr("CAVLC")}}},
        {QStringLiteral("--no-weightb"), {{QStringLiteral("weightedReferences"), false}}},
        {QStringLiteral("--no-mixed-refs"), {{QStringLiteral("mixedReferences"), false}}},
        {QStringLiteral("--no-deblock"), {{QStringLiteral("deblocking"), false}}},
        {QStringLiteral("--bluray-compat"),
         {{QStringLiteral("hardwareRestriction"), true}, {QStringLiteral("hardwareValue"), tr("Blu-ray/AVCHD")}}},
        {QStringLiteral("--aud"), {{QStringLiteral("aud"), true}}},
        {QStringLiteral("--mbtree"), {{QStringLiteral("mbTree"), tr("activated")}}},
        {QStringLiteral("--no-mbtree"), {{QStringLiteral("mbTree"), tr("disabled")}}},
        {QStringLiteral("--no-psy"), {{QStringLiteral("noPsychoVisualEnhancements"), true}}},
        {QStringLiteral("--no-chroma-me"), {{QStringLiteral("chromaMotionEstimation"), false}}},
        {QStringLiteral("--no-8x8dct"), {{QStringLiteral("adaptiveDctCalculation"), false}}},
        {QStringLiteral("--no-fast-pskip"), {{QStringLiteral("fastP-skip"), false}}},
        {QStringLiteral("--no-dct-decimate"), {{QStringLiteral("fastDctCalculation"), false}}},
        {QStringLiteral("--slow-firstpass"), {{QStringLiteral("fast1stPass"), false}}},
        {QStringLiteral("--tff"), {{QStringLiteral("interlaced"), true}}},
        {QStringLiteral("--bff"), {{QStringLiteral("interlaced"), true}, {QStringLiteral("forceBff"), true}}},
        {QStringLiteral("--pic-struct"), {{QStringLiteral("picStruct"), true}}},
        {QStringLiteral("--non-deterministic"), {{QStringLiteral("nonDeterministic"), true}}},
        {QStringLiteral("--no-asm"), {{QStringLiteral("disableAssembler"), true}}},
        {QStringLiteral("--visualize"), {{QStringLiteral("showMbTypes"), true}}},
        // x264 0.164 spells it --intra-refresh; older lines say --refresh.
        {QStringLiteral("--intra-refresh"), {{QStringLiteral("intraRefresh"), true}}},
        {QStringLiteral("--refresh"), {{QStringLiteral("intraRefresh"), true}}},
        {QStringLiteral("--constrained-intra"), {{QStringLiteral("constrainIntra"), true}}},
        {QStringLiteral("--psnr"), {{QStringLiteral("calculatePSNR"), true}}},
        {QStringLiteral("--ssim"), {{QStringLiteral("calculateSSIM"), true}}},
    };
    // Returned by reference to the static table, so the iterators applyOption() gets from separate
    // calls belong to the same container and can be compared.
    return table;
}

// Options followed by a number: what is written before the number, the
// number's field, and what is written after it (also when the number is
// missing).
struct NumberOption
{
    // The entries are written in list order, ahead of the number. Slice options use this to select
    // the kind of limit before its amount arrives.
    Writes before;
    // Exactly one field takes the number; further effects of an option belong in before or after.
    QString field;
    // Suits flags that go with the number, as in "--vbv-maxrate 4000": vbvMaxBitrate gets the
    // number first, then keepVBV becomes true.
    Writes after;
};

// Short and long spellings such as -b and --bframes are separate keys with equal entries, so a
// change to one has to be repeated in the other. The numbers are not range-checked in this table.
const QHash<QString, NumberOption> &numberOptions()
{
    // The slice options share the one field sliceLimit, so the last of them in the line decides
    // which limit is in force. "--slices 4" writes the slices-per-frame choice to sliceLimit and
    // then 4 to slicePerFrame.
    const auto slicesBy = [](const char *limit) {
        return Writes{{QStringLiteral("sliceLimit"), tr(limit)}};
    };
    static const QHash<QString, NumberOption> table{
        {QStringLiteral("--scenecut"), {{}, QStringLiteral("sceneChange"), {}}},
        {QStringLiteral("-I"), {{}, QStringLiteral("gopMaximum"), {}}},
        {QStringLiteral("--keyint"), {{}, QStringLiteral("gopMaximum"), {}}},
        {QStringLiteral("-i"), {{}, QStringLiteral("gopMinimum"), {}}},
        {QStringLiteral("--min-keyint"), {{}, QStringLiteral("gopMinimum"), {}}},
        {QStringLiteral("-b"), {{}, QStringLiteral("maxBFrames"), {}}},
        {QStringLiteral("--bframes"), {{}, QStringLiteral("maxBFrames"), {}}},
        {QStringLiteral("--b-bias"), {{}, QStringLiteral("boostBFrameFrequency"), {}}},
        {QStringLiteral("-r"), {{}, QStringLiteral("maxReferences"), {}}},
        {QStringLiteral("--ref"), {{}, QStringLiteral("maxReferences"), {}}},
        {QStringLiteral("--qpmin"), {{}, QStringLiteral("quantizerMinimum"), {}}},
        {QStringLiteral("--qpmax"), {{}, QStringLiteral("quantizerMaximum"), {}}},
        {QStringLiteral("--qpstep"), {{}, QStringLiteral("quantizerDelta"), {}}},
        {QStringLiteral("--aq-strength"), {{}, QStringLiteral("adaptiveQuantizationStrength"), {}}},
        {QStringLiteral("--ratetol"), {{}, QStringLiteral("datarateFluctuation"), {}}},
        {QStringLiteral("--ipratio"), {{}, QStringLiteral("ipFactor"), {}}},
        {QStringLiteral("--pbratio"), {{}, QStringLiteral("pbFactor"), {}}},
        {QStringLiteral("--chroma-qp-offset"), {{}, QStringLiteral("chromaBoost"), {}}},
        {QStringLiteral("--qcomp"), {{}, QStringLiteral("curveCompression"), {}}},
        {QStringLiteral("--cplxblur"), {{}, QStringLiteral("preCC"), {}}},
        {QStringLiteral("--qblur"), {{}, QStringLiteral("postCC"), {}}},
        {QStringLiteral("--deadzone-inter"), {{}, QStringLiteral("deadzoneInter"), {}}},
        {QStringLiteral("--deadzone-intra"), {{}, QStringLiteral("deadzoneIntra"), {}}},
        {QStringLiteral("--merange"), {{}, QStringLiteral("motionEstimationRange"), {}}},
        {QStringLiteral("--nr"), {{}, QStringLiteral("noiseReduction"), {}}},
        {QStringLiteral("--vbv-maxrate"), {{}, QStringLiteral("vbvMaxBitrate"), {{QStringLiteral("keepVBV"), true}}}},
        {QStringLiteral("--vbv-bufsize"), {{}, QStringLiteral("vbvMaxBuffer"), {{QStringLiteral("keepVBV"), true}}}},
        {QStringLiteral("--vbv-init"), {{}, QStringLiteral("vbvInit"), {}}},
        {QStringLiteral("--sps-id"), {{}, QStringLiteral("spsPpsValue"), {{QStringLiteral("spsPps"), true}}}},
        {QStringLiteral("--chromaloc"),
         {{}, QStringLiteral("vuiChromaLocationValue"), {{QStringLiteral("vuiChromaLocation"), true}}}},
        {QStringLiteral("--slices"), {slicesBy("restricted by slices per frame"), QStringLiteral("slicePerFrame"), {}}},
        {QStringLiteral("--slice-max-size"),
         {slicesBy("restricted by slice size (byte)"), QStringLiteral("sliceSize"), {}}},
        // x264 0.164 spells it --slice-max-mbs; older lines say --slice-max-mb.
        {QStringLiteral("--slice-max-mbs"),
         {slicesBy("restricted by macroblocks per slice"), QStringLiteral("sliceMBCount"), {}}},
        {QStringLiteral("--slice-max-mb"),
         {slicesBy("restricted by macroblocks per slice"), QStringLiteral("sliceMBCount"), {}}},
    };
    return table;
}

} // namespace

// The walk stands on the option when this is called and on its value afterwards. At the end of the
// line the index is left equal to count() and value stays untouched, so callers must return
// without using it. The token is taken even when it begins with a dash, because values such as the
// -1 of "--mvrange -1" do too.
bool X264CommandLineImporter::nextValue(Walk &walk, QString &value)
{
    ++walk.index;
    if (walk.index >= walk.count())
        return false;
    value = walk.tokens.at(walk.index);
    return true;
}

// For rules content with the common error text: on false the error has already been sent and the
// caller only has to return. Rules with their own wording call nextValue() directly and report
// themselves.
bool X264CommandLineImporter::takeValue(Walk &walk, const QString &option, QString &value)
{
    if (nextValue(walk, value))
        return true;
    reportMissingValue(option);
    return false;
}

void X264CommandLineImporter::reportMissingValue(const QString &option)
{
    sendMessage(ERROR, MessageText(QStringLiteral("%1 without a value detected!")).arg(option));
}

void X264CommandLineImporter::reportUnknownValue(const QString &option, const QString &value)
{
    sendMessage(ERROR, MessageText(QStringLiteral("%1 with an unknown value: %2")).arg(option, value));
}

// Kept apart from writeNumber() so that a rule shows whether it writes a choice text or a number.
// The text must already be in the form the model holds, in most rules the translated one.
void X264CommandLineImporter::writeChoice(const QString &field, const QString &choice)
{
    setModelValue(field, choice);
}

// The result is built from the matching literal and not from the pasted value. An empty result
// means "not accepted", and callers test for that before they write anything to the choice field.
QString X264CommandLineImporter::choiceFor(const QString &value, const QStringList &accepted)
{
    // Only the program's own literals reach the translation and the model.
    for (const QString &literal : accepted) {
        // The comparison is exact and respects case: "bt709" matches, "BT709" does not. The byte
        // array made by toUtf8() lives until the end of the return expression, long enough for
        // tr() to read the pointer.
        if (value == literal)
            return QObject::tr(literal.toUtf8().constData());
    }
    return QString();
}

// The tables are asked in a fixed order: switches, number options, then rules. The first one that
// knows the option ends the search, so an option belongs in one table only. An option found in
// none of them changes neither the model nor the walk.
void X264CommandLineImporter::applyOption(Walk &walk, const QString &option)
{
    const auto switchFound = switches().constFind(option);
    if (switchFound != switches().constEnd()) {
        // The order of the list matters to the reader of the model: "--bluray-compat" turns on
        // hardwareRestriction before it names the device in hardwareValue.
        for (const auto &write : *switchFound)
            setModelValue(write.first, write.second);
        return;
    }
    const auto numberFound = numberOptions().constFind(option);
    if (numberFound != numberOptions().constEnd()) {
        for (const auto &write : numberFound->before)
            setModelValue(write.first, write.second);
        // takeNumberValue() replaces its option argument with the value token, hence the copy; the
        // caller's option is const and keeps its name.
        QString token = option;
        takeNumberValue(walk.tokens, token, walk.count(), walk.index, numberFound->field);
        for (const auto &write : numberFound->after)
            setModelValue(write.first, write.second);
        return;
    }

    using I = X264CommandLineImporter;
    // Each lambda captures nothing, which is what lets it convert to the plain function pointer
    // Rule and lets the table be built once for all importers. The importer and the walk therefore
    // have to come in as arguments. Being written inside a member function, the lambdas may call
    // the private import methods.
    static const QHash<QString, Rule> rules{
        {QStringLiteral("--crf"), [](I &i, Walk &w, const QString &o) { i.importRateFactor(w, o); }},
        {QStringLiteral("-B"), [](I &i, Walk &w, const QString &o) { i.importBitrate(w, o); }},
        {QStringLiteral("--bitrate"), [](I &i, Walk &w, const QString &o) { i.importBitrate(w, o); }},
        {QStringLiteral("-q"), [](I &i, Walk &w, const QString &o) { i.importQuantizer(w, o); }},
        {QStringLiteral("--qp"), [](I &i, Walk &w, const QString &o) { i.importQuantizer(w, o); }},
        {QStringLiteral("-p"), [](I &i, Walk &w, const QString &o) { i.importPass(w, o); }},
        {QStringLiteral("--pass"), [](I &i, Walk &w, const QString &o) { i.importPass(w, o); }},
        {QStringLiteral("--level"), [](I &i, Walk &w, const QString &o) { i.importLevel(w, o); }},
        {QStringLiteral("--threads"), [](I &i, Walk &w, const QString &o) { i.importThreads(w, o); }},
        {QStringLiteral("--profile"), [](I &i, Walk &w, const QString &o) { i.importProfile(w, o); }},
        {QStringLiteral("--preset"), [](I &i, Walk &w, const QString &o) { i.importPresetOrTune(w, o, true); }},
        {QStringLiteral("--tune"), [](I &i, Walk &w, const QString &o) { i.importPresetOrTune(w, o, false); }},
        {QStringLiteral("--weightp"),
         [](I &i, Walk &w, const QString &o) {
             // The number is the position in the list: "--weightp 2" writes "refs+dupl". The empty
             // missing text selects the common message. Inserting a choice in the middle would
             // shift the meaning of the numbers after it.
             i.importIntegerChoice(w, o, QStringLiteral("weightedP"), {tr("disabled"), tr("refs"), tr("refs+dupl")},
                                   QString(), QStringLiteral("--weightp without an unknown value: %1"));
         }},
        {QStringLiteral("-t"), [](I &i, Walk &w, const QString &o) { i.importTrellis(w, o); }},
        {QStringLiteral("--trellis"), [](I &i, Walk &w, const QString &o) { i.importTrellis(w, o); }},
        {QStringLiteral("--aq-mode"),
         [](I &i, Walk &w, const QString &o) {
             // x264 0.164 also has mode 3, auto-variance biased to dark scenes.
             i.importIntegerChoice(w, o, QStringLiteral("adaptiveQuantization"),
                                   {tr("disabled"), tr("manual"), tr("automatic"), tr("automatic2")},
                                   QStringLiteral("--aq-mode without a value detected!"),
                                   QStringLiteral("--aq-mode without an unknown value: %1"));
         }},
        {QStringLiteral("--b-adapt"),
         [](I &i, Walk &w, const QString &o) {
             // The list order follows x264's numbering, so "--b-adapt 2" writes "optimal" and 3
             // lies outside the list.
             i.importIntegerChoice(w, o, QStringLiteral("adaptiveBFrameDecision"),
                                   {tr("disabled"), tr("fast"), tr("optimal")},
                                   QStringLiteral("--b-adapt without a value detected!"),
                                   QStringLiteral("--b-adapt without a value detected!"));
         }},
        {QStringLiteral("--me"),
         [](I &i, Walk &w, const QString &o) {
             // The two lists run in parallel: "umh" is found at position 2 and writes the third
             // choice, "multi-hexagonal". They must keep the same length and order, since the
             // position found in the first is used unchecked in the second.
             i.importTextChoice(w, o, QStringLiteral("fullPixelPrecision"),
                                {QStringLiteral("dia"), QStringLiteral("hex"), QStringLiteral("umh"),
                                 QStringLiteral("esa"), QStringLiteral("tesa")},
                                {tr("diamond"), tr("hexagonal"), tr("multi-hexagonal"), tr("exhaustive"),
                                 tr("hadamard")},
                                QString(), QStringLiteral("--me without an unknown value: %1"));
         }},
        {QStringLiteral("--b-pyramid"),
         [](I &i, Walk &w, const QString &o) {
             // Only the names are accepted here, so "strict" is stored while a number in its place
             // is reported as unknown.
             i.importTextChoice(w, o, QStringLiteral("bFramePyramid"),
                                {QStringLiteral("none"), QStringLiteral("strict"), QStringLiteral("normal")},
                                {tr("disabled"), tr("strict"), tr("normal")},
                                QStringLiteral("--b-pyramid without a value detected!"),
                                QStringLiteral("Unknown parameter for --b-pyramid: %1"));
         }},
        {QStringLiteral("--cqm"), [](I &i, Walk &w, const QString &o) { i.importCqm(w, o); }},
        {QStringLiteral("--cqmfile"), [](I &i, Walk &w, const QString &o) { i.importCqmFile(w, o); }},
        {QStringLiteral("--pulldown"), [](I &i, Walk &w, const QString &o) { i.importPulldown(w, o); }},
        {QStringLiteral("--nal-hrd"), [](I &i, Walk &w, const QString &o) { i.importNalHrd(w, o); }},
        {QStringLiteral("--mvrange"), [](I &i, Walk &w, const QString &o) { i.importMvRange(w, o); }},
        {QStringLiteral("--mvrange-thread"), [](I &i, Walk &w, const QString &o) { i.importMvRangeThread(w, o); }},
        {QStringLiteral("-m"), [](I &i, Walk &w, const QString &o) { i.importSubme(w, o); }},
        {QStringLiteral("--subme"), [](I &i, Walk &w, const QString &o) { i.importSubme(w, o); }},
        {QStringLiteral("-A"), [](I &i, Walk &w, const QString &o) { i.importPartitions(w, o); }},
        {QStringLiteral("--partitions"), [](I &i, Walk &w, const QString &o) { i.importPartitions(w, o); }},
        {QStringLiteral("--psy-rd"),
         [](I &i, Walk &w, const QString &o) {
             // The last argument allows decimals: "--psy-rd 1.0:0.15" writes 1.0 to the first
             // field and 0.15 to the second. With true, both parts would have to be integers.
             i.importTwoNumbers(w, o, QStringLiteral("psychovisualRateDistortion"),
                                QStringLiteral("psychovisualTrellis"), false);
         }},
        {QStringLiteral("-f"), [](I &i, Walk &w, const QString &o) { i.importDeblock(w, o); }},
        {QStringLiteral("--deblock"), [](I &i, Walk &w, const QString &o) { i.importDeblock(w, o); }},
        {QStringLiteral("--zones"), [](I &i, Walk &w, const QString &o) { i.importZones(w, o); }},
        {QStringLiteral("--overscan"),
         [](I &i, Walk &w, const QString &o) {
             // "undef" is the neutral value: it leaves flag and value field as they are.
             // "--overscan show" sets vuiOverscan and stores the translated "show" in
             // vuiOverscanValue.
             i.importVui(w, o, QStringLiteral("undef"), QStringLiteral("vuiOverscan"),
                         QStringLiteral("vuiOverscanValue"), {QStringLiteral("show"), QStringLiteral("crop")});
         }},
        {QStringLiteral("--videoformat"),
         [](I &i, Walk &w, const QString &o) {
             i.importVui(w, o, QStringLiteral("undef"), QStringLiteral("vuiVideoFormat"),
                         QStringLiteral("vuiVideoFormatValue"),
                         {QStringLiteral("component"), QStringLiteral("pal"), QStringLiteral("ntsc"),
                          QStringLiteral("secam"), QStringLiteral("mac")});
         }},
        {QStringLiteral("--colorprim"),
         [](I &i, Walk &w, const QString &o) {
             // These are x264's own spellings, and choiceFor() passes each through the translation
             // before it is stored. A name added here must be one the model's choice list also
             // knows.
             i.importVui(w, o, QStringLiteral("undef"), QStringLiteral("vuiColorPrimes"),
                         QStringLiteral("vuiColorPrimesValue"),
                         {QStringLiteral("bt709"), QStringLiteral("bt470m"), QStringLiteral("bt470bg"),
                          QStringLiteral("smpte170m"), QStringLiteral("smpte240m"), QStringLiteral("film"),
                          QStringLiteral("bt2020"), QStringLiteral("smpte428"), QStringLiteral("smpte431"),
                          QStringLiteral("smpte432")});
         }},
        {QStringLiteral("--transfer"),
         [](I &i, Walk &w, const QString &o) {
             i.importVui(w, o, QStringLiteral("undef"), QStringLiteral("vuiTransfer"),
                         QStringLiteral("vuiTransferValue"),
                         {QStringLiteral("bt709"), QStringLiteral("bt470m"), QStringLiteral("bt470bg"),
                          QStringLiteral("linear"), QStringLiteral("log100"), QStringLiteral("log316"),
                          QStringLiteral("smpte170m"), QStringLiteral("smpte240m"), QStringLiteral("iec61966-2-4"),
                          QStringLiteral("bt1361e"), QStringLiteral("iec61966-2-1"), QStringLiteral("bt2020-10"),
                          QStringLiteral("bt2020-12"), QStringLiteral("smpte2084"), QStringLiteral("smpte428"),
                          QStringLiteral("arib-std-b67")});
         }},
        {QStringLiteral("--colormatrix"),
         [](I &i, Walk &w, const QString &o) {
             // Case counts in this list: "GBR", "YCgCo" and "ICtCp" are accepted only in this
             // mixed spelling.
             i.importVui(w, o, QStringLiteral("undef"), QStringLiteral("vuiColorMatrix"),
                         QStringLiteral("vuiColorMatrixValue"),
                         {QStringLiteral("bt709"), QStringLiteral("fcc"), QStringLiteral("bt470bg"),
                          QStringLiteral("smpte170m"), QStringLiteral("smpte240m"), QStringLiteral("GBR"),
                          QStringLiteral("YCgCo"), QStringLiteral("bt2020nc"), QStringLiteral("bt2020c"),
                          QStringLiteral("smpte2085"), QStringLiteral("chroma-derived-nc"),
                          QStringLiteral("chroma-derived-c"), QStringLiteral("ICtCp")});
         }},
        // x264 0.164's colour range option; older lines say --fullrange.
        {QStringLiteral("--range"),
         [](I &i, Walk &w, const QString &o) {
             // The neutral word of this option is "auto" and not "undef". The fields are the same
             // ones importFullRange() writes, so of --range and --fullrange the later one in the
             // line decides.
             i.importVui(w, o, QStringLiteral("auto"), QStringLiteral("vuiRange"), QStringLiteral("vuiRangeValue"),
                         {QStringLiteral("tv"), QStringLiteral("pc")});
         }},
        {QStringLiteral("--fullrange"), [](I &i, Walk &w, const QString &o) { i.importFullRange(w, o); }},
    };
    // value() gives a null function pointer for an option without a rule, which is how unknown
    // options are passed over. The rule itself moves the walk past the value it uses.
    if (const Rule rule = rules.value(option))
        rule(*this, walk, option);
}

// ------------------------------------------------------------ rate control

void X264CommandLineImporter::importRateFactor(Walk &walk, const QString &option)
{
    // The mode is set ahead of the number, so it also holds when the number is missing.
    // importPass() uses the same entry for a first pass in a line with --crf, so the two agree in
    // either order.
    writeChoice(QStringLiteral("encodingTyp"), x264RateControlModes.at(4));
    QString token = option;
    takeNumberValue(walk.tokens, token, walk.count(), walk.index, QStringLiteral("rateFactor"));
}

// In "--pass 2 --bitrate 1500" only the number is written here and the mode of importPass()
// stands. Without a pass option the line means a single run at that bitrate, and the mode is
// written too.
void X264CommandLineImporter::importBitrate(Walk &walk, const QString &option)
{
    // With a pass option the pass decides the mode, wherever it stands.
    if (!walk.lineHas(QStringLiteral("--pass")) && !walk.lineHas(QStringLiteral("-p")))
        writeChoice(QStringLiteral("encodingTyp"), x264RateControlModes.at(3));
    // The bitrate itself is taken in both cases, because a pass needs it as much as a single run
    // does.
    QString token = option;
    takeNumberValue(walk.tokens, token, walk.count(), walk.index, QStringLiteral("bitrate"));
}

void X264CommandLineImporter::importQuantizer(Walk &walk, const QString &option)
{
    // The mode is compared first and written only when it differs, so an import that is already in
    // constant quantizer mode causes no second write of the field.
    const QString constantQuantizer = x264RateControlModes.at(5);
    if (m_mediator->getString(QStringLiteral("encodingTyp")) != constantQuantizer)
        writeChoice(QStringLiteral("encodingTyp"), constantQuantizer);
    QString token = option;
    const bool taken = takeNumberValue(walk.tokens, token, walk.count(), walk.index, QStringLiteral("quantizer"));
    // takeNumberValue() has put the value token into token by now. "--qp 0" therefore gives
    // lossless true, and "--qp 18" or a missing value gives false. Writing it each time lets a
    // later --qp undo the lossless setting of an earlier one.
    setModelValue(QStringLiteral("lossless"), taken && token == QLatin1String("0"));
}

// Chooses the rate control mode from the pass number and from other options anywhere in the line.
// Those are looked up in the unfiltered tokens, so the result does not depend on whether --crf or
// --stats stands before or after the pass.
void X264CommandLineImporter::importPass(Walk &walk, const QString &option)
{
    QString value;
    if (!nextValue(walk, value)) {
        sendMessage(ERROR, MessageText(QStringLiteral("%1 without a value detected!")).arg(option));
        return;
    }
    const int pass = integerOf(value);
    const bool stats = walk.lineHas(QStringLiteral("--stats"));
    QString mode;
    if (pass == 1) {
        // For the first pass --crf outranks --stats: "--pass 1 --crf 20 --stats f" selects entry
        // 4. Without --crf, --stats selects entry 1, and a line with neither gets entry 3, the one
        // importBitrate() uses for a plain bitrate run.
        if (walk.lineHas(QStringLiteral("--crf")))
            mode = x264RateControlModes.at(4);
        else
            mode = stats ? x264RateControlModes.at(1) : x264RateControlModes.at(3);
    } else if (pass == 2) {
        // The second pass ignores --crf: with --stats it selects entry 2, without it entry 0.
        mode = stats ? x264RateControlModes.at(2) : x264RateControlModes.at(0);
    } else {
        // Other numbers end here, and so does text that is no integer, since integerOf() turns it
        // into 0. The mode already in the model stays.
        sendMessage(ERROR, value + QLatin1String(" with an unknown value"), pass);
        return;
    }
    writeChoice(QStringLiteral("encodingTyp"), mode);
}

// ---------------------------------------------------- profile, preset, tune

void X264CommandLineImporter::importProfile(Walk &walk, const QString &)
{
    // The option name is not needed, since the messages carry their own text; the parameter exists
    // only to keep the signature of the other rules.
    QString value;
    if (!nextValue(walk, value)) {
        sendMessage(ERROR, QStringLiteral("--profile without a specific profile detected!"));
        return;
    }
    // x264 0.164 also offers the high-bit-depth and 4:4:4 profiles.
    static const QStringList names{QStringLiteral("baseline"), QStringLiteral("main"),    QStringLiteral("high"),
                                   QStringLiteral("high10"),   QStringLiteral("high422"), QStringLiteral("high444")};
    // Parallel to names, entry by entry: "high422" is at position 4 and becomes "High4:2:2".
    // Unlike names the list is not static, so it is translated anew at each call.
    const QStringList profiles{tr("Base"), tr("Main"), tr("High"), tr("High10"), tr("High4:2:2"), tr("High4:4:4")};
    const int at = names.indexOf(value);
    // The match is exact, and an unknown name leaves avcProfile as it was.
    if (at < 0) {
        sendMessage(ERROR, MessageText(QStringLiteral("Unknown profile %1")).arg(value));
        return;
    }
    writeChoice(QStringLiteral("avcProfile"), profiles.at(at));
}

// One body for both options, as they differ only in the list of names, the error text, the field
// and the step that applies the choice. The name is checked against the list before anything is
// written.
void X264CommandLineImporter::importPresetOrTune(Walk &walk, const QString &option, bool preset)
{
    QString value;
    if (!nextValue(walk, value)) {
        sendMessage(ERROR, option + QLatin1String(" without a specific profile detected!"));
        return;
    }
    const QStringList &names = preset ? encoderPresets : x264Tunes;
    if (!names.contains(value)) {
        sendMessage(ERROR, MessageText(preset ? QStringLiteral("Unknown preset %1") : QStringLiteral("Unknown tune %1"))
                               .arg(value));
        return;
    }
    // Applied where it stands: later options overwrite what it sets.
    if (preset) {
        // The name must be in the model before applySelectedPreset() runs, because that call is
        // given no name. In "--ref 5 --preset slow" whatever the preset sets is written after the
        // 5, while in "--preset slow --ref 5" the 5 comes last. The name is stored untranslated.
        writeChoice(QStringLiteral("x264Presets"), value);
        applySelectedPreset();
    } else {
        // The same order applies to the tune: first the name, then its effects on top of the
        // settings already imported, including those of a preset standing earlier in the line.
        writeChoice(QStringLiteral("x264Tune"), value);
        applySelectedTune();
    }
}

// ------------------------------------------------------------------ choices

void X264CommandLineImporter::importIntegerChoice(Walk &walk, const QString &option, const QString &field,
                                                  const QStringList &choices, const QString &missingText,
                                                  const QString &unknownForm)
{
    // The value is a position in choices, counted from 0. A missing or out-of-range value writes
    // nothing, so the field keeps what the presets or an earlier option gave it.
    QString value;
    if (!nextValue(walk, value)) {
        if (missingText.isEmpty())
            reportMissingValue(option);
        else
            sendMessage(ERROR, missingText);
        return;
    }
    const int number = integerOf(value);
    // Both bounds are needed, because choices.at() below requires a valid position. With three
    // choices 0, 1 and 2 pass, while -1 and 3 are reported.
    if (number < 0 || number >= choices.size()) {
        // The caller's text may come without a place for the value. arg() is then left out and the
        // text is sent as it stands.
        sendMessage(ERROR, unknownForm.contains(QLatin1String("%1")) ? MessageText(unknownForm).arg(value)
                                                                     : MessageText(unknownForm));
        return;
    }
    writeChoice(field, choices.at(number));
}

void X264CommandLineImporter::importTrellis(Walk &walk, const QString &option)
{
    // Both spellings lead here, and the message names the long one. "-t 1" writes "MBs only", and
    // "-t 2" writes "always", the setting importSubme() forces for its highest modes.
    importIntegerChoice(walk, option, QStringLiteral("trellisQuantization"),
                        {tr("disabled"), tr("MBs only"), tr("always")}, QString(),
                        QStringLiteral("--trellis with an unknown value: %1"));
}

void X264CommandLineImporter::importTextChoice(Walk &walk, const QString &option, const QString &field,
                                               const QStringList &accepted, const QStringList &choices,
                                               const QString &missingText, const QString &unknownForm)
{
    QString value;
    if (!nextValue(walk, value)) {
        if (missingText.isEmpty())
            reportMissingValue(option);
        else
            sendMessage(ERROR, missingText);
        return;
    }
    // The position found here indexes choices as well, so the caller must pass two lists of equal
    // length. Unlike importIntegerChoice(), unknownForm must contain %1.
    const int at = accepted.indexOf(value);
    if (at < 0) {
        sendMessage(ERROR, MessageText(unknownForm).arg(value));
        return;
    }
    writeChoice(field, choices.at(at));
}

void X264CommandLineImporter::importCqm(Walk &walk, const QString &option)
{
    QString value;
    if (!takeValue(walk, option, value))
        return;
    // A preset matrix by name, or (as older lines have it) a matrix file.
    const QString preset = choiceFor(value, {QStringLiteral("flat"), QStringLiteral("jvt")});
    // Names are tried before files, so "flat" always means the preset matrix, even when a file of
    // that name exists. Such a file can still be given with a directory, as in "./flat".
    if (!preset.isEmpty()) {
        writeChoice(QStringLiteral("quantMatrix"), preset);
        return;
    }
    if (!takeMatrixFile(value))
        reportUnknownValue(option, value);
}

// Shared by --cqm and --cqmfile. It writes nothing when it returns false and sends no message,
// which leaves each caller free to report in its own words.
bool X264CommandLineImporter::takeMatrixFile(const QString &path)
{
    // The path goes to x264 as a file to read: only an existing file.
    const QFileInfo file(path);
    // isFile() is false for a missing path and also for a directory. A relative path is looked up
    // from the program's current directory.
    if (!file.isFile())
        return false;
    writeChoice(QStringLiteral("quantMatrix"), tr("custom"));
    // Stored as an absolute path, so the setting still names the same file when the current
    // directory is a different one later.
    setModelValue(QStringLiteral("customQuantizerMatrix"), file.absoluteFilePath());
    return true;
}

void X264CommandLineImporter::importCqmFile(Walk &walk, const QString &option)
{
    QString value;
    if (!takeValue(walk, option, value))
        return;
    // No preset names are tried here: "--cqmfile flat" looks for a file called flat.
    if (!takeMatrixFile(value))
        sendMessage(ERROR, MessageText(QObject::tr("%1: there is no file %2")).arg(option, value));
}

void X264CommandLineImporter::importPulldown(Walk &walk, const QString &option)
{
    QString value;
    if (!takeValue(walk, option, value))
        return;
    // Returns before any write, so a pulldown already set in the model is not cleared by "none".
    if (value == QLatin1String("none"))
        return; // x264's default: no pulldown
    // A pulldown takes two fields, the switch and its kind. "--pulldown 32" sets pulldown to true
    // and stores the translated "32" in pulldownValue.
    setModelValue(QStringLiteral("pulldown"), true);
    const QString choice = choiceFor(value, {QStringLiteral("22"), QStringLiteral("32"), QStringLiteral("64"),
                                             QStringLiteral("double"), QStringLiteral("triple"),
                                             QStringLiteral("euro")});
    if (choice.isEmpty())
        reportUnknownValue(option, value);
    else
        writeChoice(QStringLiteral("pulldownValue"), choice);
}

// Both "vbr" and "none" clear the flag rather than leave it alone, so in a line with two --nal-hrd
// options the last one counts. An unknown value leaves cbrHD unchanged.
void X264CommandLineImporter::importNalHrd(Walk &walk, const QString &option)
{
    QString value;
    if (!takeValue(walk, option, value))
        return;
    // HRD signalling says nothing about the device: only the CBR flag follows.
    if (value == QLatin1String("cbr"))
        setModelValue(QStringLiteral("cbrHD"), true);
    else if (value == QLatin1String("vbr") || value == QLatin1String("none"))
        setModelValue(QStringLiteral("cbrHD"), false);
    else
        reportUnknownValue(option, value);
}

// ------------------------------------------------------------------ motion

void X264CommandLineImporter::importMvRange(Walk &walk, const QString &option)
{
    QString value;
    if (!takeValue(walk, option, value))
        return;
    const int range = integerOf(value);
    QString choice;
    // -1 has to be tested first, because it would also satisfy the test for 64. The other branches
    // run upward and round to the next limit the model offers: 300 fails 64, 128 and 256 and
    // becomes the 512 choice.
    if (range == -1)
        choice = tr("automatic");
    else if (range <= 64)
        choice = tr("64 (level 1,1b)");
    else if (range <= 128)
        choice = tr("128 (level 1.1-2)");
    else if (range <= 256)
        choice = tr("256 (level 2.1-3)");
    else if (range <= 512)
        choice = tr("512 (level 3.1-5.1)");
    // The choice is still empty only for a range above 512, for example 1024. It is reported, and
    // motionVectorRange keeps its value.
    if (choice.isEmpty()) {
        sendMessage(ERROR, MessageText(QStringLiteral("--mvrange an unknown value: %1")).arg(value));
        return;
    }
    writeChoice(QStringLiteral("motionVectorRange"), choice);
}

void X264CommandLineImporter::importMvRangeThread(Walk &walk, const QString &option)
{
    QString value;
    if (!takeValue(walk, option, value))
        return;
    // The value ends up in every x264 call: only an integer goes there.
    bool isInteger = false;
    // The flag is needed here because 0 alone would not tell "0" from unreadable text. The later
    // steps use the parsed integer, not the pasted token.
    const int threads = integerOf(value, &isInteger);
    if (!isInteger) {
        reportUnknownValue(option, value);
        return;
    }
    // -1 is x264's own default, so there is nothing to add to the command line.
    if (threads == -1)
        return;
    // The model has no field of its own for this option, so it joins the free additions. The
    // present text is read first and kept, with one space between: "--foo" becomes "--foo
    // --mvrange-thread 8". A repeated option is appended again.
    QString addition = m_mediator->getString(QStringLiteral("commandLineAddition"));
    if (!addition.isEmpty())
        addition += QLatin1Char(' ');
    addition += QLatin1String("--mvrange-thread ") + QString::number(threads);
    setModelValue(QStringLiteral("commandLineAddition"), addition);
}

void X264CommandLineImporter::importSubme(Walk &walk, const QString &option)
{
    QString value;
    if (!takeValue(walk, option, value))
        return;
    // The number is a position in x264SubpixelModes, and the range test guards the at() at the
    // end. "--subme 7" skips the block for the highest modes and writes entry 7 directly.
    const int mode = integerOf(value);
    if (mode < 0 || mode >= x264SubpixelModes.size()) {
        reportUnknownValue(option, value);
        return;
    }
    // The settings the mode depends on are adjusted before the mode itself is written. They are
    // judged by what the model holds at this point, so options later in the line can still change
    // them.
    if (mode >= 10) {
        // The two highest modes need trellis, CABAC and a High profile.
        if (m_mediator->getString(QStringLiteral("avcProfile")) == tr("Base"))
            writeChoice(QStringLiteral("avcProfile"), tr("High"));
        // Compared with the translated text, as that is what the switches --cabac and --no-cabac
        // write. A line with "--no-cabac --subme 10" thus ends with CABAC.
        if (m_mediator->getString(QStringLiteral("entropyCoding")) != tr("CABAC"))
            writeChoice(QStringLiteral("entropyCoding"), tr("CABAC"));
        // Only a value of exactly 1.0 is replaced, by x264's default of 0.6. A --qcomp of 0.7, for
        // example, stays as imported.
        if (m_mediator->getDouble(QStringLiteral("curveCompression")) == 1.0)
            setModelValue(QStringLiteral("curveCompression"), 0.6);
        // x264 runs them with trellis on every decision only. Written last:
        // the subpixel choices follow the trellis setting.
        if (m_mediator->getString(QStringLiteral("trellisQuantization")) != tr("always"))
            writeChoice(QStringLiteral("trellisQuantization"), tr("always"));
    }
    // Stands after the trellis write on purpose: as the choices follow the trellis setting, the
    // highest modes have to be available before one is selected.
    writeChoice(QStringLiteral("subPixelPrecision"), x264SubpixelModes.at(mode));
}

// All five partition fields are written each time, so those the value does not name are switched
// off. "--partitions p8x8,i4x4" leaves p8x8 and i4x4 on and i8x8, p4x4 and b8x8 off.
void X264CommandLineImporter::importPartitions(Walk &walk, const QString &option)
{
    QString value;
    if (!takeValue(walk, option, value))
        return;
    // "none" and "all" are searched for anywhere in the value, and "none" wins when both occur.
    const bool none = value.contains(QLatin1String("none"));
    const bool all = value.contains(QLatin1String("all"));
    for (const char *partition : {"i8x8", "p8x8", "i4x4", "p4x4", "b8x8"}) {
        // The model's field names equal x264's partition names, so one string serves for both.
        // None of the five is contained in another, which keeps the substring search unambiguous.
        const QString name = QLatin1String(partition);
        setModelValue(name, !none && (all || value.contains(name)));
    }
}

// ------------------------------------------------------- two-part values

void X264CommandLineImporter::importTwoNumbers(Walk &walk, const QString &option, const QString &first,
                                               const QString &second, bool integers)
{
    // Both parts are checked before either is written, so a half-valid value such as "1:x" changes
    // neither field.
    QString value;
    if (!takeValue(walk, option, value))
        return;
    // x264 takes "a:b" and "a,b".
    QStringList parts = value.split(QLatin1Char(':'));
    // The comma is tried only when there was no colon. "1,2" first comes back as one part and then
    // splits in two; "1:2:3" stays at three parts and is refused.
    if (parts.size() == 1)
        parts = value.split(QLatin1Char(','));
    bool valid = parts.size() == 2;
    for (const QString &part : parts) {
        bool isInteger = false;
        // Called only for the flag; the number itself is not used. An empty part, as in "1:", is
        // no number and makes the value invalid.
        integerOf(part, &isInteger);
        valid = valid && (integers ? isInteger : isNumber(part));
    }
    if (!valid) {
        if (integers)
            sendMessage(ERROR, MessageText(QStringLiteral("%1 needs two values!")).arg(value));
        else
            sendMessage(ERROR, MessageText(option + QLatin1String(" with an unknown value: %1")).arg(value));
        return;
    }
    if (integers) {
        // Integers are handed on as the text that was pasted, after the check above. Decimals take
        // the path through writeNumber() instead.
        setModelValue(first, parts.at(0));
        setModelValue(second, parts.at(1));
    } else {
        writeNumber(first, parts.at(0));
        writeNumber(second, parts.at(1));
    }
}

void X264CommandLineImporter::importDeblock(Walk &walk, const QString &option)
{
    // Naming the deblocking values implies the filter is on, so this undoes a --no-deblock that
    // stands earlier in the line. "-f -2:-1" then writes -2 as strength and -1 as threshold.
    setModelValue(QStringLiteral("deblocking"), true);
    importTwoNumbers(walk, option, QStringLiteral("deblockingStrength"), QStringLiteral("deblockingThreshold"), true);
}

// Splits the value at the slashes and appends the zones to the model one by one. At the first
// refused zone it stops: those before it are already stored, those after it are not looked at.
void X264CommandLineImporter::importZones(Walk &walk, const QString &option)
{
    QString value;
    if (!takeValue(walk, option, value))
        return;
    const QStringList zones = value.split(QLatin1Char('/'));
    for (const QString &zone : zones) {
        // A zone has exactly three parts between commas, start, end and setting, as in
        // "0,100,q=20". This count gives the clearer message before the closer check below.
        if (zone.split(QLatin1Char(',')).size() != 3) {
            sendMessage(ERROR, MessageText(QStringLiteral("Not enough or too many elements in zone definition!\r\n%1"))
                                   .arg(zone));
            return;
        }
        // Zones reach every x264 call: only what x264 reads as a zone.
        const QString refusal = x264ZonesRefusal(zone);
        if (!refusal.isEmpty()) {
            sendMessage(ERROR, refusal);
            return;
        }
        // Read anew for each zone, since the previous round has changed it. Two zones
        // "0,100,q=20/200,300,b=1.5" end as "0,100,q=20 ### 200,300,b=1.5". Zones already in the
        // model are kept, and a repeated one is added again.
        const QString current = m_mediator->getString(QStringLiteral("zones"));
        setModelValue(QStringLiteral("zones"),
                      current.isEmpty() ? zone : current + QLatin1String(" ### ") + zone);
    }
}

// --------------------------------------------------------------------- VUI

void X264CommandLineImporter::importVui(Walk &walk, const QString &option, const QString &neutral,
                                        const QString &flag, const QString &valueField,
                                        const QStringList &accepted)
{
    // Common rule of the options that pair a switch field with a value field. The caller gives the
    // fields, the accepted names and the one word that means "do not signal anything".
    QString value;
    if (!takeValue(walk, option, value))
        return;
    // The neutral word writes nothing at all. It does not switch off a flag set earlier in the
    // same line.
    if (value == neutral)
        return;
    setModelValue(flag, true);
    const QString choice = choiceFor(value, accepted);
    if (choice.isEmpty())
        reportUnknownValue(option, value);
    else
        writeChoice(valueField, choice);
}

void X264CommandLineImporter::importFullRange(Walk &walk, const QString &option)
{
    QString value;
    if (!takeValue(walk, option, value))
        return;
    // Handled like the neutral word of importVui(): nothing is written, and a range given earlier
    // stays.
    if (value == QLatin1String("off"))
        return;
    // "--fullrange on" ends in the same model state as "--range pc": vuiRange true and
    // vuiRangeValue set to the translated "pc".
    setModelValue(QStringLiteral("vuiRange"), true);
    if (value == QLatin1String("on"))
        // Full range is what x264 0.164 calls "--range pc".
        writeChoice(QStringLiteral("vuiRangeValue"), tr("pc"));
    else
        sendMessage(ERROR, MessageText(QStringLiteral("--fullrange with an unknown value: %1")).arg(value));
}

// ------------------------------------------------------------- plain texts

void X264CommandLineImporter::importLevel(Walk &walk, const QString &option)
{
    QString value;
    if (!takeValue(walk, option, value))
        return;
    // x264 reads "4.1", "41", "4" (4.0) and "1b"; the model holds "4.1",
    // "4.0" and "1b".
    QString level = value;
    // Text that is no number keeps its form, which is how "1b" reaches the model unchanged.
    bool isNumeric = false;
    const double number = value.toDouble(&isNumeric);
    // The bounds keep the level number to at most two digits, so that the division below gives one
    // digit before and one after the point. Values outside them are stored as pasted.
    if (isNumeric && std::isfinite(number) && number > 0 && number < 100) {
        // Below 7 the value is read as the level itself and multiplied by ten; from 7 on it is
        // taken as already multiplied. "4.1" and "41" both give 41 and then "4.1", and "4" gives
        // 40 and then "4.0". Rounding keeps a product that lands just under a whole number from
        // losing one.
        const int idc = number < 7 ? int(std::lround(number * 10)) : int(number);
        level = QStringLiteral("%1.%2").arg(idc / 10).arg(idc % 10);
    }
    setModelValue(QStringLiteral("avcLevel"), level);
}

void X264CommandLineImporter::importThreads(Walk &walk, const QString &option)
{
    QString value;
    if (!takeValue(walk, option, value))
        return;
    bool isInteger = false;
    const int threads = integerOf(value, &isInteger);
    // "auto" is no integer, so it has to be caught before the last branch reports it as unknown.
    // "--threads 0" writes the same 0 through the integer branch. Text such as "4x" is reported
    // and leaves the field alone.
    if (value == QLatin1String("auto"))
        setModelValue(QStringLiteral("threads"), 0); // the model's "let x264 decide"
    else if (isInteger)
        setModelValue(QStringLiteral("threads"), threads);
    else
        reportUnknownValue(option, value);
}
