// Times the reader of tool calls (ToolArguments::read) on the calls of the
// job bench_queue restores: the program's own two-pass x264 job into
// Matroska (two sounds taken out, a subtitle, chapters and tags), each
// record's call split into its tools' commands as the list's loader splits
// them to find what a job reads, and every command read as often as asked.
// A list of 10,000 unsealed jobs reads each of them once per job when their
// held reason is worked out, so the time of one job's calls, times 10,000,
// is what the reader adds to that load.
//
// "--calls <file>": the calls of the file instead (one call text a line, as
// a record holds it). "--dump": each command's reading, every list and its
// placement, instead of times; two builds' dumps compared show whether a
// change to the reader changed what it judges.
//
//   bench_toolarguments [rounds] [reads] [--calls <file>] [--dump]
//                                        (default 5 rounds of 2000 reads of every command)

#include "core/CommandText.h"
#include "core/process/ToolArguments.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace {

// The job's calls, as its records hold them ("@" the program's folder).
const char *const jobCalls[] = {
    R"(ffmpeg -y -threads 8 -i "@/inputs/holiday-1.mkv" -map 0:1 -vn -acodec copy -avoid_negative_ts make_zero -map_metadata -1 -metadata handler_name="Vidrax 2014.02.25.2" "@/temp/vidrax-job-AxQiJD/iId_1_aid_0_lang_en_DELAY_-5ms_16_37_06_6210_01.mka" -map 0:2 -vn -acodec copy -avoid_negative_ts make_zero -map_metadata -1 -metadata handler_name="Vidrax 2014.02.25.2" "@/temp/vidrax-job-AxQiJD/iId_2_aid_1_lang_de_DELAY_-5ms_16_37_06_6210_02.mka")",
    R"(mkv;false;2_:_@/temp/vidrax-job-AxQiJD/iId_1_aid_0_lang_en_DELAY_-5ms_16_37_06_6210_01.mka_:_@/temp/vidrax-job-AxQiJD/iId_2_aid_1_lang_de_DELAY_-5ms_16_37_06_6210_02.mka)",
    R"(%%%22%2Ftmp%2Fbench%2Ftemp%2Fvidrax-job-AxQiJD%2Fholiday-1_16_37_06_6210_04.qp%22%20%23%23%23%200%20I%20-1%0A500%20I%20-1%0A1000%20I%20-1)",
    R"(mencoder -lavdopts threads=8 -really-quiet -of rawvideo -o - -ovc raw -demuxer lavf -vfm ffmpeg -noskip -vf scale,format=i420 -forcedsubsonly -nosub -nosound -mc 0 "@/inputs/holiday-1.mkv" | x264 --pass 1 --bitrate 82 --profile high --level 4.1 --direct auto --qcomp 0.5 --weightp 1 --aq-mode 2 --qpfile @/temp/vidrax-job-AxQiJD/holiday-1_16_37_06_6210_04.qp --non-deterministic --stats @/temp/vidrax-job-AxQiJD/holiday-1_16_37_06_6210_05.stats --output-csp i420 --fps 25000/1000 --input-res 640x360 --output /dev/null -)",
    R"(mencoder -lavdopts threads=8 -really-quiet -of rawvideo -o - -ovc raw -demuxer lavf -vfm ffmpeg -noskip -vf scale,format=i420 -forcedsubsonly -nosub -nosound -mc 0 "@/inputs/holiday-1.mkv" | x264 --pass 2 --bitrate 82 --profile high --level 4.1 --direct auto --qcomp 0.5 --partitions i4x4,p8x8,b8x8 --no-fast-pskip --subme 5 --trellis 0 --weightp 1 --aq-mode 2 --vbv-maxrate 62500 --vbv-bufsize 78125 --qpfile @/temp/vidrax-job-AxQiJD/holiday-1_16_37_06_6210_04.qp --non-deterministic --colormatrix bt470bg --stats @/temp/vidrax-job-AxQiJD/holiday-1_16_37_06_6210_05.stats --output-csp i420 --fps 25000/1000 --input-res 640x360 --output @/temp/vidrax-job-AxQiJD/holiday-1_16_37_06_6210_06.264 -)",
    R"("@/temp/vidrax-job-AxQiJD/holiday-1_16_37_06_6210_05.stats")",
    R"("@/temp/vidrax-job-AxQiJD/holiday-1_16_37_06_6210_05.stats.mbtree")",
    R"("@/temp/vidrax-job-AxQiJD/holiday-1_16_37_06_6210_04.qp")",
    R"(%%%2Ftmp%2Fbench%2Ftemp%2Fvidrax-job-AxQiJD%2Fholiday-1_16_37_06_6210__10.xml%20%23%23%23%20%3CTags%3E%0D%0A%3CTag%3E%0D%0A%3CSimple%3E%0D%0A%3CName%3EEncoding%20Gui%3C%2FName%3E%0D%0A%3CString%3EVidrax%202014.02.25.2%3C%2FString%3E%0D%0A%3C%2FSimple%3E%0D%0A%3C%2FTag%3E%0D%0A%3C%2FTags%3E)",
    R"(%%%2Ftmp%2Fbench%2Ftemp%2Fvidrax-job-AxQiJD%2Fholiday-1_16_37_06_6210__11.chp%20%23%23%23%20CHAPTER01%3D00%3A00%3A00.000%0ACHAPTER01NAME%3DChapter%201%0ACHAPTER02%3D00%3A00%3A20.000%0ACHAPTER02NAME%3DChapter%202%0ACHAPTER03%3D00%3A00%3A40.000%0ACHAPTER03NAME%3DChapter%203)",
    R"(mkvmerge --ui-language en_US -o "@/output/holiday-1.mkv" --global-tags "@/temp/vidrax-job-AxQiJD/holiday-1_16_37_06_6210__10.xml" -d 0 --default-track 0:yes --sync 0:5 --default-duration 0:25fps --aspect-ratio-factor 0:1/1 --fourcc 0:MP4V --chapter-charset UTF-8 --chapters "@/temp/vidrax-job-AxQiJD/holiday-1_16_37_06_6210__11.chp" --compression -1:none --forced-track 0:no --no-audio --no-subtitles "@/temp/vidrax-job-AxQiJD/holiday-1_16_37_06_6210_06.264" --language 0:en --default-track 0:yes --forced-track 0:no -a 0 --compression -1:none --no-video --no-subtitles --no-chapters "@/temp/vidrax-job-AxQiJD/iId_1_aid_0_lang_en_DELAY_-5ms_16_37_06_6210_01.mka" --language 0:de --default-track 0:no --forced-track 0:no -a 0 --compression -1:none --no-video --no-subtitles --no-chapters "@/temp/vidrax-job-AxQiJD/iId_2_aid_1_lang_de_DELAY_-5ms_16_37_06_6210_02.mka" --forced-track 0:no --default-track 0:no --compression -1:none --no-video --no-audio --no-chapters --language 0:en --sub-charset 0:UTF-8 "@/temp/holiday-1_id_3_lang_en.srt")",
    R"("@/temp/vidrax-job-AxQiJD/holiday-1_16_37_06_6210__10.xml")",
    R"("@/temp/vidrax-job-AxQiJD/holiday-1_16_37_06_6210_06.264")",
    R"("@/temp/vidrax-job-AxQiJD/holiday-1_16_37_06_6210__11.chp")",
    R"("@/temp/vidrax-job-AxQiJD/iId_1_aid_0_lang_en_DELAY_-5ms_16_37_06_6210_01.mka")",
    R"("@/temp/vidrax-job-AxQiJD/iId_2_aid_1_lang_de_DELAY_-5ms_16_37_06_6210_02.mka")",
    R"("@/temp/holiday-1_id_3_lang_en.srt")",
};

