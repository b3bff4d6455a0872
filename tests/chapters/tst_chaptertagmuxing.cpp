// Chapters and tags made in their areas reach the real mkvmerge through the
// Matroska muxing call and read back from the output.
#include "ChapterFixture.h"
#include "calls/MuxInformationFixture.h"

#include "calls/muxing/MuxingCalls.h"
#include "calls/records/JobElements.h"
#include "calls/video/VideoCallList.h"
#include "chapters/ChapterList.h"
#include "chapters/tags/TagModel.h"
#include "chapters/tags/TagModelMediator.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/tables/ResourceTables.h"
#include "jobs/creation/JobGeneration.h"
#include "support/CommandRun.h"
#include "support/GenericModel.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Supplies the clip information that heads the input list of the muxing call. The values match the
// clip made in the test: 25 frames at 25 frames per second, square pixels and no interlacing.
QString infoEntry()
{
    return muxInformation({{CallInfo::AspectRatio, "1"},
                           {CallInfo::FrameCountAndRate, "25/25"},
                           {CallInfo::ChapterSelection, "0-0"},
                           {CallInfo::InterlacedOutput, "false"},
                           {CallInfo::MkvmergeVersion, "74.0.0"},
                           {CallInfo::InterlacedAvc, "false"},
                           {CallInfo::Encoder, "x264Model"}});
}

} // namespace

