#pragma once

#include "input/collectors/VdxInfoCollector.h"

#include <QString>
#include <QStringList>

class DataNode;
class DVDInfoCollector;
class MediaInfoAnalyser;
class MplayerAnalyser;

// The information collector for one DVD folder (the folder holding the
// VTS_nn_n.VOB files). It has the structure analyser describe the disc and
// then walks its titles one after the other: the title's audio ids, each
// audio stream with its delay, the title's video, then its interlacing and
// aspect ratio. Everything goes into the structure tree, which finished()
// hands over:
//
//   "Vidrax" = "DVD Structure Information"
//     "Input" = the folder ("VTS Groups", "Title Count", "Titles")
//       "Title_NN" = two-digit title-set number
//         "Audio information" / "AudioIDs" = ids joined by " ### "
//           "AudioID" = id ("Language", "Format", "Bit rate", "Channels",
//             "Sample rate", "Bit depth", "Length", "Video delay",
//             "New Video delay", "Audio only delay", "Video only delay",
//             "codec", "Dialog Normalization")
//         "WARNING" = a warning about the title's streams
//         "Video information" / "VideoIDs" / "VideoID" = id ("Length",
//           "Chapter count", "chapters", "Format", "Bit rate", "Frame rate",
//           "Frame rate mode", "width", "height", "Frame count",
//           "Needs YUY2", "PlaylistItems" (large VOBs joined by " ?=? "),
//           "av_synch", "Interlacing", "Aspect ratio", "Color Matrix",
//           "Color Transfer", "Color Primes")
//
// Tool paths read: "mplayer", "MediaInfo", "lsdvd", "vStripFree",
// "tempPath". Every run ends with exactly one finished(): with the tree, or
// with null when the folder is unusable, the structure analysis failed or a
// stage broke off (an ERROR says why). A tool that fails inside one of the
// per-title passes is reported by its analyser; the run goes on with the
// values that were delivered.
class VdxDVDInfoCollector : public VdxInfoCollector
{
    Q_OBJECT
public:
    VdxDVDInfoCollector(QObject *parent, AnalysisCache *cache);
    ~VdxDVDInfoCollector() override;

    // Which VOB of a title the interlacing check reads: the first one, or the
    // last of the title set's large (at least 10 MiB) VOBs.
    void setAnalyseFirstVob(bool analyseFirstVob);
    void setLookForForcedSubtitles(bool lookForForcedSubtitles);

public slots:
    // Refused: a DVD is one folder. Ends the run with null.
    void setInputs(QStringList inputs) override;
    void setInput(QString folder) override;
    void cleanUpAndFinish() override;

    void getStructure();
    void grabbedAudioIDs();
    void grabbedDelay();
    void finishedAudioAnalyse();
    void mplayerVideoFinished();
    void interlacedAndAspectFinished();

private:
    void analyseCurrentTitle();
    void continueWithNextTitle();
    void grabAudioIDs(const QString &folder);
    void analyseAudioStreams(const QString &folder);
    void analyseAudio(const QString &folder);
    void startDelayGrabber(const QString &vob, const QString &id);
    void setGrabbedDelay(DataNode *target);
    bool grabbedDelaySetAudioData(DataNode *target);
    void setWarning(DataNode *title, const QString &warning);
    void startMplayerVideoAnalysis(const QString &folder);
    void getInterlacingAndAspect(const QString &vob);
    void setColourDescription(DataNode *videoId);

    MplayerAnalyser *createMplayerAnalyser(const char *finishedSlot);
    struct CleanUpTexts;
    template <typename T>
    bool cleanUpMember(T *&member, const QString &memberName, const CleanUpTexts &texts);
    bool cleanUpDVDInfoCollector();
    bool cleanUpAudioAnalyser();
    bool cleanUpVideoAnalyser();
    bool cleanUpDelayGrabber();
    bool cleanUpInterlacingAndAspectChecker();
    void releaseAllAnalysers();

    DataNode *findNode(const QString &name) const;
    DataNode *currentTitleNode() const;
    QString currentTitleName() const;
    QString currentTitleNumber() const;

    DVDInfoCollector *m_dvdInfoCollector = nullptr;
    MplayerAnalyser *m_audioAnalyser = nullptr;
    MplayerAnalyser *m_mplayerVideoAnalyser = nullptr;
    MediaInfoAnalyser *m_delayGrabber = nullptr;
    MediaInfoAnalyser *m_interlacingAndAspectChecker = nullptr;
    int m_titlesToAnalyse = 0;
    QString m_currentTitleToAnalyse;
    QStringList m_audioIdsToAnalyse;
    bool m_analyseFirstVob = true;
    bool m_lookForForcedSubtitles = false;

    // The DVD folder of the title in work (the "Input" node's value).
    QString m_folder;
    // Counts the runs, so that a step queued by an earlier run never
    // continues a later one.
    quint64 m_run = 0;
};
