#include "encoders/x264/X264CommandLineImporter.h"

#include "core/CommandText.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/messaging/Messaging.h"
#include "encoders/x264/X264ImportChecks.h"
#include "encoders/x264/x264ModelGuiMediator.h"

#include <QObject>

#include <cmath>
#include <limits>

namespace {

// Position of a double quote that opens a span no quote closes; -1 when
// every span is closed. Inside quotes a backslash escapes the next
// character, as the command-text module reads it.
int unpairedQuote(const QString &text)
{
    int open = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (open >= 0) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                open = -1;
        } else if (c == QLatin1Char('"')) {
            open = i;
        }
    }
    return open;
}

} // namespace

X264CommandLineImporter::X264CommandLineImporter(QWidget *parent, ModelGuiMediator *mediator)
    : ProfileImporter(parent, nullptr, nullptr, mediator, nullptr)
{
}

QString X264CommandLineImporter::name() const
{
    return QStringLiteral("X264 command line importer");
}

void X264CommandLineImporter::import()
{
    sendMessage(ERROR, QStringLiteral("X264CommandLineImporter need a string as input!"));
}

void X264CommandLineImporter::import(const QString &input)
{
    if (input.isEmpty()) {
        sendMessage(PROCESSING, QStringLiteral("Empty input -> nothing to do."));
        return;
    }
    QString text = input.simplified();
    if (text.startsWith(QLatin1String("program")))
        text = text.mid(7).trimmed();
    if (text.isEmpty())
        return;

    bool onlyQuoted = true;
    const QStringList fullTokens = splitTokens(text, onlyQuoted);
    // Quoted parts are file names or values; without anything else there is
    // nothing to import.
    if (fullTokens.isEmpty() || onlyQuoted)
        return;
    Walk walk;
    walk.fullTokens = fullTokens;
    walk.tokens = removeIgnoredOptions(fullTokens);
    sendMessage(PROCESSING, QStringLiteral("Ignored some stuff"), walk.tokens.join(QLatin1Char(' ')));
    if (walk.tokens.isEmpty())
        return;

    // The settings the presets govern start from x264's defaults; all
    // others (zones, the additional options ...) keep their values.
    setModelValue(QStringLiteral("x264Presets"), QObject::tr("medium"));
    applySelectedPreset();
    parseOptions(walk);
}

QStringList X264CommandLineImporter::splitTokens(const QString &text, bool &onlyQuoted)
{
    QString line = text;
    const int lonely = unpairedQuote(line);
    if (lonely >= 0) {
        sendMessage(ERROR, QStringLiteral("Found a lonely entry in input"), line);
        line.remove(lonely, 1);
    }
    QStringList tokens;
    onlyQuoted = true;
    const QStringList parts = CommandText::splitOutsideQuotes(line, QStringLiteral(" "));
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        QString error;
        const QStringList arguments = CommandText::splitArguments(part, &error);
        if (!error.isEmpty()) {
            sendMessage(ERROR, MessageText(QObject::tr("The x264 command line cannot be read: %1")).arg(error));
            return {};
        }
        for (const QString &argument : arguments) {
            if (!argument.isEmpty())
                tokens << argument;
        }
        if (!part.contains(QLatin1Char('"')))
            onlyQuoted = false;
    }
    return tokens;
}

QStringList X264CommandLineImporter::removeIgnoredOptions(const QStringList &tokens)
{
    // Options naming files x264 writes or reads, with their file names, and
    // options that only steer x264's console output.
    static const QStringList withFile{QStringLiteral("--qpfile"), QStringLiteral("--qpmfile"),
                                      QStringLiteral("--stats"),  QStringLiteral("--output"),
                                      QStringLiteral("-o"),       QStringLiteral("--dump-yuv")};
    static const QStringList plain{QStringLiteral("-v"), QStringLiteral("--verbose"), QStringLiteral("--no-progress"),
                                   QStringLiteral("--quiet")};
    QStringList kept;
    for (int i = 0; i < tokens.size(); ++i) {
        const QString &token = tokens.at(i);
        if (withFile.contains(token))
            ++i;
        else if (!plain.contains(token))
            kept << token;
    }
    return kept;
}

void X264CommandLineImporter::parseOptions(Walk &walk)
{
    for (walk.index = 0; walk.index < walk.count(); ++walk.index) {
        applyOption(walk, walk.tokens.at(walk.index));
    }
}

void X264CommandLineImporter::setModelValue(const QString &field, const QVariant &value)
{
    sendMessage(PROCESSING, QLatin1String("Set ") + field + QLatin1String(" to "), value.toString());
    if (!offersChoice(m_mediator->model(), field, value.toString())) {
        sendMessage(PROCESSING, MessageText(QStringLiteral("%1 does not offer %2 now")).arg(field, value.toString()));
        return;
    }
    m_mediator->setValue(field, value);
}

namespace {

// A token as x264 reads a number; 0 when it is none. Whole numbers travel
// as integers, so that large values keep a plain decimal text; a value
// beyond int's range ("1e308") is held at its limit, where the field's own
// range refuses it, instead of reaching a field that would convert it to
// int unchecked.
QVariant numberOf(const QString &token)
{
    const double number = isFiniteNumber(token) ? token.trimmed().toDouble() : 0.0;
    const bool beyondInt = std::fabs(number) > double(std::numeric_limits<int>::max());
    if (number == std::trunc(number) || beyondInt)
        return QVariant(toIntClamped(number));
    return QVariant(number);
}

} // namespace

void X264CommandLineImporter::writeNumber(const QString &field, const QString &token)
{
    setModelValue(field, numberOf(token));
}

bool X264CommandLineImporter::takeNumberValue(const QStringList &tokens, QString &option, int count, int &index,
                                              const QString &field)
{
    ++index;
    if (index >= count) {
        sendMessage(ERROR, MessageText(QStringLiteral("%1 without a value detected!")).arg(option));
        return false;
    }
    option = tokens.at(index);
    writeNumber(field, option);
    return true;
}

bool X264CommandLineImporter::takeTextValue(const QStringList &tokens, const QString &option, int count, int &index,
                                            const QString &field)
{
    ++index;
    if (index >= count) {
        reportMissingValue(option);
        return false;
    }
    setModelValue(field, tokens.at(index));
    return true;
}

void X264CommandLineImporter::applySelectedPreset()
{
    if (auto *mediator = qobject_cast<x264ModelGuiMediator *>(m_mediator))
        mediator->applySelectedPreset();
}

void X264CommandLineImporter::applySelectedTune()
{
    if (auto *mediator = qobject_cast<x264ModelGuiMediator *>(m_mediator))
        mediator->applySelectedTune();
}
