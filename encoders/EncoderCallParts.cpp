/*
 * Shared steps for turning encoder settings into one command text. A generator delivers arguments
 * or a refusal, and encoderCallTexts joins the former or reports the latter. appendEncoderOutput
 * adds the output path on the way, once it is known that a command text can carry it.
 */
#include "encoders/EncoderCallParts.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"

#include <QObject>
#include <QRegularExpression>

QString encoderOutputFile(const QString &outputPath, bool noMuxAndSplit, const QString &tempFolder,
                          const QString &extension)
{
    if (outputPath.trimmed().isEmpty())
        return QStringLiteral("OUTPUTFILE");
    QString folder = noMuxAndSplit ? getFolder(outputPath) : tempFolder.trimmed();
    // The size check keeps a root folder: "/tmp//" shrinks to "/tmp", but "/" stays and is joined
    // below without a second slash.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString name = getFileName(outputPath) + extension;
    if (folder.isEmpty())
        return name;
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

bool isDigitCount(const QString &text)
{
    // Nine digits at most keep the number within a 32-bit int: 999999999 is below 2147483647.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    return digits.match(text).hasMatch();
}

bool isDigitRatio(const QString &text)
{
    static const QRegularExpression ratio(QStringLiteral("^\\d{1,9}:\\d{1,9}$"));
    return ratio.match(text).hasMatch();
}

bool appendEncoderOutput(QStringList &arguments, const QString &option, const QString &outputPath,
                         bool noMuxAndSplit, const QString &tempFolder, const QString &extension, QString &refusal)
{
    const QString output = encoderOutputFile(outputPath, noMuxAndSplit, tempFolder, extension);
    // Checked before anything is appended, so a refusal leaves arguments as they were and no
    // option stands without its value.
    if (!CommandText::isRepresentable(output)) {
        refusal = QObject::tr("The encoder's output cannot go into a call: %1").arg(CommandText::refusalReason(output));
        return false;
    }
    arguments << option << output;
    return true;
}

QStringList encoderCallTexts(EncoderArgumentsGenerator generator, const VidraxModel *model,
                             const QString &outputPath, const QString &tempFolder, bool noMuxAndSplit)
{
    if (!model)
        return {};
    QString refusal;
    const QStringList arguments = generator(*model, outputPath, tempFolder, noMuxAndSplit, &refusal);
    // An empty list is the only sign of refusal, so a generator must return at least one argument
    // for a valid call.
    if (arguments.isEmpty()) {
        sendMessage(ERROR, refusal);
        return {};
    }
    return {CommandText::join(arguments)};
}
