/*
 * Works out the path of one translation file, loads it and hands it to the application;
 * applicationHome has to be set and the application object created before the call.
 */
#include "app/startup/Translation.h"

#include "app/startup/ApplicationFolders.h"
#include "app/startup/StartupOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

void loadTranslation(const QString &language, QString &folder)
{
    if (language.isEmpty())
        return;
    if (folder.isEmpty())
        folder = applicationHome + QLatin1String("/translations");
    if (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    folder = QDir::toNativeSeparators(folder);
    printStartupLine(QStringLiteral("Checking translation directory: %1").arg(folder));
    printDirectLine(QString());

    const QString file = QDir::toNativeSeparators(folder + QLatin1String("/vidrax_") + language
                                                  + QLatin1String(".qm"));
    if (!QFileInfo::exists(file) || !QCoreApplication::instance())
        return;
    // installTranslator does not take ownership, so the parent keeps the translator alive after
    // the return and frees it with the application; after a failed load it is deleted at once.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(file)) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    printDirectLine(QStringLiteral("  Loaded: %1").arg(file));
}
