// Capability detection: the rules on the version output, the build-date test,
// the real Debian builds, the capability flags in ToolAdditions and the
// models, their "additions" words in the cache, and the CUDA card check.

#include "ToolTestSupport.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"
#include "app/tools/CheckForNVIDIAcard.h"
#include "app/tools/GetToolVersions.h"
#include "app/tools/ToolAdditions.h"
#include "app/tools/ToolManager.h"
#include "app/tools/ToolOutputRules.h"
#include "core/tables/ResourceTables.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Flags = QVector<QPair<ToolCapability, bool>>;

// Turns the flags into words such as "mencoderHasLame=1 mencoderHasLavc=1", in the order the
// analysis reported them. Comparing that text checks names, values and order at once, and a flag
// too many or too few fails as well. An empty list gives an empty text.
QString describe(const Flags &flags)
{
    QStringList parts;
    for (const auto &flag : flags)
        parts << capabilityName(flag.first) + QLatin1Char('=') + (flag.second ? "1" : "0");
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and feeds each slot from the
// _data slot of the same name. The tests build their own managers and models, so the message
// recorder is the only state they share.
class TestToolCapabilities : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void buildDateBefore_data();
    void buildDateBefore();
    void monthNames();
    void detectedFlags_data();
    void detectedFlags();
    void vpxencVP9Age_data();
    void vpxencVP9Age();

    void realToolCapabilities_data();
    void realToolCapabilities();

    void slotsSetFlagsAndModelKeys();
    void additionsRoundTrip_data();
    void additionsRoundTrip();
    void additionsOfOtherMkvToolsAreNotRead();
    void updateToolAdditionsInModelWritesEightKeys();

    void cudaCardsFromAdapterNames();
    void noCudaCardWithdrawsDgnvdec();

private:
    // One recorder serves the whole class and keeps what earlier tests and rows left behind. A
    // test that looks for a message therefore clears it just before the step it checks.
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestToolCapabilities::initTestCase()
{
    m_messages.reset(new MessageRecorder);
}

void TestToolCapabilities::buildDateBefore_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("before");

    // The limit under test is 11 April 2013. The day before counts as before and the day itself
    // does not, so the comparison is strict.
    QTest::newRow("day before") << "built on Apr 10 2013 12:00:00 with gcc" << true;
    QTest::newRow("same day") << "built on Apr 11 2013 12:00:00 with gcc" << false;
    // Day 30 is larger than 11, yet March comes before April: the day may only decide when year
    // and month are equal. In the same way month 11 of 2012 is before the limit and month 1 of
    // 2014 is not, so the year has to be compared first.
    QTest::newRow("month before") << "built on Mar 30 2013 08:00:00" << true;
    QTest::newRow("year before") << "built on Nov 10 2012 21:43:36" << true;
    QTest::newRow("year after") << "built on Jan 12 2014 01:00:00" << false;
    // Day written with one digit, padded or not.
    QTest::newRow("padded day") << "built on Apr  1 2013 21:43:36" << true;
    QTest::newRow("unpadded day") << "built on Apr 1 2013 21:43:36" << true;
    QTest::newRow("no time") << "built on Apr 1 2013 with gcc 4.7" << true;
    // A date that can't be read counts as not before the limit. An ffmpeg with an unknown build
    // date is thus not taken for an old one.
    QTest::newRow("unknown month") << "built on Foo 10 2013 12:00:00" << false;
    QTest::newRow("no date") << "built on a sunny day" << false;
    QTest::newRow("no built on") << "configuration: --enable-gpl" << false;
}

void TestToolCapabilities::buildDateBefore()
{
    QFETCH(QString, line);
    QFETCH(bool, before);
    // The limit is passed as day, month, year.
    QCOMPARE(checkFFmpegBuildBefore(11, 4, 2013, line), before);
}

