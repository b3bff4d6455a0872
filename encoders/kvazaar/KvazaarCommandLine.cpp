/*
 * Builds the Kvazaar call from the model. generateKvazaarArguments adds the options in a fixed
 * order, checks those that could break the call, drops options equal to shared defaults and
 * appends the output at the end. A failed check ends the build with an empty list and a reason.
 * The text version and the install function pass the same result on to the command-line preview.
 */
#include "encoders/kvazaar/KvazaarCommandLine.h"

#include "core/CommandText.h"
#include "core/gui/CommandLineUpdater.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "encoders/EncoderOptions.h"
#include "encoders/EncoderCallParts.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/kvazaar/KvazaarModel.h"
#include "encoders/x264/X264OptionBuilders.h"

#include <QObject>

namespace {

// Kvazaar's own names for the VUI choices; a value from a settings file that
// is not one of them never reaches the call.
struct VuiOption {
    const char *option;
    const char *valueField;
    // The field that turns the option on; while it is off, the value is neither checked nor
    // written.
    const char *switchField;
    // Null means there is no list of names: the value must then be a digit count, except for
    // "--range", which appendVui handles by itself.
    QStringList (*choices)();
};

const VuiOption vuiOptions[] = {
    {"--overscan", "vuiOverscanValue", "vuiOverscan", &KvazaarModel::overscanValues},
    {"--videoformat", "vuiVideoFormatValue", "vuiVideoFormat", &KvazaarModel::videoFormatValues},
    {"--range", "vuiRangeValue", "vuiRange", nullptr},
    {"--colorprim", "vuiColorPrimesValue", "vuiColorPrimes", &KvazaarModel::colorPrimesValues},
    {"--transfer", "vuiTransferValue", "vuiTransfer", &KvazaarModel::transferValues},
    {"--colormatrix", "vuiColorMatrixValue", "vuiColorMatrix", &KvazaarModel::colorMatrixValues},
    {"--chromaloc", "vuiChromaLocationValue", "vuiChromaLocation", nullptr},
};

// Stops at the first bad value and returns false. Options added before it stay in args, so the
// caller has to discard the list, as generateKvazaarArguments does.
bool appendVui(const VidraxModel &model, QStringList &args, QString &refusal)
{
    for (const VuiOption &vui : vuiOptions) {
        if (!model.getBool(QLatin1String(vui.switchField)))
            continue;
        QString value = model.getString(QLatin1String(vui.valueField));
        // Range is handled before the general check, since its null choices would otherwise demand
        // digits. "pc" stays and everything else becomes "tv", so range is never refused. For
        // "--chromaloc", "2" passes and "left" is refused.
        if (qstrcmp(vui.option, "--range") == 0) {
            value = value == QLatin1String("pc") ? QStringLiteral("pc") : QStringLiteral("tv");
        } else if (vui.choices ? !vui.choices().contains(value) : !isDigitCount(value)) {
            refusal = QObject::tr("The Kvazaar setting %1 is not one Kvazaar knows: %2")
                          .arg(QLatin1String(vui.valueField), value);
            return false;
        }
        args << QLatin1String(vui.option) << value;
    }
    return true;
}

} // namespace

// Each entry holds an option and its value as one text, while the argument list keeps them as two
// items. With beta and tc at 0 the pair "--deblock", "0:0" matches the first entry; "2:0" does not
// and stays.
QStringList kvazaarShorteningOptions()
{
    // Only defaults every Kvazaar release shares. "--aud", "--no-deblock" and
    // "--no-sao" are written only when the user asked for them, so they are
    // never removed. The quantizer, intra period and reference count stay:
    // their defaults differ between releases (QP 32 or 22, period 0 or 64),
    // and without them the installed Kvazaar, not the user, would choose.
    static const QStringList options{
        QStringLiteral("--deblock 0:0"),     QStringLiteral("--overscan undef"),  QStringLiteral("--videoformat undef"),
        QStringLiteral("--range tv"),        QStringLiteral("--colorprim undef"), QStringLiteral("--transfer undef"),
        QStringLiteral("--colormatrix undef"), QStringLiteral("--chromaloc 0"),   QStringLiteral("--frames 0")};
    return options;
}

