#include "VfwViewer.h"
#include "ViewerCommandLine.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The arguments as the system hands them over (UTF-8 file names stay
    // whole), after the toolkit has taken out its own options.
    const ViewerStart start = parseViewerCommandLine(QCoreApplication::arguments());
    if (start.refused)
        return start.exitStatus;

    int result = 0;
    {
        vfwViewer window(nullptr, start.scriptPath, start.aspectMultiplier, start.cutMode, start.cutList);
        window.show();
        result = QApplication::exec();
    } // the window prints its close report as it goes
    return result;
}