void TestToolCapabilities::monthNames()
{
    // Months count from 1, the spelling is case-sensitive ("jan" is unknown), and -1 stands for no
    // month. A caller has to handle -1 before it compares dates.
    QCOMPARE(monthNumber("Jan"), 1);
    QCOMPARE(monthNumber("Dec"), 12);
    QCOMPARE(monthNumber("jan"), -1);
    QCOMPARE(monthNumber(""), -1);
}

void TestToolCapabilities::detectedFlags_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("flags");

    // All ten ffmpeg flags switched off, in the order the analysis lists them. Rows that expect
    // one flag replace that single word in a copy, as replace() changes the string it is called
    // on. A new ffmpeg flag has to be added here and in the row that spells out its own list.
    const QString none = "ffmpegHasAudioFilter=0 ffmpegHasLame=0 ffmpegHasAvisynth=0 ffmpegHasFaac=0 "
                         "ffmpegHasLibvo=0 ffmpegHasVorbis=0 ffmpegHasLibAss=0 ffmpegHasFdkAac=0 "
                         "ffmpegHasLibBluray=0 oldProRes=0";
    // Output of a single line sets nothing, although this line names the lame switch. That is why
    // the rows below put a filler line "x" in front of their switches.
    QTest::newRow("ffmpeg one line") << "ffmpeg" << "--enable-libmp3lame" << none;
    QTest::newRow("ffmpeg libavfilter 3")
        << "ffmpeg" << "ffmpeg version 1.2\n  libavfilter     3. 90.100 /  3. 90.100" << QString(none).replace(
                                                                                           "ffmpegHasAudioFilter=0",
                                                                                           "ffmpegHasAudioFilter=1");
    // Major versions 3 and 7 of libavfilter switch the audio filter flag on and version 2 does
    // not. The blanks after the dots belong to the format ffmpeg prints, so the pattern has to
    // allow for them.
    QTest::newRow("ffmpeg libavfilter 7")
        << "ffmpeg" << "x\n  libavfilter     7. 110.100 /  7. 110.100"
        << QString(none).replace("ffmpegHasAudioFilter=0", "ffmpegHasAudioFilter=1");
    QTest::newRow("ffmpeg libavfilter 2") << "ffmpeg" << "x\n  libavfilter     2. 77.100" << none;
    // The switches are spread over two lines, so the search must not stop at the first match line.
    // The build date of 10 April 2013 lies one day before the limit and sets oldProRes, while
    // ffmpegHasFdkAac stays 0 because neither of its switches is present.
    QTest::newRow("ffmpeg configure flags")
        << "ffmpeg"
        << "x\n--enable-libmp3lame --enable-avisynth --enable-faac --enable-libvo-aacenc\n--enable-libvorbis "
           "--enable-libass --enable-libbluray\n built on Apr 10 2013 12:00:00 with gcc"
        << "ffmpegHasAudioFilter=0 ffmpegHasLame=1 ffmpegHasAvisynth=1 ffmpegHasFaac=1 ffmpegHasLibvo=1 "
           "ffmpegHasVorbis=1 ffmpegHasLibAss=1 ffmpegHasFdkAac=0 ffmpegHasLibBluray=1 oldProRes=1";
    QTest::newRow("ffmpeg fdk-aac") << "ffmpeg" << "x\n--enable-libfdk-aac"
                                    << QString(none).replace("ffmpegHasFdkAac=0", "ffmpegHasFdkAac=1");
    // The aacplus switch sets the same flag as libfdk-aac; the two can't be told apart afterwards.
    QTest::newRow("ffmpeg aacplus") << "ffmpeg" << "x\n--enable-aacplus"
                                    << QString(none).replace("ffmpegHasFdkAac=0", "ffmpegHasFdkAac=1");
    QTest::newRow("mencoder") << "mencoder" << "MEncoder UNKNOWN-12 (C)\n mp3lame - libmp3lame\n lavc - FFmpeg"
                              << "mencoderHasFaac=0 mencoderHasLame=1 mencoderHasLavc=1 mencoderHasFdkAac=0";
    // The same codec words count for nothing when the first line is not the MEncoder banner. The
    // four flags are still reported, as 0, so that a flag set by an earlier check can be switched
    // off.
    QTest::newRow("mencoder without banner") << "mencoder" << "Something\n lame lavc faac fdkaac"
                                             << "mencoderHasFaac=0 mencoderHasLame=0 mencoderHasLavc=0 "
                                                "mencoderHasFdkAac=0";
    QTest::newRow("mplayer no bluray") << "mplayer" << "MPlayer SVN-r1 (gcc)\nnothing" << "mplayerHasLibBluray=0";
    // For mplayer the first line is searched too, unlike the one-line ffmpeg case above.
    QTest::newRow("mplayer bluray first line") << "mplayer" << "libbluray MPlayer" << "mplayerHasLibBluray=1";
    QTest::newRow("x264 fade and opencl")
        << "x264" << "x264 core:142 r2431\n      --opencl   Enable\n      --fade-compensate <float>"
        << "x264SupportFadeCompensate=1 x264SupportAdaptive3=0 x264SupportOpenCL=1";
    // The explanation of mode 3 has been worded in two ways. Both start with "3: Auto-variance
    // AQ", and both have to switch x264SupportAdaptive3 on.
    QTest::newRow("x264 mode 3 old wording") << "x264" << "x264 core:142\n   - 3: Auto-variance AQ modification"
                                             << "x264SupportFadeCompensate=0 x264SupportAdaptive3=1 "
                                                "x264SupportOpenCL=0";
    QTest::newRow("x264 mode 3 Debian wording")
        << "x264" << "x264 core:164\n     - 3: Auto-variance AQ with bias to dark scenes"
        << "x264SupportFadeCompensate=0 x264SupportAdaptive3=1 x264SupportOpenCL=0";
    QTest::newRow("mkvmerge Rovi") << "mkvmerge" << "mkvmerge v5.0.1 ('Rovi edition')" << "mkvtoolnixFromRovi=1";
    // The edition name in the banner decides, not the version number. mkvmerge and mkvinfo report
    // the same flag, as they belong to one package.
    QTest::newRow("mkvinfo plain") << "mkvinfo" << "mkvinfo v74.0.0 ('You Oughta Know') 64-bit"
                                   << "mkvtoolnixFromRovi=0";
    QTest::newRow("vpxenc first line unknown") << "vpxenc" << "something\nVP9 Encoder v1.12.0" << "";
}

