/*
 * Translates the settings around the encode itself into x264 arguments: extra user options,
 * threads, aspect ratio, helper files, colour description, input format and time codes. The
 * functions read the model and append to one shared argument list. The input colour space has to
 * be handled before the output colour space, because the second step looks in the list for an
 * --output-csp that the first may have written. Only the user's own options can be refused, which
 * is reported by the return value and a message for the caller.
 */
#include "encoders/x264/X264OptionBuilders.h"
#include "encoders/x264/X264ModelAccess.h"
#include "encoders/VuiColorRules.h"

#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/PathHelpers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QDir>
#include <QObject>

using X264ModelAccess::value;
using X264ModelAccess::flag;

// Splits the user's additional options and adds them to args if they belong at the start. For any
// other position args stays as it is, and the caller gets the split options and the position back
// to place them itself. False means that the text could not be split: args is untouched, addition
// is empty and refusal holds the reason.
bool appendX264AdditionAtStart(const VidraxModel &model, QStringList &args, QStringList &addition,
                               QString &position, QString &refusal)
{
    position = value(model, "insertClAt");
    // Cleared first, so that a text from an earlier call is not mistaken for a refusal of this
    // one.
    refusal.clear();
    QString error;
    // Split by the command-text rules, so that a quoted name stays one
    // argument and nothing the user typed is re-read by a later split.
    addition = CommandText::splitArguments(value(model, "commandLineAddition"), &error);
    if (!error.isEmpty()) {
        // Drops whatever was split before the error, so that half of a command never reaches x264.
        addition.clear();
        refusal = QObject::tr("The additional x264 options cannot be used: %1").arg(error);
        return false;
    }
    if (position == QObject::tr("Start"))
        args << addition;
    return true;
}

void appendX264Threads(const VidraxModel &model, QStringList &args)
{
    const int threads = model.getInt(QStringLiteral("threads"));
    // 0 in the model means that x264 chooses the number itself, which its command line calls
    // "auto".
    args << QStringLiteral("--threads") << (threads != 0 ? QString::number(threads) : QStringLiteral("auto"));
}

void appendSarOption(const VidraxModel &model, QStringList &args)
{
    args << QStringLiteral("--sar") << convertPar(value(model, "pixelAspectRatio"), value(model, "outputParTyp"));
}

// A file named by the user wins over createQpFile. With neither of them no --qpfile is written.
void appendX264QpFile(const VidraxModel &model, QStringList &args)
{
    const QString path = value(model, "quantizerFrameAssignement");
    if (!path.isEmpty())
        args << QStringLiteral("--qpfile") << path;
    else if (flag(model, "createQpFile"))
        args << QStringLiteral("--qpfile") << QStringLiteral("GENERATED_QP_FILE");
}

void appendX264Deblock(const VidraxModel &model, QStringList &args)
{
    // Strength and threshold form a single argument, so 1 and -1 give "--deblock 1:-1". x264
    // deblocks by default, which is why the off state needs an option of its own.
    if (flag(model, "deblocking"))
        args << QStringLiteral("--deblock")
             << value(model, "deblockingStrength") + QLatin1Char(':') + value(model, "deblockingThreshold");
    else
        args << QStringLiteral("--no-deblock");
}

// Adds an option for each switch that is on. Only the flags are read, not the enabled state of
// their fields, so a rule that locks such a field has to clear its value too.
void appendX264MiscOptions(const VidraxModel &model, QStringList &args)
{
    if (flag(model, "calculatePSNR"))
        args << QStringLiteral("--psnr");
    if (flag(model, "calculateSSIM"))
        args << QStringLiteral("--ssim");
    if (flag(model, "spsPps"))
        args << QStringLiteral("--sps-id") << value(model, "spsPpsValue");
    // showMbTypes would ask for --visualize, which the x264 here is built
    // without: it refuses the whole call, so the option is never written.
    if (flag(model, "nonDeterministic"))
        args << QStringLiteral("--non-deterministic");
    if (flag(model, "disableAssembler"))
        args << QStringLiteral("--no-asm");
    if (flag(model, "constrainIntra"))
        args << QStringLiteral("--constrained-intra");
}

