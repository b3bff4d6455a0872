/*
 * Turns the fields of a model into an x265 call, first as a list of separate arguments and then as
 * one quoted line of text. The groups run in a fixed order and append to one shared list; the
 * first that meets a value it cannot express records the reason and stops the rest. The output
 * path goes in last, and the text step relies on that when it takes the path off the end to quote
 * it apart. Installing the generator puts the text step into the x265 slot of
 * commandLineGenerators.
 */
#include "encoders/x265/X265CommandLine.h"

#include "core/CommandText.h"
#include "core/gui/CommandLineUpdater.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"
#include "encoders/EncoderOptions.h"
#include "encoders/x265/X265CommandLineShortening.h"
#include "encoders/x265/x265Model.h"

#include <QObject>

namespace {

// Collects one call and is meant for a single pass: the groups append and nothing resets the
// lists, so a second run on the same object would repeat the options.
class X265Arguments
{
public:
    X265Arguments(const VidraxModel &model)
        : m_model(model)
    {
    }

    // Fields are read as text and mostly passed on or compared as text, so the spelling of a value
    // matters: "0" is recognised where "0.0" would not be.
    QString text(const char *field) const { return m_model.getString(QString::fromLatin1(field)); }
    bool flag(const char *field) const { return m_model.getBool(QString::fromLatin1(field)); }

    void add(const QString &option) { m_args << option; }
    // Option and value stay separate list entries, so a value with spaces needs no quoting until
    // the call is written as text.
    void add(const QString &option, const QString &value) { m_args << option << value; }
    void addField(const QString &option, const char *field) { add(option, text(field)); }
    // Writes the negative form too, so the call states the setting and does not depend on x265's
    // default or preset.
    void addSwitch(bool on, const char *name)
    {
        const QString option = QString::fromLatin1(name);
        m_args << (on ? QStringLiteral("--") + option : QStringLiteral("--no-") + option);
    }
    // The position of the field's value in its list; a value outside the
    // list cannot go into the call.
    bool addIndex(const QString &option, const char *field, const QStringList &choices)
    {
        // The position itself is the number x265 receives, so reordering a choice list changes the
        // meaning of the call.
        const int index = choices.indexOf(text(field));
        if (index < 0)
            return refuse(QObject::tr("The x265 setting %1 holds an unknown choice: %2")
                              .arg(QString::fromLatin1(field), text(field)));
        add(option, QString::number(index));
        return true;
    }
    // Returns false so that a group can refuse and leave in one statement. The first reason is
    // kept; later ones do not overwrite it.
    bool refuse(const QString &why)
    {
        if (m_refusal.isEmpty())
            m_refusal = why;
        return false;
    }
    // Unlike a refusal, this lets the call go on; the names are reported together once the call is
    // complete.
    void noOptionFor(const QString &setting) { m_unsupported << setting; }

    bool inputGroup();
    bool codingTreeGroup();
    bool motionGroup();
    bool intraGroup();
    bool gopGroup();
    bool rateControlGroup(QStringList &notWritten);
    void vbvAndFilterGroups();
    bool additionAndOutput(const QString &outputPath, const QString &tempFolder, bool noMuxAndSplit);

