#pragma once

#include "jobs/execution/ResultSyncCheck.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// The check of a muxed result against what its job was to make: its source
// (where the result's sound and picture must lie as the source has them,
// moved by the delays the job asked for), the streams it was to carry.
// Gives one verdict: right; wrong, with its figures and whether moving the
// sound mends it; or not known, with why. It decides nothing: the job acts
// on the verdict. Ends with exactly one finished().
class ResultCheck : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        // Tools, source, result, cut start, expected length, priority.
        ResultSyncCheck::Request sync;
        // What the job was to make, beyond the source.
        struct Expectations
        {
            // Milliseconds the job asked each audio track of the result to
            // lie later against the picture than the source has it (the
            // user's delay, and what the analysis applies beyond the
            // source's own placement); tracks beyond the list asked none.
            QVector<int> askedDelays;
            // The streams it was to carry: the source's picture (where the
            // source has one), so many sound and subtitle tracks; -1 where
            // not known.
            int video = -1;
            int audio = -1;
            int subtitle = -1;
            // Per audio track of the result, in order: which of the
            // source's sound streams it carries (0-based; -1 another
            // file's, or not known).
            QVector<int> audioSources;
            // The input the job's analysis read; empty where not known.
            QString source;
            // Per sound and subtitle track of the result, in order: the
            // language, name and flags its final mux gives it; empty where
            // the muxer or its call does not tell what comes out.
            QVector<ResultSyncCheck::Label> audioLabels;
            QVector<ResultSyncCheck::Label> subtitleLabels;
            // Per audio track of the result, in order: the channels and the
            // sample rate the job makes of it; keepsSource where it keeps
            // those of the source stream it carries (audioSources), -1
            // where the job does not tell (an encoder that chooses).
            static constexpr int keepsSource = 0;
            QVector<int> audioChannels;
            QVector<int> audioRates;
            // The chapters the final mux writes, in order: each one's start
            // in milliseconds and its name; compared only where promised
            // (the job writes them from its list into a container that
            // keeps them as written).
            struct Chapter
            {
                qint64 startMs = 0;
                QString name;
            };
            bool chaptersPromised = false;
            QVector<Chapter> chapters;
            // Those chapters as an ordered edition: an mkv made of a source
            // with one keeps it as the source has it (other containers get
            // its chapters as plain ones).
            bool chaptersOrdered = false;
            // The attachments the final mux writes (fonts, a cover), by the
            // name each gets in the result; promised where its call tells
            // them (mkvmerge's --attach-file). A container that carries none
            // is given none: the job says it leaves them out.
            bool attachmentsPromised = false;
            QStringList attachments;
            // The tags the final mux writes for the whole file (its title,
            // genre, ...): each one's name and value; promised where its
            // call tells them.
            struct Tag
            {
                QString name;
                QString value;
            };
            bool tagsPromised = false;
            QVector<Tag> tags;
            // The result's picture: its size, its display aspect (width
            // over height) and frame rate, keepsSource where it keeps the
            // source picture's, -1 where the job does not tell; its scan
            // ("progressive", "interlaced", or interlaced with the field
            // order "tt" or "bb") and colour (range, matrix, transfer,
            // primaries in ffprobe's names; none or four), keptText where it
            // keeps the source's, empty where the job does not tell.
            static constexpr const char *keptText = "source";
            int pictureWidth = -1;
            int pictureHeight = -1;
            double pictureAspect = -1;
            double pictureRate = -1;
            QString pictureScan;
            QStringList pictureColour;
            // The codec of the result's picture and of each audio track, in
            // order, as ffprobe names it ("pcm" for PCM of a sample form not
            // told): the one the stream's last encoder makes, keptText where
            // it keeps the codec of the source stream it carries, empty
            // where the job does not tell.
            QString pictureCodec;
            QStringList audioCodecs;
            // Not kept in a record: the calls of the job's steps up to the
            // one that writes the result (its own last), and the source
            // they read, which tell what streams are copies of the source's.
            QStringList stepCalls;
            QString stepsSource;
        };
        Expectations expected;
    };
    using Expectations = Request::Expectations;

    struct Verdict
    {
        enum Kind { Right, Wrong, NotKnown };
        Kind kind = NotKnown;
        // Right: what was found; wrong: the figures; not known: why.
        QString text;
        // Wrong: by how many milliseconds each audio track's sound must move
        // (positive: later) to be right; empty where no shift mends it (a
        // drift, a gap, a stream missing).
        QVector<int> shifts;
        // Wrong, but within what a player shows as in sync (a frame): a
        // result that can't be mended may be kept, said.
        bool withinFrame = false;
        // Said beside the verdict: what was kept within a frame, and so on.
        QStringList notes;
        // Said in the job's report, not as a warning: what the job promised
        // that the result's reading gives no value for, each property named.
        // A container or codec that does not tell a property (a WebM's
        // colour range) is no sign of a wrong result.
        QStringList unchecked;
        // Wrong for a stream it lacks, not for its sync.
        bool incomplete = false;
        // The result's streams in order ("video", "audio", "subtitle", ...).
        QStringList streamKinds;
        bool shiftMends() const { return !shifts.isEmpty(); }
    };

    ResultCheck(const Request &request, QObject *parent = nullptr);
    void start();
    void stop();
    // As ResultSyncCheck: ffprobe's arguments for the result, which the
    // caller runs for its own length check and hands over.
    QStringList resultProbeArguments() const;
    void resultProbed(bool read, const QByteArray &json);

    // What a job was to make, as the record of the step that writes its
    // result carries it in its options ("carries=video:1,audio:2;
    // askedAudioDelays=300,0;audioSources=1,0;source=<the
    // input, percent-encoded>;audioLabels=ger:Main:1:0,...;
    // subtitleLabels=...;audioChannels=0,1;audioRates=0,24000;
    // chapters=0:Opening,90000:Closing;chaptersOrdered=1;
    // attachments=font.ttf,Cover;tags=title:A%20Film,genre:Drama;
    // pictureSize=1280x720;pictureAspect=1.777777778;pictureRate=25;
    // pictureScan=progressive;pictureColour=tv,bt709,bt709,bt709;
    // pictureCodec=h264;audioCodecs=aac,,source" with language, names and
    // values percent-encoded, "source" for what the picture or a sound
    // keeps); what a
    // record does not say (or says in another form: a record from a list
    // is outside input) is not known.
    static QString expectationsText(const Expectations &expected);
    static Expectations expectationsFrom(const QString &options);
    // The labels a final mux gives the sound and subtitle tracks of its
    // result, read from its call: mkvmerge's, where every file gives one
    // kind of track (as the job's own calls do), and ffmpeg's sound and
    // subtitle tracks of an mp4 or mov (language, name, a sound's default);
    // none for another muxer,
    // a call read otherwise (track order, a WebM) or one the reading of
    // tool calls can't read whole.
    static void labelsOfMuxingCall(const QString &call, QVector<ResultSyncCheck::Label> *audio,
                                   QVector<ResultSyncCheck::Label> *subtitles);
    // The names of the attachments a final mux writes, in order, read from
    // its call: mkvmerge's --attach-file, named by an --attachment-name
    // before it or else by the file's name. known is false for another
    // muxer, or a call the reading of tool calls can't read whole.
    static QStringList attachmentsOfMuxingCall(const QString &call, bool *known);
    // Where the result lacks an attachment the job's final mux writes, each
    // named; empty where it has them all (or nothing is known of them).
    // Attachments beyond them (a Matroska file's own, given whole) are not
    // held against it.
    static QStringList attachmentErrors(const ResultSyncCheck::Report &report, const Expectations &expected);
    // The tags a final mux writes for the whole file, read from its call:
    // mkvmerge's --title (as "title") and the untargeted tags of its
    // --global-tags file, whose content written gives by path (the job's
    // own steps write it before the mux); the title, genre and comment
    // ffmpeg's -metadata gives an mp4 or mov (the mov family keeps those).
    // mkvmerge adds the tags of each Matroska file it is given beside the
    // job's: madeTags names those of the files the job's own steps make
    // (by path), and a tag of such a name is not promised. known is false
    // for another muxer, a call the reading of tool calls can't read whole,
    // a tags file not among written, or a Matroska file given with tags not
    // known.
    static QVector<Expectations::Tag> tagsOfMuxingCall(const QString &call, const QMap<QString, QString> &written,
                                                       const QMap<QString, QStringList> &madeTags, bool *known);
    // The names of the tags for the whole file what the call writes holds,
    // where the call tells them: none for an mkvmerge call that gives each
    // of its files with --no-global-tags; those ffmpeg's -metadata gives
    // and its "encoder" where it maps no metadata of its inputs
    // (-map_metadata -1). False for another call.
    static bool globalTagsWritten(const QString &call, QStringList *names);
    // Where the result lacks a tag the job's final mux writes or has
    // another value for it, each named; empty where they are as written (or
    // nothing is known of them). Names compare without case, as ffprobe
    // gives Matroska's as written; tags beyond them are not held against it.
    static QStringList tagErrors(const ResultSyncCheck::Report &report, const Expectations &expected);
    // A property the job promised that the result's reading gives no value
    // for, so it was not compared: whose ("audio 2's", "the video's"; "its
    // chapters" with no property where none were listed) and which. The
    // comparisons below that are given a list add to it what they skip so.
    struct Unread
    {
        QString whose;
        QString property;
    };
    // One note per stream of what it was not checked for; none where
    // everything promised was read.
    static QStringList notCheckedNotes(const QVector<Unread> &unread);
    // Where the result's tracks are labelled otherwise than the job gave
    // them to its muxer, each difference named; empty where they are as
    // given (or nothing is known of them).
    static QStringList labelErrors(const ResultSyncCheck::Report &report, const Expectations &expected,
                                  QVector<Unread> *unread = nullptr);
    // Where the result's sound tracks have other channels or another sample
    // rate than the job makes of them, each named; empty where they are as
    // promised (or nothing is known of them).
    static QStringList soundFormatErrors(const ResultSyncCheck::Report &report, const Expectations &expected,
                                  QVector<Unread> *unread = nullptr);
    // Where the result's chapters are other than the job writes (their
    // count, a start beyond a frame, a name, an ordered edition made plain
    // or plain ones ordered), each named; empty where they are as promised
    // (or nothing is known of them).
    static QStringList chapterErrors(const ResultSyncCheck::Report &report, const Expectations &expected,
                                  QVector<Unread> *unread = nullptr);
    // Where the result's picture has another size, display aspect (beyond
    // 1 %), frame rate (beyond 0.1 %, where both rates are constant), scan
    // or colour than the job makes of it or keeps of its source's, each
    // named; empty where it is as promised (or nothing is known of it).
    static QStringList pictureErrors(const ResultSyncCheck::Report &report, const Expectations &expected,
                                  QVector<Unread> *unread = nullptr);

    // Per track of what the last of calls writes (in order), the stream of
    // source (ffprobe's number) it is a copy of, where every step between
    // them copies it (mkvextract, mkvmerge, ffmpeg with "copy" for it);
    // -1 where it is not, or that is not proven. Empty where the last call's
    // tracks are not known. sourceKinds: the source's streams' kinds by
    // number; sourceIds their stream ids as ffprobe gives them (empty where
    // the container has none), by which ffmpeg may take a stream.
    enum class SourceNumbering {
        // Matroska: mkvmerge's and mkvextract's track ids are ffprobe's
        // stream numbers.
        Matroska,
        // Numbered by the file's own table (mp4, Ogg, ...).
        Fixed,
        // An AVI: numbered by its stream headers, as mplayer's -aid and
        // -vid number them too.
        Avi,
        // Numbered as a reader comes upon them (MPEG program and transport
        // streams): another run may number them otherwise.
        AsFound
    };
    static SourceNumbering numberingOf(const QStringList &formats);
    static QVector<int> copiedOrigins(const QStringList &calls, const QString &source, const QStringList &sourceKinds,
                                      SourceNumbering numbering, const QStringList &sourceIds = QStringList());
    // Where a picture, sound or subtitle of the result that is a copy (origins as
    // above) is of another codec than the source stream it copies, each
    // named; empty where they agree (or nothing is proven copied).
    static QStringList codecErrors(const ResultSyncCheck::Report &report, const QVector<int> &origins);
    // Where the result's picture or a sound track is of another codec than
    // the job makes of it or keeps of the source stream it carries, each
    // named; empty where they are as promised (or nothing is known of
    // them). Forms of one codec a container chooses (PCM's byte order,
    // MPEG audio layers in the mov family) are the same.
    static QStringList madeCodecErrors(const ResultSyncCheck::Report &report, const Expectations &expected,
                                  QVector<Unread> *unread = nullptr);

    // What the delay as set for a stream of the audio queue asks beyond
    // where its source has it: 0 where the entry does not tell.
    static int askedDelay(const QString &delayAsSet, const QString &sourceDelay);

    // The verdict on what the measurement found; public for the tests of
    // its rules.
    static Verdict judge(const ResultSyncCheck::Report &report, const Expectations &expected);

    // What of the streams the job was to carry the result lacks, named;
    // empty where it has them all (or nothing is known of them).
    static QString missingStreams(const ResultSyncCheck::Report &report, const Expectations &expected);
    // Where the result's picture lacks pictures of the source at its start
    // or its end, beyond a frame and what a decoder holds back at the start,
    // as placed against the source's own picture: said; empty where it is
    // whole (or that is not known). No shift of the sound mends it.
    static QString lostPictures(const ResultSyncCheck::Report &report);
    // Where the result's picture lasts longer or shorter than the job was
    // to make of its source (neither the source's picture from where the
    // range begins nor the length its video step expects nor any sound of
    // the result), beyond what a frame rate's rounding and a decoder's
    // hold-back give and 2 %: said; empty where it lasts as long (or that is
    // not known).
    static QString pictureLengthError(const ResultSyncCheck::Report &report);
    // Where a track in sync wherever it was matched lacks sound within it:
    // it lasts shorter than the source stream it carries by more than half a
    // second beyond what its picture lacks (a gap cut out of it, the sound
    // after it early by as much), said; empty where that is not shown.
    static QString gapIn(const ResultSyncCheck::Report &report, const ResultSyncCheck::Track &track);
    // How far the first cue of the result's first subtitle lies from where
    // the source has it, said; empty where it lies as in the source.
    static QString firstCueError(const ResultSyncCheck::Report &report);
    // Subtitle times are kept to the millisecond: a cue moved by more than
    // this was moved.
    static constexpr double cueTolerance = 0.008;

signals:
    void finished(const ResultCheck::Verdict &verdict);

private:
    Request m_request;
    ResultSyncCheck *m_sync = nullptr;
    bool m_done = false;
};

Q_DECLARE_METATYPE(ResultCheck::Verdict)
