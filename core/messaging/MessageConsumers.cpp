/*
 * Turns dispatched messages into console lines, log lines, title text, interface lock signals and
 * boxes. A message enters through consume(), which compares its categories with the consumer's
 * mask and passes a match to handleMessage(). While an ErrorGroup is open, the console and the
 * error box skip errors and get them back together through its closed() signal; the log still
 * receives them one by one. The console also follows a separate progress signal.
 */
#include "core/messaging/MessageConsumers.h"

#include "core/gui/Presenter.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/ErrorGroup.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"

#include <QTextDocument>

#include <atomic>
#include <cmath>

MessageConsumer::MessageConsumer(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("MessageConsumer"));
}

void MessageConsumer::consume(MessageTypes typ, const QString &message)
{
    // One shared bit is enough: a message sent as ERROR | INFO reaches a consumer whose mask is
    // ERROR | LOG, and is handled once.
    if (typ & m_mask)
        handleMessage(message);
}

StringConsumer::StringConsumer(QObject *parent)
    : MessageConsumer(parent)
{
    setObjectName(QStringLiteral("StringConsumer"));
}

namespace {
// Asked also by work on other threads (a record read there traces only when
// traces are shown).
std::atomic<bool> consoleTraces{true};
} // namespace

ConsoleConsumer::ConsoleConsumer(QObject *parent)
    : MessageConsumer(parent)
{
    setObjectName(QStringLiteral("ConsoleConsumer"));
    setMask(ERROR | INFO | LOG | CONSOLE);
    connect(ErrorGroup::instance(), &ErrorGroup::closed, this, [this](const QString &heading, const QStringList &errors) {
        const QString block = blockText(heading, errors);
        // The block does not pass through consume(), so the choice between writing always and
        // writing once is made here again.
        consoleTraces ? ConsoleOutput::writeLine(block) : writeOnce(block);
    });
    connect(ProgressDispatcher::instance(), qOverload<double, const QString &>(&ProgressDispatcher::progressSignal),
            this, &ConsoleConsumer::showProgress);
}

QString ConsoleConsumer::blockText(const QString &heading, const QStringList &errors)
{
    QString text = heading;
    for (const QString &error : errors) {
        // Plain text: markup resolved, line breaks of either form kept.
        QString lines = error;
        if (Qt::mightBeRichText(lines)) {
            // Resolving markup treats a bare line feed as a space, so breaks become tags first and
            // survive as lines.
            lines.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
            lines.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
        }
        lines = plainBoxText(lines);
        lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // Trimming comes first, so no empty line trails the entry. Heading "H" with the error
        // "a\nb" gives "H", then "  - a", then "    b" aligned under the a.
        text += QStringLiteral("\n  - ") + lines.trimmed().replace(QLatin1Char('\n'), QLatin1String("\n    "));
    }
    return text;
}

QString ConsoleConsumer::consoleText(const QString &message)
{
    return MessageText::plainText(message);
}

void ConsoleConsumer::setTracesShown(bool shown)
{
    // The flag is shared by the whole process, not kept per consumer.
    consoleTraces = shown;
}

bool ConsoleConsumer::tracesShown()
{
    return consoleTraces;
}

// The group check comes before both modes, so an error is held even when it also carries LOG or
// CONSOLE. With traces shown the mask decides and repeats are written; with traces hidden the mask
// is not asked, and only ERROR or CONSOLE messages pass, each text once.
void ConsoleConsumer::consume(MessageTypes typ, const QString &message)
{
    // Held for the group's block.
    if ((typ & ERROR) && ErrorGroup::instance()->isOpen())
        return;
    if (consoleTraces) {
        if (typ & mask())
            handleMessage(message);
        return;
    }
    if (typ & (ERROR | CONSOLE))
        writeOnce(consoleText(message));
}

void ConsoleConsumer::handleMessage(const QString &message)
{
    ConsoleOutput::writeLine(consoleText(message));
}

