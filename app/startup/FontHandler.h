#pragma once

#include <QObject>
#include <QString>
#include <QTime>

class LocalConfHandler;
class VidraxModel;
struct StartUpSettings;

// Settles the custom fonts folder and the font cache folder at start-up: a
// configured fonts folder that exists is kept, otherwise "fonts" below the
// settings folder is used (and created); the cache is a configured folder
// that exists, otherwise "fontconfig/cache" below the settings folder. Both
// are recorded in the start-up settings and in the settings model
// ("customFontPath", "customFontCache", in their "./" form inside the program
// folder); then the fontconfig file is brought in line with them.
class FontHandler : public QObject
{
public:
    FontHandler(QObject *parent, StartUpSettings &startUpSettings, VidraxModel *globalModel, QTime &startClock,
                const QString &home);

    void handleFontsFolder();
    void createFontsFolder();
    void setCustomFontsPath(const QString &folder);
    void handleFontCacheFolder();
    bool prepareFontCacheFolder(QString &folder);
    void applyFontCacheFolder(const QString &folder);

    LocalConfHandler *localConfHandler() const { return m_localConfHandler; }

private:
    QString settingsFolder() const;

    StartUpSettings &m_startUpSettings;
    VidraxModel *m_globalModel;
    QTime &m_startClock;
    LocalConfHandler *m_localConfHandler;
    QString m_home;
};
