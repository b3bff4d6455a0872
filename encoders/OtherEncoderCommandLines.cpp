/*
 * Turns encoder settings models into the text of command-line calls, with one list entry per pass
 * and an empty list when a setting or path cannot be used. The Xvid generator joins mencoder
 * options with colons and derives both passes of a two-pass job from that single text. The ProRes
 * generator joins the parts of one ffmpeg call with spaces. Both take intermediate paths from one
 * helper and quote them before use.
 */
#include "encoders/OtherEncoderCommandLines.h"

#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QDir>
#include <QObject>

namespace {

// The encoders whose settings areas are not here yet make no call, so a job
// for them fails cleanly instead of running a guessed command.
QStringList noCallsYet(const VidraxModel *model, const char *generator)
{
    sendMessage(JOBS, QString::fromLatin1(generator) + QStringLiteral(": no calls for"),
                model ? model->objectName() : QString());
    return {};
}

// "<folder>/<output name><extension>" in native form; the folder is the
// output's own with noMuxAndSplit, else the temporary folder.
QString intermediateBesideOrInTemp(const QString &outputPath, const QString &tempFolder, bool noMuxAndSplit,
                                   const QString &extension)
{
    const QString folder = noMuxAndSplit ? getFolder(outputPath) : tempFolder;
    // An empty folder adds no slash, so the result is the bare file name and not a path under the
    // root.
    QString path = folder;
    if (!path.isEmpty())
        path += QLatin1Char('/');
    path += getFileName(outputPath) + extension;
    return QDir::toNativeSeparators(path);
}

// A setting that goes into a call as a number must be one.
bool readInteger(const VidraxModel &model, const QString &field, int minimum, QString &text)
{
    // The text is parsed as a double, so "2.7" is accepted and cut to "2", while "0.9" fails a
    // minimum of 1 because the check comes before the cut. On failure the caller's text is left
    // unchanged.
    bool ok = false;
    const QString value = model.getString(field);
    const double number = value.toDouble(&ok);
    if (!ok || number < minimum || number > 1e9) {
        sendMessage(ERROR, QObject::tr("Xvid setting %1 is not a usable number:").arg(field), value);
        return false;
    }
    text = QString::number(static_cast<qint64>(number));
    return true;
}

int parPart(const QString &text)
{
    // Missing, unreadable, zero and negative parts count as 1, so an empty ratio ends up as 1:1.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? value : 1;
}

} // namespace

QStringList generateVP8CommandLine(const VidraxModel *model, const QString &, const QString &, bool)
{
    return noCallsYet(model, "generateVP8CommandLine");
}