void TestToolCapabilities::detectedFlags()
{
    QFETCH(QString, tool);
    QFETCH(QString, output);
    QFETCH(QString, flags);
    // The flags are compared as one text, so a changed order in the analysis fails here even if
    // the values are right.
    QCOMPARE(describe(analyseToolOutput(tool, output).capabilities), flags);
}

void TestToolCapabilities::vpxencVP9Age_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("vp9");

    QTest::newRow("1.1.0 too old") << "1.1.0" << false;
    QTest::newRow("0.9.7 too old") << "0.9.7" << false;
    QTest::newRow("1.3.0") << "1.3.0" << true;
    // The parts of a version have to be compared as numbers. As text "1.12.0" sorts before "1.3.0"
    // and would be refused. The limit lies between 1.1.0, which is too old, and 1.2.0, which is
    // accepted.
    QTest::newRow("1.12.0 is newer than 1.3") << "1.12.0" << true;
    QTest::newRow("1.10.0") << "1.10.0" << true;
    QTest::newRow("1.0.0 too old") << "1.0.0" << false;
    QTest::newRow("1.2.0") << "1.2.0" << true;
    // A test for the prefix "1.1" would refuse 1.10.0, 1.11.0 and 1.12.0 along with 1.1.0.
    QTest::newRow("1.11.0 is no 1.1") << "1.11.0" << true;
}

