// The main window's job and queue notices: a tray balloon, e-mail and IRC.
#include "gui/VidraxMainWindow.h"

#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/process/ProgramEnd.h"
#include "core/models/GlobalDataModel.h"
#include "gui/communication/SendIRCMessage.h"
#include "gui/communication/SendSSLMail.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobManagerModel.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace {

// Used twice: sendJobMail gives it to the mail notifier as its time-out, and afterNotices builds
// its deadline from it, so a larger value here can also lengthen the wait for notices.
const int mailTimeoutMs = 30000;
// Beyond the notifiers' own time-outs, which say what was lost themselves.
const int noticeGraceMs = 5000;

// The setting is compared in its translated wording, so a value in any other wording matches
// nothing and no notice goes out. The combined "on job & queue finish" choice is accepted here and
// in noticeOnQueue.
bool noticeOnJob(const QString &when)
{
    return when == JobManagerModel::translated("on job finish")
        || when == JobManagerModel::translated("on job & queue finish");
}

bool noticeOnQueue(const QString &when)
{
    return when == JobManagerModel::translated("on queue finish")
        || when == JobManagerModel::translated("on job & queue finish");
}

// Takes off one "#" at most: "#jobs" becomes "jobs", "##jobs" becomes "#jobs". undeliveredNotices
// puts the "#" back for display.
QString withoutLeadingHash(QString channel)
{
    if (channel.startsWith(QLatin1Char('#')))
        channel.remove(0, 1);
    return channel;
}

} // namespace

void VidraxMainWindow::initMailNotification()
{
    m_withEmailSupport = m_startUpSettings.enableSSLMail;
    m_globalModel->setEnabled(QStringLiteral("emailGroup"), m_withEmailSupport);
    if (!m_withEmailSupport)
        return;
    // Deleting a null pointer does nothing, so the first call needs no test; a repeated call
    // replaces the notifier instead of leaving a second one owned by the window.
    delete m_mailNotifier;
    m_mailNotifier = new SendSSLMail(this);
}

void VidraxMainWindow::initIrcNotification()
{
    m_withIRCSupport = m_startUpSettings.enableIRCSupport;
    m_globalModel->setEnabled(QStringLiteral("ircGroup"), m_withIRCSupport);
    if (!m_withIRCSupport)
        return;
    delete m_ircNotifier;
    m_ircNotifier = new SendIRCMessage(this, QStringLiteral("Vidrax IRC"));
}

// The start-up value wins over the program-wide field. It is trimmed first, so one made only of
// blanks counts as not given; the program-wide value is returned as stored.
QString VidraxMainWindow::effectiveText(const QString &startUpValue, const char *globalField) const
{
    const QString value = startUpValue.trimmed();
    return value.isEmpty() ? m_globalModel->getString(QLatin1String(globalField)) : value;
}

// Zero stands for "not given": a start-up port of 2525 is used as it is, while 0 gives way to the
// program-wide port. When both are 0 the result is 0, which the callers refuse.
int VidraxMainWindow::effectivePort(int startUpValue, const char *globalField) const
{
    return startUpValue != 0 ? startUpValue : m_globalModel->getInt(QLatin1String(globalField));
}

// Sends nothing itself: it resolves the mail settings, logs the first one that is missing and
// stops there, or hands the server data to the notifier. True means that a notice can now be sent.
bool VidraxMainWindow::sendJobMail()
{
    if (!m_withEmailSupport || !m_mailNotifier)
        return false;
    const QString user = effectiveText(m_startUpSettings.smtpUser, "sslEmailSMTPUser");
    if (user.isEmpty()) {
        sendMessage(LOG, tr("smtp user password not specified"));
        return false;
    }
    // Both passwords live in the keychain: the one misc.ini gave was moved
    // there at start-up, the program-wide one is kept there by its model.
    QString password = m_startUpSettings.mailPassword ? m_startUpSettings.mailPassword() : QString();
    // Reached both when no password function is set and when it answers with nothing. The password
    // is not trimmed, unlike the values from effectiveText.
    if (password.isEmpty())
        password = m_globalModel->getString(QStringLiteral("sslEmailSMTPPassword"));
    if (password.isEmpty()) {
        sendMessage(LOG, tr("smtp server password not specified"));
        return false;
    }
    const QString server = effectiveText(m_startUpSettings.smtpHost, "sslEmailSMTPServer");
    if (server.isEmpty()) {
        sendMessage(LOG, tr("smtp server not specified"));
        return false;
    }
    const int port = effectivePort(m_startUpSettings.smtpPort, "sslEmailSMTPPort");
    if (port == 0) {
        sendMessage(LOG, tr("smtp port not specified"));
        return false;
    }
    const QString sender = effectiveText(m_startUpSettings.smtpFrom, "sslEmailFrom");
    // Only the "@" is looked for, which also turns down an empty address, so no separate test for
    // that is needed.
    if (!sender.contains(QLatin1Char('@'))) {
        sendMessage(LOG, tr("invalid email sender"), sender);
        return false;
    }
    const QString recipient = effectiveText(m_startUpSettings.smtpTo, "sslEmailTo");
    if (!recipient.contains(QLatin1Char('@'))) {
        sendMessage(LOG, tr("invalid email recipient"), recipient);
        return false;
    }
    // Sender and recipient were only checked here; the sending methods resolve them again and pass
    // them with the notice.
    m_mailNotifier->setServerData(user, password, server, port, mailTimeoutMs);
    return true;
}

