#pragma once

#include "input/analysers/Analyser.h"

#include <QMap>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <memory>

class DataNode;
class QTemporaryDir;

// Works out the structure of one DVD folder (the folder that holds the
// VIDEO_TS.IFO and VTS_nn_* files) and hands it over as one DataNode tree:
//
//   "Vidrax" = "DVD Structure Information"
//     "Input" = the folder
//       "VTS Groups" = title-set numbers, two digits, joined by " ### "
//       "Titles"
//         "Title_NN" = two-digit number of the title set holding the title
//           "Video information" / "VideoIDs" ("Subtitle count",
//           "Subtitle Information" / "SubtitleID" / "Language") /
//           "VideoID" = video id ("Length" in whole seconds, "Angles",
//           "chapters", "Chapter count", "Chapter selection")
//           "VTS VIDEO DATA" = the title set's video description
//       "Title Count"
//
// Tool paths: "mplayer" (one "-identify" run per title), "vStripFree" (one
// report per title set, tying titles to title sets by their length), "lsdvd"
// (used when no vStrip path is set: it names each title's title set
// directly), "tempPath" (where the per-run private folder for the vStrip
// reports is made; empty: the system's temporary folder).
//
// finished() comes exactly once per run. A title whose mplayer run fails
// (does not start, crashes, exits non-zero, hangs, prints nothing) is reported
// and left out; the other titles go on. runFailed() is true when the run
// could not start or no title remains. The tree is never deleted here: the
// receiver takes it over with getInfos() (also named structure()).
class DVDInfoCollector : public Analyser
{
    Q_OBJECT
public:
    explicit DVDInfoCollector(QObject *parent = nullptr);
    ~DVDInfoCollector() override;

    void setLookForForcedSubtitles(bool look);
    DataNode *getInfos() const { return m_structure; }
    DataNode *structure() const { return m_structure; }

    // One title as lsdvd lists it ("Title: 01, Length: 00:01:02.040 ..."
    // followed by "VTS: 01, TTN: 01, FPS: 25.00, Format: PAL, ...").
    struct LsdvdTitle
    {
        int number = 0;
        QString vts;    // two digits; empty when lsdvd named none
        QString length; // as lsdvd prints it
        QString video;  // the rest of the VTS line after "TTN: nn, "
    };
    static QVector<LsdvdTitle> parseLsdvdTitles(const QString &output);

public slots:
    void start(QString inputfile) override;
    void setVTSData();
    void vstripFinished();

protected slots:
    void processFinished(const ToolProcess::Outcome &outcome) override;

protected:
    void analyseData() override;
    QString createCall(QString input) override;

private:
    enum class Phase { TitleSets, Titles };

    void analyseNextVTS();
    void runLsdvd();
    void lsdvdFinished();
    void endTitleSetPass();
    void startTitleAnalysis(const QString &folder);
    void analyseNextTitle();
    void dropCurrentTitle(const QString &reason);
    void matchTitlesToVTS(const QMap<int, QString> &reports, const QString &temp);
    bool matchTitleWithLsdvd(int title, DataNode *titleNode);
    void addVTSVideoData(DataNode *titleNode, const QString &report);
    void finishStructure();
    QString writeCrashFile(const QString &temp);
    // The configured temporary folder when it exists, else the system's.
    static QString temporaryBase(const QString &temp);

    // one title's mplayer output
    void parseTitleCount(const QString &text);
    DataNode *parseVideoID(DataNode *videoIds, const QString &text);
    void parseLength(DataNode *videoId, const QString &text);
    void parseAngles(DataNode *videoId, const QString &text);
    // The number after "ID_DVD_TITLE_<title>_<fact>=" as a node below videoId.
    void addTitleNumber(DataNode *videoId, const QString &text, const QString &fact, const QString &nodeName);
    void parseChapters(DataNode *videoId, const QString &text);
    void addEmptyChapterInfo(DataNode *node);
    void parseSubtitles(DataNode *videoIds, const QString &text);
    void addSubtitle(const QString &rest, QMap<QString, QString> &subtitles, int &highest) const;

    DataNode *findNode(const QString &name) const;

    bool m_needStructure = true;
    int m_titleCount = -1;
    QString m_currentTitle = QStringLiteral("1");
    QString m_currentVTS;
    QString m_dvdPath;
    DataNode *m_structure = nullptr;
    bool m_lookForForcedSubtitles = false;

    Phase m_phase = Phase::TitleSets;
    // vStrip reports of this run, by title-set number, in a private folder
    // that only this run uses.
    std::unique_ptr<QTemporaryDir> m_reportFolder;
    QMap<int, QString> m_reportFiles;
    // lsdvd's answer, when lsdvd stood in for vStrip.
    bool m_usedLsdvd = false;
    QVector<LsdvdTitle> m_lsdvdTitles;
    // Titles whose mplayer run failed; they are left out of the structure.
    QSet<int> m_failedTitles;
};
