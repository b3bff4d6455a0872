#include "filtering/preview/SubtitleStyleFiles.h"

#include "avisynth/AvisynthFileGenerator.h"
#include "core/CommandText.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"

#include <QObject>

QStringList writeSubtitleStyleFiles(const AvisynthFileGenerator &generator, const QString &inputFileName,
                                    const QString &queue)
{
    QStringList paths;
    if (queue.trimmed().isEmpty())
        return paths;
    const QString separator = CommandText::subListSeparator();
    for (const QString &entry : queue.trimmed().split(CommandText::listSeparator())) {
        const QStringList fields = entry.split(separator);
        if (fields.size() < 2 || fields.at(1) != QLatin1String("true"))
            continue;
        const QString answer = generator.srtStyleFor(inputFileName, fields.at(0));
        const int split = answer.indexOf(separator);
        if (split < 0)
            continue;
        const QString path = relativeToAbsolutePath(answer.left(split));
        paths << path;
        if (saveTextTo(answer.mid(split + separator.size()), path) != 0)
            sendMessage(ERROR, QObject::tr("Preview couldn't save %1!").arg(path));
    }
    return paths;
}
