// Tool output and crafted files are untrusted: the parsers of ffmpeg,
// MediaInfo, mkvmerge, mkvinfo, mplayer, clipmeter, tsMuxeR, the key-frame
// listing and the YUV4MPEG2 header get output that is no answer at all
// (tests named "FakeTool" put the fake tool in the tool's place), damaged
// files for the real tools, crafted numbers, and the real tools' outputs on a
// clip, mutated. The test build runs with the sanitizers (float-cast-overflow
// included), so an undefined conversion or overflow ends the test with a
// report; beyond that each run must end with exactly one finished().

#include "AnalyserTestKit.h"
#include "InputTestFiles.h"
#include "ToolScenario.h"
#include "support/FakeTool.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include "core/CommandText.h"
#include "core/model/VidraxModel.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "input/KeyFrameInputModel.h"
#include "input/analysers/AVSAnalyser.h"
#include "input/analysers/FfmpegAnalyser.h"
#include "input/analysers/FfmpegAnalyserCall.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MkvAnalyser.h"
#include "input/analysers/MkvInfoAnalyser.h"
#include "input/analysers/MplayerAnalyser.h"
#include "input/analysers/RawAnalyser.h"
#include "input/analysers/TsMuxeRAnalyser.h"
#include "input/interlacing/KeyFrameExtractor.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using Values = QHash<QString, QString>;

namespace {

// One parser under test: which analyser in which mode, the tool it runs (the
// name of its path setting and of its program) and which real output feeds it.
struct Subject
{
    // The test rows use this as their subject, subjectNamed() finds the entry by it, and
    // makeAnalyser() derives the analyser from its first word and the mode from the rest. A
    // renamed entry therefore has to stay in step with makeAnalyser().
    const char *name;
    // Key handed to setToolPath(). It differs from the program name where the setting is spelled
    // differently: "MediaInfo" here stands beside the program "mediainfo".
    const char *toolKey;
    // Name initTestCase() looks up among the installed executables, and the key of the path it
    // keeps in m_tools.
    const char *program;
    const char *base; // the real output it reads (see TestParserHardening::initTestCase)
};

// Entries that share a base are fed the same text under the same cache key, so the base has to be
// what each of their modes asks for. mutatedRealOutputs_data() crosses the table with the
// mutations: 15 subjects times 15 mutations give 225 rows.
const Subject subjects[] = {
    {"ffmpeg video", "ffmpeg", "ffmpeg", "ffmpeg report"},
    {"ffmpeg audio", "ffmpeg", "ffmpeg", "ffmpeg report"},
    {"ffmpeg mapping", "ffmpeg", "ffmpeg", "ffmpeg report"},
    {"mediainfo video", "MediaInfo", "mediainfo", "mediainfo report"},
    {"mediainfo audio", "MediaInfo", "mediainfo", "mediainfo report"},
    {"mediainfo chapters", "MediaInfo", "mediainfo", "mediainfo report"},
    {"mediainfo interlacing", "MediaInfo", "mediainfo", "mediainfo interlacing"},
    {"mediainfo subtitles", "MediaInfo", "mediainfo", "mediainfo subtitles"},
    {"mkvmerge json", "mkvmerge", "mkvmerge", "mkvmerge json"},
    {"mkvmerge text", "mkvmerge", "mkvmerge", "mkvmerge text"},
    {"mkvinfo", "mkvinfo", "mkvinfo", "mkvinfo listing"},
    {"mplayer video", "mplayer", "mplayer", "mplayer identify"},
    {"mplayer audio", "mplayer", "mplayer", "mplayer identify"},
    {"mplayer audio ids", "mplayer", "mplayer", "mplayer identify"},
    {"mplayer video ids", "mplayer", "mplayer", "mplayer identify"},
};

// Returns a pointer into the static table, which stays valid for the whole run, or null for a name
// that is not in it. "clipmeter" and "tsMuxeR" have no entry, so callers that accept those two
// must handle null.
const Subject *subjectNamed(const QString &name)
{
    for (const Subject &subject : subjects) {
        if (name == QLatin1String(subject.name))
            return &subject;
    }
    return nullptr;
}

// The analyser of a subject (or of "clipmeter" and "tsMuxeR"), set up as its
// creator does.
std::unique_ptr<Analyser> makeAnalyser(const QString &name)
{
    std::unique_ptr<Analyser> analyser;
    int mode = 0;
    if (name.startsWith(QLatin1String("ffmpeg"))) {
        analyser = std::make_unique<FfmpegAnalyser>();
        // The last word picks the mode: "ffmpeg audio" gives 1, "ffmpeg mapping" gives 3, and the
        // rest, here "ffmpeg video", gives 0. initTestCase() checks that these three modes lead to
        // the same ffmpeg call.
        mode = name.endsWith(QLatin1String("audio")) ? 1 : name.endsWith(QLatin1String("mapping")) ? 3 : 0;
    } else if (name.startsWith(QLatin1String("mediainfo"))) {
        analyser = std::make_unique<MediaInfoAnalyser>();
        static const QHash<QString, int> modes{{QStringLiteral("video"), MediaInfoAnalyser::VideoMode},
                                               {QStringLiteral("audio"), MediaInfoAnalyser::AudioMode},
                                               {QStringLiteral("chapters"), MediaInfoAnalyser::ChapterMode},
                                               {QStringLiteral("interlacing"), MediaInfoAnalyser::InterlacingMode},
                                               {QStringLiteral("subtitles"), MediaInfoAnalyser::SubtitleMode}};
        // section() drops the first word, so "mediainfo chapters" looks up "chapters". A word
        // missing from the table would quietly yield 0, hence a new MediaInfo subject needs an
        // entry above.
        mode = modes.value(name.section(QLatin1Char(' '), 1));
    } else if (name.startsWith(QLatin1String("mkvmerge"))) {
        // Both mkvmerge subjects get the same analyser. Whether it reads JSON or the text
        // identification is decided by the output that feed() places in the cache, not by anything
        // set here.
        analyser = std::make_unique<MkvAnalyser>(nullptr, QStringLiteral("74.0.0"));
    } else if (name == QLatin1String("mkvinfo")) {
        // Held by its own type first because the three setters below are called on
        // MkvInfoAnalyser; the unique_ptr takes ownership at the reset().
        auto *mkvinfo = new MkvInfoAnalyser;
        mkvinfo->setTrackNumber(QStringLiteral("1"));
        // 50 frames at 25 fps describe a stream of 2 seconds. Track number 1 is also the track
        // that most blocks of the crafted listing belong to.
        mkvinfo->setFrameCount(50);
        mkvinfo->setStreamFps(25);
        analyser.reset(mkvinfo);
    } else if (name.startsWith(QLatin1String("mplayer"))) {
        analyser = std::make_unique<MplayerAnalyser>();
        // The endings exclude each other: "mplayer audio ids" does not end with "audio", so it
        // gets 7 and not 1. "mplayer video" matches none of the three tests and gets 0.
        mode = name.endsWith(QLatin1String("audio ids"))   ? 7
               : name.endsWith(QLatin1String("video ids")) ? 8
               : name.endsWith(QLatin1String("audio"))     ? 1
                                                           : 0;
    } else if (name == QLatin1String("clipmeter")) {
        analyser = std::make_unique<AVSAnalyser>();
    } else if (name == QLatin1String("tsMuxeR")) {
        analyser = std::make_unique<TsMuxeRAnalyser>();
    }
    // A name that no branch knows leaves the pointer null and is returned so. The callers use the
    // result without asking, so a new subject needs its branch here first.
    if (analyser)
        analyser->setMode(mode);
    return analyser;
}

// Runs a tool directly (for outputs no analyser keeps); stdout and stderr,
// each trimmed, joined as the analysis cache joins them.
QString toolOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A tool that does not start or does not end in time gives an empty string, which
    // initTestCase() then reports as a base without text. The exit code is not looked at, so a
    // tool that prints its report and ends with an error still counts.
    if (!process.waitForFinished(TestTimeouts::ms(30000)))
        return QString();
    // The newline between the channels is added even when one of them is empty: a tool that writes
    // to standard error alone gives a text that begins with a newline.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed() + QLatin1Char('\n')
           + QString::fromUtf8(process.readAllStandardError()).trimmed();
}

