// The viewer window against the AviSynth stand-in (Debian has no AviSynth):
// loading a script, showing its frames, the cut list and its close report,
// the display options that rebuild the script, and every load failure.

#include "ImageLabel.h"
#include "MarkSlider.h"
#include "VfwViewer.h"
#include "ViewerTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

const QByteArray rgbClip("width=64\nheight=48\nframes=10\npixel=RGB32\n");
// With 1000 frames the last one is 999, which leaves room for the cut ranges used below.
const QByteArray longClip("width=32\nheight=24\nframes=1000\npixel=RGB32\n");

// Restores an environment variable when the test ends.
class EnvironmentChange
{
public:
    // The old value is read in the initialisers, before the body overwrites it. Only the pointer
    // to the name is kept, so the name must outlive the object, as a string literal does.
    EnvironmentChange(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentChange()
    {
        // qgetenv() returns an empty array both for an unset and for an empty variable, so m_had
        // decides whether the variable is put back or removed.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

// Qt Test calls init() and cleanup() around each test and each data row. The windows are locals of
// the tests, so they are destroyed, and have printed their closing lines, before cleanup() counts
// the environments left.
class TestFakeAvisynthWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensAScriptAndShowsItsFirstFrameUpright();
    void colourSpaces_data();
    void colourSpaces();
    void navigationStaysInsideTheClip();
    void compareModeNamesTheHalves();
    void loadFailures_data();
    void loadFailures();
    void missingLibrary();
    void libraryWithoutEnvironment();
    void withoutScriptTheWindowOffersOpen();
    void initialisationNeedsAScriptAndNoEnvironment();
    void closeReport_data();
    void closeReport();
    void failedLoadKeepsThePassedCuts_data();
    void failedLoadKeepsThePassedCuts();
    void addingCutsFromTheSlider();
    void refusedRanges_data();
    void refusedRanges();
    void removingACut();
    void infoRebuildsTheScriptInAPrivateFolder();
    void infoWithoutPluginLineInvokesFFInfo();
    void infoIsOffForUnknownSources();
    void histogramKeepsTheCutList();
    void aspectCorrectionEditsTheScript();
    void openingAnotherScript();
    void savingTheFrame();
    void screenshot();

private:
    std::unique_ptr<vfwViewer> open(const QByteArray &script, bool cutMode = false, const QString &cuts = {},
                                    double aspect = 1.0, const QString &name = QStringLiteral("clip.avs"));
    // Finds a child at any depth by object name and type, and returns null if there is none. The
    // tests thus depend on the object names the window gives its widgets; one test uses the null
    // to show that a widget is absent.
    template<typename T>
    T *widget(vfwViewer *viewer, const char *name)
    {
        return viewer->findChild<T *>(QLatin1String(name));
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    // What was printed since init() or the last clear(), with ordinary lines in out and error
    // lines in errors. Tests clear it to look at one step alone.
    std::unique_ptr<PrintedLines> m_lines;
    FakeAvisynth m_fake;
    // Set by open() to the script it wrote last; expected messages are built from it, so it is
    // valid only after that call.
    QString m_scriptPath;
};

void TestFakeAvisynthWindow::initTestCase()
{
    // Run by hand as well as through CTest.
    if (!qEnvironmentVariableIsSet("FRAMESCOPE_AVISYNTH_LIBRARY"))
        qputenv("FRAMESCOPE_AVISYNTH_LIBRARY", FAKE_AVISYNTH_LIBRARY);
    QVERIFY(m_fake.loaded());
}

void TestFakeAvisynthWindow::init()
{
    m_folder.reset(new QTemporaryDir);
    QVERIFY(m_folder->isValid());
    // cleanup() has already dropped the previous object. Otherwise reset() would have the old and
    // the new one alive together for a moment, since the new one is built first.
    m_lines.reset(new PrintedLines);
    m_fake.reset();
}

void TestFakeAvisynthWindow::cleanup()
{
    m_lines.reset();
    m_folder.reset();
    // Every window gave its environment back.
    QCOMPARE(m_fake.liveEnvironments(), 0);
}

// Writes the script into the test's folder and builds a window on it. The constructor already
// loads the script, so environment variables must be set before this call, and the printed lines
// and the first frame can be checked right after it. The caller owns the window; resetting the
// pointer closes it.
std::unique_ptr<vfwViewer> TestFakeAvisynthWindow::open(const QByteArray &script, bool cutMode, const QString &cuts,
                                                        double aspect, const QString &name)
{
    m_scriptPath = writeFixture(m_folder->path(), name, script);
    return std::unique_ptr<vfwViewer>(new vfwViewer(nullptr, m_scriptPath, aspect, cutMode, cuts));
}

void TestFakeAvisynthWindow::opensAScriptAndShowsItsFirstFrameUpright()
{
    auto viewer = open(rgbClip);
    QVERIFY(viewer->hasScriptEnvironment());
    QCOMPARE(viewer->libraryVersion(), QStringLiteral("AviSynth stand-in 1.0"));
    QCOMPARE(viewer->frameCount(), 10);
    QCOMPARE(viewer->currentFrame(), 0);
    // Frames count from 0, so 10 frames give a slider maximum of 9.
    QCOMPARE(widget<MarkSlider>(viewer.get(), "frameHorizontalSlider")->maximum(), 9);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("showing frame number: 0 of 10"));
    QCOMPARE(widget<QLabel>(viewer.get(), "frameNumberLabel")->text(), QStringLiteral("(0)"));

    // Rows come bottom row first with a padded pitch; the picture stands upright and opaque.
    const QImage image = viewer->currentImage();
    QCOMPARE(image.size(), QSize(64, 48));
    for (const QPoint &at : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 47), QPoint(17, 29), QPoint(63, 47)})
        QCOMPARE(image.pixel(at), qRgba(0, at.y(), at.x(), 255));

