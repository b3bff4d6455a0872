/*
 * Runs the program once to learn the tools it finds, keeps the file it writes as a seed in the
 * test media folder, and hands copies of that seed to tests. The seed's name is a hash of what its
 * content depends on, so a change there leads to a new name and a new start. A lock file keeps
 * test processes that run side by side from making the same seed twice. Tool paths are changed
 * only in a test's copy, never in the seed.
 */
#include "support/KnownTools.h"

#include "support/ConversionRun.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace KnownTools {

namespace {

const char *const fileName = "toolInfos.xml";

// What the written file depends on: the program and its libraries (a
// rebuilt check may write other facts) and the search path its tools are
// found on.
QString seedName()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(qgetenv("PATH"));
    const QFileInfo program(ProgramRun::programPath());
    QFileInfoList parts{program};
    // Name, size and time of change stand for the content, which is not read. entryInfoList sorts
    // by name, so the same files give the same hash.
    parts += QDir(program.absolutePath() + QStringLiteral("/..")).entryInfoList({QStringLiteral("libvidrax_*")}, QDir::Files);
    for (const QFileInfo &part : parts) {
        hash.addData(part.fileName().toUtf8());
        hash.addData(QByteArray::number(part.size()));
        hash.addData(QByteArray::number(part.lastModified().toMSecsSinceEpoch()));
    }
    return QStringLiteral("toolInfos-%1.xml").arg(QString::fromLatin1(hash.result().toHex().left(10)));
}

// One unattended start of the program on an input that is not there: it
// checks every tool, writes toolInfos.xml, finds nothing to queue and closes.
QByteArray startOnce(QString *problem)
{
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    const QString output = home.filePath(QStringLiteral("out"));
    const QString temp = home.filePath(QStringLiteral("temp"));
    if (!home.isValid() || !QDir().mkpath(output) || !QDir().mkpath(temp)
        || !ConversionRun::writeDefaults(config + QStringLiteral("/Vidrax"), ConversionRun::runSettings(output, temp))) {
        *problem = QStringLiteral("no folder for the start");
        return {};
    }
    QProcess process;
    ProgramRun::prepare(process, config, home.path());
    process.start(ProgramRun::programPath(),
                  {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"),
                   home.filePath(QStringLiteral("no-input.mkv"))});
    int exitCode = 0;
    if (!process.waitForStarted(TestTimeouts::ms(10000)) || !ProgramRun::endsWithin(process, 120000, &exitCode)) {
        *problem = QStringLiteral("the program did not close: ") + QString::fromUtf8(process.readAll().right(600));
        return {};
    }
    QFile written(config + QStringLiteral("/Vidrax/") + QLatin1String(fileName));
    // A file that can't be opened gives empty bytes, which fail the check below just as a wrong
    // file does. The bytes are returned because home is deleted with this function's end.
    const QByteArray content = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    // The check found at least the one tool every conversion needs.
    if (!content.contains("<VidraxToolInfos") || !content.contains("name=\"ffmpeg\" path=\"/")) {
        *problem = QStringLiteral("the program wrote no tool information: ") + QString::fromUtf8(process.readAll().right(600));
        return {};
    }
    return content;
}

QString makeSeed()
{
    const QString folder = TestMedia::folder();
    if (folder.isEmpty())
        return QString();
    const QString seed = QDir(folder).filePath(seedName());
    // Needs no lock: a seed gets its name only when commit() has written it whole.
    if (QFileInfo::exists(seed))
        return seed;
    QLockFile lock(seed + QStringLiteral(".lock"));
    // 0 turns off ageing: the holder may run the program for longer than the default 30 seconds,
    // and a waiting process must not take its lock for a stale one.
    lock.setStaleLockTime(0);
    if (!lock.lock())
        return QString();
    // Another process may have made the seed while this one waited for the lock.
    if (QFileInfo::exists(seed))
        return seed;
    QString problem;
    const QByteArray content = startOnce(&problem);
    QSaveFile file(seed);
    // Without commit() nothing appears under the seed's name, so a failed attempt is not taken for
    // a seed later.
    if (content.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        qWarning("KnownTools: no toolInfos.xml to start with: %s",
                 qPrintable(problem.isEmpty() ? file.errorString() : problem));
        return QString();
    }
    return seed;
}

