#include "input/analysers/MatroskaChapters.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/execution/ResultCheck.h"
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/InputComparison.h"
#include "support/LateMuxer.h"
#include "support/RunningProgram.h"
#include "support/SavedFileRecords.h"
#include "support/SyncMarkers.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>

// The check of each result against its job, through the real program
// ("-autoAdd addStart", offscreen) and the real tools, the truth read from
// flash-and-beep markers: a DivX-style AVI (MPEG-4 ASP with B-frames, VBR
// MP3) converts in sync, and an Xvid-style one muxes in sync at once,
// re-encoded or passed through; a result that lacks a stream the job was to
// carry (an AV1 picture the program may not convert, a picture a muxer made
// wrong on purpose drops) fails the job naming it; a subtitle passed into mkv or
// mp4 keeps its first cue where the source has it against the picture; a
// file moved onto the result's name while the result is muxed again to
// mend its sync stays as it is, the mended result beside it; a job whose
// one step writes its result is held to the streams it was to carry as a
// muxed one is; a picture without sound is held to its source's length;
// FLAC passed into avi keeps its whole length and is checked. Rows that
// share their settings convert in one run of the program, each input named
// after its row; a wrapper that spoils a row acts on that row's calls only,
// and each row reads its own job's lines and result.
class TestResultCheck : public EndToEndFixture
{
    Q_OBJECT

public:
    TestResultCheck()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "mencoder"})
    {
    }

private slots:
    void divxAviConvertsInSync();
    void xvidAviMuxesInSyncAtOnce_data();
    void xvidAviMuxesInSyncAtOnce();
    void aResultWithoutAStreamFails_data();
    void aResultWithoutAStreamFails();
    void subtitleKeepsItsCue_data();
    void subtitleKeepsItsCue();
    void aFileMovedOntoTheResultWhileItIsMuxedAgainStays();
    void bluRayRemuxIsKept();
    void aPictureThatLostItsStartFails_data();
    void aPictureThatLostItsStartFails();
    void swappedTracksFail_data();
    void swappedTracksFail();
    void labelsAsTheJobGaveThem_data();
    void labelsAsTheJobGaveThem();
    void aStepThatWritesTheResultWithoutItsSound_data();
    void aStepThatWritesTheResultWithoutItsSound();
    void vp8WithoutSound_data();
    void vp8WithoutSound();
    void copiedStreamsKeepTheirCodec_data();
    void copiedStreamsKeepTheirCodec();
    void copiedOutOfAProgramStream_data();
    void copiedOutOfAProgramStream();
    void flacPassedIntoAvi_data();
    void flacPassedIntoAvi();
    void soundAsTheJobMakesIt_data();
    void soundAsTheJobMakesIt();
    void subtitleLanguagesInMp4_data();
    void subtitleLanguagesInMp4();
    void aPictureMuxedFasterNamesItsRate();
    void chaptersAsTheJobWritesThem_data();
    void chaptersAsTheJobWritesThem();
    void attachmentsAsTheJobWritesThem_data();
    void attachmentsAsTheJobWritesThem();
    void tagsAsTheJobWritesThem_data();
    void tagsAsTheJobWritesThem();
    void aGapInTheSoundFails_data();
    void aGapInTheSoundFails();
    void thePictureAsTheJobMakesIt_data();
    void thePictureAsTheJobMakesIt();

private:
    struct Run
    {
        QString output;
        QString temp;
        QString config;
        QString input;
        QByteArray console;
    };
    // Folders below the case's own, the settings (run settings plus extra)
    // and the clip copied in as inputName.
    bool prepare(Run &run, const QString &clip, const QString &inputName, const QStringList &extra);
    // The result's markers against the input's: how much later the beeps
    // follow the flashes, in ms, the same at every marker within 25 ms.
    static QString markerShift(const QString &input, const QString &output, int expected, int tolerance = 25);

    // One run of the program on the inputs of the rows that share its
    // settings (tool wrappers tell the rows' jobs apart by their names): the
    // first row that needs it starts it, and each row reads its own job's
    // lines and result.
    struct Batch
    {
        bool ran = false;
        bool closed = false;
        std::unique_ptr<QTemporaryDir> home;
        QString output;
        QString temp;
        QString config;
        QStringList inputs;
        QByteArray console;
        QString path(const QString &name) const { return home->filePath(name); }
    };
    // The batch of key, its folders made on its first use.
    Batch &batch(const QString &key);
    // The clip copied into the batch as inputName.
    static bool addInput(Batch &batch, const QString &clip, const QString &inputName);
    // The program run once on every input added, with the run settings
    // plus extra, each input given limitMs.
    static bool runBatch(Batch &batch, const QStringList &extra, int limitMs);
    // The lines of the job that writes result; true where it finished.
    static bool jobOf(const Batch &batch, const QString &result, QByteArray &lines);

    // Per tool the rows whose calls a wrapper on its path spoils: the row's
    // stem and its shell text over "$@".
    using Spoilers = QMap<QString, QList<QPair<QByteArray, QByteArray>>>;
    // The run that converts the rows of every table that share its
    // container and its picture's handling ("x264", one pass, or "copy"),
    // subtitles passed through (inputs without one hold none).
    Batch &shared(const QString &into, const QString &picture);
    static bool addDivx(Batch &run);
    static bool addXvid(Batch &run);
    static bool addCues(Batch &run, const QString &into);
    static bool addBluRay(Batch &run);
    static bool addLostStarts(Batch &run, const QString &into, Spoilers &spoilers);
    static bool addSwapped(Batch &run, Spoilers &spoilers);
    static bool addLabels(Batch &run, const QString &into, Spoilers &spoilers);
    static bool addCopied(Batch &run, const QString &into, Spoilers &spoilers);
    static bool addTexts(Batch &run, Spoilers &spoilers);
    static bool addFast(Batch &run, Spoilers &spoilers);
    static bool addChapters(Batch &run, const QString &into, Spoilers &spoilers);
    static bool addAttachments(Batch &run, const QString &into, Spoilers &spoilers);
    static bool addTags(Batch &run, const QString &into, Spoilers &spoilers);
    static bool addProgramStreams(Batch &run, Spoilers &spoilers);
    static bool addGap(Batch &run, Spoilers &spoilers);
    static bool addWithoutAStream(Batch &run, Spoilers &spoilers);
    static bool addPictures(Batch &run, const QString &into, const QString &picture, Spoilers &spoilers);
    // The run of a batch of the picture rows with settings of its own.
    Batch &pictureRun(const QString &key);
    // The saved queue of the one-step rows, in the run's settings folder.
    static bool addOneSteps(Batch &run);

    std::map<QString, Batch> m_batches;
};

