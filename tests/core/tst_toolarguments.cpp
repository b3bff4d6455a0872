// What a tool writes by the arguments of one call, as the program reads its
// tools' calls: each way a tool is told a file to write is found (an
// option's value, "--option=<file>", mkvextract's "<track>:<file>" and its
// file after chapters and tags, ffmpeg's plain arguments, mplayer's
// "file=%<bytes>%<name>", mencoder's VobSub base), and an argument that is
// none the program gives the tool is named, never taken for harmless: an
// option that writes (x264's --dump-yuv), a filter or format that writes,
// an option file, a tool whose calls the program does not make.
#include "core/process/ToolArguments.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The slots hand a program and its argument list to ToolArguments::read, and each looks at another
// part of the Reading it returns: files written, arguments unknown or refused, folders, inputs,
// companions. Paths such as /in.mkv are never created here, as the expected results follow from
// the arguments alone. Only the tsMuxeR tests write a real file, because that tool's inputs and
// options stand inside its meta file.
class TestToolArguments : public QObject
{
    Q_OBJECT
private slots:
    // A row may expect both written files and an unknown argument: reading goes on past what it
    // doesn't know, so the outputs are still found. "written" is compared whole and in order,
    // "unknown" only as the beginning of the first entry.
    void writtenAndUnknown_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("unknown"); // the first argument named, empty when all are known