// The mutations of a real output.
const QStringList numberReplacements{QStringLiteral("nan"),        QStringLiteral("inf"),
                                     QStringLiteral("-1"),         QStringLiteral("2147483647"),
                                     QStringLiteral("9223372036854775808"), QStringLiteral("1e309")};

QStringList mutationNames()
{
    // These names are also the instructions that mutated() takes apart, so the wording, the spaces
    // and the fractions have to match what it expects.
    QStringList names{QStringLiteral("unchanged"), QStringLiteral("cut at 1/7"), QStringLiteral("cut at 1/3"),
                      QStringLiteral("cut at 1/2"), QStringLiteral("cut at 5/6")};
    for (const QString &number : numberReplacements)
        names << QStringLiteral("numbers -> ") + number;
    names << QStringLiteral("numbers -> all of them in turn") << QStringLiteral("lines doubled")
          << QStringLiteral("lines reversed") << QStringLiteral("control bytes");
    return names;
}

// Turns a mutation name into the changed text. The tests run from the most specific name to the
// least, and whatever matches none of them falls through to the control bytes at the end.
QString mutated(const QString &text, const QString &mutation)
{
    // Matches digits with an optional fraction but no sign, wherever they stand. With "nan" as the
    // replacement, "320x240" becomes "nanxnan", "h264" becomes "hnan", "00:00:02.00" becomes
    // "nan:nan:nan" and "-5" becomes "-nan".
    static const QRegularExpression number(QStringLiteral("\\d+(?:\\.\\d+)?"));
    if (mutation == QLatin1String("unchanged"))
        return text;
    if (mutation.startsWith(QLatin1String("cut at "))) {
        // "cut at " is 7 characters long, so "cut at 5/6" leaves "5/6", which splits into 5 and 6.
        const QStringList fraction = mutation.mid(7).split(QLatin1Char('/'));
        // Multiplies before it divides, to keep the fraction, and does so in 64 bits so that the
        // product of a long text cannot overflow int. 1000 characters cut at 5/6 give 5000 / 6 =
        // 833.
        return text.left(int(qint64(text.size()) * fraction.at(0).toInt() / fraction.at(1).toInt()));
    }
    // Has to come before the test for the prefix "numbers -> ", which this name also starts with;
    // otherwise each number would be replaced by the words "all of them in turn".
    if (mutation == QLatin1String("numbers -> all of them in turn")) {
        QString result;
        int last = 0;
        int turn = 0;
        QRegularExpressionMatchIterator matches = number.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // Copies the text between the previous number and this one, then puts the next
            // replacement in place of the number. "W320 H240" becomes "Wnan Hinf", and after six
            // numbers the replacements start again with "nan".
            result += text.midRef(last, match.capturedStart() - last);
            result += numberReplacements.at(turn++ % numberReplacements.size());
            last = match.capturedEnd();
        }
        // Adds what follows the last number. For a text without numbers the position is still 0,
        // so the whole text comes back unchanged.
        return result + text.midRef(last);
    }
    // The prefix is 11 characters long, and what follows it is the replacement itself. replace()
    // changes the string it is called on, so it works on a copy.
    if (mutation.startsWith(QLatin1String("numbers -> ")))
        return QString(text).replace(number, mutation.mid(11));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (mutation == QLatin1String("lines doubled")) {
        QStringList doubled;
        // Each copy directly follows its line: "a", "b" becomes "a", "a", "b", "b". A parser that
        // counts or adds up per line meets everything twice, with the order kept.
        for (const QString &line : lines)
            doubled << line << line;
        return doubled.join(QLatin1Char('\n'));
    }
    if (mutation == QLatin1String("lines reversed")) {
        // Puts details ahead of the headings they belong to, so a parser meets values before the
        // section or track that should hold them.
        std::reverse(lines.begin(), lines.end());
        return lines.join(QLatin1Char('\n'));
    }
    // Control bytes within and between the lines.
    QStringList dirty;
    // The line is split in its middle, so "abcd" becomes "ab", the control characters with an
    // escape sequence and a NUL, then "cd". The NUL is added as a QChar and is an ordinary
    // character of the string, so the text goes on after it. A line of control characters alone
    // follows each original line.
    for (const QString &line : lines)
        dirty << line.left(line.size() / 2) + QStringLiteral("\x01\x1b[K") + QChar(0) + line.mid(line.size() / 2)
              << QStringLiteral("\x7f\r\x08\x0c");
    return dirty.join(QLatin1Char('\n'));
}

// Keys whose values the program reads as numbers.
const QStringList numericKeys{QStringLiteral("video_width"),      QStringLiteral("video_height"),
                              QStringLiteral("video_fps"),        QStringLiteral("video_length"),
                              QStringLiteral("video_framecount"), QStringLiteral("audio_length"),
                              QStringLiteral("container_length"), QStringLiteral("audio_count"),
                              QStringLiteral("Chapter count"),    QStringLiteral("Subtitle count")};

// The numeric values that are set but are no finite number ("nan", "inf",
// "1e309"); an empty value is no value.
QStringList unusableNumbers(const Analyser &analyser)
{
    QStringList unusable;
    for (const QString &key : numericKeys) {
        // A value that was not set comes back empty, like one that is blank once trimmed, and
        // neither is held against the run.
        const QString text = analyser.value(key).trimmed();
        if (text.isEmpty())
            continue;
        bool ok = false;
        const double number = text.toDouble(&ok);
        // "nan" and "inf" convert successfully and are caught as not finite. A text such as "nan
        // kb/s" does not convert, so the second branch searches it for the words. Other texts that
        // are no plain number, such as "25 fps", are not listed.
        if (ok && !std::isfinite(number))
            unusable << key + QStringLiteral(" = ") + text;
        else if (!ok && (text.contains(QLatin1String("nan"), Qt::CaseInsensitive)
                         || text.contains(QLatin1String("inf"), Qt::CaseInsensitive)))
            unusable << key + QStringLiteral(" = ") + text;
    }
    return unusable;
}

