// The mplayer command of the source preview: what the settings turn into,
// what is refused, and that the real mplayer plays what is built.
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "PreviewTestSetup.h"
#include "support/TestMedia.h"
#include "avisynth/AvisynthFileGenerator.h"
#include "core/CommandText.h"
#include "core/tables/ResourceTables.h"

#include <QtTest>

namespace {

using Settings = QList<QPair<QString, QString>>; // "model.field" -> value

// Writes a row's settings into the test setup in list order, so a later pair for the same field
// replaces an earlier one. The part before the first dot picks the target and the rest names the
// field. A prefix that matches none of the named targets ends up in the audio model.
void apply(PreviewTestSetup &setup, const Settings &settings)
{
    for (const auto &setting : settings) {
        // "run." pairs are arguments for the run, not model fields. Without this skip they would
        // fall through to the audio model below.
        if (setting.first.startsWith(QLatin1String("run.")))
            continue;
        const QString model = setting.first.section(QLatin1Char('.'), 0, 0);
        // The field is everything after the first dot, so names with blanks stay whole:
        // "video.Frame rate mode" gives "Frame rate mode".
        const QString field = setting.first.section(QLatin1Char('.'), 1);
        // Null stands for "video", whose values belong to a stream node and not to a model. The
        // last branch is the audio model, so a mistyped prefix is written there without notice.
        VidraxModel *target = model == QLatin1String("global") ? static_cast<VidraxModel *>(&setup.global)
            : model == QLatin1String("filtering")              ? &setup.filtering
            : model == QLatin1String("subtitles")              ? &setup.subtitles
            : model == QLatin1String("video")                  ? nullptr
                                                               : &setup.audio;
        if (!target) {
            setup.video->addString(field, setting.second);
            continue;
        }
        // Rows carry text only, so the model's own field type decides the conversion. For a bool
        // field, any text but "true" means false.
        if (target->getTyp(field) == QLatin1String("bool"))
            target->setValue(field, setting.second == QLatin1String("true"));
        else
            target->setValue(field, setting.second);
    }
}

// Splits a built command back into words, so that the tests compare arguments and not quoting. A
// path such as "/media/my movie.mkv" has to come back as one word.
QStringList argumentsOf(const QString &command)
{
    QString error;
    const QStringList words = CommandText::splitArguments(command, &error);
    return words;
}

// Tells whether the words of run stand next to each other and in the same order somewhere in list.
// An empty run matches at the first position, even in an empty list, so rows with no expected
// words rest on their absent words. A run longer than the list gives false.
bool containsRun(const QStringList &list, const QStringList &run)
{
    // The bound keeps the window inside the list: with 21 words and a run of 2, the last start is
    // 19.
    for (int i = 0; i + run.size() <= list.size(); ++i) {
        if (list.mid(i, run.size()) == run)
            return true;
    }
    return false;
}

} // namespace

// Qt Test calls the private slots in the order declared and feeds each test from the slot of the
// same name ending in "_data". The tests build commands with prepareRun, whose result holds the
// first player's command at index 0 and the second player's at index 1. Its second, third and
// fourth flags ask for crop view, chapter view and dual view. A single test at the end starts
// mplayer itself.
class tst_PreviewCommand : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots, so the resource tables are loaded before the first
    // setup is built.
    void initTestCase() { loadResources(); }
    void plainSingleView();
    void settingsShowInCommand_data();
    void settingsShowInCommand();
    void refusedValues_data();
    void refusedValues();
    void subtitleOptions_data();
    void subtitleOptions();
    void inputForms_data();
    void inputForms();
    void scriptPlaybackNeedsAvisynth();
    void dualViewPlayers();
    void missingVideoIdRefused();
    void audioOnlyRun();
    void chapterViewWritesMarksIntoPrivateFolder();
    void realMplayerPlaysBuiltCommand_data();
    void realMplayerPlaysBuiltCommand();
};

