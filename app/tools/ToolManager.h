#pragma once

#include <QDomElement>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class CheckForNVIDIAcard;
class GetToolVersions;
class GlobalDataModel;
class VidraxModel;
struct ToolAdditions;

// Keeps the external tools known between runs: the table of known versions,
// the capability flags (ToolAdditions) and the cache toolInfos.xml in the
// settings folder. With a usable cache of the same program version, paths,
// versions and capabilities come from it and no tool is started; otherwise
// the caller runs the presence check and a full version run, whose results
// are written back into the cache.
//
// The models it writes are reached by field name: GlobalDataModel, and the
// models named "ProResModel" and "x264Model" when they are set.
// What reaches areas that are not settings models leaves through signals:
// vp9Support (for VP8Model::setVP9Support), updateCollectorTools (the input
// tab passes its "tools_" paths on) and toolPathsForJobs (the job manager's
// tool table).
class ToolManager : public QObject
{
    Q_OBJECT
public:
    ToolManager(QObject *parent, ToolAdditions *additions, QHash<QString, QString> *toolVersions);
    ~ToolManager() override;

    void setGlobalModel(GlobalDataModel *model);
    void setProResModel(VidraxModel *model);
    void setX264Model(VidraxModel *model);

    // The cache file below a settings folder.
    static QString toolInfosPath(const QString &settingsPath);

    // True when the cache was used; false when the caller has to run the
    // full checks. Tools on ignoredTools are not taken from the cache.
    bool loadToolInfos(const QString &settingsPath, const QString &programVersion,
                       const QStringList &ignoredTools, QStringList *toolsMissingPath,
                       QStringList *toolsMissingVersion, QHash<QString, QString> *toolVersions);
    // Writes the cache for the given tools atomically; on failure the old
    // cache stays, the failure is reported and settingsWriteFailed emitted.
    bool saveToolInfos(const QString &settingsPath, const QString &programVersion,
                       const QStringList &toolNames);
    void deleteToolInfos(const QString &settingsPath);

    // A full version run over every tool whose version is not known.
    void checkToolVersions();

    // Capability flags into the models and the cache.
    void updateToolAdditionsInModel();
    static void writeToolAdditions(const QString &toolName, QDomElement &element,
                                   const ToolAdditions *additions);

    // The CUDA card check.
    void checkCudaCards();
    void removeUnsupportedCuda(const QStringList &cards);

    // The absolute path of a tool that can be started now, else empty. A
    // configured path whose file is missing stays configured (a drive may
    // come back); the tool only counts as unavailable for now.
    QString usableToolPath(const QString &toolName);
    // Pushes the usable tool paths into mainModel ("MainTabModel": its
    // "tools_" fields and "vfwDecoders") and GlobalDataModel, then emits
    // updateCollectorTools and toolPathsForJobs.
    void setToolsForModels(VidraxModel *mainModel);

    // Time-out of each version call (for tests and slow systems).
    void setProbeTimeout(int milliseconds);
    GetToolVersions *versionChecker() const { return m_versionChecker; }

signals:
    void updateVersions();
    void singleUpdate();
    void settingsWriteFailed(const QString &path);
    void vp9Support(bool supported);
    void updateCollectorTools();
    void toolPathsForJobs(const QHash<QString, QString> &tools);
    // A version call was started (forwarded from the checker).
    void probeStarted(const QString &name);

public slots:
    void mencoderHasFaac(bool value);
    void mencoderHasLame(bool value);
    void mencoderHasLavc(bool value);
    void mencoderHasFdkAac(bool value);
    void ffmpegHasFaac(bool value);
    void ffmpegHasLame(bool value);
    void ffmpegHasLibvo(bool value);
    void ffmpegHasVorbis(bool value);
    void ffmpegHasLibAss(bool value);
    void ffmpegHasFdkAac(bool value);
    void ffmpegHasLibBluray(bool value);
    void mplayerHasLibBluray(bool value);
    void oldProRes(bool value);
    void vpxencHasVP9(bool value);
    void x264SupportOpenCL(bool value);
    void x264SupportFadeCompensate(bool value);
    void x264SupportAdaptive3(bool value);
    void ffmpegHasAudioFilter(bool value);
    void mkvtoolnixFromRovi(bool value);
    void setVersions(QHash<QString, QString> *toolVersions);
    void handleToolAdditions(const QString &toolName, const QDomElement &element);
    void check(const QString &name, const QString &path);
    void updatedVersions();
    void updateSingleVersion(const QString &name, const QString &version, const QString &path);

private:
    GetToolVersions *createVersionChecker();
    // Stores a capability in its flag and its model key and traces it.
    void recordCapability(bool &flag, VidraxModel *model, const QString &key, const QString &trace, bool value);

    ToolAdditions *m_toolAdditions;
    QPointer<GlobalDataModel> m_globalModel;
    QPointer<VidraxModel> m_proResModel;
    QPointer<VidraxModel> m_x264Model;
    GetToolVersions *m_versionChecker = nullptr;
    QHash<QString, QString> *m_toolVersions;
    CheckForNVIDIAcard *m_nvidiaCheck = nullptr;
    int m_probeTimeoutMs;
};
