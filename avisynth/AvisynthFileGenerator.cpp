#include "avisynth/AvisynthFileGenerator.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"

#include <QDir>
#include <QObject>

QString AvisynthFileGenerator::generateScript(const QString &, const QString &, const QString &, const QString &,
                                              const QString &, const QString &, const QString &, bool, bool, bool,
                                              bool, const QString &, const QString &, const QString &, int,
                                              const QString &, bool)
{
    return m_script;
}

namespace {

QString styleKey(const QString &inputFileName, const QString &subtitlePath)
{
    // A line break never stands in a name the program accepts.
    return inputFileName + QLatin1Char('\n') + subtitlePath;
}

} // namespace

QString AvisynthFileGenerator::cachePath(bool useDGDecodeNV, bool useDGDecode, const QString &input,
                                         const QString &folder, const QString &jobPart)
{
    const QString path = unquotePath(input);
    // qHash with its default seed of 0 gives the same number in every run.
    const QString name = jobPart.isEmpty() ? getFileName(path) : QString::number(qHash(path)) + jobPart;
    const QString suffix = useDGDecodeNV ? QStringLiteral(".dgi")
                           : useDGDecode ? QStringLiteral(".d2v")
                                         : QStringLiteral(".ffindex");
    const QString file = name + suffix;
    return folder.isEmpty() ? file : QDir(folder).filePath(file);
}

QString AvisynthFileGenerator::getIndexCall(const QString &input, const QString &index) const
{
    const QString source = quotePath(input);
    const QString target = quotePath(index);
    if (source.isEmpty() || target.isEmpty()) {
        sendMessage(ERROR, QObject::tr("No index call for %1: the path cannot be carried.").arg(input));
        return QString();
    }
    if (m_useDGDecodeNV)
        return QStringLiteral("DGIndexNV -i ") + source + QStringLiteral(" -o ") + target + QStringLiteral(" -h");
    if (m_useDGDecode) {
        // DGIndex adds ".d2v" to the project name itself.
        QString project = unquotePath(index);
        if (project.endsWith(QLatin1String(".d2v")))
            project.chop(4);
        return QStringLiteral("DGIndex -i ") + source + QStringLiteral(" -o ") + quotePath(project)
            + QStringLiteral(" -hide -exit");
    }
    return QStringLiteral("ffmsindex ") + source + QLatin1Char(' ') + target;
}

QString AvisynthFileGenerator::srtStyleFor(const QString &inputFileName, const QString &subtitlePath) const
{
    if (!subtitlePath.endsWith(QLatin1String(".srt"), Qt::CaseInsensitive))
        return QString();
    const QString block = m_srtStyles.value(styleKey(inputFileName, subtitlePath));
    if (block.isEmpty())
        return QString();
    return subtitlePath + QStringLiteral(".style") + CommandText::subListSeparator() + block;
}

void AvisynthFileGenerator::setSrtStyle(const QString &inputFileName, const QString &subtitlePath,
                                        const QString &styleBlock)
{
    m_srtStyles.insert(styleKey(inputFileName, subtitlePath), styleBlock);
}
