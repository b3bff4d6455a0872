// Version detection: the version rules on tool output, the version calls
// (fixed argument lists, absolute programs), and the probe runs with real
// Debian tools and with the fake tool for the tools Debian lacks, including
// tools that hang, crash or print nothing.

#include "ToolTestSupport.h"
#include "support/TestTimeouts.h"
#include "app/tools/GetToolVersions.h"
#include "app/tools/ToolOutputRules.h"
#include "support/FakeTool.h"
#include "support/TestNeeds.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Bundles a checker with the two tables it works on. The checker keeps a pointer to the path
// table, so tests can fill paths after construction, and a Run must not be moved, as the pointer
// would stay with the old object. The tables are declared first and therefore outlive the checker.
struct Run
{
    QHash<QString, QString> paths;
    QHash<QString, QString> versions;
    std::unique_ptr<GetToolVersions> checker;

    // Just the paths are handed over here. The version table follows through setKnownToolVersions,
    // whose second argument decides whether a run starts.
    Run()
        : checker(new GetToolVersions(nullptr, &paths))
    {
    }
};

} // namespace

// Tests version detection in layers. The rule tests give text to analyseToolOutput and the call
// tests look at argument lists, both without a process. The process tests then send one tool
// through checkSingle, or a whole path table through setKnownToolVersions, and watch the signals,
// the version table and the fake tool's record of its invocations. An empty version and "0" mean
// different things throughout: empty stands for no version found, while "0" is stored as a result
// so that the tool is not asked again.
class TestToolVersions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void versionRules_data();
    void versionRules();
    void versionCallArguments_data();
    void versionCallArguments();

    void realToolVersion_data();
    void realToolVersion();

    void fakeToolVersionThroughProcess_data();
    void fakeToolVersionThroughProcess();
    void fakeToolFaultsAreRetriedOnceThenUnusable_data();
    void fakeToolFaultsAreRetriedOnceThenUnusable();
    void fakeToolSilentDelaycutIsVersionZero();
    void fakeToolHangingRunDoesNotBlockTheCaller();
    void unusablePathsAreReportedWithoutStarting_data();
    void unusablePathsAreReportedWithoutStarting();
    void fakeToolPathWithQuotesStaysOneArgument();

    void emptyTableFinishesAtOnce();
    void knownVersionsStartNothing();
    void toolsWithoutVersionAreNeverStarted();
    void unknownToolIsReported();
    void fakeToolSingleCheckDuringRunTakesOver();
    void fakeToolStoppedCheckerStoresNothing();

private:
    // Shared by all tests, so one that looks for a text clears it first if an earlier test could
    // have left the same text.
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestToolVersions::initTestCase()
{
    m_messages.reset(new MessageRecorder);
    // If this fails, Qt Test runs none of the test functions, which spares a row of follow-up
    // failures from the fake tools.
    QVERIFY(!FakeTool::binaryPath().isEmpty());
}

