#include "app/startup/WatchFolder.h"

#include "app/startup/StartUpSettings.h"
#include "app/system/Monitoring.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"

Monitoring *setUpWatchFolder(VidraxMainWindow *window, const StartUpSettings &settings, QObject *owner)
{
    auto *monitoring = new Monitoring(owner, settings.monitorFolder, window->mainTabModel(), window->mainTab(),
                                      settings.autoAdd);
    QObject::connect(window, &VidraxMainWindow::creatingJobs, monitoring, &Monitoring::setCreatingJobs);
    QObject::connect(window, &VidraxMainWindow::jobsCreatedFor, monitoring, &Monitoring::setProcessedFiles);
    monitoring->setProcessedFiles(settings.inputs);
    monitoring->setupMonitoring(nullptr);
    return monitoring;
}