        // The program is given by its path here and by its bare name below; both select the same
        // reading. "-map" and "-c:a" must be known to take a value, or "0:1" and "copy" would
        // count as plain arguments and so as outputs.
        QTest::newRow("ffmpeg: the plain argument is its output")
            << "/usr/bin/ffmpeg" << QStringList{"-y", "-nostdin", "-i", "/in.mkv", "-map", "0:1", "-c:a", "copy", "/t/a.mka"}
            << QStringList{"/t/a.mka"} << "";
        // A protocol's name is letters, digits and "+.-" before a colon.
        QTest::newRow("ffmpeg: outputs named almost like a protocol, then one by its protocol")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "a_b:x", ":y", "a+b.c-d:x"} << QStringList{"a_b:x", ":y"}
            << "a+b.c-d:x";
        // "-" and "pipe:1" are standard output and name no file, but /dev/null is listed like any
        // other path. One call may have several outputs, and each is listed in its place.
        QTest::newRow("ffmpeg: several outputs, standard output and the null device")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-f", "null", "-", "-c", "copy", "/t/b.mkv", "pipe:1", "/dev/null"}
            << QStringList{"/t/b.mkv", "/dev/null"} << "";
        QTest::newRow("ffmpeg: a transport stream at its mux rate")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-c", "copy", "-fflags", "+genpts", "-f", "mpegts", "-muxrate",
                                       "100000000", "/t/a.ts"}
            << QStringList{"/t/a.ts"} << "";
        // Listed is the prefix as given, "/t/log". The names ffmpeg builds from it, such as
        // "/t/log-0.log", belong to the companions tested further down.
        QTest::newRow("ffmpeg: a pass's log") << "ffmpeg"
                                              << QStringList{"-i", "/in.mkv", "-pass", "1", "-passlogfile", "/t/log", "-f",
                                                             "null", "-"}
                                              << QStringList{"/t/log"} << "";
        // A count longer than the text, an unclosed quote: the player
        // refuses them, and what it would read can't be told.
        // lut3d reads the file its first argument names; Vidrax never gives it.
        QTest::newRow("ffmpeg: lut3d reads a file")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-vf", "lut3d=/home/u/.ssh/id_rsa", "/t/o.mkv"}
            << QStringList{"/t/o.mkv"} << "-vf lut3d";
        // The count announces 40 bytes, but "/m/a.txt" has only 8, so it runs past the end of the
        // option string. The output named by "-o" is still found.
        QTest::newRow("mencoder: Xvid's options, a matrix counted past their end")
            << "mencoder" << QStringList{"/in.mkv", "-ovc", "xvid", "-xvidencopts", "quant_intra_matrix=%40%/m/a.txt", "-o", "/t/o.avi"}
            << QStringList{"/t/o.avi"} << "-xvidencopts quant_intra_matrix=%40%";
        // The unknown entry begins with the option, the key and the opening quote, which shows
        // where reading the value stopped.
        QTest::newRow("mencoder: Xvid's options, a matrix's quote left open")
            << "mencoder" << QStringList{"/in.mkv", "-ovc", "xvid", "-xvidencopts", "quant_inter_matrix=\"/m/a.txt", "-o", "/t/o.avi"}
            << QStringList{"/t/o.avi"} << "-xvidencopts quant_inter_matrix=\"";
        // The adjacent literals join into one argument, so the graph runs on into "null[v0]". Four
        // filters must be recognised: asetpts, aresample, select and null. The comma in eq() is
        // inside quotes and doesn't split, and the labels in brackets are no part of a filter's
        // name.
        QTest::newRow("ffmpeg: the filters the program uses")
            << "ffmpeg"
            << QStringList{"-i", "/in.mkv", "-filter_complex",
                           "[0:a:0]asetpts=PTS-(0.1)/TB,aresample=8000[a0];[0:v:0]select='eq(pict_type\\,PICT_TYPE_I)',"
                           "null[v0]",
                           "-map", "[a0]", "/t/a.raw"}
            << QStringList{"/t/a.raw"} << "";
        // The entry names the option and the filter, not the file: what a filter writes isn't
        // added to the written list, the whole call counts as not fully known instead.
        QTest::newRow("ffmpeg: a filter that writes a file")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-af", "ametadata=mode=print:file=/home/u/x", "/t/a.wav"}
            << QStringList{"/t/a.wav"} << "-af ametadata";
        // After "-f lavfi" the value of "-i" is a filter graph rather than a path, so its filters
        // go through the same check as those of "-vf". The known "testsrc" passes and "metadata"
        // behind it is named.
        QTest::newRow("ffmpeg: a lavfi source that writes a file")
            << "ffmpeg" << QStringList{"-f", "lavfi", "-i", "testsrc,metadata=print:file=/home/u/x", "/t/a.mkv"}
            << QStringList{"/t/a.mkv"} << "-i metadata";
        // The pattern is listed as it stands, with "%03d" not filled in. It can't stand for the
        // real file names, so the muxer itself must be reported.
        QTest::newRow("ffmpeg: a muxer that writes names of its own")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-f", "segment", "/t/part%03d.mkv"}
            << QStringList{"/t/part%03d.mkv"} << "-f segment";
        // Nothing is listed as written: the protocol is named and the paths behind it are not
        // taken apart.
        QTest::newRow("ffmpeg: an output protocol that writes elsewhere")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "tee:/t/a.mkv|/home/u/b.mkv"} << QStringList{} << "tee:";
        // The empty string is the option's value and has to be consumed with it. The reported name
        // keeps the stream specifier ":t".
        QTest::newRow("ffmpeg: attachments written by their own names")
            << "ffmpeg" << QStringList{"-dump_attachment:t", "", "-i", "/in.mkv"} << QStringList{} << "-dump_attachment:t";
        // Its value names an attachment's file, never an output.
        QTest::newRow("ffmpeg: an attachment written by a name given")
            << "ffmpeg" << QStringList{"-dump_attachment:t:0", "/home/u/x.ttf", "-i", "/in.mkv"} << QStringList{}
            << "-dump_attachment:t:0";
        // "-report" takes no value, so "-i" after it is still read as an option and the output is
        // found.
        QTest::newRow("ffmpeg: a log of the run under a name of its own")
            << "ffmpeg" << QStringList{"-report", "-i", "/in.mkv", "/t/a.mkv"} << QStringList{"/t/a.mkv"} << "-report";
        // An unknown option is taken to have no value. Were one assumed, "-i" would be swallowed
        // and /in.mkv would count as an output.
        QTest::newRow("ffmpeg: an option it does not give")
            << "ffmpeg" << QStringList{"-psnr", "-i", "/in.mkv", "/t/a.mkv"} << QStringList{"/t/a.mkv"} << "-psnr";

        // Keys may be spelled with "_" or "-", as "b_adapt" and "no-mbtree" show. The statistics
        // file comes first in the list because its option stands before the output.
        QTest::newRow("ffmpeg: x264's keys, read by x264's options")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x264-params", "ref=4:no-mbtree=1:b_adapt=2:stats=/t/s", "/t/a.mkv"}
            << QStringList{"/t/s", "/t/a.mkv"} << "";
        // Only the option and the key are reported. The victim path doesn't reach the written
        // list, so a caller must look at the unknown arguments as well as at the paths.
        QTest::newRow("ffmpeg: an x264 key that writes")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x264-params", "crf=20:dump-yuv=/home/u/victim", "/t/a.mkv"}
            << QStringList{"/t/a.mkv"} << "-x264-params dump-yuv";
        // The quotes are taken off before the key is looked up, so quoting can't give a key
        // another name.
        QTest::newRow("ffmpeg: an x264 key quoted")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x264-params", "'dump-yuv'=/home/u/victim", "/t/a.mkv"}
            << QStringList{"/t/a.mkv"} << "-x264-params dump-yuv";
        // "csv" is a known key that writes, so its file is listed and nothing is unknown. The path
        // lies outside /t all the same: the reading reports places, and judging them is left to
        // the caller.
        QTest::newRow("ffmpeg: an x265 key that writes, read as written")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x265-params", "crf=20:csv=/home/u/victim", "/t/a.mkv"}
            << QStringList{"/home/u/victim", "/t/a.mkv"} << "";
        // No file is named by the key, so the unknown entry is the only trace of it. The same key
        // appears again among the refused ones.
        QTest::newRow("ffmpeg: an x265 key that starts a program")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x265-params", "recon-y4m-exec=/bin/sh", "/t/a.mkv"}
            << QStringList{"/t/a.mkv"} << "-x265-params recon-y4m-exec";
        QTest::newRow("ffmpeg: a key of x265 it does not know")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x265-params", "no-such-key=1", "/t/a.mkv"}
            << QStringList{"/t/a.mkv"} << "-x265-params no-such-key";
        // ffmpeg reads a preset file; the program never gives one. Its
        // value is no output either.
        QTest::newRow("ffmpeg: an options file")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-fpre", "/t/p.ffpreset", "/t/a.mkv"}
            << QStringList{"/t/a.mkv"} << "-fpre";
        // Inside quotes ffmpeg takes a backslash as it stands: the quote
        // after it ends the quoted span.
        QTest::newRow("ffmpeg: a filter behind a quoted backslash")
            << "ffmpeg"
            << QStringList{"-i", "/in.mkv", "-vf", "setsar=r='1\\',metadata=print:file=/home/u/victim", "/t/a.mkv"}
            << QStringList{"/t/a.mkv"} << "-vf metadata";
        // Only two filters result, select and setsar. Splitting at the commas inside the quotes
        // would make "0)+eq(n" a filter's name and turn a plain call into an unknown one.
        QTest::newRow("ffmpeg: a comma within quotes")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-vf", "select='eq(n,0)+eq(n,5)',setsar=1", "/t/a.mkv"}
            << QStringList{"/t/a.mkv"} << "";
        // "x264-10bit" is read as x264. The three written files appear in argument order, while
        // the file of "--qpfile" and the plain /in.y4m are only read and so left out.
        QTest::newRow("x264: its output, statistics and time codes")
            << "/usr/bin/x264-10bit"
            << QStringList{"--pass", "1", "--stats", "/t/s.stats", "--tcfile-out", "/t/t.txt", "--qpfile", "/t/q.qp",
                           "--output", "/t/v.264", "/in.y4m"}
            << QStringList{"/t/s.stats", "/t/t.txt", "/t/v.264"} << "";
        // The value joined by "=" counts like a separate one, and "-" is standard input.
        QTest::newRow("x264: --output=<file>")
            << "x264" << QStringList{"--crf", "20", "--output=/t/v.264", "-"} << QStringList{"/t/v.264"} << "";
        // The option's value is neither listed as written nor mistaken for the plain input, so
        // "-o" is still read correctly.
        QTest::newRow("x264: --dump-yuv, which the program never gives")
            << "x264" << QStringList{"--dump-yuv", "/home/u/film.mkv", "-o", "/t/v.264", "/in.y4m"}
            << QStringList{"/t/v.264"} << "--dump-yuv";
        // "fast" belongs to "--preset". Counted as a plain argument, it would shift the rest by
        // one and make /in.y4m the output.
        QTest::newRow("x265: the second plain argument is its output")
            << "x265" << QStringList{"--preset", "fast", "/in.y4m", "/t/v.265"} << QStringList{"/t/v.265"} << "";
        QTest::newRow("vpxenc: its output and first pass's statistics")
            << "vpxenc" << QStringList{"--passes=2", "--pass=1", "--fpf=/t/a.stats", "-o", "/dev/null", "-"}
            << QStringList{"/t/a.stats", "/dev/null"} << "";

        // Chapters and tracks are sources. Only the value of "-o" is written.
        QTest::newRow("mkvmerge: its output")
            << "mkvmerge" << QStringList{"--ui-language", "en_US", "-o", "/o/film.mkv", "--chapters", "/t/c.txt", "/t/v.264"}
            << QStringList{"/o/film.mkv"} << "";
        // An argument that begins with "@" is named whole; it could bring in further options the
        // list doesn't show.
        QTest::newRow("mkvmerge: an option file")
            << "mkvmerge" << QStringList{"@/home/u/options.json"} << QStringList{} << "@/home/u/options.json";
        QTest::newRow("mkvextract: tracks, chapters and tags")
            << "mkvextract"
            << QStringList{"/in.mkv", "tracks", "1:/t/a.aac", "2:/t/b.srt", "chapters", "/t/c.xml", "tags", "/t/t.xml",
                           "timestamps_v2", "0:/t/v.tc"}
            << QStringList{"/t/a.aac", "/t/b.srt", "/t/c.xml", "/t/t.xml", "/t/v.tc"} << "";
        // With the mode first, the next plain argument is still the source, so /in.mkv is not
        // taken for a track or an output.
        QTest::newRow("mkvextract: the mode before the source")
            << "mkvextract" << QStringList{"timecodes_v2", "/in.mkv", "0:/t/v.tc"} << QStringList{"/t/v.tc"} << "";
        // Known and read as written: where it points decides.
        QTest::newRow("mkvextract: its own redirection")
            << "mkvextract" << QStringList{"--redirect-output", "/home/u/x", "/in.mkv", "tracks", "1:/t/a.aac"}
            << QStringList{"/home/u/x", "/t/a.aac"} << "";
        // Although the option sounds like an input, its file is listed among the written ones.
        QTest::newRow("x264: the index it writes of its input")
            << "x264" << QStringList{"--index", "/home/u/victim", "-o", "/t/v.264", "/in.mkv"}
            << QStringList{"/home/u/victim", "/t/v.264"} << "";

        QTest::newRow("mplayer: sound into a FIFO named by its length")
            << "mplayer" << QStringList{"/in.mkv", "-ao", "pcm:fast:waveheader:file=%14%/t/p,ipe.wav", "-vo", "null"}
            << QStringList{"/t/p,ipe.wav"} << "";
        // "-dumpaudio" is what makes the player write and "-dumpfile" only says where. Without the
        // latter a default name applies, as a later row shows.
        QTest::newRow("mplayer: a stream dumped")
            << "mplayer" << QStringList{"/in.vob", "-dumpaudio", "-dumpfile", "/t/a.ac3"} << QStringList{"/t/a.ac3"} << "";
        // The driver is named and its "outdir" is not followed, so no written file appears.
        QTest::newRow("mplayer: an output driver that writes pictures")
            << "mplayer" << QStringList{"/in.mkv", "-vo", "png:outdir=/home/u"} << QStringList{} << "-vo png";
        // "-vobsubout" takes a base without an extension, from which two files follow: "/t/sub"
        // gives "/t/sub.idx" and "/t/sub.sub".
        QTest::newRow("mencoder: its output and VobSub pair")
            << "mencoder"
            << QStringList{"/in.vob", "-ovc", "frameno", "-vobsubout", "/t/sub", "-o", "/dev/null", "-passlogfile", "/t/x.log"}
            << QStringList{"/t/sub.idx", "/t/sub.sub", "/dev/null", "/t/x.log"} << "";

        // "pass=1" without "-passlogfile" makes mencoder write "divx2pass.log", a relative name
        // and so one in the working folder. "nocabac" shows that a key may stand without a value.
        QTest::newRow("mencoder: x264's keys")
            << "mencoder"
            << QStringList{"/in.avi", "-ovc", "x264", "-x264encopts", "bitrate=300:pass=1:turbo=1:nocabac", "-o", "/t/v.avi"}
            << QStringList{"divx2pass.log", "/t/v.avi"} << "";
        // The player's sub-options, read key by key as the builders give them.
        QTest::newRow("mencoder: lavc's pass without -passlogfile writes mencoder's own log")
            << "mencoder" << QStringList{"/in.avi", "-ovc", "lavc", "-lavcopts", "vcodec=mpeg4:vpass=1", "-o", "/t/v.avi"}
            << QStringList{"divx2pass.log", "/t/v.avi"} << "";
        // With "-passlogfile" the default log drops out. The second pass still lists its log as
        // written, not only as read.
        QTest::newRow("mencoder: lavc's pass with -passlogfile")
            << "mencoder"
            << QStringList{"/in.avi", "-ovc", "lavc", "-lavcopts", "vcodec=mpeg4:vpass=2", "-passlogfile", "/t/p.log", "-o", "/t/v.avi"}
            << QStringList{"/t/p.log", "/t/v.avi"} << "";
        // Xvid's key is "pass" where lavc's is "vpass". Each option string has to be read by its
        // own key names.
        QTest::newRow("mencoder: Xvid's pass without -passlogfile writes mencoder's own log")
            << "mencoder" << QStringList{"/in.avi", "-ovc", "xvid", "-xvidencopts", "pass=1:bitrate=800", "-o", "/t/v.avi"}
            << QStringList{"divx2pass.log", "/t/v.avi"} << "";
        // "o=" nests a generic option inside the lavc string. The muxer is accepted by its value,
        // "format=mkv"; another value of the same key is refused in the segment row below.
        QTest::newRow("mencoder: the audio builders' lavc, lame and lavf keys")
            << "mencoder"
            << QStringList{"/in.avi", "-lavdopts", "threads=4", "-ovc", "copy", "-oac", "lavc", "-lavcopts",
                           "acodec=flac:o=compression_level=5", "-of", "lavf", "-lavfopts", "format=mkv", "-o", "/t/a.mkv"}
            << QStringList{"/t/a.mkv"} << "";
        QTest::newRow("mencoder: lame at a constant rate")
            << "mencoder" << QStringList{"/in.avi", "-oac", "mp3lame", "-lameopts", "cbr:br=128:mode=0:aq=0", "-o", "/t/a.avi"}
            << QStringList{"/t/a.avi"} << "";
        // A decoding option alone names no output, so a known call may have an empty written list.
        QTest::newRow("mplayer: key frames only") << "mplayer" << QStringList{"-lavdopts", "skipframe=nonkey", "/in.mkv"}
                                                  << QStringList{} << "";
        // Keys are split at colons only, so "1,2,3" stays one value and the entry names just its
        // key.
        QTest::newRow("mencoder: a lavc key Vidrax never gives")
            << "mencoder" << QStringList{"/in.avi", "-ovc", "lavc", "-lavcopts", "vcodec=mpeg4:vrc_override=1,2,3", "-o", "/t/v.avi"}
            << QStringList{"/t/v.avi"} << "-lavcopts vrc_override";
        // A segmenting muxer writes files of its own naming.
        QTest::newRow("mencoder: a muxer that writes other files")
            << "mencoder" << QStringList{"/in.avi", "-ovc", "copy", "-of", "lavf", "-lavfopts", "format=segment", "-o", "/t/v.mkv"}
            << QStringList{"/t/v.mkv"} << "-lavfopts format=segment";
        // A playlist demuxer reads the files its input lists.
        QTest::newRow("mplayer: a demuxer that reads other files")
            << "mplayer" << QStringList{"-demuxer", "lavf", "-lavfdopts", "format=concat", "/in.txt"}
            << QStringList{} << "-lavfdopts format=concat";
        // Inside "o=" commas separate the options. One unknown part is enough to report the whole
        // "o=" value, including the "compression_level" that would pass alone.
        QTest::newRow("mencoder: a generic option of lavc Vidrax never gives")
            << "mencoder" << QStringList{"/in.avi", "-oac", "lavc", "-lavcopts", "acodec=flac:o=compression_level=5,dump_separator=x", "-o", "/t/a.avi"}
            << QStringList{"/t/a.avi"} << "-lavcopts o=compression_level=5,dump_separator=x";
        // A pass without a name for its statistics: the encoder's own.
        QTest::newRow("ffmpeg: libx264's pass without statistics named")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x264-params", "pass=1", "/t/a.mkv"}
            << QStringList{"x264_2pass.log", "/t/a.mkv"} << "";
        QTest::newRow("ffmpeg: libx265's pass without statistics named")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x265-params", "pass=1", "/t/a.mkv"}
            << QStringList{"x265_2pass.log", "/t/a.mkv"} << "";
        // The statistics go to the "-passlogfile" name, so "/t/s.stats" must not be listed: a
        // caller preparing or guarding that file would look at the wrong place.
        QTest::newRow("mencoder: x264's stats key is not where its pass writes")
            << "mencoder"
            << QStringList{"/in.avi", "-ovc", "x264", "-x264encopts", "pass=1:stats=/t/s.stats", "-passlogfile", "/t/p.log",
                           "-o", "/t/v.avi"}
            << QStringList{"/t/p.log", "/t/v.avi"} << "";
        // Keys only x264's or x265's own command line takes: ffmpeg warns and
        // encodes without them.
        QTest::newRow("ffmpeg: libx265 takes no zone file")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x265-params", "zonefile=/t/z.txt", "/t/a.mkv"}
            << QStringList{"/t/a.mkv"} << "-x265-params zonefile";
        // The key is unknown here although x264's own "--output" is read as an output elsewhere in
        // the table. The command line and the library string have separate lists of names.
        QTest::newRow("ffmpeg: libx264 takes no output")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x264-params", "output=/t/b.264", "/t/a.mkv"}
            << QStringList{"/t/a.mkv"} << "-x264-params output";
        // The key is reported as the call spells it, with the underscore, while the ffmpeg row
        // above reports "dump-yuv".
        QTest::newRow("mencoder: an x264 key that writes")
            << "mencoder" << QStringList{"/in.avi", "-ovc", "x264", "-x264encopts", "dump_yuv=/home/u/victim", "-o", "/t/v.avi"}
            << QStringList{"/t/v.avi"} << "-x264encopts dump_yuv";
        // Files are told apart by position. "--temp", "-t" and "-b" consume their values, "-" is
        // the first file and so the input, "/t/a.wav" the second and the output. "rate" then
        // begins the effects, and "48k" is its value.
        QTest::newRow("sox: the last file before the effects")
            << "sox" << QStringList{"--ignore-length", "--temp", "/t", "-t", "wav", "-", "-b", "16", "/t/a.wav", "rate", "48k"}
            << QStringList{"/t/a.wav"} << "";
        // Were "--clobber" or "--norm" taken to have a value, it would swallow the output's name
        // and the overwritten file would vanish from the list.
        QTest::newRow("sox: its flags take no value")
            << "sox" << QStringList{"-D", "/t/in.wav", "--clobber", "--norm", "/home/u/victim.wav", "gain", "-n", "-3"}
            << QStringList{"/home/u/victim.wav"} << "";
        // Values with a leading minus, such as "-3", "-5" and "-90", belong to the effects before
        // them and are not options. Each effect is checked against the kinds of value it takes, so
        // every one here must be recognised for the call to count as known.
        QTest::newRow("sox: the effects the program gives, with their values")
            << "sox"
            << QStringList{"-t", "sox", "-", "-b", "16", "-t", "wav", "/t/a.wav", "remix", "-m", "1v0.5,2v-0.5", "norm",
                           "gain", "-nB", "-3", "tempo", "-m", "1.04270938", "rate", "22.05k", "compand", "0.3,1",
                           "5:-80,-79,-12", "-5", "-90", "0.2"}
            << QStringList{"/t/a.wav"} << "";
        QTest::newRow("sox: a level joined to --norm")
            << "sox" << QStringList{"--norm=-3", "/t/in.wav", "/t/out.wav"} << QStringList{"/t/out.wav"} << "";
        // "-n" in the output's place is sox's null file, so the call writes nothing and only
        // prints statistics.
        QTest::newRow("sox: null input, statistics")
            << "sox" << QStringList{"/t/in.wav", "-n", "stat"} << QStringList{} << "";
        // After two files an effect's name is expected. The third path is none, so it is named
        // instead of passing for an effect.
        QTest::newRow("sox: a third file, where effects begin")
            << "sox" << QStringList{"/t/b.wav", "/t/b.wav", "/home/u/victim.wav"} << QStringList{"/t/b.wav"}
            << "/home/u/victim.wav";
        // A path is no value "gain" takes. It is reported by itself, although the effect before it
        // is known.
        QTest::newRow("sox: a file among an effect's values")
            << "sox" << QStringList{"/t/b.wav", "/t/c.wav", "gain", "/home/u/victim.wav"} << QStringList{"/t/c.wav"}
            << "/home/u/victim.wav";
        // An unknown effect is reported by its name, and the file it is given is not listed as
        // written.
        QTest::newRow("sox: an effect that writes a file")
            << "sox" << QStringList{"/in.wav", "-n", "noiseprof", "/home/u/profile"} << QStringList{} << "noiseprof";
        // Two plain arguments are input and output. "-" counts as the first, or "/t/a.mp3" would
        // be taken for the input.
        QTest::newRow("lame, opusenc: input, then output")
            << "lame" << QStringList{"--silent", "-b", "128", "-", "/t/a.mp3"} << QStringList{"/t/a.mp3"} << "";
        QTest::newRow("oggenc: its output")
            << "oggenc" << QStringList{"--quiet", "-q", "3", "-o", "/t/a.ogg", "-"} << QStringList{"/t/a.ogg"} << "";
        // With no output named, the tool makes up a name beside its input. The entry is then the
        // tool's own name, since no single argument is at fault.
        QTest::newRow("oggenc: without -o beside its input")
            << "oggenc" << QStringList{"-q", "3", "/home/u/a.wav"} << QStringList{} << "oggenc";
        // The same call reading from standard input writes to standard output, so it needs no "-o"
        // and is fully known.
        QTest::newRow("oggenc: standard input to standard output")
            << "oggenc" << QStringList{"-q", "3", "-"} << QStringList{} << "";
        QTest::newRow("flac: without -o beside its input")
            << "flac" << QStringList{"/home/u/a.wav"} << QStringList{} << "flac";
        // Here the default name follows exactly from the input, by appending ".ffindex", so it can
        // be listed as written rather than reported as unknown. "-f" is a flag and doesn't consume
        // /in.mkv.
        QTest::newRow("ffmsindex: its index beside the input without one named")
            << "ffmsindex" << QStringList{"-f", "/in.mkv"} << QStringList{"/in.mkv.ffindex"} << "";

        // Encoders Debian does not ship, read as the program calls them.
        QTest::newRow("aften: input, then output")
            << "aften" << QStringList{"-v", "2", "-pad", "0", "-readtoeof", "1", "-b", "448", "-", "/t/a.ac3"}
            << QStringList{"/t/a.ac3"} << "";
        // Input and output are taken by position, and a further file has no role left and is
        // named.
        QTest::newRow("aften: a third file") << "aften" << QStringList{"-", "/t/a.ac3", "/home/u/b.ac3"}
                                             << QStringList{"/t/a.ac3"} << "/home/u/b.ac3";
        // "-l" and "-f" are flags while "-b" and "-c" take values. A flag read as having a value
        // would consume the option behind it.
        QTest::newRow("dcaenc: -i and -o")
            << "dcaenc" << QStringList{"-i", "-", "-o", "/t/a.dts", "-l", "-b", "1509", "-c", "9", "-f"}
            << QStringList{"/t/a.dts"} << "";
        QTest::newRow("FLACCL: its level and output")
            << "FLACCL" << QStringList{"-8", "--cpu-threads", "2", "--slow-gpu", "-o", "/t/a.flac", "-"}
            << QStringList{"/t/a.flac"} << "";
        QTest::newRow("fhgaacenc: input, then output")
            << "fhgaacenc" << QStringList{"--ignorelength", "--cbr", "128", "--profile", "lc", "-", "/t/a.m4a"}
            << QStringList{"/t/a.m4a"} << "";
        // "--raw-channels" takes a value but "--raw" doesn't: the "-" behind it is the input.
        QTest::newRow("qaac: -o") << "qaac"
                                  << QStringList{"--threading", "--raw-channels", "2", "--tvbr", "91", "--raw", "-", "-o",
                                                 "/t/a.m4a"}
                                  << QStringList{"/t/a.m4a"} << "";
        // The input is what gets named here, unlike oggenc and flac, where the entry is the tool.
        QTest::newRow("qaac: without -o beside its input")
            << "qaac" << QStringList{"--tvbr", "91", "/home/u/a.wav"} << QStringList{} << "/home/u/a.wav";
        QTest::newRow("fdkaac: -o")
            << "fdkaac"
            << QStringList{"--bitrate", "128000", "--transport-format", "2", "--adts-crc-check", "--ignorelength", "-o",
                           "/t/a.aac", "-"}
            << QStringList{"/t/a.aac"} << "";
        // "-w" is a flag. Given a value it would consume "-o", and the output would be lost.
        QTest::newRow("faac: -o") << "faac" << QStringList{"-q", "100", "-c", "48000", "-w", "-o", "/t/a.m4a", "-"}
                                  << QStringList{"/t/a.m4a"} << "";
        QTest::newRow("neroAacEnc: -of")
            << "neroAacEnc" << QStringList{"-q", "0.5", "-he", "-ignorelength", "-if", "-", "-of", "/t/a.m4a"}
            << QStringList{"/t/a.m4a"} << "";
        QTest::newRow("neroAacEnc: without -of") << "neroAacEnc" << QStringList{"-q", "0.5", "-if", "/home/u/a.wav"}
                                                 << QStringList{} << "neroAacEnc";

        // The plain file is the output of "-new". What follows "#" or ":" in "-add" describes the
        // track, "-tmp" takes a folder, and the cover inside "-itags" is only read.
        QTest::newRow("MP4Box: a new file")
            << "/opt/MP4Box"
            << QStringList{"-par", "1=1:1", "-add", "/t/v.264#video:delay=40:name=x", "-tmp", "/t", "-ipod", "-itags",
                           "name=a:cover=/t/c.jpg", "-new", "/o/film.mp4"}
            << QStringList{"/o/film.mp4"} << "";
        // With neither "-new" nor "-out", the plain file is rewritten where it lies, so it counts
        // as written although it is also the source.
        QTest::newRow("MP4Box: a file changed in place")
            << "MP4Box" << QStringList{"-hint", "/t/film.mp4"} << QStringList{"/t/film.mp4"} << "";
        // "-raw" takes a track out and leaves its source alone, so only the "-out" file is
        // written. "1" is the track's number.
        QTest::newRow("MP4Box: a track taken out")
            << "MP4Box" << QStringList{"-raw", "1", "/in/film.mp4", "-out", "/t/v.264"} << QStringList{"/t/v.264"} << "";
        QTest::newRow("MP4Box: timed text to standard output")
            << "MP4Box" << QStringList{"-ttxt", "/t/in.srt", "-std"} << QStringList{} << "";
        // With "-out" the plain file becomes a source, in contrast to the change in place above.
        // The order doesn't matter: "-out" stands before the plain file.
        QTest::newRow("MP4Box: a file into another")
            << "MP4Box" << QStringList{"-add", "/t/v.264", "-out", "/t/s.mp4", "/t/in.mp4"} << QStringList{"/t/s.mp4"} << "";
        // With two plain files it is not settled which one is changed, so none is listed as
        // written and the second is named.
        QTest::newRow("MP4Box: a second file")
            << "MP4Box" << QStringList{"-add", "/t/v.264", "/t/film.mp4", "/home/u/x.mp4"} << QStringList{}
            << "/home/u/x.mp4";
        // The unknown option is taken as a flag, which leaves the file behind it to be found as
        // changed in place.
        QTest::newRow("MP4Box: an option it is never given")
            << "MP4Box" << QStringList{"-dump-cover", "/t/film.mp4"} << QStringList{"/t/film.mp4"} << "-dump-cover";
        QTest::newRow("tsMuxeR: meta file and output")
            << "tsMuxeR" << QStringList{"/t/a.meta", "/t/film.m2ts"} << QStringList{"/t/film.m2ts"} << "";

        // As each tool takes them, so a value never hides a file.
        QTest::newRow("vpxenc: a long option's value only joined to it")
            << "vpxenc" << QStringList{"--fpf", "/home/u/victim", "-o", "/t/v.webm", "/in.y4m"} << QStringList{"/t/v.webm"}
            << "--fpf";
        // If "--dither" consumed the next argument, /in.y4m would disappear and the victim file
        // would look like the input.
        QTest::newRow("x265: --dither is a flag, the file after it the output")
            << "x265" << QStringList{"--dither", "/in.y4m", "/home/u/victim.265"} << QStringList{"/home/u/victim.265"}
            << "";
        // The default name is added after the explicit output here. In the "-x264-params" row
        // above it comes first, because there it is found while the option string is read.
        QTest::newRow("x264: a pass without statistics named writes its own")
            << "x264" << QStringList{"--pass", "1", "-o", "/t/v.264", "/in.y4m"} << QStringList{"/t/v.264", "x264_2pass.log"}
            << "";
        // Listed is ffmpeg's default prefix, not a finished file name, just as a "-passlogfile"
        // value is listed as given.
        QTest::newRow("ffmpeg: a pass without a log named writes its own")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-c:v", "libx264", "-pass", "1", "-f", "null", "-"}
            << QStringList{"ffmpeg2pass"} << "";
        // Without "-dumpfile" the player writes "stream.dump", a relative name that lands in the
        // working folder.
        QTest::newRow("mplayer: a stream dumped without a name for it")
            << "mplayer" << QStringList{"/in.vob", "-dumpaudio"} << QStringList{"stream.dump"} << "";
        QTest::newRow("mkvmerge: one range cut keeps the output's name")
            << "mkvmerge" << QStringList{"-o", "/t/a.mka", "--split", "parts:00:00:01-00:00:05", "/in.mkv"}
            << QStringList{"/t/a.mka"} << "";
        // The "+" after the comma joins the second range to the first, so a single file results
        // and the name given by "-o" holds.
        QTest::newRow("mkvmerge: ranges joined keep the output's name")
            << "mkvmerge" << QStringList{"-o", "/t/a.mka", "--split", "parts:00:00:01-00:00:05,+00:00:07-00:00:09", "/in.mkv"}
            << QStringList{"/t/a.mka"} << "";
        // lame would treat every file as an input. The list still shows the second one, read by
        // position, so the unknown "--nogap" is what marks this reading as incomplete.
        QTest::newRow("lame: several inputs, each written beside itself")
            << "lame" << QStringList{"--nogap", "/home/u/a.wav", "/home/u/b.wav"} << QStringList{"/home/u/b.wav"}
            << "--nogap";
        // -m is a flag: the second file is the output as sox reads it,
        // the third where the effects begin.
        QTest::newRow("sox: several inputs combined")
            << "sox" << QStringList{"-m", "/t/a.wav", "/t/b.wav", "/t/c.wav"} << QStringList{"/t/b.wav"} << "-m";
        // "-c" makes the tool write further files, which the index path alone doesn't reveal.
        QTest::newRow("ffmsindex: time codes beside the index")
            << "ffmsindex" << QStringList{"-c", "/in.mkv", "/t/i.ffindex"} << QStringList{"/t/i.ffindex"} << "-c";

        // Tools Debian does not ship, read as their builders call them.
        QTest::newRow("kvazaar: every option the program gives it")
            << "/opt/kvazaar"
            << QStringList{"-i", "-", "-w", "1920", "-h", "1080", "--frames", "1000", "--ref", "3", "--qp", "32",
                           "--period", "0", "--aud", "--cqmfile", "/data/x.cm", "--deblock", "-2:3", "--no-sao",
                           "--sar", "1:1", "--overscan", "crop", "--videoformat", "pal", "--range", "pc", "--colorprim",
                           "bt709", "--transfer", "smpte240m", "--colormatrix", "YCgCo", "--chromaloc", "2", "-o",
                           "/t/v.265"}
            << QStringList{"/t/v.265"} << "";
        // The input is already given by "-i" and the output comes by "-o", so a plain file has no
        // role and is named.
        QTest::newRow("kvazaar: a file given plainly")
            << "kvazaar" << QStringList{"-i", "-", "/home/u/x.265", "-o", "/t/v.265"} << QStringList{"/t/v.265"}
            << "/home/u/x.265";
        QTest::newRow("kvazaar: without an output") << "kvazaar" << QStringList{"-i", "-"} << QStringList{} << "kvazaar";
        // "-aqo" has one dash but takes a value like the long options, while "--fixed-gop-length"
        // and "--no-wpp" stand alone.
        QTest::newRow("DivX265: every option the program gives it")
            << "DivX265"
            << QStringList{"--input", "-", "--size", "1920x1080", "--bitrate", "5000", "-aqo", "2",
                           "--fixed-gop-length", "--no-wpp", "--interval", "250", "--framerate", "25", "-o", "/t/v.265"}
            << QStringList{"/t/v.265"} << "";
        QTest::newRow("DivX265: an option it is never given")
            << "DivX265" << QStringList{"--input", "-", "--log", "/home/u/x", "-o", "/t/v.265"} << QStringList{"/t/v.265"}
            << "--log";
        // "-x" is a flag. The plain file after it is the source and is left unchanged because "-o"
        // names another.
        QTest::newRow("mp4fpsmod: time codes into a new file")
            << "mp4fpsmod" << QStringList{"-t", "/t/tc.txt", "-x", "/t/in.mp4", "-o", "/t/timed.mp4"}
            << QStringList{"/t/timed.mp4"} << "";
        // The tool would change the source itself. That file is not listed as written, so only the
        // entry with the tool's name warns a caller.
        QTest::newRow("mp4fpsmod: without -o over its input")
            << "mp4fpsmod" << QStringList{"-t", "/t/tc.txt", "/home/u/film.mp4"} << QStringList{} << "mp4fpsmod";
        QTest::newRow("delaycut: the options of its newer versions")
            << "delaycut" << QStringList{"-fixcrc", "fix", "-startcut", "120", "-o", "/t/cut.ac3", "-i", "/t/in.ac3"}
            << QStringList{"/t/cut.ac3"} << "";
        // "-120" is the value of "-start" and must not be read as an option. The older spelling
        // takes the input as a plain argument and the output by "-out".
        QTest::newRow("delaycut: an older version's")
            << "delaycut" << QStringList{"-start", "-120", "-out", "/t/cut.ac3", "/t/in.ac3"} << QStringList{"/t/cut.ac3"}
            << "";
        QTest::newRow("delaycut: a second input")
            << "delaycut" << QStringList{"-o", "/t/cut.ac3", "-i", "/t/in.ac3", "/home/u/x.ac3"} << QStringList{"/t/cut.ac3"}
            << "/home/u/x.ac3";
        // Options and absolute paths both begin with "/", so the leading character can't tell them
        // apart. Only knowing that "/src" and "/dest" take a value keeps "/t/film" from being read
        // as an option, and "/start" and "/CLOSE" must be known to take none.
        QTest::newRow("ImgBurn: a disc image of a folder")
            << "ImgBurn"
            << QStringList{"/mode", "build", "/buildmode", "imagefile", "/src", "/t/film", "/dest", "/t/film.iso",
                           "/FILESYSTEM", "UDF", "/UDFREVISION", "2.5", "/VOLUMELABEL", "film", "/start", "/CLOSE",
                           "/NOIMAGEDETAILS", "/PRESERVEFULLPATHNAMES", "no", "/rootfolder", "yes"}
            << QStringList{"/t/film.iso"} << "";
        QTest::newRow("ImgBurn: an option it is never given")
            << "ImgBurn" << QStringList{"/mode", "build", "/src", "/t/film", "/dest", "/t/film.iso", "/LOG", "/home/u/x"}
            << QStringList{"/t/film.iso"} << "/LOG";

        // Shapes no builder gives, each found in a stored list made to do
        // harm: each reads as unknown, naming its argument.
        QTest::newRow("mplayer: commands from a file")
            << "mplayer" << QStringList{"-input", "file=/t/cmds.txt", "/in.mkv"} << QStringList{} << "-input file";
        // The sub-options are read one by one: "nodefault-bindings" is known and passes, then
        // "conf" is named.
        QTest::newRow("mplayer: key bindings from a file")
            << "mplayer" << QStringList{"-input", "nodefault-bindings:conf=/t/keys.conf", "/in.mkv"} << QStringList{}
            << "-input conf";
        QTest::newRow("mplayer: an -input key Vidrax never gives")
            << "mplayer" << QStringList{"-input", "ar-delay=100", "/in.mkv"} << QStringList{} << "-input ar-delay";
        // sox runs what follows a leading "|". The argument still fills the input's place, so the
        // output is counted correctly.
        QTest::newRow("sox: an input that is a command")
            << "sox" << QStringList{"|touch /home/u/x", "/t/y.wav"} << QStringList{"/t/y.wav"} << "|touch /home/u/x";
        QTest::newRow("sox: an input fetched by a command")
            << "sox" << QStringList{"http://example.org/a.wav", "/t/y.wav"} << QStringList{"/t/y.wav"}
            << "http://example.org/a.wav";
        // The ending is compared without regard to case, so ".M3U" is a playlist like ".m3u".
        QTest::newRow("sox: a playlist by its name")
            << "sox" << QStringList{"/t/list.M3U", "/t/y.wav"} << QStringList{"/t/y.wav"} << "/t/list.M3U";
        // The name has no ending, so the type given in front of it decides. Reported is the file,
        // not the option.
        QTest::newRow("sox: a playlist by its type")
            << "sox" << QStringList{"--type=pls", "/t/list", "/t/y.wav"} << QStringList{"/t/y.wav"} << "/t/list";
        QTest::newRow("sox: a playlist by -t")
            << "sox" << QStringList{"-t", "m3u", "/t/list", "/t/y.wav"} << QStringList{"/t/y.wav"} << "/t/list";
        // The combining would make both first files inputs and the third the output. By position
        // the second is listed instead, and the unknown option comes first among the entries to
        // say that this count doesn't hold.
        QTest::newRow("sox: two files combined into the user's")
            << "sox" << QStringList{"--combine=mix", "/t/a.wav", "/t/b.wav", "/home/u/user.wav"}
            << QStringList{"/t/b.wav"} << "--combine=mix";
        // The abbreviation is not expanded and is taken as a flag. "mix" therefore counts as the
        // input and "/t/a.wav" as the output, which is why the written list looks shifted.
        QTest::newRow("sox: an abbreviation of --combine")
            << "sox" << QStringList{"--comb", "mix", "/t/a.wav", "/home/u/user.wav"} << QStringList{"/t/a.wav"} << "--comb";
        QTest::newRow("x265: an abbreviation of the option that starts a program")
            << "x265" << QStringList{"--recon-y4m-e", "sh -c 'touch /home/u/x'", "--input", "/in.y4m", "-o", "/t/v.265"}
            << QStringList{"/t/v.265"} << "--recon-y4m-e";
        // The tool would accept the abbreviation for "--output", but only the exact name is
        // followed. The path behind it is not listed, and the option itself is reported.
        QTest::newRow("x264: an abbreviation of --output")
            << "x264" << QStringList{"--outp", "/home/u/x", "-o", "/t/v.264", "/in.y4m"} << QStringList{"/t/v.264"}
            << "--outp";
        // A value joined to a short option is not split off. The argument is named whole, so the
        // path is visible in the entry though absent from the written list.
        QTest::newRow("x264: a short option with its value joined")
            << "x264" << QStringList{"-o/home/u/x", "--output", "/t/v.264", "/in.y4m"} << QStringList{"/t/v.264"}
            << "-o/home/u/x";
        QTest::newRow("oggenc: an abbreviation with its value joined")
            << "oggenc" << QStringList{"--outp=/home/u/x.ogg", "-o", "/t/a.ogg", "-"} << QStringList{"/t/a.ogg"}
            << "--outp=/home/u/x.ogg";
        // Combined flags are not taken apart, even if each letter alone would be known.
        QTest::newRow("flac: flags combined")
            << "flac" << QStringList{"-sf", "-o", "/t/a.flac", "/t/a.wav"} << QStringList{"/t/a.flac"} << "-sf";
        // One option file empties the written list altogether, including the track that stands
        // before it. The next row shows the same for "-o": a caller must not read the empty list
        // as a call that writes nothing.
        QTest::newRow("mkvextract: an option file")
            << "mkvextract" << QStringList{"/in.mkv", "tracks", "0:/t/a.h264", "@/t/o.json"} << QStringList{}
            << "@/t/o.json";
        QTest::newRow("mkvmerge: an option file as an option's value")
            << "mkvmerge" << QStringList{"-o", "/t/a.mkv", "--title", "@/t/o.json", "/in.mkv"} << QStringList{}
            << "@/t/o.json";
        // A track number without a path names no output, so the argument is reported rather than
        // an empty name listed.
        QTest::newRow("mkvextract: a track without a file")
            << "mkvextract" << QStringList{"/in.mkv", "tracks", "0:"} << QStringList{} << "0:";
        QTest::newRow("mplayer: an option file")
            << "mplayer" << QStringList{"-include", "/t/o.conf", "/in.mkv"} << QStringList{} << "-include";
        // The preset's path is consumed as the option's value. Left over, it would pass for an
        // output.
        QTest::newRow("ffmpeg: a video preset file")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-vpre", "/t/p.ffpreset", "/t/a.mkv"} << QStringList{"/t/a.mkv"}
            << "-vpre";
        QTest::newRow("ffmpeg: an attachment by another protocol")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-attach", "concat:/home/u/.ssh/id_rsa", "/t/o.mkv"}
            << QStringList{"/t/o.mkv"} << "-attach concat:";
        // The entry ends at the protocol and doesn't repeat the files behind it. That they are
        // still named as read is checked in unknownYetNamedAsRead.
        QTest::newRow("ffmpeg: a concatenation of files")
            << "ffmpeg" << QStringList{"-i", "concat:/home/u/.ssh/id_rsa|/in.vob", "/t/o.mkv"} << QStringList{"/t/o.mkv"}
            << "-i concat:";
        QTest::newRow("ffmpeg: part of a file")
            << "ffmpeg" << QStringList{"-i", "subfile,,start,0,end,0,,:/home/u/.ssh/id_rsa", "/t/o.mkv"}
            << QStringList{"/t/o.mkv"} << "-i subfile,,";
        // Only standard input is accepted as a pipe. Number 3 would be whatever the calling
        // process left open.
        QTest::newRow("ffmpeg: a pipe other than standard input")
            << "ffmpeg" << QStringList{"-i", "pipe:3", "/t/o.mkv"} << QStringList{"/t/o.mkv"} << "-i pipe:3";
        // A raw demuxer accepts any bytes as sound, so the key file's content would end up in the
        // result. The format is reported, not the input.
        QTest::newRow("ffmpeg: any file read as raw sound")
            << "ffmpeg" << QStringList{"-f", "u8", "-ar", "8000", "-ac", "1", "-i", "/home/u/.ssh/id_rsa", "-c:a", "flac",
                                       "/t/leak.mka"}
            << QStringList{"/t/leak.mka"} << "-f u8";
        // Raw pictures are accepted from standard input, as an inputs row shows, but not from a
        // named file. The entry therefore holds both the format and the input.
        QTest::newRow("ffmpeg: any file read as raw pictures")
            << "ffmpeg" << QStringList{"-f", "rawvideo", "-s", "64x64", "-i", "/home/u/.ssh/id_rsa", "/t/leak.mkv"}
            << QStringList{"/t/leak.mkv"} << "-f rawvideo -i /home/u/.ssh/id_rsa";
        // "-f" belongs to the next file, here the input. The same "matroska" is known in front of
        // an output, so formats are kept apart by direction.
        QTest::newRow("ffmpeg: an output format given an input")
            << "ffmpeg" << QStringList{"-f", "matroska", "-i", "/in.mkv", "/t/o.mkv"} << QStringList{"/t/o.mkv"}
            << "-f matroska";
        QTest::newRow("ffmpeg: an input format given an output")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-f", "lavfi", "/t/o.mkv"} << QStringList{"/t/o.mkv"} << "-f lavfi";
        QTest::newRow("ffmpeg: a progress log by another protocol")
            << "ffmpeg" << QStringList{"-progress", "tcp://example.org:9", "-i", "/in.mkv", "/t/o.mkv"}
            << QStringList{"/t/o.mkv"} << "-progress tcp:";
        // The "file:" prefix is taken off, so the list holds the real path. Left on, a comparison
        // with a folder would fail to match.
        QTest::newRow("ffmpeg: the progress log by its file protocol")
            << "ffmpeg" << QStringList{"-progress", "file:/home/u/precious.txt", "-i", "/in.mkv", "/t/o.mkv"}
            << QStringList{"/home/u/precious.txt", "/t/o.mkv"} << "";
        // ffmpeg opens the statistics of -vstats_file as a plain path.
        QTest::newRow("ffmpeg: statistics named with a protocol's prefix")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-vstats_file", "file:/t/v.txt", "/t/o.mkv"}
            << QStringList{"file:/t/v.txt", "/t/o.mkv"} << "";
        // If the flag were given a value, "-dump_attachment:t" would be consumed by it and go
        // unnoticed.
        QTest::newRow("ffmpeg: -fix_sub_duration takes no value")
            << "ffmpeg" << QStringList{"-fix_sub_duration", "-dump_attachment:t", "", "-i", "/in.mkv", "/t/o.mkv"}
            << QStringList{"/t/o.mkv"} << "-dump_attachment:t";
        QTest::newRow("ffmpeg: a filter that reads a file")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-vf", "drawtext=textfile=/home/u/.ssh/id_rsa", "/t/o.mkv"}
            << QStringList{"/t/o.mkv"} << "-vf drawtext";
        // The quoted part and the rest join to "metadata". The name is compared after ffmpeg's
        // unquoting, not as it stands in the argument.
        QTest::newRow("ffmpeg: a filter's name quoted")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-vf", "null,'meta'data=print:file=/home/u/x", "/t/o.mkv"}
            << QStringList{"/t/o.mkv"} << "-vf metadata";
        // In the C++ literal "\\t" is a backslash and a "t", not a tab. ffmpeg drops the
        // backslash, which leaves "metadata".
        QTest::newRow("ffmpeg: a filter's name escaped")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-vf", "null,me\\tadata=print:file=/home/u/x", "/t/o.mkv"}
            << QStringList{"/t/o.mkv"} << "-vf metadata";
        // The label "[a]" in front of the second chain's filter has to be skipped before its name
        // can be compared.
        QTest::newRow("ffmpeg: a filter after a chain's labels")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-filter_complex", "[0:v]null[a],[a]ametadata=mode=print:file=/home/u/x",
                                       "/t/o.mkv"}
            << QStringList{"/t/o.mkv"} << "-filter_complex ametadata";
        // paletteuse itself is known. Only this key makes it write, so the entry goes one level
        // deeper: option, filter, key.
        QTest::newRow("ffmpeg: the palette's colour tree written")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-filter_complex",
                                       "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse=debug_kdtree=/home/u/x", "/t/o.gif"}
            << QStringList{"/t/o.gif"} << "-filter_complex paletteuse debug_kdtree";
        // Values without names are matched to keys by their place. The path is the sixth value,
        // which is "debug_kdtree", so it is reported exactly like the named form.
        QTest::newRow("ffmpeg: the palette's colour tree by its place")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-filter_complex",
                                       "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse=bayer:2:rectangle:0:128:/home/u/x",
                                       "/t/o.gif"}
            << QStringList{"/t/o.gif"} << "-filter_complex paletteuse debug_kdtree";
        // The label is never closed, so no filter can be told from the graph, and the text is
        // reported as it stands.
        QTest::newRow("ffmpeg: a graph ffmpeg can't parse")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-vf", "[in", "/t/o.mkv"} << QStringList{"/t/o.mkv"} << "-vf [in";
        // "\\:" in the literal is an escaped colon. This option splits there regardless, so
        // "dump-yuv" becomes a key of its own, while in the next row the escape holds and the same
        // text is merely the value of "deblock".
        QTest::newRow("ffmpeg: libx264's -x264opts split at every colon")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x264opts", "deblock=1\\:dump-yuv=/home/u/precious.txt", "/t/o.mkv"}
            << QStringList{"/t/o.mkv"} << "-x264opts dump-yuv";
        QTest::newRow("ffmpeg: -x264-params honours the escaped colon")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x264-params", "deblock=1\\:dump-yuv=/home/u/precious.txt", "/t/o.mkv"}
            << QStringList{"/t/o.mkv"} << "";
        // A key with "=" but nothing after it makes the whole value count as unreadable, so all of
        // it is reported rather than "bframes" alone.
        QTest::newRow("ffmpeg: -x264-params with a key ffmpeg refuses")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x264-params", "ref=4:bframes=", "/t/o.mkv"}
            << QStringList{"/t/o.mkv"} << "-x264-params ref=4:bframes=";
        QTest::newRow("mencoder: -x264encopts split at every colon")
            << "mencoder" << QStringList{"/in.avi", "-ovc", "x264", "-x264encopts", "deblock=1\\:dump_yuv=/home/u/x",
                                         "-o", "/t/v.avi"}
            << QStringList{"/t/v.avi"} << "-x264encopts dump_yuv";
        // One plain file is an input whose output name lame makes up. With "-" the next row goes
        // to standard output and is known.
        QTest::newRow("lame: one file, its output beside it")
            << "lame" << QStringList{"--silent", "/home/u/song.wav"} << QStringList{} << "lame";
        QTest::newRow("lame: standard input to standard output")
            << "lame" << QStringList{"--silent", "-"} << QStringList{} << "";

        // The output is still found by the common "-o", but the call can't be fully known. The
        // entry is the bare name without its folder.
        QTest::newRow("a tool whose calls the program does not know")
            << "/opt/telxcc" << QStringList{"-i", "/t/a.ts", "-o", "/o/a.srt"} << QStringList{"/o/a.srt"} << "telxcc";
    }

    // Holds the reading against its row: the files it lists, the same list with companions added,
    // and how the first unknown argument begins.
    void writtenAndUnknown()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, written);
        QFETCH(QString, unknown);
        const ToolArguments::Reading reading = ToolArguments::read(program, arguments);
        QCOMPARE(reading.written, written);
        // writtenFiles must give the named files first and the companions after them. The order
        // counts, as lists are compared element by element.
        QCOMPARE(ToolArguments::writtenFiles(program, arguments), written + reading.companions);
        if (unknown.isEmpty()) {
            QVERIFY2(reading.unknown.isEmpty(), qPrintable(reading.unknown.join(QLatin1Char('\n'))));
            QVERIFY(reading.fullyKnown());
        } else {
            QVERIFY(!reading.fullyKnown());
            // value(0) gives an empty string for an empty list, so a reading without entries fails
            // the check with a message; at(0) would stop the program. Only the beginning is
            // compared, which leaves an explanation behind the argument free to change.
            QVERIFY2(reading.unknown.value(0).startsWith(unknown), qPrintable(reading.unknown.join(QLatin1Char('\n'))));
        }
    }

    // Options no stored call may use whatever confines its tool: the
    // refusal says what each does; an option merely unknown is no such.
    void refusedWhateverHoldsTheTool_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("refused"); // how the first refusal begins, empty for none
        // An entry of "refused" is the argument, a colon and the reason. These rows include the
        // reason, so changing its wording changes what is tested here.
        QTest::newRow("ffmpeg -dump_attachment")
            << "ffmpeg" << QStringList{"-dump_attachment:t", "", "-i", "/in.mkv"}
            << "-dump_attachment:t: it writes the input's attachments into files named by the input";
        QTest::newRow("ffmpeg -report") << "ffmpeg" << QStringList{"-report", "-i", "/in.mkv", "/t/a.mkv"}
                                        << "-report: it writes a log of the run into a file ffmpeg names";
        QTest::newRow("x264 --dump-yuv") << "x264" << QStringList{"--dump-yuv", "/t/y.yuv", "-o", "/t/v.264", "/in.y4m"}
                                         << "--dump-yuv: Vidrax never lets a call use it";
        // This row checks only the option and key and leaves the reason open.
        QTest::newRow("an x265 key that starts a program")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x265-params", "recon-y4m-exec=/bin/sh", "/t/a.mkv"}
            << "-x265-params recon-y4m-exec";
        // Each writes "<name>_<time>.log" in the working folder.
        QTest::newRow("lavc's psnr") << "mencoder" << QStringList{"/in.avi", "-ovc", "lavc", "-lavcopts", "vcodec=mpeg4:psnr", "-o", "/t/v.avi"}
                                     << "-lavcopts psnr: Vidrax never lets a call use it";
        QTest::newRow("Xvid's psnr") << "mencoder" << QStringList{"/in.avi", "-ovc", "xvid", "-xvidencopts", "bitrate=800:psnr", "-o", "/t/v.avi"}
                                     << "-xvidencopts psnr: Vidrax never lets a call use it";
        QTest::newRow("the decoder's vstats") << "mplayer" << QStringList{"-lavdopts", "vstats", "/in.mkv"}
                                              << "-lavdopts vstats: Vidrax never lets a call use it";
        // The same calls appear in the table above with only the argument expected. Here the
        // reason must follow, so they are known to be refused and not merely unfamiliar.
        QTest::newRow("mplayer's command file")
            << "mplayer" << QStringList{"-input", "file=/t/cmds.txt", "/in.mkv"}
            << "-input file: it runs the commands the file or FIFO it names gives the player";
        QTest::newRow("mplayer's key bindings")
            << "mplayer" << QStringList{"-input", "conf=/t/keys.conf", "/in.mkv"}
            << "-input conf: it reads key bindings, which can run commands";
        QTest::newRow("a sox input that is a command")
            << "sox" << QStringList{"|touch /home/u/x", "/t/y.wav"} << "|touch /home/u/x: sox runs the command";
        QTest::newRow("a sox playlist") << "sox" << QStringList{"/t/list.pls", "/t/y.wav"}
                                        << "/t/list.pls: a playlist: sox reads the files it lists";
        QTest::newRow("sox's --combine joined") << "sox" << QStringList{"--combine=mix", "/t/a.wav", "/t/b.wav"}
                                                << "--combine=mix: it combines several inputs";
        // The abbreviation is resolved for the refusal: the entry gives the argument as written,
        // then the full option it stands for, then what that does. In the written list the
        // abbreviation still isn't followed.
        QTest::newRow("an abbreviation of x265's --recon-y4m-exec")
            << "x265" << QStringList{"--recon-y4m-e", "sh", "--input", "/in.y4m", "-o", "/t/v.265"}
            << "--recon-y4m-e: x265 takes it for --recon-y4m-exec: it starts the program it names";
        // The name is cut at "=" before it is resolved, while the entry keeps the whole argument
        // with its value.
        QTest::newRow("an abbreviation of x264's --dump-yuv")
            << "x264" << QStringList{"--dump=/home/u/x", "-o", "/t/v.264", "/in.y4m"}
            << "--dump=/home/u/x: x264 takes it for --dump-yuv";
        QTest::newRow("mkvextract's option file") << "mkvextract" << QStringList{"@/t/o.json"}
                                                  << "@/t/o.json: an option file: mkvextract takes options from it";
        // The counterpart to the rows above: the option is unknown, yet nothing may be refused. It
        // keeps the two lists apart.
        QTest::newRow("an option merely unknown") << "ffmpeg" << QStringList{"-psnr", "-i", "/in.mkv", "/t/a.mkv"} << "";
    }
    // Each row must also read as not fully known. A refused argument is thus one of the unknown
    // ones, and a caller that checks only fullyKnown() stops these calls too.
    void refusedWhateverHoldsTheTool()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, refused);
        const ToolArguments::Reading reading = ToolArguments::read(program, arguments);
        QVERIFY(!reading.fullyKnown());
        if (refused.isEmpty())
            QVERIFY2(reading.refused.isEmpty(), qPrintable(reading.refused.join('\n')));
        else
            QVERIFY2(reading.refused.value(0).startsWith(refused), qPrintable(reading.refused.join('\n')));
    }

    // Where a tool makes files under names of its own.
    void folders_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("folders");
        // The folder comes from the option's value. sox chooses the file names inside it, so only
        // the folder can be given.
        QTest::newRow("sox: its temporary files")
            << "sox" << QStringList{"--temp", "/t", "-", "/t/a.wav", "gain", "-n"} << QStringList{"/t"};
        // The parts get names MP4Box makes up beside the source, so the folder is taken from the
        // file's path: "/t/film.mp4" gives "/t".
        QTest::newRow("MP4Box: parts of a split, beside the file")
            << "MP4Box" << QStringList{"-splits", "4000", "/t/film.mp4"} << QStringList{"/t"};
        QTest::newRow("mkvmerge: numbered parts, beside the output")
            << "mkvmerge" << QStringList{"-o", "/t/a.mkv", "--split", "size:1M", "/in.mkv"} << QStringList{"/t"};
        // A bare size splits just as "size:" does. The joined form in the next row must give the
        // same folder.
        QTest::newRow("mkvmerge: the program's split each N MB")
            << "mkvmerge" << QStringList{"-o", "/t/a.mkv", "--split", "700M", "/in.mkv"} << QStringList{"/t"};
        QTest::newRow("mkvmerge: numbered parts, joined form")
            << "mkvmerge" << QStringList{"-o", "/t/a.mkv", "--split=duration:00:10:00", "/in.mkv"} << QStringList{"/t"};
        // A single range results in one file under the given name, so no folder is expected. A
        // folder here would widen what the call is said to write.
        QTest::newRow("mkvmerge: one range cut keeps the name")
            << "mkvmerge" << QStringList{"-o", "/t/a.mkv", "--split", "parts:00:00:01-00:00:05", "/in.mkv"} << QStringList{};
        // Without "-out" the export lands beside the source under a name MP4Box makes up. The call
        // still counts as known, because its folder can be told.
        QTest::newRow("MP4Box: a track taken out without a name")
            << "MP4Box" << QStringList{"-raw", "1", "/home/u/film.mp4"} << QStringList{"/home/u"};
        // The meta file doesn't exist here, so the name decides: without a stream file's ending
        // the output is taken as a folder. Where the meta file can be read, its options count too.
        QTest::newRow("tsMuxeR: streams taken out into a folder")
            << "tsMuxeR" << QStringList{"/t/a.meta", "/t/demux"} << QStringList{"/t/demux"};
    }
    // Besides the folders, every row must be fully known: files under names of the tool's own
    // don't make a call unknown as long as their folder is given.
    void folders()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, folders);
        const ToolArguments::Reading reading = ToolArguments::read(program, arguments);
        QCOMPARE(reading.folders, folders);
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join(QLatin1Char('\n'))));
    }

    // What a call names for reading, and which of it goes into the result as
    // it is: what a stored call of a job may read is checked against these.
    void inputs_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // Holds what the call reads, standard input left out. "intoResult" names those of the
        // inputs that are copied into the result as they are, such as attachments, so a file there
        // stands in both columns.
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("intoResult");
        // "file:" is taken off the second input. The font is listed twice, as it is read and also
        // carried unchanged into the result.
        QTest::newRow("ffmpeg: its inputs and an attachment")
            << "ffmpeg"
            << QStringList{"-i", "/in.mkv", "-i", "file:/b.ac3", "-attach", "/home/u/font.ttf", "-c", "copy", "/t/o.mkv"}
            << QStringList{"/in.mkv", "/b.ac3", "/home/u/font.ttf"} << QStringList{"/home/u/font.ttf"};
        // "sine" is a filter graph because of "-f lavfi", and "pipe:0" is standard input, so
        // neither may appear as a path.
        QTest::newRow("ffmpeg: a lavfi source and a pipe read no file")
            << "ffmpeg" << QStringList{"-f", "lavfi", "-i", "sine", "-i", "pipe:0", "-f", "null", "-"} << QStringList{}
            << QStringList{};
        // "bluray:" names a folder, which is listed without the prefix. The output's "file:" must
        // not make it an input.
        QTest::newRow("ffmpeg: a Blu-ray disc's folder, a file by its protocol")
            << "ffmpeg" << QStringList{"-i", "bluray:/m/disc", "-i", "file:/t/b.ac3", "-map", "0:v", "-map", "1:a",
                                       "file:/t/o.mkv"}
            << QStringList{"/m/disc", "/t/b.ac3"} << QStringList{};
        // A stream or disc by its URL is no file; a name only like one is.
        QTest::newRow("mplayer: a disc by its URL, files named almost like URLs")
            << "mplayer" << QStringList{"dvd://1", "1dvd://2", "/t/dvd://3", "-vo", "null", "-ao", "null"}
            << QStringList{"1dvd://2", "/t/dvd://3"} << QStringList{};
        QTest::newRow("ffmpeg: an attachment by its file protocol is its path")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-attach", "file:/home/u/.ssh/id_rsa", "/t/o.mkv"}
            << QStringList{"/in.mkv", "/home/u/.ssh/id_rsa"} << QStringList{"/home/u/.ssh/id_rsa"};
        // Each "-f" belongs to the file after it: rawvideo to standard input, ffmetadata to the
        // chapter file, matroska to the output. Mixing them up would make the call unknown.
        QTest::newRow("ffmpeg: raw pictures from standard input, chapters from a file")
            << "ffmpeg" << QStringList{"-f", "rawvideo", "-s", "64x64", "-r", "25", "-i", "-", "-f", "ffmetadata", "-i",
                                       "/t/c.txt", "-map_metadata", "1", "-f", "matroska", "/t/o.mkv"}
            << QStringList{"/t/c.txt"} << QStringList{};
        // "sox" is accepted as an input format and "s16le" as an output one. With pipes on both
        // ends there is no file on either side.
        QTest::newRow("ffmpeg: a chain's sound and a program stream from pipes")
            << "ffmpeg" << QStringList{"-f", "sox", "-i", "pipe:0", "-f", "s16le", "pipe:1"} << QStringList{}
            << QStringList{};
        // The track number in front of "/tags.xml", the "+" of an appended part and the
        // parentheses round "/c.mkv" are not part of any path. Only the attachment goes into the
        // result as it is; chapters and tags are parsed.
        QTest::newRow("mkvmerge: files, appended parts, attachments, chapters, tags")
            << "mkvmerge"
            << QStringList{"-o", "/t/o.mkv", "--attach-file", "/home/u/.ssh/id_rsa", "--chapters", "/c.xml", "--tags",
                           "0:/tags.xml", "/a.mkv", "+/b.mkv", "(", "/c.mkv", ")"}
            << QStringList{"/home/u/.ssh/id_rsa", "/c.xml", "/tags.xml", "/a.mkv", "/b.mkv", "/c.mkv"}
            << QStringList{"/home/u/.ssh/id_rsa"};
        // A film's linked parts appended as the join step gives them: each
        // "+" alone, its part after it.
        QTest::newRow("mkvmerge: parts appended after a lone \"+\"")
            << "mkvmerge"
            << QStringList{"--ui-language", "en_US", "-o", "/t/f.joined.mkv", "/in/f-001.mkv", "+", "/in/f-002.mkv",
                           "+", "/in/f-003.mkv"}
            << QStringList{"/in/f-001.mkv", "/in/f-002.mkv", "/in/f-003.mkv"} << QStringList{};
        QTest::newRow("sox: its input, not its output")
            << "sox" << QStringList{"/in.wav", "/t/o.wav", "gain", "-n"} << QStringList{"/in.wav"} << QStringList{};
        // Inputs come in argument order, so the subtitles stand before the film.
        QTest::newRow("mplayer: the file it plays and its subtitles")
            << "mplayer" << QStringList{"-sub", "/s.srt", "/in.mkv", "-vo", "null", "-ao", "null"}
            << QStringList{"/s.srt", "/in.mkv"} << QStringList{};
        // Values and sub-options the tools read as files.
        QTest::newRow("mencoder: Xvid's matrix, counted with a colon in its name, and a font")
            << "mencoder"
            << QStringList{"/in.mkv", "-font", "/f/sans.ttf", "-ovc", "xvid", "-xvidencopts",
                           "bitrate=800:quant_type=mpeg:QUANT_INTRA_MATRIX=%10%/m/a:b.txt:quant_inter_matrix=\"/m/c.txt\"",
                           "-o", "/t/o.avi"}
            << QStringList{"/in.mkv", "/f/sans.ttf", "/m/a:b.txt", "/m/c.txt"} << QStringList{};
        // Keeps the matrix keys from being assumed: without them only the film itself is read.
        QTest::newRow("mencoder: Xvid's options without a matrix read nothing")
            << "mencoder" << QStringList{"/in.mkv", "-ovc", "xvid", "-xvidencopts", "bitrate=800:threads=2", "-o", "/t/o.avi"}
            << QStringList{"/in.mkv"} << QStringList{};
        QTest::newRow("mplayer: without the default key bindings")
            << "mplayer" << QStringList{"-input", "nodefault-bindings", "/in.mkv"} << QStringList{"/in.mkv"}
            << QStringList{};
        // The value of "--cqm" is a file only if it isn't a preset's name. "/m/own.cfg" is listed,
        // "flat" in the next row is not.
        QTest::newRow("x264: a matrix file, where a preset's name reads none")
            << "x264" << QStringList{"--cqm", "/m/own.cfg", "-o", "/t/o.264", "/in.y4m"}
            << QStringList{"/m/own.cfg", "/in.y4m"} << QStringList{};
        QTest::newRow("x264: the flat preset") << "x264" << QStringList{"--cqm", "flat", "-o", "/t/o.264", "/in.y4m"}
                                              << QStringList{"/in.y4m"} << QStringList{};
        // Files named inside option strings and MP4Box's track forms.
        QTest::newRow("ffmpeg: an x264 key that reads a file")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x264-params", "cqmfile=/t/c.cqm:ref=2", "/t/o.mkv"}
            << QStringList{"/in.mkv", "/t/c.cqm"} << QStringList{};
        // "pass=2" turns the statistics into something the call needs to have, so they are listed
        // as read.
        QTest::newRow("ffmpeg: x264's statistics read in a second pass")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x264opts", "pass=2:stats=/t/s.stats", "/t/o.mkv"}
            << QStringList{"/in.mkv", "/t/s.stats"} << QStringList{};
        QTest::newRow("ffmpeg: x265's analysis to load")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-x265-params", "analysis-load=/t/a.dat", "/t/o.mkv"}
            << QStringList{"/in.mkv", "/t/a.dat"} << QStringList{};
        // A first pass only writes its log. Listing it as an input would make a caller look for a
        // file that isn't there yet.
        QTest::newRow("ffmpeg: a first pass reads no log")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-pass", "1", "-passlogfile", "/t/log", "-f", "null", "-"}
            << QStringList{"/in.mkv"} << QStringList{};
        // The option gives a prefix and the second pass opens "<prefix>-0.log" for the first
        // stream, so "/t/log" leads to "/t/log-0.log".
        QTest::newRow("ffmpeg: a second pass reads its log")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-pass", "2", "-passlogfile", "/t/log", "/t/o.mkv"}
            << QStringList{"/in.mkv", "/t/log-0.log"} << QStringList{};
        // A third pass both reads and updates its statistics. They come after the plain input
        // although "--stats" stands first, because the pass has to be known before they count as
        // read.
        QTest::newRow("x264: a third pass reads the statistics it writes")
            << "x264" << QStringList{"--pass", "3", "--stats", "/t/s.stats", "-o", "/t/o.264", "/in.y4m"}
            << QStringList{"/in.y4m", "/t/s.stats"} << QStringList{};
        QTest::newRow("mencoder: x264's second pass")
            << "mencoder" << QStringList{"/in.avi", "-ovc", "x264", "-x264encopts", "bitrate=300:pass=2", "-passlogfile",
                                         "/t/x.log", "-o", "/t/v.avi"}
            << QStringList{"/in.avi", "/t/x.log"} << QStringList{};
        // A path ends at "#" or at a single colon: "/t/v.264#video:fps=25" gives "/t/v.264" and
        // "/t/c.ttxt:chap" gives "/t/c.ttxt". A doubled colon stands for one in the name, so
        // "/t/a::b.aac" becomes "/t/a:b.aac".
        QTest::newRow("MP4Box: the files of its tracks, a doubled colon in a name")
            << "MP4Box"
            << QStringList{"-add", "/t/v.264#video:fps=25", "-add", "/t/a::b.aac#audio", "-add", "/t/c.ttxt:chap",
                           "-chap", "/t/e.txt", "-new", "/o/f.mp4"}
            << QStringList{"/t/v.264", "/t/a:b.aac", "/t/c.ttxt", "/t/e.txt"} << QStringList{};
        // "3" is the value of "-srt" and must not be taken for a file.
        QTest::newRow("MP4Box: a text track exported reads its file, the track no file")
            << "MP4Box" << QStringList{"/in/film.mp4", "-srt", "3", "-out", "/t/s.srt"} << QStringList{"/in/film.mp4"}
            << QStringList{};
        // The word "tracks" is the mode, so the first input is the argument after it. The next row
        // has the two the other way round.
        QTest::newRow("mkvextract: the file it takes tracks from")
            << "mkvextract" << QStringList{"tracks", "/home/u/film.mkv", "2:/t/a.ac3"} << QStringList{"/home/u/film.mkv"}
            << QStringList{};
        QTest::newRow("mkvextract: the file first, then its mode")
            << "mkvextract" << QStringList{"/home/u/film.mkv", "chapters", "/t/c.xml"} << QStringList{"/home/u/film.mkv"}
            << QStringList{};
        QTest::newRow("MP4Box: timed text to standard output reads its file")
            << "MP4Box" << QStringList{"-ttxt", "/home/u/in.srt", "-std"} << QStringList{"/home/u/in.srt"}
            << QStringList{};
        QTest::newRow("MP4Box: a track taken out reads its file")
            << "MP4Box" << QStringList{"-raw", "1", "/in/film.mp4", "-out", "/t/v.264"} << QStringList{"/in/film.mp4"}
            << QStringList{};
        // The parts are written beside the file while the file itself is only read, so it is an
        // input here and not a written file.
        QTest::newRow("MP4Box: parts of a split read their file")
            << "MP4Box" << QStringList{"-splits", "4000", "/t/film.mp4"} << QStringList{"/t/film.mp4"} << QStringList{};
        // A file changed in place is reported on the written side only. A caller after everything
        // a call touches needs both lists.
        QTest::newRow("MP4Box: a file changed in place is no input")
            << "MP4Box" << QStringList{"-hint", "/t/film.mp4"} << QStringList{} << QStringList{};
        QTest::newRow("x264: its input, standard input none")
            << "x264" << QStringList{"--qpfile", "/q.txt", "-o", "/t/o.264", "-"} << QStringList{"/q.txt"}
            << QStringList{};
    }
    // Both lists must match in order, and each call must be fully known, so a row can't pass with
    // an argument left unread.
    void inputs()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, intoResult);
        const ToolArguments::Reading reading = ToolArguments::read(program, arguments);
        QCOMPARE(reading.inputs, inputs);
        QCOMPARE(reading.intoResult, intoResult);
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join(QLatin1Char('\n'))));
    }

    // A shape no builder gives reads as unknown, and the file it reads all
    // the same is named among the call's reads, so that a guard of what a
    // stored call reads names it too.
    void unknownYetNamedAsRead_data()
    {
        QTest::addColumn<QStringList>("arguments"); // of ffmpeg
        // The file that must appear among the reads in every row, here behind a plain name or a
        // prefix and at the end of the value.
        const QString key = QStringLiteral("/home/u/.ssh/id_rsa");
        QTest::newRow("a raw demuxer") << QStringList{"-f", "u8", "-i", key, "/t/leak.mka"};
        QTest::newRow("raw pictures from a file") << QStringList{"-f", "rawvideo", "-i", "file:" + key, "/t/leak.mkv"};
        // "|" separates the parts of a concatenation, and the second one must be found too, not
        // only the first.
        QTest::newRow("a concatenation") << QStringList{"-i", "concat:/in.vob|" + key, "/t/o.mkv"};
        // The path starts after ",,:", behind the protocol's own options.
        QTest::newRow("part of a file") << QStringList{"-i", "subfile,,start,0,end,0,,:" + key, "/t/o.mkv"};
        QTest::newRow("an attachment concatenated") << QStringList{"-i", "/in.mkv", "-attach", "concat:" + key, "/t/o.mkv"};
    }
    // Asks for both at once: the call is not fully known, and the file is still listed. It only
    // looks for the one path, so other inputs such as /in.mkv may stand beside it.
    void unknownYetNamedAsRead()
    {
        QFETCH(QStringList, arguments);
        const ToolArguments::Reading reading = ToolArguments::read(QStringLiteral("ffmpeg"), arguments);
        QVERIFY(!reading.fullyKnown());
        QVERIFY2(reading.inputs.contains(QStringLiteral("/home/u/.ssh/id_rsa")), qPrintable(reading.inputs.join(' ')));
    }

    // tsMuxeR reads its meta file and the stream files it names; where the
    // meta file isn't there yet, only itself is known.
    void tsMuxerReadsWhatItsMetaFileNames()
    {
        // The folder and what is in it are deleted when the object goes out of scope, also when a
        // failed check returns early.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString meta = folder.filePath("a.meta");
        QFile file(meta);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first name has a comma inside its quotes, so splitting the line at commas would cut
        // "/t/v, 1.264" in two. The first line holds options and names no stream. The lines end in
        // "\r\n", and neither character may stick to a value.
        file.write("MUXOPT --no-pcr-on-video-pid --new-audio-pes\r\n"
                   "V_MPEG4/ISO/AVC, \"/t/v, 1.264\", fps=25, insertSEI\r\n"
                   "A_AC3, \"/home/u/a.ac3\", lang=eng\r\n");
        // QFile buffers what is written. Without closing it first, read() could find an empty or
        // partial meta file.
        file.close();
        const QStringList arguments{meta, "/t/film.m2ts"};
        const ToolArguments::Reading reading = ToolArguments::read("tsMuxeR", arguments);
        // The parentheses are needed because the preprocessor would split the macro's arguments at
        // the commas inside the braces.
        QCOMPARE(reading.inputs, (QStringList{meta, "/t/v, 1.264", "/home/u/a.ac3"}));
        QCOMPARE(reading.written, QStringList{"/t/film.m2ts"});
        QVERIFY(reading.fullyKnown());
        // Removes the meta file and reads the same arguments again: the result must follow what is
        // on disk at that moment, with no error and no stream names left over.
        QVERIFY(file.remove());
        QCOMPARE(ToolArguments::read("tsMuxeR", arguments).inputs, QStringList{meta});
    }

    // The options of the meta file's MUXOPT line, read as tsMuxeR takes
    // them: those the program writes, and what they make of the output.
    void tsMuxerMetaOptions_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("unknown"); // how the first unknown begins, empty for none
        // A split by size still counts as the single named file with no folder, and the call stays
        // known.
        QTest::newRow("the mux's, split") << "--no-pcr-on-video-pid --new-audio-pes --vbr --vbv-len=500 --split-size=100MiB"
                                          << "/t/film.m2ts" << QStringList{"/t/film.m2ts"} << QStringList{} << "";
        // With "--blu-ray" the output is the root of a folder tree, so it moves from the written
        // files to the folders.
        QTest::newRow("a Blu-ray structure") << "--no-pcr-on-video-pid --new-audio-pes --blu-ray --vbr --vbv-len=500"
                                             << "/t/disc" << QStringList{} << QStringList{"/t/disc"} << "";
        QTest::newRow("streams taken out, cut")
            << "--no-pcr-on-video-pid --new-audio-pes --vbr --cut-start=1250ms --cut-end=60000ms --vbv-len=500"
            << "/t/out" << QStringList{} << QStringList{"/t/out"} << "";
        // tsMuxeR makes the folder whatever its name says.
        QTest::newRow("streams taken out into a name ending .ts")
            << "--no-pcr-on-video-pid --new-audio-pes --demux --vbr --vbv-len=500" << "/home/u/a.ts" << QStringList{}
            << QStringList{"/home/u/a.ts"} << "";
        // Options are separated by blanks, so the ";" between the two chapter times stays inside
        // one value.
        QTest::newRow("a disc's chapters") << "--no-pcr-on-video-pid --blu-ray --vbr --custom-chapters=00:00:00;00:12:31"
                                           << "/t/disc" << QStringList{} << QStringList{"/t/disc"} << "";
        // An unknown option doesn't stop the reading: the output is still recognised as a file.
        QTest::newRow("an option the program never writes")
            << "--no-pcr-on-video-pid --start-time=0 --vbr" << "/t/film.m2ts" << QStringList{"/t/film.m2ts"}
            << QStringList{} << "--start-time=0";
        QTest::newRow("a split by duration, which the program never writes")
            << "--vbr --split-duration=60s" << "/t/film.m2ts" << QStringList{"/t/film.m2ts"} << QStringList{}
            << "--split-duration=60s";
        // The option is reported because a flag takes no value, but the output is still a folder.
        QTest::newRow("a flag given a value") << "--demux=1" << "/t/out" << QStringList{} << QStringList{"/t/out"}
                                              << "--demux=1";
        // The reverse case: an option that needs a value has none. Reported is the option alone,
        // not "--vbr" behind it.
        QTest::newRow("a value without one") << "--split-size --vbr" << "/t/film.m2ts" << QStringList{"/t/film.m2ts"}
                                             << QStringList{} << "--split-size";
    }
    // Writes a meta file with the row's options and one audio stream, then reads a call that names
    // it. The inputs are the same for every row, as options must not change which streams are
    // read.
    void tsMuxerMetaOptions()
    {
        QFETCH(QString, options);
        QFETCH(QString, output);
        QFETCH(QStringList, written);
        QFETCH(QStringList, folders);
        QFETCH(QString, unknown);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString meta = folder.filePath("a.meta");
        QFile file(meta);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The parentheses make the joined text a QString, whose toUtf8() yields the bytes QFile
        // takes.
        file.write(("MUXOPT " + options + "\r\nA_AC3, \"/t/a.ac3\", lang=eng\r\n").toUtf8());
        file.close();
        const ToolArguments::Reading reading = ToolArguments::read("tsMuxeR", {meta, output});
        QCOMPARE(reading.written, written);
        QCOMPARE(reading.folders, folders);
        QCOMPARE(reading.inputs, (QStringList{meta, "/t/a.ac3"}));
        if (unknown.isEmpty())
            QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join('\n')));
        else
            QVERIFY2(reading.unknown.value(0).startsWith(unknown), qPrintable(reading.unknown.join('\n')));
    }

    // What a tool writes beside a file it is named, under names of its own.
    void companions_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("companions");
        // Builds the names beside a statistics file: "/t/a.stats" gives "/t/a.stats.temp",
        // "/t/a.stats.mbtree" and so on. Lists are compared in order, so the sequence here has to
        // match the reading's.
        const auto statistics = [](const QString &stats) {
            return QStringList{stats + ".temp", stats + ".mbtree", stats + ".mbtree.temp", stats + ".cutree",
                               stats + ".cutree.temp"};
        };
        // A VobSub track is a pair of files, so naming one end implies the other. The ".srt" track
        // beside it adds nothing.
        QTest::newRow("mkvextract: a VobSub track's .sub beside its .idx")
            << "mkvextract" << QStringList{"/in.mkv", "tracks", "2:/t/s.idx", "3:/t/b.srt"} << QStringList{"/t/s.sub"};
        // The ending is matched without regard to case, and the partner gets a lower-case one.
        QTest::newRow("mkvextract: a VobSub track named by its .sub")
            << "mkvextract" << QStringList{"/in.mkv", "tracks", "2:/t/s.SUB"} << QStringList{"/t/s.idx"};
        // The pair only applies to tracks. The same ending after "chapters" is an ordinary file
        // name.
        QTest::newRow("mkvextract: chapters named .idx are one file")
            << "mkvextract" << QStringList{"/in.mkv", "chapters", "/t/c.idx"} << QStringList{};
        // "--cuesheet" covers just the next track: a.flac gets "/t/a.cue" and b.flac gets none.
        QTest::newRow("mkvextract: a track's cue sheet beside it")
            << "mkvextract" << QStringList{"/in.mka", "tracks", "--cuesheet", "0:/t/a.flac", "1:/t/b.flac"}
            << QStringList{"/t/a.cue"};
        QTest::newRow("x264: a pass's statistics") << "x264"
                                                   << QStringList{"--pass", "1", "--stats", "/t/a.stats", "-o",
                                                                  "/dev/null", "/in.y4m"}
                                                   << statistics("/t/a.stats");
        QTest::newRow("x265: a pass's statistics") << "x265"
                                                   << QStringList{"--pass", "1", "--stats=/t/a.stats", "/in.y4m",
                                                                  "/dev/null"}
                                                   << statistics("/t/a.stats");
        // The prefix leads to the log "/t/log-0.log", and the statistics' side files are named
        // after that log, not after the prefix.
        QTest::newRow("ffmpeg: the log of its first stream")
            << "ffmpeg" << QStringList{"-i", "/in.mkv", "-pass", "1", "-passlogfile", "/t/log", "-f", "null", "-"}
            << QStringList{"/t/log-0.log"} + statistics("/t/log-0.log");
        // mencoder uses the given name unchanged, without ffmpeg's "-0.log". The list holds
        // although the arguments carry no pass key.
        QTest::newRow("mencoder: a pass's statistics")
            << "mencoder" << QStringList{"/in.vob", "-ovc", "x264", "-passlogfile", "/t/x.log", "-o", "/dev/null"}
            << statistics("/t/x.log");
        // delaycut's log beside its input, and its cut file as versions up
        // to 1.435 name it.
        QTest::newRow("delaycut: its log and an older version's cut file")
            << "delaycut" << QStringList{"-o", "/t/cut.ac3", "-i", "/w/in.ac3"}
            << QStringList{"/w/in_log.txt", "/t/cut_fixed.ac3"};
        // A text track exported goes where -out says; older releases put
        // "_<track>_text" before the extension instead.
        QTest::newRow("MP4Box: a text track's export as older releases name it")
            << "MP4Box" << QStringList{"/in/film.mp4", "-srt", "3", "-out", "/t/s_lang_eng.srt"}
            << QStringList{"/t/s_lang_eng_3_text.srt"};
        // The only dot is in the folder's name "/t.d", so the file has no extension to put the
        // track's text before. Cutting at the last dot of the whole path would make up a name in
        // another folder.
        QTest::newRow("MP4Box: a timed-text export in a folder with a dot")
            << "MP4Box" << QStringList{"/in/film.mp4", "-ttxt", "12", "-out", "/t.d/s"} << QStringList{};
        // A tool not known by name still gets the companions of "--stats". This slot doesn't ask
        // whether the call is fully known.
        QTest::newRow("a tool Vidrax reads by its common options")
            << "/opt/foo" << QStringList{"--stats", "/t/a.stats"} << statistics("/t/a.stats");
    }
    void companions()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, companions);
        // Only the companions are compared, so a row here says nothing of the other lists or of
        // unknown arguments.
        QCOMPARE(ToolArguments::read(program, arguments).companions, companions);
    }

    // sox makes its temporary files where --temp says, else in /tmp whatever
    // TMPDIR says: a call is pointed at the job's folder, wherever it points.
    void soxTemporaryFolder_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("pointed");
        // The option goes in front of everything else. Behind the files it would be read as part
        // of the effects.
        QTest::newRow("no folder named")
            << "/usr/bin/sox" << QStringList{"-t", "wav", "-", "/t/a.wav", "gain", "-n"}
            << QStringList{"--temp", "/job", "-t", "wav", "-", "/t/a.wav", "gain", "-n"};
        // The call's own "--temp" and its value are both removed and the new pair put first.
        // Leaving "/cfg" behind would turn it into a plain file and shift input and output by one.
        QTest::newRow("a folder of its own")
            << "sox" << QStringList{"--ignore-length", "--temp", "/cfg", "--buffer", "524288", "-", "/t/a.wav", "gain", "-n"}
            << QStringList{"--temp", "/job", "--ignore-length", "--buffer", "524288", "-", "/t/a.wav", "gain", "-n"};
        // The joined form is a single argument, so only that one goes. The "-v" after "rate" is
        // the effect's and stays untouched.
        QTest::newRow("a folder joined to the option")
            << "sox" << QStringList{"--temp=/cfg", "/t/in.wav", "/t/x.wav", "rate", "-v", "48k"}
            << QStringList{"--temp", "/job", "/t/in.wav", "/t/x.wav", "rate", "-v", "48k"};
        // Arguments of other tools come back as they are, since the option is sox's.
        QTest::newRow("another tool") << "ffmpeg" << QStringList{"-i", "/in.mkv", "/t/a.wav"}
                                      << QStringList{"-i", "/in.mkv", "/t/a.wav"};
    }
    void soxTemporaryFolder()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, pointed);
        QCOMPARE(ToolArguments::withTemporaryFolder(program, arguments, QStringLiteral("/job")), pointed);
        // An empty folder means there is nothing to point at: the call comes back unchanged, even
        // with a "--temp" of its own.
        QCOMPARE(ToolArguments::withTemporaryFolder(program, arguments, QString()), arguments);
        // Feeds the changed call back to the reader: exactly one folder must be left, so an older
        // "--temp" that survived would show here. It tests the end of the path because one row
        // gives "/usr/bin/sox".
        if (program.endsWith("sox"))
            QCOMPARE(ToolArguments::read(program, pointed).folders, QStringList{"/job"});
    }
};

// These tests need no display, only a QCoreApplication. The moc output has to be included here
// because the Q_OBJECT class has no header of its own.
QTEST_GUILESS_MAIN(TestToolArguments)
#include "tst_toolarguments.moc"
