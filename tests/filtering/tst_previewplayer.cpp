// The source preview with the real mplayer embedded in the preview dialog on
// an X display: a private Xvfb when DISPLAY is unset.
// The player paints into the dialog's video area (screenshot in the test's
// output folder), seeks, sets chapter marks into its EDL file, and the run
// ends cleanly on Escape with the marks handed on.
#include "PreviewTestSetup.h"
#include "core/gui/VdxSlider.h"
#include "filtering/preview/PreviewDialog.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A private X server for the run of this test program, started before the
// application exists; it tells its display number through a pipe when it is
// ready (-displayfd), so nothing waits on a guess.
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
            m_usable = true;
            return;
        }
        const QByteArray xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toLocal8Bit();
        if (xvfb.isEmpty()) {
            m_problem = QStringLiteral("no DISPLAY and no Xvfb");
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            m_problem = QStringLiteral("no pipe for Xvfb");
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            // The server ends with this test and keeps none of its output channels.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const QByteArray fd = QByteArray::number(fds[1]);
            execl(xvfb.constData(), "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x1024x24", "-nolisten",
                  "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        QByteArray number;
        pollfd ready{fds[0], POLLIN, 0};
        while (m_pid > 0 && poll(&ready, 1, TestTimeouts::ms(20000)) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.isEmpty()) {
            m_problem = QStringLiteral("Xvfb did not start");
            return;
        }
        qputenv("DISPLAY", ":" + number);
        m_usable = true;
    }
    ~PrivateDisplay()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    bool usable() const { return m_usable; }
    QString problem() const { return m_problem; }

private:
    pid_t m_pid = -1;
    bool m_usable = false;
    QString m_problem;
};

PrivateDisplay *display = nullptr;

bool isColourful(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 8) {
        for (int x = 0; x < image.width(); x += 8)
            colours.insert(image.pixel(x, y));
    }
    return colours.size() > 4;
}

} // namespace

class tst_PreviewPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void embedsSeeksMarksAndCloses();
    void showsTheClipsFirstPictureWithTheDefaultOutputs();
    void playerThatShowsNoPictureSaysWhy();

private:
    // A preview of the clip at its own size, started and paused at its first
    // picture.
    std::unique_ptr<PreviewTestSetup> pausedPreview(const QString &videoOutput);
    QString m_clip;
    // The player's own settings for this run: it plays the clip over and over,
    // so it runs until the test ends it.
    QTemporaryDir m_playerHome;
};

