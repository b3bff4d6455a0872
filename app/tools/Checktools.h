#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class GlobalDataModel;

// Makes sure every external tool has a usable path in GlobalDataModel: tests
// the configured paths and looks for missing tools in the program folder, the
// extra tool folders and the folders of PATH. A file counts only when it is a
// regular file the user may execute (a ".jar" when it is a regular file).
// Everything here only tests files; no tool is started.
class Checktools : public QObject
{
    Q_OBJECT
public:
    Checktools(QObject *parent, GlobalDataModel *globalModel, const QStringList &ignoredTools,
               bool dotNet4Present);

    void setAdditionalToolPaths(const QStringList &paths);
    QStringList additionalToolPaths() const { return m_additionalToolPaths; }

    // Tests every configured tool and scans the folders for the missing ones;
    // true when the tools count as present, false after the missing-tool report.
    bool checkTools();
    // Looks for one tool; emits finishedCheckingSingle(name) once, found or not.
    void findToolPath(const QString &name);

    // Support components of the fhgaacenc and qaac encoders. Each sets its
    // flag to true when the encoder has to be disabled.
    void checkFhgaacencSupport(bool &disableFhgaacenc);
    void checkQaacSupport(bool &qaacMissing, const QString &qaacPath);
    bool checkPortableQaac(const QString &qaacPath);

    // The found state of one presence check, by tool name.
    using FoundStates = QHash<QString, bool>;
    // Reports the tools that are still missing (essential, optional, gimmick).
    void reportMissingTools(const FoundStates &found);

    // The tool names in the order of the first pass of checkTools.
    static QStringList checkOrder();
    // The plain-text log of the last missing-tool report, in the log folder;
    // the error about missing essential tools names it once it is written.
    static QString logFilePath();

signals:
    void finishedCheckingSingle(const QString &name);

private:
    bool checkConfiguredTool(const QString &key);
    bool checkModelPath(const QString &key);
    bool searchPath(FoundStates &found);
    bool checkToolsInFolder(const QString &folder, FoundStates &found, bool &programFilesTried);
    bool checkToolInFolder(const QString &folder, const QString &key);
    bool checkFile(const QString &folder, const QString &file, const QString &variableName);
    bool programFilesImgBurn(bool &programFilesTried);
    QStringList toolSearchFolders(bool *pathFound) const;
    bool writeLogFile(const QString &path, const QString &text);
    bool registryInstallDirExists(const QString &key, const QString &labelIndent);

    GlobalDataModel *m_globalModel;
    QStringList m_ignoredTools;
    QStringList m_additionalToolPaths;
    bool m_dotNet4Present;
};
