// A delay the user sets in the Audio tab is what the result holds, through
// the real program on a real X server and the real tools: a clip of H.264
// and FLAC with flash-and-beep markers opened in the window, its sound added
// by hand ("custom" audio handling) with "A/V delay (ms)" typed over the
// stream's own delay the field shows, queued and run. The result's beeps
// follow its flashes by what was typed beyond that own delay, more than in
// the input, and the result check keeps it as the job asked: it never muxes
// again to take the delay back. Earlier and later, the picture passed
// through or encoded, the sound passed through or encoded, mkv and mp4.
#include "audio/AudioModel.h"
#include "audio/AudioQueueEntry.h"
#include "audio/VdxAudioTab.h"
#include "core/gui/Presenter.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/models/GlobalDataModel.h"
#include "gui/VidraxMainWindow.h"
#include "gui/stats/AVStats.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/MessageRecorder.h"
#include "support/ProgramWindow.h"
#include "support/SyncMarkers.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"
#include "support/WindowSetUp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <cmath>

namespace {

QString g_serverProblem;

} // namespace

class TestUserDelay : public EndToEndFixture
{
    Q_OBJECT

public:
    TestUserDelay()
        : EndToEndFixture({"Xvfb", "ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer",
                           "mencoder"},
                          Runs::OwnSetUp)
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void theResultKeepsTheDelaySet_data();
    void theResultKeepsTheDelaySet();

private:
    template<typename Widget>
    Widget *widgetOf(QWidget *tab, const char *name) const
    {
        return tab->findChild<Widget *>(QLatin1String(name));
    }
    // A click on the tab, as a user goes to it.
    void clickTab(QWidget *page);
    // Chooses the text in the main tab's box, as a user does.
    void choose(const char *box, const QString &text);
    // The window as the X server shows it, into the run's screenshot folder.
    void screenshot(const QString &name)
    {
        m_window->repaint();
        const QImage image = m_window->windowHandle()->screen()->grabWindow(m_window->winId()).toImage();
        QVERIFY(!image.isNull() && image.save(m_screenshots.filePath(name + QStringLiteral(".png"))));
    }

    QTime m_startTime = QTime::currentTime();
    QTemporaryDir m_dir;
    QDir m_screenshots;
    QString m_clip;
    QString m_lateClip;
    QString m_aacClip;
    QString m_aacMkvClip;
    QString m_opusMkvClip;
    QString m_opusMkvmergeClip;
    QString m_opusMp4Clip;
    QString m_aacMkvmergeClip;
    QString m_aac2112MkvmergeClip;
    QString m_opusOggClip;
    QString m_output;
    RecordingPresenter m_presenter;
    QPointer<VidraxMainWindow> m_window;
};