void TestToolCapabilities::vpxencVP9Age()
{
    QFETCH(QString, version);
    QFETCH(bool, vp9);
    // One arg() call fills both %1 places, so the VP8 and VP9 lines carry the same version, as in
    // the usage text of one build.
    const QString output = QStringLiteral("Usage: vpxenc <options>\n    vp8    - WebM Project VP8 Encoder v%1\n"
                                          "    vp9    - WebM Project VP9 Encoder v%1")
                               .arg(version);
    m_messages->clear();
    const ToolOutputAnalysis analysis = analyseToolOutput(QStringLiteral("vpxenc"), output);
    QCOMPARE(analysis.version, version);
    QCOMPARE(describe(analysis.capabilities), QStringLiteral("vpxencHasVP9=") + (vp9 ? "1" : "0"));
    // The log line has to appear when vp9 is refused and must be missing when it is accepted.
    // Version 1.1.0 gives a flag of 0 plus the message, version 1.3.0 a flag of 1 and no message.
    QCOMPARE(m_messages->contains(LOG, QStringLiteral("Ignoring vp9 since it's too old (%1).").arg(version)),
             !vp9);
}

// "tool" is the name the manager knows and "program" the executable looked up on the system.
// "expectedTrue" lists names from the table in the test; flags that are not listed may have either
// value.
void TestToolCapabilities::realToolCapabilities_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("expectedTrue");

    // What the Debian 12 builds offer.
    QTest::newRow("ffmpeg") << "ffmpeg" << "ffmpeg"
                            << QStringList{"ffmpegHasAudioFilter", "ffmpegHasLame", "ffmpegHasVorbis",
                                           "ffmpegHasLibAss", "ffmpegHasLibBluray"};
    QTest::newRow("x264") << "x264" << "x264" << QStringList{"x264SupportAdaptive3", "x264SupportOpenCL"};
    QTest::newRow("vpxenc") << "vpxenc" << "vpxenc" << QStringList{"vpxencHasVP9"};
    QTest::newRow("mencoder") << "mencoder" << "mencoder" << QStringList{"mencoderHasLame", "mencoderHasLavc"};
}

void TestToolCapabilities::realToolCapabilities()
{
    QFETCH(QString, tool);
    QFETCH(QString, program);
    QFETCH(QStringList, expectedTrue);
    REQUIRE_TOOLS(program);
    const QString path = systemTool(program);

    TestCredentials credentials;
    GlobalDataModel global;
    FieldModel x264(QStringLiteral("x264Model"));
    ToolAdditions additions;
    QHash<QString, QString> versions;
    // The manager is given the addresses of additions and versions and writes its results there.
    // Both are declared before it, so they are destroyed after it.
    ToolManager manager(nullptr, &additions, &versions);
    manager.setGlobalModel(&global);
    manager.setX264Model(&x264);
    QSignalSpy vp9(&manager, &ToolManager::vp9Support);
    // The spies have to be connected before check() starts, as they only record what is sent
    // afterwards. wait() in turn only accepts a new signal, so the test relies on singleUpdate
    // coming from the event loop and not from within check().
    QSignalSpy updated(&manager, &ToolManager::singleUpdate);
    manager.check(tool, path);
    QVERIFY(updated.wait(TestTimeouts::ms(20000)));

    // The table copies the values, so it has to be built after the wait. A name that is missing
    // here reads as false, which makes a misspelt expectation fail instead of pass.
    const QHash<QString, bool> flags{
        {"ffmpegHasAudioFilter", additions.ffmpegHasAudioFilter}, {"ffmpegHasLame", additions.ffmpegHasLame},
        {"ffmpegHasVorbis", additions.ffmpegHasVorbis},           {"ffmpegHasLibAss", additions.ffmpegHasLibAss},
        {"ffmpegHasLibBluray", additions.ffmpegHasLibBluray},     {"ffmpegHasFaac", additions.ffmpegHasFaac},
        {"oldProRes", additions.oldProRes},                       {"x264SupportAdaptive3", additions.x264SupportAdaptive3},
        {"x264SupportOpenCL", additions.x264SupportOpenCL},       {"vpxencHasVP9", additions.vpxencHasVP9},
        {"mencoderHasLame", additions.mencoderHasLame},           {"mencoderHasLavc", additions.mencoderHasLavc}};
    for (const QString &name : expectedTrue)
        QVERIFY2(flags.value(name), qPrintable(name));
    // Checked for each row, not just for ffmpeg: probing x264, vpxenc or mencoder must not switch
    // an ffmpeg flag on.
    QVERIFY(!additions.oldProRes);
    QVERIFY(!additions.ffmpegHasFaac);
    if (tool == QLatin1String("ffmpeg"))
        QVERIFY(global.getBool(QStringLiteral("ffmpegHasLame")));
    if (tool == QLatin1String("x264")) {
        QVERIFY(x264.getBool(QStringLiteral("x264SupportAdaptive3")));
        // The key in the model differs from the name of the flag: x264SupportOpenCL is stored as
        // x264HasSupportOpenCL. Code that reads the model has to use this spelling.
        QVERIFY(x264.getBool(QStringLiteral("x264HasSupportOpenCL")));
    }
    if (tool == QLatin1String("vpxenc")) {
        // The VP9 result is announced by a signal of its own, once per check, with the support as
        // its argument.
        QCOMPARE(vp9.count(), 1);
        QCOMPARE(vp9.at(0).at(0).toBool(), true);
    }
}

