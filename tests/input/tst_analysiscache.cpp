// A cache hit must give the same results as the run that filled the cache:
// each analyser mode that runs a tool Debian ships is run once with the real
// tool on clips ffmpeg makes, then again from the cache, and every result of
// both runs is compared.

#include "input/AnalyserTestKit.h"

#include "input/analysers/FfmpegAnalyser.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MkvAnalyser.h"
#include "input/analysers/MkvInfoAnalyser.h"
#include "input/analysers/MplayerAnalyser.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QMap>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Opens an analyser's value table, so that all results are compared, and
// keeps both channels as its parser got them.
template<class Base>
class Open : public Base
{
public:
    using Base::Base;
    // The base depends on the template parameter, so its members are found only through this->.
    QHash<QString, QString> values() const { return this->m_values; }
    QStringList parserInput() const { return m_parserInput; }

protected:
    void analyseData() override
    {
        // Recorded before the base parses, so the copy shows the channels as they arrived. The
        // "out:" and "err:" prefixes make text that lands in the wrong channel show up as a
        // difference, and appending instead of assigning reveals a second call.
        m_parserInput << QStringLiteral("out:") + this->m_outData << QStringLiteral("err:") + this->m_errData;
        Base::analyseData();
    }

private:
    QStringList m_parserInput;
};

// Turns any map or hash into comparable text, for example key a with value 1 under the name
// "value" into "value[a]=1". The name keeps tables apart when several are joined into one list.
template<class Map>
QStringList entries(const QString &name, const Map &map)
{
    QStringList list;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        list << QStringLiteral("%1[%2]=%3").arg(name).arg(it.key()).arg(it.value());
    // The order in which a QHash is walked is not defined and may differ between two hashes with
    // equal content, so the entries have to be sorted before two runs are compared.
    list.sort();
    return list;
}

// Empty when the tool is not installed; the test requires the tool before it gets here.
QString cacheTool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// Hides the concrete analyser type behind two functions, since the getters differ from kind to
// kind. Both functions hold a plain pointer to the object that the unique_ptr owns, so they may be
// called only while this struct keeps it.
struct Analysis
{
    std::unique_ptr<Analyser> analyser;
    std::function<QStringList()> results;
    std::function<QStringList()> parserInput;
};