// Compares the whole argument list, so an added, lost or moved option fails here. The table-driven
// tests below look just for short runs of words and would miss such a change.
void tst_PreviewCommand::plainSingleView()
{
    PreviewTestSetup setup;
    const QStringList calls = setup.preview->prepareRun({false, false, false, false});
    // The program name is read from the global model, so the test does not depend on where mplayer
    // is installed.
    const QStringList expected{setup.global.getString(QStringLiteral("mplayer")),
                               QStringLiteral("-slave"),
                               QStringLiteral("/media/my movie.mkv"),
                               QStringLiteral("-forcedsubsonly"),
                               QStringLiteral("-nosub"),
                               QStringLiteral("-noautosub"),
                               QStringLiteral("-fps"),
                               QStringLiteral("25"),
                               QStringLiteral("-nocache"),
                               QStringLiteral("-aid"),
                               QStringLiteral("1"),
                               QStringLiteral("-ao"),
                               QStringLiteral("pulse,alsa,null"),
                               QStringLiteral("-wid"),
                               QStringLiteral("WIDGET_ID"),
                               QStringLiteral("-osdlevel"),
                               QStringLiteral("3"),
                               QStringLiteral("-vo"),
                               QStringLiteral("xv,gl,x11,"),
                               QStringLiteral("-lavdopts"),
                               QStringLiteral("threads=2")};
    QCOMPARE(argumentsOf(calls.value(0)), expected);
    // A single view needs no second player. value(1) gives an empty string when the list has one
    // entry, so the check holds for a missing entry as well as for an empty one.
    QVERIFY(calls.value(1).isEmpty());
}

// The present column is one unbroken run of words in the order expected, while each word in absent
// is looked for on its own. Width and height describe the source, and the test copies them into
// the size fields before the row's settings are applied.
void tst_PreviewCommand::settingsShowInCommand_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QString sd = QStringLiteral("720"), sdH = QStringLiteral("576");
    // The filter text is width:height:x:y. 704 plus offset 8 is 712 and 560 plus 8 is 568, so the
    // rectangle stays within the 720x576 source.
    QTest::newRow("crop") << sd << sdH
                          << Settings{{"filtering.cropping", "true"}, {"filtering.cropWidth", "704"},
                                      {"filtering.cropHeight", "560"}, {"filtering.cropXpos", "8"},
                                      {"filtering.cropYpos", "8"}}
                          << QStringList{"-vf", "crop=704:560:8:8"} << QStringList{"-aspect"};
    // The row sets no crop size, so the fields hold the source's 720x576 and there is nothing to
    // cut off, although cropping is switched on.
    QTest::newRow("crop equal to source is dropped")
        << sd << sdH << Settings{{"filtering.cropping", "true"}} << QStringList{} << QStringList{"-vf"};
    QTest::newRow("resize equal to source writes no scale")
        << sd << sdH << Settings{{"filtering.resizing", "true"}} << QStringList{} << QStringList{"-vf"};
    // Since the run must be unbroken, this also fixes "-field-dominance" directly before "-vf".
    // Top field first gives -1 for the player and 1 as the second yadif number.
    QTest::newRow("yadif top field first")
        << sd << sdH << Settings{{"filtering.deinterlace", "true"}, {"filtering.scanorder", "top field first"}}
        << QStringList{"-field-dominance", "-1", "-vf", "yadif=0:1"} << QStringList{};
    // The mirror of the row above: bottom field first turns -1 into 1 for the player and 1 into 0
    // for yadif. Swapping one of the two without the other would make them contradict each other.
    QTest::newRow("yadif bottom field first")
        << sd << sdH << Settings{{"filtering.deinterlace", "true"}, {"filtering.scanorder", "bottom field first"}}
        << QStringList{"-field-dominance", "1", "-vf", "yadif=0:0"} << QStringList{};
    // The custom variant is tested without a scan order in the row. Its second number is then -1,
    // not the 0 or 1 that the scan order rows expect.
    QTest::newRow("yadif custom")
        << sd << sdH
        << Settings{{"filtering.deinterlace", "true"}, {"filtering.deinterlacer", "Yadif - custom"}}
        << QStringList{"-vf", "yadif=0:-1"} << QStringList{};
    // 8 is the filter's own default for dint_thres: the threshold is left out.
    QTest::newRow("filmdint thresholds")
        << sd << sdH
        << Settings{{"filtering.deinterlace", "true"}, {"filtering.deinterlacer", "ivtc - filmdint"},
                    {"filtering.filmDeintDiffThresh", "64"}}
        << QStringList{"-vf", "filmdint=diff_thres=64"} << QStringList{};
    // An AviSynth deinterlacer without a script writes no filter: no empty
    // "-vf" and no lone separator.
    QTest::newRow("deinterlacer without filter opens no chain")
        << sd << sdH
        << Settings{{"filtering.deinterlace", "true"}, {"filtering.deinterlacer", "QTGMC (Avisynth)"}}
        << QStringList{"-field-dominance", "-1"} << QStringList{"-vf"};
    // The crop view flag goes to prepareRun and not to a model. Asking for that view must not by
    // itself add a filter.
    QTest::newRow("crop view without cropping opens no chain")
        << sd << sdH << Settings{{"run.cropView", "true"}} << QStringList{} << QStringList{"-vf"};
    // The forced ratio is written as it stands: 4 / 3 = 1.33333. The picture size does not enter,
    // as 1920x800 with that pixel ratio would come to 3.2.
    QTest::newRow("forced PAR gives aspect")
        << QStringLiteral("1920") << QStringLiteral("1080")
        << Settings{{"filtering.forceOutputPar", "true"}, {"filtering.outputParW", "4"}, {"filtering.outputParH", "3"},
                    {"filtering.cropping", "true"}, {"filtering.cropWidth", "1920"}, {"filtering.cropHeight", "800"},
                    {"filtering.resizeWidth", "1920"}, {"filtering.resizeHeight", "800"}}
        << QStringList{"-aspect", "1.33333:1"} << QStringList{};
    // 1920 / 1080 times the input pixel ratio 2 is 3.55556. As this is above 3, it is written over
    // three: 3.55556 / 3 = 1.18519, hence "1.18519:3" and not "3.55556:1".
    QTest::newRow("wide aspect over three")
        << QStringLiteral("1920") << QStringLiteral("1080")
        << Settings{{"filtering.inputParW", "2"}, {"filtering.cropWidth", "1920"}, {"filtering.cropHeight", "1080"},
                    {"filtering.resizeWidth", "1920"}, {"filtering.resizeHeight", "1080"}}
        << QStringList{"-aspect", "1.18519:3"} << QStringList{};
    // Switching the threads off does not drop the option; it is still written, with a count of 1.
    QTest::newRow("no decoder threads")
        << sd << sdH << Settings{{"global.lavThreads", "false"}} << QStringList{"-lavdopts", "threads=1"}
        << QStringList{"threads=2"};
    // With a variable rate there is no single value for "-fps", so that option has to go and "-mc
    // 0" is expected instead.
    QTest::newRow("variable frame rate")
        << sd << sdH << Settings{{"video.Frame rate mode", "VFR"}} << QStringList{"-mc", "0"} << QStringList{"-fps"};
    // The model holds thousandths of a second and mplayer takes seconds: 250 becomes 0.25. The
    // delay follows the track choice directly.
    QTest::newRow("audio delay") << sd << sdH << Settings{{"audio.audioDelay", "250"}}
                                 << QStringList{"-aid", "1", "-delay", "0.25"} << QStringList{};
    QTest::newRow("VC-1 through libavcodec")
        << sd << sdH << Settings{{"video.Format", "VC-1"}} << QStringList{"-vfm", "ffmpeg"} << QStringList{"dshow"};
}

