#include "support/EndToEndFixture.h"
#include "support/ConversionRun.h"
#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// What an unattended run of the real program makes of choices it can't
// follow as given: settings values it can't read are named once with the
// value used instead, an input named twice gives one job, and a video
// encoder the settings name but the system lacks fails the run with that
// reason instead of encoding with another one.
namespace {

QString clip()
{
    return TestMedia::makeClip(
        QStringLiteral("startupchoices.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=160x96:rate=25:duration=1"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:sample_rate=48000:duration=1"), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"),
         QStringLiteral("aac")});
}

struct ChoicesRun
{
    bool ended = false;
    int exitCode = -1;
    QByteArray console;
};

// "Vidrax -autoAdd addStart -- <inputs>" in dir, with its settings below
// dir/config, waited for until it closes itself. On a search path of the
// test's own the program checks its tools itself, else it takes them from
// the saved tool information.
ChoicesRun runProgram(const QTemporaryDir &dir, const QStringList &inputs, const QString &path = QString())
{
    ChoicesRun run;
    if (path.isEmpty())
        KnownTools::copyInto(dir.filePath(QStringLiteral("config")));
    QProcess program;
    ProgramRun::prepare(program, dir.filePath(QStringLiteral("config")), dir.path());
    if (!path.isEmpty()) {
        QProcessEnvironment environment = program.processEnvironment();
        environment.insert(QStringLiteral("PATH"), path);
        program.setProcessEnvironment(environment);
    }
    program.start(ProgramRun::programPath(),
                  QStringList{QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--")} + inputs);
    if (!program.waitForStarted(TestTimeouts::ms(10000)))
        return run;
    run.ended = ProgramRun::endsWithin(program, 120000, &run.exitCode);
    run.console = program.readAll();
    return run;
}

bool prepareFolders(const QTemporaryDir &dir, const QStringList &settings)
{
    const QString output = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    return dir.isValid() && QDir().mkpath(output) && QDir().mkpath(temp)
           && ConversionRun::writeDefaults(dir.filePath(QStringLiteral("config/Vidrax")),
                                           ConversionRun::runSettings(output, temp) + settings);
}

} // namespace

class TestStartupChoices : public EndToEndFixture
{
    Q_OBJECT

public:
    TestStartupChoices() : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"}) {}

private slots:
    void initTestCase();
    void unreadableValuesAndARepeatedInputAreNamed();
    void missingEncoderFailsTheUnattendedRun();
};

void TestStartupChoices::initTestCase()
{
    if (!prepare())
        return;
    QVERIFY(!clip().isEmpty());
}

// A settings value the program can't read ("banana" for a switch, "exe" for
// a container) is named with the value used instead, and an input given twice
// makes one job: the user learns what was not taken as written.
void TestStartupChoices::unreadableValuesAndARepeatedInputAreNamed()
{
    QTemporaryDir dir;
    QVERIFY(prepareFolders(dir, {QStringLiteral("GlobalDataModel/keepIntermediate=banana"),
                                 QStringLiteral("GlobalDataModel/defaultContainer=exe"),
                                 QStringLiteral("MainTabModel/videoHandling=x264"),
                                 QStringLiteral("MainTabModel/audioHandling=passthrough all"),
                                 QStringLiteral("x264Model/encodingTyp=constant rate factor (1-pass)")}));
    const QString input = dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(QFile::copy(clip(), input));
    // The same file twice, once through a path that names it otherwise.
    const QString sameAgain = dir.filePath(QStringLiteral("out/../clip.mkv"));
    const ChoicesRun run = runProgram(dir, {input, sameAgain});
    QVERIFY2(run.ended, run.console.constData());
    QCOMPARE(run.exitCode, 0);

    const QByteArray settings = QFile::encodeName(dir.filePath(QStringLiteral("config/Vidrax/GlobalDataModelDefaults.xml")));
    const QList<QByteArray> named{
        settings + ": the value \"banana\" of keepIntermediate can't be read; the built-in value \"false\" is used.",
        settings + ": the value \"exe\" of defaultContainer can't be read; the built-in value \"mp4\" is used.",
        "was given more than once; it is one input and gives one job."};
    for (const QByteArray &line : named)
        QVERIFY2(ProgramRun::countOutsideRunSummary(run.console, line) == 1, run.console.constData());

    // One job, one result: the built-in container, the whole clip, and no
    // intermediate file kept.
    const QStringList results = QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files);
    QCOMPARE(results, QStringList{QStringLiteral("clip.mp4")});
    const QJsonObject probe = TestMedia::probe(dir.filePath(QStringLiteral("out/clip.mp4")));
    QVERIFY(probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString().contains(
        QLatin1String("mp4")));
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("audio")).size(), 1);
    QVERIFY2(qAbs(ConversionRun::formatDuration(probe) - 1.0) < 0.1,
             qPrintable(QString::number(ConversionRun::formatDuration(probe))));
    QDirIterator left(dir.filePath(QStringLiteral("temp")), QDir::Files, QDirIterator::Subdirectories);
    QVERIFY2(!left.hasNext(), qPrintable(left.hasNext() ? left.next() : QString()));
}

// An unattended run whose video handling names a missing encoder fails with
// that reason rather than quietly encoding with another one.
void TestStartupChoices::missingEncoderFailsTheUnattendedRun()
{
    // Every program of the system's folder except x264.
    QTemporaryDir dir;
    QVERIFY(prepareFolders(dir, {QStringLiteral("MainTabModel/videoHandling=x264")}));
    const QString tools = dir.filePath(QStringLiteral("tools"));
    QVERIFY(QDir().mkpath(tools));
    const QFileInfo x264(QStandardPaths::findExecutable(QStringLiteral("x264")));
    for (const QFileInfo &program : QDir(x264.absolutePath()).entryInfoList(QDir::Files)) {
        if (program.fileName() != x264.fileName() && program.isExecutable())
            QVERIFY(QFile::link(program.absoluteFilePath(), QDir(tools).filePath(program.fileName())));
    }
    const QString input = dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(QFile::copy(clip(), input));

    const ChoicesRun run = runProgram(dir, {input}, tools);
    QVERIFY2(run.ended, run.console.constData());
    QCOMPARE(run.exitCode, 1);
    const QByteArray reason = "the video handling \"x264\" needs x264, which is not installed";
    QVERIFY2(run.console.contains("No job for " + QFile::encodeName(input) + ": " + reason), run.console.constData());
    QVERIFY2(ProgramRun::countOutsideRunSummary(run.console, reason) == 1, run.console.constData());
    QVERIFY2(!run.console.contains("Xvid"), run.console.constData());
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestStartupChoices)
#include "tst_startupchoices.moc"