    // One screen's share of the desktop bounds the picture.
    QCOMPARE(viewer->maximumPictureSize(), QGuiApplication::primaryScreen()->virtualGeometry().size());

    QCOMPARE(m_lines->errors, QStringList());
    // The lines must come in this order. There is no line about ConvertToRGB32 among them, because
    // the clip is RGB32 already.
    const QStringList expected{"Initializing the avisynth script environment,..",
                               " Loaded avisynth dll,..",
                               " Loaded CreateScriptEnvironment definition from dll,..",
                               " Created an IScriptEnvironment,..",
                               " Looking for avisynth version,..",
                               "  current avisynth version: AviSynth stand-in 1.0",
                               " Input type:",
                               "  ffmpegSource: 0",
                               "  mpeg2source: 0",
                               "  dgnvsource: 0",
                               "  ffmpegsource2: 0",
                               " Importing: " + m_scriptPath + " into the environment,.. ",
                               " Script seems be a valid,..",
                               " Initializing a clip,..",
                               " Grabbing clip infos,..",
                               " Checking colorspace,..",
                               "  current color space is RGB32",
                               " Grabbing clip length,..",
                               " -> Clip contains: 10 frames",
                               " Adjusting slider to frame count,..",
                               " label resolution 64x48",
                               " showing first frame,..",
                               "finished initializing the avisynth script environment,.."};
    // Only the beginning is compared, so lines printed after the load has finished do not matter.
    QCOMPARE(m_lines->out.mid(0, expected.size()), expected);
}

void TestFakeAvisynthWindow::colourSpaces_data()
{
    QTest::addColumn<QByteArray>("pixel");
    QTest::addColumn<QString>("line");
    // No row uses RGB32, so each of them takes the path through the conversion, RGB24 included.
    QTest::newRow("YV12") << QByteArray("YV12") << "  current color space is Yv12";
    QTest::newRow("YUY2") << QByteArray("YUY2") << "  current color space is YUY2";
    QTest::newRow("RGB24") << QByteArray("RGB24") << "  current color space is RGB";
    QTest::newRow("other YUV") << QByteArray("YV24") << "  current color space is YUV";
    QTest::newRow("unknown") << QByteArray("none") << "  current color space is unknown";
}

void TestFakeAvisynthWindow::colourSpaces()
{
    QFETCH(QByteArray, pixel);
    QFETCH(QString, line);
    auto viewer = open("width=16\nheight=8\nframes=3\npixel=" + pixel + '\n');
    QVERIFY(m_lines->out.contains(line));
    QVERIFY(m_lines->out.contains(QStringLiteral(" invoking: ConvertToRGB32")));
    // The conversion yields a new clip, whose data the window has to read again before it shows a
    // frame.
    QVERIFY(m_lines->out.contains(QStringLiteral(" initializing the clip anew,..")));
    QCOMPARE(viewer->currentImage().size(), QSize(16, 8));
    QCOMPARE(m_lines->errors, QStringList());
}