// Builds one command per row and checks it for expected words, unwanted words and a well-formed
// filter chain. The order matters: source sizes first, then the row's settings, then the run.
void tst_PreviewCommand::settingsShowInCommand()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(Settings, settings);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    PreviewTestSetup setup(QStringLiteral("/media/my movie.mkv"), true, width, height);
    // Starts every size at the source size, so a row differs from the source just where it says
    // so. In the crop row, cropWidth goes from 720 to 704 while the resize and output sizes stay
    // at the source size.
    for (const char *field : {"cropWidth", "resizeWidth", "outputWidth", "inputWidth", "expandWidth"})
        setup.filtering.setValue(QLatin1String(field), width);
    for (const char *field : {"cropHeight", "resizeHeight", "outputHeight", "inputHeight", "expandHeight"})
        setup.filtering.setValue(QLatin1String(field), height);
    // Has to follow the loops above, which would otherwise overwrite the sizes given by the row.
    apply(setup, settings);
    setup.preview->setCurrentAudio(setup.sound);
    // Picks up the "run." pair that apply() skipped and hands it over as the crop view flag.
    const bool cropView = settings.contains({QStringLiteral("run.cropView"), QStringLiteral("true")});
    const QStringList arguments = argumentsOf(setup.preview->prepareRun({false, cropView, false, false}).value(0));
    // Comes before the absence checks, because an empty list would pass all of them.
    QVERIFY2(!arguments.isEmpty(), "no command");
    QVERIFY2(containsRun(arguments, present), qPrintable(arguments.join(QLatin1Char('|'))));
    // Whole words are compared, so an unwanted "-vf" is not confused with "-vfm" in the VC-1 row.
    for (const QString &word : absent)
        QVERIFY2(!arguments.contains(word), qPrintable(word + QStringLiteral(" in ") + arguments.join(QLatin1Char('|'))));
    // Whatever the settings, the chain never carries an empty filter.
    const int chain = arguments.indexOf(QStringLiteral("-vf"));
    // The filter text is the word after "-vf". If the option were the last word, value() would
    // give an empty string and the first condition would fail the test.
    if (chain >= 0) {
        const QString filters = arguments.value(chain + 1);
        QVERIFY(!filters.isEmpty() && !filters.startsWith(QLatin1Char(',')) && !filters.contains(QStringLiteral(",,"))
                && !filters.endsWith(QLatin1Char(',')));
    }
}

