// The reader of tool calls against the tools themselves: each row is a call
// of a tool Debian ships, run once on a scratch folder, and every file the
// tool left there must be one the reading names (written, a companion, or
// in a folder named for files of its own naming), while the files each row's
// options are to write are there. A reader that misses what its tool
// writes, under its own name or beside it, fails here.
#include "core/CommandText.h"
#include "core/process/ToolArguments.h"
#include "support/CommandRun.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"

#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestToolTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_y4m = TestMedia::y4mClip();
        m_wav = TestMedia::wavClip();
        m_mkv = TestMedia::mkvClip();
        QVERIFY(!m_y4m.isEmpty() && !m_wav.isEmpty() && !m_mkv.isEmpty());
        if (!QStandardPaths::findExecutable(QStringLiteral("spumux")).isEmpty()) {
            m_vob = TestMedia::dvdSubtitleProgramStream(QStringLiteral("160x120"), 3);
            m_rip = TestMedia::makeClip(QStringLiteral("tooltable rip.mkv"),
                                        {QStringLiteral("-i"), m_vob, QStringLiteral("-map"), QStringLiteral("0:v"),
                                         QStringLiteral("-map"), QStringLiteral("0:s"), QStringLiteral("-c"),
                                         QStringLiteral("copy")});
        }
    }

    void writesWhatTheTableSays_data()
    {
        QTest::addColumn<QString>("call"); // {out} the scratch folder; {y4m}, {wav}, {mkv}, {vob}, {rip} inputs
        QTest::addColumn<QStringList>("written"); // what must be there after, below {out}

        QTest::newRow("x264: output, statistics with their tree, time codes")
            << "x264 --preset veryfast --pass 1 --stats {out}/s.stats --tcfile-out {out}/t.txt -o {out}/v.264 {y4m}"
            << QStringList{"v.264", "s.stats", "s.stats.mbtree", "t.txt"};
        QTest::newRow("x265: positional output, statistics with their tree, csv, reconstruction")
            << "x265 --preset ultrafast --log-level error --pass 1 --stats {out}/s.stats --csv {out}/c.csv --recon "
               "{out}/r.y4m {y4m} {out}/v.265"
            << QStringList{"v.265", "s.stats", "s.stats.cutree", "c.csv", "r.y4m"};
        QTest::newRow("ffmpeg: a first pass's log under its base")
            << "ffmpeg -y -nostdin -v error -i {mkv} -c:v libx264 -preset veryfast -pass 1 -passlogfile {out}/log -an "
               "-f null -"
            << QStringList{"log-0.log", "log-0.log.mbtree"};
        QTest::newRow("ffmpeg: its plain arguments") << "ffmpeg -y -nostdin -v error -i {mkv} -map 0:a:0 -c copy {out}/a.mka"
                                                     << QStringList{"a.mka"};
        QTest::newRow("mkvextract: a VobSub track's pair")
            << "mkvextract {rip} tracks 1:{out}/s.idx" << QStringList{"s.idx", "s.sub"};
        QTest::newRow("mkvextract: chapters, time codes, its redirection")
            << "mkvextract {mkv} --redirect-output {out}/log.txt timestamps_v2 0:{out}/v.tc"
            << QStringList{"log.txt", "v.tc"};
        QTest::newRow("mkvextract: chapters") << "mkvextract {mkv} chapters {out}/c.xml" << QStringList{"c.xml"};
        QTest::newRow("mkvmerge: output and redirection")
            << "mkvmerge -o {out}/m.mkv --redirect-output {out}/log.txt {mkv}" << QStringList{"m.mkv", "log.txt"};
        QTest::newRow("sox: normalising, its temporary file in --temp")
            << "sox --temp {out}/tmp -D {wav} {out}/n.wav gain -n" << QStringList{"n.wav"};
        QTest::newRow("sox: statistics only") << "sox {wav} -n stat" << QStringList{};
        QTest::newRow("lame: positional output") << "lame --silent {wav} {out}/a.mp3" << QStringList{"a.mp3"};
        QTest::newRow("oggenc: -o") << "oggenc --quiet -o {out}/a.ogg {wav}" << QStringList{"a.ogg"};
        QTest::newRow("opusenc: positional output") << "opusenc --quiet {wav} {out}/a.opus" << QStringList{"a.opus"};
        QTest::newRow("flac: -o") << "flac --silent -o {out}/a.flac {wav}" << QStringList{"a.flac"};
        QTest::newRow("vpxenc: a first pass's statistics")
            << "vpxenc --quiet --passes=2 --pass=1 --fpf={out}/f.stats --limit=3 -o {out}/v.webm {y4m}"
            << QStringList{"f.stats"};
        QTest::newRow("mencoder: output and a pass's log")
            << "mencoder -really-quiet {mkv} -nosound -ovc lavc -lavcopts vcodec=mpeg4:vpass=1 -passlogfile {out}/p.log "
               "-o {out}/m.avi"
            << QStringList{"p.log", "m.avi"};
        QTest::newRow("mencoder: a VobSub pair from its base")
            << "mencoder -really-quiet {vob} -nosound -ovc copy -of mpeg -o /dev/null -sid 0 -vobsubout {out}/vs "
               "-vobsuboutindex 0"
            << QStringList{"vs.idx", "vs.sub"};
        QTest::newRow("mplayer: sound into a file")
            << "mplayer -really-quiet -vo null -ao pcm:fast:file={out}/a.wav {mkv}" << QStringList{"a.wav"};
        QTest::newRow("mplayer: a stream dumped") << "mplayer -really-quiet -dumpaudio -dumpfile {out}/d.raw {mkv}"
                                                  << QStringList{"d.raw"};
    }

    void writesWhatTheTableSays()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, written);
        const QString tool = call.section(QLatin1Char(' '), 0, 0);
        if (!TestNeeds::tools({tool}, __FILE__, __LINE__))
            return;
        if ((call.contains(QLatin1String("{vob}")) && m_vob.isEmpty())
            || (call.contains(QLatin1String("{rip}")) && m_rip.isEmpty()))
            QSKIP("spumux, which makes the DVD subtitle, is missing");
        QTemporaryDir scratch;
        QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("tmp")));
        QString text = QString(call)
                           .replace(QStringLiteral("{out}"), scratch.path())
                           .replace(QStringLiteral("{y4m}"), m_y4m)
                           .replace(QStringLiteral("{wav}"), m_wav)
                           .replace(QStringLiteral("{mkv}"), m_mkv)
                           .replace(QStringLiteral("{vob}"), m_vob)
                           .replace(QStringLiteral("{rip}"), CommandText::quote(m_rip));
        text.replace(0, tool.size(), CommandText::quote(QStandardPaths::findExecutable(tool)));
        const CommandText::Command command = CommandText::parse(text);
        QVERIFY(!command.isEmpty());
        const ToolArguments::Reading reading = ToolArguments::read(command.program, command.arguments);
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join(QLatin1Char('\n'))));

        const CommandRun::Result run = CommandRun::run(text, scratch.path());
        QVERIFY2(run.succeeded(), qPrintable(run.standardError + run.standardOutput));

        QStringList named;
        for (const QString &file : reading.written + reading.companions)
            named << QDir::cleanPath(QDir(scratch.path()).absoluteFilePath(file));
        QStringList left;
        QDirIterator files(scratch.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = QDir::cleanPath(files.next());
            bool inFolderNamed = false;
            for (const QString &folder : reading.folders)
                inFolderNamed = inFolderNamed || file.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
            if (!named.contains(file) && !inFolderNamed)
                left << file;
        }
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("written, and not in the reading: ") + left.join(' ')));
        for (const QString &file : written) {
            const QString path = QDir(scratch.path()).filePath(file);
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(file));
            QVERIFY2(named.contains(path), qPrintable(file + QStringLiteral(" missing from the reading")));
        }
    }

private:
    QString m_y4m;
    QString m_wav;
    QString m_mkv;
    QString m_vob;
    QString m_rip;
};

QTEST_GUILESS_MAIN(TestToolTable)
#include "tst_tooltable.moc"