void TestUserDelay::initTestCase()
{
    if (!prepare())
        return;
    QVERIFY2(g_serverProblem.isEmpty(), qPrintable(g_serverProblem));
    QVERIFY(m_dir.isValid());
    QVERIFY(WindowSetUp::screenshotFolder(m_screenshots, QStringLiteral("e2e_tst_userdelay")));
    // Flashes and beeps at 1 and 3 s, the sound starting with the picture,
    // encoded as given: every clip of these sources made by one ffmpeg run.
    const QStringList marked{"-f", "lavfi", "-i", SyncMarkers::video(QStringLiteral("160x120"), QStringLiteral("25"), 4),
                             "-f", "lavfi", "-i", SyncMarkers::beeps(48000, 4)};
    const QStringList h264{"-c:v", "libx264", "-preset", "ultrafast"};
    const QStringList aac{"-c:a", "aac", "-b:a", "96k"};
    const QStringList opus{"-c:a", "libopus", "-b:a", "64k"};
    const QStringList made = TestMedia::makeClips(
        marked,
        {{QStringLiteral("userdelay-h264-flac.mkv"), h264 + QStringList{"-c:a", "flac"}},
         // ffmpeg's AAC in mp4: its first packet lies 21 ms before the
         // picture, the priming the edit list skips; players start its
         // sound with it.
         {QStringLiteral("userdelay-h264-aac.mp4"), h264 + aac},
         // The same made into Matroska by ffmpeg: its first AAC packet lies
         // one frame before the picture, and no field says it is priming.
         {QStringLiteral("userdelay-h264-aac.mkv"), h264 + aac},
         // Opus in Matroska names its pre-skip as the track's codec delay,
         // and ffprobe times the track that much before its first block,
         // where players start the sound. mkvmerge puts picture and sound
         // on one start; ffmpeg's muxer moves the picture 6.5 ms later, so
         // ffmpeg and mplayer play its sound that much before the picture.
         {QStringLiteral("userdelay-h264-opus.mkv"), h264 + opus},
         // In mp4 an edit list skips the pre-skip; Ogg counts it in its pages.
         {QStringLiteral("userdelay-h264-opus.mp4"), h264 + opus},
         {QStringLiteral("userdelay-theora-opus.ogg"), QStringList{"-c:v", "libtheora"} + opus},
         // Picture and sound apart, for mkvmerge to put together.
         {QStringLiteral("userdelay-h264.mkv"), QStringList{"-map", "0:v"} + h264},
         {QStringLiteral("userdelay-beeps.opus"), QStringList{"-map", "1:a", "-c:a", "libopus"}}});
    QCOMPARE(made.size(), 8);
    m_clip = made.at(0);
    m_aacClip = made.at(1);
    m_aacMkvClip = made.at(2);
    m_opusMkvClip = made.at(3);
    m_opusMp4Clip = made.at(4);
    m_opusOggClip = made.at(5);
    const QString picture = made.at(6);
    const QString sound = made.at(7);
    // The sound the lead later.
    m_lateClip = TestMedia::makeClip(QStringLiteral("userdelay-h264-flac-late.mkv"),
                                     marked.mid(0, 4) + QStringList{"-itsoffset", "0.1"} + marked.mid(4)
                                         + h264 + QStringList{"-c:a", "flac"});
    QVERIFY(!m_opusMp4Clip.isEmpty() && !m_opusOggClip.isEmpty());
    QVERIFY(!picture.isEmpty() && !sound.isEmpty());
    m_opusMkvmergeClip = m_dir.filePath(QStringLiteral("userdelay-h264-opus-mkvmerge.mkv"));
    QString muxProblem;
    InputComparison::toolOutput(QStringLiteral("mkvmerge"), {"-q", "-o", m_opusMkvmergeClip, picture, sound},
                                &muxProblem);
    QVERIFY2(muxProblem.isEmpty(), qPrintable(muxProblem));
    // An mp4 whose edit list skips 2112 samples, as Apple's and Nero's AAC
    // encoders prime (the sound made 1088 samples later, the track 1088
    // earlier), and both mp4s made into Matroska by mkvmerge: the first
    // block lies the priming before the picture, and nothing says so.
    const QString padded = TestMedia::makeClip(
        QStringLiteral("userdelay-beeps-padded.m4a"),
        {"-f", "lavfi", "-i", SyncMarkers::beeps(48000, 4) + QStringLiteral(",adelay=1088S"), "-c:a", "aac", "-b:a",
         "96k"});
    QVERIFY(!padded.isEmpty());
    const QString primedLonger =
        TestMedia::makeClip(QStringLiteral("userdelay-h264-aac-2112.mp4"),
                            marked.mid(0, 4) + QStringList{"-itsoffset", "-0.0226667", "-i", padded, "-map", "0",
                                                           "-map", "1", "-c:a", "copy"}
                                + h264);
    QVERIFY(!primedLonger.isEmpty());
    m_aacMkvmergeClip = m_dir.filePath(QStringLiteral("userdelay-h264-aac-mkvmerge.mkv"));
    m_aac2112MkvmergeClip = m_dir.filePath(QStringLiteral("userdelay-h264-aac-2112-mkvmerge.mkv"));
    InputComparison::toolOutput(QStringLiteral("mkvmerge"), {"-q", "-o", m_aacMkvmergeClip, m_aacClip}, &muxProblem);
    QVERIFY2(muxProblem.isEmpty(), qPrintable(muxProblem));
    InputComparison::toolOutput(QStringLiteral("mkvmerge"), {"-q", "-o", m_aac2112MkvmergeClip, primedLonger},
                                &muxProblem);
    QVERIFY2(muxProblem.isEmpty(), qPrintable(muxProblem));
    QVERIFY(!m_clip.isEmpty() && !m_lateClip.isEmpty() && !m_aacClip.isEmpty() && !m_aacMkvClip.isEmpty()
            && !m_opusMkvClip.isEmpty());
    // No sound until the user adds it.
    const QString settingsFolder = WindowSetUp::savedDefaults(m_dir, QStringLiteral("ignore"), m_output);
    QVERIFY(!settingsFolder.isEmpty());
    // The window knows its tools, as every start after a user's first does:
    // the delays are in question, not the tool check.
    QVERIFY(KnownTools::copyIntoSettings(settingsFolder));

    setPresenter(&m_presenter);
    const QString problem = ProgramWindow::start(m_window, settingsFolder, {}, m_startTime);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(m_window->isEnabled());
}