// Each row holds a value that would bring further options, filters or style entries into the
// command if it were copied in unchanged. The message column is a part of the error text that
// names the value at fault.
void tst_PreviewCommand::refusedValues_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("videoOutput");
    QTest::addColumn<QString>("message");

    // Shared by the subtitle rows. Font name and code page concern an external subtitle, so
    // showing one is switched on; refusedValues() supplies the file.
    const Settings externalAss{{"subtitles.showExternalSubtile", "true"}, {"subtitles.embedSubtitle", "true"}};
    // The video output is handed over by setVideoOutput() and not through a model, which is why it
    // has a column of its own.
    QTest::newRow("video output with options")
        << Settings{} << QStringLiteral("x11 -dumpfile /tmp/x") << QStringLiteral("video output");
    QTest::newRow("frame rate not a number")
        << Settings{{"filtering.outputFramerate", "25 -dumpstream"}} << QString() << QStringLiteral("outputFramerate");
    // A comma separates filters in an mplayer chain, so this mode would end yadif and start a
    // second filter, "dsize=1:1".
    QTest::newRow("yadif mode adds a filter")
        << Settings{{"filtering.deinterlace", "true"}, {"filtering.deinterlacer", "Yadif - custom"},
                    {"filtering.yadifMode", "0,dsize=1:1"}}
        << QString() << QStringLiteral("yadifMode");
    // The quote and comma would close the font name and append an outline entry of their own to
    // the style list.
    QTest::newRow("font name with quote")
        << externalAss + Settings{{"subtitles.assFontname", "Ar\",Outline=9"}} << QString()
        << QStringLiteral("font name");
    QTest::newRow("code page with blank")
        << externalAss + Settings{{"subtitles.setSubcode", "true"}, {"subtitles.subcode", "cp1252 -sub x"}}
        << QString() << QStringLiteral("code page");
    QTest::newRow("video id not a number")
        << Settings{{"video.VideoID", "0 -dumpstream"}} << QString() << QStringLiteral("video id");
}

// A refusal has two parts, and both are checked: the first command is empty, and an error naming
// the value is recorded. An empty command alone could have some other cause.
void tst_PreviewCommand::refusedValues()
{
    QFETCH(Settings, settings);
    QFETCH(QString, videoOutput);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The subtitle really exists on disk, so a missing file cannot be what stops the subtitle
    // rows.
    const QString subtitle = folder.filePath(QStringLiteral("sub.srt"));
    QFile file(subtitle);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1\n00:00:00,000 --> 00:00:01,000\nHello\n");
    file.close();
    PreviewTestSetup setup;
    setup.subtitles.setValue(QStringLiteral("currentSubtitlePath"), subtitle);
    // A video id is asked for with more than one video stream.
    auto *second = new StreamNode(&setup.container, setup.video->input());
    // The second stream has a valid id of its own. The row's bad id goes into setup.video, so the
    // refusal must come from that one.
    second->setData(QStringLiteral("Video"), new DataNode(QStringLiteral("VideoID"), QStringLiteral("1")));
    setup.container.addStream(second);
    setup.global.setValue(QStringLiteral("currentVideo"), QStringLiteral("1"));
    apply(setup, settings);
    setup.preview->setVideoOutput(videoOutput);
    // Created ahead of prepareRun, so that the errors raised while building are recorded.
    MessageRecorder messages;
    const QStringList calls = setup.preview->prepareRun({false, false, false, false});
    QVERIFY2(calls.value(0).isEmpty(), qPrintable(calls.value(0)));
    QVERIFY2(messages.contains(ERROR, message), qPrintable(messages.texts(ERROR).join(QLatin1Char('\n'))));
}