// Waits for a run's finished(); then lets every event queued so far run, so
// that a second finished() of the run would show. (The analysers queue all
// process events and release the process before they finish.)
int endings(QSignalSpy &finished)
{
    // An analysis may already have finished within start(). Waiting then would look for a second
    // signal and use up the whole timeout, so it waits only while nothing has arrived. A run that
    // does not end in time gives 0, which the callers' comparison with 1 rejects.
    if (finished.isEmpty())
        finished.wait(TestTimeouts::ms(30000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return finished.count();
}

} // namespace

class TestParserHardening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void garbageOutputFailsTheRunFakeTool_data();
    void garbageOutputFailsTheRunFakeTool();
    void damagedFileForRealTools_data();
    void damagedFileForRealTools();
    void mutatedRealOutputs_data();
    void mutatedRealOutputs();
    void craftedValues_data();
    void craftedValues();
    void y4mHeaders_data();
    void y4mHeaders();
    void keyFrameLinesFakeTool_data();
    void keyFrameLinesFakeTool();
    void mkvinfoProgressOfHugeBlocksFakeTool();

private:
    // A real output as the analysis cache keeps it, and the cache key under
    // which the analyser looks for it.
    struct Base
    {
        QString key;
        QString text; // the channel the parser reads: standard output, or standard error where that is empty
        // The whole entry with both channels, so that feed() can exchange the channel the parser
        // reads and leave the other as the tool left it.
        CachedToolOutput output;
    };
    // Runs the analyser of the subject on the clip with a fresh cache and
    // keeps what it cached.
    Base cachedRun(const QString &subject);
    // Feeds text to the subject's analyser through the cache: the analysis
    // runs within start() and no tool starts. The finished() signals so far,
    // also after the queued events have run.
    int feed(Analyser &analyser, const QString &subject, const QString &text);
    // What a run left that is no usable number: the numeric values, and for
    // mkvinfo its duration and end-time maps.
    static QStringList unusableResults(const Analyser &analyser);

    // Holds the inputs the tests write and is removed with the test object. Some tests only build
    // a path in it without creating the file.
    QTemporaryDir m_work;
    // The real clip. The bases are recorded on it and feed() starts the analysers on it again,
    // because the cache keys belong to this input.
    QString m_clip;
    QHash<QString, QString> m_tools; // program -> path of the real tool
    // Filled once under the names used in Subject::base and only read afterwards, also by
    // craftedValues_data().
    QHash<QString, Base> m_bases;
};

void TestParserHardening::initTestCase()
{
    loadResources();
    QVERIFY(m_work.isValid());
    m_clip = TestMedia::mkvClip();
    QVERIFY(!m_clip.isEmpty());
    // All five tools are required. QtTest runs no test function after a failed initTestCase(), so
    // a missing tool also stops the tests that use a fake one; the message names the program.
    for (const char *program : {"ffmpeg", "mediainfo", "mkvmerge", "mkvinfo", "mplayer"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(program));
        QVERIFY2(!path.isEmpty(), program);
        m_tools.insert(QLatin1String(program), path);
    }

    // The real outputs on the clip, each under the cache key its analyser
    // looks for. ffmpeg's runs are never cached; its key is its call, the
    // same for its video, audio and mapping modes.
    const QString ffmpegCall = FFmpegCallGenerator::analyserCall(m_clip, 0, m_tools.value(QStringLiteral("ffmpeg")));
    // Modes 0, 1 and 3 are those makeAnalyser() sets. One base with one key serves all three, so a
    // call that came to depend on the mode would leave feed() with an entry the analyser does not
    // look for.
    QCOMPARE(FFmpegCallGenerator::analyserCall(m_clip, 1, m_tools.value(QStringLiteral("ffmpeg"))), ffmpegCall);
    QCOMPARE(FFmpegCallGenerator::analyserCall(m_clip, 3, m_tools.value(QStringLiteral("ffmpeg"))), ffmpegCall);
    // Runs the very command that serves as the key, so that report and key belong together.
    const CommandText::Command command = CommandText::parse(ffmpegCall);
    // ffmpeg reports on standard error, mkvmerge on standard output.
    const QString ffmpegReport = toolOutput(command.program, command.arguments);
    // Standard output is left empty on purpose: feed() takes that as the sign to put its text on
    // standard error, where ffmpeg reports.
    m_bases.insert(QStringLiteral("ffmpeg report"), {ffmpegCall, ffmpegReport, CachedToolOutput{QString(), ffmpegReport}});
    // The video run stands for the audio and chapter modes as well, which name the same base.
    m_bases.insert(QStringLiteral("mediainfo report"), cachedRun(QStringLiteral("mediainfo video")));
    m_bases.insert(QStringLiteral("mediainfo interlacing"), cachedRun(QStringLiteral("mediainfo interlacing")));
    m_bases.insert(QStringLiteral("mediainfo subtitles"), cachedRun(QStringLiteral("mediainfo subtitles")));
    const Base json = cachedRun(QStringLiteral("mkvmerge json"));
    m_bases.insert(QStringLiteral("mkvmerge json"), json);
    // The older text identification, as "mkvmerge --identify" still prints it.
    const QString identification =
        toolOutput(m_tools.value(QStringLiteral("mkvmerge")), {QStringLiteral("--identify"), m_clip});
    // Stored under the key of the JSON run, so the analyser finds the older text where it looks
    // for its identification. The text is placed on standard output, which is therefore the
    // channel feed() exchanges.
    m_bases.insert(QStringLiteral("mkvmerge text"),
                   {json.key, identification, CachedToolOutput{identification, QString()}});
    m_bases.insert(QStringLiteral("mkvinfo listing"), cachedRun(QStringLiteral("mkvinfo")));
    m_bases.insert(QStringLiteral("mplayer identify"), cachedRun(QStringLiteral("mplayer video")));
    // cachedRun() and toolOutput() report trouble by an empty result only; here it becomes a
    // failure that names the base. The minimum length also keeps the mutations usable: with at
    // least 11 characters, the cut at 1/7 still leaves 11 / 7 = 1 character, and feed() refuses an
    // empty text.
    for (auto it = m_bases.cbegin(); it != m_bases.cend(); ++it)
        QVERIFY2(!it->key.isEmpty() && it->text.trimmed().size() > 10, qPrintable(it.key()));
    // Confirms that this really is the text form. Anything else would let the "mkvmerge text" rows
    // pass without exercising the reader they are meant for.
    QVERIFY(m_bases.value(QStringLiteral("mkvmerge text")).text.contains(QLatin1String("Track ID 0:")));
}

