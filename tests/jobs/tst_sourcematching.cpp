// Which tag, audio and chapter entries a source takes: an entry belongs to a
// source only when its own source field is the source's input, never when the
// input is merely a part of it ("/m/a.mkv" in "/m/a.mkv.old" or "/n/m/a.mkv").
#include "AudioSubJobRecorder.h"
#include "CreationFixture.h"

#include "audio/AudioQueueEntry.h"
#include "calls/records/VideoCallContext.h"
#include "core/CommandText.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/ResourceTables.h"
#include "jobs/creation/AudioJobCreator.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/creation/JobGeneration.h"
#include "support/MessageRecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a full entry through joinEntry, so separators inside the input are escaped as in a real
// queue. The id tells apart entries that are otherwise alike.
QString audioQueueEntry(const QString &input, const QString &id = QStringLiteral("0"))
{
    return AudioQueue::joinEntry(audioEntry({{AudioQueue::Input, input}, {AudioQueue::AudioId, id}}));
}

// A subtitle entry can name a source in two places, its own file and the video it was made for;
// the tests set them separately to show which one counts.
QString subtitleQueueEntry(const QString &file, const QString &videoInput)
{
    QStringList values = SubtitleQueue::blank();
    values[SubtitleQueue::SubtitleFile] = file;
    values[SubtitleQueue::VideoInput] = videoInput;
    return SubtitleQueue::joinEntry(values);
}

// The input is the fourth field. The name before it is free text and may hold a path as well.
QString chapterEntry(const QString &source, const QString &input)
{
    return QStringList{source, QStringLiteral("00:00:00.000"), QStringLiteral("Chapter 1"), input}.join(
        CommandText::fieldSeparator());
}

} // namespace