void TestFakeAvisynthWindow::navigationStaysInsideTheClip()
{
    auto viewer = open(rgbClip);
    auto *next = widget<QPushButton>(viewer.get(), "nextPushButton");
    auto *previous = widget<QPushButton>(viewer.get(), "previousPushButton");
    auto *slider = widget<MarkSlider>(viewer.get(), "frameHorizontalSlider");

    next->click();
    QCOMPARE(viewer->currentFrame(), 1);
    // Red grows by 16 with the frame number, so it tells whether the picture really changed: 0 for
    // frame 0, 16 for frame 1.
    QCOMPARE(qRed(viewer->currentImage().pixel(0, 0)), 16);
    // Moving the slider from code shows the frame too, just as the buttons do.
    slider->setValue(9);
    QCOMPARE(viewer->currentFrame(), 9);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("showing frame number: 9 of 10"));
    // The last frame is frame count - 1: Next there asks the library for nothing more.
    next->click();
    QCOMPARE(viewer->currentFrame(), 9);
    QCOMPARE(m_fake.highestFrameAsked(), 9);
    // Called directly, showFrame() must refuse as well: 10 is one past the last frame and -1 one
    // before the first. The current frame stays at 9 and the library is not asked for frame 10.
    viewer->showFrame(10);
    viewer->showFrame(-1);
    QCOMPARE(m_fake.highestFrameAsked(), 9);
    QCOMPARE(viewer->currentFrame(), 9);

    slider->setValue(0);
    // Previous on frame 0 stays there instead of going to -1.
    previous->click();
    QCOMPARE(viewer->currentFrame(), 0);
    QCOMPARE(qRed(viewer->currentImage().pixel(0, 0)), 0);

    // A new interpolation draws the same frame anew with it.
    auto *label = widget<ImageLabel>(viewer.get(), "showLabel");
    QCOMPARE(label->interpolation(), QStringLiteral("none"));
    widget<QComboBox>(viewer.get(), "interpolationComboBox")->setCurrentText(QStringLiteral("bicubic"));
    QCOMPARE(label->interpolation(), QStringLiteral("bicubic"));
    QCOMPARE(viewer->currentFrame(), 0);
    QCOMPARE(m_lines->errors, QStringList());
}

void TestFakeAvisynthWindow::compareModeNamesTheHalves()
{
    // The assignment in the script text is what switches the title to naming the two sides; the
    // clip itself is the same as in the other tests.
    auto viewer = open("SourceFiltered = Source\n" + rgbClip);
    QCOMPARE(viewer->windowTitle(),
             QStringLiteral("showing frame number: 0 of 10 (left side = original, right side = filtered)"));
}

void TestFakeAvisynthWindow::loadFailures_data()
{
    QTest::addColumn<QByteArray>("script");
    // %1 stands for the script's path, which is not known until open() has written the file. The
    // list holds the complete error output, in order and character for character.
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<bool>("finishes");

    QTest::newRow("script error") << QByteArray("error=Script error: there is no function named \"Foo\"")
                                  << QStringList{"Avisynth error:", "Script error: there is no function named \"Foo\"",
                                                 "Couldn't import: %1"}
                                  << false;
    // The line break is part of one message, so this row expects a single entry.
    QTest::newRow("a number, no clip") << QByteArray("number=3")
                                       << QStringList{"Couldn't import: %1\r\nScript seems not to be a valid avisynth "
                                                      "script."}
                                       << false;
    QTest::newRow("fault inside import") << QByteArray("fault=import")
                                         << QStringList{"Unknown C++ exception", "Couldn't import: %1"} << false;
    QTest::newRow("no video") << QByteArray("width=0") << QStringList{"Input has no video stream -> aborting"}
                              << false;
    QTest::newRow("conversion fault") << QByteArray("pixel=YV12\nfault=convert")
                                      << QStringList{"Unknown C++ exception,..",
                                                     "Couldn't invoke 'ConvertToTGB()' -> aborting"}
                                      << false;
    // A clip with a valid size but no frames is refused with the same message as one of width 0.
    QTest::newRow("no frames") << QByteArray("pixel=RGB32\nframes=0")
                               << QStringList{"Input has no video stream -> aborting"} << false;
    // Here the load itself succeeds and just the picture is missing, so this is the one row that
    // expects the finishing line.
    QTest::newRow("frame fault") << QByteArray("pixel=RGB32\nfault=frame") << QStringList{" couldn't show frame,..."}
                                 << true;
}

void TestFakeAvisynthWindow::loadFailures()
{
    QFETCH(QByteArray, script);
    QFETCH(QStringList, errors);
    auto viewer = open(script);
    // The loop takes references so that the replacement changes the list itself, and it runs after
    // open() because that sets m_scriptPath.
    for (QString &error : errors)
        error.replace(QLatin1String("%1"), m_scriptPath);
    QCOMPARE(m_lines->errors, errors);
    QVERIFY(viewer->currentImage().isNull());
    // -1 means that no frame has been shown; 0 would be a valid frame number.
    QCOMPARE(viewer->currentFrame(), -1);
    // A frame that cannot be shown leaves the loaded script in place.
    QTEST(m_lines->out.contains(QStringLiteral("finished initializing the avisynth script environment,..")), "finishes");
}

