/*
 * Looks up what a test needs on this machine and hands the names of whatever is absent to one
 * shared report, check(), which records a failure or a skip and answers false so that the calling
 * macro returns from the test function.
 */
#include "support/TestNeeds.h"

#include "support/ProgramRun.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

QStringList TestNeeds::missingTools(const QStringList &names)
{
    QStringList missing;
    for (const QString &name : names) {
        if (QStandardPaths::findExecutable(name).isEmpty())
            missing << name;
    }
    return missing;
}

bool TestNeeds::check(const QStringList &missing, const char *file, int line)
{
    if (missing.isEmpty())
        return true;
    const QByteArray allowed = qgetenv(allowMissingVariable());
    const QString what = QStringLiteral("missing: ") + missing.join(QStringLiteral("; ")) + QLatin1Char('.');
    // Unset, empty and exactly "0" all keep the failure; any other value, even "false", turns it
    // into a skip.
    if (!allowed.isEmpty() && allowed != "0") {
        QTest::qSkip(qPrintable(what + QStringLiteral(" %1 is set, so this test is skipped")
                                           .arg(QLatin1String(allowMissingVariable()))),
                     file, line);
        return false;
    }
    // Like qSkip above, qFail only records the outcome and comes back here; the false returned is
    // what ends the test.
    QTest::qFail(qPrintable(what
                            + QStringLiteral(" scripts/deps.sh installs the tools, Xvfb and the icon theme, the build "
                                             "makes the program; %1=1 skips the tests that need what is missing")
                                  .arg(QLatin1String(allowMissingVariable()))),
                 file, line);
    return false;
}

bool TestNeeds::tools(const QStringList &names, const char *file, int line)
{
    return check(missingTools(names), file, line);
}

bool TestNeeds::program(const char *file, int line)
{
    // isExecutable() is also false for a path that does not exist, so a program not yet built is
    // reported as well.
    if (QFileInfo(ProgramRun::programPath()).isExecutable())
        return true;
    return check({QStringLiteral("the Vidrax program of this build folder")}, file, line);
}

bool TestNeeds::iconTheme(const char *file, int line)
{
    if (QFileInfo::exists(QStringLiteral("/usr/share/icons/Adwaita/index.theme")))
        return true;
    return check({QStringLiteral("the Adwaita icon theme")}, file, line);
}
