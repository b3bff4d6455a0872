/*
 * Turns the settings model into x264 argument lists and, for preview and job records, into command
 * texts. generateX264Calls works out the rate control mode, lets the option builders extend one
 * shared list in a fixed order, and hands that list to assembleX264Passes. There it is copied and
 * edited into one call, or two for a two-pass encode. The pass edits search the finished list for
 * option names, so they must run after the builders. A refusal from a builder ends the work with
 * an empty result and a reason.
 */
#include "encoders/x264/X264CommandLine.h"

#include "core/CommandText.h"
#include "core/gui/CommandLineUpdater.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"
#include "encoders/EncoderOptions.h"
#include "encoders/x264/X264CommandLineShortening.h"
#include "encoders/x264/X264OptionBuilders.h"
#include "platform/Paths.h"

#include <QObject>

namespace {

// Stands at index 0 of a call, which is why later insertions such as the bit depth go in at index
// 1.
const QString toolName = QStringLiteral("x264");

// Every place of the option: its value becomes newValue, or is appended
// when the option ends the list. With keep set, the old value is handed to
// keep, which decides whether to replace it.
void replaceOptionValue(QStringList &args, const QString &option, const QString &newValue,
                        bool (*keep)(const QString &) = nullptr)
{
    // Handles both "--me hex" and "--me=hex"; with "dia" they become "--me dia" and "--me=dia". An
    // option that is absent is not added.
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == option) {
            if (i + 1 < args.size()) {
                if (!keep || !keep(args.at(i + 1)))
                    args[i + 1] = newValue;
            } else {
                args.append(newValue);
            }
            // Steps over the value, so a value that happens to look like the option is not treated
            // as one.
            ++i;
        } else if (args.at(i).startsWith(option + QLatin1Char('='))) {
            if (!keep || !keep(args.at(i).mid(option.size() + 1)))
                args[i] = option + QLatin1Char('=') + newValue;
        }
    }
}

// Used as the keep test for "--subme": "1" stays, "7" is replaced, and text that is not a number
// is replaced too.
bool submeAtMost2(const QString &value)
{
    bool ok = false;
    const int subme = value.toInt(&ok);
    return ok && subme <= 2;
}

void replaceSequence(QStringList &args, const QStringList &from, const QStringList &to)
{
    // The search takes the sequence as one text joined by spaces, while removal and insertion work
    // on single items.
    int at = EncoderOptions::indexOfOption(args, from.join(QLatin1Char(' ')));
    while (at >= 0) {
        for (int k = 0; k < from.size(); ++k)
            args.removeAt(at);
        for (int k = 0; k < to.size(); ++k)
            args.insert(at + k, to.at(k));
        // The search resumes behind the inserted items. "--pass 1" may become "--pass 1
        // --slow-firstpass", which contains the searched text again; starting over from the same
        // place would never end. With a match at 3 and three new items, it goes on at 6.
        at = EncoderOptions::indexOfOption(args, from.join(QLatin1Char(' ')), at + to.size());
    }
}

} // namespace

