#pragma once

#include "support/TestTimeouts.h"

#include <QProcess>
#include <QString>

// A scenario for the fake tool that stands in for x264 in a run of the real
// program: it answers the start-up probe ("--fullhelp") with the installed
// x264's own text, so the program takes it for the real one, and behaves as
// jobBehaviour says in the job. Empty when the real x264 could not be asked.
inline QString fakeX264Scenario(const QString &jobBehaviour)
{
    QProcess help;
    help.start(QStringLiteral("x264"), {QStringLiteral("--fullhelp")});
    if (!help.waitForFinished(TestTimeouts::ms(10000)) || help.exitCode() != 0)
        return QString();
    QString scenario = QStringLiteral("[match --fullhelp]\n");
    for (const QString &line : QString::fromUtf8(help.readAllStandardOutput()).split(QLatin1Char('\n')))
        scenario += QStringLiteral("out ") + QString(line).replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                    + QLatin1Char('\n');
    return scenario + QStringLiteral("[default]\n") + jobBehaviour;
}
