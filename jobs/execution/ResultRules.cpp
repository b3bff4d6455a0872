#include "jobs/execution/ResultRules.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"

#include <QDir>
#include <QFileInfo>

namespace ResultRules {

namespace {

double number(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

QString cleaned(const QString &path)
{
    return QDir::cleanPath(QFileInfo(unquotePath(path)).absoluteFilePath());
}

// The argument that follows the last occurrence of option; empty when none.
QString argumentAfter(const QStringList &arguments, const QString &option)
{
    for (int i = arguments.size() - 2; i >= 0; --i) {
        if (arguments.at(i) == option)
            return arguments.at(i + 1);
    }
    return QString();
}

} // namespace

Length readLength(const QString &text)
{
    Length length;
    const QString trimmed = text.trimmed();
    if (!trimmed.contains(QLatin1Char('/'))) {
        length.seconds = number(trimmed);
        return length;
    }
    length.framed = true;
    length.frameCount = number(trimmed.section(QLatin1Char('/'), 0, 0));
    length.rate = number(trimmed.section(QLatin1Char('/'), 1, 1));
    // A zero rate would give an infinite length.
    length.seconds = length.frameCount != 0 && length.rate > 0 ? length.frameCount / length.rate : 0;
    return length;
}

QString firstPictureName(const QString &expectedOutput)
{
    if (!expectedOutput.endsWith(QLatin1String("%d.jpg")) && !expectedOutput.endsWith(QLatin1String("%d.png")))
        return expectedOutput;
    QString first = expectedOutput;
    return first.replace(QLatin1String("%d"), QLatin1String("1"));
}

QString firstSplitFile(const QString &expectedOutput)
{
    static const struct
    {
        const char *end;
        const char *first;
    } rules[] = {{".webm", "-001.webm"}, {".mkv", "-001.mkv"}, {".mp4", "_001.mp4"}, {".m2ts", ".split.1.m2ts"}};
    for (const auto &rule : rules) {
        if (expectedOutput.endsWith(QLatin1String(rule.end)))
            return expectedOutput.left(expectedOutput.lastIndexOf(QLatin1Char('.'))) + QLatin1String(rule.first);
    }
    return expectedOutput;
}

QString withoutSplitsOption(const QString &call)
{
    const int start = call.indexOf(QLatin1String("-splits "));
    if (start < 0)
        return call;
    const int end = call.indexOf(QLatin1String(" -new "), start);
    if (end < 0)
        return call.left(start).trimmed();
    return call.left(start) + call.mid(end).trimmed();
}

bool mayDeleteStaleOutput(const QString &file, const QString &mainCall, const QString &tempFolder)
{
    if (tempFolder.trimmed().isEmpty() || file.trimmed().isEmpty())
        return false;
    const QString target = cleaned(file);
    const QString folder = cleaned(tempFolder);
    if (!target.startsWith(folder + QLatin1Char('/')))
        return false;

    const QStringList arguments = CommandText::splitArguments(mainCall);
    if (arguments.isEmpty())
        return false;
    const bool mp4Box = QFileInfo(arguments.first()).fileName().startsWith(QLatin1String("MP4Box"));
    static const QStringList inputOptions{QStringLiteral("-i"), QStringLiteral("-ai"), QStringLiteral("-if"),
                                          QStringLiteral("-add"), QStringLiteral("--input")};
    for (int i = 1; i < arguments.size(); ++i) {
        if (cleaned(arguments.at(i)) != target)
            continue;
        const QString option = arguments.at(i - 1);
        // MP4Box changes its input in place unless told to write elsewhere.
        if (mp4Box && option != QLatin1String("-new") && option != QLatin1String("-out"))
            return false;
        if (inputOptions.contains(option))
            return false;
    }
    return true;
}

Indexer indexerOf(const QString &call)
{
    const QStringList arguments = CommandText::splitArguments(call);
    if (arguments.isEmpty())
        return Indexer::None;
    QString name = QFileInfo(arguments.first()).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    if (name == QLatin1String("DGIndex"))
        return Indexer::DGIndex;
    if (name == QLatin1String("DGIndexNV"))
        return Indexer::DGIndexNV;
    if (name == QLatin1String("ffmsindex"))
        return Indexer::FFMSIndex;
    return Indexer::None;
}

QString indexerToolName(Indexer indexer)
{
    switch (indexer) {
    case Indexer::DGIndex:
        return QStringLiteral("DGIndex");
    case Indexer::DGIndexNV:
        return QStringLiteral("DGIndexNV");
    case Indexer::FFMSIndex:
        return QStringLiteral("ffmsindex");
    case Indexer::None:
        break;
    }
    return QString();
}

QString indexOutput(const QString &call, Indexer indexer)
{
    const QStringList arguments = CommandText::splitArguments(call);
    switch (indexer) {
    case Indexer::FFMSIndex:
        // "ffmsindex [options] input [index]": without an index name the
        // tool writes "<input>.ffindex".
        {
            QStringList files;
            for (int i = 1; i < arguments.size(); ++i) {
                const QString &argument = arguments.at(i);
                if (argument.startsWith(QLatin1Char('-'))) {
                    if (argument == QLatin1String("-t") || argument == QLatin1String("-s")
                        || argument == QLatin1String("-u"))
                        ++i;
                    continue;
                }
                files << argument;
            }
            if (files.size() == 1)
                return files.first() + QStringLiteral(".ffindex");
            return files.size() == 2 ? files.last() : QString();
        }
    case Indexer::DGIndex: {
        const QString project = argumentAfter(arguments, QStringLiteral("-o"));
        return project.isEmpty() ? QString() : project + QStringLiteral(".d2v");
    }
    case Indexer::DGIndexNV:
        return argumentAfter(arguments, QStringLiteral("-o"));
    case Indexer::None:
        break;
    }
    return QString();
}

} // namespace ResultRules
