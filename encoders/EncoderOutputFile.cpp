/*
 * Builds the path of an encoder's raw stream from the output path, the chosen folder and the
 * stream's extension.
 */
#include "encoders/EncoderOutputFile.h"

#include "core/helpers/PathHelpers.h"

QString encoderOutputFile(const QString &outputPath, bool noMuxAndSplit, const QString &tempFolder,
                          const QString &extension)
{
    if (outputPath.trimmed().isEmpty())
        return QStringLiteral("OUTPUTFILE");
    QString folder = noMuxAndSplit ? getFolder(outputPath) : tempFolder.trimmed();
    // Trailing slashes go, so "/tmp//" gives "/tmp/name.265"; a lone "/" stays as the root.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString name = getFileName(outputPath) + extension;
    if (folder.isEmpty())
        return name;
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}
