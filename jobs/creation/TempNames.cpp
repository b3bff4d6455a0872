/*
 * Measures file names and paths in UTF-8 bytes, refuses an output that can't fit and shortens the
 * names derived from it. fitted goes over the records twice: the first pass finds the tightest
 * room left for the output's stem, the second puts one shortened stem wherever a name was too
 * long. Both passes find names through occurrences and judge them by the same rule, so a path that
 * appears in several records is treated alike. The temp folder, the kept paths and the files
 * already on disk decide which names may change.
 */
#include "jobs/creation/TempNames.h"

#include "core/CommandText.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/JobRecord.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace TempNames {

namespace {

// Characters the job's own endings of a name are made of.
bool isEndingCharacter(QChar c)
{
    // The set is ASCII only, so a space, a quote, a slash or an accented letter ends the name that
    // occurrences measures.
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('.')
           || c == QLatin1Char('-');
}

struct Occurrence
{
    int at;      // where the stem begins
    int length;  // stem and ending
    bool inTemp;
};

// Every place in text where a file name begins with stem.
QVector<Occurrence> occurrences(const QString &text, const QString &stem, const QString &tempPrefix)
{
    QVector<Occurrence> found;
    // The leading slash ties the match to the start of a path element, so a stem in the middle of
    // a name isn't found.
    const QString needle = QLatin1Char('/') + stem;
    for (int at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
        int end = at + needle.size();
        while (end < text.size() && isEndingCharacter(text.at(end)))
            ++end;
        // The prefix ends with the same slash the needle starts with, so only names directly in
        // the temp folder count. For "/tmp/film_1.264" with stem film and prefix "/tmp/", at is 4,
        // the five characters before index 5 match, and the result is place 5, length 10, in temp.
        const bool inTemp = !tempPrefix.isEmpty() && at + 1 >= tempPrefix.size()
                            && text.midRef(at + 1 - tempPrefix.size(), tempPrefix.size()) == tempPrefix;
        found.append({at + 1, end - at - 1, inTemp});
    }
    return found;
}

// The places in text that belong to one of the paths in kept, as they stand
// there plainly or inside quotes.
QVector<QPair<int, int>> keptSpans(const QString &text, const QStringList &kept)
{
    QVector<QPair<int, int>> spans;
    for (const QString &path : kept) {
        if (path.isEmpty())
            continue;
        // Quoting may escape characters inside the path, so the escaped form can differ from the
        // plain one. The outer quotes are cut off because only the path's own characters belong to
        // the span.
        QString quoted = CommandText::quote(path);
        quoted = quoted.mid(1, quoted.size() - 2);
        for (const QString &form : {path, quoted}) {
            for (int at = text.indexOf(form); at >= 0; at = text.indexOf(form, at + 1))
                spans.append({at, at + form.size()});
        }
    }
    return spans;
}

bool isKept(const Occurrence &occurrence, const QVector<QPair<int, int>> &spans)
{
    for (const auto &span : spans) {
        // The end is exclusive, and only the start of the stem is tested. With "/in/film.avi" kept
        // at 4, the span is 4 to 16, and a stem starting at 8 lies inside. A folder of a kept path
        // that bears the stem is covered in the same way.
        if (occurrence.at >= span.first && occurrence.at < span.second)
            return true;
    }
    return false;
}

int limitFor(bool inTemp)
{
    // In the temp folder 255 - 16 = 239 bytes are left for the job's own name.
    return inTemp ? maxFileNameBytes - toolEndingBytes : maxFileNameBytes;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("TempNames", text);
}

} // namespace

int fileNameBytes(const QString &path)
{
    // Without a slash the index is -1, and the whole text is measured as the name.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return path.mid(slash + 1).toUtf8().size();
}

QString outputNameRefusal(const QString &output)
{
    const int bytes = fileNameBytes(output);
    const int pathBytes = QDir::fromNativeSeparators(output).toUtf8().size();
    // The output is written first into a working folder beside it: its path
    // there must fit as well.
    const int workingBytes = JobFolders::workingFolderBytes();
    // The checks run from the mildest case to the worst, and the later ones rely on the earlier
    // having failed. A path of 4090 bytes with a working folder of 10 would reach 4100, above
    // 4095, and gets the first message although the path alone fits.
    if (bytes <= maxFileNameBytes && pathBytes + workingBytes <= maxPathBytes)
        return QString();
    if (bytes <= maxFileNameBytes && pathBytes <= maxPathBytes)
        return tr("The output path %1 is too long: a path holds at most %2 bytes, and this one of %3 bytes grows by "
                  "%4 while the output is written in the working folder beside it. Choose a shorter output folder or "
                  "name.")
            .arg(QDir::toNativeSeparators(output))
            .arg(maxPathBytes)
            .arg(pathBytes)
            .arg(workingBytes);
    if (bytes <= maxFileNameBytes)
        return tr("The output path %1 is too long: a path holds at most %2 bytes, this one has %3. Choose a "
                  "shorter output folder or name.")
            .arg(QDir::toNativeSeparators(output))
            .arg(maxPathBytes)
            .arg(pathBytes);
    return tr("The output name %1 is too long: a file name holds at most %2 bytes, this one has %3. Choose a "
              "shorter output name.")
        .arg(QDir::toNativeSeparators(output))
        .arg(maxFileNameBytes)
        .arg(bytes);
}

