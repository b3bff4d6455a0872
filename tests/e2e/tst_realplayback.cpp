#include "support/EndToEndFixture.h"
#include "support/InputComparison.h"
#include "support/Mp4EditLists.h"
#include "support/ProgramRun.h"
#include "support/RealInputRuns.h"
#include "support/SyncMarkers.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPair>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

// Inputs whose pictures are not what their packets or their container say
// at first sight, converted by the real program as a user starts it
// ("-autoAdd addStart", offscreen, audio "auto add (all)"): the result
// lasts what players play and is in sync at every marker. VP8 as vpxenc
// writes it (an alt-ref frame, never shown, is a packet of its own) and
// VP9, coded into webm with and without Opus sound, and VP8 with such
// packets passed through into mkv: every picture keeps its time. MPEG-2
// 576i in ASF and in WTV, whose containers name no scan type: its
// pictures' own flags say interlaced, and it is deinterlaced as an
// interlaced source is (a progressive one is kept as it is). An
// mp4 whose edit list cuts out its middle comes out as players play it,
// said. A film in three linked Matroska parts, the first opened, comes out
// whole, said.
class TestRealPlayback : public EndToEndFixture
{
    Q_OBJECT

public:
    TestRealPlayback()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "vpxenc", "opusenc", "sox", "mkvmerge", "mkvextract",
                           "mediainfo", "mplayer", "mencoder", "metaflac"})
    {
    }

private slots:
    void initTestCase();
    void playsAsTheSourcePlays_data();
    void playsAsTheSourcePlays();

private:
    QString makeInput(const QString &name);

    RealInputRuns::Table m_table;
};

