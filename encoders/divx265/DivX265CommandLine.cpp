/*
 * Turns the DivX265 settings into a call. generateDivX265Arguments checks the settings and builds
 * the argument list, generateDivX265CommandLine hands that function to encoderCallTexts to get the
 * call as text, and the install function stores the text version in the shared generator table.
 */
#include "encoders/divx265/DivX265CommandLine.h"

#include "core/CommandText.h"
#include "core/gui/CommandLineUpdater.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "encoders/EncoderCallParts.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/divx265/DivX265Model.h"

#include <QObject>

// The comparison is exact, with no tolerance: 23.976 gives "24000/1001", but 23.98 gives
// "INVALID". The NTSC rates are written as fractions because their decimals are only rounded
// values.
QString divX265FrameRate(double rate)
{
    static const struct {
        double rate;
        const char *text;
    } rates[] = {{23.976, "24000/1001"}, {24, "24"}, {25, "25"}, {29.97, "30000/1001"},
                 {30, "30"},             {50, "50"}, {59.94, "60000/1001"}, {60, "60"}};
    for (const auto &known : rates) {
        if (rate == known.rate)
            return QLatin1String(known.text);
    }
    return QStringLiteral("INVALID");
}

QStringList generateDivX265Arguments(const VidraxModel &model, const QString &outputPath, const QString &tempFolder,
                                     bool noMuxAndSplit, QString *refusal)
{
    // Stores the reason if the caller asked for one and yields the empty list, so a single return
    // statement does both.
    const auto refuse = [&](const QString &why) {
        if (refusal)
            *refusal = why;
        return QStringList();
    };
    // Clearing first keeps a reason left from an earlier call from being taken for a refusal of
    // this one.
    if (refusal)
        refusal->clear();
    const QString width = model.getString(QStringLiteral("videoWidth"));
    const QString height = model.getString(QStringLiteral("videoHeight"));
    if (!isDigitCount(width) || !isDigitCount(height))
        return refuse(QObject::tr("The DivX265 frame size is not a number: %1x%2").arg(width, height));
    // "-aqo" without its number would take the next option as its value.
    const QString aq = model.getString(QStringLiteral("aq"));
    // indexOf gives -1 for an unknown preset, so adding one makes 0 the mark for "not found".
    // "balanced" stands at index 1 and becomes "-aqo 2".
    const int aqLevel = DivX265Model::aqPresets().indexOf(aq) + 1;
    if (aqLevel == 0)
        return refuse(QObject::tr("Unknown DivX265 adaptive quantization: %1").arg(aq));

    QStringList args{QStringLiteral("DivX265"), QStringLiteral("--input"), QStringLiteral("-")};
    args << QStringLiteral("--size") << width + QLatin1Char('x') + height;
    args << QStringLiteral("--bitrate") << model.getString(QStringLiteral("bitrate"));
    args << QStringLiteral("-aqo") << QString::number(aqLevel);
    if (model.getBool(QStringLiteral("fixedGop")))
        args << QStringLiteral("--fixed-gop-length");
    if (!model.getBool(QStringLiteral("wavefront")))
        args << QStringLiteral("--no-wpp");
    args << QStringLiteral("--interval") << model.getString(QStringLiteral("gopSize"));
    args << QStringLiteral("--framerate") << divX265FrameRate(model.getDouble(QStringLiteral("videoFramerate")));
    // A local text is needed because appendEncoderOutput takes a reference, while refusal may be
    // null.
    QString why;
    if (!appendEncoderOutput(args, QStringLiteral("-o"), outputPath, noMuxAndSplit, tempFolder,
                             QStringLiteral(".265"), why))
        return refuse(why);
    return args;
}

QStringList generateDivX265CommandLine(const VidraxModel *model, const QString &outputPath,
                                       const QString &tempFolder, bool noMuxAndSplit)
{
    return encoderCallTexts(generateDivX265Arguments, model, outputPath, tempFolder, noMuxAndSplit);
}

void installDivX265CommandLineGenerator()
{
    commandLineGenerators().divX265 = [](VidraxModel *model, const QString &output, const QString &tempFolder,
                                         bool noMux) {
        return generateDivX265CommandLine(model, output, tempFolder, noMux);
    };
}