void ConsoleConsumer::writeOnce(const QString &text)
{
    // The same warning from every job, every input or every recalculation
    // says nothing new.
    if (m_written.contains(text))
        return;
    // Texts are remembered for the consumer's lifetime, in their converted form. Lines written
    // while traces are shown are not recorded here.
    m_written.insert(text);
    ConsoleOutput::writeLine(text);
}

void ConsoleConsumer::showProgress(double percent, const QString &message)
{
    // A finished run, or one without news, leaves no line standing.
    if (!std::isfinite(percent) || percent >= 100 || message.trimmed().isEmpty()) {
        // An empty text removes the progress line. 99.9 percent still shows its message; 100, NaN
        // or infinity ends up here.
        ConsoleOutput::showProgress(QString());
        return;
    }
    ConsoleOutput::showProgress(consoleText(message));
}

LogConsumer::LogConsumer(QObject *parent)
    : StringConsumer(parent)
{
    setObjectName(QStringLiteral("LogConsumer"));
    setMask(ERROR | LOG);
}

void LogConsumer::handleMessage(const QString &message)
{
    // A report line sent to the log shows only its text, not job id and path.
    static const QString separator = QStringLiteral(" ### ");
    // The last separator counts: "job ### path ### done" is shown as "done", and a message without
    // one goes out whole.
    const int at = message.lastIndexOf(separator);
    emit messageSignal(at < 0 ? message : message.mid(at + separator.size()));
}

TitleConsumer::TitleConsumer(QObject *parent)
    : StringConsumer(parent)
{
    setObjectName(QStringLiteral("TitleConsumer"));
    setMask(TITLE);
}

void TitleConsumer::handleMessage(const QString &message)
{
    QString text = message;
    // Breaks are replaced before trimming, so those at either end vanish: "<br/>Encoding<br/>"
    // becomes "Encoding".
    text.replace(QLatin1String("<br/>"), QLatin1String("\r\n"));
    emit messageSignal(text.trimmed());
}

SystemConsumer::SystemConsumer(QObject *parent)
    : MessageConsumer(parent)
{
    setObjectName(QStringLiteral("SystemConsumer"));
    setMask(SYSTEM);
}

void SystemConsumer::handleMessage(const QString &message)
{
    // Only these two exact texts act; other SYSTEM messages pass without effect. Each match emits
    // one signal, so nested holds arrive as repeated false values.
    if (message == QLatin1String("enableGui"))
        emit enableGui(true);
    else if (message == QLatin1String("disableGui"))
        emit enableGui(false);
}

ErrorConsumer::ErrorConsumer(QObject *parent)
    : MessageConsumer(parent)
{
    setObjectName(QStringLiteral("ErrorConsumer"));
    setMask(ERROR);
    connect(ErrorGroup::instance(), &ErrorGroup::closed, this, &ErrorConsumer::showGroup);
}

void ErrorConsumer::handleMessage(const QString &message)
{
    // An error that arrives during an open group is not lost: the group collects it and
    // showGroup() presents it. A muted one is not queued for later.
    if (m_muted || ErrorGroup::instance()->isOpen() || !presenter()->showsBoxes())
        return;
    presenter()->warning(nullptr, tr("Error"), message);
}

void ErrorConsumer::showGroup(const QString &heading, const QStringList &errors)
{
    if (m_muted || !presenter()->showsBoxes())
        return;
    presenter()->warning(nullptr, tr("Error"), ErrorGroup::boxText(heading, errors));
}

PopupConsumer::PopupConsumer(QObject *parent)
    : MessageConsumer(parent)
{
    setObjectName(QStringLiteral("PopupConsumer"));
    setMask(POPUP);
}

void PopupConsumer::handleMessage(const QString &message)
{
    // Unlike errors, these messages are not held back by an open ErrorGroup.
    if (m_muted)
        return;
    presenter()->information(nullptr, QStringLiteral("Info"), message);
}