void TestFakeAvisynthWindow::missingLibrary()
{
    // The folder is new and empty apart from the script, so this path cannot lead to a library.
    const QString missing = m_folder->filePath(QStringLiteral("libavisynth.so"));
    // Declared before the window, so the variable is set when the constructor loads the library
    // and is restored only after the window has gone.
    EnvironmentChange library("FRAMESCOPE_AVISYNTH_LIBRARY", QFile::encodeName(missing));
    auto viewer = open(rgbClip);
    QCOMPARE(m_lines->errors.size(), 1);
    const QString prefix = QStringLiteral("Could not load %1!").arg(missing);
    QVERIFY2(m_lines->errors.first().startsWith(prefix), qPrintable(m_lines->errors.first()));
    // The loader's reason follows directly.
    QVERIFY(m_lines->errors.first().size() > prefix.size());
    QVERIFY(!viewer->hasScriptEnvironment());
    // The label keeps the text set before the load, since no frame ever replaces it.
    QCOMPARE(widget<QLabel>(viewer.get(), "showLabel")->text(), QStringLiteral("Preparing environment for %1").arg(m_scriptPath));
}

void TestFakeAvisynthWindow::libraryWithoutEnvironment()
{
    EnvironmentChange none("FAKE_AVISYNTH_NO_ENVIRONMENT", "1");
    auto viewer = open(rgbClip);
    QCOMPARE(m_lines->errors, QStringList{"Could not create IScriptenvironment,..."});
    QVERIFY(!viewer->hasScriptEnvironment());
}

void TestFakeAvisynthWindow::withoutScriptTheWindowOffersOpen()
{
    // Cuts are passed although cut mode is off and there is no script: they must neither bring up
    // the cut controls nor print a line.
    vfwViewer viewer(nullptr, QString(), 0.0, false, QStringLiteral("1-5"));
    QVERIFY(widget<QPushButton>(&viewer, "openAvsPushButton"));
    QVERIFY(!widget<QWidget>(&viewer, "cutStackedWidget"));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("framescope"));
    QCOMPARE(widget<QLabel>(&viewer, "showLabel")->text(), QStringLiteral("Video Frame"));
    // Without a script the bound is this fixed size; once a script is loaded, it is taken from the
    // desktop.
    QCOMPARE(viewer.maximumPictureSize(), QSize(1920, 1080));
    QCOMPARE(m_lines->out, QStringList());
}

void TestFakeAvisynthWindow::initialisationNeedsAScriptAndNoEnvironment()
{
    vfwViewer empty(nullptr, QString(), 0.0, false, QString());
    // Switching an option on asks for a rebuild, which reaches the initialisation even with no
    // script to load.
    widget<QCheckBox>(&empty, "histogramCheckBox")->setChecked(true);
    QCOMPARE(m_lines->errors, QStringList{"Current input is empty,.."});

    // Without this the error of the first window would still be in the list compared below.
    m_lines->clear();
    auto viewer = open(rgbClip);
    // A negative result is the refusal. The environment in use stays as it was, hence the count of
    // 1 below; the first window, still open, holds none.
    QVERIFY(viewer->initScriptEnvironment(0, QString()) < 0);
    QCOMPARE(m_lines->errors, QStringList{"Init called on existing environment,.."});
    QCOMPARE(m_fake.liveEnvironments(), 1);
}

