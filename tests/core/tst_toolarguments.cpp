// What a tool writes by the arguments of one call, as the program reads its
// tools' calls: each way a tool is told a file to write is found (an
// option's value, "--option=<file>", mkvextract's "<track>:<file>" and its
// file after chapters and tags, ffmpeg's plain arguments, mplayer's
// "file=%<bytes>%<name>", mencoder's VobSub base), and an argument that is
// none the program gives the tool is named, never taken for harmless: an
// option that writes (x264's --dump-yuv), a filter or format that writes,
// an option file, a tool whose calls the program does not make.
#include "core/process/ToolArguments.h"

#include <QtTest>

class TestToolArguments : public QObject
{
    Q_OBJECT
private slots:
    void writtenAndUnknown_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("unknown"); // the first argument named, empty when all are known

        QTest::newRow("ffmpeg: the plain argument is its output")
            << "/usr/bin/ffmpeg" << QStringList{"-y", "-nostdin", "-i", "/in.mkv", "-map", "0:1", "-c:a", "copy", "/t/a.mka"}
            << QStringList{"/t/a.mka"} << "";
        QTest::newRow("ffmpeg: several outputs, standard output and the null device")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-f", "null", "-", "-c", "copy", "/t/b.mkv", "pipe:1", "/dev/null"}
            << QStringList{"/t/b.mkv", "/dev/null"} << "";
        QTest::newRow("ffmpeg: a pass's log") << "ffmpeg"
                                              << QStringList{"-i", "/in.mkv", "-pass", "1", "-passlogfile", "/t/log", "-f",
                                                             "null", "-"}
                                              << QStringList{"/t/log"} << "";
        QTest::newRow("ffmpeg: the filters the program uses")
            << "ffmpeg"
            << QStringList{"-i", "/in.mkv", "-filter_complex",
                           "[0:a:0]asetpts=PTS-(0.1)/TB,aresample=8000[a0];[0:v:0]select='eq(pict_type\\,PICT_TYPE_I)',"
                           "null[v0]",
                           "-map", "[a0]", "/t/a.raw"}
            << QStringList{"/t/a.raw"} << "";
        QTest::newRow("ffmpeg: a filter that writes a file")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-af", "ametadata=mode=print:file=/home/u/x", "/t/a.wav"}
            << QStringList{"/t/a.wav"} << "-af ametadata";
        QTest::newRow("ffmpeg: a lavfi source that writes a file")
            << "ffmpeg" << QStringList{"-f", "lavfi", "-i", "testsrc,metadata=print:file=/home/u/x", "/t/a.mkv"}
            << QStringList{"/t/a.mkv"} << "-i metadata";
        QTest::newRow("ffmpeg: a muxer that writes names of its own")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-f", "segment", "/t/part%03d.mkv"}
            << QStringList{"/t/part%03d.mkv"} << "-f segment";
        QTest::newRow("ffmpeg: an output protocol that writes elsewhere")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "tee:/t/a.mkv|/home/u/b.mkv"} << QStringList{} << "tee:";
        QTest::newRow("ffmpeg: attachments written by their own names")
            << "ffmpeg" << QStringList{"-dump_attachment:t", "", "-i", "/in.mkv"} << QStringList{} << "-dump_attachment:t";
        QTest::newRow("ffmpeg: an option it does not give")
            << "ffmpeg" << QStringList{"-report", "-i", "/in.mkv", "/t/a.mkv"} << QStringList{"/t/a.mkv"} << "-report";

        QTest::newRow("x264: its output, statistics and time codes")
            << "/usr/bin/x264-10bit"
            << QStringList{"--pass", "1", "--stats", "/t/s.stats", "--tcfile-out", "/t/t.txt", "--qpfile", "/t/q.qp",
                           "--output", "/t/v.264", "/in.y4m"}
            << QStringList{"/t/s.stats", "/t/t.txt", "/t/v.264"} << "";
        QTest::newRow("x264: --output=<file>")
            << "x264" << QStringList{"--crf", "20", "--output=/t/v.264", "-"} << QStringList{"/t/v.264"} << "";
        QTest::newRow("x264: --dump-yuv, which the program never gives")
            << "x264" << QStringList{"--dump-yuv", "/home/u/film.mkv", "-o", "/t/v.264", "/in.y4m"}
            << QStringList{"/t/v.264"} << "--dump-yuv";
        QTest::newRow("x265: the second plain argument is its output")
            << "x265" << QStringList{"--preset", "fast", "/in.y4m", "/t/v.265"} << QStringList{"/t/v.265"} << "";
        QTest::newRow("vpxenc: its output and first pass's statistics")
            << "vpxenc" << QStringList{"--passes=2", "--pass=1", "--fpf=/t/a.stats", "-o", "/dev/null", "-"}
            << QStringList{"/t/a.stats", "/dev/null"} << "";

        QTest::newRow("mkvmerge: its output")
            << "mkvmerge" << QStringList{"--ui-language", "en_US", "-o", "/o/film.mkv", "--chapters", "/t/c.txt", "/t/v.264"}
            << QStringList{"/o/film.mkv"} << "";
        QTest::newRow("mkvmerge: an option file")
            << "mkvmerge" << QStringList{"@/home/u/options.json"} << QStringList{} << "@/home/u/options.json";
        QTest::newRow("mkvextract: tracks, chapters and tags")
            << "mkvextract"
            << QStringList{"/in.mkv", "tracks", "1:/t/a.aac", "2:/t/b.srt", "chapters", "/t/c.xml", "tags", "/t/t.xml",
                           "timestamps_v2", "0:/t/v.tc"}
            << QStringList{"/t/a.aac", "/t/b.srt", "/t/c.xml", "/t/t.xml", "/t/v.tc"} << "";
        QTest::newRow("mkvextract: the mode before the source")
            << "mkvextract" << QStringList{"timecodes_v2", "/in.mkv", "0:/t/v.tc"} << QStringList{"/t/v.tc"} << "";
        QTest::newRow("mkvextract: its own redirection")
            << "mkvextract" << QStringList{"--redirect-output", "/home/u/x", "/in.mkv", "tracks", "1:/t/a.aac"}
            << QStringList{"/t/a.aac"} << "--redirect-output";

        QTest::newRow("mplayer: sound into a FIFO named by its length")
            << "mplayer" << QStringList{"/in.mkv", "-ao", "pcm:fast:waveheader:file=%14%/t/p,ipe.wav", "-vo", "null"}
            << QStringList{"/t/p,ipe.wav"} << "";
        QTest::newRow("mplayer: a stream dumped")
            << "mplayer" << QStringList{"/in.vob", "-dumpaudio", "-dumpfile", "/t/a.ac3"} << QStringList{"/t/a.ac3"} << "";
        QTest::newRow("mplayer: an output driver that writes pictures")
            << "mplayer" << QStringList{"/in.mkv", "-vo", "png:outdir=/home/u"} << QStringList{} << "-vo png";
        QTest::newRow("mencoder: its output and VobSub pair")
            << "mencoder"
            << QStringList{"/in.vob", "-ovc", "frameno", "-vobsubout", "/t/sub", "-o", "/dev/null", "-passlogfile", "/t/x.log"}
            << QStringList{"/t/sub.idx", "/t/sub.sub", "/dev/null", "/t/x.log"} << "";

        QTest::newRow("sox: the last file before the effects")
            << "sox" << QStringList{"--ignore-length", "--temp", "/t", "-t", "wav", "-", "-b", "16", "/t/a.wav", "rate", "48k"}
            << QStringList{"/t/sox-temporary-file", "/t/a.wav"} << "";
        QTest::newRow("sox: an effect that writes a file")
            << "sox" << QStringList{"/in.wav", "-n", "noiseprof", "/home/u/profile"} << QStringList{} << "noiseprof";
        QTest::newRow("lame, opusenc: input, then output")
            << "lame" << QStringList{"--silent", "-b", "128", "-", "/t/a.mp3"} << QStringList{"/t/a.mp3"} << "";
        QTest::newRow("oggenc: its output")
            << "oggenc" << QStringList{"--quiet", "-q", "3", "-o", "/t/a.ogg", "-"} << QStringList{"/t/a.ogg"} << "";
        QTest::newRow("flac: without -o beside its input")
            << "flac" << QStringList{"/home/u/a.wav"} << QStringList{} << "flac";
        QTest::newRow("ffmsindex: its index beside the input without one named")
            << "ffmsindex" << QStringList{"-f", "/in.mkv"} << QStringList{"/in.mkv.ffindex"} << "";

        QTest::newRow("a tool whose calls the program does not know")
            << "/opt/MP4Box" << QStringList{"-add", "/t/v.264", "-new", "/o/film.mp4"} << QStringList{"/o/film.mp4"}
            << "MP4Box";
    }

    void writtenAndUnknown()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, written);
        QFETCH(QString, unknown);
        const ToolArguments::Reading reading = ToolArguments::read(program, arguments);
        QCOMPARE(reading.written, written);
        QCOMPARE(ToolArguments::writtenFiles(program, arguments), written);
        if (unknown.isEmpty()) {
            QVERIFY2(reading.unknown.isEmpty(), qPrintable(reading.unknown.join(QLatin1Char('\n'))));
            QVERIFY(reading.fullyKnown());
        } else {
            QVERIFY(!reading.fullyKnown());
            QVERIFY2(reading.unknown.value(0).startsWith(unknown), qPrintable(reading.unknown.join(QLatin1Char('\n'))));
        }
    }
};

QTEST_GUILESS_MAIN(TestToolArguments)
#include "tst_toolarguments.moc"
