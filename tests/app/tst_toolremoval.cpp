// The tool check of a start-up with this system's real tools, followed by
// the main window's removal of what the missing ones cannot serve: the audio
// encoders Debian lacks go from the audio area, the video encoders it has
// stay, and without tsMuxeR no disc structure can be chosen.

#include "ToolTestSupport.h"
#include "app/tools/Checktools.h"
#include "app/tools/ToolAdditions.h"
#include "app/tools/ToolCheckSequence.h"
#include "app/tools/ToolManager.h"
#include "audio/AudioModel.h"
#include "core/ProgramVersion.h"
#include "core/gui/Presenter.h"
#include "core/tables/ResourceTables.h"
#include "encoders/x264/x264Model.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabModel.h"
#include "support/TestMainWindow.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QtTest>

// Runs the start-up check against installed programs and then inspects what the window still
// offers. The first test drives a manager and a checker through one sequence, hands the collected
// versions to the window, and starts the same sequence again on the same folder so that the second
// run meets the cache left by the first. The second test writes such a cache by hand, and the
// third feeds versions straight to the window. Signal counts and recorded messages show which path
// was taken.
class TestToolRemoval : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); }
    void realToolsPruneTheChoices();
    void completeCacheRunsNoTool();
    void toolVersionsPopUpAsPlainText();
};

void TestToolRemoval::realToolsPruneTheChoices()
{
    // The checks further down on what stays on offer only make sense with these programs
    // installed, such as vpxenc for the VP8/9 entry or lame for useLame.
    REQUIRE_TOOLS("ffmpeg", "x264", "x265", "vpxenc", "sox", "lame", "oggenc", "opusenc");
    TestCredentials credentials;
    RecordingPresenter presenter;
    PresenterScope scope(&presenter);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTime start = QTime::currentTime();
    auto window = makeTestMainWindow(start, dir.path());

    // The manager gets pointers to these two tables and fills them during the check. They are
    // declared before it, so they are still alive when it is destroyed.
    ToolAdditions additions;
    QHash<QString, QString> versions;
    ToolManager manager(nullptr, &additions, &versions);
    manager.setGlobalModel(window->globalModel());
    manager.setX264Model(window->x264SettingsModel());
    manager.setProbeTimeout(TestTimeouts::ms(5000));
    Checktools checktools(nullptr, window->globalModel(), {}, false);
    ToolCheckSequence sequence(&manager, &checktools, window->globalModel());
    sequence.setMainModel(window->mainTabModel());
    // The spy has to exist before start, because the sequence may finish inside that call. The
    // wait below therefore looks at the count first: waiting for a signal that has already come
    // would run into the time-out.
    QSignalSpy finished(&sequence, &ToolCheckSequence::finished);
    MessageRecorder fullCheck;
    sequence.start(dir.path(), programVersion(), {});
    QVERIFY(finished.count() == 1 || finished.wait(TestTimeouts::ms(60000)));
    // The character class also takes exponent notation such as 1e-05, so a very short duration
    // still matches.
    const QRegularExpression seconds(QStringLiteral("^ finished checking for tools, after: [0-9.e+-]+s$"));
    QCOMPARE(fullCheck.texts(INFO).filter(seconds).size(), 1);

    // The window is pruned here and not by the sequence, so this must follow the finished signal,
    // when the version table is filled.
    window->applyToolVersions(versions, additions);

    const QStringList video = window->mainTabModel()->getElements(QStringLiteral("videoHandling"));
    for (const char *kept : {"x264", "x265", "VP8/9"})
        QVERIFY2(video.contains(QLatin1String(kept)), kept);
    // The opposite direction is tested too, since a list that was never pruned would pass the loop
    // above. The name doubles as the failure message.
    for (const char *gone : {"CUDA H.264", "DivX265", "Kvazaar"})
        QVERIFY2(!video.contains(QLatin1String(gone)), gone);
    QVERIFY(window->mainTabModel()->getElements(QStringLiteral("audioHandling")).size() > 1);

    AudioModel *audio = window->audioModel();
    for (const char *gone : {"neroAvailable", "qaacAvailable", "fhgAvailable", "aftenAvailable", "dcaAvailable",
                             "faacAvailable", "fdkAvailable"})
        QVERIFY2(!audio->getBool(QLatin1String(gone)), gone);
    // The aacAvailable flag stays true although the Nero, qaac, fhg, faac and fdk flags are all
    // false, so it does not hang on any of those encoders.
    for (const char *kept : {"aacAvailable", "oggAvailable", "opusAvailable"})
        QVERIFY2(audio->getBool(QLatin1String(kept)), kept);
    QVERIFY(audio->isEnabled(QStringLiteral("useLame")));
    QVERIFY(!audio->isEnabled(QStringLiteral("useNeroAAC")));
    // The FLACCL entry of the tool table takes the flac program where it
    // finds no FLACCL; its choice follows that version.
    QCOMPARE(audio->isEnabled(QStringLiteral("useFlacCL")), !versions.value(QStringLiteral("flaccl")).isEmpty());

    // No tsMuxeR here.
    QVERIFY(!window->mainTabModel()->getBool(QStringLiteral("generateStructure")));
    // Value and enabled state are separate: an option that is merely off could still be switched
    // on.
    QVERIFY(!window->mainTabModel()->isEnabled(QStringLiteral("generateStructure")));
    QVERIFY(!audio->isEnabled(QStringLiteral("downsampleDTSHD")));

    // The next start reads the cache and only looks again for the tools it
    // found no path for, one after the other.
    QSignalSpy probes(&manager, &ToolManager::probeStarted);
    // A recorder created after the first run keeps that run's messages out of the counts below.
    MessageRecorder cachedCheck;
    sequence.start(dir.path(), programVersion(), {});
    // The spy still holds the signal of the first start, so the second one brings the count to 2.
    QVERIFY(finished.count() == 2 || finished.wait(TestTimeouts::ms(60000)));
    QVERIFY(sequence.usedCache());
    const QStringList lacking = sequence.toolsMissingPath();
    QVERIFY(lacking.contains(QStringLiteral("neroAacEnc")));
    const QStringList searches = cachedCheck.texts(INFO | GUI).filter(QStringLiteral("  check for missing ("));
    QCOMPARE(searches.size(), lacking.size());
    QCOMPARE(searches.first(), QStringLiteral("  check for missing (1): ") + lacking.first());
    // The bracketed number is 1 in the first text and 2 in the last, so this pair of comparisons
    // needs at least two tools without a path.
    QCOMPARE(searches.last(), QStringLiteral("  check for missing (2): ") + lacking.last());
    QCOMPARE(cachedCheck.texts(INFO).filter(seconds).size(), 1);
    // This message belongs to a cache without gaps, which completeCacheRunsNoTool looks for.
    QVERIFY(!cachedCheck.contains(INFO, QStringLiteral("  no missing paths,..")));
}

