#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/InputComparison.h"
#include "support/RealInputRuns.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <cmath>

// What the source carries about its tracks reaches the result: each video,
// audio and subtitle track's name, language and default and forced flags, and the
// chapters, through the real program as a user starts it (the settings
// scripts/run.sh writes: audio "auto add (all)", subtitles passed through),
// into mkv and into mp4 (which ffmpeg muxes, Debian having no MP4Box): an
// mp4 with two timed-text subtitles, the second flagged default, as phones
// and stores write them; a Matroska file with a SubRip subtitle and
// chapters; an mp4 with two named audio tracks, AAC (default) and E-AC-3,
// as streaming downloads have them; a Matroska file with a named video and
// two named SubRip subtitles (one name holding quotes and "$(x)"), the
// second forced; an mp4 with a named video and a named timed-text subtitle; an m4a (sound alone) with a named track
// and chapters; an m4a and an Ogg file of sound alone with two named
// tracks. The runs of all rows start together, a few at a time, before the
// rows are checked; rows of the same container on files of different names
// share one start, each checking its own job and result.
class TestRealMetadata : public EndToEndFixture
{
    Q_OBJECT

public:
    TestRealMetadata()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "mencoder"})
    {
    }

private slots:
    void initTestCase();
    void tracksKeepWhatTheyCarry_data();
    void tracksKeepWhatTheyCarry();

private:
    QString makeInput(const QString &name);

    RealInputRuns::Table m_table;
};

namespace {

using RealInputRuns::beep;
using RealInputRuns::lavfi;

struct MetadataRow
{
    const char *name;
    const char *input;
    const char *container;
};

const MetadataRow metadataRows[] = {
    {"mp4 with two timed-text subtitles, the second default, into mkv", "subtitles.mp4", "mkv"},
    {"mp4 with two timed-text subtitles, the second default, into mp4", "subtitles.mp4", "mp4"},
    {"Matroska with a SubRip subtitle and chapters, into mp4", "chapters.mkv", "mp4"},
    {"Matroska with a SubRip subtitle and chapters, into mkv", "chapters.mkv", "mkv"},
    {"mp4 with named AAC (default) and E-AC-3 tracks, into mp4", "named.mp4", "mp4"},
    {"mp4 with named AAC (default) and E-AC-3 tracks, into mkv", "named.mp4", "mkv"},
    {"Matroska with two named subtitles, the second forced, into mkv", "namedsubtitles.mkv", "mkv"},
    {"Matroska with two named subtitles, the second forced, into mp4", "namedsubtitles.mkv", "mp4"},
    {"mp4 with a named timed-text subtitle, into mkv", "namedsubtitle.mp4", "mkv"},
    {"mp4 with a named timed-text subtitle, into mp4", "namedsubtitle.mp4", "mp4"},
    {"m4a with a named track and chapters, into mp4", "chapters.m4a", "mp4"},
    {"m4a of sound alone with two named tracks, into mkv", "twotracks.m4a", "mkv"},
    {"m4a of sound alone with two named tracks, into mp4", "twotracks.m4a", "mp4"},
    {"Ogg of sound alone with two named tracks, into mkv", "twotracks.oga", "mkv"},
};

QStringList words(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A track's name as readers show it: its title, else (mp4) its handler
// name unless that is a muxer's own.
QString trackName(const QJsonObject &stream)
{
    const QJsonObject tags = stream.value(QStringLiteral("tags")).toObject();
    const QString title = tags.value(QStringLiteral("title")).toString();
    if (!title.isEmpty())
        return title;
    const QString handler = tags.value(QStringLiteral("handler_name")).toString();
    static const QStringList muxers{QStringLiteral("SoundHandler"), QStringLiteral("VideoHandler"),
                                    QStringLiteral("SubtitleHandler"), QStringLiteral("TextHandler")};
    return muxers.contains(handler) || handler.startsWith(QLatin1String("Vidrax")) ? QString() : handler;
}

// Per track of a kind: name, language, default and forced flags.
QStringList trackFacts(const QJsonObject &probe, const QString &type)
{
    QStringList facts;
    for (const QJsonObject &stream : ConversionRun::streamsOf(probe, type)) {
        QString language = stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("language")).toString();
        if (language.isEmpty())
            language = QStringLiteral("und");
        const QJsonObject disposition = stream.value(QStringLiteral("disposition")).toObject();
        facts << QStringLiteral("\"%1\" %2 default=%3 forced=%4")
                     .arg(trackName(stream), language)
                     .arg(disposition.value(QStringLiteral("default")).toInt())
                     .arg(disposition.value(QStringLiteral("forced")).toInt());
    }
    return facts;
}

// What the result's tracks of a kind should show: the input's, except that
// a kind without a default track gets its first marked default where the
// result has no other way: ffmpeg's mov muxer enables the first track of
// each kind then, and a Matroska result plays its first video and audio
// track.
QStringList expectedFacts(QStringList facts, const QString &type, const QString &output)
{
    const bool anyDefault = !facts.filter(QStringLiteral(" default=1 ")).isEmpty();
    const bool mp4 = output.endsWith(QLatin1String(".mp4"));
    if (!facts.isEmpty() && !anyDefault && (mp4 || type != QLatin1String("subtitle")))
        facts[0].replace(QStringLiteral(" default=0 "), QStringLiteral(" default=1 "));
    return facts;
}

// Each chapter's start (in tenths of a second) and title.
QStringList chapterFacts(const QJsonObject &probe)
{
    QStringList facts;
    for (const QJsonValue &value : probe.value(QStringLiteral("chapters")).toArray()) {
        const QJsonObject chapter = value.toObject();
        const double start = chapter.value(QStringLiteral("start_time")).toString().toDouble();
        facts << QStringLiteral("%1 s %2")
                     .arg(std::lround(start * 10) / 10.0, 0, 'f', 1)
                     .arg(chapter.value(QStringLiteral("tags")).toObject().value(QStringLiteral("title")).toString());
    }
    return facts;
}

} // namespace