void tst_PreviewCommand::subtitleOptions_data()
{
    QTest::addColumn<QString>("file"); // created in a temporary folder; empty: none
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("showSubtitles");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const Settings shown{{"subtitles.showExternalSubtile", "true"}};
    // Showing an external file is not enough to restyle it: without embedSubtitle no forced style
    // is written.
    QTest::newRow("external srt")
        << QStringLiteral("sub.srt") << shown << false
        << QStringList{"-subcp", "UTF-8", "-ass", "-sub", "<file>"} << QStringList{"-ass-force-style", "-nosub"};
    // The three adjacent literals join into one word, so the style list must arrive as a single
    // argument in exactly this order. "left top" becomes 5 in the older SSA numbering, where left
    // is 1 and the top row adds 4.
    QTest::newRow("forced style with all colours")
        << QStringLiteral("sub.srt")
        << shown + Settings{{"subtitles.embedSubtitle", "true"}, {"subtitles.useAssPrimaryColor", "true"},
                            {"subtitles.useAssSecondaryColor", "true"}, {"subtitles.useAssOutlineColor", "true"},
                            {"subtitles.useAssBackgroundColor", "true"}, {"subtitles.overwriteAlignment", "true"},
                            {"subtitles.subAlignment", "left top"}}
        << false
        << QStringList{"-ass-font-scale", "1", "-ass-force-style",
                       "Fontname=Arial,Outline=2,Shadow=1,MarginV=10,PrimaryColour=&H00FFFFFF,"
                       "SecondaryColour=&H0000FFFF,OutlineColour=&H00000000,BackColour=&H80000000,"
                       "Alignment=5,Fontsize=20"}
        << QStringList{};
    // embedSubtitle is on, as in the row above, yet no forced style is expected: an .ass file
    // brings its own styles, which an override would replace.
    QTest::newRow("ass keeps its own style")
        << QStringLiteral("sub.ass") << shown + Settings{{"subtitles.embedSubtitle", "true"}} << false
        << QStringList{"-ass", "-sub", "<file>"} << QStringList{"-ass-force-style"};
    // Compare with the first row: the chosen code page takes the place of UTF-8.
    QTest::newRow("code page") << QStringLiteral("sub.srt")
                               << shown + Settings{{"subtitles.setSubcode", "true"}, {"subtitles.subcode", "cp1250"}}
                               << false << QStringList{"-subcp", "cp1250"} << QStringList{};
    // Only a lower-case ".idx" is taken off for "-vobsub".
    QTest::newRow("vobsub") << QStringLiteral("sub.idx") << shown << false << QStringList{"-vobsub", "<stem>"}
                            << QStringList{"-sub"};
    // The ending is matched by case, so "SUB.IDX" is passed on whole, where "sub.idx" becomes
    // "sub".
    QTest::newRow("vobsub in capitals") << QStringLiteral("SUB.IDX") << shown << false
                                        << QStringList{"-vobsub", "<file>"} << QStringList{"-sub"};
    // The present list is empty and matches anything, so the row rests on the absent words and on
    // the log message checked at the end of the test.
    QTest::newRow("sup cannot be shown")
        << QStringLiteral("sub.sup") << shown << false << QStringList{} << QStringList{"-sub", "-vobsub", "-nosub"};
    // No external file is involved. The track comes from the global model's currentSubtitle, and
    // the showSubtitles flag is on.
    QTest::newRow("stream subtitle of a Matroska input")
        << QString() << Settings{{"global.currentSubtitle", "2"}} << true
        << QStringList{"-sid", "2", "-ass", "-embeddedfonts"} << QStringList{"-nosub"};
    QTest::newRow("subtitles off") << QString() << Settings{} << false
                                   << QStringList{"-forcedsubsonly", "-nosub", "-noautosub"} << QStringList{"-sid"};
}

// Creates the subtitle file if the row names one, builds the command and compares it after filling
// in the placeholders.
void tst_PreviewCommand::subtitleOptions()
{
    QFETCH(QString, file);
    QFETCH(Settings, settings);
    QFETCH(bool, showSubtitles);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // The blank in the folder name is deliberate test input: the subtitle path must survive
    // quoting and splitting as one word.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/sub title-XXXXXX"));
    QVERIFY(folder.isValid());
    PreviewTestSetup setup;
    const QString path = file.isEmpty() ? QString() : folder.filePath(file);
    if (!path.isEmpty()) {
        QFile subtitle(path);
        QVERIFY(subtitle.open(QIODevice::WriteOnly));
        subtitle.write("1\n00:00:00,000 --> 00:00:01,000\nHello\n");
        subtitle.close();
        setup.subtitles.setValue(QStringLiteral("currentSubtitlePath"), path);
    }
    apply(setup, settings);
    setup.preview->showSubtitles(showSubtitles);
    MessageRecorder messages;
    const QStringList arguments = argumentsOf(setup.preview->prepareRun({false, false, false, false}).value(0));
    QVERIFY2(!arguments.isEmpty(), qPrintable(messages.texts(ERROR).join('\n')));
    // Done this late because the paths are known only once the folder exists. replaceInStrings
    // works on parts of strings too, and lists without a placeholder stay as they are.
    present.replaceInStrings(QStringLiteral("<file>"), path);
    present.replaceInStrings(QStringLiteral("<stem>"), folder.filePath(QStringLiteral("sub")));
    QVERIFY2(containsRun(arguments, present), qPrintable(arguments.join(QLatin1Char('|'))));
    for (const QString &word : absent)
        QVERIFY2(!arguments.contains(word), qPrintable(word));
    // Leaving the subtitle out must not go unnoticed by the user, so the .sup row also needs the
    // log entry.
    if (file.endsWith(QLatin1String(".sup")))
        QVERIFY(messages.contains(LOG, QStringLiteral("Can't show a preview for .sup subtiles atm.")));
}