// Feeds near misses of a source path to the places that filter by source. Where the filter is a
// plain function, its result is compared directly. Where it sits inside JobCreator, the tests
// cannot see the filtered list, so they read it from the messages that the later steps write, with
// a MessageRecorder created before createJobs runs. The last pair checks the same rule in the
// audio creator, through the stream text it returns.
class TestSourceMatching : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once, before the first test function.
    void initTestCase() { loadResources(); } // the file-type lists

    void tagsOfTheSource_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("kept");

        // The fields of a tag entry are type, title, language and stream. For video the stream is
        // the bare path; for audio and subtitles it is a whole queue entry, whose own source field
        // has to be found inside it.
        const QString a = QStringLiteral("/m/a.mkv");
        const QString video = "Video;T;eng;" + a;
        const QString audio = "Audio;C;ger;" + audioQueueEntry(a);
        const QString subtitle = "Subtitle;S;eng;" + subtitleQueueEntry("/m/a.srt", a);
        // The container entry names no source at all and is still kept, since it describes the
        // output as a whole.
        QTest::newRow("container and the source's own entries")
            << a << QStringList{"Container;t;;;;", video, audio, subtitle}
            << QStringList{"Container;t;;;;", video, audio, subtitle};
        QTest::newRow("video entry of a longer name") << a << QStringList{"Video;T;eng;/m/a.mkv.old", video}
                                                      << QStringList{video};
        QTest::newRow("video entry of a deeper folder") << a << QStringList{"Video;T;eng;/n/m/a.mkv"}
                                                        << QStringList{};
        QTest::newRow("audio entry of a longer name")
            << a << QStringList{"Audio;C;ger;" + audioQueueEntry("/m/a.mkv.old"), audio} << QStringList{audio};
        QTest::newRow("subtitle made for a longer name")
            << a << QStringList{"Subtitle;S;eng;" + subtitleQueueEntry("/m/b.srt", "/m/a.mkv.old")}
            << QStringList{};
        // The input is the beginning of the subtitle's file name, so a search for the text would
        // keep this entry; the video it was made for is another one.
        QTest::newRow("subtitle file named after the input, made for another")
            << a << QStringList{"Subtitle;S;eng;" + subtitleQueueEntry("/m/a.mkv.srt", "/m/b.mkv")} << QStringList{};
        // With no video named, the entry belongs to the source because its subtitle file is the
        // input itself.
        QTest::newRow("subtitle of the input's own file")
            << a << QStringList{"Subtitle;S;eng;" + subtitleQueueEntry(a, QString())}
            << QStringList{"Subtitle;S;eng;" + subtitleQueueEntry(a, QString())};
        // The audio entry writes such a source escaped; it is still the source.
        const QString odd = QStringLiteral("/m/a;b #1.mkv");
        const QString oddAudio = "Audio;C;ger;" + audioQueueEntry(odd);
        const QString oddSubtitle = "Subtitle;S;eng;" + subtitleQueueEntry("/m/x.srt", odd);
        // The path holds a semicolon, which also separates the tag fields, so splitting without
        // unescaping would cut it short. The video entry of the other source must drop out.
        QTest::newRow("source holding separators") << odd << QStringList{oddAudio, oddSubtitle, video}
                                                   << QStringList{oddAudio, oddSubtitle};
        // The path stands in the language's place here. Having the input somewhere in the line is
        // not enough; the stream field must exist.
        QTest::newRow("entry without a stream") << a << QStringList{"Video;T;" + a} << QStringList{};
    }
    void tagsOfTheSource()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, kept);
        // Whole lists are compared, so the order of the kept entries matters too.
        QCOMPARE(JobGeneration::filterTagsForSource(entries, input), kept);
    }

    void audioQueueOfTheSource_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("kept");
        const QString a = audioQueueEntry("/m/a.mkv", "1");
        QTest::newRow("longer name") << "/m/a.mkv" << QStringList{audioQueueEntry("/m/a.mkv.old"), a}
                                     << QStringList{a};
        QTest::newRow("deeper folder") << "/m/a.mkv" << QStringList{a, audioQueueEntry("/n/m/a.mkv")}
                                       << QStringList{a};
        QTest::newRow("source held escaped")
            << "/m/a;b.mkv" << QStringList{audioQueueEntry("/m/a;b.mkv"), a}
            << QStringList{audioQueueEntry("/m/a;b.mkv")};
        // The input appears only as the title of an entry for /m/b.mkv, so nothing is kept and the
        // expected text is empty.
        QTest::newRow("input only inside another value")
            << "/m/a.mkv"
            << QStringList{AudioQueue::joinEntry(
                   audioEntry({{AudioQueue::Input, "/m/b.mkv"}, {AudioQueue::Title, "/m/a.mkv"}}))}
            << QStringList{};
    }
    void audioQueueOfTheSource()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, kept);
        const QString separator = CommandText::listSeparator();
        // This filter takes and returns the queue as one text, so both lists are joined with the
        // separator that it splits on.
        QCOMPARE(JobGeneration::filterAudioQueueForSource(entries.join(separator), input), kept.join(separator));
    }

    // The job creator hands the audio creator only the source's entries when
    // the request has several inputs; these short entries are each refused
    // there with their text, which shows which ones arrived.
    void audioEntriesReachingTheCreator()
    {
        X264CreationSource source(QStringLiteral("/m/a.mkv"));
        // Two outputs go with the two inputs passed to createJobs below; with several inputs the
        // audio queue is filtered by source.
        source.main.output = QStringLiteral("/o/a.mkv :*: /o/b.mkv");
        source.main.input.clear();
        VideoCallContext context = source.context();
        // The ids 0, 1 and 2 show which entry a message is about. Each entry has just two values,
        // too few for the audio creator, so each one that arrives leaves an error.
        context.audioQueue = QStringLiteral("/m/a.mkv.old;0 ### /m/a.mkv;1 ### /n/m/a.mkv;2");
        MessageRecorder messages;
        JobCreator creator;
        creator.createJobs(context, {}, QStringLiteral("/m/a.mkv :*: /m/a.mkv.old"), false, QString());
        const QStringList refused = messages.containing(ERROR, "values; it is left out");
        // Exactly one error means that the entries of the longer name and the deeper folder were
        // filtered out before. QCOMPARE leaves the test on a mismatch, so first() is not reached
        // with an empty list.
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().contains("/m/a.mkv;1 "), qPrintable(refused.first()));
    }

    // The job creator keeps the subtitle entries made for the source's input
    // (or of its own file). Empty subtitle files are dropped from what it
    // kept with a message, which shows which entries it kept.
    void subtitleQueueOfTheSource()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // None of the file names resembles the input, so only the video named in the entry can
        // decide.
        const QString own = dir.filePath("own.srt"), longer = dir.filePath("longer.srt"),
                      deeper = dir.filePath("deeper.srt");
        // Opening for writing creates each file with no content. All three must exist and be
        // empty, so that any entry wrongly kept would be reported as well.
        for (const QString &file : {own, longer, deeper}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        X264CreationSource source(QStringLiteral("/m/a.mkv"));
        source.main.output = QStringLiteral("/o/a.mkv :*: /o/b.mkv");
        source.main.input.clear();
        source.set(source.subtitles, "subtitleQueue",
                   SubtitleQueue::joinEntries({subtitleQueueEntry(longer, "/m/a.mkv.old"),
                                               subtitleQueueEntry(own, "/m/a.mkv"),
                                               subtitleQueueEntry(deeper, "/n/m/a.mkv")}));
        MessageRecorder messages;
        JobCreator creator;
        creator.createJobs(source.context(), {}, QStringLiteral("/m/a.mkv :*: /m/a.mkv.old"), false, QString());
        // The full list is compared: a second removal message would mean that a foreign entry had
        // passed the filter.
        QCOMPARE(messages.containing(LOG, "from subtitle queue, since it's empty."),
                 QStringList{"Removed " + own + " from subtitle queue, since it's empty."});
    }

    void chaptersOfTheSource_data()
    {
        QTest::addColumn<QString>("chapters");
        QTest::addColumn<bool>("dvd");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the input's chapter") << chapterEntry("Source_1", "/m/a.mkv") << false << true;
        QTest::newRow("longer name") << chapterEntry("Source_1", "/m/a.mkv.old") << false << false;
        QTest::newRow("deeper folder") << chapterEntry("Source_1", "/n/m/a.mkv") << false << false;
        // The chapter's name is the input while its source field is /m/b.mkv, so it must not be
        // taken.
        QTest::newRow("input only in the name")
            << QStringList{"Source_1", "00:00:00.000", "/m/a.mkv", "/m/b.mkv"}.join(CommandText::fieldSeparator())
            << false << false;
        QTest::newRow("DVD: the title's chapter") << chapterEntry("Source_1", "/m/a.mkv") << true << true;
        // Both DVD rows have the same input, so the source name has to tell the titles apart. It
        // must match as a whole, since Source_1 is also the beginning of Source_12.
        QTest::newRow("DVD: another title's chapter") << chapterEntry("Source_12", "/m/a.mkv") << true << false;
    }
    void chaptersOfTheSource()
    {
        QFETCH(QString, chapters);
        QFETCH(bool, dvd);
        QFETCH(bool, kept);
        X264CreationSource source(QStringLiteral("/m/a.mkv"));
        source.main.output = QStringLiteral("/o/a.mkv");
        source.main.input.clear();
        source.main.DVDSupport = dvd;
        VideoCallContext context = source.context();
        context.chapters = chapters;
        MessageRecorder messages;
        JobCreator creator;
        creator.createJobs(context, {}, QStringLiteral("/m/a.mkv"), false, QString());
        // The creator reports an empty chapter queue when the filter left nothing, so the message
        // is expected exactly when the chapter is not kept.
        QCOMPARE(messages.contains(JOBS, "called with empty chapter queue"), !kept);
    }

    // The audio creator takes the title tags of the entry's own source: a tag
    // of another file with the same name part and the same stream id is not
    // the stream's.
    void audioTagsOfTheEntrySource_data()
    {
        QTest::addColumn<QString>("tagSource");
        QTest::addColumn<bool>("taken");
        QTest::newRow("the entry's source") << "/in/iId_7_a.ac3" << true;
        QTest::newRow("longer name") << "/in/iId_7_a.ac3.old" << false;
        // File name and stream id agree with the entry, so only the folder shows that the tag
        // belongs to another file.
        QTest::newRow("same name, other folder") << "/other/iId_7_a.ac3" << false;
    }
    void audioTagsOfTheEntrySource()
    {
        QFETCH(QString, tagSource);
        QFETCH(bool, taken);
        const QString input = QStringLiteral("/in/iId_7_a.ac3");
        QStringList entry = audioEntry({{AudioQueue::Input, input},
                                        {AudioQueue::TargetFormat, "ac3"},
                                        {AudioQueue::EncodingMode, AudioJobCreator::passthroughText()},
                                        {AudioQueue::Delay, "0"},
                                        {AudioQueue::Stretch, "1/1"},
                                        {AudioQueue::AutoMp4DelayCutFix, "true"},
                                        {AudioQueue::Title, "Commentary"}});
        // The tag line repeats the entry with another source and an internal id. Its own title
        // field is empty and its language is fre, a value the audio entry is not given here, so
        // fre in the result shows that the tag was used.
        const QString tagLine = "Audio;;fre;"
                                + AudioQueue::joinEntry(withValues(entry, {{AudioQueue::Input, tagSource},
                                                                           {AudioQueue::InternalId, "7"}}));
        MiscModelJobElement misc = audioTestFolders();
        misc.passthroughAudioTitle = true;
        AudioJobCreator creator(nullptr, 0, "/out/x.mkv", "matroska", 1);
        const QStringList streams = creator.createJob({}, misc, AudioQueue::joinEntry(entry), tagLine, "J", QString());
        QCOMPARE(streams.size(), 1);
        // Drops the part before the first list separator; what remains is the tag text of the
        // stream.
        const QString tags = streams.first().section(CommandText::listSeparator(), 1);
        // The source's tag keeps its language; without one the title comes alone.
        QCOMPARE(tags.startsWith("KEEP:" + input + ";Commentary;fre;"), taken);
        // The title still comes from the audio entry, the language stays empty, and the file is
        // named without its folder.
        if (!taken)
            QCOMPARE(tags, QStringLiteral("Audio;Commentary;;iId_7_a.ac3"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSourceMatching)
#include "tst_sourcematching.moc"