void TestFakeAvisynthWindow::closeReport_data()
{
    QTest::addColumn<bool>("cutMode");
    QTest::addColumn<QString>("cuts");
    QTest::addColumn<QStringList>("report");
    // Counts the error lines printed while the window opens, one for each refused piece. The
    // report column holds what is printed on closing.
    QTest::addColumn<int>("refusals");

    const QString closing = QStringLiteral("Closing,...");
    const QString collecting = QStringLiteral("Collecting cuts,..");
    const QString finished = QStringLiteral("finished,...");
    QTest::newRow("cut mode, no cuts") << true << "" << QStringList{closing, collecting, finished} << 0;
    QTest::newRow("without cut mode the passed cuts are dropped")
        << false << "5-10" << QStringList{closing, finished} << 0;
    // The separator is #. The piece "abc" is refused by itself, and the ranges on both sides of it
    // are kept.
    QTest::newRow("text that is no range is skipped")
        << true << "5-10#abc#20-30" << QStringList{closing, collecting, "Cut: 5-10", "Cut: 20-30", finished} << 1;
    QTest::newRow("reversed") << true << "30-20" << QStringList{closing, collecting, finished} << 1;
    // Pieces are taken from left to right, so the range that came first stays and the later one
    // that overlaps it is refused.
    QTest::newRow("end inside") << true << "100-200#150-300"
                                << QStringList{closing, collecting, "Cut: 100-200", finished} << 1;
    QTest::newRow("contained") << true << "100-200#120-180"
                               << QStringList{closing, collecting, "Cut: 100-200", finished} << 1;
    QTest::newRow("equal") << true << "100-200#100-200" << QStringList{closing, collecting, "Cut: 100-200", finished}
                           << 1;
    // Both ends belong to a cut, so frame 200 would lie in both ranges.
    QTest::newRow("shared frame") << true << "100-200#200-300"
                                  << QStringList{closing, collecting, "Cut: 100-200", finished} << 1;
    // The clip's last frame is 999: a cut may end there, but 1000 is already outside.
    QTest::newRow("past the last frame") << true << "900-999#1000-1000"
                                         << QStringList{closing, collecting, "Cut: 900-999", finished} << 1;
    // Order goes by the number of the first frame: 7, 10, 500. Comparing text would give
    // 0010-0020, 500-600, 7-8. The leading zeros are kept as they were passed.
    QTest::newRow("sorted by frame, text kept")
        << true << "500-600#0010-0020#7-8" << QStringList{closing, collecting, "Cut: 7-8", "Cut: 0010-0020", "Cut: 500-600", finished}
        << 0;
    // Splitting at # gives four pieces and each is refused: one for the text behind its range, the
    // others for a minus sign, a plus sign and a leading space. No such text can thus reach the
    // report.
    QTest::newRow("script text refused") << true << "5-10\")\nEvil(\"#-1-5#+3-4# 6-7"
                                         << QStringList{closing, collecting, finished} << 4;
    // The empty piece behind the last separator is skipped without an error.
    QTest::newRow("trailing separator") << true << "5-10#" << QStringList{closing, collecting, "Cut: 5-10", finished}
                                        << 0;
}

void TestFakeAvisynthWindow::closeReport()
{
    QFETCH(bool, cutMode);
    QFETCH(QString, cuts);
    QFETCH(QStringList, report);
    QFETCH(int, refusals);
    auto viewer = open(longClip, cutMode, cuts);
    QCOMPARE(m_lines->errors.size(), refusals);
    // Drops the lines of the load, so that only those of closing are compared.
    m_lines->clear();
    // Destroying the window is what prints the report.
    viewer.reset();
    QCOMPARE(m_lines->out, report);
}

void TestFakeAvisynthWindow::failedLoadKeepsThePassedCuts_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("script error") << QByteArray("error=broken");
    QTest::newRow("no video") << QByteArray("width=0");
    QTest::newRow("conversion fault") << QByteArray("fault=convert");
}

void TestFakeAvisynthWindow::failedLoadKeepsThePassedCuts()
{
    QFETCH(QByteArray, script);
    // With no clip there is no frame count to check against, yet the cuts are still parsed and
    // sorted: 5 comes before 20. They are reported on closing, so a failed load does not lose them
    // for the caller.
    auto viewer = open(script, true, QStringLiteral("20-30#0005-0010"));
    QCOMPARE(viewer->cuts(), (QStringList{"0005-0010", "20-30"}));
    m_lines->clear();
    viewer.reset();
    QCOMPARE(m_lines->outStartingWith(QStringLiteral("Cut:")), (QStringList{"Cut: 0005-0010", "Cut: 20-30"}));
}