namespace {

// A clip of seconds with flashes and beeps at 1, 3, 5 ... s.
QStringList markedRecipe(const QString &size, double seconds, int sampleRate)
{
    return {"-f", "lavfi", "-i", SyncMarkers::video(size, QStringLiteral("25"), seconds), "-f", "lavfi", "-i",
            SyncMarkers::beeps(sampleRate, seconds)};
}

const QStringList passthrough{QStringLiteral("MainTabModel/audioHandling=passthrough all")};

// The marked clips of 160x120 pictures and 48 kHz sound: each its length
// and its own options (codecs; maps where it takes more than the picture
// and the beeps of the inputs markedClip() names).
const struct
{
    const char *name;
    int seconds;
    QStringList options;
} markedClips[] = {
    {"resultcheck-marked6.mkv", 6, {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "flac"}},
    {"resultcheck-av1.webm", 3, {"-c:v", "libaom-av1", "-cpu-used", "8", "-b:v", "200k", "-c:a", "libopus"}},
    {"resultcheck-h264.mkv", 3, {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "flac"}},
    {"resultcheck-h264-6s.mkv", 6, {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}},
    {"resultcheck-aac.mkv", 4, {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}},
    {"resultcheck-program.mpg", 4, {"-c:v", "mpeg2video", "-b:v", "1M", "-c:a", "mp2", "-f", "vob"}},
    {"resultcheck-flac-4.mkv", 4, {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "flac"}},
    {"resultcheck-libmp3lame-4.mkv", 4, {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "libmp3lame"}},
    {"resultcheck-libmp3lame-6.mkv", 6, {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "libmp3lame"}},
    {"resultcheck-sound-2.mkv", 4, {"-c:v", "libx264", "-preset", "ultrafast", "-ac", "2", "-c:a", "flac"}},
    {"resultcheck-sound-6.mkv", 4, {"-c:v", "libx264", "-preset", "ultrafast", "-ac", "6", "-c:a", "flac"}},
    {"resultcheck-two-codecs.mp4", 10,
     {"-map", "0:v", "-map", "1:a", "-map", "1:a", "-c:v", "libx264", "-preset", "ultrafast", "-c:a:0", "aac", "-c:a:1",
      "ac3"}},
    // The two sounds with their languages, the speech first; or with their
    // languages and names, the beeps first.
    {"resultcheck-two-sounds.mkv", 6,
     {"-map", "0:v", "-map", "2:a", "-map", "1:a", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "flac",
      "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=ger"}},
    {"resultcheck-two-named-sounds.mkv", 6,
     {"-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "flac",
      "-metadata:s:a:0", "language=eng", "-metadata:s:a:0", "title=Beeps", "-metadata:s:a:1", "language=ger",
      "-metadata:s:a:1", "title=Speech"}},
    // As phones write it (timed text beside primed AAC), and Matroska with
    // an SRT.
    {"resultcheck-subtitled.mp4", 4,
     {"-map", "0:v", "-map", "1:a", "-map", "3", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-c:s",
      "mov_text"}},
    {"resultcheck-subtitled.mkv", 4,
     {"-map", "0:v", "-map", "1:a", "-map", "3", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-c:s",
      "srt"}},
    {"resultcheck-aac-ass.mkv", 3,
     {"-map", "0:v", "-map", "1:a", "-map", "4", "-c:s", "copy", "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
      "aac"}},
    {"resultcheck-two-texts.mkv", 4,
     {"-map", "0:v", "-map", "1:a", "-map", "5", "-map", "6", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac",
      "-c:s", "srt", "-metadata:s:s:0", "language=ger", "-metadata:s:s:1", "language=eng"}},
    // A picture without sound.
    {"resultcheck-silent.mkv", 4, {"-map", "0:v", "-c:v", "libx264", "-preset", "ultrafast"}},
};

// The clip of that name among markedClips. One ffmpeg run makes them all,
// each the first seconds of sources as long as the longest clip: a
// marker's time, or the speech-like sound at a time, doesn't depend on the
// source's length. Its inputs: 0 the marked picture, 1 the beeps, 2 a
// speech-like sound, 3 an SRT of two cues, 4 an ASS subtitle, 5 a German
// and 6 an English SRT.
QString markedClip(const QString &name)
{
    const QString srt = TestMedia::auxiliaryFile(QStringLiteral("resultcheck.srt"),
                                                 "1\n00:00:00,500 --> 00:00:01,500\nOne\n\n2\n00:00:02,500 --> "
                                                 "00:00:03,500\nTwo\n\n");
    const QString ass = TestMedia::auxiliaryFile(
        QStringLiteral("resultcheck.ass"),
        "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize\nStyle: "
        "Default,Sans,20\n\n[Events]\nFormat: Layer, Start, End, Style, Text\nDialogue: "
        "0,0:00:00.50,0:00:01.50,Default,One\n");
    const QString german = TestMedia::auxiliaryFile(QStringLiteral("resultcheck-ger.srt"),
                                                    "1\n00:00:00,500 --> 00:00:01,500\nEins\n\n");
    const QString english = TestMedia::auxiliaryFile(QStringLiteral("resultcheck-eng.srt"),
                                                     "1\n00:00:00,500 --> 00:00:01,500\nOne\n\n");
    if (srt.isEmpty() || ass.isEmpty() || german.isEmpty() || english.isEmpty())
        return QString();
    double longest = 0;
    QList<QPair<QString, QStringList>> outputs;
    int place = -1;
    for (const auto &clip : markedClips) {
        longest = std::max(longest, double(clip.seconds));
        if (name == QLatin1String(clip.name))
            place = outputs.size();
        QStringList options{"-t", QString::number(clip.seconds)};
        if (!clip.options.contains(QStringLiteral("-map")))
            options << "-map" << "0:v" << "-map" << "1:a";
        outputs.append({QLatin1String(clip.name), options + clip.options});
    }
    if (place < 0)
        return QString();
    const QStringList inputs = markedRecipe(QStringLiteral("160x120"), longest, 48000)
                               + QStringList{"-f", "lavfi", "-i", SyncMarkers::speechLike(48000, longest), "-i", srt,
                                             "-i", ass, "-i", german, "-i", english};
    return TestMedia::makeClips(inputs, outputs).value(place);
}

QStringList container(const char *name)
{
    return {QStringLiteral("GlobalDataModel/defaultContainer=") + QLatin1String(name)};
}

// The clip each input was copied from. A copy holds the clip's bytes, so
// what the test reads of an input (its markers, streams and cues) is read
// of the clip, once for every input copied from it.
QHash<QString, QString> &clipsOfCopies()
{
    static QHash<QString, QString> clips;
    return clips;
}

bool copyClip(const QString &clip, const QString &input)
{
    if (clip.isEmpty() || !QFile::copy(clip, input))
        return false;
    clipsOfCopies().insert(input, clip);
    return true;
}

// The file to read for what input holds: its clip while that is there.
QString readable(const QString &input)
{
    const QString clip = clipsOfCopies().value(input);
    return !clip.isEmpty() && QFileInfo(clip).isFile() ? clip : input;
}

// The first cue of the file's first subtitle stream against its first
// picture, in seconds; NaN where there is none. mp4 fills the time before a
// cue with an empty sample of two bytes. One reading gives both: the
// streams' starts, and the packets of the first seconds, where the cue
// lies in every file made here.
double firstCue(const QString &path)
{
    const QJsonObject read = QJsonDocument::fromJson(InputComparison::toolOutput(
                                                         QStringLiteral("ffprobe"),
                                                         {"-v", "error", "-show_entries",
                                                          "stream=index,codec_type,start_time:packet=stream_index,pts_time,size",
                                                          "-read_intervals", "%+3", "-of", "json", path}))
                                 .object();
    int subtitle = -1;
    double picture = std::nan("");
    for (const QJsonValue &value : read.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        if (type == QLatin1String("subtitle") && subtitle < 0)
            subtitle = stream.value(QStringLiteral("index")).toInt();
        else if (type == QLatin1String("video") && std::isnan(picture))
            picture = stream.value(QStringLiteral("start_time")).toString().toDouble();
    }
    for (const QJsonValue &value : read.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject packet = value.toObject();
        if (subtitle >= 0 && packet.value(QStringLiteral("stream_index")).toInt() == subtitle
            && packet.value(QStringLiteral("size")).toString().toInt() > 2)
            return packet.value(QStringLiteral("pts_time")).toString().toDouble() - picture;
    }
    return std::nan("");
}

// The title the re-encoding runs give every result.
const char userTitle[] = "Flashes, beeps & a title";

// A clip of 6 s with markers, for rows about what the mux writes beside
// the streams, and about the picture's start and rate.
QString markedSixSeconds()
{
    return markedClip(QStringLiteral("resultcheck-marked6.mkv"));
}

// A clip of 6 s with markers and a speech-like sound beside the beeps, of
// that name: the two sounds with their languages, the speech first; or
// with their languages and names, the beeps first.
QString twoSoundsClip(const QString &name)
{
    return markedClip(name);
}

// x264 in one pass, for rows that are not about the encoder's passes.
const QString x264OnePass = QStringLiteral("x264Model/encodingTyp=constant rate factor (1-pass)");

// Xvid and VP8 at their bit rate in one pass, for the same rows; vpxenc on
// one thread (its threads spin waiting for each other on a busy machine)
// and at a faster speed, well above what the checks tell apart.
const QString xvidOnePass = QStringLiteral("xvidModel/encodingTyp=average bitrate (1-pass)");
const QStringList vp8OnePass{QStringLiteral("VP8Model/encodingTyp=average bitrate (1-pass)"),
                             QStringLiteral("VP8Model/threads=1"), QStringLiteral("VP8Model/cpuUsed=5"),
                             QStringLiteral("VP8Model/bitrate=300")};

// A script only its owner may read, write and run.
bool writeTool(const QString &path, const QByteArray &script)
{
    return ProgramRun::writeFile(path, script)
           && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A wrapper on a tool path of a batch's program: a call that matches gate
// (a case pattern; empty: every call) and names a row's stem as its job's
// files and result are named ("/<stem>." or "/<stem>_") first runs that
// row's shell text over "$@"; then every call goes to the real tool.
QByteArray rowWrapper(const QByteArray &real, const QByteArray &gate, const QList<QPair<QByteArray, QByteArray>> &rows)
{
    QByteArray script = "#!/bin/sh\n";
    if (!gate.isEmpty())
        script += "case \"$*\" in " + gate + ") ;; *) exec '" + real + "' \"$@\" ;; esac\n";
    script += "row=\n";
    for (const auto &row : rows)
        script += "case \"$*\" in *'/" + row.first + ".'*|*'/" + row.first + "_'*) row=" + row.first + " ;; esac\n";
    for (const auto &row : rows)
        script += "if [ \"$row\" = " + row.first + " ]; then\n" + row.second + "fi\n";
    return script + "exec '" + real + "' \"$@\"\n";
}

// Shell text over "$@" that leaves out each of options (a case pattern)
// with its value.
QByteArray withoutOptions(const QByteArray &options)
{
    return "skip=0\nfor a in \"$@\"; do shift; if [ $skip = 1 ]; then skip=0; continue; fi; case $a in " + options
           + ") skip=1; continue ;; esac; set -- \"$@\" \"$a\"; done\n";
}

} // namespace

bool TestResultCheck::prepare(Run &run, const QString &clip, const QString &inputName, const QStringList &extra)
{
    if (clip.isEmpty())
        return false;
    run.output = folderPath(QStringLiteral("out"));
    run.temp = folderPath(QStringLiteral("temp"));
    run.config = folderPath(QStringLiteral("config"));
    run.input = folderPath(inputName);
    return QDir().mkpath(run.output) && QDir().mkpath(run.temp) && copyClip(clip, run.input)
           && ConversionRun::writeDefaults(run.config + QStringLiteral("/Vidrax"),
                                           ConversionRun::runSettings(run.output, run.temp) + extra);
}

TestResultCheck::Batch &TestResultCheck::batch(const QString &key)
{
    Batch &run = m_batches[key];
    if (!run.home) {
        run.home = std::make_unique<QTemporaryDir>();
        run.output = run.path(QStringLiteral("out"));
        run.temp = run.path(QStringLiteral("temp"));
        run.config = run.path(QStringLiteral("config"));
    }
    return run;
}

bool TestResultCheck::addInput(Batch &batch, const QString &clip, const QString &inputName)
{
    const QString input = batch.path(inputName);
    batch.inputs << input;
    return copyClip(clip, input);
}

bool TestResultCheck::runBatch(Batch &batch, const QStringList &extra, int limitMs)
{
    batch.ran = true;
    batch.closed = batch.home->isValid() && QDir().mkpath(batch.output) && QDir().mkpath(batch.temp)
                   && ConversionRun::writeDefaults(batch.config + QStringLiteral("/Vidrax"),
                                                   ConversionRun::runSettings(batch.output, batch.temp) + extra)
                   && ConversionRun::convertAll(batch.home->path(), batch.config, batch.inputs,
                                                limitMs * int(batch.inputs.size()), batch.console);
    return batch.closed;
}

bool TestResultCheck::jobOf(const Batch &batch, const QString &result, QByteArray &lines)
{
    lines = ConversionRun::jobLines(batch.console, result);
    return batch.closed && lines.contains(" finished!");
}

TestResultCheck::Batch &TestResultCheck::shared(const QString &into, const QString &picture)
{
    Batch &run = batch(QStringLiteral("shared ") + into + QLatin1Char(' ') + picture);
    if (run.ran)
        return run;
    run.ran = true;
    const bool mkv = into == QLatin1String("mkv");
    Spoilers spoilers;
    bool added = addXvid(run);
    if (picture == QLatin1String("copy")) {
        added = added && addCopied(run, into, spoilers) && (!mkv || (addBluRay(run) && addProgramStreams(run, spoilers)));
    } else {
        added = added && addCues(run, into) && addLostStarts(run, into, spoilers) && addLabels(run, into, spoilers)
                && (!mkv || (addDivx(run) && addSwapped(run, spoilers) && addFast(run, spoilers) && addGap(run, spoilers)
                              && addWithoutAStream(run, spoilers)))
                && (mkv || addTexts(run, spoilers)) && addChapters(run, into, spoilers)
                && addAttachments(run, into, spoilers) && addTags(run, into, spoilers);
    }
    added = added && addPictures(run, into, picture, spoilers);
    QStringList settings = container(qPrintable(into)) + passthrough
                           + QStringList{QStringLiteral("MainTabModel/videoHandling=")
                                             + (picture == QLatin1String("copy") ? QStringLiteral("passthrough") : picture),
                                         x264OnePass, QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true")};
    // Every job of a re-encoding run writes a title of the user's.
    if (picture != QLatin1String("copy"))
        settings << QStringLiteral("GlobalDataModel/tagAdditionValue=Title <> ") + QLatin1String(userTitle)
                 << QStringLiteral("GlobalDataModel/clearContainerTagsOnSourceChange=false");
    for (auto tool = spoilers.cbegin(); added && tool != spoilers.cend(); ++tool) {
        // mkvmerge's and ffmpeg's final muxes of the re-encoding runs are
        // spoilt only as the final mux: the program's identifications,
        // extractions and decodings run as they are. Into mkv ffmpeg makes
        // no final mux: a row that spoils one of its other calls names it.
        QByteArray gate;
        if (tool.key() == QLatin1String("ffmpeg") && !mkv)
            gate = "*-disposition:a:0*";
        else if (tool.key() == QLatin1String("mkvmerge") && picture != QLatin1String("copy"))
            gate = "*' -o '*|*--output*";
        const QString wrapper = run.path(tool.key());
        added = writeTool(wrapper, rowWrapper(QFile::encodeName(QStandardPaths::findExecutable(tool.key())), gate, tool.value()));
        settings << QStringLiteral("GlobalDataModel/") + tool.key() + QLatin1Char('=') + wrapper;
    }
    if (added)
        runBatch(run, settings, 180000);
    return run;
}

QString TestResultCheck::markerShift(const QString &input, const QString &output, int expected, int tolerance)
{
    QString problem;
    const QVector<SyncMarkers::Marker> in = SyncMarkers::read(readable(input), 0, &problem);
    const QVector<SyncMarkers::Marker> out = SyncMarkers::read(output, 0, &problem);
    if (in.isEmpty() || in.size() != out.size())
        return QStringLiteral("%1 markers in the input, %2 in the result %3").arg(in.size()).arg(out.size()).arg(problem);
    QStringList off;
    for (int i = 0; i < in.size(); ++i) {
        const long shift = std::lround((out.at(i).sync() - in.at(i).sync()) * 1000);
        if (std::abs(shift - expected) > tolerance)
            off << QStringLiteral("marker %1: %2 ms").arg(i + 1).arg(shift);
    }
    return off.join(QStringLiteral(", "));
}

// MPEG-4 ASP with B-frames keeps its pictures a frame behind their times in
// an AVI: the check measures that the same in every window and the result
// ends in sync with the input as ffmpeg plays it, never failed for a drift.
bool TestResultCheck::addDivx(Batch &run)
{
    return addInput(run,
                    TestMedia::makeClip(QStringLiteral("resultcheck-divx.avi"),
                                        markedRecipe(QStringLiteral("320x240"), 12, 44100)
                                            + QStringList{"-c:v", "mpeg4", "-vtag", "DX50", "-bf", "2", "-q:v", "4",
                                                          "-c:a", "libmp3lame", "-q:a", "4"}),
                    QStringLiteral("divx.avi"));
}

void TestResultCheck::divxAviConvertsInSync()
{
    Batch &run = shared(QStringLiteral("mkv"), QStringLiteral("x264"));
    const QString input = run.path(QStringLiteral("divx.avi"));
    const QString result = QDir(run.output).filePath(QStringLiteral("divx.mkv"));
    QByteArray lines;
    QVERIFY2(jobOf(run, result, lines) && QFileInfo::exists(result), run.console.constData());
    // Its first picture decodes a frame after its first packet: the first
    // mux places the sound against it already.
    QVERIFY2(!lines.contains("out of sync") && !lines.contains("WARNING") && !lines.contains("Muxing again"),
             lines.constData());
    const QString off = markerShift(input, result, 0);
    QVERIFY2(off.isEmpty(), qPrintable(off + QLatin1Char('\n') + QString::fromUtf8(lines)));
}

void TestResultCheck::xvidAviMuxesInSyncAtOnce_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("videoHandling"); // x264, or the picture passed through
    QTest::newRow("re-encoded into mkv") << "mkv" << "x264";
    QTest::newRow("re-encoded into mp4") << "mp4" << "x264";
    QTest::newRow("passed through into mkv") << "mkv" << "copy";
    // mp4 takes no FourCC for the copied picture: ffmpeg writes it as mp4v.
    QTest::newRow("passed through into mp4") << "mp4" << "copy";
}

bool TestResultCheck::addXvid(Batch &run)
{
    return addInput(run,
                    TestMedia::makeClip(QStringLiteral("resultcheck-xvid.avi"),
                                        markedRecipe(QStringLiteral("320x180"), 6, 22050)
                                            + QStringList{"-c:v", "mpeg4", "-vtag", "XVID", "-bf", "2", "-c:a",
                                                          "libmp3lame", "-ac", "1"}),
                    QStringLiteral("xvid.avi"));
}

// As ffmpeg writes MPEG-4 ASP with two B-frames and MP3 at 22.05 kHz into an
// AVI, its first picture decodes two frames after its first packet's time;
// mencoder decoding it, and mkvmerge copying it, start the new picture with
// it. The sound passed through is placed against that picture in the first
// mux already, which the check then leaves alone.
void TestResultCheck::xvidAviMuxesInSyncAtOnce()
{
    QFETCH(QString, target);
    QFETCH(QString, videoHandling);
    Batch &run = shared(target, videoHandling);
    const QString input = run.path(QStringLiteral("xvid.avi"));
    const QString result = QDir(run.output).filePath(QStringLiteral("xvid.") + target);
    QByteArray lines;
    QVERIFY2(jobOf(run, result, lines) && QFileInfo::exists(result), run.console.constData());
    QVERIFY2(!lines.contains("Muxing again") && !lines.contains("WARNING"), lines.constData());
    const QString off = markerShift(input, result, 0);
    QVERIFY2(off.isEmpty(), qPrintable(off + QLatin1Char('\n') + QString::fromUtf8(lines)));
}

void TestResultCheck::aResultWithoutAStreamFails_data()
{
    QTest::addColumn<QString>("kind"); // of the input
    QTest::addColumn<bool>("wrongMuxer");
    // The program may not convert AV1 (its analysis may not see the
    // picture): then its job fails naming it, else the result holds it.
    QTest::newRow("AV1 and Opus in WebM into mkv") << "av1" << false;
    // A muxer made wrong on purpose through its tool path drops the
    // picture it is given.
    QTest::newRow("a muxer that drops the picture") << "h264" << true;
}

// Both rows convert in the run of the other re-encodings into mkv: clip1
// the AV1 input, clip2 the one whose final mux the wrapper on that run's
// mkvmerge path spoils.
bool TestResultCheck::addWithoutAStream(Batch &run, Spoilers &spoilers)
{
    // It takes no picture from the file it is told to take one from.
    spoilers[QStringLiteral("mkvmerge")] << qMakePair(
        QByteArray("clip2"), QByteArray("n=$#; skip=0\nfor a in \"$@\"; do if [ $skip = 1 ]; "
                                        "then skip=0; continue; fi; if [ \"$a\" = \"-d\" ]; "
                                        "then set -- \"$@\" -D; skip=1; continue; fi; set -- "
                                        "\"$@\" \"$a\"; done\nshift $n\n"));
    return addInput(run, markedClip(QStringLiteral("resultcheck-av1.webm")), QStringLiteral("clip1.webm"))
           && addInput(run, markedClip(QStringLiteral("resultcheck-h264.mkv")), QStringLiteral("clip2.mkv"));
}

void TestResultCheck::aResultWithoutAStreamFails()
{
    QFETCH(QString, kind);
    QFETCH(bool, wrongMuxer);
    const bool av1 = kind == QLatin1String("av1");
    Batch &run = shared(QStringLiteral("mkv"), QStringLiteral("x264"));
    QVERIFY(av1 != wrongMuxer);
    const QString stem = av1 ? QStringLiteral("clip1") : QStringLiteral("clip2");
    const QString input = run.path(stem + (av1 ? QStringLiteral(".webm") : QStringLiteral(".mkv")));
    const QString result = QDir(run.output).filePath(stem + QStringLiteral(".mkv"));
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    if (finished && av1) {
        // Converted: the picture is there, in sync.
        const auto probe = InputComparison::read(result);
        QVERIFY2(!probe.ofType(QStringLiteral("video")).isEmpty(), lines.constData());
        const QString off = markerShift(input, result, 0);
        QVERIFY2(off.isEmpty(), qPrintable(off));
        return;
    }
    QVERIFY2(!finished && !lines.isEmpty(), run.console.constData());
    const QByteArray named = av1 ? "lacks the video (av1) the job was to carry" : "lacks the video (h264) the job was to carry";
    QVERIFY2(lines.contains(named), lines.constData());
    QVERIFY2(lines.contains(" ended in state CRASHED."), lines.constData());
    QVERIFY(!QFileInfo::exists(result));
}

namespace {

const struct
{
    const char *tag;
    const char *source;
    const char *target;
} cueRows[] = {
    // As phones write it: AAC primed ahead of the picture, which the result
    // starts that much later, its subtitle with it.
    {"mp4 with a timed-text subtitle into mkv", "mp4", "mkv"},
    {"mp4 with a timed-text subtitle into mp4", "mp4", "mp4"},
    // Matroska holds the primed AAC at zero and the picture 21 ms later: the
    // subtitle taken out of it carries that lead already.
    {"Matroska with an SRT into mp4", "mkv", "mp4"},
    {"Matroska with an SRT into mkv", "mkv", "mkv"},
};

} // namespace

void TestResultCheck::subtitleKeepsItsCue_data()
{
    QTest::addColumn<int>("row"); // in cueRows
    for (int i = 0; i < int(std::size(cueRows)); ++i)
        QTest::newRow(cueRows[i].tag) << i;
}

namespace {

QString cueInput(int row)
{
    return QStringLiteral("phone%1.").arg(row + 1) + QLatin1String(cueRows[row].source);
}

} // namespace

bool TestResultCheck::addCues(Batch &run, const QString &into)
{
    bool added = true;
    for (int i = 0; added && i < int(std::size(cueRows)); ++i) {
        if (into != QLatin1String(cueRows[i].target))
            continue;
        added = addInput(run, markedClip(QStringLiteral("resultcheck-subtitled.") + QLatin1String(cueRows[i].source)),
                         cueInput(i));
    }
    return added;
}

void TestResultCheck::subtitleKeepsItsCue()
{
    QFETCH(int, row);
    const QString target = QLatin1String(cueRows[row].target);
    Batch &run = shared(target, QStringLiteral("x264"));
    const QString input = run.path(cueInput(row));
    const QString result = QDir(run.output).filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.') + target);
    QByteArray lines;
    QVERIFY2(jobOf(run, result, lines) && QFileInfo::exists(result), run.console.constData());
    const double in = firstCue(readable(input));
    const double out = firstCue(result);
    QVERIFY2(!std::isnan(in) && !std::isnan(out), lines.constData());
    QVERIFY2(std::abs(out - in) <= 0.008, qPrintable(QStringLiteral("the first cue shows %1 s after the picture, in "
                                                                   "the input %2 s")
                                                         .arg(out)
                                                         .arg(in)));
    const QString off = markerShift(input, result, 0);
    QVERIFY2(off.isEmpty(), qPrintable(off));
}

// A muxer made wrong on purpose through its tool path puts the sound 400 ms
// late in its first run; the check finds it and the job muxes again, which
// the muxer holds until the test has moved a file of the user's onto the
// result's name. The user's file stays as it is, and the result muxed again
// goes beside it, in sync by its markers.
void TestResultCheck::aFileMovedOntoTheResultWhileItIsMuxedAgainStays()
{
    const QString clip = markedClip(QStringLiteral("resultcheck-h264-6s.mkv"));
    const QString muxer = folderPath(QStringLiteral("mkvmerge"));
    const QString go = folderPath(QStringLiteral("go"));
    QVERIFY(LateMuxer::write(muxer, go));
    Run run;
    QVERIFY(prepare(run, clip, QStringLiteral("clip.mkv"),
                    container("mkv")
                        + QStringList{QStringLiteral("MainTabModel/audioHandling=auto add (all)"),
                                      QStringLiteral("x264Model/encodingTyp=constant rate factor (1-pass)"),
                                      QStringLiteral("GlobalDataModel/mkvmerge=") + muxer}));
    // A tool path of its own stands in the known tools as the saved
    // defaults set it.
    QVERIFY(KnownTools::copyInto(run.config));
    RunningProgram vidrax(folder().path());
    QVERIFY(vidrax.start({QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), run.input}));
    QVERIFY2(QTest::qWaitFor([&] { return LateMuxer::secondRunBegun(run.temp); }, TestTimeouts::ms(180000)),
             vidrax.console().constData());
    const QString result = QDir(run.output).filePath(QStringLiteral("clip.mkv"));
    QVERIFY2(QFileInfo::exists(result), vidrax.console().constData());
    const QByteArray users = "the user's own file, moved here while the job ran";
    const QString usersFile = folderPath(QStringLiteral("mine.mkv"));
    QVERIFY(ProgramRun::writeFile(usersFile, users));
    QVERIFY(std::rename(QFile::encodeName(usersFile).constData(), QFile::encodeName(result).constData()) == 0);
    QVERIFY(ProgramRun::writeFile(go, ""));
    QVERIFY(vidrax.waitForEnd(TestTimeouts::ms(180000)));
    run.console = vidrax.console();
    QVERIFY2(run.console.contains("Muxing again") && run.console.contains("is there now and is no file of job"),
             run.console.constData());
    QFile moved(result);
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), users);
    const QString beside = QDir(run.output).filePath(QStringLiteral("clip_new.mkv"));
    QVERIFY2(QFileInfo::exists(beside), qPrintable(QDir(run.output).entryList().join(QLatin1Char(' '))));
    const QString off = markerShift(run.input, beside, 0);
    QVERIFY2(off.isEmpty(), qPrintable(off + QLatin1Char('\n') + QString::fromUtf8(run.console)));
}

