#pragma once

#include "jobs/execution/SyncEstimation.h"
#include "platform/ProcessControl.h"

#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <array>
#include <limits>
#include <memory>

class ToolProcess;

// Measures a muxed result against its source: for each audio track of the
// result, how far its sound lies from the picture compared with where the
// source has them, at the start and near the end, from a few seconds of each
// file decoded by ffmpeg (sound at 8 kHz, pictures at 8x8 gray on a 100 Hz
// clock). An ffprobe of each file (the result's may be the one its caller
// runs anyway, given with resultProbed()) lists, where the job says how long
// the result is, the packets of the stretches the check looks at: a stream
// the job copied is placed by its packets, found in the source by their
// payload, and is not decoded; where both picture and sound are copies
// nothing is. The rest is decoded by ffmpeg, one for both files of a short
// result, else one per file side by side: a tool's start costs about as
// much as its few seconds of decoding. A short source, which its opening
// listed whole with what the check reads, is not probed again.
// Ends with exactly one finished().
class ResultSyncCheck : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QString ffmpeg;
        QString ffprobe;
        QString source;
        QString result;
        // Where in the source the result begins (a cut range): seconds, plus
        // frames of the source's picture, or from a chapter's start (1 the
        // first, 0 none).
        double sourceStart = 0;
        qint64 sourceStartFrames = 0;
        int sourceStartChapter = 0;
        // How long the job expects the result to be (0: not known).
        double expectedLength = 0;
        // The result is the first part of a split one: it ends where a
        // part ends, not where the source does.
        bool firstPart = false;
        Platform::ProcessPriority priority = Platform::ProcessPriority::Normal;
        // The caller probes the result with resultProbeArguments() and
        // hands over what ffprobe wrote with resultProbed().
        bool resultProbedByCaller = false;
        // Milliseconds the job asked each audio track to lie later against
        // the picture than the source has it: the errors of a track are
        // counted from there.
        QVector<int> askedDelays;
        // Which of the source's sound streams (0-based) each audio track of
        // the result is to carry; -1 or beyond the list where not known.
        QVector<int> audioSources;
        // Why there is no source, where source is empty.
        QString noSource;
    };

    struct Track
    {
        // Stretches of sound from the start to near the end.
        QVector<SyncEstimation::WindowOffsets> stretches;
        SyncEstimation::TrackVerdict verdict;
        double duration = -1;       // of the result's track
        double sourceDuration = -1; // of the source stream it matched
        // A best match lay at the edge of what the check searches: the
        // offset may lie beyond it.
        bool beyondSight = false;
        // The source's sound stream (0-based) the job put there, and the
        // one its sound is (a copy's, or what two stretches at least
        // matched); -1 where not known.
        int expectedStream = -1;
        int sourceStream = -1;
    };

    // What a track is labelled: its language, name and flags. Of an
    // expectation, what the muxer is told (empty or -1: nothing, so it is
    // not known what comes out); of a result, what ffprobe reads ("und"
    // where no language is tagged).
    struct Label
    {
        QString language;
        QString name;
        int isDefault = -1;
        int forced = -1;
    };

    // What a file holds, as ffprobe lists it (cover pictures left out).
    struct Streams
    {
        bool read = false;
        int video = 0;
        int audio = 0;
        int subtitle = 0;
        QString videoCodec; // of the first picture
        // How many pictures its decoder holds back (B-frames) before it
        // gives the first out.
        int videoReorder = 0;
        QStringList audioCodecs;
        // Per sound track: its channels (-1 not read), their layout as
        // ffprobe names it (empty: none) and its sample rate (0: not read).
        QVector<int> audioChannels;
        QStringList audioLayouts;
        QVector<int> audioRates;
        // Every stream as ffprobe numbers it (attachments and cover
        // pictures too): its kind and codec; and the container's names.
        QStringList kindsByIndex;
        QStringList codecsByIndex;
        // Stream ids (PIDs, program stream ids) where the container has them.
        QStringList idsByIndex;
        QStringList formats;
        // Per sound and subtitle track, in order.
        QVector<Label> audioLabels;
        QVector<Label> subtitleLabels;
        // The chapters, where the probe listed them: each one's start
        // (seconds on the file's clock) and title.
        bool chaptersRead = false;
        QVector<double> chapterStarts;
        QStringList chapterNames;
        // The first picture: its size (0: not read), its display aspect as
        // a player shows it (width over height, 0: not read), its average
        // and base frame rates (0: not read; apart where the rate varies),
        // its scan ("progressive", or the field order: "tt", "bb", "tb",
        // "bt"; empty where not told) and its colour (range, matrix,
        // transfer, primaries as ffprobe names them; empty where not told).
        int videoWidth = 0;
        int videoHeight = 0;
        double videoAspect = 0;
        double videoRate = 0;
        double videoBaseRate = 0;
        QString videoScan;
        QStringList videoColour;
        // Whether those chapters hold an ordered edition (1) or not (0), as
        // a Matroska file's own header says; -1 where that was not read.
        int chaptersOrdered = -1;
        // The name (filename tag) of each attachment and attached picture
        // that has one, in stream order.
        QStringList attachmentNames;
        // The file's own tags (its title, ...), names as ffprobe gives them.
        QMap<QString, QString> formatTags;
    };

    struct Report
    {
        Streams source;
        Streams result;
        // Seconds from each file's first picture to the first cue of the
        // result's first subtitle stream and of the source's stream it came
        // from, and how long it shows; NaN where not read (the source has
        // no subtitle of its own, none it came from is known, or the result
        // is a cut range). A cue may lie before the first picture.
        double sourceFirstCue = std::numeric_limits<double>::quiet_NaN();
        double sourceCueLength = std::numeric_limits<double>::quiet_NaN();
        double resultFirstCue = std::numeric_limits<double>::quiet_NaN();
        double resultCueLength = std::numeric_limits<double>::quiet_NaN();
        // Which of the source's subtitle streams (0-based) the result's
        // first came from; -1 where not known.
        int cueSourceStream = -1;
        // The result has both picture and sound: there was something to check.
        bool applicable = false;
        // Why nothing could be measured (empty when something was).
        QString notChecked;
        double frameRate = 0; // of the result's picture
        double tolerance = 0.02; // corrected beyond it
        double limit = 0.04;     // failed beyond it
        QStringList streamKinds; // the result's streams in order
        QVector<Track> tracks;
        // Where each file's picture starts, in seconds from the file's
        // start (-1: not known), where in the source the result's range
        // begins, and per window how much later the result shows the
        // source's pictures (NaN: not measured): a picture placed against
        // its own source.
        double sourcePictureStart = -1;
        double resultPictureStart = -1;
        // Where each file's picture ends, from the file's start (-1: not
        // known), and the length the job expects (0: not known).
        double sourcePictureEnd = -1;
        double resultPictureEnd = -1;
        // A file's picture end could be read two ways (see readProbe): its
        // length is not known.
        bool pictureEndsEither = false;
        // How long each sound of the result lasts (not above 0: not known).
        QVector<double> resultSoundLengths;
        double expectedLength = 0;
        // The first part of a split result (see Request).
        bool firstPart = false;
        double sourceStart = 0;
        QVector<double> pictureOffsets;
    };

    // Seconds of each window of the result, the furthest shift looked for
    // (the source is decoded that much wider on each side), and the
    // stretches of sound matched on their own within a window, so that a
    // gap or a drift shows inside it too.
    static constexpr double windowSeconds = 3.0;
    static constexpr double searchSeconds = 1.5;
    static constexpr double stretchSeconds = 1.5;
    // The sound is looked for as far as a chain's mistakes move it (several
    // seconds); where that finds no clear match (content that repeats within
    // it), within the narrower search above. A file this long gets a window
    // in its middle too.
    static constexpr double wideSearchSeconds = 4.0;
    static constexpr double middleWindowFrom = 24.0;
    // A result this short is decoded once, whole, beside the stretch of the
    // source it came from: its windows are cut from that, the pictures as
    // long as the sound's, where decoding each window from its key picture
    // would decode most of the file twice.
    static constexpr double wholeFileSeconds = 12.0;

    ResultSyncCheck(const Request &request, QObject *parent = nullptr);
    ~ResultSyncCheck() override;
    void start();
    void stop();
    // ffprobe's arguments for the result, the file last: what the check
    // reads of it, and every stream's tags and length besides.
    QStringList resultProbeArguments() const;
    // What the caller's ffprobe of the result wrote; read false where it
    // did not run or failed.
    void resultProbed(bool read, const QByteArray &json);