void TestFakeAvisynthWindow::addingCutsFromTheSlider()
{
    auto viewer = open(longClip, true);
    auto *slider = widget<MarkSlider>(viewer.get(), "frameHorizontalSlider");
    auto *add = widget<QPushButton>(viewer.get(), "addCutPushButton");
    QCOMPARE(slider->maximum(), 999);

    // The untouched selection is the whole clip: nothing to add.
    add->click();
    QCOMPARE(viewer->cuts(), QStringList());

    viewer->showFrame(40);
    // Setting one end leaves the other alone: first 40 to 999, then, with the end set on the same
    // frame, 40 to 40.
    widget<QPushButton>(viewer.get(), "setCutStartPushButton")->click();
    QCOMPARE(slider->cutStart(), 40);
    QCOMPARE(slider->cutEnd(), 999);
    widget<QPushButton>(viewer.get(), "setCutEndPushButton")->click();
    QCOMPARE(slider->cutEnd(), 40);
    // A selection of one frame is not added.
    add->click();
    QCOMPARE(viewer->cuts(), QStringList());

    // The refused add left the selection as it was, so its end is still 40 and moving the start
    // gives 5 to 40. The entry is written with four digits per number.
    viewer->showFrame(5);
    widget<QPushButton>(viewer.get(), "setCutStartPushButton")->click();
    QCOMPARE(slider->cutStart(), 5);
    add->click();
    QCOMPARE(viewer->cuts(), QStringList{"0005-0040"});
    QVERIFY(m_lines->out.contains(QStringLiteral("add cut item: 0005-0040")));
    // A successful add puts the selection back to the whole clip and passes the new list to the
    // slider.
    QCOMPARE(slider->cutStart(), 0);
    QCOMPARE(slider->cutEnd(), 999);
    QCOMPARE(slider->cutList(), QStringList{"0005-0040"});

    // A later range earlier in the clip goes first.
    viewer->showFrame(900);
    // The end is 999 again after the last add, so setting the start alone gives 900 to 999.
    widget<QPushButton>(viewer.get(), "setCutStartPushButton")->click();
    add->click();
    viewer->showFrame(1);
    widget<QPushButton>(viewer.get(), "setCutStartPushButton")->click();
    viewer->showFrame(3);
    widget<QPushButton>(viewer.get(), "setCutEndPushButton")->click();
    add->click();
    QCOMPARE(viewer->cuts(), (QStringList{"0001-0003", "0005-0040", "0900-0999"}));

    m_lines->clear();
    viewer.reset();
    QCOMPARE(m_lines->outStartingWith(QStringLiteral("Cut:")),
             (QStringList{"Cut: 0001-0003", "Cut: 0005-0040", "Cut: 0900-0999"}));
}

void TestFakeAvisynthWindow::refusedRanges_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("refusal");
    // All rows are tried against the cut 0100-0200. The number in brackets is the end of that cut
    // which the new range covers: 150-300 covers 200, 50-150 covers 100.
    QTest::newRow("end inside") << 150 << 300 << "Ignored 150-300 since it overlaps with 0100-0200 (200).";
    QTest::newRow("start inside") << 50 << 150 << "Ignored 50-150 since it overlaps with 0100-0200(100).";
    QTest::newRow("inside") << 120 << 180 << "Ignored 120-180 since it lies inside 0100-0200.";
    // An equal range covers both ends. The message names 100, so the start is looked at first, and
    // the case counts as overlapping, not as lying inside.
    QTest::newRow("equal") << 100 << 200 << "Ignored 100-200 since it overlaps with 0100-0200(100).";
    QTest::newRow("touching") << 200 << 250 << "Ignored 200-250 since it overlaps with 0100-0200 (200).";
    QTest::newRow("reversed") << 300 << 250 << "Ignored 300-250 since its first frame lies behind its last.";
    QTest::newRow("past the clip") << 900 << 1000 << "Ignored 900-1000 since the clip ends with frame 999.";
    // 201 and, in the next row, 99 are the nearest frames still free beside the cut.
    QTest::newRow("beside") << 201 << 300 << "";
    QTest::newRow("before") << 0 << 99 << "";
}

void TestFakeAvisynthWindow::refusedRanges()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, refusal);
    auto viewer = open(longClip, true, QStringLiteral("0100-0200"));
    // Opening the window checks the passed cut too; its lines must not mix with those of the call
    // below.
    m_lines->clear();
    // The call only answers and prints: one line for the check and, if refused, exactly one
    // reason.
    QCOMPARE(viewer->isValidCut(start, end), refusal.isEmpty());
    QCOMPARE(m_lines->out, QStringList{QStringLiteral(" checking is valid for: %1-%2").arg(start).arg(end)});
    QCOMPARE(m_lines->errors, refusal.isEmpty() ? QStringList() : QStringList{refusal});
}

void TestFakeAvisynthWindow::removingACut()
{
    auto viewer = open(longClip, true, QStringLiteral("10-20#30-40"));
    auto *list = widget<QListWidget>(viewer.get(), "cutListWidget");
    auto *remove = widget<QPushButton>(viewer.get(), "removeCutPushButton");
    // No row is selected yet, so Remove must leave both cuts alone.
    remove->click();
    QCOMPARE(viewer->cuts().size(), 2);
    list->setCurrentRow(0);
    remove->click();
    QCOMPARE(viewer->cuts(), QStringList{"30-40"});
    QVERIFY(m_lines->out.contains(QStringLiteral("removing 10-20 from cut-list")));
    // The slider has its own copy of the list to draw, which has to follow each removal.
    QCOMPARE(widget<MarkSlider>(viewer.get(), "frameHorizontalSlider")->cutList(), QStringList{"30-40"});
}