// Writes the colour and display description of the stream, at most one value per option. A value
// can come from the user's field or be derived from the input.
void appendX264Vui(const VidraxModel &model, QStringList &args)
{
    // Each row holds the field that switches an option on, the option itself and the field with
    // the user's value.
    static const char *const pairs[][3] = {{"vuiOverscan", "--overscan", "vuiOverscanValue"},
                                           {"vuiVideoFormat", "--videoformat", "vuiVideoFormatValue"},
                                           {"vuiRange", "--range", "vuiRangeValue"},
                                           {"vuiColorPrimes", "--colorprim", "vuiColorPrimesValue"},
                                           {"vuiTransfer", "--transfer", "vuiTransferValue"},
                                           {"vuiColorMatrix", "--colormatrix", "vuiColorMatrixValue"},
                                           {"vuiChromaLocation", "--chromaloc", "vuiChromaLocationValue"}};
    // Primaries, transfer and matrix follow the input unless the user set
    // them: a result is described as its source is (an HDR source, which the
    // decoder tone-maps for this 8-bit encoder, as BT.709).
    const QString transfer = value(model, "source_inputColorTransfer");
    // Decided by the source's transfer alone. It changes both what is derived and who wins against
    // the user's value below.
    const bool hdr = isHdrTransfer(transfer);
    // Returns the value the input calls for, or an empty text when nothing is to be derived. The
    // option names tie this to the table above: after a change in only one of the two places the
    // derivation would silently stop.
    auto derived = [&](const char *option) -> QString {
        const QString name = QLatin1String(option);
        if (name == QLatin1String("--colorprim") && flag(model, "adjustVUIColorPrimesToInput"))
            return x264VuiPrimesForInput(value(model, "source_inputColorPrimes"), transfer);
        if (name == QLatin1String("--transfer") && flag(model, "adjustVUIColorTransferToInput"))
            return x264VuiTransferForInput(transfer);
        // For an HDR source the matrix is derived even without the adjust switch. For other
        // sources the result is empty, so the loop falls back to vuiColorMatrixValue if
        // vuiColorMatrix is on.
        if (name == QLatin1String("--colormatrix") && (hdr || flag(model, "adjustVUIColorMatrixToInput")))
            return hdr ? x264VuiMatrixForInput(value(model, "vuiColorMatrixValue"), transfer) : QString();
        return QString();
    };
    for (const auto &pair : pairs) {
        const QString fromInput = derived(pair[1]);
        // For a normal source the user's switch wins: with adjustVUIColorPrimesToInput on,
        // primaries come from the input only while vuiColorPrimes is off. For an HDR source a
        // derived value replaces the user's, as the tone-mapped picture no longer matches the
        // source's description. An empty derived value leaves the decision to the user's switch in
        // both cases.
        if (!fromInput.isEmpty() && (hdr || !flag(model, pair[0])))
            args << QLatin1String(pair[1]) << fromInput;
        else if (flag(model, pair[0]))
            args << QLatin1String(pair[1]) << value(model, pair[2]);
    }
}

// Finds the statistics file for multi-pass encoding: the user's file first, then the output's name
// with ".stats" in the temporary folder. A later pass has to read what an earlier one wrote, so
// all passes must come here with the same folder and output path.
void appendX264StatsFile(const VidraxModel &model, QStringList &args, const QString &tempFolder,
                         const QString &outputPath)
{
    QString path = value(model, "statisticFile");
    if (path.isEmpty() && !outputPath.trimmed().isEmpty()) {
        const QString name = getFileName(outputPath) + QStringLiteral(".stats");
        const QString folder = tempFolder.trimmed();
        // Without a folder the name alone: never a file in the root folder.
        path = folder.isEmpty() ? name : QDir(folder).filePath(name);
    }
    // Reached when neither a statistics file nor an output path is given; --stats then still has a
    // value after it.
    if (path.isEmpty())
        path = QStringLiteral("PATH TO THE .stats FILE");
    args << QStringLiteral("--stats") << path;
}

// Describes chroma formats other than 4:2:0 to x264. An empty setting or 4:2:0 returns early and
// adds nothing.
void appendX264InputColorSpace(const VidraxModel &model, QStringList &args)
{
    sendMessage(TOOLS, QStringLiteral("set input color space,..."));
    const QString colorSpace = value(model, "outputColorSpace");
    sendMessage(TOOLS, QStringLiteral(" outputColorSpace"), colorSpace);
    if (colorSpace.isEmpty() || colorSpace == QLatin1String("i420") || colorSpace == QLatin1String("4:2:0"))
        return;
    // The model may hold any of these spellings. With "4:2:2" and ffmpeg as decoder the result is
    // "--input-csp i422".
    const bool is422 = colorSpace == QLatin1String("i422") || colorSpace == QLatin1String("422p")
        || colorSpace == QLatin1String("4:2:2");
    // For 4:4:4 the names differ because the plane order does: yv24 stores V before U, i444 stores
    // U before V. Any other decoder gets --output-csp instead, which appendX264OutputColorSpace
    // then finds in the list.
    const QString decoder = value(model, "decodedBy");
    if (decoder == QLatin1String("mencoder"))
        args << QStringLiteral("--input-csp") << (is422 ? QStringLiteral("i422") : QStringLiteral("yv24"));
    else if (decoder == QLatin1String("ffmpeg"))
        args << QStringLiteral("--input-csp") << (is422 ? QStringLiteral("i422") : QStringLiteral("i444"));
    else
        args << QStringLiteral("--output-csp") << colorSpace;
}