QString shortenedStem(const QString &stem, int maxBytes)
{
    // The digest covers the whole stem, not just the part that is kept, so two long stems with the
    // same beginning still end differently. It is plain ASCII, so its 9 characters are also 9
    // bytes.
    const QString digest = QLatin1Char('~')
                           + QString::fromLatin1(QCryptographicHash::hash(stem.toUtf8(), QCryptographicHash::Sha1)
                                                     .toHex()
                                                     .left(8));
    const int room = maxBytes - digest.size();
    QString cut;
    int bytes = 0;
    for (int i = 0; i < stem.size(); ++i) {
        // A pair of surrogates is one character.
        const int length = stem.at(i).isHighSurrogate() && i + 1 < stem.size() ? 2 : 1;
        const QString character = stem.mid(i, length);
        const int size = character.toUtf8().size();
        // Stopping before the character that would overflow keeps the UTF-8 whole. With maxBytes
        // 100 the room is 91: 45 two-byte characters take 90, the next would make 92, and the
        // result is 99 bytes.
        if (bytes + size > room)
            break;
        cut += character;
        bytes += size;
        i += length - 1;
    }
    return cut + digest;
}

QStringList fitted(const QStringList &records, const QString &tempFolder, const QString &output,
                   const QStringList &kept)
{
    const QString outputName = QFileInfo(QDir::fromNativeSeparators(output)).fileName();
    const int dot = outputName.lastIndexOf(QLatin1Char('.'));
    // A dot in first place doesn't start an extension, so a name like ".film" is its own stem.
    const QString stem = dot > 0 ? outputName.left(dot) : outputName;
    if (stem.isEmpty())
        return records;
    QString tempPrefix = QDir::fromNativeSeparators(tempFolder);
    // Trailing slashes are reduced to exactly one, which the comparison in occurrences depends on.
    // An empty folder leaves the prefix empty, and then no name counts as being in temp.
    while (tempPrefix.endsWith(QLatin1Char('/')))
        tempPrefix.chop(1);
    if (!tempPrefix.isEmpty())
        tempPrefix += QLatin1Char('/');
    // The output itself is named as the user chose; what the job reads (its
    // inputs, a file standing in the temp folder) keeps its name.
    const auto mayShorten = [&](const QString &field, const Occurrence &occurrence, int endingBytes, int stemBytes) {
        if (stemBytes + endingBytes <= limitFor(occurrence.inTemp))
            return false;
        const QString name = field.mid(occurrence.at, occurrence.length);
        if (name == outputName || isKept(occurrence, keptSpans(field, kept)))
            return false;
        const QFileInfo standing(tempPrefix + name);
        // A dangling link reports that it doesn't exist, so links are asked for separately.
        // Outside the temp folder the disk is not consulted.
        return !(occurrence.inTemp && (standing.exists() || standing.isSymLink()));
    };
    const int stemBytes = stem.toUtf8().size();
    // The room the longest ending beyond the limit leaves the stem: one
    // shortened stem serves every name.
    int room = -1;
    QList<Job> jobs;
    for (const QString &text : records) {
        jobs << Job(text);
        const Job &job = jobs.last();
        for (const QString &field : {job.call(), job.output(), job.subJobOutput()}) {
            for (const Occurrence &occurrence : occurrences(field, stem, tempPrefix)) {
                const int endingBytes = field.mid(occurrence.at + stem.size(), occurrence.length - stem.size()).toUtf8().size();
                if (!mayShorten(field, occurrence, endingBytes, stemBytes))
                    continue;
                // A stem of 230 bytes with a 12 byte ending in temp makes 242, above 239, so 227
                // are allowed. If another name outside temp has a 30 byte ending, 255 - 30 = 225
                // is smaller and becomes the room for all.
                const int allowed = limitFor(occurrence.inTemp) - endingBytes;
                room = room < 0 ? allowed : qMin(room, allowed);
            }
        }
    }
    // Nothing was too long, so the records go back as they came, without being rebuilt from their
    // parsed form.
    if (room < 0)
        return records;
    const QString shortStem = shortenedStem(stem, room);
    const auto shorten = [&](QString field) {
        const QVector<Occurrence> found = occurrences(field, stem, tempPrefix);
        // From the end, so earlier places stay where they are.
        for (int i = found.size() - 1; i >= 0; --i) {
            const Occurrence &occurrence = found.at(i);
            const int endingBytes =
                field.mid(occurrence.at + stem.size(), occurrence.length - stem.size()).toUtf8().size();
            if (mayShorten(field, occurrence, endingBytes, stemBytes))
                field.replace(occurrence.at, stem.size(), shortStem);
        }
        return field;
    };
    QStringList result;
    for (int i = 0; i < jobs.size(); ++i) {
        Job &job = jobs[i];
        // An invalid record is passed on as its original text, so the result keeps the number and
        // order of the records.
        if (!job.isValid()) {
            result << records.at(i);
            continue;
        }
        job.setCall(shorten(job.call()));
        job.setOutput(shorten(job.output()));
        job.setSubJobOutput(shorten(job.subJobOutput()));
        result << job.toString();
    }
    return result;
}

} // namespace TempNames
