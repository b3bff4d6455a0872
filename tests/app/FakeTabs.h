#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Stand-ins for the configuration tab and the input tab: the signals and
// slots the profile handler and the watch folder reach them by, recorded.
class FakeMiscTab : public QObject
{
    Q_OBJECT
public:
    int refreshes = 0;
    QStringList shownFolders;

signals:
    void deleteGlobalProfile(const QString &name);
    void saveGlobalProfile();
    void loadGlobalProfile(const QString &name);

public slots:
    void refreshGlobalProfiles() { ++refreshes; }
    void showMonitoredFolder(const QString &path) { shownFolders << path; }
};

class FakeInputTab : public QObject
{
    Q_OBJECT
signals:
    void inputSet(const QString &input, bool checkSubDirectories);

public slots:
    void setInput(const QString &input, bool checkSubDirectories) { emit inputSet(input, checkSubDirectories); }
};