namespace {

using RealInputRuns::lavfi;
using RealInputRuns::runTool;

struct PlaybackRow
{
    const char *name;
    const char *input;
    const char *container;
    int audioTracks;
    const char *settings = "";
    bool deinterlaced = false; // the source's fields come out as whole pictures
    const char *refusal = "";  // what opening says, once, of an input it refuses
    const char *said = "";     // what opening says, once, of an input it converts
    int chapters = -1;         // how many the result holds (-1: not checked)
    bool music = false;        // sound alone, with the album's tags
};

const char *const vp8 = "MainTabModel/videoHandling=VP8/9";
const char *const vp8Opus = "MainTabModel/videoHandling=VP8/9; AudioModel/reencodeAudio=true; "
                            "AudioModel/audioTargetFormat=opus";
const char *const vp9 = "MainTabModel/videoHandling=VP8/9; VP8Model/codec=vp9; VP8Model/codecChoice=VP9";
const char *const vp9Opus = "MainTabModel/videoHandling=VP8/9; VP8Model/codec=vp9; VP8Model/codecChoice=VP9; "
                            "AudioModel/reencodeAudio=true; AudioModel/audioTargetFormat=opus";
const char *const playbackPassthrough = "MainTabModel/videoHandling=passthrough";

const PlaybackRow playbackRows[] = {
    {"VP8 with Opus into webm", "marked.mkv", "webm", 1, vp8Opus},
    {"VP8 without sound into webm", "silent.mkv", "webm", 0, vp8},
    {"VP9 with Opus into webm", "marked.mkv", "webm", 1, vp9Opus},
    {"VP9 without sound into webm", "silent.mkv", "webm", 0, vp9},
    {"VP8 from vpxenc with its alt-ref packets, passed through into mkv", "vpxenc.webm", "mkv", 1, playbackPassthrough},
    // A recording of 576i MPEG-2 in ASF (.dvr-ms): neither MediaInfo nor
    // ffprobe's stream names its scan type, its decoded pictures are
    // flagged interlaced, top field first.
    {"interlaced MPEG-2 in ASF into mkv", "interlaced.dvr-ms", "mkv", 1, "", true},
    {"interlaced MPEG-2 in ASF into mp4", "interlaced.dvr-ms", "mp4", 1, "", true},
    // A Windows TV recorder's .wtv: MediaInfo reads no stream of it, ffmpeg
    // names the picture's format, and its decoded pictures say interlaced,
    // top field first; with AC-3 and MP2 sound, each tagged. A progressive
    // recording keeps every picture as it is.
    {"interlaced MPEG-2 in WTV with AC-3 and MP2 into mkv", "interlaced.wtv", "mkv", 2, "", true},
    {"interlaced MPEG-2 in WTV with AC-3 and MP2 into mp4", "interlaced.wtv", "mp4", 2, "", true},
    {"progressive MPEG-2 in WTV into mkv", "progressive.wtv", "mkv", 1},
    // An mp4 whose edit list plays 0-4 s and 6-10 s of its 10 s, as a phone
    // editor saves a trim of the middle: the 8 s players play, said.
    {"mp4 whose edit list cuts out its middle, mkv", "middlecut.mp4", "mkv", 1, "", false, "",
     "its edit list shows only parts of its media (track 1 plays 0.00-4.00 s, 6.00-10.00 s)"},
    {"mp4 whose edit list cuts out its middle, mp4", "middlecut.mp4", "mp4", 1, "", false, "",
     "its edit list shows only parts of its media (track 1 plays 0.00-4.00 s, 6.00-10.00 s)"},
    // A 12 s film split by mkvmerge into three linked parts, the first
    // opened: the parts beside it joined, the whole film converted, said;
    // with its second part gone, refused naming the part that is missing;
    // its second part opened, refused as a part of the film.
    {"film in three linked parts, the first opened, mkv", "linked-001.mkv", "mkv", 1, "", false, "",
     "is the first part of a film split into linked parts: the job joins it with the 2 parts that follow it"},
    {"film in three linked parts, the first opened, mp4", "linked-001.mkv", "mp4", 1, "", false, "",
     "is the first part of a film split into linked parts: the job joins it with the 2 parts that follow it"},
    {"film in linked parts, its second part missing, mkv", "gap-001.mkv", "mkv", 1, "", false,
     "it is a part of a film split into linked parts, and the part after"},
    {"film in linked parts, its second part opened, mkv", "linked-002.mkv", "mkv", 1, "", false,
     "it is a part of a film split into linked parts, but not its first"},
    // A Matroska file whose ordered edition plays 0-4 s and 8-12 s of its
    // 12 s: converted whole, the edition kept in mkv, and said.
    {"Matroska with ordered chapters, mkv", "ordered.mkv", "mkv", 1, "", false, "",
     "has ordered chapters (players play the 2 parts they name, in their order)", 2},
    {"Matroska with ordered chapters, mp4", "ordered.mkv", "mp4", 1, "", false, "",
     "has ordered chapters (players play the 2 parts they name, in their order)", 2},
    // The same chapters in an edition that is not ordered: nothing to say.
    {"Matroska with the same chapters not ordered, mkv", "plainchapters.mkv", "mkv", 1, "", false, "", "", 2},
    // A FLAC album image: its cue sheet names three tracks, its tags the
    // artist, album, year and genre; it has a front cover.
    {"FLAC album with a cue sheet and tags, mkv", "album.flac", "mkv", 1, "", false, "", "", 3, true},
    {"FLAC album with a cue sheet and tags, mp4", "album.flac", "mp4", 1, "", false, "", "", 3, true},
};

// Two markers (at 1 and 3 s) show an offset at each and a drift between
// them, and the picture at 2 s lies between them: each second more is an
// encode and a decode more of every row's pictures.
constexpr double playbackClipSeconds = 4;

QStringList playbackSplit(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// How many of a file's pictures ffmpeg's idet filter finds combed (one
// field of two moments), of all it looked at.
QPair<int, int> combedPictures(const QString &path)
{
    QByteArray log;
    InputComparison::toolOutput(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("info"),
                                 QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                                 QStringLiteral("-vf"), QStringLiteral("idet"), QStringLiteral("-f"),
                                 QStringLiteral("null"), QStringLiteral("-")},
                                nullptr, &log);
    static const QRegularExpression counts(
        QStringLiteral("Multi frame detection: TFF:\\s*(\\d+)\\s*BFF:\\s*(\\d+)\\s*Progressive:\\s*(\\d+)"));
    const QRegularExpressionMatch found = counts.match(QString::fromUtf8(log));
    if (!found.hasMatch())
        return {0, 0};
    const int combed = found.captured(1).toInt() + found.captured(2).toInt();
    return {combed, combed + found.captured(3).toInt()};
}

// How many pictures a file's first video stream decodes to.
int decodedPictures(const QString &path)
{
    return InputComparison::toolOutput(QStringLiteral("ffprobe"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                        QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                        QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                                        QStringLiteral("-of"), QStringLiteral("csv=p=0"), path})
        .split(',') // ASF adds an empty field
        .value(0)
        .trimmed()
        .toInt();
}

} // namespace