void TestToolCapabilities::slotsSetFlagsAndModelKeys()
{
    TestCredentials credentials;
    GlobalDataModel global;
    FieldModel x264(QStringLiteral("x264Model"));
    FieldModel proRes(QStringLiteral("ProResModel"));
    ToolAdditions additions;
    QHash<QString, QString> versions;
    ToolManager manager(nullptr, &additions, &versions);
    manager.setGlobalModel(&global);
    manager.setX264Model(&x264);
    manager.setProResModel(&proRes);

    m_messages->clear();
    // The slots are called directly, without a tool process. Each one records its flag in
    // additions, and most also set a key in a model, which the checks below follow.
    manager.ffmpegHasLibAss(true);
    manager.ffmpegHasVorbis(false);
    manager.oldProRes(true);
    manager.x264SupportFadeCompensate(true);
    manager.mencoderHasFdkAac(true);
    QVERIFY(additions.ffmpegHasLibAss);
    QVERIFY(!additions.ffmpegHasVorbis);
    QVERIFY(global.getBool(QStringLiteral("ffmpegHasLibAss")));
    // oldProRes reaches the ProRes model under another name, ffmpegBeforeApril2013.
    QVERIFY(proRes.getBool(QStringLiteral("ffmpegBeforeApril2013")));
    QVERIFY(x264.getBool(QStringLiteral("x264SupportFadeCompensate")));
    QVERIFY(additions.mencoderHasFdkAac);
    // No slot was called for lavc, so setting the fdk-aac flag must leave it alone.
    QVERIFY(!additions.mencoderHasLavc);
    const QStringList traces = m_messages->texts(TOOLS);
    // These are whole messages compared character by character. The two ffmpeg ones start with a
    // blank and the x264 one does not.
    QVERIFY(traces.contains(QStringLiteral(" ffmpeg->libass support: true")));
    QVERIFY(traces.contains(QStringLiteral(" ffmpeg was built before April 2013: true")));
    QVERIFY(traces.contains(QStringLiteral("x264->fade compensate support: true")));

    // The next cache write holds what the slots recorded.
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("ToolInfo"));
    ToolManager::writeToolAdditions(QStringLiteral("ffmpeg"), element, &additions);
    // Only flags that are on become words, joined by semicolons. Vorbis was reported as false and
    // is left out, and the x264 and mencoder flags don't belong in an ffmpeg element.
    QCOMPARE(element.attribute(QStringLiteral("additions")), QStringLiteral("HasLibAss;oldProRes"));
}