// An empty expected version means that the output holds no banner the rule accepts. Those rows
// matter as much as the others, because an empty result is what leads to a second attempt.
void TestToolVersions::versionRules_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("version");

    // The revision is the third part of the old form, 0.142.2431, and the number after the r in
    // the newer form, r2431. Both must give 2431.
    QTest::newRow("x264 old banner") << "x264" << "x264 0.142.2431 ac76440" << "2431";
    QTest::newRow("x264 core banner") << "x264" << "x264 core:142 r2431 ac76440" << "2431";
    QTest::newRow("x264 Debian") << "x264" << "x264 core:164 r3095 baee400\nSyntax: x264 [options]" << "3095";
    // The ffmpeg banner counts when a line stands before it. The same text gives 2.1.1 as the
    // second line and nothing as the only line.
    QTest::newRow("ffmpeg banner as line 2") << "ffmpeg" << "configuration:\nffmpeg version 2.1.1" << "2.1.1";
    QTest::newRow("ffmpeg banner only line") << "ffmpeg" << "ffmpeg version 2.1.1" << "";
    QTest::newRow("ffmpeg Debian buildconf")
        << "ffmpeg"
        << "\n  configuration:\n    --prefix=/usr\n    --enable-gpl\nffmpeg version 5.1.9-0+deb12u1 Copyright (c) "
           "2000-2026 the FFmpeg developers\n  built with gcc 12 (Debian 12.2.0-14+deb12u1)"
        << "5.1.9-0+deb12u1";
    // The leading "SVN-r" is dropped, leaving 36498-4.8.1, whereas the Debian form below keeps its
    // word and becomes UNKNOWN-12.
    QTest::newRow("mplayer svn") << "mplayer" << "MPlayer SVN-r36498-4.8.1 (gcc)" << "36498-4.8.1";
    QTest::newRow("mplayer Debian") << "mplayer" << "MPlayer UNKNOWN-12 (C) 2000-2023 MPlayer Team\nCPU: x"
                                    << "UNKNOWN-12";
    // On its first run the program reports its new configuration file ahead of the banner, so the
    // rule cannot rely on the first line.
    QTest::newRow("mplayer first run notice")
        << "mplayer" << "Creating config file: /root/.mplayer/config\nMPlayer UNKNOWN-12 (C) 2000-2023 MPlayer Team"
        << "UNKNOWN-12";
    QTest::newRow("mencoder Debian") << "mencoder" << "MEncoder UNKNOWN-12 (C) 2000-2023 MPlayer Team\n" << "UNKNOWN-12";
    QTest::newRow("mencoder no banner") << "mencoder" << "something else" << "";
    QTest::newRow("mkvmerge old") << "mkvmerge" << "mkvmerge v6.5.0 (build 1)" << "6.5.0";
    QTest::newRow("mkvinfo Debian") << "mkvinfo" << "mkvinfo v74.0.0 ('You Oughta Know') 64-bit" << "74.0.0";
    // The full stop that ends the banner stays in the result, giving "2.6.11.", while the other
    // banner has a blank after the number and gives "2.6.12".
    QTest::newRow("tsMuxeR Network Optix") << "tsMuxeR" << "Network Optix tsMuxeR.  Version 2.6.11." << "2.6.11.";
    QTest::newRow("tsMuxeR SmartLabs") << "tsMuxeR" << "SmartLabs tsMuxeR.  Version 2.6.12 http://www.smlabs.net"
                                       << "2.6.12";
    // The first dot stays and the second is removed, so 5.1.2 becomes 5.12. The same banner with a
    // second line behind it gives no version.
    QTest::newRow("bdsup2sub one line") << "bdsup2sub++" << "BDSup2Sub 5.1.2" << "5.12";
    QTest::newRow("bdsup2sub two lines") << "bdsup2sub++" << "BDSup2Sub 5.1.2\nsecond" << "";
    // The first line carries no number. The version comes from the library line below it, without
    // its leading v.
    QTest::newRow("MediaInfo one line") << "MediaInfo" << "MediaInfo Command line," << "";
    QTest::newRow("MediaInfo Debian") << "MediaInfo" << "MediaInfo Command line, \r\nMediaInfoLib - v23.04\r\n"
                                      << "23.04";
    // Blank output counts as version 0 for delaycut, whereas the same text from sox in the next
    // row gives none. fakeToolSilentDelaycutIsVersionZero shows the effect on the retry.
    QTest::newRow("delaycut blank output") << "delaycut" << "  \n \n " << "0";
    QTest::newRow("sox blank output") << "sox" << "  \n \n " << "";
    QTest::newRow("sox Debian") << "sox" << "sox:      SoX v14.4.2" << "14.4.2";
    QTest::newRow("lame Debian") << "lame" << "LAME 64bits version 3.100 (http://lame.sf.net)\n\nusage: lame"
                                 << "3.100";
    QTest::newRow("oggenc vorbis-tools") << "oggenc" << "oggenc from vorbis-tools 1.4.2\n by the Xiph.Org Foundation"
                                         << "1.4.2";
    QTest::newRow("oggenc old") << "oggenc" << "OggEnc v2.87 (libvorbis 1.3.3)" << "2.87";
    QTest::newRow("opusenc Debian") << "opusenc" << "opusenc opus-tools 0.2 (using libopus 1.3.1)" << "0.2";
    // The log prefix in front is skipped, and the part after the plus sign belongs to the version.
    QTest::newRow("x265 on stderr") << "x265"
                                    << "x265 [info]: HEVC encoder version 3.5+1-f0c1022b6\nx265 [info]: build info"
                                    << "3.5+1-f0c1022b6";
    // Two encoder lines carry the same number, and the result holds it once. The usage text of the
    // next row has no such line, which is why the call asks for the help.
    QTest::newRow("vpxenc help") << "vpxenc"
                                 << "Usage: vpxenc <options> -o dst_filename src_filename \n\nIncluded encoders:\n\n"
                                    "    vp8    - WebM Project VP8 Encoder v1.12.0 \n"
                                    "    vp9    - WebM Project VP9 Encoder v1.12.0 (default)"
                                 << "1.12.0";
    QTest::newRow("vpxenc usage only") << "vpxenc"
                                       << "Usage: vpxenc <options> -o dst_filename src_filename \n"
                                          "Use --help to see the full list of options."
                                       << "";
    // The flac program may stand in for FLACCL, so its banner is read under the flaccl key. The
    // row after it covers the hash form, where the version ends at the comma.
    QTest::newRow("flac as flaccl") << "flaccl"
                                    << "=====\nflac - Command-line FLAC encoder/decoder version 1.4.2\nCopyright"
                                    << "1.4.2";
    QTest::newRow("flaccl hash form") << "flaccl" << "FLACCL#2.1.6, something" << "2.1.6";
    QTest::newRow("faac") << "faac" << "Freeware Advanced Audio Coder\nFAAC 1.28\n\nUsage" << "1.28";
    QTest::newRow("fhgaacenc") << "fhgaacenc" << "fhgaacenc version 20120624 by tmkk" << "20120624";
    QTest::newRow("MP4Box") << "MP4Box" << "MP4Box - GPAC version 0.5.1-DEV-rev4065" << "0.5.1-DEV-rev4065";
    QTest::newRow("mp4fpsmod") << "mp4fpsmod" << "mp4fpsmod 0.22" << "0.22";
    QTest::newRow("telxcc") << "telxcc" << "telxcc - TELeteXt Closed Captions decoder\nVersion 2.5.1 (Built on x)"
                            << "2.5.1";
    // Here the number follows the program name after a hyphen, with no word such as version to
    // search for.
    QTest::newRow("dcaenc") << "dcaenc" << "dcaenc-2 usage" << "2";
    QTest::newRow("fdkaac") << "fdkaac" << "fdkaac 0.6.2" << "0.6.2";
    QTest::newRow("Kvazaar") << "Kvazaar" << "usage\n*** Kvazaar HEVC Encoder v. 0.2.4 ***" << "0.2.4";
    // The number sits inside a frame of asterisks, and the blanks behind it must not end up in the
    // result.
    QTest::newRow("neroAacEnc package block")
        << "neroAacEnc"
        << "*************************************************************\n*  Nero AAC Encoder\n"
           "*  Package version:    1.5.4.0  \n*************"
        << "1.5.4.0";
    QTest::newRow("qaac") << "qaac" << "qaac 2.41" << "2.41";
    // The key differs from the name in the banner. The letter in 0.8f is kept and the comma after
    // it is not.
    QTest::newRow("vStrip") << "vStripFree" << "vStrip version 0.8f, by maven" << "0.8f";
    QTest::newRow("FLVExtractCL") << "FLVExtractCL" << "FLV Extract CL v1.6.4" << "1.6.4";
    // The closing bracket directly behind the number must be left out.
    QTest::newRow("DivX265") << "DivX265" << "DivX 265/HEVC Encoder (version 1.3.2.3)" << "1.3.2.3";
    QTest::newRow("lsdvd") << "lsdvd" << "lsdvd 0.17 - GPL Copyright" << "0.17";
}