// The video path is relative to a temporary folder, for which "<folder>" stands in the expected
// words. An empty containerInput keeps the input the setup already has.
void tst_PreviewCommand::inputForms_data()
{
    QTest::addColumn<QString>("containerType");
    QTest::addColumn<QString>("containerInput");
    QTest::addColumn<QString>("videoPath"); // below a temporary folder
    QTest::addColumn<bool>("withAudio");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QString dvd = QStringLiteral("DVD");
    QTest::newRow("DVD title") << dvd << QStringLiteral("Title_3") << QStringLiteral("VIDEO_TS") << true << Settings{}
                               << QStringList{"-slave", "-nomouseinput", "-nokeepaspect", "-monitorpixelaspect", "1",
                                              "dvd://3", "-dvd-device", "<folder>/VIDEO_TS"}
                               << QStringList{"dvdnav://3"};
    QTest::newRow("DVD without sound through dvdnav")
        << dvd << QStringLiteral("Title_3") << QStringLiteral("VIDEO_TS") << false
        << Settings{{"global.dvdNavInsteadOfDVD", "true"}}
        << QStringList{"-nocache", "-demuxer", "lavf", "dvdnav://3", "-dvd-device"} << QStringList{"dvd://3"};
    // Chapters 2 to 5 out of 12 are a real selection, so the range is passed on.
    QTest::newRow("DVD chapters 2 to 5")
        << dvd << QStringLiteral("Title_3") << QStringLiteral("VIDEO_TS") << true
        << Settings{{"video.Chapter selection", "2-5"}, {"video.Chapter count", "12"}}
        << QStringList{"-chapter", "2-5"} << QStringList{};
    // A range from 1 to the chapter count of 12 covers the whole title, so no "-chapter" is
    // expected.
    QTest::newRow("DVD whole title") << dvd << QStringLiteral("Title_3") << QStringLiteral("VIDEO_TS") << true
                                     << Settings{{"video.Chapter selection", "1-12"}, {"video.Chapter count", "12"}}
                                     << QStringList{"dvd://3"} << QStringList{"-chapter"};
    // The device is the disc's root, the folder that holds BDMV: "disc/BDMV/PLAYLIST/00800.mpls"
    // leads to "disc". The title number is the stream's "MPlayer Title", not the playlist's file
    // name.
    QTest::newRow("Blu-ray playlist through libbluray")
        << QStringLiteral("File") << QString() << QStringLiteral("disc/BDMV/PLAYLIST/00800.mpls") << false
        << Settings{{"global.mplayerHasLibBluray", "true"}, {"video.MPlayer Title", "5"}}
        << QStringList{"br://5", "-bluray-device", "<folder>/disc"} << QStringList{};
    // Without the libbluray setting the playlist's items are used. "?=?" separates them, and the
    // first is expected as one word despite its blank.
    QTest::newRow("Blu-ray playlist items")
        << QStringLiteral("File") << QString() << QStringLiteral("disc/BDMV/PLAYLIST/00800.mpls") << false
        << Settings{{"video.PlaylistItems", "/media/a b.m2ts ?=? /media/c.m2ts"}}
        << QStringList{"/media/a b.m2ts"} << QStringList{"br://5"};
}

// Turns the setup's container into a DVD or a plain file, builds the command and compares it with
// the row's words.
void tst_PreviewCommand::inputForms()
{
    QFETCH(QString, containerType);
    QFETCH(QString, containerInput);
    QFETCH(QString, videoPath);
    QFETCH(bool, withAudio);
    QFETCH(Settings, settings);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(videoPath);
    // Creates just the parent folders. The playlist or VIDEO_TS entry itself does not exist, so
    // these rows test how the command is built and not whether the disc can be read.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    PreviewTestSetup setup(path, withAudio);
    setup.container.setType(containerType);
    if (!containerInput.isEmpty())
        setup.container.setInput(containerInput);
    apply(setup, settings);
    MessageRecorder messages;
    const QStringList arguments = argumentsOf(setup.preview->prepareRun({false, false, false, false}).value(0));
    QVERIFY2(!arguments.isEmpty(), qPrintable(messages.texts(ERROR).join(QLatin1Char('\n'))));
    present.replaceInStrings(QStringLiteral("<folder>"), folder.path());
    QVERIFY2(containsRun(arguments, present), qPrintable(arguments.join(QLatin1Char('|'))));
    for (const QString &word : absent)
        QVERIFY2(!arguments.contains(word), qPrintable(word));
}