int TestParserHardening::feed(Analyser &analyser, const QString &name, const QString &text)
{
    const Subject *subject = subjectNamed(name);
    const Base base = subject ? m_bases.value(QLatin1String(subject->base)) : Base();
    // An unknown subject has an empty base, so this return also keeps the null pointer from being
    // used below. -1 can never equal the count of 1 that the tests ask for.
    if (base.key.isEmpty() || text.isEmpty())
        return -1;
    // A copy, so the base stays as recorded for the next row. The text then goes to the channel
    // that was in use: standard error for the ffmpeg report, standard output for the mkvmerge
    // identification.
    CachedToolOutput output = base.output;
    (base.output.standardOutput.isEmpty() ? output.standardError : output.standardOutput) = text;
    AnalysisCache cache{{base.key, output}};
    // The path matters although nothing is started: ffmpeg's key is its call, and initTestCase()
    // built that call with this same path.
    analyser.setToolPath(QLatin1String(subject->toolKey), m_tools.value(QLatin1String(subject->program)));
    analyser.setCache(&cache);
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(m_clip);
    // Counted before any event runs. An answer from the cache has finished by now; 0 means the
    // analyser did not find the entry, and the result is -1 even if the run ends later.
    const int withinStart = finished.count();
    QCoreApplication::processEvents();
    // The cache is a local variable while the caller goes on using the analyser, so the pointer is
    // taken back before the cache goes away.
    analyser.setCache(nullptr);
    // A finished() that the queued events bring on top of the first makes this 2, which the tests
    // reject as well.
    return withinStart == 1 ? finished.count() : -1;
}

QStringList TestParserHardening::unusableResults(const Analyser &analyser)
{
    QStringList unusable = unusableNumbers(analyser);
    // The cast gives null for the other analysers, which are judged by their numeric values alone.
    // mkvinfo keeps its times per track in maps of doubles that value() does not cover.
    if (const auto *mkvinfo = qobject_cast<const MkvInfoAnalyser *>(&analyser)) {
        const auto check = [&unusable](const QMap<int, double> &map, const QString &what) {
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                if (!std::isfinite(it.value()))
                    unusable << QStringLiteral("%1 of track %2 = %3").arg(what).arg(it.key()).arg(it.value());
            }
        };
        check(mkvinfo->trackDurations(), QStringLiteral("duration"));
        check(mkvinfo->trackEndTimes(), QStringLiteral("end"));
    }
    return unusable;
}

TestParserHardening::Base TestParserHardening::cachedRun(const QString &name)
{
    const Subject *subject = subjectNamed(name);
    if (!subject)
        return Base();
    std::unique_ptr<Analyser> analyser = makeAnalyser(name);
    AnalysisCache cache;
    analyser->setToolPath(QLatin1String(subject->toolKey), m_tools.value(QLatin1String(subject->program)));
    analyser->setCache(&cache);
    QSignalSpy finished(analyser.get(), &Analyser::finished);
    analyser->start(m_clip);
    // The cache started empty, so exactly one entry proves that this run stored its output and
    // leaves no doubt which key is meant. A failed or unfinished run, or one that cached nothing,
    // gives an empty Base that initTestCase() reports.
    if (endings(finished) != 1 || analyser->runFailed() || cache.size() != 1)
        return Base();
    // Refers into the local cache; the Base below copies the key and the output before the cache
    // is destroyed.
    const CachedToolOutput &output = cache.constBegin().value();
    return Base{cache.constBegin().key(),
                output.standardOutput.isEmpty() ? output.standardError : output.standardOutput, output};
}

// ---------------------------------------------------------------- no answer

void TestParserHardening::garbageOutputFailsTheRunFakeTool_data()
{
    QTest::addColumn<QString>("subject");
    // The script the fake tool follows in place of the real program.
    QTest::addColumn<QString>("scenario");
    // One mode per way of reading the output (ffmpeg's video, audio and
    // mapping modes read the same report, so do MediaInfo's report modes).
    for (const char *name : {"ffmpeg video", "ffmpeg mapping", "mediainfo video", "mediainfo interlacing",
                             "mediainfo subtitles", "mkvmerge json", "mkvinfo", "mplayer video", "mplayer audio ids",
                             "clipmeter", "tsMuxeR"})
        QTest::newRow(qPrintable(QLatin1String(name) + QStringLiteral(": random bytes")))
            << QString::fromLatin1(name) << QStringLiteral("garbage 3000\n");
    // Readable text instead of bytes: the second line carries a number and a "nan", so a parser
    // that picks up any number it meets would have something to take.
    for (const char *name : {"ffmpeg audio", "mediainfo audio", "mkvmerge json", "mplayer audio"})
        QTest::newRow(qPrintable(QLatin1String(name) + QStringLiteral(": prose")))
            << QString::fromLatin1(name)
            << QStringLiteral("out Hello, this is not what you asked for.\nerr 42 is the answer: nan\n");
}

void TestParserHardening::garbageOutputFailsTheRunFakeTool()
{
    QFETCH(QString, subject);
    QFETCH(QString, scenario);
    const Subject *known = subjectNamed(subject);
    // "clipmeter" and "tsMuxeR" are not in the subject table; for them the subject itself is both
    // the setting and the program name.
    const QString key = known ? QLatin1String(known->toolKey) : subject;
    const QString program = known ? QLatin1String(known->program) : subject;
    FakeTool tool(program, scenario);
    VERIFY_FAKE_TOOL(tool);
    // The 64 bytes are no media data; the answer under test comes from the scenario. The program
    // is part of the file name, and the full path is what the error message is searched for below.
    const QString input = writeFile(m_work, QStringLiteral("input of %1.mkv").arg(program), QByteArray(64, 'x'));
    QVERIFY(!input.isEmpty());

    std::unique_ptr<Analyser> analyser = makeAnalyser(subject);
    AnalysisCache cache;
    analyser->setToolPath(key, tool.path());
    analyser->setCache(&cache);
    // Created before start(), like the spy, because the analysis may report and finish within that
    // call.
    const MessageRecorder messages;
    QSignalSpy finished(analyser.get(), &Analyser::finished);
    analyser->start(input);
    QCOMPARE(endings(finished), 1);
    // One start and no more: garbage must not make the analyser try the tool again.
    QCOMPARE(tool.invocations().size(), 1);
    QVERIFY2(analyser->runFailed(), qPrintable(subject + QStringLiteral(" took garbage for an answer")));
    // A stored answer would be served to the next analysis of the same file without running the
    // tool, so a refused output must not get into the cache.
    QVERIFY(cache.isEmpty());
    // The reason names the tool; the one error reported names the input too.
    const QString reason = analyser->failureReason();
    // Compared without regard to case, as a message may write "MediaInfo" where the program is
    // "mediainfo".
    QVERIFY2(reason.contains(program, Qt::CaseInsensitive), qPrintable(reason));
    // Exactly one error may mention the input. Zero would hide the failure from the user, and two
    // would report it twice.
    QCOMPARE(messages.containing(ERROR, input).size(), 1);
    QVERIFY(messages.containing(ERROR, input).first().contains(reason));
}