void TestToolVersions::versionRules()
{
    QFETCH(QString, tool);
    QFETCH(QString, output);
    QFETCH(QString, version);
    // Just the version is compared here; the capabilities found in the same output are tested with
    // the tool table.
    QCOMPARE(analyseToolOutput(tool, output).version, version);
}

void TestToolVersions::versionCallArguments_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("arguments");

    // Without the help switch the program prints a usage text that the version rule finds nothing
    // in.
    QTest::newRow("vpxenc asks for help") << "vpxenc" << "/usr/bin/vpxenc" << QStringList{"--help"};
    // An empty list is a real call: the program is started without arguments and prints its
    // banner.
    QTest::newRow("lame without") << "lame" << "/usr/bin/lame" << QStringList{};
    QTest::newRow("x265") << "x265" << "/usr/bin/x265" << QStringList{"--version"};
    QTest::newRow("oggenc") << "oggenc" << "/usr/bin/oggenc" << QStringList{"-h"};
    QTest::newRow("mplayer") << "mplayer" << "/usr/bin/mplayer"
                             << QStringList{"-v", "br://", "-bluray-device", "Testing"};
    QTest::newRow("mencoder") << "mencoder" << "/usr/bin/mencoder" << QStringList{"-oac", "help"};
    QTest::newRow("delaycut") << "delaycut" << "/opt/delaycut" << QStringList{"-console", "-version"};
    // The suffix is written in capitals on purpose of the check: a jar must be recognised whatever
    // the case, and it takes --version where the binary in the next row takes -h.
    QTest::newRow("bdsup2sub jar") << "bdsup2sub++" << "/opt/BDSup2Sub.JAR" << QStringList{"--version"};
    QTest::newRow("bdsup2sub binary") << "bdsup2sub++" << "/opt/bdsup2sub++" << QStringList{"-h"};
}

