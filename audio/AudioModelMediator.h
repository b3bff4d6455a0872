#pragma once

#include "core/gui/ModelGuiMediator.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/models/GlobalDataModel.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class AudioProfiles;
class DataNode;
class QWidget;
class VdxFileInfoCollector;

// The mediator of the audio settings area, bound to AudioModel. Beyond the
// base's field binding it
//  - follows the main tab's current container and keeps the audio source: that
//    container, or a separately chosen audio file analysed by its own
//    information collector (audio only);
//  - adjusts the stream facts, delay, channel target, language and stretch of
//    AudioModel to the current audio stream;
//  - turns the main tab's audio handling into the automatic switches and runs
//    the automatic routines of each source;
//  - builds the entries of the audio queue (AudioQueueEntry) and appends them.
//
// Everything runs on the GUI thread. Field writes go through the base's
// setters, so the audio logic service and the change notices have run when a
// setter returns; the order of writes below is behaviour.
//
// Wiring (main window): construct with the window and its AudioModel, then
// setGlobalModel, setMkvVersion, setQaacVersion; setAVContainer from the
// current-container handling; answer resetAudioTools(QString) with
// analyseInput(path, mplayer, MediaInfo, ffmpeg, mkvmerge); connect
// MainTabModel::changed to handleModelChanges, VdxMainTab::startAudioAutoRoutines
// to startAutoRoutines, autoAudioRoutinesFinished to the main tab and
// analyzingSeparateAudio(bool) to VdxMainTab::separateAudioGetsAnalysed,
// currentAudioChanged(StreamNode*) to Preview::setCurrentAudio.
class AudioModelMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    AudioModelMediator(QObject *parent, VidraxModel *model);
    ~AudioModelMediator() override;

    // --- set by the main window ---
    // The mkvtoolnix version text ("74.0.0"), as the main tab gets it: it
    // decides how Matroska track ids are counted.
    void setMkvVersion(const QString &version);
    void setQaacVersion(double version);
    void setGlobalModel(GlobalDataModel *globalModel);
    // The main tab's current container (owned by the input tab; may be null).
    void setAVContainer(ContainerNode *container);
    // Analyses a separately chosen audio file; the result arrives at
    // collectAudioInfos. Refused with an ERROR unless all four tools are known.
    void analyseInput(const QString &input, const QString &mplayer, const QString &mediaInfo,
                      const QString &ffmpeg, const QString &mkvmerge);

    // Page menu of the audio tab: "Main", "Misc".
    void handleTrigger(const QString &actionText, const QString &tabName) override;

    // --- audio source and current stream (the audio tab calls these) ---
    void resetToVideo();
    // Asks for a file (through the presenter) and makes it the audio source.
    void selectAudioInput(QWidget *parent, const QString &current);
    void adjustAudioContainer(const QString &path);
    void adjustToCurrentAudio();
    void grabDelayFromFileName();
    // The main tab chose an audio stream entry ("2 - eng").
    void setCurrentAudioInput(const QString &value);

    // --- handling modes ---
    void adjustToAudioHandling();
    // The analysed inputs of the main tab, in source order (none for a disc,
    // whose titles share one queue); set by the main window.
    void setInputContainers(std::function<QList<ContainerNode *>()> inputs) { m_inputContainers = std::move(inputs); }
    // The automatic handling in force applied to every loaded input that
    // has no entry in the queue yet, not only to the current one; the
    // current input and its stream choice stay as they were.
    void applyHandlingToEveryInput();

    // --- the audio queue ---
    void addCurrentAudioToList();
    void addCurrentPassthroughAudioToList();
    void addAllFromContainer();
    // Appends one entry (67 values) unless the queue already holds it.
    void addToList(const QStringList &entry);

    // --- profiles (AudioProfiles does the work) ---
    QString getProfilePath();
    void collectAudioProfiles();
    void loadProfile(const QString &name);
    void loadCurrentProfile();
    void saveProfile(QWidget *parent, bool sameName);
    void saveCurrentProfile(const QString &path);
    void deleteCurrentProfile();
    void importMeguiProfile(QWidget *parent);

    // --- state, read by the tab and by tests ---
    ContainerNode *audioContainer() const { return m_audioContainer; }
    ContainerNode *avContainer() const { return m_avContainer; }
    QString mkvVersion() const { return m_mkvVersion; }
    double qaacVersion() const { return m_qaacVersion; }
    bool isAutoLoading() const { return m_autoLoading; }
    VdxFileInfoCollector *infoCollector() const { return m_infoCollector; }

    // The program-wide entry number the next built entry takes.
    static int nextEntryNumber();

    // The queue entry of that row is the selected one (-1: none): its
    // stream becomes the current one and the fields show its delay and
    // encoding; a field the user changes then makes the entry anew.
    void showEntry(int row);
    int selectedEntry() const { return m_selectedEntry; }

signals:
    void currentAudioChanged(StreamNode *stream);
    void refreshAProfiles();
    void autoAudioRoutinesFinished();
    void adjustAudioModelToGlobal();
    void resetAudioTools(QString path);
    void analyzingSeparateAudio(bool analysing);
    // The selected entry was made anew from the fields, in its row.
    void entryRebuilt(int row);
    // The fields speak for a stream no more that the selected entry holds.
    void entryLeft();

public slots:
    void collectAudioInfos(DataNode *root);
    void startAutoRoutines();
    // AudioModel's own changes (base connection) and MainTabModel's changes
    // (connected by the main-tab hub).
    int handleModelChanges(const VidraxModel *model, const QSet<QString> &changes) override;

