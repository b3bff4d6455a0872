#include "app/startup/MainWindowStartUp.h"
#include "app/startup/StartUp.h"
#include "app/startup/StartupOutput.h"
#include "gui/VidraxMainWindow.h"
#include "core/tables/ResourceTables.h"

#include <QApplication>
#include <QTime>

int main(int argc, char *argv[])
{
    printDirectLine(QStringLiteral("Pre-GUI initialization starting ") + startupTimeText());
    // Before the application object exists, so that Qt's own options are seen too.
    const CommandLineResults commandLine = scanCommandLine(argc, argv);
    loadResources();

    printDirectLine(QStringLiteral("Creating application,..."));
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vidrax"));
    setupApplicationFolders(QApplication::applicationFilePath());
    const StartUpSettings settings = collectStartUpSettings(commandLine);

    QTime startTime = QTime::currentTime();
    printDirectLine(QStringLiteral("GUI initialization starting ")
                    + startTime.toString(QStringLiteral("hh:mm:ss.zzz")));
    auto *window = new VidraxMainWindow(nullptr, startTime);

    QObject::connect(&application, &QApplication::lastWindowClosed, &application, &QApplication::quit);
    QObject::connect(&application, &QApplication::lastWindowClosed, window, &QWidget::close);
    QObject::connect(window, &VidraxMainWindow::closeApplication, &application, &QApplication::quit);
    (new MainWindowStartUp(window, settings))->run();

    const int result = application.exec();
    delete window;
    return result;
}