// The text written has to equal the text read, so the words in each row must stand in the writer's
// order. That order is fixed but not alphabetical: oldProRes comes before HasLibvo. hasAttribute
// separates tools that carry the attribute from those, like sox, that get none.
void TestToolCapabilities::additionsRoundTrip_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("additions");
    QTest::addColumn<bool>("hasAttribute");

    QTest::newRow("ffmpeg faac and lame") << "ffmpeg" << "HasFaac;HasLame" << true;
    QTest::newRow("ffmpeg everything")
        << "ffmpeg"
        << "HasAudioFilter;HasAvisynth;HasFaac;HasFdkAac;HasLame;HasLibAss;HasLibBluray;oldProRes;HasLibvo;HasVorbis"
        << true;
    QTest::newRow("x264 nothing") << "x264" << "" << true;
    QTest::newRow("x264 all") << "x264" << "fadeCompensation;opencl;adaptiveQuant3" << true;
    QTest::newRow("vpxenc vp9") << "vpxenc" << "vp9" << true;
    QTest::newRow("mplayer bluray") << "mplayer" << "HasLibBluray" << true;
    QTest::newRow("mkvmerge Rovi") << "mkvmerge" << "FromRovi" << true;
    QTest::newRow("sox has none") << "sox" << "" << false;
}

void TestToolCapabilities::additionsRoundTrip()
{
    QFETCH(QString, tool);
    QFETCH(QString, additions);
    QFETCH(bool, hasAttribute);
    TestCredentials credentials;
    GlobalDataModel global;
    ToolAdditions read;
    // Flags that were set before reading must be switched off by absent words.
    read.ffmpegHasVorbis = read.x264SupportOpenCL = read.vpxencHasVP9 = read.mplayerHasLibBluray = true;
    QHash<QString, QString> versions;
    ToolManager manager(nullptr, &read, &versions);
    manager.setGlobalModel(&global);

    QDomDocument document;
    QDomElement stored = document.createElement(QStringLiteral("ToolInfo"));
    stored.setAttribute(QStringLiteral("additions"), additions);
    // The words go from the stored element into "read", and from there into the written element. A
    // word lost or invented in either direction shows up as a difference. In the row
    // "HasFaac;HasLame" the preset Vorbis flag would come back as HasVorbis if reading only
    // switched flags on.
    manager.handleToolAdditions(tool, stored);

    QDomElement written = document.createElement(QStringLiteral("ToolInfo"));
    ToolManager::writeToolAdditions(tool, written, &read);
    QCOMPARE(written.hasAttribute(QStringLiteral("additions")), hasAttribute);
    if (hasAttribute)
        QCOMPARE(written.attribute(QStringLiteral("additions")), additions);
    // Reading the cache also has to set the key in the global model, on or off. The substring test
    // is enough, as no other word contains "HasFaac".
    if (tool == QLatin1String("ffmpeg"))
        QCOMPARE(global.getBool(QStringLiteral("ffmpegHasFaac")), additions.contains(QLatin1String("HasFaac")));
}

void TestToolCapabilities::additionsOfOtherMkvToolsAreNotRead()
{
    ToolAdditions additions;
    QHash<QString, QString> versions;
    // No model is set here: reading and writing the mkv word works on additions alone.
    ToolManager manager(nullptr, &additions, &versions);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("ToolInfo"));
    element.setAttribute(QStringLiteral("additions"), QStringLiteral("FromRovi"));
    // One flag serves all the mkv tools. It is read from the mkvmerge entry only, so an entry of
    // mkvextract can't change it.
    manager.handleToolAdditions(QStringLiteral("mkvextract"), element);
    QVERIFY(!additions.mkvtoolnixFromRovi);
    manager.handleToolAdditions(QStringLiteral("mkvmerge"), element);
    QVERIFY(additions.mkvtoolnixFromRovi);
    // Every mkv tool writes the word.
    QDomElement written = document.createElement(QStringLiteral("ToolInfo"));
    ToolManager::writeToolAdditions(QStringLiteral("mkvinfo"), written, &additions);
    QCOMPARE(written.attribute(QStringLiteral("additions")), QStringLiteral("FromRovi"));
}