void TestToolVersions::versionCallArguments()
{
    QFETCH(QString, tool);
    QFETCH(QString, path);
    QFETCH(QStringList, arguments);
    const VersionCall call = versionCallFor(tool, path);
    // Checked before the arguments, because an empty list alone would not tell a call without
    // arguments from no call at all.
    QVERIFY(call.known);
    QCOMPARE(call.arguments, arguments);
}

// The patterns are tied to the releases that Debian ships and have to change when the test system
// moves to another one. Most pin just the leading numbers, so small updates do not disturb them.
void TestToolVersions::realToolVersion_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("ffmpeg") << "ffmpeg" << "ffmpeg" << "^5\\.1\\.";
    QTest::newRow("x264") << "x264" << "x264" << "^\\d+$";
    QTest::newRow("x265") << "x265" << "x265" << "^3\\.5";
    QTest::newRow("vpxenc") << "vpxenc" << "vpxenc" << "^1\\.12\\.";
    QTest::newRow("mkvmerge") << "mkvmerge" << "mkvmerge" << "^74\\.";
    QTest::newRow("mkvextract") << "mkvextract" << "mkvextract" << "^74\\.";
    QTest::newRow("mkvinfo") << "mkvinfo" << "mkvinfo" << "^74\\.";
    // Key and program name are separate columns because they can differ, here in case and in the
    // last row entirely, where flac serves as flaccl.
    QTest::newRow("MediaInfo") << "MediaInfo" << "mediainfo" << "^23\\.04";
    QTest::newRow("mplayer") << "mplayer" << "mplayer" << "^UNKNOWN-12$";
    QTest::newRow("mencoder") << "mencoder" << "mencoder" << "^UNKNOWN-12$";
    QTest::newRow("sox") << "sox" << "sox" << "^14\\.4";
    QTest::newRow("lame") << "lame" << "lame" << "^3\\.100$";
    QTest::newRow("oggenc") << "oggenc" << "oggenc" << "^1\\.4";
    QTest::newRow("opusenc") << "opusenc" << "opusenc" << "^0\\.2$";
    QTest::newRow("flac as flaccl") << "flaccl" << "flac" << "^1\\.4";
}

void TestToolVersions::realToolVersion()
{
    QFETCH(QString, tool);
    QFETCH(QString, program);
    QFETCH(QString, pattern);
    REQUIRE_TOOLS(program);
    const QString path = systemTool(program);

    Run run;
    // With false the version table is merely handed over, so the single check below is the one
    // thing running. Tests that pass true get a run over the whole path table.
    run.checker->setKnownToolVersions(&run.versions, false);
    QSignalSpy updates(run.checker.get(), &GetToolVersions::versionUpdate);
    run.checker->checkSingle(tool, path, true);
    // Looks at the count first, so that an update sent during the call is not waited for a second
    // time.
    QVERIFY(updates.count() == 1 || updates.wait(TestTimeouts::ms(20000)));
    QCOMPARE(updates.count(), 1);
    QCOMPARE(updates.at(0).at(0).toString(), tool);
    // The signal carries tool, version and path in this order. The path lets a receiver tell which
    // program the version belongs to.
    QCOMPARE(updates.at(0).at(2).toString(), path);
    const QString version = updates.at(0).at(1).toString();
    QVERIFY2(QRegularExpression(pattern).match(version).hasMatch(), qPrintable(version));
    // The result must arrive twice, in the signal and in the table given to the checker.
    QCOMPARE(run.versions.value(tool), version);
}

// A scenario is a small script for the fake tool: out and err write a line to standard output or
// standard error, and exit sets the exit code. The arguments column holds what the process is
// expected to receive.
void TestToolVersions::fakeToolVersionThroughProcess_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("version");

    // The exit code 1 does not spoil the version: several tools end that way when called without a
    // job, so the output decides.
    QTest::newRow("tsMuxeR") << "tsMuxeR" << "out Network Optix tsMuxeR.  Version 2.6.11. www.networkoptix.com\nexit 1\n"
                             << QStringList{} << "2.6.11.";
    // The banner comes on standard error, so the checker has to read both channels.
    QTest::newRow("MP4Box on stderr") << "MP4Box" << "err MP4Box - GPAC version 0.5.1-DEV\n" << QStringList{"-version"}
                                      << "0.5.1-DEV";
    QTest::newRow("neroAacEnc") << "neroAacEnc"
                                << "err *********\nerr *  Package version:    1.5.4.0\nexit 1\n" << QStringList{}
                                << "1.5.4.0";
    // The second dot is dropped, turning 1.4.3 into 1.43, in the same way as for bdsup2sub++.
    QTest::newRow("delaycut") << "delaycut" << "out delaycut 1.4.3\n" << QStringList{"-console", "-version"}
                              << "1.43";
    QTest::newRow("telxcc") << "telxcc" << "out telxcc - decoder\nout Version 2.5.1 (Built)\n" << QStringList{"-h"}
                            << "2.5.1";
    QTest::newRow("Kvazaar") << "Kvazaar" << "err Kvazaar HEVC Encoder v. 0.4.1\nexit 1\n" << QStringList{}
                             << "0.4.1";
    QTest::newRow("DivX265") << "DivX265" << "out DivX 265/HEVC Encoder (version 1.4.0.4)\n" << QStringList{"-h"}
                             << "1.4.0.4";
    QTest::newRow("fdkaac") << "fdkaac" << "out fdkaac 1.0.0\n" << QStringList{} << "1.0.0";
    // Text behind the NUL byte must not be joined to the number, so the result is 0.25 without the
    // junk.
    QTest::newRow("output after a NUL byte is ignored") << "mp4fpsmod" << "outraw mp4fpsmod 0.25\\x00junk\n"
                                                        << QStringList{} << "0.25";
}