void TestFakeAvisynthWindow::infoRebuildsTheScriptInAPrivateFolder()
{
    // The LoadPlugin line matters: its folder, /opt/avs/, is where the rebuilt script imports
    // FFMS2.avsi from. The file name has two dots to show that just the last ending is cut off.
    const QByteArray script = "LoadPlugin(\"/opt/avs/ffms2.dll\")\nFFVideoSource(\"a.mkv\")\n" + rgbClip + "return last\n";
    auto viewer = open(script, true, QStringLiteral("2-3"), 1.0, QStringLiteral("my clip.v1.avs"));
    auto *info = widget<QCheckBox>(viewer.get(), "infoCheckBox");
    QVERIFY(info->isEnabled());
    QVERIFY(viewer->temporaryScriptPath().isEmpty());
    // A frame other than the first, so that a rebuild starting over at 0 would be noticed.
    viewer->showFrame(4);
    info->setChecked(true);

    const QString temporary = viewer->temporaryScriptPath();
    QCOMPARE(QFileInfo(temporary).fileName(), QStringLiteral("my clip.v1_tmp.avs"));
    // Nothing is written beside the user's script.
    QVERIFY(QFileInfo(temporary).absolutePath() != QFileInfo(m_scriptPath).absolutePath());
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList{"my clip.v1.avs"});
    QCOMPARE(m_fake.lastImport(), temporary);
    QFile file(temporary);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The added lines must stand before "return last", since nothing after the return would take
    // effect; the return is therefore moved to the end.
    QVERIFY(file.readAll().endsWith("\nImport(\"/opt/avs/FFMS2.avsi\")\nFFInfo()\nreturn last"));
    file.close();
    // Same position, same cuts.
    QCOMPARE(viewer->currentFrame(), 4);
    QCOMPARE(viewer->cuts(), QStringList{"2-3"});

    m_lines->clear();
    viewer.reset();
    // The temporary script is deleted on closing, after the cuts have been reported. The user's
    // own script must survive, as checked below.
    QCOMPARE(m_lines->out, (QStringList{"Closing,...", "Collecting cuts,..", "Cut: 2-3", "deleting: " + temporary,
                                        "finished,..."}));
    QVERIFY(!QFile::exists(temporary));
    QVERIFY(QFile::exists(m_scriptPath));
}

void TestFakeAvisynthWindow::infoWithoutPluginLineInvokesFFInfo()
{
    // Without a LoadPlugin line there is no folder to import from. FFInfo is then invoked on the
    // loaded clip, so no temporary script is written and the user's own file is imported.
    auto viewer = open("FFVideoSource(\"a.mkv\")\n" + rgbClip);
    widget<QCheckBox>(viewer.get(), "infoCheckBox")->setChecked(true);
    QVERIFY(viewer->temporaryScriptPath().isEmpty());
    QCOMPARE(m_fake.lastImport(), m_scriptPath);
    QCOMPARE(m_fake.ffinfoCalls(), 1);
    QVERIFY(m_lines->out.contains(QStringLiteral(" invoking: FFInfo")));
    QVERIFY(!viewer->currentImage().isNull());
}

void TestFakeAvisynthWindow::infoIsOffForUnknownSources()
{
    // The clip's script names no source filter, so there is nothing the info display could be
    // built on.
    auto viewer = open(rgbClip);
    QVERIFY(!widget<QCheckBox>(viewer.get(), "infoCheckBox")->isEnabled());
}

void TestFakeAvisynthWindow::histogramKeepsTheCutList()
{
    auto viewer = open(rgbClip + "return last\n", true, QStringLiteral("1-2#5-6"));
    widget<QCheckBox>(viewer.get(), "histogramCheckBox")->setChecked(true);
    // The stand-in widens a clip that draws the level graphs.
    QCOMPARE(viewer->currentImage().width(), 64 + 256);
    // The rebuild replaces the whole environment, but the cuts belong to the window and must
    // outlast it.
    QCOMPARE(viewer->cuts(), (QStringList{"1-2", "5-6"}));
    QVERIFY(m_lines->out.contains(QStringLiteral("Clean up old script environment,..")));
}