// A file of random bytes and a clip cut short, for the real tools: every run
// ends once; random bytes are no analysis (MediaInfo describes them as a file
// of unknown format, which leaves too little data).
void TestParserHardening::damagedFileForRealTools_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("damage");
    // One subject for each of the five real tools. The row name is also the failure message's
    // context, so it carries both tool and damage.
    for (const char *subject : {"ffmpeg video", "mediainfo video", "mkvmerge json", "mkvinfo", "mplayer video"})
        QTest::newRow(qPrintable(QStringLiteral("%1: random bytes").arg(QLatin1String(subject))))
            << QString::fromLatin1(subject) << QStringLiteral("random bytes");
    // A clip cut short is read in part; ffmpeg and mkvinfo describe what
    // they found (the mutated outputs below cover the other parsers).
    for (const char *subject : {"ffmpeg video", "mkvinfo"})
        QTest::newRow(qPrintable(QStringLiteral("%1: clip cut short").arg(QLatin1String(subject))))
            << QString::fromLatin1(subject) << QStringLiteral("clip cut short");
}

void TestParserHardening::damagedFileForRealTools()
{
    QFETCH(QString, subject);
    QFETCH(QString, damage);
    QByteArray content;
    if (damage == QLatin1String("random bytes")) {
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        QRandomGenerator random(20261217);
        // 64 * 1024 gives 65536 bytes.
        content.resize(64 * 1024);
        for (char &byte : content)
            byte = char(random.bounded(256));
    } else {
        QFile clip(m_clip);
        QVERIFY(clip.open(QIODevice::ReadOnly));
        content = clip.readAll();
        // Keeps the first third, so the start of the file, with its headers, survives and the data
        // breaks off: 300000 bytes become 100000.
        content.truncate(content.size() / 3);
    }
    const QString input = writeFile(m_work, damage + QStringLiteral(".mkv"), content);
    QVERIFY(!input.isEmpty());

    const Subject *known = subjectNamed(subject);
    QVERIFY(known);
    std::unique_ptr<Analyser> analyser = makeAnalyser(subject);
    AnalysisCache cache;
    analyser->setToolPath(QLatin1String(known->toolKey), m_tools.value(QLatin1String(known->program)));
    analyser->setCache(&cache);
    QSignalSpy finished(analyser.get(), &Analyser::finished);
    analyser->start(input);
    QCOMPARE(endings(finished), 1);
    QVERIFY2(unusableNumbers(*analyser).isEmpty(), qPrintable(unusableNumbers(*analyser).join(QLatin1String(", "))));
    // Checked in one direction only. A run that succeeded need not have stored anything, since
    // ffmpeg's runs are never cached.
    if (analyser->runFailed())
        QVERIFY(cache.isEmpty());
    if (damage == QLatin1String("random bytes")) {
        // Null for the other analysers, so only MediaInfo may pass without a failed run, and then
        // it must say that the data are too few.
        auto *mediaInfo = qobject_cast<MediaInfoAnalyser *>(analyser.get());
        QVERIFY2(analyser->runFailed() || (mediaInfo && mediaInfo->notEnoughData()),
                 qPrintable(subject + QStringLiteral(" took random bytes for a media file")));
        // Holds for both outcomes: no picture width may have been made out of random bytes, even
        // where the run did not fail.
        QCOMPARE(analyser->value(QStringLiteral("video_width")), QString());
    }
}

// ------------------------------------------------------- mutated real output

void TestParserHardening::mutatedRealOutputs_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("mutation");
    for (const Subject &subject : subjects) {
        for (const QString &mutation : mutationNames())
            QTest::newRow(qPrintable(QLatin1String(subject.name) + QStringLiteral(": ") + mutation))
                << QString::fromLatin1(subject.name) << mutation;
    }
}

void TestParserHardening::mutatedRealOutputs()
{
    QFETCH(QString, subject);
    QFETCH(QString, mutation);
    const Subject *known = subjectNamed(subject);
    QVERIFY(known);
    // Always starts from the recorded text, so the mutations do not build on one another and each
    // row can be run alone.
    const QString text = mutated(m_bases.value(QLatin1String(known->base)).text, mutation);
    std::unique_ptr<Analyser> analyser = makeAnalyser(subject);
    QCOMPARE(feed(*analyser, subject, text), 1);
    // A mutated output may be refused or accepted. What counts is that the run ended once and left
    // no value that is not finite.
    QVERIFY2(unusableResults(*analyser).isEmpty(), qPrintable(unusableResults(*analyser).join(QLatin1String(", "))));
    if (mutation == QLatin1String("unchanged")) {
        // The real output itself is read as the real run reads it.
        QVERIFY2(!analyser->runFailed(), qPrintable(analyser->failureReason()));
        // Picks the video subjects of ffmpeg, MediaInfo and mplayer; "mplayer video ids" ends
        // differently. 320 is the width of the real clip, so this also proves that feed() reaches
        // the parser.
        if (subject.endsWith(QLatin1String(" video")))
            QCOMPARE(analyser->value(QStringLiteral("video_width")), QStringLiteral("320"));
    }
}

// ------------------------------------------------------------ crafted values

