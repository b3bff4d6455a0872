// The extraction calls run with the real tools on clips made here: every
// command text of a list is split by the command-text module and started
// without a shell, and the stream it produces is checked with ffprobe.
#include "ExtractionFixture.h"

#include "calls/extraction/MplayerDumpCalls.h"
#include "calls/extraction/VideoExtractionCalls.h"
#include "core/tables/ResourceTables.h"
#include "support/CommandRun.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The clip's video is its second track, after the sound; a key frame every
// 0.4 s.
QString soundFirstMatroska(const QString &videoCodec)
{
    // The order of the two -map options puts the sound first. At 25 fps, 2 s give the 50 frames
    // that the rows expect, and -g 10 allows at most 10 frames, 0.4 s, between key frames.
    return TestMedia::makeClip(QStringLiteral("soundfirst.mkv"),
                               {"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-f", "lavfi", "-i",
                                "testsrc=size=160x120:rate=25:duration=2", "-map", "0:a", "-map", "1:v", "-c:a",
                                "aac", "-c:v", videoCodec, "-g", "10"});
}

QString mpeg4Avi()
{
    // Here -g 5 keeps key frames at most 0.2 s apart, so a part that starts at 1.0 s has one close
    // by.
    return TestMedia::makeClip(QStringLiteral("mpeg4.avi"),
                               {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-c:v", "mpeg4",
                                "-g", "5"});
}

// Codec and decoded frames of the file's first video stream.
QString codecAndFrames(const QString &path)
{
    // -count_frames makes ffprobe decode the stream, which raw files need because they store no
    // frame count. The csv output has no section name, as in "h264,50". A failed probe gives an
    // empty text, which no codec check accepts.
    const CommandRun::Result result = CommandRun::run(
        QStringLiteral("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                       "stream=codec_name,nb_read_frames -of csv=p=0 ")
        + CommandText::quote(path));
    return result.succeeded() ? result.standardOutput.trimmed() : QString();
}

int framesOf(const QString &codecAndFrames)
{
    // "h264,50" gives 50. A text without a comma or a number gives 0, which is below each row's
    // minFrames.
    return codecAndFrames.section(QLatin1Char(','), 1).toInt();
}

QString installedMkvmergeVersion()
{
    const CommandRun::Result result = CommandRun::run(QStringLiteral("mkvmerge --version"));
    // Group 1 leaves out the "v", so "v1.2.3" gives "1.2.3". Without a match the result is empty,
    // and the test stops on that.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("v(\\d+\\.\\d+\\.\\d+)")).match(result.standardOutput);
    return match.captured(1);
}

// Runs the tool calls of a list in order; the produced files of all of them.
QStringList runList(const QStringList &list, const QString &folder)
{
    QStringList produced;
    // Entry 0 is not a tool call and is skipped, so a full run yields list.size() - 1 files.
    for (int i = 1; i < list.size(); ++i) {
        // The separator counts only outside quotes, because a quoted file name may hold the same
        // text. The two fields are the command and the file it produces.
        const QStringList fields = CommandText::splitOutsideQuotes(list.at(i), CommandText::listSeparator());
        if (fields.size() != 2) {
            qWarning() << "not a tool call:" << list.at(i);
            return {};
        }
        const CommandRun::Result result = CommandRun::run(fields.first(), folder);
        // The run ends at the first failure, since a later tool may read an earlier one's file:
        // mkvextract takes what mkvmerge cut. The empty result then fails the caller's comparison.
        if (!result.succeeded()) {
            qWarning() << fields.first() << result.parseError << result.standardError << result.standardOutput;
            return {};
        }
        produced << fields.last();
    }
    return produced;
}

} // namespace