// A cache that knows every path and version: the window gets the versions
// without a single tool process.
void TestToolRemoval::completeCacheRunsNoTool()
{
    const QString ffmpeg = systemTool(QStringLiteral("ffmpeg"));
    REQUIRE_TOOLS("ffmpeg");
    TestCredentials credentials;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Both placeholders are filled by one arg call, so a percent sign in the ffmpeg path would not
    // be taken for another placeholder. The version written here, 5.1.6, is the one expected in
    // the table at the end.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("toolInfos.xml")),
                      QStringLiteral("<VidraxToolInfos version=\"%1\">\n"
                                     " <ToolInfo name=\"ffmpeg\" path=\"%2\" version=\"5.1.6\"/>\n"
                                     "</VidraxToolInfos>\n")
                          .arg(programVersion(), ffmpeg)
                          .toUtf8()));
    GlobalDataModel global;
    ToolAdditions additions;
    QHash<QString, QString> versions;
    ToolManager manager(nullptr, &additions, &versions);
    Checktools checktools(nullptr, &global, {}, false);
    ToolCheckSequence sequence(&manager, &checktools, &global);
    QSignalSpy finished(&sequence, &ToolCheckSequence::finished);
    QSignalSpy probes(&manager, &ToolManager::probeStarted);
    MessageRecorder messages;
    sequence.start(dir.path(), programVersion(), {});
    QVERIFY(finished.count() == 1 || finished.wait(TestTimeouts::ms(10000)));
    const QStringList info = messages.texts(INFO);
    const int paths = info.indexOf(QStringLiteral("  no missing paths,.."));
    // A missing text gives the index -1, and the next line would then look at entry 0. With a
    // valid index, value() returns an empty string past the end of the list instead of failing
    // hard.
    QVERIFY(paths >= 0);
    QCOMPARE(info.value(paths + 1), QStringLiteral("  no missing versions,.."));
    // Together with the filled table this shows that the version came from the file and not from a
    // program run.
    QCOMPARE(probes.count(), 0);
    QCOMPARE(versions.value(QStringLiteral("ffmpeg")), QStringLiteral("5.1.6"));
}

