#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class DataNode;

// The path of one video file of a DVD title set: VTS_<vts>_<part>.VOB in the
// folder. Discs spell their file names in capitals; a copy made on this
// system may have them in lower case, so when the capital spelling does not
// exist, a file whose name differs only in letter case is taken.
QString dvdVobPath(const QString &folder, const QString &vts, int part);

// The VIDEO_TS folder of a DVD-Video given as the disc folder (holding
// VIDEO_TS), as VIDEO_TS itself or as its VIDEO_TS.IFO; letter case of these
// names does not matter. Empty when the path is none of these.
QString dvdVideoTsFolder(const QString &path);

// Picks the main title of a DVD from the information tree of the DVD
// collector: first it removes the dummy titles from the tree (no video, no
// length, shorter than 20 s or than the configured minimum), then a named
// method combines the remaining titles' lengths with the sizes of their title
// sets on disk.
//
//   selector.setMinimumLength(600);   // seconds; -1: only the fixed rules
//   selector.setInfos(tree);          // edits the tree in place
//   int title = selector.getTitleByMethod("longest");
//
// The result is the 1-based position of the chosen title among the titles
// left below "Titles" (in ascending title number, the order in which the
// input tab builds its DVD sources), or -1 when there is none.
class DVDTitleSelector
{
public:
    struct DVDTitleInfo
    {
        double length = 0.0; // seconds
        QString vts;         // two-digit title-set number
        qint64 vtsSize = 0;  // bytes of the title set's VTS_nn_1.VOB, VTS_nn_2.VOB ...
    };

    DVDTitleSelector() = default;

    void setMinimumLength(int seconds);
    // The tree stays the caller's; the selector only edits it.
    void setInfos(DataNode *infos);
    int getTitleByMethod(const QString &method);

    DataNode *infos() const { return m_infos; }
    // After setInfos left no title: why, in one sentence for the user
    // (which rule dropped the titles, the longest length found). Empty
    // while titles are left.
    QString noTitleReason() const { return m_noTitleReason; }

    // The bytes of a title set's video files (VTS_nn_1.VOB upwards, up to the
    // first missing part; the menu file VTS_nn_0.VOB never counts).
    static qint64 getSizeForVTS(const QString &folder, const QString &vts);

private:
    void cleanUpTiltes();
    QHash<QString, DVDTitleInfo> getTitleInfos() const;
    QString getLargestVTS(qint64 *largestSize = nullptr) const;
    int getIndexOfLongestTitle(const QHash<QString, DVDTitleInfo> &titles, const QStringList &keys,
                               double margin) const;
    int getLongestTitleOfLargestVTS(const QHash<QString, DVDTitleInfo> &titles, const QStringList &keys) const;
    int getFirstTitleOfLargestVTS(const QHash<QString, DVDTitleInfo> &titles, const QStringList &keys) const;
    int getFirstTitleOfAverageLargeVTS(const QHash<QString, DVDTitleInfo> &titles, const QStringList &keys) const;

    QString noTitleReason(int listed, int withoutVideo, int tooShort, int belowMinimum, int longest) const;
    QString dvdFolder() const;
    QStringList titleSets() const;

    DataNode *m_infos = nullptr;
    int m_minimumLength = -1;
    QString m_noTitleReason;
};