QList<QStringList> generateX264Calls(const VidraxModel &model, const StreamNode *input, const QString &outputPath,
                                     const QString &tempFolder, bool noMuxAndSplit, bool decoderIsAvs2yuv,
                                     QString *refusal)
{
    // Cleared first, so a caller can take a non-empty text afterwards as a sign of failure,
    // whatever the string held before.
    if (refusal)
        refusal->clear();
    const bool restricted = model.getBool(QStringLiteral("hardwareRestriction"));
    const QString device = model.getString(QStringLiteral("hardwareValue"));
    // The device is compared with translated text, so the model has to hold the name in the
    // language now in use. It counts only while the hardware restriction is on.
    const bool bluRay = restricted && device == QObject::tr("Blu-ray/AVCHD");
    const bool avcIntra = restricted && device == QObject::tr("AVC-Intra");
    const QString profile = model.getString(QStringLiteral("avcProfile"));
    const QString level = model.getString(QStringLiteral("avcLevel")).trimmed();

    const QString mode = model.getString(QStringLiteral("encodingTyp"));
    // The modes are recognised by their position in x264RateControlModes, so the order of that
    // table is part of this code's contract.
    const bool twoPass = mode == x264RateControlModes.at(0);
    const bool firstPass = mode == x264RateControlModes.at(1);
    const bool secondPass = mode == x264RateControlModes.at(2);
    const bool averageBitrate = mode == x264RateControlModes.at(3);
    const bool constantRateFactor = mode == x264RateControlModes.at(4);
    const bool constantQuantizer = mode == x264RateControlModes.at(5);
    // For the pass modes the level decides: "unrestricted" gives true, "4.1" gives false. Average
    // bitrate overrides this with true, constant quantizer and constant rate factor with false.
    bool rateTolerance = level == QObject::tr("unrestricted");
    if (averageBitrate)
        rateTolerance = true;
    else if (constantQuantizer || constantRateFactor)
        rateTolerance = false;

    QStringList args;
    appendX264RateControl(model, args, profile, constantQuantizer, constantRateFactor, twoPass, secondPass,
                          averageBitrate, firstPass);
    bool levelSet = false;
    appendX264ProfileAndLevel(model, args, level, profile, levelSet);
    bool pulldown = false;
    appendX264BluRayOptions(model, args, bluRay, outputPath, pulldown);
    // The installed x264 has no AVC-Intra compatibility option; the device
    // choice still shapes the other options.
    QStringList addition;
    QString position;
    QString why;
    // An addition meant for the start has to enter the list here, before the remaining builders
    // append theirs. The addition and its position are kept, because the "End" case is dealt with
    // by appendX264InputOutputOptions.
    if (!appendX264AdditionAtStart(model, args, addition, position, why)) {
        if (refusal)
            *refusal = why;
        return {};
    }
    appendX264FramePacking(model, args);
    appendX264References(model, args);
    appendX264GopSize(model, args);
    args << QStringLiteral("--scenecut") << model.getString(QStringLiteral("sceneChange"));
    appendX264BFrameOptions(model, args);
    // The second place that can refuse. The arguments gathered so far are dropped, so no partial
    // call leaves this function.
    if (!appendX264EncodingOptions(model, args, rateTolerance, bluRay, outputPath, constantQuantizer, levelSet,
                                   pulldown, avcIntra, why)) {
        if (refusal)
            *refusal = why;
        return {};
    }
    appendX264InputOutputOptions(model, args, input, firstPass, tempFolder, outputPath, addition, position,
                                 decoderIsAvs2yuv);
    appendX264OpenCL(model, args);
    return assembleX264Passes(model, args, tempFolder, outputPath, noMuxAndSplit, firstPass, twoPass, secondPass);
}

QStringList generateX264CommandLine(const VidraxModel *model, const StreamNode *input, const QString &outputPath,
                                    const QString &tempFolder, bool noMuxAndSplit, bool decoderIsAvs2yuv)
{
    // No model gives an empty list without any message, unlike a refusal, which is reported.
    if (!model)
        return {};
    QString refusal;
    const QList<QStringList> calls =
        generateX264Calls(*model, input, outputPath, tempFolder, noMuxAndSplit, decoderIsAvs2yuv, &refusal);
    if (!refusal.isEmpty()) {
        sendMessage(ERROR, refusal);
        return {};
    }
    QStringList texts;
    for (const QStringList &call : calls) {
        QString error;
        const QString text = CommandText::join(call, &error);
        // A null text marks a call that cannot be written. Texts already joined are dropped with
        // it, so a two-pass encode is never returned with one pass missing.
        if (text.isNull()) {
            sendMessage(ERROR, QObject::tr("The x264 call cannot be written: %1").arg(error));
            return {};
        }
        texts.append(text);
    }
    return texts;
}

void installX264CommandLineGenerator()
{
    commandLineGenerators().x264 = [](VidraxModel *model, StreamNode *input, const QString &output,
                                      const QString &tempFolder, bool noMux, bool avs2yuv) {
        return generateX264CommandLine(model, input, output, tempFolder, noMux, avs2yuv);
    };
}