QString TestRealPlayback::makeInput(const QString &name)
{
    const QStringList marked = lavfi(SyncMarkers::video(QStringLiteral("320x240"), QStringLiteral("25"), playbackClipSeconds))
                               + lavfi(SyncMarkers::beeps(48000, playbackClipSeconds));
    if (name == QLatin1String("marked.mkv"))
        return TestMedia::makeClip(QStringLiteral("realplayback-marked.mkv"),
                                   marked + playbackSplit("-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac"));
    if (name == QLatin1String("silent.mkv"))
        return TestMedia::makeClip(QStringLiteral("realplayback-silent.mkv"),
                                   marked + playbackSplit("-map 0:v -c:v libx264 -preset veryfast -pix_fmt yuv420p"));
    if (name == QLatin1String("vpxenc.webm")) {
        // vpxenc's own WebM (two passes give it alt-ref frames, packets of
        // their own), with Opus sound muxed beside it.
        const QString pictures = TestMedia::makeClip(QStringLiteral("realplayback-marked.y4m"),
                                                     marked + playbackSplit("-map 0:v -pix_fmt yuv420p -f yuv4mpegpipe"));
        const QString sound = TestMedia::makeClip(QStringLiteral("realplayback-marked.opus"),
                                                  marked + playbackSplit("-map 1:a -c:a libopus"));
        if (pictures.isEmpty() || sound.isEmpty())
            return QString();
        const QString coded = QDir(m_table.inputs.path()).filePath(QStringLiteral("vpxenc.vp8"));
        const QString muxed = QDir(m_table.inputs.path()).filePath(QStringLiteral("vpxenc.webm"));
        if (!runTool(QStringLiteral("vpxenc"),
                     playbackSplit("--codec=vp8 --good --cpu-used=3 --lag-in-frames=25 --auto-alt-ref=1 --target-bitrate=800 "
                                   "--passes=2 -q -o")
                         + QStringList{coded, pictures})
            || !runTool(QStringLiteral("mkvmerge"), {QStringLiteral("-q"), QStringLiteral("-o"), muxed, coded, sound}))
            return QString();
        return muxed;
    }
    if (name == QLatin1String("interlaced.dvr-ms")) {
        // Two moments a picture, one in each field, the top one first.
        return TestMedia::makeClip(
            QStringLiteral("realplayback-interlaced.dvr-ms"),
            lavfi(SyncMarkers::video(QStringLiteral("720x576"), QStringLiteral("50"), playbackClipSeconds))
                + lavfi(SyncMarkers::beeps(48000, playbackClipSeconds))
                + playbackSplit("-vf tinterlace=interleave_top,setfield=tff -c:v mpeg2video -b:v 4M -flags +ilme+ildct -top 1 "
                                "-c:a mp2 -f asf"));
    }
    if (name == QLatin1String("interlaced.wtv")) {
        return TestMedia::makeClip(
            QStringLiteral("realplayback-interlaced.wtv"),
            lavfi(SyncMarkers::video(QStringLiteral("720x576"), QStringLiteral("50"), playbackClipSeconds))
                + lavfi(SyncMarkers::beeps(48000, playbackClipSeconds))
                + lavfi(SyncMarkers::beeps(48000, playbackClipSeconds))
                + playbackSplit("-map 0:v -map 1:a -map 2:a -vf tinterlace=interleave_top,setfield=tff -c:v mpeg2video "
                                "-b:v 4M -flags +ilme+ildct -top 1 -aspect 16:9 -c:a:0 ac3 -c:a:1 mp2 "
                                "-metadata:s:a:0 language=eng -metadata:s:a:1 language=ger -f wtv"));
    }
    if (name == QLatin1String("progressive.wtv")) {
        return TestMedia::makeClip(
            QStringLiteral("realplayback-progressive.wtv"),
            lavfi(SyncMarkers::video(QStringLiteral("720x576"), QStringLiteral("25"), playbackClipSeconds))
                + lavfi(SyncMarkers::beeps(48000, playbackClipSeconds))
                + playbackSplit("-c:v mpeg2video -b:v 4M -aspect 16:9 -c:a ac3 -f wtv"));
    }
    if (name == QLatin1String("middlecut.mp4")) {
        const QString whole = TestMedia::makeClip(
            QStringLiteral("realplayback-whole.mp4"),
            lavfi(SyncMarkers::video(QStringLiteral("320x240"), QStringLiteral("25"), 10))
                + lavfi(SyncMarkers::beeps(48000, 10))
                + playbackSplit("-c:v libx264 -preset veryfast -bf 0 -pix_fmt yuv420p -c:a aac"));
        const QString cut = QDir(m_table.inputs.path()).filePath(QStringLiteral("middlecut.mp4"));
        if (whole.isEmpty() || !QFile::copy(whole, cut)
            || !QFile::setPermissions(cut, QFile::ReadOwner | QFile::WriteOwner)
            || !Mp4EditLists::write(cut, {{0, 4}, {6, 4}}))
            return QString();
        // What players play: ffmpeg's decode, which follows the edit list.
        const QString played = QDir(m_table.inputs.path()).filePath(QStringLiteral("middlecut-played.mkv"));
        if (!runTool(QStringLiteral("ffmpeg"), playbackSplit("-nostdin -v error -y -i") + QStringList{cut}
                                                   + playbackSplit("-c:v libx264 -preset veryfast -pix_fmt yuv420p "
                                                                   "-c:a flac")
                                                   + QStringList{played}))
            return QString();
        m_table.references.insert(name, played);
        return cut;
    }
    if (name == QLatin1String("linked-002.mkv")) {
        // A later part of the same split.
        const QString first = makeInput(QStringLiteral("linked-001.mkv"));
        return first.isEmpty() ? QString() : QFileInfo(first).dir().filePath(name);
    }
    if (name == QLatin1String("linked-001.mkv") || name == QLatin1String("gap-001.mkv")) {
        // Each split in a folder of its own, as mkvmerge names the parts.
        const QString whole = TestMedia::makeClip(
            QStringLiteral("realplayback-whole.mkv"),
            lavfi(SyncMarkers::video(QStringLiteral("320x240"), QStringLiteral("25"), 12))
                + lavfi(SyncMarkers::beeps(48000, 12))
                + playbackSplit("-c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -c:a aac"));
        const QString stem = name.left(name.indexOf(QLatin1Char('-')));
        const QDir folder(QDir(m_table.inputs.path()).filePath(stem));
        if (QFileInfo::exists(folder.filePath(name)))
            return folder.filePath(name);
        if (whole.isEmpty() || !folder.mkpath(QStringLiteral("."))
            || !runTool(QStringLiteral("mkvmerge"),
                        {QStringLiteral("-q"), QStringLiteral("-o"), folder.filePath(stem + QStringLiteral(".mkv")),
                         QStringLiteral("--split"), QStringLiteral("duration:4s"), QStringLiteral("--link"), whole}))
            return QString();
        if (stem == QLatin1String("gap") && !QFile::remove(folder.filePath(QStringLiteral("gap-002.mkv"))))
            return QString();
        // The whole film is what the joined parts must play.
        m_table.references.insert(name, whole);
        return folder.filePath(name);
    }
    if (name == QLatin1String("ordered.mkv") || name == QLatin1String("plainchapters.mkv")) {
        const QString whole = TestMedia::makeClip(
            QStringLiteral("realplayback-whole.mkv"),
            lavfi(SyncMarkers::video(QStringLiteral("320x240"), QStringLiteral("25"), 12))
                + lavfi(SyncMarkers::beeps(48000, 12))
                + playbackSplit("-c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -c:a aac"));
        const QDir folder(m_table.inputs.path());
        const bool isOrdered = name == QLatin1String("ordered.mkv");
        const QString chapters = folder.filePath(name + QStringLiteral(".xml"));
        const QString ordered = folder.filePath(name);
        QFile xml(chapters);
        const QByteArray text =
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Chapters><EditionEntry>"
                       "<EditionFlagOrdered>")
            + (isOrdered ? "1" : "0")
            + "</EditionFlagOrdered><EditionFlagDefault>1</EditionFlagDefault>"
            "<ChapterAtom><ChapterTimeStart>00:00:00.000</ChapterTimeStart><ChapterTimeEnd>00:00:04.000</ChapterTimeEnd>"
            "<ChapterDisplay><ChapterString>Part A</ChapterString></ChapterDisplay></ChapterAtom>"
            "<ChapterAtom><ChapterTimeStart>00:00:08.000</ChapterTimeStart><ChapterTimeEnd>00:00:12.000</ChapterTimeEnd>"
            "<ChapterDisplay><ChapterString>Part B</ChapterString></ChapterDisplay></ChapterAtom>"
            "</EditionEntry></Chapters>\n";
        if (whole.isEmpty() || !xml.open(QIODevice::WriteOnly) || xml.write(text) != text.size())
            return QString();
        xml.close();
        if (!runTool(QStringLiteral("mkvmerge"),
                     {QStringLiteral("-q"), QStringLiteral("-o"), ordered, QStringLiteral("--chapters"), chapters, whole}))
            return QString();
        return ordered;
    }
    if (name == QLatin1String("album.flac")) {
        const QDir folder(m_table.inputs.path());
        const QString album = folder.filePath(QStringLiteral("album.flac"));
        const QString cueSheet = folder.filePath(QStringLiteral("album.cue"));
        const QByteArray cue = "PERFORMER \"Some Band\"\nTITLE \"Some Album\"\nFILE \"album.wav\" WAVE\n"
                               "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                               "  TRACK 02 AUDIO\n    INDEX 01 00:06:00\n"
                               "  TRACK 03 AUDIO\n    INDEX 01 00:12:00\n";
        QFile sheet(cueSheet);
        if (!sheet.open(QIODevice::WriteOnly) || sheet.write(cue) != cue.size())
            return QString();
        sheet.close();
        if (!runTool(QStringLiteral("ffmpeg"),
                     playbackSplit("-nostdin -v error -y")
                         + lavfi(QStringLiteral("sine=frequency=440:sample_rate=44100:duration=18"))
                         + lavfi(QStringLiteral("color=red:size=64x64:duration=1"))
                         + playbackSplit("-map 0:a -map 1:v -frames:v 1 -c:v mjpeg -disposition:v attached_pic -c:a flac")
                         + QStringList{QStringLiteral("-metadata"), QStringLiteral("ARTIST=Some Band"),
                                       QStringLiteral("-metadata"), QStringLiteral("ALBUM=Some Album"),
                                       QStringLiteral("-metadata"), QStringLiteral("DATE=2001"),
                                       QStringLiteral("-metadata"), QStringLiteral("GENRE=Rock"), album})
            || !runTool(QStringLiteral("metaflac"), {QStringLiteral("--import-cuesheet-from=") + cueSheet, album}))
            return QString();
        return album;
    }
    qWarning("no recipe for %s", qPrintable(name));
    return QString();
}