// Has to run after appendX264InputColorSpace, or the check for an existing --output-csp finds
// nothing and the option can end up in the call twice.
void appendX264OutputColorSpace(const VidraxModel &model, QStringList &args)
{
    sendMessage(TOOLS, QStringLiteral("set output color space,..."));
    if (args.contains(QStringLiteral("--output-csp"))) {
        sendMessage(TOOLS, QStringLiteral(" -> nothing to do, command line already contains --output-csp"));
        return;
    }
    const QString colorSpace = value(model, "outputColorSpace");
    // Only these exact names are passed on; a spelling such as "4:2:0" adds nothing. With "i422"
    // and ffmpeg the call carries both --input-csp and --output-csp.
    for (const char *known : {"i420", "i422", "i444", "rgb"}) {
        if (colorSpace == QLatin1String(known)) {
            args << QStringLiteral("--output-csp") << colorSpace;
            return;
        }
    }
}

// Always states the range. Everything but "pc", an empty setting included, is passed as limited
// range.
void appendX264InputRange(const VidraxModel &model, QStringList &args)
{
    args << QStringLiteral("--input-range")
         << (value(model, "inputrange") == QObject::tr("pc") ? QStringLiteral("pc") : QStringLiteral("tv"));
}

// Adds frame rate, input format and time codes. The input's own time codes come first if
// timeCodesFromInput asks for them, then the file in timecodeInput. A null input is allowed and
// counts as one without time codes or variable rate.
void appendX264InputAndTimecodes(const VidraxModel &model, QStringList &args, const StreamNode *input,
                                 bool y4mInput)
{
    const QString timecodeInput = value(model, "timecodeInput");
    const bool fromInput = flag(model, "timeCodesFromInput");
    const bool variableRate =
        input && input->getValue(QStringLiteral("Frame rate mode")) == QLatin1String("VFR");
    // The source's times, read at opening or by the job's own step.
    QString inputTimecodes = input ? input->getValue(QStringLiteral("timecode")) : QString();
    // "timecode" takes precedence, and "Frame times" is read only when it is empty.
    if (inputTimecodes.isEmpty() && input)
        inputTimecodes = input->getValue(QStringLiteral("Frame times"));
    const bool inputTimecodesUsed = fromInput && !inputTimecodes.isEmpty();
    const bool forceCfr = flag(model, "forceCfr");

    // The frame rate is only left out when x264 gets it from a time-code
    // file; input that merely carries time codes would fall back to 25 fps.
    const QString frameRate = value(model, "videoFramerate");
    // The condition mirrors the two --tcfile-in branches below: if one of them runs, no --fps is
    // written. A change to either place has to be made in both.
    if (!inputTimecodesUsed && timecodeInput.isEmpty() && !frameRate.isEmpty())
        args << QStringLiteral("--fps") << decimalToFraction(frameRate.toDouble());

    // A y4m stream carries its frame size in its header. Raw video has none, so x264 has to be
    // told, for example "--input-res 1920x1080".
    if (y4mInput)
        args << QStringLiteral("--demuxer") << QStringLiteral("y4m");
    else
        args << QStringLiteral("--input-res")
             << value(model, "videoWidth") + QLatin1Char('x') + value(model, "videoHeight");

    // Only one branch runs, so at most one --tcfile-in and one --force-cfr are written. If time
    // codes are known but timeCodesFromInput is off and timecodeInput is empty, the last branch
    // decides and forceCfr alone counts.
    if (inputTimecodesUsed) {
        args << QStringLiteral("--tcfile-in") << QStringLiteral("INPUTTIMECODES");
        if (forceCfr)
            args << QStringLiteral("--force-cfr");
    } else if (!timecodeInput.isEmpty()) {
        args << QStringLiteral("--tcfile-in") << timecodeInput;
        if (forceCfr)
            args << QStringLiteral("--force-cfr");
    } else if (variableRate && inputTimecodes.isEmpty()) {
        // A variable-rate source without any known times is encoded at a constant rate even if
        // forceCfr is off, since there are no times to keep.
        args << QStringLiteral("--force-cfr");
    } else if (forceCfr) {
        args << QStringLiteral("--force-cfr");
    }

    // Independent of the input side: time codes can be written for any kind of input.
    const QString timecodeOutput = value(model, "timecodeOutput");
    if (!timecodeOutput.isEmpty())
        args << QStringLiteral("--tcfile-out") << timecodeOutput;
}
