#include "app/startup/CommandLine.h"

#include "app/startup/StartupOutput.h"

#include <QFileInfo>

namespace {

QString argumentAt(char *argv[], int index)
{
    return QString::fromUtf8(argv[index]);
}

// The value after the first argument that begins with the option and has a
// next argument; a null text when there is none.
QString firstOptionValue(int argc, char *argv[], const QString &option)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (argumentAt(argv, i).startsWith(option))
            return argumentAt(argv, i + 1);
    }
    return QString();
}

} // namespace

void parseStyleArguments(int argc, char *argv[], bool &styleGiven, bool &styleSheetGiven)
{
    for (int i = 1; i < argc; ++i) {
        const QString argument = argumentAt(argv, i);
        // "-stylesheet" first: it also begins with "-style".
        if (argument.startsWith(QLatin1String("-stylesheet"))) {
            styleSheetGiven = true;
            ++i;
        } else if (argument.startsWith(QLatin1String("-style"))) {
            styleGiven = true;
            ++i;
        }
    }
}

QStringList parseInputArguments(int argc, char *argv[])
{
    QStringList inputs;
    for (int i = 1; i < argc; ++i) {
        const QString argument = argumentAt(argv, i);
        if (argument.startsWith(QLatin1Char('-'))) {
            ++i; // every option takes one value
            continue;
        }
        inputs << argument;
    }
    return inputs;
}

QString parseGlobalProfileArgument(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (!argumentAt(argv, i).startsWith(QLatin1String("-global")))
            continue;
        const QString path = argumentAt(argv, i + 1);
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue; // the value itself is looked at next
        printDirectLine(QStringLiteral("Got global profile '%1' from command line.").arg(path));
        return path;
    }
    return QString();
}

QString parseAutoAddArgument(int argc, char *argv[])
{
    return firstOptionValue(argc, argv, QStringLiteral("-autoAdd")).trimmed();
}

int parseDebugLevelArgument(int argc, char *argv[])
{
    bool ok = false;
    const int level = firstOptionValue(argc, argv, QStringLiteral("-debugLevel")).toInt(&ok, 10);
    return ok ? level : 0;
}

void parseEarlyArguments(int argc, char *argv[], bool &styleGiven, bool &styleSheetGiven, QStringList &inputs,
                         QString &globalProfile, QString &autoAdd, int &debugLevel)
{
    parseStyleArguments(argc, argv, styleGiven, styleSheetGiven);
    inputs = parseInputArguments(argc, argv);
    globalProfile = parseGlobalProfileArgument(argc, argv);
    autoAdd = parseAutoAddArgument(argc, argv);
    debugLevel = parseDebugLevelArgument(argc, argv);

    if (!inputs.isEmpty())
        printStartupLine(QStringLiteral("found inputs: ") + inputs.join(QStringLiteral(", ")));
    if (!globalProfile.isEmpty())
        printStartupLine(QStringLiteral("found globalProfile: ") + globalProfile);
    if (autoAdd.isEmpty() || autoAdd == QLatin1String("add") || autoAdd == QLatin1String("addStart")) {
        printStartupLine(QStringLiteral("found autoAdd: ") + autoAdd);
    } else {
        printStartupLine(QStringLiteral("ignored autoAdd: ") + autoAdd);
        autoAdd.clear();
    }
}