void TestParserHardening::craftedValues_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("output");
    // Values that must come out so; an empty one must stay unset. The
    // mkvmerge analyser's default audio track is given as "defaultAudioTrack".
    QTest::addColumn<Values>("expected");

    // %1 is the duration, %2 the picture size, %3 the rate, which occurs twice, and %4 the
    // sampling rate. arg() with several strings fills them in one pass, so both places of %3 get
    // the same text.
    const QString report = QStringLiteral(
        "Input #0, matroska,webm, from 'clip.mkv':\n"
        "  Duration: %1, start: 0.000000, bitrate: 302 kb/s\n"
        "  Stream #0:0: Video: h264 (High), yuv420p(progressive), %2 [SAR 1:1 DAR 4:3], %3 fps, %3 tbr, 1k tbn "
        "(default)\n"
        "  Stream #0:1(eng): Audio: aac (LC), %4 Hz, stereo, fltp (default)\n"
        "At least one output file must be specified");
    const QString clipTime = QStringLiteral("00:00:02.00");
    // "-25" and "0" are numbers but no frame rates, so they are treated like "nan". A bad rate
    // costs only the rate and the frame count; the width from the same line must still be read.
    for (const char *rate : {"nan", "inf", "-inf", "1e309", "-25", "0"})
        QTest::newRow(qPrintable(QStringLiteral("ffmpeg: %1 fps").arg(QLatin1String(rate))))
            << "ffmpeg video" << report.arg(clipTime, QStringLiteral("320x240"), QLatin1String(rate), "48000")
            << Values{{"video_fps", ""}, {"video_framecount", ""}, {"video_width", "320"}};
    // With the rate taken as 25, the clip time of 2 seconds gives 2 * 25 = 50 frames.
    QTest::newRow("ffmpeg: 1e300 fps is taken for 25")
        << "ffmpeg video" << report.arg(clipTime, QStringLiteral("320x240"), QStringLiteral("1e300"), "48000")
        << Values{{"video_fps", "25"}, {"video_framecount", "50"}};
    // 20 hours are 72000 seconds, times 1000 gives 72000000 frames: large, but within int, so it
    // must come out exactly.
    QTest::newRow("ffmpeg: 1000 fps for 20 hours")
        << "ffmpeg video" << report.arg("20:00:00.00", QStringLiteral("320x240"), QStringLiteral("1000"), "48000")
        << Values{{"video_fps", "1000"}, {"video_framecount", "72000000"}};
    // An unreadable duration counts as length 0, and no frame count is derived from it. The rate
    // is unaffected.
    QTest::newRow("ffmpeg: durations that are no time")
        << "ffmpeg video" << report.arg("nan", QStringLiteral("320x240"), QStringLiteral("25"), "48000")
        << Values{{"video_fps", "25"}, {"video_length", "0"}, {"video_framecount", ""}};
    // 1e309 is beyond the largest double, about 1.8e308. The sides are 2^32 + 1, which would turn
    // into 1 if they were cut to 32 bits.
    QTest::newRow("ffmpeg: 1e309 seconds")
        << "ffmpeg video" << report.arg("1e309", QStringLiteral("4294967297x4294967297"), QStringLiteral("25"), "nan")
        << Values{{"video_length", "0"}, {"video_framecount", ""}};
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds. The track must be
    // counted although its rate cannot be used.
    QTest::newRow("ffmpeg audio: huge rate")
        << "ffmpeg audio"
        << report.arg(clipTime, QStringLiteral("320x240"), QStringLiteral("25"), "9223372036854775808")
        << Values{{"audio_count", "1"}};

    // Each track asks to be the default, but none has an id that can be used, so the result stays
    // at -1, no track. The next row shows why 2147483647 is already too large although it fits
    // into int.
    QTest::newRow("mkvmerge text: ids beyond int")
        << "mkvmerge text"
        << "File 'clip.mkv': container: Matroska\n"
           "Track ID 2147483647: audio (A_AC3) [default_track:1 forced_track:1]\n"
           "Track ID 9223372036854775808: audio (A_AC3) [default_track:1]\n"
           "Track ID -1: audio (A_AC3) [default_track:1]\n"
           "Track ID nan: audio (A_AC3) [default_track:1]\n"
           "Attachment ID 2147483647: type 'font/ttf', size 1e309 bytes, file name 'a.ttf'"
        << Values{{"defaultAudioTrack", "-1"}};
    // The analyser gives the id plus one: 2147483646 becomes 2147483647, the largest int. With one
    // id more, the addition itself would overflow.
    QTest::newRow("mkvmerge text: largest id that fits")
        << "mkvmerge text"
        << "File 'clip.mkv': container: Matroska\nTrack ID 2147483646: audio (A_AC3) [default_track:1]"
        << Values{{"defaultAudioTrack", "2147483647"}};
    // A JSON number may be larger than int, negative or a fraction, and none of these is an id. As
    // in the text form, no default track may result.
    QTest::newRow("mkvmerge json: ids beyond int")
        << "mkvmerge json"
        << R"({"container": {"recognized": true, "supported": true, "type": "Matroska"},
              "tracks": [{"id": 2147483647, "type": "audio", "properties": {"default_track": true}},
                         {"id": 1e300, "type": "audio", "properties": {"default_track": true}},
                         {"id": -1, "type": "audio", "properties": {"default_track": true}},
                         {"id": 1.5, "type": "audio", "properties": {"default_track": true}}],
              "attachments": [{"id": 1e300, "content_type": "font/ttf", "file_name": "a.ttf", "size": 1e300}]})"
        << Values{{"defaultAudioTrack", "-1"}};

    // MediaInfo's report on the clip with the values of its numeric fields
    // replaced.
    static const QRegularExpression numericField(
        QStringLiteral("^((?:Frame count|Frame rate|Duration|Width|Height|Bit rate|Sampling rate|Channel\\(s\\)|"
                       "Delay|Stream size|Proportion of this stream)\\s*:).*$"),
        QRegularExpression::MultilineOption);
    // Available here because QtTest calls initTestCase() before any data function.
    const QString mediaInfoReport = m_bases.value(QStringLiteral("mediainfo report")).text;
    for (const char *value : {"nan", "inf", "1e309", "9223372036854775808", "-1", "99999999999999999999:00:00.000",
                              "2147483647 h 2147483647 min", "0"}) {
        // The captured part is the field's name up to the colon, so only the value changes: "Width
        // : 320 pixels" becomes "Width : nan". All listed fields get the same value at once.
        const QString crafted
            = QString(mediaInfoReport).replace(numericField, QStringLiteral("\\1 ") + QLatin1String(value));
        // No values are expected for these rows. They demand that the run succeeds and leaves no
        // number that is not finite.
        for (const char *subject : {"mediainfo video", "mediainfo audio"}) {
            const QString row = QStringLiteral("%1: fields of %2").arg(QLatin1String(subject), QLatin1String(value));
            QTest::newRow(qPrintable(row)) << QString::fromLatin1(subject) << crafted << Values();
        }
    }

    // 400 digits exceed the range of a double, which ends at 309 digits. They are used both for
    // the hours and for the fraction of a second.
    const QString nines = QString(400, QLatin1Char('9'));
    // Two blocks of 2147483647 frames on track 1 add up to 4294967294, more than int holds, and
    // track 2 also gets a negative count. The blocks come in both spellings, "Simple block" with a
    // timestamp and "SimpleBlock" with a timecode, so both ways of reading them meet the extremes.
    QTest::newRow("mkvinfo: huge frame counts and times")
        << "mkvinfo"
        << "+ EBML head\n+ Segment: size 1\n|+ Tracks\n| + Track\n"
           "|  + Track number: 2147483647 (track ID for mkvmerge & mkvextract: 2147483647)\n"
           "|  + Codec ID: V_MPEG4/ISO/AVC\n|  + Default duration: nanms\n"
           "| + Track\n|  + Track number: 1 (track ID for mkvmerge & mkvextract: 0)\n"
           "|  + Codec ID: V_MPEG4/ISO/AVC\n|  + Default duration: 1e309ms\n"
           "|  + Track number: 2 (track ID for mkvmerge & mkvextract: 1)\n|  + Codec ID: A_AAC\n"
           "|  + Default duration: 00:00:00.000000001\n|+ Cluster\n"
           "| + Simple block: key, track number 1, 2147483647 frame(s), timestamp 00:00:00.000000000\n"
           "| + Simple block: key, track number 1, 2147483647 frame(s), timestamp 00:00:00.000000000\n"
           "| + Simple block: key, track number 2, 2147483647 frame(s), timestamp "
               + nines + ":59:59." + nines + "\n"
           "| + Block group\n|  + Block: track number 2, -2147483648 frame(s), timestamp 00:00:01.000000000\n"
           "|  + Block duration: 1e309ms\n"
           "| + SimpleBlock (key, track number 1, 2147483647 frame(s), timecode 1e309s = 00:00:00.000)\n"
           "| + Block (track number 2, 2147483647 frame(s), timecode nans = 00:00:00.000)\n"
        << Values();

    const QString identify = QStringLiteral("ID_VIDEO_ID=0\nID_DEMUXER=mkv\n");
    // Here a bad length stays unset, while the ffmpeg rows above expect "0" for it. The expected
    // values are thus particular to each analyser.
    QTest::newRow("mplayer: rate and length that are no numbers")
        << "mplayer video" << identify + "ID_VIDEO_FPS=inf\nID_LENGTH=nan\nID_VIDEO_WIDTH=4294967297"
        << Values{{"video_fps", ""}, {"video_length", ""}, {"video_framecount", ""}};
    // 1e300 is a finite length, but multiplied by 25 it fits no integer. The count must stop at
    // 9223372036854775807, the largest signed 64-bit value; converting the double directly would
    // be undefined.
    QTest::newRow("mplayer: length beyond any count")
        << "mplayer video" << identify + "ID_VIDEO_FPS=25.000\nID_LENGTH=1e300"
        << Values{{"video_fps", "25.000"}, {"video_framecount", "9223372036854775807"}};
    QTest::newRow("mplayer: 1e309 length")
        << "mplayer video" << identify + "ID_VIDEO_FPS=25.000\nID_LENGTH=1e309" << Values{{"video_length", ""}};
    // The status lines end in carriage returns, as a line that is rewritten in place does. 1e308
    // is still finite, but two of them added, or 1e308 divided by 1e-308, are not.
    QTest::newRow("mplayer: odd status lines")
        << "mplayer video"
        << identify + "A: nan V: nan A-V: 1e308 ct: 1e308  1/  1 ??% ??% ??,?% 0 0\r"
                      "A:   1.0 V:   1.0 A-V: inf ct: -inf  2/  2\r"
                      "A:   1.0 V:   1.0 A-V: 9223372036854775808 ct: 9223372036854775808  3/  3\n"
                      "Movie-Aspect is 1e308/1e-308 - prescaling\nID_VIDEO_BITRATE=9223372036854775808"
        << Values();
    // 2147483648 is one more than int holds. The track with id 0 is still counted once, and the
    // infinite length stays unset.
    QTest::newRow("mplayer audio: numbers beyond any field")
        << "mplayer audio"
        << "ID_AUDIO_ID=0\nID_AUDIO_FORMAT=9223372036854775808\nID_AUDIO_BITRATE=9223372036854775808\n"
           "ID_AUDIO_RATE=nan\nID_AUDIO_NCH=2147483648\nID_LENGTH=inf\nAUDIO: 48000 Hz, 2 ch (ratio: 0->1e309)"
        << Values{{"audio_length", ""}, {"audio_count", "1"}};
}

