#pragma once

#include <QObject>

// Powers the computer off or hibernates it once the job queue has ended and
// the user let the notice's countdown run out, then asks the program to
// close. The request goes to the system's power service (logind) through the
// platform layer, which asks for no password and runs no command; whether it
// could be made is written to the log and the job report.
class ShutdownHibernate : public QObject
{
    Q_OBJECT
public:
    explicit ShutdownHibernate(QObject *parent = nullptr);

    // Both close the program in every case: the queue is over and the user
    // chose to end the session, whether or not the system goes down.
    void shutdown();
    void hibernate();

signals:
    void closeVidrax();
};
