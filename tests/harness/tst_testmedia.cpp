/*
 * Holds the test clips and the clip maker to what their callers rely on. A data-driven test probes
 * each ready-made clip and compares container, streams, length and chapters with its row. The
 * other tests first put the media folder in a private temporary one, so that they can compare its
 * whole listing: one file per recipe, one for simultaneous requests, none after a failure. The
 * folder is chosen through a process-wide environment variable, so the swap has to come before the
 * first request.
 */
#include "support/TestMedia.h"

#include <QDir>
#include <QJsonArray>
#include <QThread>
#include <QtTest>

#include <functional>
#include <vector>

namespace {

using ClipMaker = QString (*)();

// "type:codec[:language][:details]" per audio, video and subtitle stream;
// data streams (the chapter track ffmpeg adds to MP4) are left out.
QStringList describeStreams(const QJsonObject &probe)
{
    // An AAC stereo stream tagged "eng" at 48000 Hz becomes "audio:aac:eng:2ch:48000". The order
    // of the streams is kept, so a comparison also catches swapped tracks.
    QStringList streams;
    for (const QJsonValue &value : probe.value("streams").toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value("codec_type").toString();
        if (type != "video" && type != "audio" && type != "subtitle")
            continue;
        QStringList parts{type, stream.value("codec_name").toString()};
        const QString language = stream.value("tags").toObject().value("language").toString();
        // "und" is the code for an undetermined language; leaving it out makes such a stream read
        // the same as one with no tag.
        if (!language.isEmpty() && language != "und")
            parts << language;
        if (type == "video") {
            parts << QStringLiteral("%1x%2").arg(stream.value("width").toInt()).arg(stream.value("height").toInt())
                  << stream.value("field_order").toString();
        } else if (type == "audio") {
            // ffprobe's JSON gives the channel count as a number but the sample rate as text,
            // hence toInt() for one and toString() for the other.
            parts << QStringLiteral("%1ch").arg(stream.value("channels").toInt())
                  << stream.value("sample_rate").toString();
        }
        streams << parts.join(':');
    }
    return streams;
}

// Swaps the media folder for a private one while a test runs.
class PrivateMediaFolder
{
public:
    // m_folder is declared before m_previous and both are ready before the body runs, so the path
    // exists when the variable is set.
    PrivateMediaFolder()
        : m_previous(qgetenv("VIDRAX_TEST_MEDIA"))
    {
        qputenv("VIDRAX_TEST_MEDIA", QFile::encodeName(m_folder.path()));
    }
    ~PrivateMediaFolder()
    {
        // An unset variable and an empty one both read as empty here, and both are left unset.
        // This runs before the members are destroyed, so the variable no longer names the folder
        // when it is removed.
        if (m_previous.isEmpty())
            qunsetenv("VIDRAX_TEST_MEDIA");
        else
            qputenv("VIDRAX_TEST_MEDIA", m_previous);
    }
    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }
    // Hidden entries are listed too, so that a leftover with a leading dot fails the comparison.
    QStringList entries() const
    {
        return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

// No codec is named, so ffmpeg picks one by the file's extension, and a test can append its own to
// get a second recipe.
const QStringList tinyClipArgs{"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=5", "-frames:v", "2"};

} // namespace

// Needed for a function pointer to travel through a test data column; the macro has to stand
// outside the namespace.
Q_DECLARE_METATYPE(ClipMaker)

class TestTestMedia : public QObject
{
    Q_OBJECT
private slots:
    void clipsHaveWhatTheyPromise_data();
    void clipsHaveWhatTheyPromise();
    void clipsAreCachedByRecipe();
    void concurrentRequestsShareOneClip();
    void failingFfmpegLeavesNothing();
};

void TestTestMedia::clipsHaveWhatTheyPromise_data()
{
    QTest::addColumn<ClipMaker>("make");
    QTest::addColumn<QString>("formatName");
    QTest::addColumn<QStringList>("streams");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QStringList>("chapters");

    const QStringList both{"Opening@0", "Closing@1"};
    // Each cell must have exactly its column's type: hence the ClipMaker casts, and 2.0 rather
    // than 2 for the length.
    QTest::newRow("mkv") << ClipMaker(&TestMedia::mkvClip) << "matroska,webm"
                         << QStringList{"video:h264:320x240:progressive", "audio:aac:eng:2ch:48000",
                                        "audio:ac3:ger:2ch:48000", "subtitle:subrip:eng"}
                         << 2.0 << both;
    QTest::newRow("mp4") << ClipMaker(&TestMedia::mp4Clip) << "mov,mp4,m4a,3gp,3g2,mj2"
                         << QStringList{"video:h264:320x240:progressive", "audio:aac:eng:2ch:48000",
                                        "audio:ac3:ger:2ch:48000", "subtitle:mov_text:eng"}
                         << 2.0 << both;
    QTest::newRow("y4m") << ClipMaker(&TestMedia::y4mClip) << "yuv4mpegpipe"
                         << QStringList{"video:rawvideo:320x240:progressive"} << 0.4 << QStringList();
    QTest::newRow("wav") << ClipMaker(&TestMedia::wavClip) << "wav"
                         << QStringList{"audio:pcm_s16le:2ch:48000"} << 1.0 << QStringList();
    // "tt" is ffprobe's field order for interlaced video with the top field first.
    QTest::newRow("interlaced") << ClipMaker(&TestMedia::interlacedClip) << "matroska,webm"
                                << QStringList{"video:h264:320x240:tt"} << 2.0 << QStringList();
}

void TestTestMedia::clipsHaveWhatTheyPromise()
{
    QFETCH(ClipMaker, make);
    QFETCH(QString, formatName);
    QFETCH(QStringList, streams);
    QFETCH(double, duration);
    QFETCH(QStringList, chapters);

    const QString clip = make();
    QVERIFY(!clip.isEmpty());
    QVERIFY(QFileInfo(clip).isAbsolute());
    const QJsonObject probe = TestMedia::probe(clip);
    QVERIFY(!probe.isEmpty());
    const QJsonObject format = probe.value("format").toObject();
    QCOMPARE(format.value("format_name").toString(), formatName);
    QCOMPARE(describeStreams(probe), streams);
    const double actual = format.value("duration").toString().toDouble();
    // A missing length reads as 0 and fails in every row, as the shortest clip expected is 0.4 s.
    QVERIFY2(qAbs(actual - duration) < 0.1, qPrintable(QString::number(actual)));

    QStringList actualChapters;
    for (const QJsonValue &value : probe.value("chapters").toArray()) {
        const QJsonObject chapter = value.toObject();
        // The start time arrives as text such as "1.000000"; going through a double turns it into
        // "1", which gives "Closing@1".
        actualChapters << QStringLiteral("%1@%2")
                              .arg(chapter.value("tags").toObject().value("title").toString())
                              .arg(chapter.value("start_time").toString().toDouble());
    }
    QCOMPARE(actualChapters, chapters);
}

void TestTestMedia::clipsAreCachedByRecipe()
{
    PrivateMediaFolder media;
    QVERIFY(media.isValid());
    const QString first = TestMedia::makeClip("tiny.mkv", tinyClipArgs);
    QVERIFY(!first.isEmpty());
    QCOMPARE(QFileInfo(first).path(), media.path());
    QVERIFY(QFileInfo(first).fileName().startsWith("tiny-"));
    QVERIFY(first.endsWith(".mkv"));
    const QDateTime made = QFileInfo(first).lastModified();

    QCOMPARE(TestMedia::makeClip("tiny.mkv", tinyClipArgs), first);
    // The same path alone would not show that the clip was reused: a rewritten file would have it
    // too, but a newer time.
    QCOMPARE(QFileInfo(first).lastModified(), made);

    const QString other = TestMedia::makeClip("tiny.mkv", tinyClipArgs + QStringList{"-c:v", "ffv1"});
    QVERIFY(!other.isEmpty());
    QVERIFY(other != first);
    QCOMPARE(TestMedia::probe(other).value("streams").toArray().at(0).toObject().value("codec_name").toString(),
             QString("ffv1"));
    // Neither lock files nor partial clips stay behind.
    QStringList expected{QFileInfo(first).fileName(), QFileInfo(other).fileName()};
    // The names differ only after "tiny-", so which clip sorts first is not known beforehand;
    // entries() lists by name.
    expected.sort();
    QCOMPARE(media.entries(), expected);
}

void TestTestMedia::concurrentRequestsShareOneClip()
{
    PrivateMediaFolder media;
    QVERIFY(media.isValid());
    const int requests = 4;
    // Sized before any thread starts: each one writes only its own element, so the vector never
    // moves and needs no lock.
    std::vector<QString> results(requests);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < requests; ++i) {
        threads.emplace_back(QThread::create([&results, i] {
            results[size_t(i)] = TestMedia::makeClip("shared.y4m", tinyClipArgs);
        }));
        threads.back()->start();
    }
    // All threads must be done before the results are read.
    for (auto &thread : threads)
        QVERIFY(thread->wait(60000));
    QVERIFY(!results[0].isEmpty());
    for (const QString &result : results)
        QCOMPARE(result, results[0]);
    // One entry means that no request left a second copy or a helper file; the probe then shows
    // that the shared clip is readable.
    QCOMPARE(media.entries(), QStringList{QFileInfo(results[0]).fileName()});
    QCOMPARE(TestMedia::probe(results[0]).value("streams").toArray().size(), 1);
}

void TestTestMedia::failingFfmpegLeavesNothing()
{
    PrivateMediaFolder media;
    QVERIFY(media.isValid());
    // Must be announced before the call; the test also fails if the warning never comes. The
    // pattern wants the source's name after "ffmpeg failed", so the warning has to carry the
    // reason.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^TestMedia: cannot make broken\\.mkv: ffmpeg failed .*nosuchsource"));
    QCOMPARE(TestMedia::makeClip("broken.mkv", {"-f", "lavfi", "-i", "nosuchsource"}), QString());
    QCOMPARE(media.entries(), QStringList());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^TestMedia: cannot probe "));
    QVERIFY(TestMedia::probe(media.path() + "/missing.mkv").isEmpty());
}

QTEST_GUILESS_MAIN(TestTestMedia)
#include "tst_testmedia.moc"