// A Blu-ray-style film as a user remuxes it: H.264, lossless TrueHD 5.1, an
// AC-3 commentary, a PGS subtitle and chapters, every stream copied into
// mkv. TrueHD's packets are many and their payloads repeat (each beep, each
// stretch of silence): placed by packets alone, a window may land seconds
// away. The result is in sync at every marker and must be kept.
bool TestResultCheck::addBluRay(Batch &run)
{
    const QString subtitle = TestMedia::pgsSubtitle(320, 180, {{1.0, 1.8}, {6.2, 6.8}, {15.0, 16.0}});
    const QString chapters = TestMedia::auxiliaryFile(
        QStringLiteral("resultcheck-chapters.txt"),
        ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=10000\ntitle=Opening\n[CHAPTER]\nTIMEBASE=1/1000\n"
        "START=10000\nEND=20000\ntitle=Closing\n");
    return !subtitle.isEmpty() && !chapters.isEmpty()
           && addInput(run,
                       TestMedia::makeClip(
                           QStringLiteral("resultcheck-bluray.mkv"),
                           markedRecipe(QStringLiteral("320x180"), 20, 48000)
                               + QStringList{"-f", "lavfi", "-i", SyncMarkers::speechLike(48000, 20), "-i", subtitle, "-i",
                                             chapters, "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s",
                                             "-map_chapters", "4", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
                                             "yuv420p", "-c:a:0", "truehd", "-ac:a:0", "6", "-strict", "-2", "-c:a:1",
                                             "ac3", "-b:a:1", "96k", "-c:s", "copy", "-metadata:s:a:0", "language=eng",
                                             "-metadata:s:a:1", "language=eng", "-metadata:s:a:1", "title=Commentary"}),
                       QStringLiteral("film.mkv"));
}

void TestResultCheck::bluRayRemuxIsKept()
{
    Batch &run = shared(QStringLiteral("mkv"), QStringLiteral("copy"));
    const QString input = run.path(QStringLiteral("film.mkv"));
    const QString result = QDir(run.output).filePath(QStringLiteral("film.mkv"));
    QByteArray lines;
    QVERIFY2(jobOf(run, result, lines) && QFileInfo::exists(result), run.console.constData());
    QVERIFY2(!lines.contains("out of sync") && !lines.contains("Muxing again"), lines.constData());
    const QJsonObject probe = TestMedia::probe(result);
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("audio")), QStringList({"truehd:eng", "ac3:eng"}));
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("subtitle")).size(), 1);
    const QString off = markerShift(input, result, 0);
    QVERIFY2(off.isEmpty(), qPrintable(off + QLatin1Char('\n') + QString::fromUtf8(lines)));
}

namespace {

const struct
{
    const char *tag;
    const char *target;
    bool spoilt;
} lostStartRows[] = {
    {"x264 drops 12 frames, into mkv", "mkv", true},
    {"x264 drops 12 frames, into mp4", "mp4", true},
    // The same job with the real encoder: whole, and kept.
    {"x264 whole, into mkv", "mkv", false},
};

} // namespace

void TestResultCheck::aPictureThatLostItsStartFails_data()
{
    QTest::addColumn<int>("row"); // in lostStartRows
    for (int i = 0; i < int(std::size(lostStartRows)); ++i)
        QTest::newRow(lostStartRows[i].tag) << i;
}

// An encoder that skips the first 12 frames (x264's own --seek, slipped in
// by a wrapper on the program's tool path): the picture starts half a
// second into the source's, the sound in its place. Moving the sound would
// finish a result without its first half second; it fails instead. The
// wrapper hands the calls of every other job to the real x264 as they are.
namespace {

QByteArray lostStem(int row)
{
    return QByteArray("lost") + QByteArray::number(row + 1);
}

} // namespace

bool TestResultCheck::addLostStarts(Batch &run, const QString &into, Spoilers &spoilers)
{
    const QString clip = markedSixSeconds();
    for (int i = 0; i < int(std::size(lostStartRows)); ++i) {
        if (into != QLatin1String(lostStartRows[i].target))
            continue;
        if (!addInput(run, clip, QString::fromLatin1(lostStem(i) + ".mkv")))
            return false;
        if (lostStartRows[i].spoilt)
            spoilers[QStringLiteral("x264")] << qMakePair(
                lostStem(i), QByteArray("case \"$*\" in *--output*|*' -o '*) set -- --seek 12 \"$@\" ;; esac\n"));
    }
    return true;
}

void TestResultCheck::aPictureThatLostItsStartFails()
{
    QFETCH(int, row);
    const QString target = QLatin1String(lostStartRows[row].target);
    const bool spoilt = lostStartRows[row].spoilt;
    Batch &run = shared(target, QStringLiteral("x264"));
    const QString input = run.path(QString::fromLatin1(lostStem(row) + ".mkv"));
    const QString result = QDir(run.output).filePath(QString::fromLatin1(lostStem(row) + '.') + target);
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    if (!spoilt) {
        QVERIFY2(finished && QFileInfo::exists(result), run.console.constData());
        const QString off = markerShift(input, result, 0);
        QVERIFY2(off.isEmpty(), qPrintable(off));
        return;
    }
    QVERIFY2(!finished && !lines.isEmpty(), run.console.constData());
    QVERIFY2(lines.contains("later in the source's than the job asked: the pictures before are missing"),
             lines.constData());
    QVERIFY2(!lines.contains("Muxing again"), lines.constData());
    QVERIFY(!QFileInfo::exists(result));
}

void TestResultCheck::swappedTracksFail_data()
{
    QTest::addColumn<bool>("swapped");
    QTest::newRow("the final mux swaps the two sounds") << true;
    QTest::newRow("the final mux in the job's order") << false;
}

// Two sounds of their own (speech-like, beeps), each with its language: a
// final mux that writes them in the opposite order (a wrapper on the
// program's mkvmerge path reorders the tracks) fails, naming which track
// carries which; the same job muxed in its order is kept.
bool TestResultCheck::addSwapped(Batch &run, Spoilers &spoilers)
{
    const QString clip = twoSoundsClip(QStringLiteral("resultcheck-two-sounds.mkv"));
    // The video file first, then the two sounds' files as the program gives
    // them: the third file's track is written before the second's.
    spoilers[QStringLiteral("mkvmerge")] << qMakePair(QByteArray("two1"),
                                                      QByteArray("set -- \"$@\" --track-order 0:0,2:0,1:0\n"));
    return addInput(run, clip, QStringLiteral("two1.mkv")) && addInput(run, clip, QStringLiteral("two2.mkv"));
}

