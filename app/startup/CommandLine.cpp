#include "app/startup/CommandLine.h"

#include "app/startup/StartupOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QVector>

namespace {

QString argumentAt(char *argv[], int index)
{
    return QString::fromUtf8(argv[index]);
}

// The program's own options; each takes the next argument as its value.
// "-stylesheet" comes before "-style": it also begins with "-style".
const char *const programOptions[] = {"-global", "-autoAdd", "-debugLevel", "-stylesheet", "-style"};

// Options Qt's application object reads itself. Without knowing them their
// values would be taken for inputs.
const char *const qtOptionsWithValue[] = {"-platform", "-platformpluginpath", "-platformtheme", "-plugin",
                                          "-qwindowgeometry", "-qwindowicon", "-qwindowtitle", "-session",
                                          "-display", "-geometry", "-title", "-name", "-visual"};
const char *const qtOptionsAlone[] = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};

struct Argument
{
    enum Kind { Input, Option, Skipped, Unknown };
    Kind kind = Input;
    QString text;   // the input, the option's name or the unknown argument
    QString value;  // an option's value; null when the list ended first
};

QString exactProgramOption(const QString &argument)
{
    for (const char *option : programOptions) {
        if (argument == QLatin1String(option))
            return argument;
    }
    return QString();
}

QString programOptionByPrefix(const QString &argument)
{
    for (const char *option : programOptions) {
        if (argument.startsWith(QLatin1String(option)))
            return QString::fromLatin1(option);
    }
    return QString();
}

bool isQtOption(const QString &argument, bool &takesValue)
{
    // Qt also accepts "--platform" and "-platform=name" style spellings.
    QString name = argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
    const bool inlineValue = name.contains(QLatin1Char('='));
    name = name.section(QLatin1Char('='), 0, 0);
    if (name == QLatin1String("-qmljsdebugger")) {
        takesValue = false;
        return true;
    }
    for (const char *option : qtOptionsWithValue) {
        if (name == QLatin1String(option)) {
            takesValue = !inlineValue;
            return true;
        }
    }
    for (const char *option : qtOptionsAlone) {
        if (name == QLatin1String(option)) {
            takesValue = false;
            return true;
        }
    }
    return false;
}

// One walk over the arguments, so that an argument is either an input or an
// option or an option's value, never two of these.
QVector<Argument> classifyArguments(int argc, char *argv[])
{
    QVector<Argument> arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QString text = argumentAt(argv, i);
        Argument argument;
        argument.text = text;
        if (optionsEnded || !text.startsWith(QLatin1Char('-'))) {
            arguments << argument;
            continue;
        }
        if (text == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // A file that exists is an input even when its name begins with "-",
        // unless the argument is an option's exact name.
        QString option = exactProgramOption(text);
        if (option.isEmpty() && QFileInfo::exists(text)) {
            arguments << argument;
            continue;
        }
        if (option.isEmpty())
            option = programOptionByPrefix(text);
        bool takesValue = true;
        if (!option.isEmpty()) {
            argument.kind = Argument::Option;
            argument.text = option;
        } else if (isQtOption(text, takesValue)) {
            argument.kind = Argument::Skipped;
        } else {
            argument.kind = Argument::Unknown;
            takesValue = false;
        }
        if (takesValue && i + 1 < argc)
            argument.value = argumentAt(argv, ++i);
        arguments << argument;
    }
    return arguments;
}

// The value of the first given option that has one; a null text when none has.
QString firstOptionValue(int argc, char *argv[], const char *option)
{
    for (const Argument &argument : classifyArguments(argc, argv)) {
        if (argument.kind == Argument::Option && argument.text == QLatin1String(option)
            && !argument.value.isNull())
            return argument.value;
    }
    return QString();
}

// The same file named twice (also through another path to it) is one input:
// it gives one job, and the repetition is said.
QStringList withoutRepeatedInputs(const QStringList &inputs)
{
    QStringList kept;
    QStringList seen;
    for (const QString &input : inputs) {
        const QString canonical = QFileInfo(input).canonicalFilePath();
        const QString same = canonical.isEmpty() ? input : canonical;
        if (!input.isEmpty() && seen.contains(same)) {
            printStartupNotice(QStringLiteral("'%1' was given more than once; it is one input and gives one job.").arg(input));
            continue;
        }
        seen << same;
        kept << input;
    }
    return kept;
}

} // namespace

void parseStyleArguments(int argc, char *argv[], bool &styleGiven, bool &styleSheetGiven)
{
    for (const Argument &argument : classifyArguments(argc, argv)) {
        if (argument.kind != Argument::Option)
            continue;
        if (argument.text == QLatin1String("-stylesheet"))
            styleSheetGiven = true;
        else if (argument.text == QLatin1String("-style"))
            styleGiven = true;
    }
}

QStringList parseInputArguments(int argc, char *argv[])
{
    QStringList inputs;
    for (const Argument &argument : classifyArguments(argc, argv)) {
        if (argument.kind != Argument::Input)
            continue;
        // A name is meant from where the program was started; later, tools
        // and the program's own "./" rule would read it from elsewhere.
        inputs << (argument.text.isEmpty() ? argument.text
                                           : QDir::cleanPath(QDir::current().absoluteFilePath(argument.text)));
    }
    return inputs;
}

QStringList unknownOptions(int argc, char *argv[])
{
    QStringList unknown;
    for (const Argument &argument : classifyArguments(argc, argv)) {
        if (argument.kind == Argument::Unknown)
            unknown << argument.text;
    }
    return unknown;
}

QString parseGlobalProfileArgument(int argc, char *argv[])
{
    for (const Argument &argument : classifyArguments(argc, argv)) {
        if (argument.kind != Argument::Option || argument.text != QLatin1String("-global"))
            continue;
        const QString &path = argument.value;
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        printDirectLine(QStringLiteral("Got global profile '%1' from command line.").arg(path));
        return path;
    }
    return QString();
}

QString parseAutoAddArgument(int argc, char *argv[])
{
    return firstOptionValue(argc, argv, "-autoAdd").trimmed();
}

int parseDebugLevelArgument(int argc, char *argv[])
{
    bool ok = false;
    const int level = firstOptionValue(argc, argv, "-debugLevel").toInt(&ok, 10);
    return ok ? level : 0;
}

void parseEarlyArguments(int argc, char *argv[], bool &styleGiven, bool &styleSheetGiven, QStringList &inputs,
                         QString &globalProfile, QString &autoAdd, int &debugLevel)
{
    parseStyleArguments(argc, argv, styleGiven, styleSheetGiven);
    inputs = withoutRepeatedInputs(parseInputArguments(argc, argv));
    globalProfile = parseGlobalProfileArgument(argc, argv);
    autoAdd = parseAutoAddArgument(argc, argv);
    debugLevel = parseDebugLevelArgument(argc, argv);

    for (const QString &option : unknownOptions(argc, argv)) {
        printDirectLine(QStringLiteral("Unknown option '%1' is ignored (no file of that name exists either; "
                                       "put '--' before names that begin with '-').")
                            .arg(option));
    }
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