void appendX264InputOutputOptions(const VidraxModel &model, QStringList &args, const StreamNode *input,
                                  bool firstPass, const QString &tempFolder, const QString &outputPath,
                                  const QStringList &addition, const QString &position, bool decoderIsAvs2yuv)
{
    appendX264Threads(model, args);
    appendSarOption(model, args);
    appendX264QpFile(model, args);
    appendX264Deblock(model, args);
    appendX264MiscOptions(model, args);
    // A lone first pass gets no VUI options. In a two-pass encode they are added here and taken
    // out of the first call later, since the second call needs them.
    if (!firstPass)
        appendX264Vui(model, args);
    if (model.isEnabled(QStringLiteral("statisticFile")))
        appendX264StatsFile(model, args, tempFolder, outputPath);
    if (!decoderIsAvs2yuv)
        appendX264InputColorSpace(model, args);
    appendX264OutputColorSpace(model, args);
    if (model.getBool(QStringLiteral("setInputRange")))
        appendX264InputRange(model, args);
    // The tool name goes in front only after the option builders above have run; the input builder
    // that follows therefore sees a list that already starts with it.
    args.prepend(toolName);
    appendX264InputAndTimecodes(model, args, input, decoderIsAvs2yuv);
    if (!addition.isEmpty() && position == QObject::tr("End"))
        args << addition;
}

// The list is taken by value, so the edits below do not reach the caller's copy.
QList<QStringList> assembleX264Passes(const VidraxModel &model, QStringList args, const QString &tempFolder,
                                      const QString &outputPath, bool noMuxAndSplit, bool firstPass,
                                      bool twoPass, bool secondPass)
{
    args << QStringLiteral("--output") << x264OutputFile(outputPath, noMuxAndSplit, tempFolder)
         << QStringLiteral("-");
    // Kept before anything is stripped: the second call of a two-pass encode is built from this
    // copy and so retains its VUI and VBV options and the real output file.
    QStringList full = args;

    // Only a first pass may lose its output to the null device, whatever the
    // field holds in other modes.
    const bool fast = (firstPass || twoPass) && model.getBool(QStringLiteral("fast1stPass"))
                      && model.isEnabled(QStringLiteral("fast1stPass"));
    QStringList passOne{QStringLiteral("--pass"), QStringLiteral("1")};
    // Without it x264 would make every first pass a fast one.
    if (!fast)
        passOne << QStringLiteral("--slow-firstpass");

    // Both edits touch only args, the first or sole call. Stripping applies to slow first passes
    // as well, while the fast analysis settings need the flag.
    if (firstPass || twoPass)
        stripX264FirstPassOptions(args);
    if (fast)
        applyX264FastFirstPass(args);

    QList<QStringList> calls;
    // The list may carry "--pass 2", which has to become the first pass here; only a lone second
    // pass keeps it. A list without that sequence passes through unchanged.
    if (!secondPass)
        replaceSequence(args, {QStringLiteral("--pass"), QStringLiteral("2")}, passOne);
    // A lone first pass honours the fast-first-pass setting as well.
    if (firstPass && !fast)
        replaceSequence(args, {QStringLiteral("--pass"), QStringLiteral("1")}, passOne);
    calls << args;
    if (twoPass) {
        replaceSequence(full, {QStringLiteral("--pass"), QStringLiteral("1")}, passOne);
        calls << full;
    }
    // Shortening sees all calls together and runs before the bit depth is inserted, so
    // "--output-depth" is not among the options it works on.
    if (model.getBool(QStringLiteral("shortenX264CL")))
        calls = shortenX264CommandLine(calls, model.getString(QStringLiteral("avcProfile")) == QObject::tr("Base"));
    x264BinaryForBitDepth(model, calls);
    return calls;
}

QString x264OutputFile(const QString &outputPath, bool noMuxAndSplit, const QString &tempFolder)
{
    return encoderStreamFile(outputPath, noMuxAndSplit, tempFolder, QStringLiteral(".264"));
}