// two1 muxed swapped, two2 in its order.
void TestResultCheck::swappedTracksFail()
{
    QFETCH(bool, swapped);
    const QString stem = swapped ? QStringLiteral("two1") : QStringLiteral("two2");
    Batch &run = shared(QStringLiteral("mkv"), QStringLiteral("x264"));
    const QString result = QDir(run.output).filePath(stem + QStringLiteral(".mkv"));
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    if (!swapped) {
        QVERIFY2(finished && QFileInfo::exists(result), run.console.constData());
        QCOMPARE(ConversionRun::describe(TestMedia::probe(result), QStringLiteral("audio")),
                 QStringList({"flac:eng", "flac:ger"}));
        return;
    }
    QVERIFY2(!finished && !lines.isEmpty(), run.console.constData());
    QVERIFY2(lines.contains("its tracks are in another order than the job's: audio 1 carries the source's audio 2"),
             lines.constData());
    QVERIFY(!QFileInfo::exists(result));
}

namespace {

struct LabelRow
{
    const char *tag;
    QString into;
    // What a wrapper on the program's mkvmerge path does to the final mux's
    // arguments (a shell text over "$@"); empty: nothing.
    QByteArray rewrite;
    QString named; // in the job's lines; empty: the job finishes
};

QVector<LabelRow> labelRows()
{
    // The values of the first two of an option trade places.
    const QByteArray swap("first= second= prev=\nfor a in \"$@\"; do if [ \"$prev\" = OPTION ]; then "
                          "if [ -z \"$first\" ]; then first=$a; elif [ -z \"$second\" ]; then second=$a; fi; fi; "
                          "prev=$a; done\nn=0 prev=\nfor a in \"$@\"; do shift; was=$a\n"
                          "if [ \"$prev\" = OPTION ] && [ -n \"$second\" ]; then n=$((n+1)); "
                          "[ $n = 1 ] && a=$second; [ $n = 2 ] && a=$first; fi; prev=$was; set -- \"$@\" \"$a\"; done\n");
    return {
        {"the final mux swaps the languages", "mkv", QByteArray(swap).replace("OPTION", "--language"),
         "audio 1 is in the language \"ger\" where the job gave it \"en\""},
        {"the final mux swaps the names", "mkv", QByteArray(swap).replace("OPTION", "--track-name"),
         "audio 1 is named \"Speech\" where the job named it \"Beeps\""},
        // The picture's flag is the first: every one turned over.
        {"the final mux turns the default flags over", "mkv",
         "prev=\nfor a in \"$@\"; do shift; was=$a\nif [ \"$prev\" = --default-track ]; then "
         "case $a in *:yes) a=${a%yes}no ;; *:no) a=${a%no}yes ;; esac; fi; prev=$was; "
         "set -- \"$@\" \"$a\"; done\n",
         "audio 1 is not marked default where the job marked it so; audio 2 is marked default where the job did "
         "not mark it so"},
        {"the final mux as the job gives it", "mkv", QByteArray(), QString()},
        // ffmpeg's final mux into mp4.
        {"into mp4, the languages swapped", "mp4",
         "for a in \"$@\"; do shift; case $a in language=eng) a=language=ger ;; language=ger) "
         "a=language=eng ;; esac; set -- \"$@\" \"$a\"; done\n",
         "audio 1 is in the language \"ger\" where the job gave it \"eng\""},
        {"into mp4, the names left out", "mp4",
         "for a in \"$@\"; do shift; case $a in title=*|handler_name=*) a=${a%%=*}= ;; esac; "
         "set -- \"$@\" \"$a\"; done\n",
         "where the job named it \"Beeps\""},
        {"into mp4 as the job gives it", "mp4", QByteArray(), QString()},
    };
}

QByteArray labelStem(int row)
{
    return QByteArray("named") + QByteArray::number(row + 1);
}

} // namespace

void TestResultCheck::labelsAsTheJobGaveThem_data()
{
    QTest::addColumn<int>("row"); // in labelRows()
    const QVector<LabelRow> rows = labelRows();
    for (int i = 0; i < rows.size(); ++i)
        QTest::newRow(rows.at(i).tag) << i;
}

// Two sounds, each with its language and name: a final mux that writes
// the languages or the names on the other track, or turns the default
// flags over (the streams themselves in their order), fails naming the
// difference;
// the same job muxed as the program gives it is kept with its labels, in
// sync. Into mkv by mkvmerge, into mp4 by ffmpeg. Each input is named
// after its row.
bool TestResultCheck::addLabels(Batch &run, const QString &into, Spoilers &spoilers)
{
    const QString clip = twoSoundsClip(QStringLiteral("resultcheck-two-named-sounds.mkv"));
    const QVector<LabelRow> rows = labelRows();
    // mkvmerge's final mux into mkv, ffmpeg's into mp4.
    const QString tool = into == QLatin1String("mp4") ? QStringLiteral("ffmpeg") : QStringLiteral("mkvmerge");
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).into != into)
            continue;
        if (!addInput(run, clip, QString::fromLatin1(labelStem(i) + ".mkv")))
            return false;
        if (!rows.at(i).rewrite.isEmpty())
            spoilers[tool] << qMakePair(labelStem(i), rows.at(i).rewrite);
    }
    return true;
}

void TestResultCheck::labelsAsTheJobGaveThem()
{
    QFETCH(int, row);
    const QVector<LabelRow> rows = labelRows();
    const QString into = rows.at(row).into;
    const QString named = rows.at(row).named;
    const auto stem = labelStem;
    Batch &run = shared(into, QStringLiteral("x264"));
    const QString input = run.path(QString::fromLatin1(stem(row) + ".mkv"));
    const QString result = QDir(run.output).filePath(QString::fromLatin1(stem(row) + '.') + into);
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    if (named.isEmpty()) {
        QVERIFY2(finished && QFileInfo::exists(result), run.console.constData());
        const QList<QJsonObject> sounds = ConversionRun::streamsOf(TestMedia::probe(result), QStringLiteral("audio"));
        QStringList labels;
        for (const QJsonObject &sound : sounds) {
            const QJsonObject tags = sound.value(QStringLiteral("tags")).toObject();
            // mp4 names a track by its handler.
            const QString name = tags.value(QStringLiteral("title")).toString();
            labels << tags.value(QStringLiteral("language")).toString() + QLatin1Char(':')
                          + (name.isEmpty() ? tags.value(QStringLiteral("handler_name")).toString() : name)
                          + QLatin1Char(':')
                          + QString::number(sound.value(QStringLiteral("disposition")).toObject().value(
                              QStringLiteral("default")).toInt());
        }
        QCOMPARE(labels, QStringList({"eng:Beeps:1", "ger:Speech:0"}));
        QVERIFY2(markerShift(input, result, 0).isEmpty(), qPrintable(markerShift(input, result, 0)));
        QVERIFY2(!lines.contains("where the job"), lines.constData());
        return;
    }
    QVERIFY2(!finished && !lines.isEmpty(), run.console.constData());
    QVERIFY2(lines.contains(named.toUtf8()), lines.constData());
    QVERIFY(!QFileInfo::exists(result));
}

namespace {

const struct
{
    const char *tag;
    const char *maps; // what the step's ffmpeg takes of the input
    bool right;
} oneStepRows[] = {
    {"the step leaves the sound out", "-map 0:v:0", false},
    {"the step copies picture and sound", "-map 0:v:0 -map 0:a:0", true},
};

// The result the one-step job of row i writes into the output folder.
QString oneStepResult(const QString &output, int i)
{
    return QDir(output).filePath(QStringLiteral("onestep%1.mkv").arg(i + 1));
}

} // namespace

void TestResultCheck::aStepThatWritesTheResultWithoutItsSound_data()
{
    QTest::addColumn<int>("row"); // in oneStepRows
    for (int i = 0; i < int(std::size(oneStepRows)); ++i)
        QTest::newRow(oneStepRows[i].tag) << i;
}

// A saved queue's job of one step, an ffmpeg call that writes the job's
// result itself (no muxing step follows), its record saying it carries the
// input's picture and sound: run by the real program, a result without
// the sound fails the job naming what it lacks; the same step keeping the
// sound finishes, in sync by its markers. Both rows' jobs (H1, H2) are in
// one saved queue, which starts beside the job of the resized picture row.
void TestResultCheck::aStepThatWritesTheResultWithoutItsSound()
{
    QFETCH(int, row);
    const bool right = oneStepRows[row].right;
    const QString job = QStringLiteral("H%1").arg(row + 1);
    // The saved jobs run in the queue of the resized picture row, whose
    // input is added as the program starts.
    Batch &run = pictureRun(QStringLiteral("resized"));
    const QString input = run.path(QStringLiteral("clip.mkv"));
    QVERIFY2(run.closed, run.console.constData());
    const QString result = oneStepResult(run.output, row);
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    if (right) {
        QVERIFY2(finished && run.console.contains("Job " + job.toUtf8() + " finished!"), run.console.constData());
        const QString off = markerShift(input, result, 0);
        QVERIFY2(off.isEmpty(), qPrintable(off + QLatin1Char('\n') + QString::fromUtf8(lines)));
        return;
    }
    QVERIFY2(lines.contains("lacks 1 of the 1 audio track(s) the job was to carry"), run.console.constData());
    QVERIFY2(run.console.contains("Job " + job.toUtf8() + " ended in state CRASHED."), run.console.constData());
    QVERIFY(!QFileInfo::exists(result));
}

void TestResultCheck::vp8WithoutSound_data()
{
    QTest::addColumn<bool>("stretched");
    QTest::newRow("the final mux stretches the picture by 7.5 %") << true;
    QTest::newRow("the real VP8 path") << false;
}

// A picture without sound encoded by vpxenc into WebM: nothing to place it
// against but its source. A final mux that shows every picture 7.5 % longer
// (a wrapper on the program's mkvmerge path gives the picture's file a
// linear stretch) fails the job naming the lengths; the real tools' result
// lasts as its source and is kept.
void TestResultCheck::vp8WithoutSound()
{
    QFETCH(bool, stretched);
    // Both rows convert in one run: silent1 stretched, silent2 as it is.
    const QString stem = stretched ? QStringLiteral("silent1") : QStringLiteral("silent2");
    Batch &run = batch(QStringLiteral("vp8"));
    if (!run.ran) {
        const QString clip = markedClip(QStringLiteral("resultcheck-silent.mkv"));
        QVERIFY(addInput(run, clip, QStringLiteral("silent1.mkv")) && addInput(run, clip, QStringLiteral("silent2.mkv")));
        const QString muxer = run.path(QStringLiteral("mkvmerge"));
        QVERIFY(writeTool(muxer, rowWrapper(QStandardPaths::findExecutable(QStringLiteral("mkvmerge")).toUtf8(), QByteArray(),
                                            {qMakePair(QByteArray("silent1"),
                                                       QByteArray("c=$#; for a in \"$@\"; do case \"$a\" in *.vp8|*.ivf) "
                                                                  "set -- \"$@\" --sync 0:0,43/40 \"$a\";; *) set -- "
                                                                  "\"$@\" \"$a\";; esac; done; shift $c\n"))})));
        runBatch(run,
                 container("webm") + vp8OnePass
                     + QStringList{QStringLiteral("MainTabModel/videoHandling=VP8/9"),
                                   QStringLiteral("GlobalDataModel/mkvmerge=") + muxer},
                 180000);
    }
    const QString result = QDir(run.output).filePath(stem + QStringLiteral(".webm"));
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    if (!stretched) {
        QVERIFY2(finished && QFileInfo::exists(result), run.console.constData());
        const auto probe = InputComparison::read(result);
        QVERIFY2(!probe.ofType(QStringLiteral("video")).isEmpty(), lines.constData());
        QVERIFY2(std::abs(probe.duration - 4.0) < 0.1, lines.constData());
        return;
    }
    QVERIFY2(!finished && !lines.isEmpty(), run.console.constData());
    QVERIFY2(lines.contains("its picture lasts 4.2")
                 && lines.contains("where the job was to make 4.00 s of its source: its pictures are shown too slowly"),
             lines.constData());
    QVERIFY(!QFileInfo::exists(result));
}

namespace {

const struct
{
    const char *tag;
    const char *into;
    bool reencoded; // a wrapper on the final muxer's path codes the copied sound anew
    const char *named;
    bool subtitled; // the source carries an ASS subtitle, passed through; the wrapper makes it SubRip
} copiedRows[] = {
    {"into mkv, the sound coded anew by the muxer", "mkv", true, "audio 1 is AC-3 where the job copied AAC", false},
    {"into mkv, copied", "mkv", false, "", true},
    {"into mp4, the sound coded anew by the muxer", "mp4", true, "audio 1 is AC-3 where the job copied AAC", false},
    {"into mp4, copied", "mp4", false, "", false},
    {"into mkv, the subtitle made SubRip by the muxer", "mkv", true, "subtitle 1 is SubRip where the job copied ASS", true},
};

QByteArray copiedStem(int row)
{
    return QByteArray("copied") + QByteArray::number(row + 1);
}

} // namespace

void TestResultCheck::copiedStreamsKeepTheirCodec_data()
{
    QTest::addColumn<int>("row"); // in copiedRows
    for (int i = 0; i < int(std::size(copiedRows)); ++i)
        QTest::newRow(copiedRows[i].tag) << i;
}