void TestUserDelay::cleanupTestCase()
{
    delete m_window;
    setPresenter(nullptr);
}

void TestUserDelay::clickTab(QWidget *page)
{
    QTabWidget *tabs = m_window->tabWidget();
    const int index = tabs->indexOf(page);
    QVERIFY(index >= 0);
    QVERIFY2(tabs->isTabEnabled(index), qPrintable(tabs->tabToolTip(index)));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    QCOMPARE(tabs->currentIndex(), index);
}

void TestUserDelay::choose(const char *box, const QString &text)
{
    auto *combo = widgetOf<QComboBox>(m_window->mainTab(), box);
    QVERIFY(combo);
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    QCOMPARE(combo->currentText(), text);
}

void TestUserDelay::theResultKeepsTheDelaySet_data()
{
    QTest::addColumn<int>("lead");          // ms the input's sound starts after its picture
    QTest::addColumn<int>("delay");         // ms, typed into the Audio tab over the lead it shows
    QTest::addColumn<bool>("reencode");     // the sound encoded (AAC), else passed through
    QTest::addColumn<QString>("picture");   // the main tab's video handling
    QTest::addColumn<QString>("container"); // of the output name typed
    QTest::addColumn<QString>("name");      // of the input, so that no result is there before
    QTest::addColumn<QString>("source");    // "flac" in mkv (lead as given), "aac" in mp4, primed, "aac mkv",
                                            // "opus mkv" (by ffmpeg), "opus mkvmerge", "opus mp4", "opus ogg",
                                            // "aac mkvmerge" or "aac 2112" (both mkv by mkvmerge)
    QTest::addColumn<bool>("queued");       // the stream queued by "auto add (all)", its entry selected
    QTest::newRow("300 ms later, picture passed through, into mkv")
        << 0 << 300 << false << "passthrough" << "mkv" << "later" << "flac" << false;
    QTest::newRow("200 ms earlier, picture passed through, into mkv")
        << 0 << -200 << false << "passthrough" << "mkv" << "earlier" << "flac" << false;
    QTest::newRow("300 ms later, picture encoded with x264, into mkv")
        << 0 << 300 << false << "x264" << "mkv" << "encoded" << "flac" << false;
    // The encoder's priming is made up for: the result still lies as asked.
    QTest::newRow("300 ms later, sound encoded to AAC, into mkv")
        << 0 << 300 << true << "passthrough" << "mkv" << "aac" << "flac" << false;
    // The field shows the input's own 100 ms; 400 typed asks 300 more.
    QTest::newRow("input 100 ms late, 400 ms set, into mkv")
        << 100 << 400 << false << "passthrough" << "mkv" << "lead" << "flac" << false;
    // ffmpeg muxes the mp4 (no MP4Box is set), the delay as its -itsoffset.
    QTest::newRow("300 ms later, picture passed through, into mp4")
        << 0 << 300 << false << "passthrough" << "mp4" << "mp4" << "flac" << false;
    // The priming of an AAC input is no delay: the field shows 0, and 300
    // typed is 300 ms, as players play both.
    QTest::newRow("AAC input with priming, 300 ms later, passed through, into mkv")
        << 0 << 300 << false << "passthrough" << "mkv" << "primed" << "aac" << false;
    // ffmpeg's AAC in Matroska starts with the priming too, with nothing
    // that says so: it plays with the picture, and the field shows 0.
    QTest::newRow("AAC in Matroska by ffmpeg, 300 ms later, passed through, into mkv")
        << 0 << 300 << false << "passthrough" << "mkv" << "primed mkv" << "aac mkv" << false;
    // An mp4's AAC made into Matroska by mkvmerge, ffmpeg's priming or a
    // longer one: the field shows 0, as players play it.
    QTest::newRow("AAC mp4 made into Matroska by mkvmerge, 300 ms later, passed through, into mkv")
        << 0 << 300 << false << "passthrough" << "mkv" << "aac by mkvmerge" << "aac mkvmerge" << false;
    QTest::newRow("AAC primed 2112 samples, by mkvmerge, 300 ms later, passed through, into mkv")
        << 0 << 300 << false << "passthrough" << "mkv" << "aac primed longer" << "aac 2112" << false;
    // Opus's pre-skip is no delay: the field shows the sound as players
    // play it (with the picture from mkvmerge, 6.5 ms before it from
    // ffmpeg), and 300 typed plays 300 ms after the picture.
    QTest::newRow("Opus in Matroska by mkvmerge, 300 ms later, passed through, into mkv")
        << 0 << 300 << false << "passthrough" << "mkv" << "opus by mkvmerge" << "opus mkvmerge" << false;
    QTest::newRow("Opus in Matroska by ffmpeg, 300 ms later, passed through, into mkv")
        << -7 << 300 << false << "passthrough" << "mkv" << "opus by ffmpeg" << "opus mkv" << false;
    QTest::newRow("Opus in Matroska by mkvmerge, 300 ms later, encoded to AAC, into mkv")
        << 0 << 300 << true << "passthrough" << "mkv" << "opus to aac" << "opus mkvmerge" << false;
    QTest::newRow("Opus in mp4 by ffmpeg, 300 ms later, passed through, into mkv")
        << 0 << 300 << false << "passthrough" << "mkv" << "opus from mp4" << "opus mp4" << false;
    QTest::newRow("Opus in Ogg by ffmpeg, 300 ms later, picture encoded with x264, into mkv")
        << 0 << 300 << false << "x264" << "mkv" << "opus from ogg" << "opus ogg" << false;
    // The stream queued already: its entry selected, the field changes it.
    QTest::newRow("queued AAC stream selected, 300 ms later, into mkv")
        << 0 << 300 << false << "passthrough" << "mkv" << "queued" << "aac" << true;
}