// The IRC counterpart of sendJobMail: it checks and hands over the connection data without
// sending. The nick has a default, so it can't be the reason for a refusal.
bool VidraxMainWindow::sendJobIrcMessage()
{
    if (!m_withIRCSupport || !m_ircNotifier)
        return false;
    const QString user = effectiveText(m_startUpSettings.ircUser, "ircUser");
    if (user.isEmpty()) {
        sendMessage(LOG, tr("irc user not specified"));
        return false;
    }
    QString nick = effectiveText(m_startUpSettings.ircNick, "ircNick");
    if (nick.isEmpty())
        nick = QStringLiteral("Vidrax IRC");
    // A nick is one word on IRC: "NICK Vidrax IRC" would register "Vidrax",
    // and the client would never see its own JOIN.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // A run of blanks becomes a single underscore, so the default turns into "Vidrax_IRC".
    nick.replace(blanks, QStringLiteral("_"));
    // The "#" goes before the test for empty, so a start-up channel of just "#" falls back to the
    // program-wide one.
    QString channel = withoutLeadingHash(m_startUpSettings.ircChannel.trimmed());
    if (channel.isEmpty())
        channel = withoutLeadingHash(m_globalModel->getString(QStringLiteral("ircChannel")));
    if (channel.isEmpty()) {
        sendMessage(LOG, tr("irc channel not specified"));
        return false;
    }
    const QString server = effectiveText(m_startUpSettings.ircServer, "ircServer");
    if (server.isEmpty()) {
        sendMessage(LOG, tr("irc server not specified"));
        return false;
    }
    const int port = effectivePort(m_startUpSettings.ircPort, "ircPort");
    if (port == 0) {
        sendMessage(LOG, tr("irc server port not specified"));
        return false;
    }
    m_ircNotifier->setServerData(server, port, user, nick, channel);
    return true;
}

// Connected by its signature text in initJobCreatorAndManager, so a change of the parameter types
// must be made there too.
void VidraxMainWindow::jobFinished(const QString &jobId, const QString &info)
{
    ++m_jobsFinishedSinceQueueEnd;
    // With parallel jobs others may still be running, and their progress must stay until the last
    // one ends.
    if (m_jobManager && m_jobManager->runningParents().isEmpty())
        endJobProgress();
    if (m_trayIcon && m_trayIcon->isVisible())
        m_trayIcon->showMessage(tr("Update"), tr("Finished job: ") + jobId, QSystemTrayIcon::Information, 5000);
    if (!m_jobManagerModel)
        return;

    const QString mailWhen = m_jobManagerModel->getString(QStringLiteral("sendEmail"));
    sendMessage(TOOLS, QStringLiteral(" m_withEmailSupport"), m_withEmailSupport);
    sendMessage(TOOLS, QStringLiteral(" sendMailWhen"), mailWhen);
    const QString sender = effectiveText(m_startUpSettings.smtpFrom, "sslEmailFrom");
    const QString recipient = effectiveText(m_startUpSettings.smtpTo, "sslEmailTo");
    // The order matters: sendJobMail runs before the setting is asked, so the notifier gets its
    // server data even when only a queue notice is wanted. queueFinishedSendInfo doesn't set that
    // data itself.
    if (m_withEmailSupport && sendJobMail() && noticeOnJob(mailWhen))
        m_mailNotifier->sendJobNotice(sender, recipient, jobId, info);
    else
        sendMessage(TOOLS, QStringLiteral(" -> not sending email notification"));

    const QString ircWhen = m_jobManagerModel->getString(QStringLiteral("sendIRCMessage"));
    sendMessage(TOOLS, QStringLiteral(" sendIrcMessageWhen"), ircWhen);
    sendMessage(TOOLS, QStringLiteral(" m_withIRCSupport"), m_withIRCSupport);
    // Same order as for the mail: the connection data is handed over even if this job sends no
    // notice.
    if (m_withIRCSupport && sendJobIrcMessage() && noticeOnJob(ircWhen))
        m_ircNotifier->sendJobNotice(jobId, info);
    else
        sendMessage(TOOLS, QStringLiteral(" -> not sending IRC notification"));
}