// Picture and sound passed through: every step copies them, so the result
// holds the source's codecs. A final mux that codes the sound anew (a
// wrapper on the program's mkvmerge path turns the sound file it is given
// into AC-3; on its ffmpeg path the final mux's copy becomes an AC-3
// encode) fails the job naming the codecs; the job as the program gives it
// is kept, in sync by its markers.
bool TestResultCheck::addCopied(Batch &run, const QString &into, Spoilers &spoilers)
{
    const bool mp4 = into == QLatin1String("mp4");
    // The final mux: mkvmerge's into mkv, ffmpeg's into mp4.
    const QString tool = mp4 ? QStringLiteral("ffmpeg") : QStringLiteral("mkvmerge");
    const QByteArray ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).toUtf8();
    for (int i = 0; i < int(std::size(copiedRows)); ++i) {
        if (into != QLatin1String(copiedRows[i].into))
            continue;
        QString clip = markedClip(QStringLiteral("resultcheck-aac.mkv"));
        if (copiedRows[i].subtitled)
            clip = markedClip(QStringLiteral("resultcheck-aac-ass.mkv"));
        if (!addInput(run, clip, QString::fromLatin1(copiedStem(i) + ".mkv")))
            return false;
        if (!copiedRows[i].reencoded)
            continue;
        if (copiedRows[i].subtitled) {
            // The ASS it is given made SubRip, beside the sound file in
            // the job's folder.
            spoilers[tool] << qMakePair(copiedStem(i), "c=$#; for a in \"$@\"; do case \"$a\" in *.mka) d=${a%/*};; *.ass) " + ffmpeg
                                               + " -v error -y -i \"$a\" \"$d/s.srt\" || exit 2; a=\"$d/s.srt\";; "
                                                 "esac; set -- \"$@\" \"$a\"; done; shift $c\n");
        } else if (mp4) {
            spoilers[tool] << qMakePair(copiedStem(i), QByteArray("for a in \"$@\"; do shift; [ \"$a\" = copy ] && [ \"$prev\" = "
                                                      "-acodec ] && a=ac3; prev=$a; set -- \"$@\" \"$a\"; done\n"));
        } else {
            spoilers[tool] << qMakePair(copiedStem(i), "c=$#; for a in \"$@\"; do case \"$a\" in *.mka) " + ffmpeg
                                               + " -v error -y -i \"$a\" -c:a ac3 \"$a.ac3.mka\" || exit 2; "
                                                 "a=\"$a.ac3.mka\";; esac; set -- \"$@\" \"$a\"; done; shift $c\n");
        }
    }
    return true;
}

void TestResultCheck::copiedStreamsKeepTheirCodec()
{
    QFETCH(int, row);
    const QString into = QLatin1String(copiedRows[row].into);
    const bool subtitled = copiedRows[row].subtitled;
    const QString named = QLatin1String(copiedRows[row].named);
    const auto stem = copiedStem;
    Batch &run = shared(into, QStringLiteral("copy"));
    const QString input = run.path(QString::fromLatin1(stem(row) + ".mkv"));
    const QString result = QDir(run.output).filePath(QString::fromLatin1(stem(row) + '.') + into);
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    if (named.isEmpty()) {
        QVERIFY2(finished && QFileInfo::exists(result), run.console.constData());
        const QJsonObject probe = TestMedia::probe(result);
        QCOMPARE(ConversionRun::describe(probe, QStringLiteral("audio")).value(0).section(':', 0, 0), QStringLiteral("aac"));
        if (subtitled)
            QCOMPARE(ConversionRun::describe(probe, QStringLiteral("subtitle")).value(0).section(':', 0, 0),
                     QStringLiteral("ass"));
        const QString off = markerShift(input, result, 0);
        QVERIFY2(off.isEmpty(), qPrintable(off));
        return;
    }
    QVERIFY2(!finished && !lines.isEmpty(), run.console.constData());
    QVERIFY2(lines.contains(named.toUtf8()), lines.constData());
    QVERIFY(!QFileInfo::exists(result));
}

void TestResultCheck::copiedOutOfAProgramStream_data()
{
    QTest::addColumn<bool>("reencoded"); // a wrapper on the final muxer's path codes the dumped sound anew
    QTest::newRow("the sound coded anew by the muxer") << true;
    QTest::newRow("copied") << false;
}

// An MPEG program stream passed through into mkv: mplayer dumps its one
// picture and its one sound, mkvmerge muxes the dumps. A reader numbers
// such a file's streams as it comes upon them, yet the one stream of its
// kind is known by its kind: the result's codecs are the source's, and a
// final mux that codes the sound anew (a wrapper on the program's mkvmerge
// path turns the MP2 dump into AC-3) fails the job naming them.
namespace {

QString programStreamClip()
{
    return markedClip(QStringLiteral("resultcheck-program.mpg"));
}

} // namespace

// Both rows convert in the run of the other copies into mkv: program1
// as it is, program2 with the wrapper on that run's mkvmerge path turning
// its MP2 dump into AC-3.
bool TestResultCheck::addProgramStreams(Batch &run, Spoilers &spoilers)
{
    const QByteArray ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).toUtf8();
    spoilers[QStringLiteral("mkvmerge")] << qMakePair(
        QByteArray("program2"), "c=$#; for a in \"$@\"; do case \"$a\" in *.mp2) " + ffmpeg
                                    + " -v error -y -i \"$a\" -c:a ac3 \"$a.ac3\" || exit 2; a=\"$a.ac3\";; "
                                      "esac; set -- \"$@\" \"$a\"; done; shift $c\n");
    const QString clip = programStreamClip();
    return addInput(run, clip, QStringLiteral("program1.mpg")) && addInput(run, clip, QStringLiteral("program2.mpg"));
}

void TestResultCheck::copiedOutOfAProgramStream()
{
    QFETCH(bool, reencoded);
    Batch &run = shared(QStringLiteral("mkv"), QStringLiteral("copy"));
    const QString stem = reencoded ? QStringLiteral("program2") : QStringLiteral("program1");
    // The job's one result, whatever name it chose.
    const QStringList results = QDir(run.output).entryList({stem + QStringLiteral("*.mkv")}, QDir::Files);
    if (reencoded) {
        QByteArray lines;
        const QByteArray started = " started: " + QDir(run.output).filePath(stem).toUtf8();
        for (const QByteArray &line : run.console.split('\n')) {
            if (line.startsWith("Job ") && line.contains(started))
                lines = ConversionRun::jobLines(run.console, QString::fromUtf8(line.mid(line.indexOf(" started: ") + 10)));
        }
        QVERIFY2(!lines.isEmpty() && !lines.contains(" finished!"), run.console.constData());
        QVERIFY2(lines.contains("audio 1 is AC-3 where the job copied MP2"), lines.constData());
        QVERIFY2(results.isEmpty(), qPrintable(results.join(QLatin1Char(' '))));
        return;
    }
    const QString input = run.path(stem + QStringLiteral(".mpg"));
    QVERIFY2(results.size() == 1, qPrintable(results.join(QLatin1Char(' ')) + QString::fromUtf8(run.console)));
    const QString result = QDir(run.output).filePath(results.first());
    QByteArray lines;
    QVERIFY2(jobOf(run, result, lines), run.console.constData());
    const QJsonObject probe = TestMedia::probe(result);
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("audio")).value(0).section(':', 0, 0), QStringLiteral("mp2"));
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("video")).value(0).section(':', 0, 0),
             QStringLiteral("mpeg2video"));
    const QString off = markerShift(input, result, 0);
    QVERIFY2(off.isEmpty(), qPrintable(off));
}

namespace {

const struct
{
    const char *tag;
    const char *videoHandling;
    const char *audioCodec;
    int cut; // ms a wrapper on the final mux's ffmpeg path cuts off the sound's start
} flacRows[] = {
    {"Xvid", "Xvid", "flac", 0},
    {"x264", "x264", "flac", 0},
    {"Xvid, MP3", "Xvid", "libmp3lame", 0},
    {"x264, MP3", "x264", "libmp3lame", 0},
    {"x264, MP3 200 ms early", "x264", "libmp3lame", 200},
};

} // namespace

void TestResultCheck::flacPassedIntoAvi_data()
{
    QTest::addColumn<int>("row"); // in flacRows
    for (int i = 0; i < int(std::size(flacRows)); ++i)
        QTest::newRow(flacRows[i].tag) << i;
}

// FLAC passed through into avi, with the picture Xvid or x264 encodes:
// mencoder copied it with a header of no rate (ffmpeg read its 4 s as
// 1.7 s and the job failed), ffmpeg with a chunk per sample (the check's
// decoding gave up on the empty ones, the result went unchecked). The
// result holds the whole sound, is checked, and keeps the markers within
// the frame that ffmpeg shows an AVI's B-frame pictures late.
// MP3 passed through: ffmpeg shows the B-frame pictures two frames late
// and the sound with its encoder's delay, about 60 ms early in all, where
// mplayer, counting the frames, shows them in sync. Players differing
// prove nothing: the job finishes with a warning saying so, and nothing is
// muxed again. Sound a wrapper cuts 200 ms off the start of is early for
// both: it fails at once, as no call can delay a sound in an AVI.
// The rows of an encoder convert in one run.
void TestResultCheck::flacPassedIntoAvi()
{
    QFETCH(int, row);
    const QString videoHandling = QLatin1String(flacRows[row].videoHandling);
    const QString audioCodec = QLatin1String(flacRows[row].audioCodec);
    const int cut = flacRows[row].cut;
    const auto stem = [](int i) { return QByteArray("lossless") + QByteArray::number(i + 1); };
    Batch &run = batch(QStringLiteral("avi ") + videoHandling);
    if (!run.ran) {
        const QByteArray real = QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).toUtf8();
        QList<QPair<QByteArray, QByteArray>> cutters;
        for (int i = 0; i < int(std::size(flacRows)); ++i) {
            if (videoHandling != QLatin1String(flacRows[i].videoHandling))
                continue;
            const int seconds = flacRows[i].cut > 0 ? 6 : 4;
            const QString clip = markedClip(
                QStringLiteral("resultcheck-%1-%2.mkv").arg(QLatin1String(flacRows[i].audioCodec)).arg(seconds));
            QVERIFY(addInput(run, clip, QString::fromLatin1(stem(i) + ".mkv")));
            // The final mux reads the sound as a file of its own: the
            // wrapper hands it a copy without its start.
            if (flacRows[i].cut > 0)
                cutters << qMakePair(stem(i), "c=$#; prev=; for a in \"$@\"; do case \"$prev:$a\" in -i:*.mp3) " + real
                                                  + " -v error -y -i \"$a\" -ss " + QByteArray::number(flacRows[i].cut / 1000.0)
                                                  + " -c:a libmp3lame \"$a.cut.mp3\" || exit 2; a=\"$a.cut.mp3\";; esac; "
                                                    "prev=$a; set -- \"$@\" \"$a\"; done; shift $c\n");
        }
        QStringList settings = container("avi") + passthrough
                               + QStringList{QStringLiteral("MainTabModel/videoHandling=") + videoHandling,
                                             videoHandling == QLatin1String("Xvid") ? xvidOnePass : x264OnePass};
        if (!cutters.isEmpty()) {
            const QString wrapper = run.path(QStringLiteral("ffmpeg"));
            QVERIFY(writeTool(wrapper, rowWrapper(real, "*.avi", cutters)));
            settings << QStringLiteral("GlobalDataModel/ffmpeg=") + wrapper;
        }
        runBatch(run, settings, 180000);
    }
    const QString input = run.path(QString::fromLatin1(stem(row) + ".mkv"));
    const QString result = QDir(run.output).filePath(QString::fromLatin1(stem(row) + ".avi"));
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    if (cut > 0) {
        QVERIFY2(!finished && lines.contains("is out of sync: audio 1 starts 2") && lines.contains("ms early")
                     && lines.contains("an AVI keeps no delay before its sound") && !lines.contains("Muxing again"),
                 run.console.constData());
        QVERIFY(!QFileInfo::exists(result));
        return;
    }
    QVERIFY2(finished && QFileInfo::exists(result), run.console.constData());
    if (audioCodec == QLatin1String("libmp3lame")) {
        QVERIFY2(lines.contains("players differ on where it shows") && !lines.contains("Muxing again")
                     && !lines.contains("out of sync"),
                 lines.constData());
        const QString off = markerShift(input, result, -60, 30);
        QVERIFY2(off.isEmpty(), qPrintable(off + QLatin1Char('\n') + QString::fromUtf8(lines)));
        return;
    }
    QVERIFY2(!lines.contains("not checked") && !lines.contains("could not be checked"), lines.constData());
    const auto audio = ConversionRun::streamsOf(TestMedia::probe(result), QStringLiteral("audio"));
    QCOMPARE(audio.size(), 1);
    QCOMPARE(audio.first().value(QStringLiteral("codec_name")).toString(), QStringLiteral("flac"));
    const double seconds = audio.first().value(QStringLiteral("duration")).toString().toDouble();
    // ffmpeg counts each chunk as a whole frame of 96 ms, the last one too.
    QVERIFY2(seconds > 3.9 && seconds < 4.3, qPrintable(QString::number(seconds)));
    // A chunk per sample made 4 s of it 4.8 MB.
    QVERIFY2(QFileInfo(result).size() < 2000000, qPrintable(QString::number(QFileInfo(result).size())));
    const QString off = markerShift(input, result, -20, 25);
    QVERIFY2(off.isEmpty(), qPrintable(off + QLatin1Char('\n') + QString::fromUtf8(lines)));
}

namespace {

const struct
{
    const char *tag;
    int channels;        // of the input's sound
    bool asked;          // the job mixes to mono and resamples to 24 kHz
    const char *spoilt;  // an option of the sound's encode whose value a wrapper on ffmpeg's path sets, or none
    const char *value;   // its value; for the option "recode", the encoder that codes the encode's output anew
    const char *named;   // in the job's lines; none: the job finishes, its sound as below
    const char *kept;    // channels:rate of the result's sound
} soundRows[] = {
    {"a stereo sound encoded to mono", 2, false, "-ac", "1",
     "audio 1 has 1 channel (mono) where the job was to make 2 channels", nullptr},
    {"a 5.1 sound encoded to mono", 6, false, "-ac", "1",
     "audio 1 has 1 channel (mono) where the job was to make 6 channels", nullptr},
    {"a sound encoded at half its rate", 2, false, "-ar", "24000",
     "audio 1 is sampled at 24000 Hz where the job was to make 48000 Hz", nullptr},
    {"a sound coded anew as MP3 after its encode", 2, false, "recode", "libmp3lame",
     "audio 1 is MP3, where the job makes AAC", nullptr},
    {"a stereo sound encoded as it is", 2, false, nullptr, nullptr, nullptr, "2:48000"},
    {"a 5.1 sound encoded as it is", 6, false, nullptr, nullptr, nullptr, "6:48000"},
    {"a stereo sound the job mixes to mono at 24 kHz", 2, true, nullptr, nullptr, nullptr, "1:24000"},
    {"a 5.1 sound the job mixes to mono at 24 kHz", 6, true, nullptr, nullptr, nullptr, "1:24000"},
};

} // namespace