void TestParserHardening::craftedValues()
{
    QFETCH(QString, subject);
    QFETCH(QString, output);
    QFETCH(Values, expected);
    std::unique_ptr<Analyser> analyser = makeAnalyser(subject);
    QCOMPARE(feed(*analyser, subject, output), 1);
    // Unlike the mutated outputs, these texts have the form of a real answer, so the run must
    // succeed and only the odd numbers in them may be dropped.
    QVERIFY2(!analyser->runFailed(), qPrintable(analyser->failureReason()));
    QVERIFY2(unusableResults(*analyser).isEmpty(), qPrintable(unusableResults(*analyser).join(QLatin1String(", "))));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QString actual = analyser->value(it.key());
        // This is not a key of value() but the result of a getter. The cast gives null for other
        // analysers, so the name may be used only in rows with an mkvmerge subject.
        if (it.key() == QLatin1String("defaultAudioTrack"))
            actual = QString::number(qobject_cast<MkvAnalyser *>(analyser.get())->defaultAudioTrack());
        QVERIFY2(actual == it.value(), qPrintable(it.key() + QStringLiteral(": ") + actual));
    }
}

// A YUV4MPEG2 stream header with crafted sizes and rates: a picture size that
// is no whole number within 1..32768 fails the run, a rate that is none
// counts 0.
void TestParserHardening::y4mHeaders_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("fails");
    // Looked at only where the header is accepted; the failing rows leave it empty.
    QTest::addColumn<QString>("fps");
    // 4294967297 is 2^32 + 1 and would pass as a side of 1 if it were cut to 32 bits.
    QTest::newRow("sides beyond 32 bits") << QByteArray("W4294967297 H4294967297 F25:1") << true << "";
    QTest::newRow("negative sides") << QByteArray("W-1 H-1 F25:1") << true << "";
    QTest::newRow("zero sides") << QByteArray("W0 H0 F25:1") << true << "";
    QTest::newRow("side beyond 64 bits") << QByteArray("W9223372036854775808 H2 F25:1") << true << "";
    QTest::newRow("side no number") << QByteArray("Wnan H2 F25:1") << true << "";
    QTest::newRow("no size") << QByteArray("F25:1") << true << "";
    // One above the limit of 32768, the counterpart of the accepted row that follows.
    QTest::newRow("side just too large") << QByteArray("W32769 H2 F25:1") << true << "";
    // Three planes of 32768 * 32768 samples with 2 bytes each make 6442450944 bytes per frame,
    // which needs 64-bit arithmetic. The file is far smaller than one such frame, so the expected
    // frame count is 0.
    QTest::newRow("largest picture, deepest layout") << QByteArray("W32768 H32768 F25:1 C444p16") << false << "25";
    // Dividing 0 by 0 would give nan; the rate must count as 0 instead.
    QTest::newRow("zero rate") << QByteArray("W2 H2 F0:0") << false << "0";
    // Both terms may use the full unsigned 32-bit range. The expected text has six significant
    // digits, so 4294967295 reads 4.29497e+09.
    QTest::newRow("rate of the largest terms") << QByteArray("W2 H2 F4294967295:1") << false << "4.29497e+09";
    QTest::newRow("tiny rate") << QByteArray("W2 H2 F1:4294967295") << false << "2.32831e-10";
    QTest::newRow("rate term beyond 32 bits") << QByteArray("W2 H2 F99999999999999999999:1") << false << "0";
    QTest::newRow("negative rate") << QByteArray("W2 H2 F-25:1") << false << "0";
    QTest::newRow("plain nan rate") << QByteArray("W2 H2 Fnan") << false << "0";
    QTest::newRow("plain 1e309 rate") << QByteArray("W2 H2 F1e309") << false << "0";
    QTest::newRow("plain inf rate") << QByteArray("W2 H2 Finf") << false << "0";
}