QStringList generateXvidCommandLine(const VidraxModel *model, const QString &outputPath, const QString &tempFolder,
                                    bool noMuxAndSplit)
{
    Q_UNUSED(noMuxAndSplit) // the statistics file always goes to the temporary folder
    if (!model)
        return {};
    // The position in xvidRateControlModes decides the mode: 0 is both passes, 1 the first pass
    // alone, 2 the second alone and 4 a fixed quantizer. Another valid position is coded by
    // bitrate without a pass option, so reordering that table changes the calls.
    const int mode = xvidRateControlModes.indexOf(model->getString(QStringLiteral("encodingTyp")));
    if (mode < 0) {
        sendMessage(ERROR, QObject::tr("Unknown Xvid encoding mode:"), model->getString(QStringLiteral("encodingTyp")));
        return {};
    }
    const bool twoPass = mode == 0;
    const bool firstPass = mode == 1;
    const bool secondPass = mode == 2;
    const bool sizeMode = twoPass || firstPass || secondPass;
    const bool constant = mode == 4;

    QStringList options;
    if (firstPass)
        options << QStringLiteral("pass=1");
    else if (twoPass || secondPass)
        options << QStringLiteral("pass=2");
    // turbo belongs to the first pass; in two-pass mode it is added here as well and taken out of
    // the second text at the end.
    if ((firstPass || twoPass) && model->getBool(QStringLiteral("fast1stPass")))
        options << QStringLiteral("turbo");

    QString number;
    if (constant) {
        if (!readInteger(*model, QStringLiteral("quantizer"), 1, number))
            return {};
        options << QStringLiteral("fixed_quant=") + number;
    } else {
        if (!readInteger(*model, QStringLiteral("bitrate"), 1, number))
            return {};
        options << QStringLiteral("bitrate=") + number;
    }
    if (!readInteger(*model, QStringLiteral("maxBFrames"), 0, number))
        return {};
    options << QStringLiteral("max_bframes=") + number;
    options << (model->getBool(QStringLiteral("xvidInterlaced")) ? QStringLiteral("interlacing")
                                                                  : QStringLiteral("nointerlacing"));

    QStringList par = model->getString(QStringLiteral("pixelAspectRatio")).split(QLatin1Char(':'));
    int parWidth = parPart(par.value(0));
    int parHeight = parPart(par.value(1));
    // MPEG-4 stores each part of an extended ratio in eight bits, so a part of 256 or more cannot
    // be written as it is. Both parts are read again from the adjusted ratio, with the same
    // fallback to 1.
    if (parWidth >= 256 || parHeight >= 256) {
        par = adjustParToStandard(model->getString(QStringLiteral("pixelAspectRatio")), QStringLiteral("MPEG-4"))
                  .split(QLatin1Char(':'));
        parWidth = parPart(par.value(0));
        parHeight = parPart(par.value(1));
    }
    options << QStringLiteral("par=ext") << QStringLiteral("par_width=%1").arg(parWidth)
            << QStringLiteral("par_height=%1").arg(parHeight);

    const int threads = model->getInt(QStringLiteral("threads"));
    const int cpuCount = model->getInt(QStringLiteral("cpuCount"));
    // A positive setting wins; otherwise the processor count is used, with 1 as the lower limit.
    // With threads 0 and cpuCount 8 the option is threads=8.
    options << QStringLiteral("threads=%1").arg(threads > 0 ? threads : qMax(1, cpuCount));

    QString text = options.join(QLatin1Char(':'));
    const bool statsFileInUse = !model->hasField(QStringLiteral("statsFile"))
                                || model->isEnabled(QStringLiteral("statsFile"));
    // Order of choice for the path: the model's own setting, then a file named after the output in
    // the temporary folder, then a placeholder when there is no output path.
    if (sizeMode && statsFileInUse) {
        QString statsFile = model->getString(QStringLiteral("statsFile"));
        if (!statsFile.isEmpty())
            statsFile = QDir::toNativeSeparators(statsFile);
        else if (!outputPath.isEmpty())
            statsFile = intermediateBesideOrInTemp(outputPath, tempFolder, false, QStringLiteral(".stats"));
        else
            statsFile = QStringLiteral("PATH TO THE .stats FILE");
        const QString quoted = quotePath(statsFile);
        if (quoted.isEmpty())
            return {};
        text += QStringLiteral(" -passlogfile ") + quoted;
    }

    // For two passes the text "pass=2:turbo:bitrate=1000" becomes "pass=1:turbo:bitrate=1000" and
    // "pass=2:bitrate=1000"; the first pass comes first in the list.
    if (!twoPass)
        return {text};
    return {QString(text).replace(QStringLiteral("pass=2"), QStringLiteral("pass=1")),
            QString(text).remove(QStringLiteral(":turbo"))};
}

QString proResEncoderName(const QString &choice, bool ffmpegBeforeApril2013)
{
    // The choice is compared with translated texts, so it must come in the language the program
    // currently uses. The age flag matters for "tessel" and "morrow" but not for "standard".
    if (choice == QObject::tr("standard"))
        return QStringLiteral("prores");
    if (choice == QObject::tr("tessel"))
        return ffmpegBeforeApril2013 ? QStringLiteral("prores_kostya") : QStringLiteral("prores_ks");
    if (choice == QObject::tr("morrow"))
        return ffmpegBeforeApril2013 ? QStringLiteral("prores_anatoliy") : QStringLiteral("prores_aw");
    return QString();
}

QStringList generateProResCommandLine(const VidraxModel *model, const QString &outputPath,
                                      const QString &tempFolder, bool noMuxAndSplit)
{
    if (!model)
        return {};
    QStringList parts{QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-i -"),
                      QStringLiteral("-vcodec")};
    const QString encoder = proResEncoderName(model->getString(QStringLiteral("proresEncoder")),
                                              model->getBool(QStringLiteral("ffmpegBeforeApril2013")));
    if (encoder.isEmpty()) {
        // "-vcodec" without a value would swallow the next option.
        sendMessage(ERROR, QObject::tr("Unknown ProRes encoder:"), model->getString(QStringLiteral("proresEncoder")));
        return {};
    }
    parts << encoder;
    parts << QStringLiteral("-f mov");
    if (outputPath.isEmpty()) {
        parts << QStringLiteral("OUTPUTFILE");
    } else {
        const QString quoted =
            quotePath(intermediateBesideOrInTemp(outputPath, tempFolder, noMuxAndSplit, QStringLiteral(".mov")));
        if (quoted.isEmpty())
            return {};
        parts << quoted;
    }
    return {parts.join(QLatin1Char(' '))};
}
