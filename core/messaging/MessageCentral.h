#pragma once

#include <QObject>
#include <QString>

class ConsoleConsumer;
class DebugOutput;
class ErrorConsumer;
class LogConsumer;
class PopupConsumer;
class ReportConsumer;
class SystemConsumer;
class TitleConsumer;
class VidraxModel;

// A log view: receives the log consumer's lines from a text source that has
// the signal messageSignal(QString).
class Logger
{
public:
    virtual ~Logger();
    virtual void connectMessageSource(QObject *source) = 0;
};

// The hub of the message consumers: creates each once, connects it to the
// dispatcher, ties the debug output to the program-wide settings and lets
// the main window connect the consumers' outputs to its widgets.
class MessageCentral : public QObject
{
    Q_OBJECT
public:
    explicit MessageCentral(QObject *parent = nullptr);

    // model: the program-wide settings; version: the program's version text.
    void setupConsumers(VidraxModel *model, const QString &version);

    // Slot signatures in Qt's string form (SLOT(...)).
    void connectLogOutput(QObject *receiver, const char *slot);
    void connectTitleOutput(QObject *receiver, const char *slot);
    void connectGuiLock(QObject *receiver, const char *slot);
    void registerLogger(Logger *logger);

    void setPopupsMuted(bool muted);
    void setCreateDebug(bool createDebug);
    void setDebugLevel(int level);

    DebugOutput *debugOutput() const { return m_debug; }
    ReportConsumer *reportConsumer() const { return m_report; }

private:
    ConsoleConsumer *m_console = nullptr;
    SystemConsumer *m_system = nullptr;
    DebugOutput *m_debug = nullptr;
    LogConsumer *m_log = nullptr;
    PopupConsumer *m_popup = nullptr;
    ErrorConsumer *m_error = nullptr;
    ReportConsumer *m_report = nullptr;
    TitleConsumer *m_title = nullptr;
};