void TestFakeAvisynthWindow::aspectCorrectionEditsTheScript()
{
    // The factor is applied while the window opens, so the temporary script exists without any
    // click.
    auto viewer = open(rgbClip + "return last", false, QString(), 1.5);
    QFile file(viewer->temporaryScriptPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The new width is rounded down to a multiple of 4 and the height kept. Here 64 * 1.5 = 96
    // needs no rounding; a width of 66 would give 99 - 3 = 96.
    QVERIFY(file.readAll().endsWith("return last.BicubicResize(Ceil(last.Width*1.5)-(Ceil(last.Width*1.5)) % 4, "
                                    "last.Height)"));
    file.close();
    widget<QComboBox>(viewer.get(), "aspectRatioAdjustmentComboBox")->setCurrentText(QStringLiteral("None"));
    // Without an edit the user's own script is imported and the old edit is gone.
    QCOMPARE(m_fake.lastImport(), m_scriptPath);
}

void TestFakeAvisynthWindow::openingAnotherScript()
{
    // Declared before the window, which is handed a pointer to it, so that it is destroyed after
    // the window.
    AnsweringDialogs dialogs;
    vfwViewer viewer(nullptr, QString(), 1.0, true, QString());
    viewer.setDialogs(&dialogs);
    auto *openButton = widget<QPushButton>(&viewer, "openAvsPushButton");
    QVERIFY(openButton);

    // The ending is compared with regard to case: .AVS is refused although the file exists and its
    // content is valid.
    const QString upper = writeFixture(m_folder->path(), QStringLiteral("CLIP.AVS"), rgbClip);
    dialogs.openAnswer = upper;
    openButton->click();
    QVERIFY(m_lines->out.contains(QStringLiteral("Current input is empty or not an .avs file,..")));
    QVERIFY(!viewer.hasScriptEnvironment());

    const QString first = writeFixture(m_folder->path(), QStringLiteral("first.avs"), rgbClip);
    dialogs.openAnswer = first;
    openButton->click();
    QVERIFY(m_lines->out.contains("Current input: " + first));
    QVERIFY(viewer.hasScriptEnvironment());
    // Gives the first script a cut, so that the empty list after opening the second one shows that
    // cuts do not carry over to another script.
    viewer.parseCuts(QStringLiteral("1-2"));
    QCOMPARE(viewer.cuts(), QStringList{"1-2"});

    const QString second = writeFixture(m_folder->path(), QStringLiteral("second.avs"), longClip);
    dialogs.openAnswer = second;
    openButton->click();
    QCOMPARE(viewer.frameCount(), 1000);
    QCOMPARE(viewer.cuts(), QStringList());
    // The first script's environment was released when the second was opened.
    QCOMPARE(m_fake.liveEnvironments(), 1);
}

void TestFakeAvisynthWindow::savingTheFrame()
{
    AnsweringDialogs dialogs;
    auto viewer = open(rgbClip);
    viewer->setDialogs(&dialogs);
    auto *save = widget<QPushButton>(viewer.get(), "saveImagePushButton");

    dialogs.saveAnswer = m_folder->filePath(QStringLiteral("frame.png"));
    save->click();
    QCOMPARE(dialogs.warnings, QStringList());
    QImage saved(dialogs.saveAnswer);
    // Images of different formats never compare equal, and a loaded PNG may come in another
    // format, hence the conversion.
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), viewer->currentImage());

    // The folder "missing" does not exist, so saving fails and the window must warn, naming the
    // full path.
    dialogs.saveAnswer = m_folder->filePath(QStringLiteral("missing/frame.png"));
    save->click();
    QCOMPARE(dialogs.warnings, QStringList{"Error: Couldn't save " + dialogs.saveAnswer});
}

void TestFakeAvisynthWindow::screenshot()
{
    auto viewer = open("width=320\nheight=180\nframes=250\npixel=YV12\n", true, QStringLiteral("20-60#150-200"));
    viewer->showFrame(100);
    viewer->show();
    // The window has to be on screen before it is grabbed, or its layout and size might not be
    // final.
    QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
    const QImage shot = viewer->grab().toImage();
    // The picture goes to a folder that outlasts the test, unlike m_folder. mkpath() also succeeds
    // if the folder exists already.
    QVERIFY(QDir().mkpath(QStringLiteral(VIEWER_TEST_OUTPUT)));
    const QString path = QDir(QStringLiteral(VIEWER_TEST_OUTPUT)).filePath(QStringLiteral("framescope-window.png"));
    QVERIFY(shot.save(path, "PNG"));
    // The window must be at least as wide as the clip's picture of 320 pixels.
    QVERIFY(shot.width() >= 320);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("showing frame number: 100 of 250"));
}

QTEST_MAIN(TestFakeAvisynthWindow)
#include "tst_fakeavisynthwindow.moc"
