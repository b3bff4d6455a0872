#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vidrax"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vidrax"));
    window.show();
    return app.exec();
}
