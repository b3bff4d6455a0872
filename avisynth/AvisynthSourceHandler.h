#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class AvisynthPluginHandler;
class VidraxModel;

// Writes the source block of a script: the comment, the plugin loads and MT
// mode a source filter needs, the source filter call (the items of a Blu-ray
// playlist spliced with " + "), and the line that follows a DGSource call.
// It keeps nothing between calls; the tables it records index files into and
// reads soft-telecine results from belong to the generator.
class AvisynthSourceHandler
{
public:
    // What the generator knows about the source when it writes the block.
    struct Source {
        QString input;
        QString deinterlacer;
        QString clip; // the generator passes none, so no source line assigns
        QString tempFolder;
        QString streamId;
        bool useDirectShow = false;
        bool isAvi = false;
        int videoCount = 1;
        QString ffmpegVideoId;
        bool dualView = false;
        QString codec;
        bool interlacedAvc = false;
        bool mtDisabled = false;
        QString colorSampling;
        QString videoFormat;
        bool useDGDecode = false;
        bool useDGDecodeNV = false;
    };
    // The generator's flags a source line may change.
    struct Flags {
        bool &deinterlace; // the deinterlacing decision; cleared when DGSource deinterlaces
        bool &deinterlaceNeeded;
        bool &inputSamplingKept;
        bool &aviSourceNeeded;
    };

    AvisynthSourceHandler(const VidraxModel *filteringModel, const VidraxModel *mainTabModel,
                          AvisynthPluginHandler &pluginHandler, const QStringList &playlistItems,
                          QHash<QString, QString> &toIndex, const QHash<QString, bool> &softTelecine);

    void loadInput(QStringList &script, const Source &source, Flags flags) const;

    // A script that has the clip information tool write the frame numbers of
    // all I-frames of input into keyFrameFile; "exists" when that file is
    // there already, "error" (with an ERROR) when no script can be made.
    QString addKeyFrameLogging(const QString &tempFolder, const QString &streamId, const QString &input,
                               const QString &keyFrameFile, int videoCount, const QString &ffmpegVideoId,
                               bool useDGDecode, bool useDGDecodeNV) const;

    // The writers, one per source filter; each gives the source line or an
    // empty text when nothing is to be added.
    QString loadInputWithRawSource(QStringList &script, const Source &source) const;
    QString loadInputWithLSmashSource(QStringList &script, const Source &source) const;
    QString loadInputWithLWLibavSource(QStringList &script, const Source &source) const;
    QString loadInputWithDGDecodeNV(QStringList &script, const Source &source, Flags flags) const;
    QString loadInputWithDGDecode(QStringList &script, const Source &source, Flags flags) const;
    QString loadInputWithDirectShowSource(QStringList &script, const Source &source) const;
    QString loadInputWithAviSource(QStringList &script, const Source &source, Flags flags) const;
    QString loadInputWithFFmpegSource2(QStringList &script, const Source &source) const;
    QString loadInputWithAviOrFFmpegSource(QStringList &script, const Source &source, Flags flags) const;

    static void addSourceLine(QStringList &script, bool dualView, const QString &line, bool useDGDecodeNV);

private:
    bool setting(const char *key) const;
    QString settingText(const char *key) const;
    // The inputs a line loads: the playlist items of an .mpls input, else
    // the input; empty (with the writer's ERROR) for an empty playlist.
    bool playlistInputs(const QString &input, const QString &emptyPlaylistMessage, QStringList *inputs) const;
    // The first playlist item in place of a DVD folder input.
    bool dvdSubstitute(QString *input) const;
    bool directRenderingPossible(const Source &source) const;
    QString recordIndexFile(const QString &input, const Source &source, bool nvIndex, bool dgIndex) const;
    QString ffVideoSourceCall(const QString &input, const Source &source, bool nvIndex, bool dgIndex) const;
    // The path as a script string; a null text (with an ERROR) when the path
    // cannot stand in a script.
    static QString scriptPath(const QString &path);

    const VidraxModel *m_filteringModel;
    const VidraxModel *m_mainTabModel;
    AvisynthPluginHandler &m_pluginHandler;
    const QStringList &m_playlistItems;
    QHash<QString, QString> &m_toIndex;
    const QHash<QString, bool> &m_softTelecine;
};
