/*
 * Works out where tsMuxeR puts its result and builds the job entries that write, trim and pack it.
 * The path comes from tsMuxeROutput, which falls back on structureFolder for disc targets;
 * discImageEntries asks it again, so the image is made from that same place. Nothing is run or
 * deleted here: the functions return texts, and only structureFolderRefusal looks at the disk. No
 * state is kept between calls, and a path that cannot be worked out or quoted comes back as an
 * empty result, which callers have to test.
 */
#include "calls/muxing/DiscStructures.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace {

const QString m2tsSuffix = QStringLiteral(".m2ts");

// Only ever clears ok, so a caller can set it to true once, quote several paths and test it at the
// end.
QString quotedOrError(const QString &path, bool &ok)
{
    const QString quoted = quotePath(path);
    if (quoted.isEmpty())
        ok = false;
    return quoted;
}

} // namespace

QString structureFolder(const QString &output)
{
    const QString path = unquotePath(output);
    // A bare ".m2ts" is refused too, since cutting the suffix would leave no folder name.
    if (!path.endsWith(m2tsSuffix, Qt::CaseInsensitive) || path.size() == m2tsSuffix.size())
        return QString();
    return QDir::toNativeSeparators(path.left(path.size() - m2tsSuffix.size()));
}

QString structureFolderRefusal(const QString &folder)
{
    const QFileInfo info(folder);
    // exists() follows links, so a dangling link counts as missing; the second test keeps it from
    // passing as a free place.
    if (!info.exists() && !info.isSymLink())
        return QString();
    if (!info.isDir() || info.isSymLink())
        return QObject::tr("There is a file in the place of the disc structure folder:");
    // Hidden and system entries count as content, otherwise a folder holding only those would pass
    // as empty.
    if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return QObject::tr("The folder for the disc structure exists already and is not empty:");
    return QString();
}

QString tsMuxeROutput(const QString &targetStructure, const QString &output)
{
    if (targetStructure == QLatin1String("m2ts"))
        return QDir::toNativeSeparators(unquotePath(output));
    return structureFolder(output);
}

void addAvchdCleanUpPaths(const QString &structure, QStringList &cleanUp, const QString &tsMuxerVersion)
{
    // Without a structure the names stay relative; a leading slash would point them at the root.
    const QString base = structure.isEmpty() ? QString() : structure + QLatin1Char('/');
    cleanUp << base + QStringLiteral("CERTIFICATE") << base + QStringLiteral("BDMV/AUXDATA");
    const QStringList parts = tsMuxerVersion.split(QLatin1Char('.'));
    if (parts.size() >= 2) {
        const int major = parts.at(0).toInt();
        const int minor = parts.at(1).toInt();
        // "1.10.6" gives 1 and 10 and goes on to the four folders below; "1.11" and "2.6" stop
        // here. A version without a dot skips this test and gets all six.
        if (major > 1 || (major == 1 && minor >= 11)) {
            sendMessage(JOBS, QStringLiteral(" skipping folder removal since tsMuxeR is newer than 1.11.0"));
            return;
        }
    }
    cleanUp << base + QStringLiteral("BDMV/BDJO") << base + QStringLiteral("BDMV/JAR")
            << base + QStringLiteral("BDMV/META") << base + QStringLiteral("BDMV/BACKUP/BDJO");
}

QString generateTsMuxeRCall(const QString &metaPath, const QString &muxerOutput, QStringList cleanUp,
                            const QString &targetStructure, const QString &tsMuxerVersion)
{
    // cleanUp is a by-value copy, so the caller's list doesn't grow.
    if (targetStructure == QLatin1String("AVCHD"))
        addAvchdCleanUpPaths(muxerOutput, cleanUp, tsMuxerVersion);
    bool ok = true;
    QString call = QStringLiteral("tsMuxeR") + QLatin1Char(' ') + quotedOrError(metaPath, ok) + QLatin1Char(' ')
                   + quotedOrError(muxerOutput, ok);
    QStringList quoted;
    for (const QString &path : qAsConst(cleanUp))
        quoted << quotedOrError(path, ok);
    if (!ok)
        return QString();
    // The separator is written even when there is nothing to clean up.
    call += CommandText::listSeparator() + quoted.join(CommandText::fieldSeparator());
    return call;
}

QStringList discImageEntries(const QString &targetStructure, const QString &output, bool keepIntermediate)
{
    const QString source = tsMuxeROutput(targetStructure, output);
    if (source.isEmpty())
        return {};
    // The suffix is appended, not exchanged: film.m2ts gives film.m2ts.iso for "m2ts" and film.iso
    // for a structure.
    const QString image = source + QStringLiteral(".iso");
    bool ok = true;
    QString error;
    const QString label = CommandText::quote(getFileName(output), &error);
    const QString call = QStringLiteral("ImgBurn") + QStringLiteral(" /mode build /buildmode imagefile")
                         + QStringLiteral(" /src ") + quotedOrError(source, ok) + QStringLiteral(" /dest ")
                         + quotedOrError(image, ok) + QStringLiteral(" /FILESYSTEM \"UDF\"")
                         + QStringLiteral(" /UDFREVISION \"2.5\"") + QStringLiteral(" /VOLUMELABEL ") + label
                         + QStringLiteral(" /start /CLOSE /NOIMAGEDETAILS /PRESERVEFULLPATHNAMES no /rootfolder yes");
    if (!ok || label.isNull())
        return {};
    QStringList entries{call};
    // The removal must follow the ImgBurn call, which still reads this source.
    if (!keepIntermediate) {
        const QString remove = CommandText::joinParts({QStringLiteral("REMOVE"), source}, CommandText::fieldSeparator(),
                                                      &error);
        if (remove.isNull()) {
            sendMessage(ERROR, QObject::tr("The disc structure cannot be named for its removal:"), error);
            return {};
        }
        entries << remove;
    }
    return entries;
}