void TestToolVersions::fakeToolVersionThroughProcess()
{
    QFETCH(QString, tool);
    QFETCH(QString, scenario);
    QFETCH(QStringList, arguments);
    QFETCH(QString, version);
    FakeTool fake(tool, scenario);
    VERIFY_FAKE_TOOL(fake);

    Run run;
    run.checker->setKnownToolVersions(&run.versions, false);
    QSignalSpy updates(run.checker.get(), &GetToolVersions::versionUpdate);
    run.checker->checkSingle(tool, fake.path(), true);
    // No look at the count is needed here, because the answer of a started process arrives through
    // the event loop, which runs inside wait.
    QVERIFY(updates.wait(TestTimeouts::ms(10000)));
    QCOMPARE(updates.at(0).at(1).toString(), version);
    // A usable answer ends the check after one start; a second invocation would mean a needless
    // retry.
    QCOMPARE(fake.invocations().size(), 1);
    QCOMPARE(fake.invocations().at(0).arguments, arguments);
}

// The trace column is the text that must show up in the messages for this kind of failure, so the
// causes stay distinguishable although all end in version 0.
void TestToolVersions::fakeToolFaultsAreRetriedOnceThenUnusable_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("trace");

    QTest::newRow("hangs") << "hang\n" << " -> no answer in time";
    // A readable banner comes before the crash, yet the expected result is still 0: output of a
    // crashed run is not used.
    QTest::newRow("crashes") << "out tsMuxeR.  Version 1.0\ncrash SEGV\n" << " exit status: crashed";
    QTest::newRow("prints nothing, exit 0") << "exit 0\n" << " exitCode: 0";
    // Differs from the row above in the exit code alone. With nothing printed, the code changes
    // the trace but not the outcome.
    QTest::newRow("prints nothing, exit 3") << "exit 3\n" << " exitCode: 3";
}

// The first failed attempt leads to one restart, and the second settles the tool as "0". The test
// pins the number of starts, the messages on the way and the single update at the end.
void TestToolVersions::fakeToolFaultsAreRetriedOnceThenUnusable()
{
    QFETCH(QString, scenario);
    QFETCH(QString, trace);
    FakeTool fake(QStringLiteral("tsMuxeR"), scenario);
    VERIFY_FAKE_TOOL(fake);

    Run run;
    // Short only where the tool hangs, so that a slow start elsewhere is no time-out.
    run.checker->setProbeTimeout(TestTimeouts::ms(scenario.startsWith(QLatin1String("hang")) ? 300 : 10000));
    run.checker->setKnownToolVersions(&run.versions, false);
    QSignalSpy updates(run.checker.get(), &GetToolVersions::versionUpdate);
    m_messages->clear();
    run.checker->checkSingle(QStringLiteral("tsMuxeR"), fake.path(), true);
    // For the hanging tool the two attempts take about twice the 300 passed as time-out, so 600
    // against the 10000 allowed here.
    QVERIFY(updates.wait(TestTimeouts::ms(10000)));
    QCOMPARE(updates.count(), 1);
    // "0": no usable version, recorded so that it is not asked again.
    QCOMPARE(updates.at(0).at(1).toString(), QStringLiteral("0"));
    QCOMPARE(run.versions.value(QStringLiteral("tsMuxeR")), QStringLiteral("0"));
    // The first start and exactly one retry.
    QCOMPARE(fake.invocations().size(), 2);
    QVERIFY(m_messages->contains(ERROR, QStringLiteral("GetTool Versions got an empty output for tsMuxeR")));
    QVERIFY(m_messages->contains(INFO, QStringLiteral("Restarting check of: tsMuxeR")));
    QVERIFY2(m_messages->contains(INFO | PROCESSING, trace), qPrintable(trace));
    // Keeps the event loop running for a moment, so that a second update arriving late would be
    // counted below.
    QTest::qWait(50);
    QCOMPARE(updates.count(), 1);
}

