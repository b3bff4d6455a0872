#pragma once
// The program's main window as its own start-up builds and shows it, for
// the tests of the real window on a private X server. Header-only: the test
// programs that use it link the program's libraries.
#include "app/startup/MainWindowStartUp.h"
#include "app/startup/StartUp.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/VdxMainTab.h"
#include "support/TestTimeouts.h"
#include "support/VirtualXServer.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStringList>
#include <QTime>
#include <QtTest>

namespace ProgramWindow {

// Starts the window with the user's saved defaults in settingsFolder and the
// inputs given as on the command line, and waits until it is shown, its
// tools are checked and the inputs analysed. window is set as soon as it
// exists. The reason it failed, or an empty text.
inline QString start(QPointer<VidraxMainWindow> &window, const QString &settingsFolder, const QStringList &inputs,
                     QTime &startTime)
{
    setupApplicationFolders(QApplication::applicationFilePath());
    CommandLineResults commandLine;
    commandLine.inputs = inputs;
    StartUpSettings settings = collectStartUpSettings(commandLine);
    settings.settingPath = settingsFolder;
    window = new VidraxMainWindow(nullptr, startTime);
    QSignalSpy toolsChecked(window.data(), &VidraxMainWindow::toolsChecked);
    (new MainWindowStartUp(window, settings))->run();
    QSignalSpy analysed(window->mainTab(), &VdxMainTab::finishedAnalyzing);
    if (toolsChecked.count() == 0 && !toolsChecked.wait(TestTimeouts::ms(30000)))
        return QStringLiteral("the tools were not checked");
    if (!inputs.isEmpty() && analysed.count() == 0 && !analysed.wait(TestTimeouts::ms(30000)))
        return QStringLiteral("the inputs were not analysed");
    if (!QTest::qWaitForWindowExposed(window.data(), TestTimeouts::ms(5000)))
        return QStringLiteral("the window was not shown");
    return QString();
}

// The cases of Test run with the window on a private X server of that
// screen (width x height x depth). Without Xvfb, or where it did not come
// up, serverProblem says so and the cases run on the platform the
// environment gives.
// The server runOnXServer runs the cases on; none outside it.
inline VirtualXServer *&runningServer()
{
    static VirtualXServer *server = nullptr;
    return server;
}

template<class Test>
int runOnXServer(int argc, char *argv[], QString &serverProblem,
                 const QByteArray &screen = QByteArrayLiteral("1280x1024x24"))
{
    VirtualXServer server;
    runningServer() = &server;
    const auto forget = qScopeGuard([] { runningServer() = nullptr; });
    if (VirtualXServer::installed() && server.start(serverProblem, screen)) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", server.display());
    }
    loadResources();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vidrax"));
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace ProgramWindow