void TestResultCheck::soundAsTheJobMakesIt_data()
{
    QTest::addColumn<int>("row"); // in soundRows
    for (int i = 0; i < int(std::size(soundRows)); ++i)
        QTest::newRow(soundRows[i].tag) << i;
}

// The sound encoded to AAC into mkv: an encode a wrapper on the program's
// ffmpeg path gives other channels or another rate than the job asked fails
// naming them; the same encode as the job gives it is kept, and so is one
// where the job itself mixes down and resamples. The encode's files are
// named after the job, not the input: the wrapper tells the spoilt rows
// apart by what the job's extraction noted in the job's folder, and hands
// the other rows' calls to the real ffmpeg as they are. The rows of one
// setting convert in one run.
void TestResultCheck::soundAsTheJobMakesIt()
{
    QFETCH(int, row);
    const bool asked = soundRows[row].asked;
    const bool spoilt = soundRows[row].spoilt != nullptr;
    const auto stem = [](int i) { return QByteArray("sound") + QByteArray::number(i + 1); };
    Batch &run = batch(asked ? QStringLiteral("sound asked") : QStringLiteral("sound"));
    if (!run.ran) {
        for (int i = 0; i < int(std::size(soundRows)); ++i) {
            if (soundRows[i].asked != asked)
                continue;
            const QString channels = QString::number(soundRows[i].channels);
            const QString clip = markedClip(QStringLiteral("resultcheck-sound-%1.mkv").arg(channels));
            QVERIFY(addInput(run, clip, QString::fromLatin1(stem(i) + ".mkv")));
        }
        QStringList settings = container("mkv")
                               + QStringList{QStringLiteral("MainTabModel/audioHandling=auto add (all)"),
                                             QStringLiteral("AudioModel/reencodeAudio=true"),
                                             QStringLiteral("AudioModel/audioTargetFormat=aac"), x264OnePass};
        if (asked)
            settings << QStringLiteral("AudioModel/upDownMix=Mono") << QStringLiteral("AudioModel/downMix=Mono")
                     << QStringLiteral("AudioModel/keepInputSampleRate=false")
                     << QStringLiteral("AudioModel/targetSamplerate=24000");
        if (!asked) {
            // The encode's files are named after the job, not the input: the
            // job's extraction, which names its input and writes into the
            // job's folder, notes the row there for the encode, which sets
            // the sound's bit rate.
            const QByteArray real = QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).toUtf8();
            QByteArray script = "#!/bin/sh\nfor out; do :; done\nd=${out%/*}\ncase \"$*\" in *' -b:a '*) ;; *)\n";
            for (int i = 0; i < int(std::size(soundRows)); ++i) {
                if (soundRows[i].spoilt)
                    script += "case \"$*\" in *'/" + stem(i) + ".'*) case $d in */vidrax-job-*) echo " + stem(i)
                              + " > \"$d/row\" ;; esac ;; esac\n";
            }
            script += "exec '" + real + "' \"$@\" ;;\nesac\nrow=$(cat \"$d/row\" 2>/dev/null)\n";
            for (int i = 0; i < int(std::size(soundRows)); ++i) {
                const QByteArray option(soundRows[i].spoilt ? soundRows[i].spoilt : "");
                if (option.isEmpty())
                    continue;
                // The option's value becomes the row's; or the encode runs
                // as given, and its output (its last argument) is coded
                // anew in its place.
                script += "if [ \"$row\" = " + stem(i) + " ]; then\n"
                          + (option == "recode"
                                 ? "'" + real + "' \"$@\" || exit $?\n'" + real + "' -v error -y -i \"$out\" -c:a "
                                       + soundRows[i].value + " -f mp3 \"$out.re\" && mv \"$out.re\" \"$out\"\nexit $?\n"
                                 : "prev=\nfor a in \"$@\"; do shift; was=$a\nif [ \"$prev\" = " + option
                                       + " ]; then a=" + soundRows[i].value
                                       + "; fi; prev=$was; set -- \"$@\" \"$a\"; done\n")
                          + "fi\n";
            }
            const QString wrapper = run.path(QStringLiteral("ffmpeg"));
            QVERIFY(writeTool(wrapper, script + "exec '" + real + "' \"$@\"\n"));
            settings << QStringLiteral("GlobalDataModel/ffmpeg=") + wrapper;
        }
        runBatch(run, settings, 120000);
    }
    const QString input = run.path(QString::fromLatin1(stem(row) + ".mkv"));
    const QString result = QDir(run.output).filePath(QString::fromLatin1(stem(row) + ".mkv"));
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    if (spoilt) {
        QVERIFY2(!finished && lines.contains(soundRows[row].named), run.console.constData());
        QVERIFY(!QFileInfo::exists(result));
        return;
    }
    QVERIFY2(finished && QFileInfo::exists(result), run.console.constData());
    const auto audio = ConversionRun::streamsOf(TestMedia::probe(result), QStringLiteral("audio"));
    QCOMPARE(audio.size(), 1);
    QCOMPARE(QString::number(audio.first().value(QStringLiteral("channels")).toInt()) + QLatin1Char(':')
                 + audio.first().value(QStringLiteral("sample_rate")).toString(),
             QLatin1String(soundRows[row].kept));
    const QString off = markerShift(input, result, 0, 45);
    QVERIFY2(off.isEmpty(), qPrintable(off + QLatin1Char('\n') + QString::fromUtf8(lines)));
}

void TestResultCheck::subtitleLanguagesInMp4_data()
{
    QTest::addColumn<bool>("swapped");
    QTest::newRow("the final mux swaps the subtitles' languages") << true;
    QTest::newRow("the final mux as the job gives it") << false;
}

// Two subtitles, German and English text, passed into mp4 as timed text:
// ffmpeg keeps their languages, so a final mux that gives each the other's
// (a wrapper on the program's ffmpeg path) fails naming it; the same job
// muxed as given keeps them.
bool TestResultCheck::addTexts(Batch &run, Spoilers &spoilers)
{
    const QString clip = markedClip(QStringLiteral("resultcheck-two-texts.mkv"));
    spoilers[QStringLiteral("ffmpeg")] << qMakePair(
        QByteArray("texts1"), QByteArray("for a in \"$@\"; do shift; case $a in language=eng) a=language=ger ;; "
                                         "language=ger) a=language=eng ;; esac; set -- \"$@\" \"$a\"; done\n"));
    return addInput(run, clip, QStringLiteral("texts1.mkv")) && addInput(run, clip, QStringLiteral("texts2.mkv"));
}

void TestResultCheck::subtitleLanguagesInMp4()
{
    QFETCH(bool, swapped);
    Batch &run = shared(QStringLiteral("mp4"), QStringLiteral("x264"));
    const QString result = QDir(run.output).filePath(swapped ? QStringLiteral("texts1.mp4") : QStringLiteral("texts2.mp4"));
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    if (swapped) {
        QVERIFY2(!finished && lines.contains("subtitle 1 is in the language \"eng\" where the job gave it \"ger\""),
                 run.console.constData());
        QVERIFY(!QFileInfo::exists(result));
        return;
    }
    QVERIFY2(finished && QFileInfo::exists(result), run.console.constData());
    QCOMPARE(ConversionRun::describe(TestMedia::probe(result), QStringLiteral("subtitle")),
             QStringList({"mov_text:ger", "mov_text:eng"}));
}

// A final mux (a wrapper on the program's mkvmerge path) that gives the
// picture twice its frame rate: its picture lasts half the input's, and the
// job fails saying so, not that the input changed, which it never did.
bool TestResultCheck::addFast(Batch &run, Spoilers &spoilers)
{
    spoilers[QStringLiteral("mkvmerge")] << qMakePair(
        QByteArray("fast1"), QByteArray("for a in \"$@\"; do shift; case $a in 0:25fps) a=0:50fps ;; esac; "
                                        "set -- \"$@\" \"$a\"; done\n"));
    return addInput(run, markedSixSeconds(), QStringLiteral("fast1.mkv"));
}

void TestResultCheck::aPictureMuxedFasterNamesItsRate()
{
    Batch &run = shared(QStringLiteral("mkv"), QStringLiteral("x264"));
    const QString result = QDir(run.output).filePath(QStringLiteral("fast1.mkv"));
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    QVERIFY2(!finished && lines.contains("twice the source's rate (50 frames a second where the job makes 25)"),
             lines.isEmpty() ? run.console.right(3000).constData() : lines.constData());
    QVERIFY2(!lines.contains("changed"), lines.constData());
    QVERIFY(!QFileInfo::exists(result));
}

namespace {

const struct
{
    const char *tag;
    const char *into;
    bool dropped;  // the final mux leaves the chapters out
    bool ordered;  // the source's chapters are an ordered edition of two
    bool madePlain; // the final mux makes that edition plain
} chapterRows[] = {
    {"into mkv, the final mux drops the chapters", "mkv", true, false, false},
    {"into mkv as the job gives it", "mkv", false, false, false},
    {"into mp4, the final mux drops the chapters", "mp4", true, false, false},
    {"into mp4 as the job gives it", "mp4", false, false, false},
    {"into mkv, the final mux makes the ordered edition plain", "mkv", false, true, true},
    {"into mkv, the ordered edition as the job gives it", "mkv", false, true, false},
    {"into mp4, the ordered edition as plain chapters", "mp4", false, true, false},
};

QByteArray chapterStem(int row)
{
    return QByteArray("chapters") + QByteArray::number(row + 1);
}

} // namespace

void TestResultCheck::chaptersAsTheJobWritesThem_data()
{
    QTest::addColumn<int>("row"); // in chapterRows
    for (int i = 0; i < int(std::size(chapterRows)); ++i)
        QTest::newRow(chapterRows[i].tag) << i;
}

// A source with three named chapters: a final mux that leaves them out (a
// wrapper on the program's mkvmerge path drops its chapter file, on its
// ffmpeg path maps none) fails naming them; the same job muxed as given
// keeps all three, at their times, with their names. A Matroska source whose
// chapters are an ordered edition keeps it into mkv, where a final mux that
// makes it plain (the wrapper rewrites the result's edition with
// mkvpropedit) fails; into mp4 its chapters are kept as plain ones. Inputs
// without chapters (the other rows of the run) write none and are kept.
bool TestResultCheck::addChapters(Batch &run, const QString &into, Spoilers &spoilers)
{
    const QString chapters = TestMedia::auxiliaryFile(
        QStringLiteral("resultcheck-chapters.txt"),
        ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\ntitle=Opening\n[CHAPTER]\nTIMEBASE=1/1000\n"
        "START=2000\nEND=4000\ntitle=Middle\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=4000\nEND=6000\ntitle=Closing\n");
    if (chapters.isEmpty())
        return false;
    const QString clip = TestMedia::makeClip(QStringLiteral("resultcheck-chapters.mkv"),
                                             markedRecipe(QStringLiteral("160x120"), 6, 48000)
                                                 + QStringList{"-f", "ffmetadata", "-i", chapters, "-map", "0:v", "-map",
                                                               "1:a", "-map_chapters", "2", "-c:v", "libx264", "-preset",
                                                               "ultrafast", "-c:a", "flac"});
    const bool mp4 = into == QLatin1String("mp4");
    const QByteArray drop = mp4 ? QByteArray("prev=\nfor a in \"$@\"; do shift; [ \"$prev\" = -map_chapters ] && a=-1; "
                                             "prev=$a; set -- \"$@\" \"$a\"; done\n")
                                : withoutOptions("--chapters|--chapter-charset");
    // The ordered edition plays 0-2 s and 4-6 s of the clip.
    const QString edition = TestMedia::auxiliaryFile(
        QStringLiteral("resultcheck-ordered.xml"),
        "<?xml version=\"1.0\"?>\n<Chapters><EditionEntry><EditionFlagOrdered>1</EditionFlagOrdered>"
        "<EditionFlagDefault>1</EditionFlagDefault><ChapterAtom><ChapterTimeStart>00:00:00.000</ChapterTimeStart>"
        "<ChapterTimeEnd>00:00:02.000</ChapterTimeEnd><ChapterDisplay><ChapterString>Part A</ChapterString>"
        "</ChapterDisplay></ChapterAtom><ChapterAtom><ChapterTimeStart>00:00:04.000</ChapterTimeStart>"
        "<ChapterTimeEnd>00:00:06.000</ChapterTimeEnd><ChapterDisplay><ChapterString>Part B</ChapterString>"
        "</ChapterDisplay></ChapterAtom></EditionEntry></Chapters>\n");
    const QString ordered = run.path(QStringLiteral("ordered-source.mkv"));
    QString problem;
    if (!edition.isEmpty() && !clip.isEmpty())
        InputComparison::toolOutput(QStringLiteral("mkvmerge"),
                                    {"-q", "-o", ordered, "--no-chapters", clip, "--chapters", edition}, &problem);
    if (!problem.isEmpty() || !QFileInfo::exists(ordered))
        return false;
    const QByteArray mkvpropedit = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("mkvpropedit")));
    const QByteArray mkvextract = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("mkvextract")));
    const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("mkvmerge")));
    const QByteArray madePlain =
        "'" + real + "' \"$@\"; rc=$?; [ $rc -le 1 ] || exit $rc\nout=; prev=\nfor a in \"$@\"; do "
        "[ \"$prev\" = -o ] && out=$a; prev=$a; done\n'" + mkvextract + "' \"$out\" chapters \"$out.xml\" || exit 2\n"
        "sed -i 's/<EditionFlagOrdered>1/<EditionFlagOrdered>0/' \"$out.xml\" && '" + mkvpropedit
        + "' -q \"$out\" --chapters \"$out.xml\" || exit 2\nrm -f \"$out.xml\"\nexit $rc\n";
    for (int i = 0; i < int(std::size(chapterRows)); ++i) {
        if (into != QLatin1String(chapterRows[i].into))
            continue;
        if (!addInput(run, chapterRows[i].ordered ? ordered : clip, QString::fromLatin1(chapterStem(i) + ".mkv")))
            return false;
        if (chapterRows[i].dropped)
            spoilers[mp4 ? QStringLiteral("ffmpeg") : QStringLiteral("mkvmerge")] << qMakePair(chapterStem(i), drop);
        if (chapterRows[i].madePlain)
            spoilers[QStringLiteral("mkvmerge")] << qMakePair(chapterStem(i), madePlain);
    }
    return true;
}