// Silence is a valid answer from this one tool, because its rule turns blank output into 0. The
// result equals that of a failed tsMuxeR, but it is reached without a retry.
void TestToolVersions::fakeToolSilentDelaycutIsVersionZero()
{
    FakeTool fake(QStringLiteral("delaycut"), QStringLiteral("exit 0\n"));
    VERIFY_FAKE_TOOL(fake);
    Run run;
    run.checker->setKnownToolVersions(&run.versions, false);
    QSignalSpy updates(run.checker.get(), &GetToolVersions::versionUpdate);
    run.checker->checkSingle(QStringLiteral("delaycut"), fake.path(), true);
    QVERIFY(updates.wait(TestTimeouts::ms(10000)));
    QCOMPARE(updates.at(0).at(1).toString(), QStringLiteral("0"));
    // One start only, against two for a silent tsMuxeR.
    QCOMPARE(fake.invocations().size(), 1);
}

// Puts three kinds of failure and one good tool into the same run, to show that the caller gets
// control back at once and that the good tool's result is kept.
void TestToolVersions::fakeToolHangingRunDoesNotBlockTheCaller()
{
    QTemporaryDir folder;
    FakeTool hanging(QStringLiteral("tsMuxeR"), QStringLiteral("hang\n"), folder.path());
    FakeTool crashing(QStringLiteral("MP4Box"), QStringLiteral("crash ABRT\n"), folder.path());
    FakeTool silent(QStringLiteral("neroAacEnc"), QStringLiteral("exit 0\n"), folder.path());
    FakeTool good(QStringLiteral("fdkaac"), QStringLiteral("out fdkaac 1.0.0\n"), folder.path());
    VERIFY_FAKE_TOOL(hanging);
    VERIFY_FAKE_TOOL(crashing);
    VERIFY_FAKE_TOOL(silent);
    VERIFY_FAKE_TOOL(good);

    Run run;
    // The fifth entry has an empty path. It must neither be started nor leave an entry in the
    // version table.
    run.paths = {{"tsMuxeR", hanging.path()}, {"MP4Box", crashing.path()}, {"neroAacEnc", silent.path()},
                 {"fdkaac", good.path()}, {"x264", QString()}};
    run.checker->setProbeTimeout(TestTimeouts::ms(1500));
    // More than the four tools to start, so none of them has to wait for a free place and all are
    // under way when the call returns.
    run.checker->setMaxParallelProbes(8);
    QSignalSpy finished(run.checker.get(), &GetToolVersions::toolVersionsUpdated);
    QSignalSpy started(run.checker.get(), &GetToolVersions::probeStarted);
    QElapsedTimer timer;
    timer.start();
    run.checker->setKnownToolVersions(&run.versions, true);
    // The calls run in the background; the caller is back before any time-out.
    QVERIFY(timer.elapsed() < TestTimeouts::ms(1500));
    QCOMPARE(finished.count(), 0);
    // Four of the five entries were started; x264 without a path was not.
    QCOMPARE(started.count(), 4);
    QVERIFY(finished.wait(TestTimeouts::ms(10000)));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(run.versions.value("fdkaac"), QStringLiteral("1.0.0"));
    QCOMPARE(run.versions.value("tsMuxeR"), QStringLiteral("0"));
    QCOMPARE(run.versions.value("MP4Box"), QStringLiteral("0"));
    QCOMPARE(run.versions.value("neroAacEnc"), QStringLiteral("0"));
    // Asks for the key itself, since value() would give an empty string both for a missing entry
    // and for an empty one.
    QVERIFY(!run.versions.contains("x264"));
    // Two attempts with a time-out of 1500 each make about 3000, well inside the limit of 9000
    // checked at the end.
    QCOMPARE(hanging.invocations().size(), 2);
    QCOMPARE(good.invocations().size(), 1);
    // Both attempts of the hanging tool ran side by side with the others.
    QVERIFY2(timer.elapsed() < TestTimeouts::ms(9000), qPrintable(QString::number(timer.elapsed())));
}

// A path that is missing or relative leaves the version empty. A file that exists but cannot be
// started gets "0", just like a tool that gave no usable answer.
void TestToolVersions::unusablePathsAreReportedWithoutStarting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("version");

    QTest::newRow("missing file") << "missing" << "doesn't exist!" << "";
    QTest::newRow("relative path") << "relative" << "doesn't seem to be a valid path" << "";
    QTest::newRow("not executable") << "plain" << "didn't get started" << "0";
}