QStringList generateKvazaarArguments(const VidraxModel &model, const QString &outputPath, const QString &tempFolder,
                                     bool noMuxAndSplit, QString *refusal)
{
    // The helpers need a text to write to even when the caller passed no refusal pointer.
    QString reason;
    const auto refuse = [&](const QString &why) {
        if (refusal)
            *refusal = why;
        return QStringList();
    };
    if (refusal)
        refusal->clear();

    QStringList args{QStringLiteral("kvazaar"), QStringLiteral("-i"), QStringLiteral("-")};
    const QString width = model.getString(QStringLiteral("videoWidth"));
    const QString height = model.getString(QStringLiteral("videoHeight"));
    if (!isDigitCount(width) || !isDigitCount(height))
        return refuse(QObject::tr("The Kvazaar frame size is not a number: %1x%2").arg(width, height));
    args << QStringLiteral("-w") << width << QStringLiteral("-h") << height;
    args << QStringLiteral("--frames") << model.getString(QStringLiteral("videoFramecount"));
    args << QStringLiteral("--ref") << model.getString(QStringLiteral("maxReferences"));
    args << QStringLiteral("--qp") << model.getString(QStringLiteral("quantizer"));
    args << QStringLiteral("--period") << model.getString(QStringLiteral("interPeriode"));
    if (model.getBool(QStringLiteral("useAUD")))
        args << QStringLiteral("--aud");
    const QString matrix = model.getString(QStringLiteral("customQuantizerMatrix"));
    // An empty matrix field means no custom matrix. A path is added as an item of its own, so
    // spaces in it do not split it.
    if (!matrix.isEmpty()) {
        if (!CommandText::isRepresentable(matrix))
            return refuse(QObject::tr("The Kvazaar matrix file cannot go into a call: %1")
                              .arg(CommandText::refusalReason(matrix)));
        args << QStringLiteral("--cqmfile") << matrix;
    }
    if (model.getBool(QStringLiteral("useDeblocking"))) {
        args << QStringLiteral("--deblock")
             << model.getString(QStringLiteral("beta")) + QLatin1Char(':') + model.getString(QStringLiteral("tc"));
        if (!model.getBool(QStringLiteral("useSao")))
            args << QStringLiteral("--no-sao");
    } else {
        args << QStringLiteral("--no-deblock");
    }
    appendSarOption(model, args);
    // This check relies on appendSarOption having just put the ratio at the end of the list; an
    // option added in between would be tested instead.
    if (!isDigitRatio(args.last()))
        return refuse(QObject::tr("The Kvazaar pixel aspect ratio is not a ratio: %1").arg(args.last()));
    if (!appendVui(model, args, reason))
        return refuse(reason);
    // Shortening runs after the options are complete and before the output is added, so the output
    // path is never among the items searched. A frame count of 0, for example, loses its "--frames
    // 0" here.
    if (model.getBool(QStringLiteral("minimizeCommandLine"))) {
        for (const QString &option : kvazaarShorteningOptions())
            EncoderOptions::removeOption(args, option);
    }
    if (!appendEncoderOutput(args, QStringLiteral("-o"), outputPath, noMuxAndSplit, tempFolder,
                             QStringLiteral(".265"), reason))
        return refuse(reason);
    return args;
}

QStringList generateKvazaarCommandLine(const VidraxModel *model, const QString &outputPath,
                                       const QString &tempFolder, bool noMuxAndSplit)
{
    return encoderCallTexts(generateKvazaarArguments, model, outputPath, tempFolder, noMuxAndSplit);
}

// Has to run before the table entry is used; calling it again just stores the same function once
// more.
void installKvazaarCommandLineGenerator()
{
    commandLineGenerators().kvazaar = [](VidraxModel *model, const QString &output, const QString &tempFolder,
                                         bool noMux) {
        return generateKvazaarCommandLine(model, output, tempFolder, noMux);
    };
}