void TestResultCheck::chaptersAsTheJobWritesThem()
{
    QFETCH(int, row);
    const QString into = QLatin1String(chapterRows[row].into);
    Batch &run = shared(into, QStringLiteral("x264"));
    const QString result = QDir(run.output).filePath(QString::fromLatin1(chapterStem(row) + '.') + into);
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    if (chapterRows[row].dropped || chapterRows[row].madePlain) {
        const QByteArray reason =
            chapterRows[row].madePlain
                ? "its chapters are a plain edition where the job kept the source's ordered edition"
                : "it has no chapters where the job wrote 3 (\"Opening\", \"Middle\", \"Closing\")";
        QVERIFY2(!finished && lines.contains(reason),
                 lines.isEmpty() ? run.console.right(3000).constData() : lines.constData());
        QVERIFY(!QFileInfo::exists(result));
        return;
    }
    QVERIFY2(finished && QFileInfo::exists(result), lines.isEmpty() ? run.console.right(3000).constData() : lines.constData());
    if (!chapterRows[row].ordered) {
        QCOMPARE(ConversionRun::chapterTitles(TestMedia::probe(result)), QStringList({"Opening", "Middle", "Closing"}));
        return;
    }
    QCOMPARE(ConversionRun::chapterTitles(TestMedia::probe(result)), QStringList({"Part A", "Part B"}));
    QCOMPARE(MatroskaChapters::editionOf(result), into == QLatin1String("mkv") ? MatroskaChapters::Edition::Ordered
                                                                                : MatroskaChapters::Edition::NotKnown);
}

namespace {

const struct
{
    const char *tag;
    const char *into;
    bool dropped; // the final mux leaves the font out
} attachmentRows[] = {
    {"into mkv, the final mux drops the subtitle's font", "mkv", true},
    {"into mkv, an ASS subtitle with its font as the job gives it", "mkv", false},
    {"into mp4, the font left out as the job says", "mp4", false},
};

QByteArray attachmentStem(int row)
{
    return QByteArray("attached") + QByteArray::number(row + 1);
}

const char attachedFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

} // namespace

void TestResultCheck::attachmentsAsTheJobWritesThem_data()
{
    QTest::addColumn<int>("row"); // in attachmentRows
    for (int i = 0; i < int(std::size(attachmentRows)); ++i)
        QTest::newRow(attachmentRows[i].tag) << i;
}

// A Matroska source with an ASS subtitle and the font it uses attached: the
// job extracts the font and attaches it to the mkv, which keeps it; a final
// mux that leaves it out (a wrapper on the program's mkvmerge path drops its
// --attach-file) fails naming it. An mp4 carries no attachments: the job
// says it leaves the font out, and is kept.
bool TestResultCheck::addAttachments(Batch &run, const QString &into, Spoilers &spoilers)
{
    const QString clip = markedSixSeconds();
    const QString subtitle = TestMedia::auxiliaryFile(
        QStringLiteral("resultcheck-attachments.ass"),
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 160\nPlayResY: 120\n\n[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
        "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
        "MarginR, MarginV, Encoding\n"
        "Style: Default,DejaVu Sans,12,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,1\n"
        "\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hello\n");
    const QString source = run.path(QStringLiteral("attached-source.mkv"));
    QString problem;
    if (!clip.isEmpty() && !subtitle.isEmpty() && QFileInfo(QLatin1String(attachedFont)).isFile())
        InputComparison::toolOutput(QStringLiteral("mkvmerge"),
                                    {"-q", "-o", source, clip, subtitle, "--attachment-mime-type",
                                     "application/x-truetype-font", "--attach-file", QLatin1String(attachedFont)},
                                    &problem);
    if (!problem.isEmpty() || !QFileInfo::exists(source))
        return false;
    for (int i = 0; i < int(std::size(attachmentRows)); ++i) {
        if (into != QLatin1String(attachmentRows[i].into))
            continue;
        if (!addInput(run, source, QString::fromLatin1(attachmentStem(i) + ".mkv")))
            return false;
        if (attachmentRows[i].dropped)
            spoilers[QStringLiteral("mkvmerge")]
                << qMakePair(attachmentStem(i), withoutOptions("--attach-file|--attachment-mime-type"));
    }
    return true;
}

void TestResultCheck::attachmentsAsTheJobWritesThem()
{
    QFETCH(int, row);
    const QString into = QLatin1String(attachmentRows[row].into);
    Batch &run = shared(into, QStringLiteral("x264"));
    const QString result = QDir(run.output).filePath(QString::fromLatin1(attachmentStem(row) + '.') + into);
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    const QByteArray shown = lines.isEmpty() ? run.console.right(3000) : lines;
    if (attachmentRows[row].dropped) {
        QVERIFY2(!finished && lines.contains("it lacks 1 attachment(s) the job attached (\"DejaVuSans.ttf\")"),
                 shown.constData());
        QVERIFY(!QFileInfo::exists(result));
        return;
    }
    QVERIFY2(finished && QFileInfo::exists(result), shown.constData());
    QStringList attached;
    for (const QJsonValue &stream : TestMedia::probe(result).value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("attachment"))
            attached << stream.toObject().value(QStringLiteral("tags")).toObject().value(QStringLiteral("filename")).toString();
    }
    if (into == QLatin1String("mp4")) {
        QVERIFY2(run.console.contains(attachmentStem(row) + ".mkv (DejaVuSans.ttf) are left out: mp4 can't carry them."),
                 run.console.right(3000).constData());
        QVERIFY(attached.isEmpty());
        return;
    }
    QCOMPARE(attached, QStringList{QStringLiteral("DejaVuSans.ttf")});
}

namespace {

const struct
{
    const char *tag;
    const char *into;
    bool spoilt; // the final mux drops the tags (mkv) or writes another title (mp4)
} tagRows[] = {
    {"into mkv, the final mux drops the tags", "mkv", true},
    {"into mkv, the title as the job gives it", "mkv", false},
    {"into mp4, the final mux writes another title", "mp4", true},
    {"into mp4, the title as the job gives it", "mp4", false},
};

QByteArray tagStem(int row)
{
    return QByteArray("tagged") + QByteArray::number(row + 1);
}

// The job whose result a row of tagRows reads. A row as the job gives it
// reads the job of the whole x264 row of lostStartRows into the same
// container where there is one: the same clip in the same run, spoilt by
// none of its wrappers.
QByteArray taggedJobStem(int row)
{
    for (int i = 0; !tagRows[row].spoilt && i < int(std::size(lostStartRows)); ++i) {
        if (!lostStartRows[i].spoilt && qstrcmp(lostStartRows[i].target, tagRows[row].into) == 0)
            return lostStem(i);
    }
    return tagStem(row);
}

} // namespace

void TestResultCheck::tagsAsTheJobWritesThem_data()
{
    QTest::addColumn<int>("row"); // in tagRows
    for (int i = 0; i < int(std::size(tagRows)); ++i)
        QTest::newRow(tagRows[i].tag) << i;
}

// Every job of a re-encoding run writes the user's title: into mkv in the
// tags file mkvmerge is given, into mp4 as ffmpeg's -metadata. A final mux
// that leaves the tags file out, or gives the mp4 another title, fails
// naming the tag; as given, the result holds the title.
bool TestResultCheck::addTags(Batch &run, const QString &into, Spoilers &spoilers)
{
    const bool mp4 = into == QLatin1String("mp4");
    const QByteArray spoil = mp4 ? QByteArray("for a in \"$@\"; do shift; case $a in 'title=Flashes, beeps'*) "
                                              "a='title=Another'; esac; set -- \"$@\" \"$a\"; done\n")
                                 : withoutOptions("--global-tags");
    for (int i = 0; i < int(std::size(tagRows)); ++i) {
        if (into != QLatin1String(tagRows[i].into) || taggedJobStem(i) != tagStem(i))
            continue;
        if (!addInput(run, markedSixSeconds(), QString::fromLatin1(tagStem(i) + ".mkv")))
            return false;
        if (tagRows[i].spoilt)
            spoilers[mp4 ? QStringLiteral("ffmpeg") : QStringLiteral("mkvmerge")] << qMakePair(tagStem(i), spoil);
    }
    return true;
}

void TestResultCheck::tagsAsTheJobWritesThem()
{
    QFETCH(int, row);
    const QString into = QLatin1String(tagRows[row].into);
    Batch &run = shared(into, QStringLiteral("x264"));
    const QString result = QDir(run.output).filePath(QString::fromLatin1(taggedJobStem(row) + '.') + into);
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    const QByteArray shown = lines.isEmpty() ? run.console.right(3000) : lines;
    if (tagRows[row].spoilt) {
        const QByteArray reason = into == QLatin1String("mp4")
                                      ? QByteArray("its tag \"title\" is \"Another\" where the job wrote \"")
                                            + userTitle + '"'
                                      : QByteArray("it has no tag \"Title\" where the job wrote \"") + userTitle + '"';
        QVERIFY2(!finished && lines.contains(reason), shown.constData());
        QVERIFY(!QFileInfo::exists(result));
        return;
    }
    QVERIFY2(finished && QFileInfo::exists(result), shown.constData());
    const QJsonObject tags = TestMedia::probe(result).value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject();
    QCOMPARE(tags.value(into == QLatin1String("mp4") ? QStringLiteral("title") : QStringLiteral("Title")).toString(),
             QString::fromUtf8(userTitle));
}

void TestResultCheck::aGapInTheSoundFails_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("the extraction drops a second of sound") << true;
    QTest::newRow("the extraction as the job gives it") << false;
}

// A 10 s mp4 with AAC and AC-3 passed into mkv: an extraction (a wrapper on
// the program's ffmpeg path) that drops the AAC's packets from 4 to 5 s
// leaves the sound after them a second early: the job fails naming the
// gap, not as a sync it could not check. The same extraction as given is
// kept. Both rows convert in the run of the other re-encodings into mkv,
// which passes the sound through as they ask: gap1 spoilt, gap2 as given.
bool TestResultCheck::addGap(Batch &run, Spoilers &spoilers)
{
    const QString clip = markedClip(QStringLiteral("resultcheck-two-codecs.mp4"));
    const QByteArray real = QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).toUtf8();
    // The extraction's call runs as given; then its first sound (the AAC)
    // is put through a raw stream, which keeps no times, without its
    // packets from 4 to 5 s: the sound after the gap follows on at once.
    // The row's other calls run as they are.
    const QByteArray drop = "case \"$*\" in *-acodec\\ copy*) ;; *) exec '" + real + "' \"$@\" ;; esac\n'" + real
                            + "' \"$@\" || exit 1\nout=\nfor a in \"$@\"; do case $a in *.mka) "
                              "out=$a; break ;; esac; done\n'" + real + "' -v error -y -i \"$out\" -c copy -bsf:a "
                              "\"noise=drop=between(pts*tb\\,4\\,5)\" -f adts \"$out.aac\" || exit 1\nexec '" + real
                            + "' -v error -y -i \"$out.aac\" -c copy \"$out\"\n";
    spoilers[QStringLiteral("ffmpeg")] << qMakePair(QByteArray("gap1"), drop);
    return addInput(run, clip, QStringLiteral("gap1.mp4")) && addInput(run, clip, QStringLiteral("gap2.mp4"));
}

void TestResultCheck::aGapInTheSoundFails()
{
    QFETCH(bool, cut);
    Batch &run = shared(QStringLiteral("mkv"), QStringLiteral("x264"));
    const QString result = QDir(run.output).filePath(cut ? QStringLiteral("gap1.mkv") : QStringLiteral("gap2.mkv"));
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    if (cut) {
        // Matched after the gap, it moves; matched nowhere there, it is a
        // second short beside a whole picture: a gap either way.
        QVERIFY2(!finished && lines.contains("is out of sync: audio 1 ")
                     && (lines.contains("early near the end (a drift or a gap)")
                         || lines.contains("s of its sound is missing where the check matched nothing (a gap)")),
                 lines.isEmpty() ? run.console.right(3000).constData() : lines.constData());
        QVERIFY(!QFileInfo::exists(result));
        return;
    }
    QVERIFY2(finished && QFileInfo::exists(result), lines.isEmpty() ? run.console.right(3000).constData() : lines.constData());
    QVERIFY2(!lines.contains("(a gap)") && !lines.contains("not checked"), lines.constData());
    const QString off = markerShift(run.path(QStringLiteral("gap2.mp4")), result, 0, 45);
    QVERIFY2(off.isEmpty(), qPrintable(off));
}