void TestToolCapabilities::updateToolAdditionsInModelWritesEightKeys()
{
    TestCredentials credentials;
    GlobalDataModel global;
    ToolAdditions additions;
    additions.mencoderHasFdkAac = true;
    additions.mencoderHasLavc = false;
    additions.ffmpegHasLibAss = true; // not among the eight
    QHash<QString, QString> versions;
    ToolManager manager(nullptr, &additions, &versions);
    manager.setGlobalModel(&global);
    // Starts out as true so that the false in additions has to overwrite it. An update that only
    // copied flags that are on would leave the old value behind.
    global.setValue(QStringLiteral("mencoderHasLavc"), true);
    manager.updateToolAdditionsInModel();
    QVERIFY(global.getBool(QStringLiteral("mencoderHasFdkAac")));
    QVERIFY(!global.getBool(QStringLiteral("mencoderHasLavc")));
    QVERIFY(!global.getBool(QStringLiteral("ffmpegHasLibAss")));
}

void TestToolCapabilities::cudaCardsFromAdapterNames()
{
    // Fills the cudaCapable table, which has to happen before the card check looks names up in it.
    // The next line makes sure that the card used below is in it.
    loadResources();
    QVERIFY(cudaCapable.contains(QStringLiteral("GeForce GTX 670")));
    m_messages->clear();
    CheckForNVIDIAcard check(nullptr, {"NVIDIA GeForce GTX 670", "NVIDIA GeForce GTX 670", "Intel HD Graphics",
                                       "NVIDIA GeForce GTX 670/PCIe/SSE2", "NVIDIA Unknown Card"});
    // The supported list drops the "NVIDIA " prefix and may name a card twice, whereas cards()
    // holds the plain adapter name once although it was passed twice. The Intel adapter and the
    // unknown card don't make it into the supported list.
    QCOMPARE(check.supportedCards(), QStringList({"GeForce GTX 670", "GeForce GTX 670"}));
    QCOMPARE(check.cards().count(QStringLiteral("NVIDIA GeForce GTX 670")), 1);
    QVERIFY(m_messages->contains(PROCESSING,
                               QStringLiteral("NVIDIA GeForce GTX 670\r\n NVIDIA GeForce GTX 670\r\n")));

    ToolAdditions additions;
    QHash<QString, QString> versions;
    ToolManager manager(nullptr, &additions, &versions);
    // Despite its name, the call also handles the good case: with a supported card in the list,
    // cudaSupport is on afterwards.
    manager.removeUnsupportedCuda(CheckForNVIDIAcard(nullptr, {"NVIDIA GeForce GTX 670"}).supportedCards());
    QVERIFY(additions.cudaSupport);
}

void TestToolCapabilities::noCudaCardWithdrawsDgnvdec()
{
    ToolAdditions additions;
    // Switched on beforehand so that its withdrawal can be seen: DGNVDec depends on CUDA and must
    // not stay available without it.
    additions.dgnvdecAvailable = true;
    QHash<QString, QString> versions;
    ToolManager manager(nullptr, &additions, &versions);
    m_messages->clear();
    // This system lists no display adapters to programs: no CUDA card.
    manager.checkCudaCards();
    QVERIFY(!additions.cudaSupport);
    QVERIFY(!additions.dgnvdecAvailable);
    QVERIFY(m_messages->contains(GUI, QStringLiteral("No card found that's supported by nvenc")));
    QVERIFY(m_messages->texts(LOG)
                .contains(QStringLiteral("Disabled DGNVDec support since CUDA support is not available.")));
}

// Runs the tests with a QCoreApplication, so no display is needed, while the event loop that the
// signal waits depend on is there.
QTEST_GUILESS_MAIN(TestToolCapabilities)
#include "tst_toolcapabilities.moc"