void TestToolVersions::unusablePathsAreReportedWithoutStarting()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, version);
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("tsMuxeR"));
    if (kind == QLatin1String("relative"))
        path = QStringLiteral("bin/tsMuxeR");
    // Creates the file without the right to execute it, so the existence check passes and the
    // start is what fails.
    if (kind == QLatin1String("plain"))
        QVERIFY(createExecutable(path, false));

    Run run;
    run.checker->setKnownToolVersions(&run.versions, false);
    QSignalSpy updates(run.checker.get(), &GetToolVersions::versionUpdate);
    QSignalSpy started(run.checker.get(), &GetToolVersions::probeStarted);
    m_messages->clear();
    run.checker->checkSingle(QStringLiteral("tsMuxeR"), path, true);
    // There is no wait here: these paths are turned down within the call, so the update has
    // already been sent.
    QCOMPARE(updates.count(), 1);
    QCOMPARE(updates.at(0).at(1).toString(), version);
    // The signal announces a start, so a count of 0 shows that the path was refused beforehand.
    QCOMPARE(started.count(), 0);
    QVERIFY(m_messages->contains(POPUP, message));
}

void TestToolVersions::fakeToolPathWithQuotesStaysOneArgument()
{
    // The path is the program itself, never part of a command text to split.
    QTemporaryDir folder;
    // Holds blanks, quotes, a command substitution and a pipe, all of which would change the call
    // if a shell or a splitting of the text were involved.
    const QString odd = folder.filePath(QStringLiteral("a \"b\" $(x) |c"));
    QVERIFY(QDir().mkpath(odd));
    FakeTool fake(QStringLiteral("tsMuxeR"), QStringLiteral("out Network Optix tsMuxeR.  Version 2.6.11.\n"), odd);
    VERIFY_FAKE_TOOL(fake);
    Run run;
    run.checker->setKnownToolVersions(&run.versions, false);
    QSignalSpy updates(run.checker.get(), &GetToolVersions::versionUpdate);
    run.checker->checkSingle(QStringLiteral("tsMuxeR"), fake.path(), true);
    QVERIFY(updates.wait(TestTimeouts::ms(10000)));
    QCOMPARE(updates.at(0).at(1).toString(), QStringLiteral("2.6.11."));
    // An empty list proves that no piece of the folder name ended up as an argument.
    QCOMPARE(fake.invocations().at(0).arguments, QStringList());
}

void TestToolVersions::emptyTableFinishesAtOnce()
{
    Run run;
    QSignalSpy finished(run.checker.get(), &GetToolVersions::toolVersionsUpdated);
    m_messages->clear();
    run.checker->setKnownToolVersions(&run.versions, true);
    // With no path to check, the signal comes from within the call. The spy therefore has to be
    // set up beforehand, and waiting for it afterwards would time out.
    QCOMPARE(finished.count(), 1);
    QVERIFY(m_messages->texts(INFO).contains(QStringLiteral("calling next")));
    // The text stops after "0." because the digits behind it vary from run to run.
    QVERIFY(m_messages->contains(INFO, QStringLiteral(" finished checking versions, after: 0.")));
}

void TestToolVersions::knownVersionsStartNothing()
{
    Run run;
    run.paths = {{"ffmpeg", systemTool("ffmpeg")}, {"x264", "/usr/bin/x264"}};
    // Both tools already have a version, and an existing entry is enough to keep a run from asking
    // again.
    run.versions = {{"ffmpeg", "5.1"}, {"x264", "3095"}};
    QSignalSpy finished(run.checker.get(), &GetToolVersions::toolVersionsUpdated);
    QSignalSpy started(run.checker.get(), &GetToolVersions::probeStarted);
    run.checker->setKnownToolVersions(&run.versions, true);
    // The run still has to report its end when there was nothing to do, because the next step
    // waits for this signal.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(started.count(), 0);
}

// The fake would answer with a version if it were started, so an invocation could not go
// unnoticed.
void TestToolVersions::toolsWithoutVersionAreNeverStarted()
{
    FakeTool fake(QStringLiteral("aften"), QStringLiteral("out aften 0.0.8\n"));
    VERIFY_FAKE_TOOL(fake);
    Run run;
    run.checker->setKnownToolVersions(&run.versions, false);
    QSignalSpy updates(run.checker.get(), &GetToolVersions::versionUpdate);
    run.checker->checkSingle(QStringLiteral("aften"), fake.path(), true);
    // An update is sent all the same, with an empty version, so that a receiver waiting for this
    // tool gets its answer and the path.
    QCOMPARE(updates.count(), 1);
    QCOMPARE(updates.at(0).at(0).toString(), QStringLiteral("aften"));
    QCOMPARE(updates.at(0).at(1).toString(), QString());
    QCOMPARE(updates.at(0).at(2).toString(), fake.path());
    QCOMPARE(fake.invocations().size(), 0);
}