// One analyser of the kind, set up for the mode.
Analysis makeAnalyser(const QString &kind, int mode)
{
    // Stays without an analyser and with empty functions when the kind is unknown, so the caller
    // has to check the pointer before using anything else.
    Analysis analysis;
    if (kind == QLatin1String("mediainfo")) {
        // The typed pointer is needed for the setters and the lambdas; ownership passes to the
        // unique_ptr at the end of the branch. The other branches follow the same pattern.
        auto *analyser = new Open<MediaInfoAnalyser>();
        analysis.parserInput = [analyser] { return analyser->parserInput(); };
        analyser->setToolPath(QStringLiteral("MediaInfo"), cacheTool(QStringLiteral("mediainfo")));
        analyser->setStreamNumber(mode == MediaInfoAnalyser::AudioMode ? 1 : 0);
        analyser->setVideoID(QStringLiteral("1"));
        analysis.results = [analyser] { return entries(QStringLiteral("value"), analyser->values()); };
        analysis.analyser.reset(analyser);
    } else if (kind == QLatin1String("mplayer")) {
        auto *analyser = new Open<MplayerAnalyser>();
        analysis.parserInput = [analyser] { return analyser->parserInput(); };
        analyser->setToolPath(QStringLiteral("mplayer"), cacheTool(QStringLiteral("mplayer")));
        analysis.results = [analyser] {
            return entries(QStringLiteral("value"), analyser->values())
                   + QStringList{QStringLiteral("audioIDs=") + analyser->audioIDs().join(QLatin1Char(',')),
                                 QStringLiteral("videoIDs=") + analyser->videoIDs().join(QLatin1Char(','))}
                   + entries(QStringLiteral("mkvAudio"), analyser->mkvAudioIdMap())
                   + entries(QStringLiteral("mkvVideo"), analyser->mkvVideoIdMap());
        };
        analysis.analyser.reset(analyser);
    } else if (kind == QLatin1String("mkvmerge")) {
        // No parent is given, because the unique_ptr has to be the only owner.
        auto *analyser = new Open<MkvAnalyser>(nullptr, QStringLiteral("74.0.0"));
        analysis.parserInput = [analyser] { return analyser->parserInput(); };
        analyser->setToolPath(QStringLiteral("mkvmerge"), cacheTool(QStringLiteral("mkvmerge")));
        // These getters return plain numbers and text outside the value table, so they are added
        // by position. Both runs build the list in the same order, which is what makes it
        // comparable.
        analysis.results = [analyser] {
            return entries(QStringLiteral("value"), analyser->values())
                   + QStringList{QString::number(analyser->defaultAudioTrack()),
                                 QString::number(analyser->forcedAudioTrack()),
                                 QString::number(analyser->defaultSubtitleTrack()),
                                 QString::number(analyser->forcedSubtitleTrack()), analyser->attachments()};
        };
        analysis.analyser.reset(analyser);
    } else if (kind == QLatin1String("mkvinfo")) {
        auto *analyser = new Open<MkvInfoAnalyser>();
        analysis.parserInput = [analyser] { return analyser->parserInput(); };
        analyser->setToolPath(QStringLiteral("mkvinfo"), cacheTool(QStringLiteral("mkvinfo")));
        analyser->setTrackNumber(QStringLiteral("1"));
        // Frame count and rate are inputs here, not results: 50 frames at 25 fps stand for 2 s.
        // They have to be the same in both runs, or the results could differ without the cache
        // being at fault.
        analyser->setFrameCount(50);
        analyser->setStreamFps(25);
        analysis.results = [analyser] {
            return entries(QStringLiteral("value"), analyser->values())
                   + entries(QStringLiteral("duration"), analyser->trackDurations())
                   + entries(QStringLiteral("end"), analyser->trackEndTimes())
                   + entries(QStringLiteral("id"), analyser->trackIdMap())
                   + entries(QStringLiteral("codec"), analyser->trackBlockInfo())
                   + QStringList{QString::number(analyser->frameDuration())};
        };
        analysis.analyser.reset(analyser);
    } else if (kind == QLatin1String("ffmpeg")) {
        auto *analyser = new Open<FfmpegAnalyser>();
        analysis.parserInput = [analyser] { return analyser->parserInput(); };
        analyser->setToolPath(QStringLiteral("ffmpeg"), cacheTool(QStringLiteral("ffmpeg")));
        analyser->setVideoID(QStringLiteral("0"));
        analysis.results = [analyser] {
            return entries(QStringLiteral("value"), analyser->values())
                   + entries(QStringLiteral("videoIndex"), analyser->videoIndexMapping())
                   + entries(QStringLiteral("mplayerId"), analyser->mplayerIdMapping())
                   + entries(QStringLiteral("audioIndex"), analyser->audioIndexMapping())
                   + entries(QStringLiteral("mediaInfoIndex"), analyser->mediaInfoIndexMapping())
                   + QStringList{QString::number(analyser->ffmpegVideoCount()),
                                 QString::number(analyser->isRawVideo())};
        };
        analysis.analyser.reset(analyser);
    }
    // Done in one place for all kinds, and skipped when no branch above created an analyser.
    if (analysis.analyser)
        analysis.analyser->setMode(mode);
    return analysis;
}

// Maps the short names in the test table to media files. An unknown name gives an empty path,
// which the test rejects before any tool runs.
QString clip(const QString &name)
{
    if (name == QLatin1String("mkv"))
        return TestMedia::mkvClip();
    if (name == QLatin1String("mp4"))
        return TestMedia::mp4Clip();
    if (name == QLatin1String("wav"))
        return TestMedia::wavClip();
    // A transport stream identifies its streams by packet ids, which the row for video ids needs.
    if (name == QLatin1String("m2ts"))
        return TestMedia::makeClip(QStringLiteral("cache-ids.m2ts"),
                                   {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("testsrc=size=160x120:rate=25:duration=1"), QStringLiteral("-c:v"),
                                    QStringLiteral("mpeg2video")});
    return QString();
}

struct Run
{
    QStringList results;
    QStringList parserInput;
    // Starts as true, so a run that returns early for an unknown kind cannot pass for a success.
    bool failed = true;
    bool finishedInsideStart = false;
    int finishedCount = 0;
};

// Builds a new analyser for each call, so the cache is the only thing that a second run can share
// with the first.
Run run(const QString &kind, int mode, const QString &input, AnalysisCache *cache)
{
    Run result;
    Analysis analysis = makeAnalyser(kind, mode);
    if (!analysis.analyser)
        return result;
    // The cache and the spy both have to be in place before start(), because a hit is looked up
    // and signalled inside it.
    analysis.analyser->setCache(cache);
    QSignalSpy finished(analysis.analyser.get(), &Analyser::finished);
    analysis.analyser->start(input);
    // A cache hit ends inside start(); a tool run only from the event loop.
    result.finishedInsideStart = finished.count() == 1;
    result.finishedCount = waitForFinished(finished, TestTimeouts::ms(30000));
    result.failed = analysis.analyser->runFailed();
    // Collected while the analyser is still alive; it is destroyed with the local struct when this
    // function returns.
    result.results = analysis.results();
    result.parserInput = analysis.parserInput();
    return result;
}

} // namespace