void TestToolRemoval::toolVersionsPopUpAsPlainText()
{
    TestCredentials credentials;
    RecordingPresenter presenter;
    PresenterScope scope(&presenter);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTime start = QTime::currentTime();
    auto window = makeTestMainWindow(start, dir.path());
    ToolAdditions additions;
    // One flag is set and the others keep their defaults, so the text can be checked for a true
    // line (Lame) and a false one (CUDA).
    additions.ffmpegHasLame = true;
    window->applyToolVersions({{QStringLiteral("x264"), QStringLiteral("3095")},
                               {QStringLiteral("sox"), QStringLiteral("14.4.2")}},
                              additions);

    MessageRecorder versionsShown;
    window->popupToolVersions();
    const QStringList popups = versionsShown.texts(POPUP);
    QCOMPARE(popups.size(), 2);
    QVERIFY(popups.at(0).startsWith(QStringLiteral("Known tool versions:")));
    QVERIFY(popups.at(0).contains(QStringLiteral("x264 -> 3095")));
    const QString additionsText = popups.at(1);
    QVERIFY(additionsText.contains(QStringLiteral("\r\n CUDA: false")));
    QVERIFY(additionsText.contains(QStringLiteral("\r\n   Lame: true")));
    // Without AviSynth its sub-lines are left out.
    QVERIFY(!additionsText.contains(QStringLiteral("SubTile")));
    QVERIFY(additionsText.contains(QStringLiteral("Disable tsMuxeR support: true")));

    // The online list: equal versions give the single up-to-date notice.
    {
        // The inner scope ends this recorder before the next comparison gets its own.
        MessageRecorder messages;
        // The program itself may stand in the online list and is compared with its own version.
        // The window also knows sox, which this list lacks, and that does not count as a
        // difference.
        window->compareWithOnlineToolVersions({{QStringLiteral("x264"), QStringLiteral("3095")},
                                               {QStringLiteral("Vidrax"), programVersion()}});
        QCOMPARE(messages.texts(POPUP), QStringList{QStringLiteral("Everything seems to be up-to-date.")});
    }

    // Differing and unknown tools are listed; markup from the network stays text.
    MessageRecorder messages;
    // The link is 24 characters long and 200 nines follow it. The checks below want the link
    // complete but no run of 100 nines, so the cut must fall after character 24 and before 100 of
    // the nines have been shown.
    const QString hostile = QStringLiteral("<a href=\"http://x\">9</a>") + QString(200, QLatin1Char('9'));
    window->compareWithOnlineToolVersions({{QStringLiteral("x264"), hostile},
                                           {QStringLiteral("lame"), QStringLiteral("3.100")}});
    const QStringList differ = messages.texts(POPUP);
    QCOMPARE(differ.size(), 1);
    // The popup may carry its text escaped, so the comparisons work on the readable form.
    const QString shown = MessageText::plainText(differ.first());
    QVERIFY(shown.startsWith(QStringLiteral("Versions of the following tools differ from the installed:")));
    // No local version of lame was given, which leaves the place between the two blanks empty.
    QVERIFY(shown.contains(QStringLiteral("lame: local:  <>  available: 3.100")));
    QVERIFY(shown.contains(QStringLiteral("x264: local: 3095 <>  available: <a href=\"http://x\">9</a>")));
    // Cut to a sane length.
    QVERIFY(!shown.contains(QString(100, QLatin1Char('9'))));
    // The box shows it as plain text, or with the markup escaped.
    QVERIFY(!Qt::mightBeRichText(differ.first()) || !differ.first().contains(QStringLiteral("<a href")));
}

// The window needs a GUI application object, which this macro creates before the tests run.
QTEST_MAIN(TestToolRemoval)
#include "tst_toolremoval.moc"