// The values the saved defaults of a model in folder give, by field.
QMap<QString, QString> savedDefaults(const QString &folder, const QString &model)
{
    // A missing file gives an empty map; a parse error ends the reading but keeps the values
    // before it. The last of two equal names wins.
    QMap<QString, QString> values;
    QFile file(folder + QLatin1Char('/') + model + QStringLiteral("Defaults.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("VidraxData"))
            values.insert(xml.attributes().value(QStringLiteral("name")).toString(),
                          xml.attributes().value(QStringLiteral("value")).toString());
    }
    return values;
}

} // namespace

bool copyInto(const QString &configFolder, const QMap<QString, QString> &toolsAt)
{
    // Made on the first call in a process and kept, a failure too: later calls then return false
    // without another start.
    static const QString seed = makeSeed();
    if (seed.isEmpty())
        return false;
    const QString folder = configFolder + QStringLiteral("/Vidrax");
    const QString target = folder + QLatin1Char('/') + QLatin1String(fileName);
    // Removed first, so that a failure below leaves no older file behind, and because QFile::copy
    // does not overwrite.
    QFile::remove(target);
    if (!QDir().mkpath(folder))
        return false;
    QFile file(seed);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString content = QString::fromUtf8(file.readAll());
    QMap<QString, QString> paths;
    const QMap<QString, QString> saved = savedDefaults(folder, QStringLiteral("GlobalDataModel"));
    for (auto value = saved.cbegin(); value != saved.cend(); ++value) {
        const QFileInfo program(value.value());
        // The defaults hold other settings too; a value such as "5" is no absolute path and drops
        // out here.
        if (program.isAbsolute() && program.isFile() && program.isExecutable()
            && content.contains(QStringLiteral(" name=\"%1\" path=\"/").arg(value.key())))
            paths.insert(value.key(), value.value());
    }
    // Inserted last, so a path in toolsAt replaces a saved default for the same tool.
    for (auto tool = toolsAt.cbegin(); tool != toolsAt.cend(); ++tool)
        paths.insert(tool.key(), tool.value());
    if (paths.isEmpty())
        return QFile::copy(seed, target);
    for (auto tool = paths.cbegin(); tool != paths.cend(); ++tool) {
        // Only a tool the check found: a wrapper hands its calls to it.
        const QRegularExpression entry(QStringLiteral("( name=\"%1\" path=\")/[^\"]*\"")
                                           .arg(QRegularExpression::escape(tool.key())));
        if (content.count(entry) != 1) {
            qWarning("KnownTools: %s is not once in %s", qPrintable(tool.key()), qPrintable(seed));
            return false;
        }
        // Escaped to keep the attribute valid XML: /tmp/a&b becomes /tmp/a&amp;b.
        content.replace(entry, QStringLiteral("\\1") + tool.value().toHtmlEscaped() + QLatin1Char('"'));
    }
    return ProgramRun::writeFile(target, content.toUtf8());
}

bool copyIntoSettings(const QString &settingsFolder)
{
    // This fresh folder holds no saved defaults, so copyInto copies the seed unchanged.
    // settingsFolder must exist already, since QFile::copy makes no folders.
    QTemporaryDir config;
    const QString target = settingsFolder + QLatin1Char('/') + QLatin1String(fileName);
    QFile::remove(target);
    return config.isValid() && copyInto(config.path())
           && QFile::copy(config.filePath(QStringLiteral("Vidrax/")) + QLatin1String(fileName), target);
}

} // namespace KnownTools