QString TestRealMetadata::makeInput(const QString &name)
{
    // The texts the inputs carry as subtitles and chapters.
    const QString english = TestMedia::auxiliaryFile(
        QStringLiteral("realmetadata_en.srt"),
        "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n2\n00:00:02,000 --> 00:00:03,000\nAgain\n");
    const QString german = TestMedia::auxiliaryFile(
        QStringLiteral("realmetadata_de.srt"),
        "1\n00:00:00,800 --> 00:00:01,800\nHallo\n\n2\n00:00:02,500 --> 00:00:03,500\nNochmal\n");
    const QString chapterSubtitle = TestMedia::auxiliaryFile(
        QStringLiteral("realmetadata_chapters.srt"),
        "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n2\n00:00:02,000 --> 00:00:03,000\nAgain\n");
    const QString chapters = TestMedia::auxiliaryFile(
        QStringLiteral("realmetadata_chapters.txt"),
        ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2500\ntitle=Opening\n"
        "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2500\nEND=5000\ntitle=Closing\n");
    const QString hearingImpaired = TestMedia::auxiliaryFile(
        QStringLiteral("realmetadata_sdh.srt"),
        "1\n00:00:00,500 --> 00:00:01,500\n[door opens]\n\n2\n00:00:02,000 --> 00:00:03,000\nHello\n");
    const QString signs =
        TestMedia::auxiliaryFile(QStringLiteral("realmetadata_signs.srt"), "1\n00:00:01,000 --> 00:00:02,000\nAusgang\n");
    const QString songChapters = TestMedia::auxiliaryFile(
        QStringLiteral("realmetadata_m4a.txt"),
        ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2500\ntitle=Verse\n"
        "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2500\nEND=5000\ntitle=Chorus\n");
    const QString captions = TestMedia::auxiliaryFile(
        QStringLiteral("realmetadata_named.srt"),
        "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n2\n00:00:02,000 --> 00:00:03,000\nAgain\n");
    for (const QString &file : {english, german, chapterSubtitle, chapters, hearingImpaired, signs, songChapters, captions}) {
        if (file.isEmpty())
            return QString();
    }
    // One ffmpeg run reads the sources once and writes every input (inputs:
    // 0 the picture, 1 the beep, 2 a second tone, 3 to 10 the texts above in
    // their order). A small picture: the rows are about what the tracks
    // carry, and every encode and decode of it is the table's main cost.
    const QStringList inputs =
        lavfi(QStringLiteral("testsrc2=size=160x96:rate=25:duration=5")) + lavfi(beep(48000, 5))
        + lavfi(QStringLiteral("sine=frequency=500:sample_rate=48000:duration=5"))
        + QStringList{QStringLiteral("-i"), english, QStringLiteral("-i"), german, QStringLiteral("-i"), chapterSubtitle,
                      QStringLiteral("-f"), QStringLiteral("ffmetadata"), QStringLiteral("-i"), chapters,
                      QStringLiteral("-i"), hearingImpaired, QStringLiteral("-i"), signs,
                      QStringLiteral("-f"), QStringLiteral("ffmetadata"), QStringLiteral("-i"), songChapters,
                      QStringLiteral("-i"), captions};
    const QStringList h264 = words(QStringLiteral("-c:v libx264 -preset veryfast -pix_fmt yuv420p"));
    // ffmpeg gives an output the chapters of the first input that has some
    // unless told otherwise: only the files with chapters take them.
    const QStringList noChapters = words(QStringLiteral("-map_chapters -1"));
    const QList<QPair<QString, QStringList>> outputs{
        {QStringLiteral("subtitles.mp4"),
         words(QStringLiteral("-map 0:v -map 1:a -map 3:s -map 4:s")) + h264
             + words(QStringLiteral("-c:a aac -c:s mov_text -metadata:s:a:0 language=eng "
                                    "-metadata:s:s:0 language=eng -metadata:s:s:1 language=ger "
                                    "-disposition:s:0 0 -disposition:s:1 default"))
             + noChapters},
        {QStringLiteral("chapters.mkv"),
         words(QStringLiteral("-map 0:v -map 1:a -map 5:s -map_chapters 6")) + h264
             + words(QStringLiteral("-c:a aac -c:s srt -metadata:s:a:0 language=eng -metadata:s:s:0 language=eng"))},
        // The handler name is the track name ffprobe shows for mp4; the
        // title is what MediaInfo and players read.
        {QStringLiteral("named.mp4"),
         words(QStringLiteral("-map 0:v -map 1:a -map 2:a")) + h264
             + words(QStringLiteral("-c:a:0 aac -ac:a:0 2 -c:a:1 eac3 -ac:a:1 6 -b:a:1 384k"))
             + QStringList{QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=English Stereo"),
                           QStringLiteral("-metadata:s:a:0"), QStringLiteral("handler_name=English Stereo"),
                           QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=eng"),
                           QStringLiteral("-metadata:s:a:1"), QStringLiteral("title=Español 5.1"),
                           QStringLiteral("-metadata:s:a:1"), QStringLiteral("handler_name=Español 5.1"),
                           QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=spa")}
             + words(QStringLiteral("-disposition:a:0 default -disposition:a:1 0")) + noChapters},
        {QStringLiteral("twotracks.oga"),
         words(QStringLiteral("-map 1:a -map 2:a -c:a libvorbis"))
             + QStringList{QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=Reading"),
                           QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=eng"),
                           QStringLiteral("-metadata:s:a:1"), QStringLiteral("title=Lesung"),
                           QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=ger")}
             + noChapters},
        // Sound alone, as an audio book or a recorded talk in two languages
        // has it: each track with its name and language, the first default.
        {QStringLiteral("twotracks.m4a"),
         words(QStringLiteral("-map 1:a -map 2:a -c:a aac"))
             + QStringList{QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=Reading"),
                           QStringLiteral("-metadata:s:a:0"), QStringLiteral("handler_name=Reading"),
                           QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=eng"),
                           QStringLiteral("-metadata:s:a:1"), QStringLiteral("title=Lesung"),
                           QStringLiteral("-metadata:s:a:1"), QStringLiteral("handler_name=Lesung"),
                           QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=ger")}
             + words(QStringLiteral("-disposition:a:0 default -disposition:a:1 0")) + noChapters},
        {QStringLiteral("namedsubtitles.mkv"),
         words(QStringLiteral("-map 0:v -map 1:a -map 7:s -map 8:s")) + h264
             + words(QStringLiteral("-c:a aac -c:s srt -metadata:s:a:0 language=eng "
                                    "-metadata:s:s:0 language=eng -metadata:s:s:1 language=ger "
                                    "-disposition:s:0 default -disposition:s:1 forced"))
             + QStringList{QStringLiteral("-metadata:s:v:0"), QStringLiteral("title=Main feature"),
                           QStringLiteral("-metadata:s:s:0"), QStringLiteral("title=English SDH"),
                           QStringLiteral("-metadata:s:s:1"), QStringLiteral("title=Schilder \"Deutsch\" $(x)")}
             + noChapters},
        {QStringLiteral("chapters.m4a"),
         words(QStringLiteral("-map 1:a -map_chapters 9 -c:a aac -metadata:s:a:0 language=eng"))
             + QStringList{QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=Song"),
                           QStringLiteral("-metadata:s:a:0"), QStringLiteral("handler_name=Song")}},
        {QStringLiteral("namedsubtitle.mp4"),
         words(QStringLiteral("-map 0:v -map 1:a -map 10:s")) + h264
             + words(QStringLiteral("-c:a aac -c:s mov_text -metadata:s:a:0 language=eng "
                                    "-metadata:s:s:0 language=eng -disposition:s:0 default"))
             + QStringList{QStringLiteral("-metadata:s:v:0"), QStringLiteral("title=Camera 1"),
                           QStringLiteral("-metadata:s:v:0"), QStringLiteral("handler_name=Camera 1"),
                           QStringLiteral("-metadata:s:s:0"), QStringLiteral("title=English CC"),
                           QStringLiteral("-metadata:s:s:0"), QStringLiteral("handler_name=English CC")}
             + noChapters},
    };
    const QString made = TestMedia::makeClipOf(inputs, outputs, name);
    if (made.isEmpty())
        qWarning("no input %s", qPrintable(name));
    return made;
}

void TestRealMetadata::initTestCase()
{
    if (!prepare())
        return;
    const QString problem = m_table.makeInputs(metadataRows, [this](const QString &name) { return makeInput(name); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The rows are not about the encoder's two passes.
    m_table.settings << RealInputRuns::x264OnePass;
    for (const MetadataRow &row : metadataRows)
        m_table.addRun(row.name, row.input, row.container, "");
    m_table.shareStarts = true;
    m_table.runAll();
}

void TestRealMetadata::tracksKeepWhatTheyCarry_data()
{
    QTest::addColumn<int>("index");
    int index = 0;
    for (const MetadataRow &row : metadataRows)
        QTest::newRow(row.name) << index++;
}

void TestRealMetadata::tracksKeepWhatTheyCarry()
{
    QFETCH(int, index);
    QVERIFY(size_t(index) < m_table.runs.size());
    const RealInputRuns::Run &run = *m_table.runs.at(size_t(index));
    const QByteArray tail = run.console.right(3000);
    QVERIFY2(run.closed() && run.jobFinished(), tail.constData());
    const QString output = run.output();
    QVERIFY2(!output.isEmpty(), tail.constData());

    // Every stream, as long as it went in and where it was.
    const QStringList differences =
        InputComparison::differences(InputComparison::read(run.reference), InputComparison::read(output));
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("\n"))));

    // In the file itself, each with what it carried, and nothing beside it:
    // the probes the comparison above ran hold every stream field and tag.
    const QJsonObject input = InputComparison::probe(run.reference);
    const QJsonObject result = InputComparison::probe(output);
    QVERIFY(!input.isEmpty() && !result.isEmpty());
    for (const QString &type : {QStringLiteral("video"), QStringLiteral("audio"), QStringLiteral("subtitle")})
        QCOMPARE(trackFacts(result, type), expectedFacts(trackFacts(input, type), type, output));
    QCOMPARE(InputComparison::subtitleFilesBeside(output), QStringList());
    QCOMPARE(chapterFacts(result), chapterFacts(input));
}

QTEST_GUILESS_MAIN(TestRealMetadata)
#include "tst_realmetadata.moc"