// Expects a run through a script to be refused with an error, which holds on systems without
// AviSynth. The view flags are read after prepareRun because the run is what sets them.
void tst_PreviewCommand::scriptPlaybackNeedsAvisynth()
{
    PreviewTestSetup setup;
    AvisynthFileGenerator generator;
    generator.setScript(QStringLiteral("ColorBars()\n"));
    generator.setFilterNeeded(true);
    setup.preview->setAvisynthFileGenerator(&generator);
    MessageRecorder messages;
    // A dual view through a script is made by the script itself.
    QVERIFY(setup.preview->prepareRun({false, false, false, true}).value(0).isEmpty());
    QVERIFY(setup.preview->isDualAvisynth());
    QVERIFY(!setup.preview->isDualView());
    QVERIFY(messages.contains(ERROR, QStringLiteral("AviSynth is not available on this system")));
}

// Checks that a split view gives two commands, each showing one half of the output picture. The
// second player starts where the first one ends.
void tst_PreviewCommand::dualViewPlayers()
{
    PreviewTestSetup setup;
    setup.global.setValue(QStringLiteral("hSplitFilterPreview"), true);
    // The output width is what gets halved: 1280 / 2 = 640, so the left player crops at x 0 and
    // the right one at x 640, both 720 high.
    setup.filtering.setValue(QStringLiteral("outputWidth"), QStringLiteral("1280"));
    setup.filtering.setValue(QStringLiteral("outputHeight"), QStringLiteral("720"));
    const QStringList calls = setup.preview->prepareRun({false, false, false, true});
    const QStringList first = argumentsOf(calls.value(0));
    const QStringList second = argumentsOf(calls.value(1));
    // mplayer's UDP options keep the two players in step: the master sends its position and the
    // slave follows it. Both commands are therefore needed in these roles.
    QVERIFY(first.contains(QStringLiteral("-udp-master")));
    QVERIFY(containsRun(first, {"-vf", "crop=640:720:0:0"}));
    QVERIFY(second.contains(QStringLiteral("-udp-slave")));
    QVERIFY(containsRun(second, {"-vf", "crop=640:720:640:0"}));
    // The dual request plays no sound on either side.
    QVERIFY(containsRun(second, {"-mc", "0", "-nosound"}));
    QVERIFY(setup.preview->isSplitView());
}

// Covers an id that is empty, where refusedValues() covers one that is malformed. The second
// stream is needed because the id does not matter with a single one.
void tst_PreviewCommand::missingVideoIdRefused()
{
    PreviewTestSetup setup;
    setup.video->addString(QStringLiteral("VideoID"), QString());
    auto *second = new StreamNode(&setup.container, setup.video->input());
    second->setData(QStringLiteral("Video"), new DataNode(QStringLiteral("VideoID"), QStringLiteral("1")));
    setup.container.addStream(second);
    setup.global.setValue(QStringLiteral("currentVideo"), QStringLiteral("1"));
    MessageRecorder messages;
    QVERIFY(setup.preview->prepareRun({false, false, false, false}).value(0).isEmpty());
    QVERIFY(messages.contains(ERROR, QStringLiteral("Empty videoID!")));
}

// Without a usable video stream, the chosen audio stream becomes the main input of the run.
void tst_PreviewCommand::audioOnlyRun()
{
    PreviewTestSetup setup(QStringLiteral("/media/song.wav"));
    // The path differs from the setup's own input, which shows that the file played is the one of
    // the current audio stream.
    auto *wav = new StreamNode(&setup.container, QStringLiteral("/media/other track.wav"));
    wav->setData(QStringLiteral("Audio"), new DataNode(QStringLiteral("AudioID"), QStringLiteral("0")));
    setup.preview->setCurrentAudio(wav);
    setup.preview->setAudioOutput(QStringLiteral("null"));
    // A video index beyond the streams makes the run audio only.
    setup.global.setValue(QStringLiteral("currentVideo"), QStringLiteral("5"));
    const QStringList arguments = argumentsOf(setup.preview->prepareRun({false, false, false, false}).value(0));
    QVERIFY(setup.preview->isAudioOnly());
    QVERIFY2(containsRun(arguments, {"-slave", "-mc", "0", "-novideo"}), qPrintable(arguments.join('|')));
    QVERIFY(containsRun(arguments, {"/media/other track.wav", "-aid", "0"}));
    // The track is itself the input here, so it must not be added as a second sound source. With
    // no picture there is no window to pass either.
    QVERIFY(!arguments.contains(QStringLiteral("-audiofile")));
    QVERIFY(!arguments.contains(QStringLiteral("-wid")));
}