protected:
    void widgetEdited(const QString &field) override;

private:
    void rebuildSelectedEntry();

    // The settings of one re-encoded entry, gathered before it is built.
    struct EntrySettings
    {
        QString format;
        QString channels;
        QString mode;
        QString value;
        bool isOpus = false;
        bool isDts = false;
        QString extra;
        QString extra2;
        QString sourceRate;
        QString outputRate;
        QString resample = QStringLiteral("true");
        QString gain;
        QString label;
        int index = 0;
        bool reduced = false;
        QString mix;
        QString signal;
    };

    // source
    void adjustToContainer();
    void adjustToCurrentContainer();
    void requestAudioAnalysis(const QString &path);
    void audioComboBoxToAudioContainer(const QString &preferred);
    void adjustToEmptyContainer();
    void showCurrentAudioInfos(StreamNode *stream);
    void showStreamValue(StreamNode *stream, const QString &name, const QString &field);
    void resetCurrentAudioInfos();
    void adjustDelayToCurrentAudio(StreamNode *stream);
    void adjustChannelsToCurrentAudio(StreamNode *stream);
    void adjustLanguageToCurrentAudio(StreamNode *stream);
    void adjustStretchToCurrentAudio(const QString &input, StreamNode *stream);
    void reportMissingAudioStream(int position);
    void deleteOwnAudioContainer();
    void endSeparateAnalysis();

    // handling modes
    void adjustToNoAudioPresent();
    bool autoLoad(const QString &videoInput, const QString &name);
    void finishAutoRoutines();

    // adding
    void addCurrentAudioToList(bool isRetry);
    StreamNode *getCurrentAudioStream(QString &path, int &index);
    int getCurrentAudioIndex();
    void addStreamToList(StreamNode *stream, const QString &label, const QString &path, int index);
    // The entry the fields make of the stream, encoded; none when they
    // can't (*refused when the settings themselves refuse it).
    QStringList encodedEntry(StreamNode *stream, const QString &label, const QString &path, int index,
                             bool *refused = nullptr);
    QStringList buildQueueEntry(const QString &path, StreamNode *stream, EntrySettings &settings);
    QStringList buildPassthroughEntry(const QString &path, StreamNode *stream, int index);
    QString packetDelayAsSet(const StreamNode *stream) const;
    bool isLanguageExcluded();
    bool ignoredForLanguage();
    QString getMkvDefault(StreamNode *stream);
    QString getMkvForced(StreamNode *stream);
    bool queueHasFlag(int position);
    bool queueHoldsEntryOf(const QString &input) const;
    void runHandlingRoutine();

    // entry settings
    QString getEncoder(const QString &format, bool isOpus);
    void getAudioExtra(const QString &format, QString &extra, QString &extra2, int channelCount);
    void checkResampling(StreamNode *stream, QString &sourceRate, QString &outputRate, QString &resample);
    QString getGain() const;
    // The field that holds the rate or quality of an entry of that format,
    // encoded at a bit rate or else at a quality.
    QString rateFieldOf(const QString &format, bool bitrate) const;
    void getRateControl(const QString &format, QString &mode, QString &value);
    // The fields getRateControl reads set to an entry's mode and value, as
    // far as the fields offer them.
    void showRateControl(const QString &format, const QString &mode, const QString &value);
    // A field set to a value it offers; nothing for one it doesn't.
    void showSetting(const QString &field, const QString &value);
    QString getDownMix(const QString &label, const QString &format, QString &channels, int count, bool &reduced);
    QString getSignalHeAac(QString &format, bool neroLowQuality);
    QString getStretch() const;
    QString getDvdTitlePath() const;
    QString isInVideoContainer() const;

    // entry delay
    QString getEffectiveDelay(const QString &format, const QString &delay, const QString &mode,
                              const QString &channels, const QString &outputRate, QString &mkvDelayFix,
                              bool changeSpeed);
    void calculateEncoderDelay(bool isAac, QString &delay, const QString &mode, int channelCount,
                               const QString &outputRate, QString &mkvDelayFix);
    void adjustDelayWithSpeedChange(bool changeSpeed, QString &delay);
    void guessNeroHeProfile(int channelCount, bool &heV2, bool &he, const QString &mode);
    void guessFhgHeProfile(int channelCount, bool &heV2, bool &he);

    QString globalString(const QString &field) const;
    static int takeEntryNumber();

    VdxFileInfoCollector *m_infoCollector = nullptr;
    AudioProfiles *m_profiles = nullptr;
    QPointer<ContainerNode> m_audioContainer;
    QPointer<ContainerNode> m_avContainer;
    QPointer<GlobalDataModel> m_globalModel;
    QString m_mkvVersion;
    bool m_addingAll = false;
    int m_selectedEntry = -1;
    bool m_rebuilding = false;
    bool m_autoRoutines = false;
    bool m_autoLoading = false;
    double m_qaacVersion = 0;
    // The separately analysed container, when the audio source is one.
    ContainerNode *m_ownContainer = nullptr;
    // analyzingSeparateAudio(true) went out and its false is still owed.
    bool m_announcedAnalysis = false;
    // The stream last handed to the preview.
    QPointer<StreamNode> m_previewStream;
    std::function<QList<ContainerNode *>()> m_inputContainers;
    // The 1-based source whose entries are being built while the handling is
    // applied to an input other than the current one; 0 otherwise.
    int m_sourceOverride = 0;
};