void tst_PreviewPlayer::initTestCase()
{
    if (!display->usable()) {
        REQUIRE_TOOLS("Xvfb");
        QFAIL(qPrintable(QStringLiteral("No X display for the embedded player: %1").arg(display->problem())));
    }
    REQUIRE_TOOLS("mplayer");
    QVERIFY(m_playerHome.isValid());
    QFile config(m_playerHome.filePath(QStringLiteral("config")));
    QVERIFY(config.open(QIODevice::WriteOnly) && config.write("loop=0\n") == 7);
    config.close();
    qputenv("MPLAYER_HOME", QFile::encodeName(m_playerHome.path()));
    m_clip = TestMedia::makeClip(QStringLiteral("preview_player.mkv"),
                                 {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                  QStringLiteral("testsrc=size=320x240:rate=25:duration=8"), QStringLiteral("-f"),
                                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=8"),
                                  QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                                  QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("25"),
                                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                  QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest")});
    QVERIFY(!m_clip.isEmpty());
}

void tst_PreviewPlayer::embedsSeeksMarksAndCloses()
{
    PreviewTestSetup setup(m_clip, true, QStringLiteral("320"), QStringLiteral("240"));
    for (const char *field : {"cropWidth", "resizeWidth", "outputWidth", "inputWidth"})
        setup.filtering.setValue(QLatin1String(field), QStringLiteral("320"));
    for (const char *field : {"cropHeight", "resizeHeight", "outputHeight", "inputHeight"})
        setup.filtering.setValue(QLatin1String(field), QStringLiteral("240"));
    setup.video->addString(QStringLiteral("Length"), QStringLiteral("00:00:08.000"));
    setup.sound->addString(QStringLiteral("AudioID"), QStringLiteral("0"));
    setup.preview->setVideoOutput(QStringLiteral("x11"));
    setup.preview->setAudioOutput(QStringLiteral("null"));
    QSignalSpy marks(setup.preview.get(), &Preview::chapterPoints);

    setup.preview->showPreview({false, false, true, false});
    QPointer<PreviewDialog> dialog = setup.preview->dialog();
    QVERIFY(dialog);
    QVERIFY(setup.preview->isPlaying());
    // The pause goes out before the player reads any command, so it stops at
    // its first picture and keeps it while the test looks; the first mark
    // falls early in the clip.
    QTest::keyClick(dialog, Qt::Key_P);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QWidget *area = setup.preview->videoWidget();
    QVERIFY(area);

    // The picture shows up inside the dialog's own video area.
    QImage picture;
    QTRY_VERIFY_WITH_TIMEOUT(isColourful(picture = area->screen()->grabWindow(area->winId()).toImage()),
                             TestTimeouts::ms(15000));
    const QString output = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("testoutput"));
    QVERIFY(QDir().mkpath(output));
    QVERIFY(picture.save(QDir(output).filePath(QStringLiteral("preview_player.png"))));

    // The status lines move the slider; a click on its track seeks there.
    auto *slider = dialog->findChild<VdxSlider *>();
    QVERIFY(slider);
    emit slider->moveToPosition(10000);
    QTest::keyClick(dialog, Qt::Key_G);
    emit slider->moveToPosition(60000);
    // Right after the seek, before the clip plays round to its start again.
    QTest::keyClick(dialog, Qt::Key_G);
    // Only the player's status lines bring the slider back up.
    slider->setValue(0);
    // Seeks land on a key frame (one per second).
    QTRY_VERIFY_WITH_TIMEOUT(slider->value() >= 45000, TestTimeouts::ms(10000));
    QTest::keyClick(dialog, Qt::Key_Escape);

    QVERIFY(marks.wait(TestTimeouts::ms(15000)));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, TestTimeouts::ms(10000));
    QVERIFY(!setup.preview->isPlaying());
    QCOMPARE(marks.first().at(1).toStringList(), (QStringList{"true", "true"}));
    QFile edl(marks.first().at(0).toString());
    QVERIFY2(edl.open(QIODevice::ReadOnly), qPrintable(edl.fileName()));
    const QStringList lines = QString::fromUtf8(edl.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const double first = lines.at(0).section(QLatin1Char(' '), 0, 0).toDouble();
    const double second = lines.at(1).section(QLatin1Char(' '), 0, 0).toDouble();
    // The second mark comes after the seek to 60 % of 8 s.
    QVERIFY2(first < 3.0 && second >= 3.5, qPrintable(lines.join(QLatin1Char('|'))));
}

std::unique_ptr<PreviewTestSetup> tst_PreviewPlayer::pausedPreview(const QString &videoOutput)
{
    auto setup = std::make_unique<PreviewTestSetup>(m_clip, true, QStringLiteral("320"), QStringLiteral("240"));
    for (const char *field : {"cropWidth", "resizeWidth", "outputWidth", "inputWidth"})
        setup->filtering.setValue(QLatin1String(field), QStringLiteral("320"));
    for (const char *field : {"cropHeight", "resizeHeight", "outputHeight", "inputHeight"})
        setup->filtering.setValue(QLatin1String(field), QStringLiteral("240"));
    setup->video->addString(QStringLiteral("Length"), QStringLiteral("00:00:08.000"));
    setup->sound->addString(QStringLiteral("AudioID"), QStringLiteral("0"));
    if (!videoOutput.isEmpty())
        setup->preview->setVideoOutput(videoOutput);
    setup->preview->showPreview({false, false, false, false});
    if (setup->preview->dialog())
        QTest::keyClick(setup->preview->dialog(), Qt::Key_P);
    return setup;
}

// As the program starts it, with the outputs it chooses itself (the display
// has no Xvideo and the machine no sound device): the dialog's video area
// shows the clip's first picture, pixel for pixel as ffmpeg decodes it.
void tst_PreviewPlayer::showsTheClipsFirstPictureWithTheDefaultOutputs()
{
    const QImage expected = TestMedia::firstPicture(m_clip);
    QVERIFY(!expected.isNull());

    MessageRecorder said;
    const auto setup = pausedPreview(QString());
    QPointer<PreviewDialog> dialog = setup->preview->dialog();
    QVERIFY(dialog && setup->preview->isPlaying());
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QWidget *area = setup->preview->videoWidget();
    QVERIFY(area);
    QImage picture;
    QTRY_VERIFY_WITH_TIMEOUT(
        TestMedia::pictureDifference(expected, picture = area->screen()->grabWindow(area->winId()).toImage()) < 24,
        TestTimeouts::ms(15000));
    const QString output = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("testoutput"));
    QVERIFY(QDir().mkpath(output));
    QVERIFY(picture.save(QDir(output).filePath(QStringLiteral("preview_first_picture.png"))));
    // The picture fills the area: the dialog is the picture's size.
    QCOMPARE(area->size(), expected.size());
    QVERIFY2(said.texts(ERROR).isEmpty(), qPrintable(said.texts(ERROR).join(QLatin1Char('\n'))));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, TestTimeouts::ms(10000));
}

// A video output the display lacks: the player ends without a picture, and
// the log and the error box say so with what the player said.
void tst_PreviewPlayer::playerThatShowsNoPictureSaysWhy()
{
    MessageRecorder said;
    const auto setup = pausedPreview(QStringLiteral("xv"));
    QPointer<PreviewDialog> dialog = setup->preview->dialog();
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, TestTimeouts::ms(15000));
    QVERIFY(!setup->preview->isPlaying());
    const QStringList errors = said.texts(ERROR);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("Preview showed no picture of ") + m_clip), qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(QLatin1String("It said: ")) && errors.first().contains(QLatin1String("Xvideo")),
             qPrintable(errors.first()));
}

int main(int argc, char **argv)
{
    // libxkbcommon-x11 (through Qt's xcb plugin) reads X replies with
    // strndup beyond their terminating byte; the strict string checks of the
    // sanitizer stop at that system library before any code of ours runs.
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    if (asan.contains("strict_string_checks=1")) {
        QByteArray relaxed = asan;
        relaxed.replace("strict_string_checks=1", "strict_string_checks=0");
        qputenv("ASAN_OPTIONS", relaxed);
        execv("/proc/self/exe", argv);
    }
    PrivateDisplay privateDisplay;
    display = &privateDisplay;
    // The player's window id must be a real X window.
    if (privateDisplay.usable())
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    tst_PreviewPlayer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_previewplayer.moc"