void TestUserDelay::theResultKeepsTheDelaySet()
{
    QFETCH(int, lead);
    QFETCH(int, delay);
    QFETCH(bool, reencode);
    QFETCH(QString, picture);
    QFETCH(QString, container);
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(bool, queued);
    const QString clip = source == QLatin1String("aac")             ? m_aacClip
                         : source == QLatin1String("aac mkv")       ? m_aacMkvClip
                         : source == QLatin1String("opus mkv")      ? m_opusMkvClip
                         : source == QLatin1String("opus mkvmerge") ? m_opusMkvmergeClip
                         : source == QLatin1String("opus mp4")      ? m_opusMp4Clip
                         : source == QLatin1String("opus ogg")      ? m_opusOggClip
                         : source == QLatin1String("aac mkvmerge")  ? m_aacMkvmergeClip
                         : source == QLatin1String("aac 2112")      ? m_aac2112MkvmergeClip
                         : lead == 0                                ? m_clip
                                                                    : m_lateClip;
    const QString input = m_dir.filePath(name + QLatin1Char('.') + QFileInfo(clip).suffix());
    QVERIFY(QFile::copy(clip, input));

    VdxMainTab *mainTab = m_window->mainTab();
    clickTab(mainTab);
    QSignalSpy analysed(mainTab, &VdxMainTab::finishedAnalyzing);
    m_presenter.fileAnswers << input;
    QTest::mouseClick(widgetOf<QAbstractButton>(mainTab, "inputPushButton"), Qt::LeftButton);
    QVERIFY(analysed.count() > 0 || analysed.wait(TestTimeouts::ms(60000)));
    QVERIFY(mainTab->currentContainerNode());
    // The info panel beside the Main tab gives the delay as players play it.
    auto *stats = m_window->findChild<AVStats *>();
    QVERIFY(stats);
    auto *panelDelay = stats->findChild<QLabel *>(QStringLiteral("videoDelayLabel"));
    QVERIFY(panelDelay);
    QTRY_COMPARE(panelDelay->text(), QStringLiteral("%1 ms").arg(lead));
    choose("videoHandlingComboBox", MainTabModel::translated(qPrintable(picture)));
    // The Audio tab is on once the sound is handled by hand.
    choose("audioHandlingComboBox", MainTabModel::translated(queued ? "auto add (all)" : "custom"));

    VdxAudioTab *audioTab = m_window->audioTab();
    clickTab(audioTab);
    auto *reencodeBox = widgetOf<QCheckBox>(audioTab, "reencodeCheckBox");
    auto *delayBox = widgetOf<QSpinBox>(audioTab, "audioDelaySpinBox");
    auto *add = widgetOf<QAbstractButton>(audioTab, "addAudioPushButton");
    QVERIFY(reencodeBox && delayBox && add);
    auto *list = widgetOf<QListWidget>(audioTab, "audioListWidget");
    QVERIFY(list);
    if (queued) {
        // The queued entry clicked: the fields are its.
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, TestTimeouts::ms(10000));
        const QRect row = list->visualItemRect(list->item(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(list->currentRow(), 0);
        screenshot(QStringLiteral("userdelay-queued-entry-selected"));
    }
    // The delay typed over what the field shows.
    if (reencodeBox->isChecked() != reencode)
        QTest::mouseClick(reencodeBox, Qt::LeftButton, {}, QPoint(4, reencodeBox->height() / 2));
    QCOMPARE(reencodeBox->isChecked(), reencode);
    QVERIFY(delayBox->isEnabled());
    QCOMPARE(delayBox->value(), lead);
    delayBox->setFocus();
    delayBox->selectAll();
    QTest::keyClicks(delayBox, QString::number(delay));
    QTest::keyClick(delayBox, Qt::Key_Enter);
    QCOMPARE(delayBox->value(), delay);
    if (!queued)
        QTest::mouseClick(add, Qt::LeftButton);
    const QStringList entries = AudioQueue::entries(m_window->audioModel()->getString(QStringLiteral("audioQueue")));
    QCOMPARE(entries.size(), 1);
    if (queued) {
        // The entry holds what the field shows, and stays the selected one.
        QCOMPARE(list->currentRow(), 0);
        screenshot(QStringLiteral("userdelay-queued-entry-changed"));
    }

    // The result's name typed, "Generate:" unticked first.
    clickTab(mainTab);
    auto *generate = widgetOf<QCheckBox>(mainTab, "autoOutputCheckBox");
    auto *output = widgetOf<QLineEdit>(mainTab, "outputLineEdit");
    QVERIFY(generate && output);
    if (generate->isChecked())
        QTest::mouseClick(generate, Qt::LeftButton, {}, QPoint(4, generate->height() / 2));
    QVERIFY(!generate->isChecked() && output->isEnabled());
    const QString result = QDir(m_output).filePath(name + QLatin1Char('.') + container);
    output->selectAll();
    QTest::keyClicks(output, result);
    QTest::keyClick(output, Qt::Key_Enter);
    QCOMPARE(output->text(), result);

    if (container == QLatin1String("mp4"))
        m_window->globalModel()->setValue(QStringLiteral("MP4Box"), QString());

    const int jobs = m_window->jobTab()->jobCount();
    QTest::mouseClick(widgetOf<QAbstractButton>(mainTab, "addToQueuePushButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->jobTab()->jobCount(), jobs + 1, TestTimeouts::ms(30000));
    MessageRecorder messages;
    QSignalSpy finished(m_window->jobManager(), &JobManager::jobFinished);
    QTest::mouseClick(widgetOf<QAbstractButton>(mainTab, "startQueuePushButton"), Qt::LeftButton);
    QVERIFY(finished.wait(TestTimeouts::ms(120000)));
    const QString console = messages.texts(CONSOLE).join(QLatin1Char('\n'));
    const QTreeWidget *tree = m_window->jobTab()->jobTree();
    QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItem(tree->topLevelItemCount() - 1)->text(2), QStringLiteral("FINISHED"),
                              TestTimeouts::ms(5000));
    // Kept as it came: checked against the delay asked, not muxed again,
    // nothing said against it.
    QVERIFY2(messages.contains(LOG, QStringLiteral("in sync with its source as the job asked")), qPrintable(console));
    QVERIFY2(!console.contains(QStringLiteral("Muxing again")) && !console.contains(QStringLiteral("out of sync"))
                 && !console.contains(QStringLiteral("WARNING")),
             qPrintable(console));

    // The beeps follow the flashes by the delay more than in the input, at
    // every marker, to the millisecond the markers can be read by (an
    // encoder's priming taken for a delay is 21 ms).
    // The input is a copy of its clip: the clip's markers, read once for
    // every row of that clip.
    QString problem;
    const QVector<SyncMarkers::Marker> in = SyncMarkers::read(clip, 0, &problem);
    QVERIFY2(!in.isEmpty(), qPrintable(problem));
    const QVector<SyncMarkers::Marker> out = SyncMarkers::read(result, 0, &problem);
    QVERIFY2(out.size() == in.size(), qPrintable(QStringLiteral("%1 markers in the result, %2 in the input %3\n%4")
                                                    .arg(out.size())
                                                    .arg(in.size())
                                                    .arg(problem, console)));
    QStringList off;
    for (int i = 0; i < in.size(); ++i) {
        const long shift = std::lround((out.at(i).sync() - in.at(i).sync()) * 1000);
        qInfo("marker %d: the sound %ld ms later than in the input", i + 1, shift);
        if (std::abs(shift - (delay - lead)) > 3)
            off << QStringLiteral("marker %1: %2 ms").arg(i + 1).arg(shift);
    }
    QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral(", ")) + QLatin1Char('\n') + console));
}

int main(int argc, char *argv[])
{
    return ProgramWindow::runOnXServer<TestUserDelay>(argc, argv, g_serverProblem);
}

#include "tst_userdelay.moc"