// Each test has a _data method that QtTest runs first to fill the rows. The test builds a source
// from a row, compares the tools of the generated list, runs them and probes the last file.
class TestExtractionRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); }

    void matroskaExtraction_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("cutStart");
        QTest::addColumn<double>("cutEnd");
        QTest::addColumn<QString>("tools");
        QTest::addColumn<QString>("produced");
        QTest::addColumn<QString>("codec");
        // The frame limits are inclusive. The cut from 1.2 to 1.6 s asks for 0.4 * 25 = 10 frames,
        // and 8 to 12 leaves room for two frames either way.
        QTest::addColumn<int>("minFrames");
        QTest::addColumn<int>("maxFrames");
        QTest::newRow("whole stream") << "AVC" << 0.0 << 0.0 << "mkvextract" << "movie.264" << "h264" << 50 << 50;
        // mkvmerge cuts at key frames: 0.4 s.
        QTest::newRow("cut") << "AVC" << 1.2 << 1.6 << "mkvmerge mkvextract" << "movie.264" << "h264" << 8 << 12;
        // Full raw keeps the stream headers the container holds apart.
        QTest::newRow("MPEG-4 Visual") << "MPEG-4 Visual" << 0.0 << 0.0 << "mkvextract" << "movie.m4v" << "mpeg4"
                                       << 50 << 50;
    }
    void matroskaExtraction()
    {
        QFETCH(QString, format);
        QFETCH(double, cutStart);
        QFETCH(double, cutEnd);
        QFETCH(QString, tools);
        QFETCH(QString, produced);
        QFETCH(QString, codec);
        QFETCH(int, minFrames);
        QFETCH(int, maxFrames);
        const QString clip = soundFirstMatroska(format == QLatin1String("AVC") ? QStringLiteral("libx264")
                                                                               : QStringLiteral("mpeg4"));
        QVERIFY(!clip.isEmpty());
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("temp dir")));
        // The quote marks, blanks and pipe character in the name, and the blank in "temp dir",
        // make each generated command prove its quoting.
        const QString input = folder.filePath(QStringLiteral("it's a \"clip\" | 1.mkv"));
        QVERIFY(QFile::copy(clip, input));

        ExtractionSource source(input);
        // As the analysers report the clip: Matroska track number 2.
        source.setStream({{"mkvID", "2"}, {"Frame count", "50"}, {"Length", "00:00:02.000"}});
        source.setValue(QStringLiteral("Format"), format);
        // The version comes from the installed tool, so the call is generated for the program that
        // will run it.
        source.main.mkvmergeVersion = installedMkvmergeVersion();
        QVERIFY(!source.main.mkvmergeVersion.isEmpty());
        // The selection spans the whole 2 s clip, so only the cut set next can shorten the result.
        // A cut of 0.0 to 0.0 leaves all 50 frames.
        source.setSelection(0, 2);
        source.setCut(cutStart, cutEnd);
        source.misc.defaultTempPath = folder.filePath(QStringLiteral("temp dir"));
        source.output = folder.filePath(QStringLiteral("movie.mkv"));

        const QStringList list = generateVideoExtractionCall(source.context(), false, false, QString());
        // The tools are compared before anything runs, so a wrong choice of tool shows up as such
        // and not as a bad stream.
        QCOMPARE(listShape(list), tools);
        const QStringList files = runList(list, folder.path());
        QCOMPARE(files.size(), list.size() - 1);
        QCOMPARE(files.last(), folder.filePath(QStringLiteral("temp dir/") + produced));
        const QString probed = codecAndFrames(files.last());
        // The comma makes the codec name match in full and not just as a prefix.
        QVERIFY2(probed.startsWith(codec + QLatin1Char(',')), qPrintable(probed));
        QVERIFY2(framesOf(probed) >= minFrames && framesOf(probed) <= maxFrames, qPrintable(probed));
        // Only the cut yields two files, mkvmerge's and then mkvextract's.
        if (files.size() == 2) {
            // The cut file holds the video alone, as track 0: the source's
            // track id names no track there.
            const CommandRun::Result sourceId = CommandRun::run(
                QStringLiteral("mkvextract tracks ") + CommandText::quote(files.first()) + QStringLiteral(" 1:")
                + CommandText::quote(folder.filePath(QStringLiteral("x.264"))));
            // Id 1 is right for the source, as mkvextract counts from 0 and mkvID 2 counts from 1.
            // Its failure here shows that the extraction must use 0 after a cut.
            QVERIFY(!sourceId.succeeded());
        }
    }

    void mplayerDump_data()
    {
        QTest::addColumn<double>("cutStart");
        QTest::addColumn<double>("cutEnd");
        QTest::addColumn<int>("minFrames");
        QTest::addColumn<int>("maxFrames");
        QTest::newRow("whole stream") << 0.0 << 0.0 << 50 << 50;
        // Shorter than a second: still ended after 0.6 s (15 frames).
        QTest::newRow("0.6 s part") << 1.0 << 1.6 << 14 << 16;
    }
    void mplayerDump()
    {
        QFETCH(double, cutStart);
        QFETCH(double, cutEnd);
        QFETCH(int, minFrames);
        QFETCH(int, maxFrames);
        const QString clip = mpeg4Avi();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("temp dir")));
        // No shell runs the command, so $(x) has to reach mplayer as plain characters of the name.
        const QString input = folder.filePath(QStringLiteral("it's a \"clip\" $(x).avi"));
        QVERIFY(QFile::copy(clip, input));

        ExtractionSource source(input);
        source.setStream({{"Format", "MPEG-4 Visual"}, {"Frame count", "50"}, {"Length", "00:00:02.000"}});
        source.setSelection(0, 2);
        source.setCut(cutStart, cutEnd);
        source.misc.defaultTempPath = folder.filePath(QStringLiteral("temp dir"));
        source.output = folder.filePath(QStringLiteral("movie.mkv"));

        // A cut alone would choose ffmpeg; the dump is the last resort for
        // inputs that no other tool takes.
        const bool cutEnabled = cutStart != 0.0 || cutEnd != 0.0;
        // The whole-stream row also tests that the general generator picks mplayer for this AVI.
        // The cut row calls the dump generator directly.
        const QStringList list = cutEnabled
                                     ? generateMplayerVideoDumpCall(source.context(), true)
                                     : generateVideoExtractionCall(source.context(), false, false, QString());
        QCOMPARE(listShape(list), QStringLiteral("mplayer"));
        const QStringList produced = runList(list, folder.path());
        // Nothing in this test replaces _JOBID, so the file on disk carries it literally.
        QCOMPARE(produced, QStringList{folder.filePath(QStringLiteral("temp dir/_JOBID.m4v"))});
        const QString probed = codecAndFrames(produced.first());
        QVERIFY2(probed.startsWith(QLatin1String("mpeg4,")), qPrintable(probed));
        QVERIFY2(framesOf(probed) >= minFrames && framesOf(probed) <= maxFrames, qPrintable(probed));
    }
};

// The GUILESS main sets up a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestExtractionRun)
#include "tst_extractionrun.moc"