namespace {

// A final mux that shows the picture at 4:3, whatever aspect it is given.
const char *const aspectSpoilt =
    "s=; for a in \"$@\"; do shift; if [ -n \"$s\" ]; then a=0:4/3; s=; else case $a in "
    "--aspect-ratio|--aspect-ratio-factor|--display-dimensions) a=--aspect-ratio; s=1 ;; esac; fi; "
    "set -- \"$@\" \"$a\"; done\n";

const struct
{
    const char *tag;
    const char *batch;  // the settings its run shares
    const char *tool;   // whose calls a wrapper spoils; null: none
    const char *spoilt; // the wrapper's shell text over "$@"
    const char *named;  // in the failed job's lines; null: kept
    const char *kept;   // the kept result's picture: size, display aspect, field order, rate
} pictureRows[] = {
    {"an anamorphic interlaced source deinterlaced, as the defaults ask", "deinterlaced", nullptr, nullptr, nullptr,
     "352x288 16:9 progressive 25/1"},
    {"the encoder scales the picture to another size", "deinterlaced", "x264", "set -- \"$@\" --vf resize:176,144\n",
     "the video is 176x144 where the job was to make 352x288", nullptr},
    {"the final mux gives another display aspect", "deinterlaced", "mkvmerge", aspectSpoilt,
     "the video is shown at 1.333:1 where the job was to make 1.778:1", nullptr},
    {"the encoder flags other colours", "deinterlaced", "x264",
     "for a in \"$@\"; do shift; [ \"$a\" = bt470bg ] && a=bt709; set -- \"$@\" \"$a\"; done\n",
     "the video's colour matrix reads bt709 where the job was to make bt470bg", nullptr},
    {"the final mux is given the picture coded anew as MPEG-4", "deinterlaced", "mkvmerge",
     "for a in \"$@\"; do shift; case $a in *.264) ffmpeg -v error -i \"$a\" -c:v mpeg4 -q:v 5 \"$a.avi\" && "
     "a=$a.avi ;; esac; set -- \"$@\" \"$a\"; done\n",
     "the video is MPEG-4, where the job makes H.264", nullptr},
    {"an anamorphic source re-encoded into mp4", "into mp4", nullptr, nullptr, nullptr,
     "352x288 16:9 progressive 25/1"},
    // The muxer rounds the pixels' aspect: within 1 % of the source's.
    {"an anamorphic source passed into mp4", "passed into mp4", nullptr, nullptr, nullptr,
     "352x288 249:140 tt 25/1"},
    {"a resize asked", "resized", nullptr, nullptr, nullptr, "176x144 16:9 progressive 25/1"},
    {"an interlaced source kept interlaced", "interlaced", nullptr, nullptr, nullptr, "352x288 16:9 tt 25/1"},
    {"the encoder makes it progressive", "interlaced", "x264",
     "for a in \"$@\"; do shift; [ \"$a\" = --tff ] || set -- \"$@\" \"$a\"; done\n",
     "the video is progressive where the job was to make interlaced, top field first", nullptr},
    {"an anamorphic interlaced source passed through", "passed through", nullptr, nullptr, nullptr,
     "352x288 16:9 tt 25/1"},
    {"the final mux gives it another display aspect", "passed through", "mkvmerge", aspectSpoilt,
     "the video is shown at 1.333:1 where the source's is 1.778:1", nullptr},
    // Twice the source's pictures, each half as long: as long as the source.
    {"the frame rate doubled, as asked", "rate doubled", nullptr, nullptr, nullptr, "352x288 16:9 progressive 50/1"},
    // Every other picture of the encoder's left out, the rest muxed at the
    // source's rate: as long as asked, at the wrong rate.
    {"the final mux is given the source's rate", "rate doubled", "mkvmerge",
     "for a in \"$@\"; do shift; case $a in 0:50fps) a=0:25fps ;; *_02.264) ffmpeg -v error -r 50 -i \"$a\" -vf "
     "'select=not(mod(n\\,2))' -vsync 0 -c:v libx264 -preset ultrafast \"$a.264\" && a=$a.264 ;; esac; "
     "set -- \"$@\" \"$a\"; done\n",
     "the video plays at 25 frames a second where the job was to make 50", nullptr},
};

QByteArray pictureStem(int row)
{
    return QByteArray("picture") + QByteArray::number(row + 1);
}

// The container and picture handling of the shared run a batch of
// pictureRows converts in, as shared() takes them; none where the batch's
// settings are its own.
QPair<QString, QString> sharedRunOf(const QString &batch)
{
    if (batch == QLatin1String("deinterlaced"))
        return {QStringLiteral("mkv"), QStringLiteral("x264")};
    if (batch == QLatin1String("into mp4"))
        return {QStringLiteral("mp4"), QStringLiteral("x264")};
    if (batch == QLatin1String("passed through"))
        return {QStringLiteral("mkv"), QStringLiteral("copy")};
    if (batch == QLatin1String("passed into mp4"))
        return {QStringLiteral("mp4"), QStringLiteral("copy")};
    return {};
}

QString pictureClip()
{
    return TestMedia::makeClip(QStringLiteral("resultcheck-anamorphic-interlaced.mkv"),
                               markedRecipe(QStringLiteral("352x288"), 4, 48000)
                                   + QStringList{"-vf", "setsar=16/11,setfield=tff", "-c:v", "libx264", "-preset",
                                                 "ultrafast", "-flags", "+ildct+ilme", "-x264-params", "tff=1",
                                                 "-color_primaries", "bt470bg", "-color_trc", "gamma28", "-colorspace",
                                                 "bt470bg", "-c:a", "flac"});
}

// The settings of a batch of pictureRows that converts in a run of its own.
QStringList pictureSettings(const QString &batch)
{
    QStringList settings{QStringLiteral("MainTabModel/videoHandling=x264"), x264OnePass};
    if (batch == QLatin1String("resized"))
        settings << QStringLiteral("FilteringModel/resizing=true") << QStringLiteral("FilteringModel/keepResize=true")
                 << QStringLiteral("FilteringModel/resizeWidth=176") << QStringLiteral("FilteringModel/resizeHeight=144");
    else if (batch == QLatin1String("rate doubled"))
        settings << QStringLiteral("FilteringModel/scaleFramerate=true")
                 << QStringLiteral("FilteringModel/scaleFramerateValue=50 fps");
    else if (batch == QLatin1String("interlaced"))
        settings << QStringLiteral("FilteringModel/autoDeinterlace=false") << QStringLiteral("x264Model/interlaced=true");
    return settings;
}

} // namespace

bool TestResultCheck::addPictures(Batch &run, const QString &into, const QString &picture, Spoilers &spoilers)
{
    const QString clip = pictureClip();
    for (int i = 0; i < int(std::size(pictureRows)); ++i) {
        if (sharedRunOf(QLatin1String(pictureRows[i].batch)) != qMakePair(into, picture))
            continue;
        if (!addInput(run, clip, QString::fromLatin1(pictureStem(i) + ".mkv")))
            return false;
        if (pictureRows[i].tool)
            spoilers[QLatin1String(pictureRows[i].tool)] << qMakePair(pictureStem(i), QByteArray(pictureRows[i].spoilt));
    }
    return true;
}

// The two saved jobs of one step each (H1, H2), as this release saves its
// queue, reading clip.mkv of the run and writing onestep1.mkv and
// onestep2.mkv into its output folder.
bool TestResultCheck::addOneSteps(Batch &run)
{
    const QString input = run.path(QStringLiteral("clip.mkv"));
    const QString settings = run.config + QStringLiteral("/Vidrax");
    // The clip of the FLAC rows of 4 s, made once for both.
    const QString clip = markedClip(QStringLiteral("resultcheck-flac-4.mkv"));
    if (!copyClip(clip, input) || !QDir().mkpath(run.temp) || !QDir().mkpath(settings))
        return false;
    const auto quoted = [](const QString &path) { return QLatin1Char('"') + path + QLatin1Char('"'); };
    QStringList records;
    QMap<QString, QStringList> reads;
    for (int i = 0; i < int(std::size(oneStepRows)); ++i) {
        QString problem;
        const QString jobTemp = JobFolders::makeJobFolder(run.temp, &problem);
        if (jobTemp.isEmpty()) {
            qWarning("%s", qPrintable(problem));
            return false;
        }
        const QString result = oneStepResult(run.output, i);
        Job step;
        step.setId(QStringLiteral("H%1_01_video").arg(i + 1));
        step.setProgress(QStringLiteral("0"));
        step.setLength(QStringLiteral("100/25"));
        step.setState(WAITING);
        step.setCall(QStringLiteral("ffmpeg -y -v error -i ") + quoted(input) + QLatin1Char(' ')
                     + QLatin1String(oneStepRows[i].maps) + QStringLiteral(" -c copy ") + quoted(result));
        step.setTempPath(jobTemp);
        step.setOutputFolder(run.output);
        step.setOutput(result);
        step.setSubJobOutput(result);
        ResultCheck::Expectations expected;
        expected.video = 1;
        expected.audio = 1;
        expected.audioSources = {0};
        expected.source = input;
        step.setOptions(ResultCheck::expectationsText(expected));
        records << step.toString();
        reads.insert(QStringLiteral("H%1").arg(i + 1), {input});
    }
    // As this release saves its queue: each job was made for the input.
    records = SavedFileRecords::asThisReleaseWrites(settings, records, reads);
    return ProgramRun::writeFile(settings + QStringLiteral("/autosavedJobs.xml"),
                                 "\xEF\xBB\xBF" + records.join(QStringLiteral("**:::**")).toUtf8());
}

TestResultCheck::Batch &TestResultCheck::pictureRun(const QString &key)
{
    Batch &run = batch(QStringLiteral("picture ") + key);
    if (run.ran)
        return run;
    run.ran = true;
    const QString clip = pictureClip();
    Spoilers spoilers;
    bool added = true;
    for (int i = 0; added && i < int(std::size(pictureRows)); ++i) {
        if (key != QLatin1String(pictureRows[i].batch))
            continue;
        added = addInput(run, clip, QString::fromLatin1(pictureStem(i) + ".mkv"));
        if (pictureRows[i].tool)
            spoilers[QLatin1String(pictureRows[i].tool)] << qMakePair(pictureStem(i), QByteArray(pictureRows[i].spoilt));
    }
    // The one-step rows' saved jobs start with the queue the added input
    // starts; their calls name their tools, which no wrapper here spoils.
    if (key == QLatin1String("resized"))
        added = added && addOneSteps(run);
    QStringList settings = container("mkv") + passthrough + pictureSettings(key);
    for (auto tool = spoilers.cbegin(); added && tool != spoilers.cend(); ++tool) {
        const QString wrapper = run.path(tool.key());
        added = writeTool(wrapper, rowWrapper(QFile::encodeName(QStandardPaths::findExecutable(tool.key())), QByteArray(),
                                              tool.value()));
        settings << QStringLiteral("GlobalDataModel/") + tool.key() + QLatin1Char('=') + wrapper;
    }
    if (added)
        runBatch(run, settings, 180000);
    return run;
}

void TestResultCheck::thePictureAsTheJobMakesIt_data()
{
    QTest::addColumn<int>("row"); // in pictureRows
    for (int i = 0; i < int(std::size(pictureRows)); ++i)
        QTest::newRow(pictureRows[i].tag) << i;
}

// A PAL-like picture, anamorphic, interlaced top field first and flagged
// with its colours: a result a wrapper on the program's tool path
// makes of another size, aspect, scan, colour or rate than the job makes or
// keeps fails naming it; the same jobs as they are given keep their
// results, whole and in sync, deinterlaced, kept interlaced, resized or at
// twice the rate as asked, or passed through, into mkv and mp4. The rows of
// one setting convert in one run: the shared run of the other tables where
// they share its settings.
void TestResultCheck::thePictureAsTheJobMakesIt()
{
    QFETCH(int, row);
    const QString key = QLatin1String(pictureRows[row].batch);
    const QPair<QString, QString> sharedRun = sharedRunOf(key);
    Batch &run = sharedRun.first.isEmpty() ? pictureRun(key) : shared(sharedRun.first, sharedRun.second);
    const QString result = QDir(run.output).filePath(
        QString::fromLatin1(pictureStem(row) + (key.endsWith(QLatin1String("mp4")) ? ".mp4" : ".mkv")));
    QByteArray lines;
    const bool finished = jobOf(run, result, lines);
    if (pictureRows[row].named) {
        QVERIFY2(!finished && lines.contains(pictureRows[row].named),
                 lines.isEmpty() ? run.console.right(3000).constData() : lines.constData());
        QVERIFY(!QFileInfo::exists(result));
        return;
    }
    QVERIFY2(finished && QFileInfo::exists(result), run.console.constData());
    // The probe InputComparison::read below asks for: one ffprobe run serves both.
    const auto video = ConversionRun::streamsOf(InputComparison::probe(result), QStringLiteral("video"));
    QCOMPARE(video.size(), 1);
    const QJsonObject &picture = video.first();
    QCOMPARE(QStringLiteral("%1x%2 %3 %4 %5")
                 .arg(picture.value(QStringLiteral("width")).toInt())
                 .arg(picture.value(QStringLiteral("height")).toInt())
                 .arg(picture.value(QStringLiteral("display_aspect_ratio")).toString(),
                      picture.value(QStringLiteral("field_order")).toString(),
                      picture.value(QStringLiteral("avg_frame_rate")).toString()),
             QLatin1String(pictureRows[row].kept));
    // Whole and in place: as long as the source's picture within one of its
    // pictures, as many pictures as that length holds at the result's rate,
    // the flashes with their beeps.
    const QString input = run.path(QString::fromLatin1(pictureStem(row) + ".mkv"));
    const InputComparison::MediaFacts in = InputComparison::read(readable(input));
    const InputComparison::MediaFacts out = InputComparison::read(result);
    QVERIFY2(in.valid() && out.valid() && in.streams.value(0).type == QLatin1String("video")
                 && out.streams.value(0).type == QLatin1String("video"),
             qPrintable(in.problem + out.problem));
    const InputComparison::StreamFacts &source = in.streams.first();
    const InputComparison::StreamFacts &made = out.streams.first();
    const QString rateText = picture.value(QStringLiteral("avg_frame_rate")).toString();
    const double rate =
        rateText.section(QLatin1Char('/'), 0, 0).toDouble() / rateText.section(QLatin1Char('/'), 1, 1).toDouble();
    QVERIFY2(std::abs(made.duration - source.duration) < 0.041 && std::abs(made.packets - source.duration * rate) < 1.01,
             qPrintable(QStringLiteral("%1 pictures lasting %2 s from %3 s of the source")
                            .arg(made.packets)
                            .arg(made.duration)
                            .arg(source.duration)));
    const QString off = markerShift(input, result, 0);
    QVERIFY2(off.isEmpty(), qPrintable(off));
}

QTEST_GUILESS_MAIN(TestResultCheck)
#include "tst_resultcheck.moc"