void TestToolVersions::unknownToolIsReported()
{
    Run run;
    run.checker->setKnownToolVersions(&run.versions, false);
    QSignalSpy updates(run.checker.get(), &GetToolVersions::versionUpdate);
    m_messages->clear();
    // The program exists and can be run, so it is the unknown name alone that stops the check.
    run.checker->checkSingle(QStringLiteral("notATool"), QStringLiteral("/usr/bin/true"), true);
    // Even the unknown tool gets its update, which keeps a caller from waiting without end.
    QCOMPARE(updates.count(), 1);
    QVERIFY(m_messages->texts(ERROR).contains(QStringLiteral(" -> Unknown tool notATool in GetToolVersions!")));
}

// A single check made while a run is going on, as after a newly chosen path, replaces the running
// check of the same tool. The old program's later answer must not overwrite the new one, and the
// run must still finish once.
void TestToolVersions::fakeToolSingleCheckDuringRunTakesOver()
{
    QTemporaryDir folder;
    // The pause of 2000 keeps the old program busy while the new path is being asked.
    FakeTool slow(QStringLiteral("tsMuxeR"), QStringLiteral("pause 2000\nout Network Optix tsMuxeR.  Version 1.0.0\n"),
                  folder.path());
    FakeTool other(QStringLiteral("fdkaac"), QStringLiteral("out fdkaac 1.0.0\n"), folder.path());
    QTemporaryDir second;
    // Needs a folder of its own, since both fakes carry the same file name.
    FakeTool fresh(QStringLiteral("tsMuxeR"), QStringLiteral("out Network Optix tsMuxeR.  Version 2.6.12\n"),
                   second.path());
    VERIFY_FAKE_TOOL(slow);
    VERIFY_FAKE_TOOL(other);
    VERIFY_FAKE_TOOL(fresh);

    Run run;
    run.paths = {{"tsMuxeR", slow.path()}, {"fdkaac", other.path()}};
    QSignalSpy finished(run.checker.get(), &GetToolVersions::toolVersionsUpdated);
    QSignalSpy updates(run.checker.get(), &GetToolVersions::versionUpdate);
    run.checker->setKnownToolVersions(&run.versions, true);
    run.checker->checkSingle(QStringLiteral("tsMuxeR"), fresh.path(), true);
    QVERIFY(finished.wait(TestTimeouts::ms(10000)));
    QCOMPARE(finished.count(), 1);
    // One update although two tools were checked: it belongs to the single check, while the fdkaac
    // result of the run appears in the table alone.
    QCOMPARE(updates.count(), 1);
    QCOMPARE(updates.at(0).at(1).toString(), QStringLiteral("2.6.12"));
    QCOMPARE(updates.at(0).at(2).toString(), fresh.path());
    // The old program would have given 1.0.0, so this value shows whose answer was stored.
    QCOMPARE(run.versions.value("tsMuxeR"), QStringLiteral("2.6.12"));
    QCOMPARE(run.versions.value("fdkaac"), QStringLiteral("1.0.0"));
}

// Stopping gives up the running check for good: no end signal, no version, and no "0" either, so a
// later run can ask the tool again.
void TestToolVersions::fakeToolStoppedCheckerStoresNothing()
{
    FakeTool slow(QStringLiteral("tsMuxeR"), QStringLiteral("pause 300\nout Network Optix tsMuxeR.  Version 1.0.0\n"));
    VERIFY_FAKE_TOOL(slow);
    Run run;
    run.paths = {{"tsMuxeR", slow.path()}};
    QSignalSpy finished(run.checker.get(), &GetToolVersions::toolVersionsUpdated);
    run.checker->setKnownToolVersions(&run.versions, true);
    QVERIFY(run.checker->isBusy());
    run.checker->stop();
    // The checker must be idle as soon as stop returns, without a turn of the event loop.
    QVERIFY(!run.checker->isBusy());
    // The fake answers after 300 and the wait lasts 800, so a result that survived the stop would
    // have time to arrive.
    QVERIFY(!finished.wait(TestTimeouts::ms(800)));
    QVERIFY(run.versions.isEmpty());
}

// No window is involved, so a plain core application is enough. It still supplies the event loop
// that the processes and the waits depend on.
QTEST_GUILESS_MAIN(TestToolVersions)
#include "tst_toolversions.moc"