// The option must be one that takes a value: the item after it is removed unseen, so a plain
// switch would take its neighbour with it.
void removeX264OptionWithValue(QStringList &args, const QString &option)
{
    // The index moves on only when nothing was removed, because a removal brings the next item to
    // the same place. Two occurrences in a row are thus both caught, and an option that ends the
    // list is removed alone.
    for (int i = 0; i < args.size();) {
        if (args.at(i) == option) {
            args.removeAt(i);
            if (i < args.size())
                args.removeAt(i);
        } else if (args.at(i).startsWith(option + QLatin1Char('='))) {
            args.removeAt(i);
        } else {
            ++i;
        }
    }
}

void stripX264FirstPassOptions(QStringList &args)
{
    for (const char *option : {"--tcfile-out", "--overscan", "--videoformat", "--fullrange", "--colorprim",
                               "--transfer", "--colormatrix", "--chromaloc", "--vbv-maxrate", "--vbv-bufsize"})
        removeX264OptionWithValue(args, QString::fromLatin1(option));
}

void applyX264FastFirstPass(QStringList &args)
{
    // These replacements change only options that are present. "--merange" is removed outright, as
    // the diamond search set here does not need a wider range.
    replaceOptionValue(args, QStringLiteral("--me"), QStringLiteral("dia"));
    removeX264OptionWithValue(args, QStringLiteral("--merange"));
    // A value of 2 or less is already as fast or faster, so it is kept instead of being raised.
    replaceOptionValue(args, QStringLiteral("--subme"), QStringLiteral("2"), submeAtMost2);
    replaceOptionValue(args, QStringLiteral("--ref"), QStringLiteral("1"));
    replaceOptionValue(args, QStringLiteral("--partitions"), QStringLiteral("none"));

    // The later of "--8x8dct" and "--no-8x8dct" wins, so the transform option
    // the analysis builder wrote is turned round where it stands.
    const QString off = QStringLiteral("--no-8x8dct");
    for (QString &item : args)
        if (item == QLatin1String("--8x8dct"))
            item = off;
    // Unlike the replacements above, this switch is added when missing. With "--partitions" at
    // index 4 it goes to 6, behind the option's value; without such an item it goes to 1, behind
    // the tool name.
    if (!args.contains(off)) {
        const int partitions = args.indexOf(QStringLiteral("--partitions"));
        const int at = partitions >= 0 ? qMin(partitions + 2, args.size()) : qMin(1, args.size());
        args.insert(at, off);
    }

    // Dropping the negative switch is enough, since x264 skips P blocks early by default.
    args.removeAll(QStringLiteral("--no-fast-pskip"));
    replaceOptionValue(args, QStringLiteral("--trellis"), QStringLiteral("0"));
    removeX264OptionWithValue(args, QStringLiteral("--psy-rd"));

    // The last "--output" is the one assembleX264Passes added at the end, so an earlier one from
    // the user's additions is not mistaken for it. A first pass is run for its statistics, so its
    // video can be discarded.
    const int output = args.lastIndexOf(QStringLiteral("--output"));
    if (output >= 0) {
        if (output + 1 < args.size())
            args[output + 1] = Platform::nullDevice();
        else
            args.append(Platform::nullDevice());
    }
}

void x264BinaryForBitDepth(const VidraxModel &model, QList<QStringList> &calls)
{
    const QString depth = model.getString(QStringLiteral("bitDepth")).trimmed();
    // An empty depth is treated as 8-bit, and neither adds an option.
    if (depth.isEmpty() || depth == QObject::tr("8-bit"))
        return;
    // The option goes right behind the tool name in every call, so both passes use the same depth:
    // "x264 --pass 1 ..." becomes "x264 --output-depth 10 --pass 1 ...". An empty call gets it at
    // index 0.
    if (depth == QObject::tr("10-bit")) {
        // One x264 serves both depths.
        for (QStringList &call : calls)
            call = removeOptionsAndInsert(call, {}, call.isEmpty() ? 0 : 1,
                                          {QStringLiteral("--output-depth"), QStringLiteral("10")});
        return;
    }
    sendMessage(ERROR, QObject::tr("Unknown x264 bitDepth: %1").arg(depth));
}