class TestAnalysisCache : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with the test of the same name without "_data" and runs that once per
    // row.
    void cacheHitGivesTheFreshResults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("clip");
        // Whether the mode keeps its output in the cache at all.
        QTest::addColumn<bool>("cached");

        // The mode column holds int, so the enum values are converted explicitly to match its
        // type.
        QTest::newRow("mediainfo video") << "mediainfo" << int(MediaInfoAnalyser::VideoMode) << "mkv" << true;
        QTest::newRow("mediainfo video mp4") << "mediainfo" << int(MediaInfoAnalyser::VideoMode) << "mp4" << true;
        QTest::newRow("mediainfo audio") << "mediainfo" << int(MediaInfoAnalyser::AudioMode) << "mkv" << true;
        QTest::newRow("mediainfo audio wav") << "mediainfo" << int(MediaInfoAnalyser::AudioMode) << "wav" << true;
        QTest::newRow("mediainfo interlacing") << "mediainfo" << int(MediaInfoAnalyser::InterlacingMode) << "mkv"
                                               << true;
        QTest::newRow("mediainfo subtitles") << "mediainfo" << int(MediaInfoAnalyser::SubtitleMode) << "mkv" << true;
        QTest::newRow("mediainfo chapters") << "mediainfo" << int(MediaInfoAnalyser::ChapterMode) << "mkv" << true;
        QTest::newRow("mediainfo video ids") << "mediainfo" << int(MediaInfoAnalyser::VideoIdMode) << "m2ts" << true;
        QTest::newRow("mplayer video") << "mplayer" << 0 << "mkv" << true;
        QTest::newRow("mplayer audio") << "mplayer" << 1 << "mkv" << true;
        QTest::newRow("mplayer audio wav") << "mplayer" << 1 << "wav" << true;
        QTest::newRow("mplayer audio ids") << "mplayer" << 7 << "mkv" << true;
        QTest::newRow("mplayer video ids") << "mplayer" << 8 << "mkv" << true;
        QTest::newRow("mkvmerge flags") << "mkvmerge" << 0 << "mkv" << true;
        QTest::newRow("mkvinfo tracks") << "mkvinfo" << 0 << "mkv" << true;
        // ffmpeg is asked afresh each time: its runs never reach the cache.
        QTest::newRow("ffmpeg video") << "ffmpeg" << 0 << "mkv" << false;
        QTest::newRow("ffmpeg audio") << "ffmpeg" << 1 << "mkv" << false;
        QTest::newRow("ffmpeg stream ids") << "ffmpeg" << 3 << "mp4" << false;
    }

    void cacheHitGivesTheFreshResults()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(QString, clip);
        QFETCH(bool, cached);
        REQUIRE_TOOLS(kind);
        // The fetched variable clip hides the function of the same name, so the function is
        // reached through the global scope.
        const QString input = ::clip(clip);
        QVERIFY(!input.isEmpty());

        // A new cache for each row, so the first run has to be a miss whatever the rows before it
        // stored.
        AnalysisCache cache;
        const Run fresh = run(kind, mode, input, &cache);
        QCOMPARE(fresh.finishedCount, 1);
        QVERIFY(!fresh.failed);
        QVERIFY(!fresh.finishedInsideStart);
        // Two empty lists would compare equal, so this keeps the comparison below from passing
        // without any results.
        QVERIFY(!fresh.results.isEmpty());
        // One run leaves exactly one entry in a mode that caches. The ffmpeg rows must leave none.
        QCOMPARE(cache.size(), cached ? 1 : 0);

        const Run again = run(kind, mode, input, &cache);
        QCOMPARE(again.finishedCount, 1);
        QVERIFY(!again.failed);
        // The rows without caching have to run the tool a second time, and both comparisons below
        // still apply to them.
        QCOMPARE(again.finishedInsideStart, cached);
        QCOMPARE(again.results, fresh.results);
        // Each channel reaches the parser as it did on the fresh run.
        QVERIFY(!fresh.parserInput.isEmpty());
        // Compared in addition to the results, since a parser may ignore a difference in its
        // input, such as text moved from one channel to the other.
        QCOMPARE(again.parserInput, fresh.parserInput);
    }
};

// Creates a QCoreApplication without any GUI, so no display is needed, yet the event loop that
// delivers the tools' output and end is there.
QTEST_GUILESS_MAIN(TestAnalysisCache)
#include "tst_analysiscache.moc"