    // The program name comes first, so a finished list is never empty and an empty result can
    // stand for a refusal.
    QStringList m_args{QStringLiteral("x265")};
    QString m_refusal;
    QStringList m_unsupported;

private:
    // Held by reference: the model must outlive this object.
    const VidraxModel &m_model;
};

bool isPositiveInteger(const QString &text)
{
    bool ok = false;
    return text.toInt(&ok) > 0 && ok;
}

// Describes the raw frames that arrive on standard input. They carry no header, so depth, size,
// frame rate and colour format have to be stated here, and a value that cannot be right is refused
// instead of passed on.
bool X265Arguments::inputGroup()
{
    const int threads = m_model.getInt(QStringLiteral("threads"));
    // x265 3.5 runs its workers in pools; without a count it uses every core.
    if (threads > 0)
        add(QStringLiteral("--pools"), QString::number(threads));
    addField(QStringLiteral("--frame-threads"), "frameThreads");
    // The job reads the progress lines x265 prints at this level.
    add(QStringLiteral("--log-level"), QStringLiteral("info"));
    add(QStringLiteral("--input"), QStringLiteral("-"));

    static const QStringList inputDepths{QObject::tr("8-bit"), QObject::tr("10-bit"), QObject::tr("12-bit")};
    static const QStringList bitCounts{QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12")};
    // The two lists run in parallel: "10-bit" is found at position 1, and bitCounts holds "10"
    // there.
    const int depth = inputDepths.indexOf(text("videoInputDepth"));
    if (depth < 0)
        return refuse(QObject::tr("Unknown x265 input bit depth: %1").arg(text("videoInputDepth")));
    add(QStringLiteral("--input-depth"), bitCounts.at(depth));
    const QString internal = text("internalBitDepth");
    // With 16-bit precision, 8-bit and 10-bit input are both written as 10-bit and 12-bit input
    // stays at 12. With 8-bit precision no output depth is written at all.
    if (internal == QObject::tr("16-bit")) {
        // One x265 serves every depth; the high-precision encode keeps the
        // input's depth, at least 10 bits.
        add(QStringLiteral("--output-depth"), depth == 2 ? bitCounts.at(2) : bitCounts.at(1));
    } else if (internal != QObject::tr("8-bit")) {
        return refuse(QObject::tr("Unknown x265 calculation precision: %1").arg(internal));
    }

    const QString width = text("videoWidth");
    const QString height = text("videoHeight");
    if (!isPositiveInteger(width) || !isPositiveInteger(height))
        return refuse(QObject::tr("The x265 frame size is no size: %1x%2").arg(width, height));
    add(QStringLiteral("--input-res"), width + QLatin1Char('x') + height);
    const QString rate = text("videoFramerate");
    bool ok = false;
    const double fps = rate.toDouble(&ok);
    // Written as !(fps > 0) so that a NaN, for which every comparison is false, is refused as
    // well; infinity fails the upper limit.
    if (!ok || !(fps > 0) || fps > 1000)
        return refuse(QObject::tr("The x265 frame rate is no frame rate: %1").arg(rate));
    // The original text is passed on, not the parsed number, so no digits are lost in a
    // conversion.
    add(QStringLiteral("--fps"), rate);
    addField(QStringLiteral("--frames"), "videoFramecount");

    sendMessage(TOOLS, QStringLiteral("set input color space,..."));
    const QString space = text("outputColorSpace");
    sendMessage(TOOLS, QStringLiteral(" outputColorSpace"), space);
    // x265 numbers the formats 1 for 4:2:0, 2 for 4:2:2 and 3 for 4:4:4. An empty field counts as
    // 4:2:0, and a name not listed below keeps 3.
    QString csp = QStringLiteral("3");
    if (space == QLatin1String("i420") || space == QLatin1String("4:2:0") || space.isEmpty())
        csp = QStringLiteral("1");
    else if (space == QLatin1String("i422") || space == QLatin1String("422p") || space == QLatin1String("4:2:2"))
        csp = QStringLiteral("2");
    add(QStringLiteral("--input-csp"), csp);
    return true;
}

bool X265Arguments::codingTreeGroup()
{
    addSwitch(flag("wavefrontPP"), "wpp");
    // The first two entries of hevcCtuSizes give 16 and 32; any other text, even an unknown one,
    // gives 64, so this group cannot refuse.
    const QString ctu = text("maxCuSize");
    add(QStringLiteral("--ctu"), ctu == hevcCtuSizes.at(0)   ? QStringLiteral("16")
                                 : ctu == hevcCtuSizes.at(1) ? QStringLiteral("32")
                                                             : QStringLiteral("64"));
    addField(QStringLiteral("--tu-intra-depth"), "maxTuDepthIntra");
    addField(QStringLiteral("--tu-inter-depth"), "maxTuDepthInter");
    return true;
}

// Writes the search method, sub-pixel mode and range, then the partition and merge options. Both
// named choices are turned into their list positions and refused if unknown.
bool X265Arguments::motionGroup()
{
    if (!addIndex(QStringLiteral("--me"), "motionEstimation", x265MotionSearchMethods))
        return false;
    // Checked ahead of addIndex so that the message can show the permitted modes. After this check
    // addIndex cannot fail, which is why its result is not used below.
    if (!x265SubpixelModes.contains(text("subMe"))) {
        sendMessage(ERROR, QStringLiteral("Unknown x265 subMe: %1 in").arg(text("subMe")), x265SubpixelModes);
        return refuse(QObject::tr("Unknown x265 sub-pixel mode: %1").arg(text("subMe")));
    }
    addIndex(QStringLiteral("--subme"), "subMe", x265SubpixelModes);
    addField(QStringLiteral("--merange"), "meRange");
    // Asymmetric partitions depend on rectangular ones in x265, so without the latter both are
    // switched off, whatever asynMoPart holds.
    if (flag("rectMoPart")) {
        add(QStringLiteral("--rect"));
        addSwitch(flag("asynMoPart"), "amp");
    } else {
        add(QStringLiteral("--no-rect"));
        add(QStringLiteral("--no-amp"));
    }
    addField(QStringLiteral("--max-merge"), "maxMerge");
    addSwitch(flag("earlySkip"), "early-skip");
    // x265 3.5 has no fast coded-block-flag option any more.
    if (flag("fastCbf"))
        noOptionFor(QStringLiteral("fastCbf"));
    return true;
}

bool X265Arguments::intraGroup()
{
    // The order gives the x265 values 0, 1 and 2.
    static const QStringList penalties{QObject::tr("disabled"), QObject::tr("RD-penalty"), QObject::tr("maximum")};
    if (!addIndex(QStringLiteral("--rdpenalty"), "rdPenality", penalties))
        return false;
    // The fast variant refines transform skip, so it is written just when transform skip is on.
    if (flag("transformSkip")) {
        add(QStringLiteral("--tskip"));
        addSwitch(flag("fastTransformSkip"), "tskip-fast");
    } else {
        add(QStringLiteral("--no-tskip"));
    }
    addSwitch(flag("intraSmoothing"), "strong-intra-smoothing");
    addSwitch(flag("constrainedIntraPrediction"), "constrained-intra");
    return true;
}

// Writes the GOP limits, then the B-frame options if there are B-frames, then the reference and
// scene cut options, which apply either way.
bool X265Arguments::gopGroup()
{
    addSwitch(flag("opengop"), "open-gop");
    const QString keyint = text("gopMax");
    // x265 3.5 writes an endless GOP as -1.
    add(QStringLiteral("--keyint"), keyint == QLatin1String("0") ? QStringLiteral("-1") : keyint);
    addField(QStringLiteral("--min-keyint"), "gopMin");
    addField(QStringLiteral("--bframes"), "bframes");
    // With "0" B-frames the lookahead, bias, adaptation and pyramid options are left out, and an
    // unknown bAdapt value then goes unnoticed because it is not looked up.
    if (text("bframes") != QLatin1String("0")) {
        addField(QStringLiteral("--rc-lookahead"), "lookahead");
        addField(QStringLiteral("--bframe-bias"), "bframeBoost");
        static const QStringList adaptions{QObject::tr("none"), QObject::tr("fast"), QObject::tr("trellis")};
        if (!addIndex(QStringLiteral("--b-adapt"), "bAdapt", adaptions))
            return false;
        addSwitch(flag("bPyramid"), "b-pyramid");
    }
    // References, weighted prediction and scene cuts matter without B-frames too.
    addField(QStringLiteral("--ref"), "references");
    addSwitch(flag("weigthedP"), "weightp");
    // A disabled scene cut needs its own option: leaving the threshold out would leave x265's
    // default detection on.
    if (flag("useSceneCut"))
        addField(QStringLiteral("--scenecut"), "sceneCut");
    else
        add(QStringLiteral("--no-scenecut"));
    return true;
}

// Chooses the option for the rate mode, then the chroma offsets, rate-distortion level and
// adaptive quantization. Options a preset may set but this call leaves out are added to
// notWritten, which the shortening step receives along with the call.
bool X265Arguments::rateControlGroup(QStringList &notWritten)
{
    const QString mode = text("encodingTyp");
    // The order of x265RateControlModes matters: entry 0 is bit rate, 1 constant quantizer and 2
    // rate factor. One of the three options is written, since they exclude each other.
    const bool quantizer = mode == x265RateControlModes.at(1);
    const bool rateFactor = mode == x265RateControlModes.at(2);
    if (!quantizer && !rateFactor && mode != x265RateControlModes.at(0))
        return refuse(QObject::tr("Unknown x265 encoding mode: %1").arg(mode));
    if (quantizer)
        addField(QStringLiteral("--qp"), "quantizer");
    else if (rateFactor)
        addField(QStringLiteral("--crf"), "rateFactor");
    else
        addField(QStringLiteral("--bitrate"), "bitrate");
    addField(QStringLiteral("--cbqpoffs"), "chromaCbOffset");
    addField(QStringLiteral("--crqpoffs"), "chromaCrOffset");

    // The list position is the level, so position 4 gives --rd 4. Position 0 is raised to 1 and
    // reported, while an unknown name is refused before qMax could turn its -1 into a valid level.
    const int rd = x265RdLevels.indexOf(text("rateDo"));
    if (rd < 0)
        return refuse(QObject::tr("The x265 setting rateDo holds an unknown choice: %1").arg(text("rateDo")));
    // x265 3.5 knows the levels 1 to 6 only.
    if (rd == 0)
        noOptionFor(QObject::tr("rateDo %1 (level 1 is used)").arg(text("rateDo")));
    add(QStringLiteral("--rd"), QString::number(qMax(1, rd)));
    addSwitch(flag("rdoSignBithide"), "signhide");

    // A constant quantizer leaves adaptive quantization and CU tree nothing to steer, so their
    // options are all left out and listed as not written. The spaces around the names are part of
    // the listed text.
    if (quantizer) {
        notWritten << QStringLiteral(" --aq-mode ") << QStringLiteral(" --aq-strength ") << QStringLiteral(" --cutree ")
                   << QStringLiteral(" --no-cutree ");
        return true;
    }
    const QString aqMode = text("adaptiveQuantizationMode");
    // A strength of "0" is the same as no adaptive quantization, so both cases write mode 0
    // explicitly. Strength and CU tree are then left out and listed; --aq-mode is not listed,
    // because it is in the call.
    if (aqMode == QObject::tr("none") || text("adaptiveQuantizationStrength") == QLatin1String("0")) {
        add(QStringLiteral("--aq-mode"), QStringLiteral("0"));
        notWritten << QStringLiteral(" --aq-strength ") << QStringLiteral(" --cutree ") << QStringLiteral(" --no-cutree ");
        return true;
    }
    if (aqMode == QObject::tr("normal"))
        add(QStringLiteral("--aq-mode"), QStringLiteral("1"));
    else if (aqMode == QObject::tr("auto"))
        add(QStringLiteral("--aq-mode"), QStringLiteral("2"));
    else
        return refuse(QObject::tr("Unknown x265 adaptive quantization mode: %1").arg(aqMode));
    addField(QStringLiteral("--aq-strength"), "adaptiveQuantizationStrength");
    addSwitch(flag("cuTree"), "cutree");
    return true;
}

// Has no way to refuse: the VBV values go in unchecked, and unexpected texts in the SAO fields
// fall into one of the two branches.
void X265Arguments::vbvAndFilterGroups()
{
    addField(QStringLiteral("--vbv-maxrate"), "vbvMaxBitrate");
    addField(QStringLiteral("--vbv-bufsize"), "vbvMaxBuffer");
    addField(QStringLiteral("--vbv-init"), "vbvInit");
    if (flag("loopFilter")) {
        add(QStringLiteral("--lft"));
        // The SAO options are looked at just when the loop filter is on; with --no-lft none of
        // them is written.
        if (flag("saoLoopFilter")) {
            add(QStringLiteral("--sao"));
            // Skipping the boundary areas gives --no-sao-non-deblock; any other text gives
            // --sao-non-deblock.
            addSwitch(text("saoLcuBounds") != QObject::tr("right/bottom boundary areas skipped"), "sao-non-deblock");
            // x265 3.5 always optimises SAO per CTU.
            if (text("saoLcuopt") == QObject::tr("SAO picture-based optimization"))
                noOptionFor(QStringLiteral("saoLcuopt"));
        } else {
            add(QStringLiteral("--no-sao"));
        }
    } else {
        add(QStringLiteral("--no-lft"));
    }
    addSwitch(flag("calculatePSNR"), "psnr");
    addSwitch(flag("calculateSSIM"), "ssim");
}

// Appends the user's own options after the generated ones, so that for a repeated option the later
// value counts, and then the output path. Nothing may be added after this, because the caller
// takes the last entry as the output.
bool X265Arguments::additionAndOutput(const QString &outputPath, const QString &tempFolder, bool noMuxAndSplit)
{
    const QString addition = text("customCLAddition");
    if (!addition.isEmpty()) {
        // The text must split cleanly before it is used, since an unclosed quote could otherwise
        // run options together.
        QString splitError;
        const QStringList arguments = CommandText::splitArguments(addition, &splitError);
        if (!splitError.isEmpty())
            return refuse(QObject::tr("The additional x265 options cannot be read as options: %1").arg(splitError));
        // Options that name files are refused, and the message lists them, so the additions do not
        // bring in files of their own.
        const QStringList fileOptions = x265Model::fileOptionsIn(addition);
        if (!fileOptions.isEmpty())
            return refuse(QObject::tr("The additional x265 options name files: %1")
                              .arg(fileOptions.join(QLatin1Char(' '))));
        m_args << arguments;
    }
    add(QStringLiteral("--output"),
        encoderStreamFile(outputPath, noMuxAndSplit, tempFolder, QStringLiteral(".265")));
    return true;
}

} // namespace

// Returns the complete argument list, or an empty one with the reason in refusal. Both pointers
// may be null. On a refusal notWrittenPresetOptions is left untouched; on success refusal is
// cleared, so a caller can reuse its string.
QStringList generateX265Arguments(const VidraxModel &model, const QString &outputPath, const QString &tempFolder,
                                  bool noMuxAndSplit, QStringList *notWrittenPresetOptions, QString *refusal)
{
    X265Arguments call(model);
    QStringList notWritten;
    // The && chain fixes the option order and stops at the first group that fails, so later groups
    // do not add to a call already refused.
    const bool built = call.inputGroup() && call.codingTreeGroup() && call.motionGroup() && call.intraGroup()
                       && call.gopGroup() && call.rateControlGroup(notWritten);
    if (built)
        call.vbvAndFilterGroups();
    if (!built || !call.additionAndOutput(outputPath, tempFolder, noMuxAndSplit)) {
        if (refusal)
            *refusal = call.m_refusal;
        return {};
    }
    // Reported after the last possible refusal, so the message does not appear for a call that is
    // not made.
    if (!call.m_unsupported.isEmpty())
        sendMessage(INFO, QObject::tr("The installed x265 has no option for these settings; they are left out:"),
                    call.m_unsupported);
    if (notWrittenPresetOptions)
        *notWrittenPresetOptions = notWritten;
    if (refusal)
        refusal->clear();
    return call.m_args;
}

// Writes the call as a list with a single line of text. A null model gives an empty list without a
// message; a refusal or a failed quoting gives an empty list and an error message.
QStringList generateX265CommandLine(const VidraxModel *model, const QString &outputPath, const QString &tempFolder,
                                    bool noMuxAndSplit)
{
    if (!model)
        return {};
    QString refusal;
    QStringList notWritten;
    QStringList call = generateX265Arguments(*model, outputPath, tempFolder, noMuxAndSplit, &notWritten, &refusal);
    if (call.isEmpty()) {
        sendMessage(ERROR, refusal);
        return {};
    }
    // Shortening comes before the output is taken off, so shortenX265Call has to leave the output
    // as the last entry.
    if (model->getBool(QStringLiteral("shortenX265CL")))
        call = shortenX265Call(call, notWritten);
    // The output stands last; job execution finds it as a quoted path.
    const QString output = call.takeLast();
    QString error;
    // The null string signals failure here, which differs from an empty one, and the reason is
    // then in error.
    const QString options = CommandText::join(call, &error);
    // The placeholder OUTPUTFILE stays unquoted so that it remains recognisable as that bare word;
    // a real path is quoted.
    const QString operand = output == QLatin1String("OUTPUTFILE") ? output : CommandText::quote(output, &error);
    if (options.isNull() || operand.isNull()) {
        sendMessage(ERROR, MessageText(QObject::tr("The x265 call cannot be written: %1")).arg(error));
        return {};
    }
    return {options + QLatin1Char(' ') + operand};
}

// Has to run before an x265 command line is requested through commandLineGenerators. Running it
// again just assigns the same function. The lambda captures nothing, so it holds no reference that
// could expire.
void installX265CommandLineGenerator()
{
    commandLineGenerators().x265 = [](VidraxModel *model, const QString &output, const QString &tempFolder,
                                      bool noMux) { return generateX265CommandLine(model, output, tempFolder, noMux); };
}