void TestRealPlayback::initTestCase()
{
    if (!prepare())
        return;
    const QString problem = m_table.makeInputs(playbackRows, [this](const QString &name) { return makeInput(name); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The rows are not about the encoder's two passes.
    m_table.settings << RealInputRuns::x264OnePass;
    for (const PlaybackRow &row : playbackRows) {
        RealInputRuns::Run &run = m_table.addRun(row.name, row.input, row.container, row.settings);
        // A refused input must be seen to make no job at all, and the plain
        // edition to be said nothing of in a whole console: starts of their
        // own.
        run.ownConsole = *row.refusal != '\0' || (row.chapters >= 0 && *row.said == '\0' && !row.music);
    }
    // Rows of the same container and settings on files of different names
    // share one start, each checking its own job, result and what is said
    // of its input.
    m_table.shareStarts = true;
    m_table.runAll();
}

void TestRealPlayback::playsAsTheSourcePlays_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<int>("audioTracks");
    QTest::addColumn<bool>("deinterlaced");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("chapters");
    QTest::addColumn<bool>("music");
    int index = 0;
    for (const PlaybackRow &row : playbackRows)
        QTest::newRow(row.name) << index++ << QString::fromLatin1(row.input) << row.audioTracks << row.deinterlaced
                                << QString::fromLatin1(row.refusal) << QString::fromLatin1(row.said) << row.chapters
                                << row.music;
}

void TestRealPlayback::playsAsTheSourcePlays()
{
    QFETCH(int, index);
    QFETCH(QString, inputName);
    QFETCH(int, audioTracks);
    QFETCH(bool, deinterlaced);
    QFETCH(QString, refusal);
    QFETCH(QString, said);
    QFETCH(int, chapters);
    QFETCH(bool, music);
    QVERIFY(size_t(index) < m_table.runs.size());
    const RealInputRuns::Run &run = *m_table.runs.at(size_t(index));
    if (!refusal.isEmpty()) {
        // Ended by itself, no job, said once why.
        QVERIFY2(run.ended && run.output().isEmpty() && !run.console.contains(" finished!"),
                 run.console.right(3000).constData());
        QVERIFY2(ProgramRun::countOutsideRunSummary(run.console, refusal.toUtf8().constData()) == 1,
                 run.console.right(3000).constData());
        return;
    }
    QVERIFY2(run.closed() && run.jobFinished(), run.console.right(3000).constData());
    QVERIFY2(!run.console.contains("With a warning"), run.console.right(3000).constData());
    const QString output = run.output();
    QVERIFY2(!output.isEmpty(), run.console.right(3000).constData());

    if (!said.isEmpty()) {
        QVERIFY2(run.saidOf(said.toUtf8()) == 1, run.console.right(3000).constData());
        // mkv keeps the ordered edition as the source has it.
        if (said.contains(QLatin1String("ordered chapters")) && output.endsWith(QLatin1String(".mkv"))) {
            const QByteArray listed = InputComparison::toolOutput(
                QStringLiteral("mkvextract"), {output, QStringLiteral("chapters"), QStringLiteral("-")});
            QVERIFY2(listed.contains("<EditionFlagOrdered>1</EditionFlagOrdered>")
                         && listed.contains("<ChapterTimeEnd>00:00:04.000000000</ChapterTimeEnd>"),
                     listed.constData());
        }
    } else
        QVERIFY2(run.saidOf("has ordered chapters") == 0, run.console.right(3000).constData());
    if (chapters >= 0) {
        QCOMPARE(InputComparison::probe(output).value(QStringLiteral("chapters")).toArray().size(), chapters);
    }
    if (music) {
        // The sound whole, and the album's tags as the source has them.
        const InputComparison::MediaFacts source = InputComparison::read(run.input);
        const InputComparison::MediaFacts result = InputComparison::read(output);
        QVERIFY2(result.valid(), qPrintable(result.problem));
        QCOMPARE(int(result.ofType(QStringLiteral("audio")).size()), audioTracks);
        QVERIFY2(std::abs(result.duration - source.duration) <= 0.2,
                 qPrintable(QStringLiteral("%1 s, the source %2 s").arg(result.duration).arg(source.duration)));
        // Each as key="value", from the probe that read the streams.
        QString tags;
        const QJsonObject formatTags = InputComparison::probe(output)
                                           .value(QStringLiteral("format"))
                                           .toObject()
                                           .value(QStringLiteral("tags"))
                                           .toObject();
        for (auto tag = formatTags.constBegin(); tag != formatTags.constEnd(); ++tag)
            tags += (tag.key() + QStringLiteral("=\"") + tag.value().toString() + QStringLiteral("\"\n")).toLower();
        for (const char *tag : {"artist=\"some band\"", "album=\"some album\"", "date=\"2001\"", "genre=\"rock\""})
            QVERIFY2(tags.contains(QLatin1String(tag)), qPrintable(tags));
        return;
    }
    const QString reference = m_table.references.value(inputName, run.input);
    const InputComparison::MediaFacts expected = InputComparison::read(reference);
    const InputComparison::MediaFacts result = InputComparison::read(output);
    QVERIFY2(result.valid(), qPrintable(result.problem));
    QCOMPARE(result.ofType(QStringLiteral("video")).size(), 1);
    QCOMPARE(int(result.ofType(QStringLiteral("audio")).size()), audioTracks);
    // As long as what players play, every picture kept, in sync at every
    // marker.
    QVERIFY2(std::abs(result.duration - expected.duration) <= 0.2,
             qPrintable(QStringLiteral("%1 s, played %2 s").arg(result.duration).arg(expected.duration)));
    // The result's one decoding pass serves the marker checks and counts
    // its pictures.
    const QStringList differences = RealInputRuns::markedResultDifferences(expected, result);
    // A deinterlacer may hold back the last picture. Where there is sound,
    // the source's pictures as the pass that read its markers decoded them.
    const int pictures = expected.ofType(QStringLiteral("audio")).isEmpty()
                             ? decodedPictures(reference)
                             : int(SyncMarkers::pictureTimes(reference).size());
    const int resultPictures = InputComparison::decodedPictures(result);
    QVERIFY2(resultPictures == pictures || (deinterlaced && resultPictures == pictures - 1),
             qPrintable(QStringLiteral("%1 pictures, the source's %2").arg(resultPictures).arg(pictures)));
    if (deinterlaced) {
        // The source is combed throughout; the result shows whole pictures.
        const QPair<int, int> source = combedPictures(reference);
        const QPair<int, int> combed = combedPictures(output);
        QVERIFY2(source.second > 0 && source.first * 10 > source.second * 9,
                 qPrintable(QStringLiteral("source: %1 of %2 combed").arg(source.first).arg(source.second)));
        QVERIFY2(combed.second > 0 && combed.first * 10 < combed.second,
                 qPrintable(QStringLiteral("%1 of %2 pictures combed").arg(combed.first).arg(combed.second)));
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("\n"))));
}

QTEST_GUILESS_MAIN(TestRealPlayback)
#include "tst_realplayback.moc"