signals:
    void finished(const ResultSyncCheck::Report &report);

private:
    // Per window, each packet of a copied stream of the result: its time
    // (seconds on the result's clock from its start) and how much later it
    // lies than in the source.
    using CopiedWindows = QVector<QVector<QPair<double, double>>>;

    struct Probe
    {
        bool read = false;
        // Where the file begins as a player starts it: the earliest stream.
        double start = 0;
        double duration = -1;
        double videoDuration = -1;
        // Read from Matroska's DURATION tag, not the stream's own length.
        bool videoDurationTagged = false;
        double frameRate = 0;
        bool video = false;
        QVector<double> audioDurations;
        QStringList kinds;
        Streams streams;
        QVector<double> chapterStarts;
        // Where the first picture starts, on the file's clock: below 0 too,
        // where ffmpeg unwraps a transport stream's clock that wraps after
        // it (its times before the wrap come out negative).
        bool videoStarted = false;
        double videoStart = 0;
        // When the first picture packet listed is decoded, on the file's
        // clock (below 0: none listed). No picture shows before it, where
        // the stream's start says otherwise.
        double firstPictureDecoded = -1;
        // The latest picture packet listed that is shown (none marked to
        // be discarded, as those past an edit list's end are), from the
        // file's start; below 0: none listed.
        double lastPictureShown = -1;
        // Key pictures among the packets probed, on the file's clock from its start.
        QVector<double> keyPictures;
        // The packets probed, per stream (ffprobe's number), in file order.
        QHash<int, QVector<SyncEstimation::Packet>> packets;
        // ffprobe's numbers of the first picture and of each sound.
        int videoStream = -1;
        QVector<int> audioStreams;
        QVector<int> subtitleStreams;
        // Where the picture and every sound are there, from the file's start.
        double allStarted = 0;
        // The container is sought by its time stamps (MPEG transport and
        // program streams): a seek lands at the first key picture after the
        // time asked, not at the one before it.
        bool seeksForward = false;
        // After a seek in Ogg, ffmpeg gives Theora pictures the times of
        // the ones after them: its pictures are decoded from the start.
        bool picturesSeekable = true;
    };
    static Probe readProbe(const QByteArray &json);
    // Adds the packets ffprobe listed to those of probe (its streams read),
    // each once.
    static void addPackets(const QJsonArray &packets, Probe &probe);
    // The packet times (the file's own) where the key pictures before the
    // end window of a result of length are looked for; empty where the
    // result has one window only.
    struct KeyRange
    {
        double from = 0;
        double to = 0;
    };
    KeyRange keyRange(int file, double length, double start) const;
    // The packet times (the file's own, for a file that starts at 0) whose
    // packets the first probe of file lists: the key range, and where the
    // windows of a result of length may lie, with the search around them in
    // the source; none where the source's range is placed by pictures or a
    // chapter, which only its probe tells.
    QVector<KeyRange> probedRanges(int file, double length) const;
    static bool covers(const QVector<KeyRange> &ranges, double from, double to);
    static double endPictureOffset(double window, double pictureWindow);

    ToolProcess *newTool();
    // The source as its opening listed it, where that holds the whole file;
    // false where the source is to be probed.
    bool takeSourceListing();
    // The arguments of the first probe of file (0 source, 1 result), and
    // the packet times it lists packets of.
    QStringList probeArguments(int file, QVector<KeyRange> *ranges) const;
    // The length the probes list packets for: the job's, else the source's
    // range as its opening listed it (0: none).
    double probedLength() const;
    void probeEnded(int file, bool succeeded, const QByteArray &json);
    void probed();
    // Lists, per file, the packets of the key range and of the windows
    // for the result's length, where the first probe did not (a length
    // the job did not know or got wrong).
    void findKeyPictures();
    void placeWindows(double earliest = 0);
    // Which of the result's streams are copies of the source's, by their
    // packets in every window.
    void findCopies();
    // The offsets of a stream of the result's packets in each window
    // against those of a stream of the source; empty where they are no copy.
    CopiedWindows copiedWindows(int resultStream, int sourceStream) const;
    void startDecoding();
    // Adds the inputs and filters that decode one file's sound or pictures
    // in its windows of length seconds each, ending in the filter output
    // named output; each window's input reads its seconds of reads and
    // slack beyond them.
    void addDecoding(QStringList &inputs, QStringList &graph, int file, const QVector<double> &starts,
                     const QVector<double> &reads, double length, double slack, bool sound, int streams,
                     const QString &output) const;
    // How far before start decoding the pictures of file begins.
    double picturePreroll(int file, double start) const;
    void readDecoded();
    void decoded();
    // A tool of the decoding stage ended: the last one reads what they
    // wrote.
    void decodingToolEnded();
    // The first cue of each subtitle stream of file (the result's first
    // only), probed beside the decoding.
    void probeFirstCue(int file);
    struct Cue
    {
        double time = 0; // from the file's first picture
        double length = -1;
        int size = 0;
        quint32 hash = 0;
        bool hashed = false;
    };
    // Per file, each subtitle stream's first cue, in stream order; where a
    // stream has none, its time is NaN.
    std::array<QVector<Cue>, 2> m_firstCues;
    void pairFirstCues();
    // Where the source range begins, from what the source's probe lists;
    // false (notChecked set) where it can't be had.
    bool placeSourceStart();
    // Where each file's picture starts and ends, for the report.
    void notePictureTimes();
    struct Decoding
    {
        int file = 0;
        bool sound = false;
        qint64 windowBytes = 0;
        QString path;
        // Decoded whole from this time of the file on (seconds, its own
        // clock from its start); -1 where decoded by windows.
        double wholeFrom = -1;
        int frameBytes = 0; // per sample or picture
        int rate = 0;       // samples or pictures a second
    };
    QVector<Decoding> m_decodings;
    CopiedWindows m_copiedPicture;
    QVector<CopiedWindows> m_copiedSound; // per track, empty where decoded
    QVector<int> m_copiedFrom;            // the source's sound of each copied track
    std::unique_ptr<QTemporaryDir> m_outputs;
    struct Measuring
    {
        std::array<QVector<std::shared_ptr<SyncEstimation::SoundChanges>>, 2> sound;
        std::array<QVector<std::shared_ptr<SyncEstimation::PictureChanges>>, 2> pictures;
        QVector<double> resultStarts;
        QVector<double> sourceLead;
        QVector<double> pictureLead;
        double search = 0;
        double wideSearch = 0;
        double pictureSearch = 0;
        double window = 0;
        QVector<double> resultAudio;
        QVector<double> sourceAudio;
        double tolerance = 0;
        double limit = 0;
        QVector<int> askedDelays;
        QVector<int> audioSources;
        CopiedWindows copiedPicture;
        QVector<CopiedWindows> copiedSound;
        QVector<int> copiedFrom;
    };
    struct Measured
    {
        QVector<Track> tracks;
        QVector<double> pictureOffsets;
        QString notChecked;
        QStringList trace;
    };
    static Measured measure(const Measuring &in);
    void finish();

    Request m_request;
    Probe m_sourceProbe;
    Probe m_resultProbe;
    QVector<ToolProcess *> m_tools;
    int m_running = 0;
    bool m_failed = false;
    QString m_failure;
    bool m_done = false;
    bool m_resultHandedOver = false;
    mutable double m_listedLength = -1; // of probedLength(), -1 until read
    double m_window = windowSeconds;
    double m_search = searchSeconds;
    double m_wideSearch = wideSearchSeconds;
    bool m_whole = false;
    double m_pictureSearch = searchSeconds;
    double m_pictureWindow = windowSeconds;
    // What both the picture and every sound of the result last.
    double m_length = 0;
    // Where the end window may start at the latest.
    double m_latestEnd = 0;
    // Key pictures near the end, per file, on its own clock from its start.
    std::array<QVector<double>, 2> m_keyPictures;
    // The packet times the probe of each file listed packets of.
    std::array<QVector<KeyRange>, 2> m_probedRanges;
    QVector<double> m_pictureStarts;
    QVector<double> m_resultPictureStarts;
    QVector<double> m_pictureLead;
    QVector<double> m_resultStarts;
    QVector<double> m_sourceStarts;
    // Per window: how far into the source window the result window begins.
    QVector<double> m_sourceLead;
    // Per file (0 source, 1 result) and window.
    std::array<QVector<std::shared_ptr<SyncEstimation::SoundChanges>>, 2> m_sound;
    std::array<QVector<std::shared_ptr<SyncEstimation::PictureChanges>>, 2> m_pictures;
    Report m_report;
};

Q_DECLARE_METATYPE(ResultSyncCheck::Report)