class tst_ChapterTagMuxing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs before the test because the language tag is later looked up in the global languages
        // list.
        loadResources();
        REQUIRE_TOOLS("mkvmerge", "mkvextract");
    }

    // Follows one set of chapters and tags from the models to the finished file. The models work
    // with the text of the source path, while mkvmerge reads the copied clip, so the two paths may
    // differ.
    void chaptersAndTagsReachTheOutput()
    {
        // 25 frames at 25 per second last one second, so chapters at 0, 400 and 800 ms lie inside
        // the video. A raw H.264 stream has no chapters or track name of its own, so what is read
        // back comes from the muxing call.
        const QString clip = TestMedia::makeClip(
            "chaptermux.264", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-frames:v", "25", "-c:v",
                               "libx264", "-preset", "ultrafast", "-f", "h264"});
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        // No file is created under this name; it is the key by which chapters and tags are matched
        // to their input. Its blanks, quotes and $(x) check that the matching copes with such
        // paths.
        const QString source = work.filePath("in \"put\" $(x).mkv");
        const QString video = work.filePath("movie.264");
        QVERIFY(QFile::copy(clip, video));

        // The chapter area: the stream's own chapters for source 1, one by
        // hand, and a chapter of another source that this job must not take.
        ChapterArea chapters;
        chapters.tab->setVideoStream(chapters.stream(
            source, {{"Length", "00:00:01.000"}, {"chapters", "00:00:00.000 :*: Anfang ### 00:00:00.400 :*: Mitte"}}));
        // QTime takes hours, minutes, seconds and milliseconds, so this is 0.8 s. The quotes and
        // the semicolon in the title have to come back unchanged as CHAPTER03NAME.
        const QStringList withHand =
            chapters.tab->addChapterEntry(ChapterList::entries(chapters.chapters()), QTime(0, 0, 0, 800),
                                          "Ende \"gut\" ; alles");
        // If the entry of source 12 were taken, a chapter at 300 ms would stand between the two
        // stream chapters and the exact comparison below would fail.
        chapters.setChapters(ChapterList::join(withHand) + " ### Source_12 :*: 00:00:00.300 :*: Other :*: /x.mkv");

        // The tag area: a container entry and a video entry made by the mediator.
        TagModel tags;
        TagModelMediator mediator(nullptr, &tags);
        GenericModel main{QStringLiteral("MainTabModel")};
        main.addStringField("input", QString());
        main.addStringField("currentContainer", "mkv");
        main.addStringField("videoHandling", "x264");
        // Connected before the input is set: a signal emitted earlier would not be delivered, and
        // the tag model would have no video stream to tag.
        QObject::connect(&main, &VidraxModel::changed, &tags, &VidraxModel::update);
        main.setValue("input", source);
        tags.setValue("videoName", true);
        tags.setValue("videoNameTag", "Haupt \"film\" -o /tmp/x");
        tags.setValue("videoLanguage", true);
        // Takes the first language whose text holds "(ger". Without a match value(0) gives an
        // empty string instead of failing here; the check for "de" on the finished track would
        // then catch it.
        tags.setValue("videoLanguageTag", languages.filter("(ger").value(0));
        mediator.addStreamTag("Video");
        tags.setValue("containerName", true);
        // The characters <, > and & have a meaning in XML, so this title comes back whole only if
        // it was escaped on its way into the tags.
        tags.setValue("containerNameTag", "Urlaub <2013> & \"mehr\"");
        tags.setValue("containerGenre", true);
        tags.setValue("containerGenreTag", "Doku");
        mediator.addContainerTag();
        const QString taggingList = tags.getString("taggingList");
        QCOMPARE(taggingList.split(" ### ").size(), 2);

        // The job's part: the tags of this input, the muxing call.
        const QString jobTags =
            JobGeneration::filterTagsForSource(taggingList.split(CommandText::listSeparator()), source)
                .join(CommandText::listSeparator());
        MiscModelJobElement misc;
        misc.defaultTempPath = work.path();
        misc.outputDir = work.path();
        const QString output = work.filePath("out.mkv");
        // The result mixes two kinds of entries: files to be written first, marked GENERATE, and
        // the command that uses them.
        const QStringList list = generateMuxingCall("m2ts", {infoEntry(), quotePath(video)}, {}, {},
                                                    chapters.chapters(), QString(), jobTags, output, misc, 1, 0, false,
                                                    QString());
        QVERIFY(!list.isEmpty());
        QString call;
        for (QString entry : list) {
            // The placeholder is replaced in file paths and command alike, so that the command
            // finds the files under the names they are written to. The loop takes a copy of the
            // entry because the list is const.
            entry.replace("_JOBID", "_P__01");
            if (entry.startsWith("GENERATE :*: ")) {
                const QStringList fields = entry.split(" :*: ");
                QFile file(fields.at(1));
                QVERIFY(file.open(QIODevice::WriteOnly));
                // Field 0 is the marker, field 1 the path and the rest are the lines: "GENERATE
                // :*: /t/a :*: x :*: y" writes x and y as two lines. The QFile closes at the end
                // of this block, so the content is on disk before the command runs.
                file.write(fields.mid(2).join("\r\n").toUtf8());
            } else {
                // A separator inside a quoted argument does not cut the command; the part before
                // the first separator outside quotes is run.
                call = CommandText::splitOutsideQuotes(entry, " ### ").first();
            }
        }
        const CommandRun::Result run = CommandRun::run(call, work.path());
        QVERIFY2(run.succeeded(), qPrintable(call + "\n" + run.standardOutput + run.standardError));

        const CommandRun::Result chapterText = CommandRun::run(
            CommandText::join({"mkvextract", "--ui-language", "en_US", output, "chapters", "--simple", "-"}));
        QVERIFY(chapterText.succeeded());
        // The simple format has two lines per chapter, a time and a name. Without trimmed() the
        // final line break would add an empty last element.
        QCOMPARE(chapterText.standardOutput.trimmed().split('\n'),
                 (QStringList{"CHAPTER01=00:00:00.000", "CHAPTER01NAME=Anfang", "CHAPTER02=00:00:00.400",
                              "CHAPTER02NAME=Mitte", "CHAPTER03=00:00:00.800",
                              "CHAPTER03NAME=Ende \"gut\" ; alles"}));

        const CommandRun::Result identified =
            CommandRun::run(CommandText::join({"mkvmerge", "--ui-language", "en_US", "-J", output}));
        QVERIFY(identified.succeeded());
        // A missing key or broken JSON gives empty objects and strings in this chain, so it shows
        // up as a failed comparison and not as a crash.
        const QJsonObject json = QJsonDocument::fromJson(identified.standardOutput.toUtf8()).object();
        const QJsonObject track = json.value("tracks").toArray().at(0).toObject().value("properties").toObject();
        // The "-o /tmp/x" in the title must stay text; read as an option it would redirect the
        // output.
        QCOMPARE(track.value("track_name").toString(), QString("Haupt \"film\" -o /tmp/x"));
        QCOMPARE(track.value("language_ietf").toString(), QString("de"));

        const CommandRun::Result tagText =
            CommandRun::run(CommandText::join({"mkvextract", "--ui-language", "en_US", output, "tags", "-"}));
        QVERIFY(tagText.succeeded());
        QStringList strings;
        QXmlStreamReader xml(tagText.standardOutput);
        // Collects the text of the String elements whatever tag they belong to, with XML escapes
        // already resolved. Malformed XML also ends the loop, since the reader reports atEnd()
        // after an error.
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("String"))
                strings << xml.readElementText();
        }
        QVERIFY2(strings.contains("Urlaub <2013> & \"mehr\"") && strings.contains("Doku"), qPrintable(tagText.standardOutput));
    }
};

QTEST_MAIN(tst_ChapterTagMuxing)
#include "tst_chaptertagmuxing.moc"