bool VidraxMainWindow::noticesUnderWay() const
{
    return (m_mailNotifier && m_mailNotifier->pendingCount() > 0)
           || (m_ircNotifier && m_ircNotifier->hasUndeliveredNotices());
}

QString VidraxMainWindow::undeliveredNotices() const
{
    QStringList parts;
    if (m_mailNotifier && m_mailNotifier->pendingCount() > 0) {
        const QStringList recipients = m_mailNotifier->pendingRecipients();
        // tr fills in %n with the count and arg then fills in %1, so two waiting mails read "2
        // e-mail notice(s) to ..." when untranslated.
        parts << tr("%n e-mail notice(s) to %1", nullptr, m_mailNotifier->pendingCount())
                     .arg(recipients.isEmpty() ? tr("its recipient") : recipients.join(QStringLiteral(", ")));
    }
    if (m_ircNotifier && m_ircNotifier->hasUndeliveredNotices()) {
        const QStringList waiting = m_ircNotifier->waitingNotices();
        // Channel and notices go in with one arg call, so a "%2" within the channel name is not
        // taken for a placeholder.
        parts << (waiting.isEmpty() ? tr("the IRC notice to #%1").arg(m_ircNotifier->channelName())
                                    : tr("the IRC notice(s) to #%1: \"%2\"")
                                          .arg(m_ircNotifier->channelName(), waiting.join(QStringLiteral("\", \""))));
    }
    return parts.join(QStringLiteral("; "));
}

// With nothing under way the callback runs before this returns, otherwise later from the event
// loop. It runs at most once, and not at all if the window is gone by then.
void VidraxMainWindow::afterNotices(std::function<void()> then)
{
    if (!noticesUnderWay()) {
        then();
        return;
    }
    sendMessage(LOG, tr("Waiting for the notices to be delivered,..."));
    // One waiter per wait: its end (the notices settled or the time-out)
    // takes its connections and its timer with it.
    auto *waiter = new QObject(this);
    // Shared because each lambda holds its own copy of what it captures: the end reached through
    // one of them must be seen by the others.
    auto finished = std::make_shared<bool>(false);
    QPointer<VidraxMainWindow> window(this);
    auto finish = [window, waiter, finished, then](bool inTime) {
        if (*finished || !window)
            return;
        *finished = true;
        // Deleted later, not at once: this runs inside a slot bound to the waiter, and on a
        // time-out the signal comes from the waiter's own child timer.
        waiter->deleteLater();
        if (!inTime)
            sendMessage(LOG | CONSOLE, tr("Not every notice was delivered in time; going on without it."));
        then();
    };
    // One notifier being done is not enough: if the mail is out while an IRC notice still waits,
    // this does nothing and the IRC signal brings the next check.
    auto check = [window, finish] {
        if (window && !window->noticesUnderWay())
            finish(true);
    };
    // Queued: the notifier has finished its own handling before the window
    // goes on (and may end the program).
    if (m_mailNotifier)
        connect(m_mailNotifier, &SendSSLMail::messageDone, waiter, check, Qt::QueuedConnection);
    if (m_ircNotifier)
        connect(m_ircNotifier, &SendIRCMessage::noticesSettled, waiter, check, Qt::QueuedConnection);
    // The program's end does not wait for them: what was not sent is said.
    connect(ProgramEnd::instance(), &ProgramEnd::requested, waiter, [window, finished] {
        // Only reports what is lost; it neither ends the wait nor runs the callback.
        if (*finished || !window || !window->noticesUnderWay())
            return;
        sendMessage(LOG | CONSOLE, MessageText(tr("Vidrax is ending before every notice was delivered; not sent: %1"))
                                       .arg(window->undeliveredNotices()));
    });
    auto *deadline = new QTimer(waiter);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, waiter, [finish] { finish(false); });
    // The longer of the two time-outs counts, as both notifiers work at the same time. With 30000
    // ms for mail the wait is at least 35000 ms.
    deadline->start(qMax(mailTimeoutMs, SendIRCMessage::DeliveryTimeoutMs) + noticeGraceMs);
}

// A caller that wants to wait for these notices has to call afterNotices after this, since that
// looks at what is under way at the moment of its call.
void VidraxMainWindow::queueFinishedSendInfo()
{
    if (!m_jobManagerModel)
        return;
    if (m_withEmailSupport && m_mailNotifier
        && noticeOnQueue(m_jobManagerModel->getString(QStringLiteral("sendEmail")))) {
        m_mailNotifier->sendQueueNotice(effectiveText(m_startUpSettings.smtpFrom, "sslEmailFrom"),
                                        effectiveText(m_startUpSettings.smtpTo, "sslEmailTo"));
    }
    if (m_withIRCSupport && m_ircNotifier
        && noticeOnQueue(m_jobManagerModel->getString(QStringLiteral("sendIRCMessage"))))
        m_ircNotifier->sendQueueNotice();
}