// Chapter view lets mplayer write an edit list. The test checks that the list goes into a folder
// of its own below the configured temporary path.
void tst_PreviewCommand::chapterViewWritesMarksIntoPrivateFolder()
{
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    // A planted file under the old fixed name is neither used nor written.
    const QString planted = shared.filePath(QStringLiteral("VidraxEDLFile.edl"));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), planted));
    PreviewTestSetup setup;
    setup.global.setValue(QStringLiteral("defaultTempPath"), shared.path());
    const QStringList arguments = argumentsOf(setup.preview->prepareRun({false, false, true, false}).value(0));
    const QString edl = setup.preview->edlPath();
    QVERIFY(containsRun(arguments, {"-edlout", edl}));
    QVERIFY(edl != planted);
    // The path of the edit list gives the folder that contains it, and the dir() of that folder is
    // its parent. The comparison with the shared path therefore proves that the folder lies
    // exactly one level below it.
    const QFileInfo folder(QFileInfo(edl).path());
    QCOMPARE(folder.dir().path(), shared.path());
    // The mask keeps the read bits of group and others and the write bit of others; none of them
    // may be set.
    QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
}

void tst_PreviewCommand::realMplayerPlaysBuiltCommand_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::newRow("plain") << Settings{};
    // Puts several filters and an aspect ratio into one command, so that mplayer has to accept the
    // joined chain. The crop fits the 320x240 clip: 304 + 8 = 312 and 224 + 8 = 232.
    QTest::newRow("crop, scale, deinterlace, aspect")
        << Settings{{"filtering.cropping", "true"}, {"filtering.cropWidth", "304"}, {"filtering.cropHeight", "224"},
                    {"filtering.cropXpos", "8"}, {"filtering.cropYpos", "8"}, {"filtering.resizing", "true"},
                    {"filtering.resizeWidth", "160"}, {"filtering.resizeHeight", "120"},
                    {"filtering.deinterlace", "true"}, {"filtering.scanorder", "top field first"},
                    {"filtering.inputParW", "16"}, {"filtering.inputParH", "15"}};
}

// Runs the built command with the installed mplayer, which catches options that look right as text
// but that the player rejects.
void tst_PreviewCommand::realMplayerPlaysBuiltCommand()
{
    QFETCH(Settings, settings);
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    PreviewTestSetup setup(clip, true, QStringLiteral("320"), QStringLiteral("240"));
    for (const char *field : {"cropWidth", "resizeWidth", "outputWidth", "inputWidth"})
        setup.filtering.setValue(QLatin1String(field), QStringLiteral("320"));
    for (const char *field : {"cropHeight", "resizeHeight", "outputHeight", "inputHeight"})
        setup.filtering.setValue(QLatin1String(field), QStringLiteral("240"));
    apply(setup, settings);
    // The null outputs let the run work without a display or a sound device.
    setup.preview->setVideoOutput(QStringLiteral("null"));
    setup.preview->setAudioOutput(QStringLiteral("null"));
    QStringList arguments = argumentsOf(setup.preview->prepareRun({false, false, false, false}).value(0));
    const int wid = arguments.indexOf(QStringLiteral("-wid"));
    // Index 0 is the program, so a found option is greater than 0. This also guards the erase
    // below, which would start before the list at -1.
    QVERIFY(wid > 0);
    // Removes the option together with its value, as the setup's window id belongs to no real
    // window.
    arguments.erase(arguments.begin() + wid, arguments.begin() + wid + 2);
    // Ends the run after five frames, so the test does not play the whole clip.
    arguments << QStringLiteral("-frames") << QStringLiteral("5");
    // The changed words have to be joined, and thereby quoted, again before they are run as a
    // command.
    const CommandRun::Result result = CommandRun::run(CommandText::join(arguments));
    QVERIFY2(result.succeeded(), qPrintable(result.outcome.text + result.standardError));
    // Success alone does not prove that a picture was decoded. mplayer prints this line when it
    // opens the video output.
    QVERIFY2(result.standardOutput.contains(QStringLiteral("VO: [null]")), qPrintable(result.standardOutput));
    QVERIFY(!result.standardError.contains(QStringLiteral("Error parsing option")));
}

// The moc include has to follow, because a class with Q_OBJECT that is defined in a source file
// needs its generated code compiled in that same file.
QTEST_MAIN(tst_PreviewCommand)
#include "tst_previewcommand.moc"
