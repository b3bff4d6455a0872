#pragma once

#include <QObject>
#include <QString>
#include <QTime>

struct StartUpSettings;

// Keeps the fontconfig file "local.conf" in line with the fonts and font cache
// folders start-up settled. The file lives in "fonts" below the settings
// folder: the program folder is never written. A copy the program ships in
// its own "fonts" folder serves as the template while the settings folder has
// none; an uninitialised template (placeholder entries) is written, with the
// real folders, into the settings folder.
//
// The folders the file ends up naming are recorded in the start-up settings;
// when the file cannot be brought in line, the user is told to adjust it.
class LocalConfHandler : public QObject
{
    Q_OBJECT
public:
    LocalConfHandler(QTime &startClock, StartUpSettings &startUpSettings, const QString &settingsFolder,
                     QObject *parent = nullptr);

    // The file that is checked and written: "fonts/local.conf" in the
    // settings folder.
    QString localConfPath() const;
    // The shipped template: "fonts/local.conf" in the program folder.
    static QString templatePath();

    // Entry: fontsFolder is the start-up settings' custom fonts folder,
    // cacheFolder the cache folder just settled.
    void checkLocalConf(QString &fontsFolder, const QString &cacheFolder);

    static bool isUninitializedPortable(const QString &content);
    void adjustUninitializedPortable(const QString &file, const QString &fontsFolder, const QString &cacheFolder,
                                     QString content);
    // The "<dir>" (fonts true) or "<cachedir>" entry, unquoted; a missing
    // folder is created first. Empty when there is no entry or it cannot be made.
    static QString grabCustomFolder(const QString &content, bool fonts);
    bool checkEntries(const QString &content, const QString &file);
    void checkUtf16Entries(const QString &file);
    void finishCheck(const QString &fontsFolder, const QString &cacheFolder, const QString &file, bool ok);

private:
    QTime &m_startClock;
    StartUpSettings &m_startUpSettings;
    QString m_settingsFolder;
};
