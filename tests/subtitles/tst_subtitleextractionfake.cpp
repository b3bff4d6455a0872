#include "subtitles/SubtitleExtractor.h"

#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/tables/ResourceTables.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// tsMuxeR and MP4Box are not on this system: fakes play them.
namespace {

std::unique_ptr<StreamNode> stream(const QString &input, const QHash<QString, QString> &values)
{
    auto node = std::make_unique<StreamNode>(nullptr, input);
    auto *root = new DataNode(QStringLiteral("Subtitle"), QStringLiteral("0"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        new DataNode(it.key(), it.value(), root);
    node->setData(QStringLiteral("Subtitle"), root);
    return node;
}

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class SubtitleExtractionFakeTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { loadResources(); }
    void fakeTsMuxeRSingleStream();
    void fakeTsMuxeRAllStreams();
    void fakeMp4BoxTrack();
};

void SubtitleExtractionFakeTest::fakeTsMuxeRSingleStream()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("Film One.m2ts");
    touch(input);
    FakeTool tsMuxeR("tsMuxeR", "outraw 12.5% complete\\r\noutraw 100.0% complete\\r\n"
                                "text {arg2}/Film\\x20One.track_4608.sup PGS\n");
    VERIFY_FAKE_TOOL(tsMuxeR);
    MessageRecorder messages;
    auto node = stream(input, {{"SubtitleID", "4608-1"}, {"Typ", "S_HDMV/PGS"}, {"Language", "eng"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("tsMuxeR", tsMuxeR.path());
    QSignalSpy extracted(&extractor, QOverload<QString, bool>::of(&SubtitleExtraction::subtitleExtracted));
    QSignalSpy aborted(&extractor, &SubtitleExtraction::aborted);
    extractor.extractSubtitle(node.get(), false, "23.976", 0, dir.filePath("x.mkv"), false, "2.6.12", false);
    QVERIFY(extracted.wait(TestTimeouts::ms(20000)));
    QCOMPARE(aborted.count(), 0);
    const QString final = dir.filePath("Film One.track_4608_lang_eng.sup");
    QCOMPARE(extracted.first().first().toString(), final);
    QVERIFY(QFile::exists(final));
    QVERIFY(!QFile::exists(dir.filePath("Film One.track_4608.sup")));
    // The meta file is ours and goes with the run.
    const QString meta = dir.filePath("Film One_extractCall.meta");
    QVERIFY(!QFile::exists(meta));
    QCOMPARE(tsMuxeR.invocations().size(), 1);
    QCOMPARE(tsMuxeR.invocations().first().arguments, (QStringList{meta, dir.path()}));
    QVERIFY(messages.contains(PROCESSING, "MUXOPT --no-pcr-on-video-pid --demux --vbr --vbv-len=500\r\n"
                                          "S_HDMV/PGS, \"" + input + "\", fps=23.976, track=4608"));
}

void SubtitleExtractionFakeTest::fakeTsMuxeRAllStreams()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("a.b.c.m2ts");
    touch(input);
    FakeTool tsMuxeR("tsMuxeR", "text {arg2}/a.track_4609.sup PGS\n");
    VERIFY_FAKE_TOOL(tsMuxeR);
    // The file of a wanted stream that is already there is kept.
    touch(dir.filePath("a.track_4610.sup"));
    auto english = stream(input, {{"SubtitleID", "4609"}, {"Typ", "S_HDMV/PGS"}, {"Language", "eng"}});
    auto secondEnglish = stream(input, {{"SubtitleID", "4610"}, {"Typ", "S_HDMV/PGS"}, {"Language", "eng"}});
    auto french = stream(input, {{"SubtitleID", "4611"}, {"Typ", "S_HDMV/PGS"}, {"Language", "fre"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("tsMuxeR", tsMuxeR.path());
    extractor.setSkipExisting(true);
    QSignalSpy extracted(&extractor, QOverload<QStringList>::of(&SubtitleExtraction::subtitleExtracted));
    extractor.extractAllTsSubtitle({english.get(), secondEnglish.get(), french.get()}, "25", dir.filePath("x.mkv"), {"eng"},
                                   "2.6.12");
    QVERIFY(extracted.wait(TestTimeouts::ms(20000)));
    QCOMPARE(extracted.first().first().toStringList(),
             (QStringList{dir.filePath("a.b.c.track_4609_lang_eng.sup"), dir.filePath("a.b.c.track_4610_lang_eng.sup")}));
}

void SubtitleExtractionFakeTest::fakeMp4BoxTrack()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("clip.mp4");
    touch(input);
    // MP4Box names its text export after the track.
    FakeTool mp4Box("MP4Box", "errraw Media Export: |=====     | (45/100)\\r\n"
                              "text " + dir.filePath("base_lang_eng_3_text.srt") + " 1\n");
    VERIFY_FAKE_TOOL(mp4Box);
    auto node = stream(input, {{"SubtitleID", "3"}, {"Typ", "tx3g"}, {"Language", "eng"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("MP4Box", mp4Box.path());
    QSignalSpy extracted(&extractor, QOverload<QString, bool>::of(&SubtitleExtraction::subtitleExtracted));
    extractor.extractSubtitle(node.get(), false, "25", 0, dir.filePath("base"), false, QString(), false);
    QVERIFY(extracted.wait(TestTimeouts::ms(20000)));
    QCOMPARE(extracted.first().first().toString(), dir.filePath("base_lang_eng_3_text.srt"));
    QCOMPARE(mp4Box.invocations().first().arguments,
             (QStringList{input, "-srt", "3", "-out", dir.filePath("base_lang_eng.srt")}));
}

QTEST_GUILESS_MAIN(SubtitleExtractionFakeTest)
#include "tst_subtitleextractionfake.moc"