// A record's call split into its tools' commands, as the loader splits it:
// the special steps' pieces, their parts, a chain's commands.
QVector<QStringList> commandsOf(const QString &call)
{
    QVector<QStringList> commands;
    for (const QString &piece : CommandText::splitOutsideQuotes(call, CommandText::listSeparator())) {
        for (const QString &part : CommandText::splitOutsideQuotes(piece, QStringLiteral(":_*_:"))) {
            for (const QString &command : CommandText::splitOutsideQuotes(part, CommandText::chainSeparator())) {
                const QStringList arguments = CommandText::splitArguments(command.trimmed());
                if (!arguments.isEmpty())
                    commands << arguments;
            }
        }
    }
    return commands;
}

void dump(QTextStream &out, const QStringList &command)
{
    ToolArguments::Placement placement;
    const ToolArguments::Reading reading = ToolArguments::read(command.first(), command.mid(1), &placement);
    // Each argument bracketed: where the split put its bounds shows.
    out << "call";
    for (const QString &argument : command)
        out << " [" << argument << ']';
    out << "\n  known tool " << reading.knownTool << "\n";
    const auto list = [&out](const char *name, const QStringList &items) {
        for (const QString &item : items)
            out << "  " << name << ' ' << item << "\n";
    };
    list("written", reading.written);
    list("companion", reading.companions);
    list("folder", reading.folders);
    list("input", reading.inputs);
    list("into result", reading.intoResult);
    list("unknown", reading.unknown);
    list("refused", reading.refused);
    for (const ToolArguments::Placement::Option &option : placement.options)
        out << "  option " << option.name << ' ' << option.at << ' ' << option.valueAt << ' ' << option.value << "\n";
    for (const ToolArguments::Placement::File &file : placement.files)
        out << "  file " << file.path << ' ' << file.at << ' ' << file.optionAt << ' ' << file.option << ' '
            << int(file.use) << "\n";
    for (const int plain : placement.plain)
        out << "  plain " << plain << "\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const int reads = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 2000;
    QTextStream out(stdout);

    QStringList calls;
    const int callsAt = arguments.indexOf(QStringLiteral("--calls"));
    if (callsAt > 0 && callsAt + 1 < arguments.size()) {
        QFile file(arguments.at(callsAt + 1));
        if (!file.open(QIODevice::ReadOnly)) {
            out << "can't read " << file.fileName() << "\n";
            return 1;
        }
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            calls << line;
    } else {
        for (const char *call : jobCalls)
            calls << QString::fromUtf8(call).replace(QLatin1Char('@'), QStringLiteral("/tmp/bench/program"));
    }
    QVector<QStringList> commands;
    for (const QString &call : qAsConst(calls))
        commands += commandsOf(call);

    if (arguments.contains(QStringLiteral("--dump"))) {
        for (const QStringList &command : qAsConst(commands))
            dump(out, command);
        return 0;
    }

    out << calls.size() << " calls, " << commands.size() << " commands, " << reads << " reads of each a round\n";
    QVector<double> jobTimes;
    for (int round = 1; round <= rounds; ++round) {
        // Per command: nanoseconds of one read.
        QVector<double> perCommand;
        double job = 0;
        int kept = 0;
        for (const QStringList &command : qAsConst(commands)) {
            const QString program = command.first();
            const QStringList rest = command.mid(1);
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < reads; ++i)
                kept += ToolArguments::read(program, rest).inputs.size();
            const double ns = double(timer.nsecsElapsed()) / reads;
            perCommand << ns;
            job += ns;
        }
        // The splitting of the calls, as the loader splits them.
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < reads; ++i) {
            for (const QString &call : qAsConst(calls))
                kept += commandsOf(call).size();
        }
        const double split = double(timer.nsecsElapsed()) / reads;
        out << "round " << round << ": one job's " << commands.size() << " commands read in " << job / 1000.0
            << " us (" << job / commands.size() / 1000.0 << " us a command; splitting its calls " << split / 1000.0
            << " us)" << (kept < 0 ? " " : "") << "\n";
        if (round == rounds) {
            for (int i = 0; i < commands.size(); ++i) {
                const QStringList &command = commands.at(i);
                out << "  " << perCommand.at(i) / 1000.0 << " us  " << command.first().left(60) << ' '
                    << command.mid(1).join(QLatin1Char(' ')).left(50) << "\n";
            }
        }
        jobTimes << job;
    }
    std::sort(jobTimes.begin(), jobTimes.end());
    const double median = jobTimes.at(jobTimes.size() / 2);
    out << "median of " << rounds << ": one job's commands read in " << median / 1000.0 << " us, "
        << median * 10000 / 1e9 << " s for 10,000 jobs\n";
    return 0;
}