void TestParserHardening::y4mHeaders()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, fails);
    QFETCH(QString, fps);
    // Two frames of a 2x2 4:2:0 picture follow; they only count where the
    // header says that size.
    const QByteArray frame = QByteArray("FRAME\n") + QByteArray(6, '\x80');
    // A header with its own layout, such as " C444p16", keeps it; the others get 4:2:0, the layout
    // the two frames are made for. Each frame has 6 bytes: 4 for brightness and 1 for each colour
    // plane.
    const QByteArray chroma = header.contains(" C") ? QByteArray() : QByteArray(" C420jpeg");
    const QString path = writeFile(m_work, QStringLiteral("crafted.y4m"),
                                   QByteArray("YUV4MPEG2 ") + header + chroma + "\n" + frame + frame);
    QVERIFY(!path.isEmpty());
    RawAnalyser analyser;
    QSignalSpy finished(&analyser, &Analyser::finished);
    const MessageRecorder messages;
    analyser.start(path);
    // The frame count comes from a worker thread; a refused header ends at once.
    QVERIFY(!finished.isEmpty() || finished.wait(TestTimeouts::ms(10000)));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(analyser.runFailed(), fails);
    QVERIFY2(unusableNumbers(analyser).isEmpty(), qPrintable(unusableNumbers(analyser).join(QLatin1String(", "))));
    if (fails) {
        // A refused header must leave no width behind, not even the one it was refused for, and
        // must be reported once.
        QCOMPARE(analyser.value(QStringLiteral("video_width")), QString());
        QCOMPARE(messages.containing(ERROR, path).size(), 1);
        return;
    }
    QCOMPARE(analyser.value(QStringLiteral("video_fps")), fps);
    const qint64 frames = analyser.value(QStringLiteral("video_framecount")).toLongLong();
    // The accepted rows that start with "W2 " describe pictures of 2x2, for which both frames are
    // complete. The only other accepted row is the largest picture, which finds no whole frame.
    QCOMPARE(frames, header.startsWith("W2 ") ? 2 : 0);
}

// Key-frame listings whose frame numbers are no numbers, or beyond int: such
// records add no key frame and the progress stays within 0..100.
void TestParserHardening::keyFrameLinesFakeTool_data()
{
    // Chooses the tool and the way of listing: ffmpeg's select records for false, mplayer's
    // markers for true.
    QTest::addColumn<bool>("dvd");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("keyFrames");
    QString select;
    // Seven of the eight records carry no usable frame number; 2147483648 is one more than int
    // holds. Only "3.000000" counts, as frame 3, and it comes last, so the extractor must still be
    // reading after all the bad ones.
    for (const char *number : {"nan", "inf", "-inf", "1e309", "2147483648", "-5", "9223372036854775808", "3.000000"})
        select += QStringLiteral("err [Parsed_select_0 @ 0x55d0c0] n:%1 pts:0 t:0 key:1 pict_type:I\n")
                      .arg(QLatin1String(number));
    QTest::newRow("ffmpeg select records") << false << select << QStringList{QStringLiteral("3")};
    QString markers;
    // A marker line "I!" is followed by the status line that carries its position, and arg() puts
    // the number into all three places of it. Only the pair added after the loop is expected to
    // yield a key frame.
    for (const char *number : {"nan", "2147483648", "-3", "9223372036854775808", "1e309"})
        markers += QStringLiteral("out I!\nout V: %1 %1/ %1 25% 42% 0.0% 0 0\n").arg(QLatin1String(number));
    markers += QStringLiteral("out I!\nout V:   0.4  10/ 10 25% 42% 0.0% 0 0\n");
    QTest::newRow("mplayer markers") << true << markers << QStringList{QStringLiteral("0")};
}

void TestParserHardening::keyFrameLinesFakeTool()
{
    QFETCH(bool, dvd);
    QFETCH(QString, scenario);
    QFETCH(QStringList, keyFrames);
    FakeTool tool(dvd ? QStringLiteral("mplayer") : QStringLiteral("ffmpeg"), scenario);
    VERIFY_FAKE_TOOL(tool);
    KeyFrameInputModel main;
    GlobalDataModel global;
    main.setValue(QStringLiteral("DVDSupport"), dvd);
    main.setValue(QStringLiteral("input"), m_work.path());
    // The extractor takes the tool's path from the global model, under the program's name, and not
    // through setToolPath() as the analysers do.
    global.setValue(dvd ? QStringLiteral("mplayer") : QStringLiteral("ffmpeg"), tool.path());
    KeyFrameExtractor extractor(nullptr, &main, &global);
    QSignalSpy finished(&extractor, &KeyFrameExtractor::finished);
    // The dispatcher is one shared instance, so the spy has to be in place before the analysis
    // starts to see its first report.
    QSignalSpy progress(ProgressDispatcher::instance(),
                        QOverload<double, const QString &>::of(&ProgressDispatcher::progressSignal));
    extractor.analyse(m_work.filePath(QStringLiteral("clip.mkv")), QStringLiteral("1"), 1);
    QCOMPARE(waitForFinished(finished, TestTimeouts::ms(20000)), 1);
    QCOMPARE(finished.first().at(0).toStringList(), keyFrames);
    // The loop also passes when no progress was reported; only values outside the range are an
    // error here.
    for (const QList<QVariant> &report : qAsConst(progress)) {
        const double percent = report.at(0).toDouble();
        QVERIFY2(percent >= 0 && percent <= 100, qPrintable(QString::number(percent)));
    }
}

// mkvinfo's blocks drive the progress while it prints; frame counts near the
// limit of int neither overflow the counter nor push the progress past 100%.
void TestParserHardening::mkvinfoProgressOfHugeBlocksFakeTool()
{
    QString listing = QStringLiteral("+ EBML head\n+ Segment: size 1\n|+ Cluster\n");
    // Four blocks of 2147483647 frames make 8589934588, while int holds only a single one of them.
    // The loop counter supplies the seconds of the timestamps, so these rise from 0 to 3.
    for (int i = 0; i < 4; ++i)
        listing += QStringLiteral("| + Simple block: key, track number 1, 2147483647 frame(s), timestamp 00:00:0%1.0\n")
                       .arg(i);
    FakeTool tool(QStringLiteral("mkvinfo"), printedLines(listing));
    VERIFY_FAKE_TOOL(tool);
    MkvInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("mkvinfo"), tool.path());
    analyser.setTrackNumber(QStringLiteral("1"));
    // With 50 frames expected, the first block alone is about 42949672 times the whole stream, so
    // the percentage has to be limited from the first report on.
    analyser.setFrameCount(50);
    QSignalSpy progress(ProgressDispatcher::instance(),
                        QOverload<double, const QString &>::of(&ProgressDispatcher::progressSignal));
    QSignalSpy finished(&analyser, &Analyser::finished);
    // The path is only a name: the test writes no such file, and the fake tool prints its listing
    // regardless.
    analyser.start(m_work.filePath(QStringLiteral("huge.mkv")));
    QCOMPARE(waitForFinished(finished, TestTimeouts::ms(20000)), 1);
    QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));
    // Without this the loop below would prove nothing, because it also passes on an empty list.
    QVERIFY(!progress.isEmpty());
    for (const QList<QVariant> &report : qAsConst(progress)) {
        const double percent = report.at(0).toDouble();
        // The lower limit matters as much as the upper one: a counter that wrapped around would
        // show up as a negative percentage.
        QVERIFY2(percent >= 0 && percent <= 100, qPrintable(QString::number(percent)));
    }
    QVERIFY2(unusableResults(analyser).isEmpty(), qPrintable(unusableResults(analyser).join(QLatin1String(", "))));
}

// Creates a QCoreApplication, so the tests get the event loop that processes and queued signals
// need without requiring a display.
QTEST_GUILESS_MAIN(TestParserHardening)
#include "tst_parserhardening.moc"
