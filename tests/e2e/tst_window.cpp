#include "audio/VdxAudioTab.h"
#include "core/gui/ButtonIcons.h"
#include "core/gui/Presenter.h"
#include "core/gui/VdxTabWidget.h"
#include "core/messaging/MessageText.h"
#include "jobs/checks/PreJobChecks.h"
#include "subtitles/SubtitleModel.h"
#include "app/startup/EnvironmentChecks.h"
#include "support/MessageRecorder.h"
#include "filtering/preview/PreviewDialog.h"
#include "gui/preview/Preview.h"
#include "core/models/GlobalDataModel.h"
#include "core/process/ToolProcess.h"
#include "filtering/resize/VdxResizeTab.h"
#include "gui/VidraxMainWindow.h"
#include "gui/config/VdxMiscTab.h"
#include "gui/stats/AVStats.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobTreeRows.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/MainWindowTestJobs.h"
#include "support/ProgramWindow.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"
#include "support/WindowSetUp.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QRegularExpression>
#include <QImage>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QListWidget>
#include <QMap>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {


// Why the window cannot be tested on an X server; empty when it can.
QString g_serverProblem;

// Where on the window a widget shows: its rectangle in window coordinates,
// cut to the viewports of the scroll areas it lies in (they show only a part
// of what they hold, by design).
QRect shownRect(const QWidget *widget, const QWidget *window)
{
    QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget *above = widget->parentWidget(); above && above != window; above = above->parentWidget()) {
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(above))
            rect &= QRect(area->viewport()->mapTo(window, QPoint(0, 0)), area->viewport()->size());
    }
    return rect;
}

QString describe(const QWidget *widget)
{
    QStringList names;
    for (const QWidget *part = widget; part && !part->isWindow(); part = part->parentWidget()) {
        const QString name = part->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) {
            names.prepend(name);
            break;
        }
        names.prepend(QLatin1String(part->metaObject()->className()));
    }
    return names.join(QLatin1Char('/'));
}

} // namespace

// The main window as a person sees it on a real X server: the program's own
// start-up builds and shows it, it analyses the sample clip given at start,
// and a job made with "add to queue" runs with the real tools while the queue
// tab shows its progress. Screenshots come from the X server itself.
class TestWindow : public EndToEndFixture
{
    Q_OBJECT

public:
    TestWindow()
        : EndToEndFixture({"Xvfb", "ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer",
                           "mencoder", "xwininfo"},
                          Runs::OwnSetUp)
    {
    }

private:
    // The visible widgets of the window (or of one of its parts) that reach
    // beyond the window.
    QStringList widgetsOutside(const QWidget *part = nullptr) const
    {
        QStringList outside;
        const QRect inside = m_window->rect();
        QList<QWidget *> widgets = (part ? part : m_window.data())->findChildren<QWidget *>();
        if (part)
            widgets << const_cast<QWidget *>(part);
        for (const QWidget *widget : qAsConst(widgets)) {
            if (!widget->isVisible() || widget->isWindow())
                continue;
            const QRect rect = shownRect(widget, m_window);
            if (!rect.isEmpty() && !inside.contains(rect)) {
                outside << QStringLiteral("%1 at %2,%3 %4x%5")
                               .arg(describe(widget))
                               .arg(rect.x())
                               .arg(rect.y())
                               .arg(rect.width())
                               .arg(rect.height());
            }
        }
        return outside;
    }

    // Paints the window now and grabs it from the X server into the
    // screenshot folder. The reason it failed, or an empty text.
    QString screenshot(const QString &name, bool wholeScreen = false)
    {
        // The whole screen shows a list that opened over the window too. A
        // window the server is still giving its new size (a restarted
        // program's, on a busy machine) is grabbed again once it has it.
        const auto grab = [this, wholeScreen] {
            m_window->repaint();
            return m_window->windowHandle()->screen()->grabWindow(wholeScreen ? 0 : m_window->winId()).toImage();
        };
        const auto whole = [this, wholeScreen](const QImage &grabbed) {
            return wholeScreen || grabbed.size() == m_window->size() * m_window->devicePixelRatioF();
        };
        QImage image = grab();
        QElapsedTimer waited;
        waited.start();
        while (!image.isNull() && !whole(image) && waited.elapsed() < TestTimeouts::ms(5000)) {
            QTest::qWait(20);
            image = grab();
        }
        const QString path = m_screenshots.filePath(name + QStringLiteral(".png"));
        if (image.isNull() || !image.save(path))
            return QStringLiteral("no screenshot in ") + path;
        if (!whole(image))
            return path + QStringLiteral(" does not show the whole window");
        // A window painted on the server shows more than one colour.
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) {
                if (image.pixel(x, y) != first)
                    return QString();
            }
        }
        return path + QStringLiteral(" is blank");
    }

    // Every text the queue shows, of every row and column.
    QStringList queueTexts() const
    {
        QStringList texts;
        const QTreeWidget *tree = m_window->jobTab()->jobTree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = tree->topLevelItem(i);
            for (int column = 0; column < tree->columnCount(); ++column) {
                texts << row->text(column);
                for (int child = 0; child < row->childCount(); ++child)
                    texts << row->child(child)->text(column);
            }
        }
        return texts;
    }

    // The way a user goes to the tab that holds a widget: a click on the tab.
    void clickTab(QWidget *widget)
    {
        QTabWidget *tabs = m_window->tabWidget();
        QWidget *page = widget;
        while (page && tabs->indexOf(page) < 0)
            page = page->parentWidget();
        QVERIFY(page);
        const int index = tabs->indexOf(page);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        QTRY_COMPARE(tabs->currentWidget(), page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    // What the program said in boxes since request number first, for a
    // failure's message.
    QString boxesSince(int first) const
    {
        QStringList texts;
        for (int i = first; i < m_presenter.requests.size(); ++i)
            texts << m_presenter.requests.at(i).title + QStringLiteral(": ") + m_presenter.requests.at(i).text;
        return texts.join(QLatin1Char('\n'));
    }

    // A main action: enabled, its text beside its icon, nothing of it cut.
    static QString mainActionProblem(const QAbstractButton *button, const QString &text, const QString &image)
    {
        if (!button->isVisible() || !button->isEnabled())
            return button->objectName() + QStringLiteral(" is hidden or disabled");
        if (button->text() != text)
            return button->objectName() + QStringLiteral(" shows \"") + button->text() + QLatin1Char('"');
        if (button->icon().isNull() == ButtonIcons::showsImage(ButtonIcons::icon(image)))
            return button->objectName() + QStringLiteral(" has no icon beside its text");
        if (button->width() < button->sizeHint().width() || button->height() < button->sizeHint().height())
            return button->objectName() + QStringLiteral(" is cut");
        return QString();
    }

    void showTab(QWidget *page)
    {
        QTabWidget *tabs = m_window->tabWidget();
        QVERIFY(tabs->indexOf(page) >= 0);
        tabs->setCurrentWidget(page);
        // The layouts of the page settle before anything is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    // The name a user sees on a control: a label's or a box's text without
    // its colon, a button's text or, on an icon button, its tool tip's title.
    static QString controlName(const QWidget *widget)
    {
        QString name;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            name = label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            name = ButtonIcons::shownName(button);
        else if (const auto *group = qobject_cast<const QGroupBox *>(widget))
            name = group->title();
        name = name.trimmed();
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        return name.trimmed();
    }

    // What keeps a user from finding the control a remedy names by its path
    // ("Config → Path → Output folder": a tab, the pages of its menu or the
    // boxes on it, the control), found as a user finds it: a click on the
    // tab, one on the menu's page; empty when it shows.
    QString controlProblem(const QString &path)
    {
        const QStringList parts = path.split(QStringLiteral(" → "));
        QTabWidget *tabs = m_window->tabWidget();
        int index = -1;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == parts.first())
                index = i;
        }
        if (index < 0)
            return QStringLiteral("%1: no tab \"%2\"").arg(path, parts.first());
        if (!tabs->isTabEnabled(index))
            return QStringLiteral("%1: the tab is off (%2)").arg(path, tabs->tabToolTip(index));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        if (tabs->currentIndex() != index)
            return QStringLiteral("%1: a click does not show the tab").arg(path);
        QWidget *scope = tabs->widget(index);
        for (int i = 1; i < parts.size(); ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            bool paged = false;
            for (QMenuBar *bar : scope->findChildren<QMenuBar *>()) {
                for (QAction *action : bar->actions()) {
                    if (!paged && bar->isVisible() && action->text() == parts.at(i) && !action->menu()) {
                        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
                        paged = true;
                    }
                }
            }
            if (paged)
                continue;
            QWidget *found = nullptr;
            for (QWidget *widget : scope->findChildren<QWidget *>()) {
                if (!found && widget->isVisible() && controlName(widget) == parts.at(i))
                    found = widget;
            }
            if (!found)
                return QStringLiteral("%1: nothing called \"%2\" shows there").arg(path, parts.at(i));
            scope = found;
        }
        return QString();
    }

    bool openClip()
    {
        if (m_window->mainTab()->currentContainerNode())
            return true;
        QSignalSpy analysed(m_window->mainTab(), &VdxMainTab::finishedAnalyzing);
        m_presenter.fileAnswers << m_dir.filePath(QStringLiteral("sample.mkv"));
        QTest::mouseClick(m_window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("inputPushButton")),
                          Qt::LeftButton);
        return analysed.wait(TestTimeouts::ms(30000)) && m_window->mainTab()->currentContainerNode();
    }

    // The notice beside Add to Queue in full (the tool tip holds what the
    // room leaves out).
    QString queueNoticeInFull() const
    {
        const auto *notice = m_window->mainTab()->findChild<QLabel *>(QStringLiteral("queueNoticeLabel"));
        return notice && notice->isVisible() ? notice->toolTip() : QString();
    }

    // The remedy a row is about, made where the program makes it.
    QString remedy(const QString &kind);

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowIsMapped();
    void logLinesAreCompact();
    void pageIndicatorsNameTheShownPages();
    void widgetsLieInsideTheWindow();
    void cancelledInputDialogKeepsTheClip();
    void audioTabListsItsStreams();
    void encoderPageStartsAtItsTop();
    void audioTabHoldsStillWhenItsListOpens_data();
    void audioTabHoldsStillWhenItsListOpens();
    void configDefaultsNameTheAreas();
    void refusedAddToQueueSaysWhyBesideIt();
    void noticeLeavesTheLogWhereItIs_data();
    void noticeLeavesTheLogWhereItIs();
    void progressChangesWhileAJobRuns();
    void restartShowsTheFinishedJobAndAnEmptyMainTab();
    void remediesNameWhatIsThere_data();
    void remediesNameWhatIsThere();
    void typedOutputFolderQueuesAJob();
    void constantQuantizerJobIsLabelledSo();
    // Last: it starts a window manager on the server.
    void previewShowsTheInputsPictureInAFramedWindow();

private:
    QTemporaryDir m_dir;
    QDir m_screenshots;
    QString m_output;
    RecordingPresenter m_presenter;
    QTime m_startTime = QTime::currentTime();
    QPointer<VidraxMainWindow> m_window;
};

void TestWindow::initTestCase()
{
    if (!prepare())
        return;
    QVERIFY2(g_serverProblem.isEmpty(), qPrintable(g_serverProblem));
    QVERIFY(m_dir.isValid());
    // The folder holds this run's screenshots only.
    QVERIFY(WindowSetUp::screenshotFolder(m_screenshots, QStringLiteral("e2e_tst_window")));

    const QString sample = TestMedia::mkvClip();
    QVERIFY(!sample.isEmpty());
    const QString clip = m_dir.filePath(QStringLiteral("sample.mkv"));
    QVERIFY(QFile::copy(sample, clip));
    // Every audio stream kept.
    const QString settingsFolder = WindowSetUp::savedDefaults(m_dir, QStringLiteral("auto add (all)"), m_output);
    QVERIFY(!settingsFolder.isEmpty());
    KnownTools::copyIntoSettings(settingsFolder);

    // As main builds it, with the clip given on the command line.
    setPresenter(&m_presenter);
    const QString problem = ProgramWindow::start(m_window, settingsFolder, {clip}, m_startTime);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(m_window->isEnabled());
    showTab(m_window->mainTab());
    // The main tab's main actions read as what they do, in the screenshot too.
    const struct {
        const char *button;
        const char *text;
        const char *image;
    } actions[] = {{"addToQueuePushButton", "Add to Queue", "addToQueue.png"},
                   {"startQueuePushButton", "Start Queue", "startQueue.png"}};
    for (const auto &action : actions) {
        const auto *button = m_window->mainTab()->findChild<QAbstractButton *>(QLatin1String(action.button));
        QVERIFY(button);
        const QString problem =
            mainActionProblem(button, QLatin1String(action.text), QLatin1String(action.image));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    const QString failed = screenshot(QStringLiteral("main window after analysis"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestWindow::cleanupTestCase()
{
    delete m_window;
    setPresenter(nullptr);
}

void TestWindow::windowIsMapped()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->windowHandle()->isExposed());
    // The X server's own view of the window.
    QProcess info;
    info.setProcessChannelMode(QProcess::MergedChannels);
    info.start(QStandardPaths::findExecutable(QStringLiteral("xwininfo")),
               {QStringLiteral("-id"), QString::number(m_window->winId())});
    QVERIFY(info.waitForFinished(TestTimeouts::ms(10000)));
    const QByteArray text = info.readAll();
    QVERIFY2(text.contains("Map State: IsViewable"), text.constData());
    // At its default size the window fits the screen.
    const QRect screen = m_window->windowHandle()->screen()->geometry();
    QVERIFY2(screen.contains(m_window->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2").arg(m_window->width()).arg(m_window->height())));
}

// Each message the main tab's log shows takes one line: appended lines take
// the spacing of the first paragraph.
void TestWindow::logLinesAreCompact()
{
    auto *log = m_window->mainTab()->findChild<QTextBrowser *>(QStringLiteral("logTextBrowser"));
    QVERIFY(log);
    QVERIFY(log->document()->blockCount() > 5);
    for (QTextBlock block = log->document()->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        QVERIFY2(format.topMargin() == 0 && format.bottomMargin() == 0, qPrintable(block.text()));
    }
}

// The label beside each page menu that shows names the page its tab shows.
void TestWindow::pageIndicatorsNameTheShownPages()
{
    QTabWidget *tabs = m_window->tabWidget();
    QStringList wrong;
    for (int index = 0; index < tabs->count(); ++index) {
        showTab(tabs->widget(index));
        QList<VdxTabWidget *> areas = tabs->widget(index)->findChildren<VdxTabWidget *>();
        if (auto *area = qobject_cast<VdxTabWidget *>(tabs->widget(index)))
            areas << area;
        for (const VdxTabWidget *area : areas) {
            for (const QMenuBar *bar : area->findChildren<QMenuBar *>()) {
                const auto *indicator = qobject_cast<const QLabel *>(bar->cornerWidget(Qt::TopRightCorner));
                if (!indicator || !indicator->isVisible())
                    continue;
                for (const QStackedWidget *stack : area->findChildren<QStackedWidget *>()) {
                    const QWidget *page = stack->currentWidget();
                    const QString title = page ? area->pageTitle(page->objectName()) : QString();
                    const QString text = indicator->text();
                    if (!title.isEmpty() && text != QStringLiteral("( %1 )").arg(title)
                        && text != QStringLiteral("(%1)").arg(title))
                        wrong << QStringLiteral("%1: \"%2\" while %3 shows").arg(area->objectName(), text, title);
                }
            }
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestWindow::widgetsLieInsideTheWindow()
{
    QTabWidget *tabs = m_window->tabWidget();
    QStringList outside;
    QStringList grown;
    for (int index = 0; index < tabs->count(); ++index) {
        showTab(tabs->widget(index));
        for (const QString &widget : widgetsOutside())
            outside << tabs->tabText(index) + QStringLiteral(": ") + widget;
        // Every page of the tab's page stacks (its menu's pages, its inner tabs).
        for (QStackedWidget *stack : tabs->widget(index)->findChildren<QStackedWidget *>()) {
            if (!stack->isVisible())
                continue;
            const int shown = stack->currentIndex();
            for (int page = 0; page < stack->count(); ++page) {
                stack->setCurrentIndex(page);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                const QString where = tabs->tabText(index) + QLatin1Char('/') + stack->objectName() + QLatin1Char('/')
                                      + stack->widget(page)->objectName();
                // A page that needs more room makes the window grow; nothing
                // is cut off then, once the X server has resized it.
                const QSize needed = m_window->minimumSizeHint();
                if (needed.width() > m_window->width() || needed.height() > m_window->height()) {
                    grown << QStringLiteral("%1 to %2x%3").arg(where).arg(needed.width()).arg(needed.height());
                    QTRY_VERIFY_WITH_TIMEOUT(m_window->width() >= needed.width() && m_window->height() >= needed.height(),
                                             TestTimeouts::ms(5000));
                }
                for (const QString &widget : widgetsOutside(tabs->widget(index)))
                    outside << where + QStringLiteral(": ") + widget;
            }
            stack->setCurrentIndex(shown);
        }
    }
    if (!grown.isEmpty())
        qInfo("the window grew for %s", qPrintable(grown.join(QStringLiteral(", "))));
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char('\n'))));
    showTab(m_window->miscTab());
    const QString failed = screenshot(QStringLiteral("configuration"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

// The input button clicked and its dialog cancelled: the analysed clip stays
// the input, in the field, the title and the statistics.
void TestWindow::cancelledInputDialogKeepsTheClip()
{
    clickTab(m_window->mainTab());
    auto *open = m_window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("inputPushButton"));
    auto *field = m_window->mainTab()->findChild<QLineEdit *>(QStringLiteral("inputLineEdit"));
    QVERIFY(open && field);
    const QString input = field->text();
    const QString title = m_window->windowTitle();
    QVERIFY2(title.contains(QStringLiteral("Current input: sample")), qPrintable(title));
    const int dialogs = m_presenter.count(RecordingPresenter::Kind::OpenFileNames);
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::OpenFileNames), dialogs + 1);
    QCOMPARE(field->text(), input);
    QCOMPARE(m_window->windowTitle(), title);
    QVERIFY(m_window->mainTab()->currentContainerNode());
    QVERIFY(m_window->isEnabled());
}

// The audio tab's queue lists the clip's streams as a user knows them.
void TestWindow::audioTabListsItsStreams()
{
    QWidget *audio = m_window->audioTab();
    clickTab(audio);
    auto *list = audio->findChild<QListWidget *>(QStringLiteral("audioListWidget"));
    QVERIFY(list);
    QVERIFY(list->count() > 0);
    list->setCurrentRow(0);
    QStringList shown;
    for (int row = 0; row < list->count(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QString text = qobject_cast<QStyledItemDelegate *>(list->itemDelegate())
                                 ->displayText(index.data(), QLocale());
        shown << text;
        QVERIFY2(text.startsWith(QStringLiteral("sample.mkv, audio ")) && !text.contains(QLatin1Char(';')),
                 qPrintable(text));
        // Nothing of it is cut: the list is wide enough for the text.
        QVERIFY2(list->visualRect(index).width() >= list->fontMetrics().horizontalAdvance(text), qPrintable(text));
    }
    qInfo("audio list: %s", qPrintable(shown.join(QStringLiteral(" | "))));
    // The fields start right below the page menu: the room the window gives
    // goes to the list, not into a band above them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const auto *menu = audio->findChild<QMenuBar *>(QStringLiteral("menuWidgetMenuBar"));
    const auto *source = audio->findChild<QWidget *>(QStringLiteral("audioInputGroupBox"));
    QVERIFY(menu && source);
    const int band = shownRect(source, m_window).top() - shownRect(menu, m_window).bottom();
    QVERIFY2(band < 40, qPrintable(QStringLiteral("%1 px between the page menu and the Audio Source").arg(band)));
    const QString failed = screenshot(QStringLiteral("audio tab with its streams"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

// The x264 page shows its own tabs at its top, not below a band of the
// room the window gives it.
void TestWindow::encoderPageStartsAtItsTop()
{
    QWidget *x264 = m_window->tabWidget()->widget(1);
    clickTab(x264);
    const auto *pages = x264->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QVERIFY(pages);
    const QString failed = screenshot(QStringLiteral("x264 tab"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const int band = shownRect(pages, x264).top();
    QVERIFY2(band < 20, qPrintable(QStringLiteral("%1 px above the x264 tab's own tabs").arg(band)));
}

void TestWindow::audioTabHoldsStillWhenItsListOpens_data()
{
    QTest::addColumn<QString>("format"); // the format the stream is encoded to
    QTest::newRow("aac") << "aac";
    QTest::newRow("mp3") << "mp3";
    QTest::newRow("ac3") << "ac3";
}

// A stream to encode, its format picked, its bit rate list opened and
// closed again: every control of the Audio tab stays where it was.
void TestWindow::audioTabHoldsStillWhenItsListOpens()
{
    QFETCH(QString, format);
    QWidget *audio = m_window->audioTab();
    clickTab(audio);
    auto *rates = audio->findChild<QComboBox *>(QStringLiteral("audioTargetBitrateComboBox"));
    auto *formats = audio->findChild<QComboBox *>(QStringLiteral("audioTargetFormatComboBox"));
    auto *reencode = audio->findChild<QCheckBox *>(QStringLiteral("reencodeCheckBox"));
    QVERIFY(rates && formats && reencode);
    const bool reencoded = reencode->isChecked();
    const int formerFormat = formats->currentIndex();
    const auto click = [reencode] { QTest::mouseClick(reencode, Qt::LeftButton, {}, QPoint(4, reencode->height() / 2)); };
    // The stream is left as the other cases expect it.
    const auto restore = qScopeGuard([=] {
        formats->setCurrentIndex(formerFormat);
        if (reencode->isChecked() != reencoded)
            click();
    });
    if (!reencoded)
        click();
    QTRY_VERIFY(formats->isEnabled());
    const int index = formats->findText(format);
    QVERIFY(index >= 0);
    formats->setCurrentIndex(index);
    QTRY_VERIFY(rates->isVisible() && rates->isEnabled());
    const auto places = [audio] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QMap<QString, QRect> places;
        for (const QWidget *widget : audio->findChildren<QWidget *>()) {
            if (widget->isVisible() && !widget->isWindow() && !widget->objectName().isEmpty())
                places.insert(widget->objectName(), shownRect(widget, audio));
        }
        return places;
    };
    const QMap<QString, QRect> before = places();
    QTest::mouseClick(rates, Qt::LeftButton);
    QTRY_VERIFY(rates->view()->isVisible());
    QString failed = screenshot(QStringLiteral("audio tab with the %1 bit rates open").arg(format), true);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QTest::keyClick(rates->view(), Qt::Key_Escape);
    QTRY_VERIFY(!rates->view()->isVisible());
    const QMap<QString, QRect> after = places();
    QStringList moved;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QRect now = after.value(it.key());
        if (now != it.value())
            moved << QStringLiteral("%1 from %2,%3 %4x%5 to %6,%7 %8x%9")
                         .arg(it.key())
                         .arg(it.value().x())
                         .arg(it.value().y())
                         .arg(it.value().width())
                         .arg(it.value().height())
                         .arg(now.x())
                         .arg(now.y())
                         .arg(now.width())
                         .arg(now.height());
    }
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QStringLiteral("; "))));
}

// Config's defaults lists, opened, name the areas as the tabs do.
void TestWindow::configDefaultsNameTheAreas()
{
    VdxMiscTab *config = m_window->miscTab();
    clickTab(config);
    auto *save = config->findChild<QComboBox *>(QStringLiteral("saveComboBox"));
    QVERIFY(save);
    QTRY_VERIFY(save->isVisible());
    QStringList shown;
    for (int i = 0; i < save->count(); ++i)
        shown << save->itemText(i);
    QVERIFY2(shown.contains(QStringLiteral("Config")) && shown.filter(QStringLiteral("Model")).isEmpty(),
             qPrintable(shown.join(QStringLiteral(", "))));
    save->showPopup();
    QWidget *popup = save->view()->window();
    QVERIFY(QTest::qWaitForWindowExposed(popup, TestTimeouts::ms(5000)));
    // Painted now, before the screen is read.
    popup->repaint();
    const QString failed = screenshot(QStringLiteral("config defaults list"), true);
    save->hidePopup();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

// Without an output folder "Add to Queue" says so beside the button, in the
// window's words, and queues nothing.
void TestWindow::refusedAddToQueueSaysWhyBesideIt()
{
    VdxMainTab *mainTab = m_window->mainTab();
    clickTab(mainTab);
    GlobalDataModel *global = m_window->globalModel();
    MainTabModel *model = m_window->mainTabModel();
    const QString folder = global->getString(QStringLiteral("defaultOutputPath"));
    const QString output = model->getString(QStringLiteral("output"));
    global->setValue(QStringLiteral("defaultOutputPath"), QString());
    model->setValue(QStringLiteral("output"), QString());
    const auto restore = qScopeGuard([&] {
        global->setValue(QStringLiteral("defaultOutputPath"), folder);
        model->setValue(QStringLiteral("output"), output);
    });
    auto *add = mainTab->findChild<QAbstractButton *>(QStringLiteral("addToQueuePushButton"));
    auto *notice = mainTab->findChild<QLabel *>(QStringLiteral("queueNoticeLabel"));
    QVERIFY(add && notice);
    auto *chapters = mainTab->findChild<QWidget *>(QStringLiteral("encodeEachChapterPushButton"));
    auto *titles = mainTab->findChild<QWidget *>(QStringLiteral("encodeEachTitlePushButton"));
    QVERIFY(chapters && titles);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QPoint chaptersBefore = shownRect(chapters, m_window).topLeft();
    const QPoint titlesBefore = shownRect(titles, m_window).topLeft();
    const int boxes = m_presenter.requests.size();
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_VERIFY(notice->isVisible());
    // The buttons on its row keep their places while the notice shows (they
    // stood some 600 px further right, and went there when it came).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(shownRect(chapters, m_window).topLeft().x(), chaptersBefore.x());
    QCOMPARE(shownRect(titles, m_window).topLeft().x(), titlesBefore.x());
    // "Generate:" is ticked: its field takes no name until it is unticked.
    QVERIFY(m_window->mainTabModel()->getBool(QStringLiteral("generateOutputName")));
    QCOMPARE(notice->text(), QStringLiteral("Give the output a name first: choose Config → Path → Output folder, where "
                                            "\"Generate:\" names each output after its input, or untick \"Generate:\" "
                                            "on the Main tab and type the output's whole path into the field beside "
                                            "it."));
    QCOMPARE(m_presenter.requests.size(), boxes);
    QCOMPARE(m_window->jobTab()->jobCount(), 0);
    // Beside the button: on its row, ending where the button begins, all of
    // it inside the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect label = shownRect(notice, m_window);
    const QRect button = shownRect(add, m_window);
    QVERIFY(label.right() < button.left() && button.left() - label.right() < 20);
    QVERIFY(label.top() < button.bottom() && button.top() < label.bottom());
    QVERIFY(m_window->rect().contains(label));
    // Not cut: all of it shows, or what does not scrolls in the notice's room.
    QScrollArea *area = VdxTabWidget::noticeArea(notice);
    QVERIFY(area);
    QVERIFY2(notice->height() >= notice->heightForWidth(notice->width())
                 && (notice->height() <= area->viewport()->height() || area->verticalScrollBar()->maximum() > 0),
             qPrintable(QStringLiteral("%1x%2").arg(notice->width()).arg(notice->height())));
    const QString failed = screenshot(QStringLiteral("add to queue refused"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

// The log below the notice's row and the buttons on that row stand where
// they stood without a notice, whether it says one line or three (the log's
// top edge dropped by a few pixels under three).
void TestWindow::noticeLeavesTheLogWhereItIs_data()
{
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("problem");
    QTest::addColumn<int>("lines");
    QTest::newRow("no notice") << QString() << QStringList() << false << 0;
    QTest::newRow("one line") << QString() << QStringList{QStringLiteral("The job was queued.")} << false << 1;
    QTest::newRow("one line, a problem")
        << QString() << QStringList{QStringLiteral("Nothing to add: open an input first.")} << true << 1;
    QTest::newRow("three lines")
        << QStringLiteral("No job was queued, for these reasons:")
        << QStringList{QStringLiteral("The output folder is gone."), QStringLiteral("The temp folder is gone.")} << true
        << 3;
}

void TestWindow::noticeLeavesTheLogWhereItIs()
{
    QFETCH(QString, lead);
    QFETCH(QStringList, items);
    QFETCH(bool, problem);
    QFETCH(int, lines);
    VdxMainTab *mainTab = m_window->mainTab();
    clickTab(mainTab);
    auto *log = mainTab->findChild<QWidget *>(QStringLiteral("logTextBrowser"));
    auto *notice = mainTab->findChild<QLabel *>(QStringLiteral("queueNoticeLabel"));
    QVERIFY(log && notice);
    const QStringList names{QStringLiteral("encodeEachChapterPushButton"), QStringLiteral("encodeEachTitlePushButton"),
                            QStringLiteral("addToQueuePushButton"), QStringLiteral("startQueuePushButton"),
                            QStringLiteral("outputLineEdit")};
    const auto places = [&] {
        QStringList shown{QStringLiteral("log %1").arg(
            QStringLiteral("%1,%2 %3x%4")
                .arg(shownRect(log, m_window).x())
                .arg(shownRect(log, m_window).y())
                .arg(log->width())
                .arg(log->height()))};
        for (const QString &name : names) {
            const QRect rect = shownRect(mainTab->findChild<QWidget *>(name), m_window);
            shown << QStringLiteral("%1 %2,%3 %4x%5").arg(name).arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
        }
        return shown;
    };
    mainTab->showQueueNotice(QString(), false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::qWait(0);
    const QStringList before = places();
    const QSize window = m_window->size();
    const auto clear = qScopeGuard([&] { mainTab->showQueueNotice(QString(), false); });
    mainTab->showQueueNotice(lead, items, problem);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::qWait(0);
    QCOMPARE(notice->isVisible(), lines > 0);
    if (lines > 0) {
        // All of it shows: as many lines as it says, none scrolled away.
        QCOMPARE(notice->text().count(QLatin1Char('\n')) + 1, lines);
        const QString reading = WindowSetUp::noticeReadingProblem(notice);
        QVERIFY2(reading.isEmpty(), qPrintable(reading));
    }
    QCOMPARE(m_window->size(), window);
    QCOMPARE(places(), before);
    const QString failed = screenshot(QStringLiteral("notice of %1 lines").arg(lines));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestWindow::progressChangesWhileAJobRuns()
{
    auto *addToQueue = m_window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("addToQueuePushButton"));
    auto *start = m_window->jobTab()->findChild<QAbstractButton *>(QStringLiteral("startJobPushButton"));
    auto *bar = m_window->jobTab()->findChild<QProgressBar *>(QStringLiteral("codingProgressBar"));
    QVERIFY(addToQueue && start && bar);
    // The slowest x264 preset on one thread, set on the x264 tab, makes each
    // pass over the short clip last a second or more, long enough for x264
    // to report its progress several times.
    QWidget *x264Tab = m_window->tabWidget()->widget(1);
    auto *presets = x264Tab->findChild<QComboBox *>(QStringLiteral("presetsComboBox"));
    auto *applyPreset = x264Tab->findChild<QAbstractButton *>(QStringLiteral("applyPresetPushButton"));
    auto *threads = x264Tab->findChild<QSpinBox *>(QStringLiteral("threadsSpinBox"));
    QVERIFY(presets && applyPreset && threads);
    showTab(x264Tab);
    presets->setCurrentText(QStringLiteral("placebo"));
    QCOMPARE(presets->currentText(), QStringLiteral("placebo"));
    QTest::mouseClick(applyPreset, Qt::LeftButton);
    threads->setValue(1);
    showTab(m_window->mainTab());
    QTest::mouseClick(addToQueue, Qt::LeftButton);
    QCOMPARE(m_window->jobTab()->jobCount(), 1);

    showTab(m_window->jobTab());
    const QTreeWidgetItem *row = m_window->jobTab()->jobTree()->topLevelItem(0);
    QSignalSpy finished(m_window->jobManager(), &JobManager::jobFinished);
    QList<int> shown;
    int rises = 0;
    QString stateWhenGrabbed;
    QString failed;
    // The grab comes once the header has fitted its columns to the new
    // texts (it does so from the event loop).
    QTimer grab;
    grab.setSingleShot(true);
    connect(&grab, &QTimer::timeout, this, [&] {
        stateWhenGrabbed = row->text(2);
        failed = screenshot(QStringLiteral("queue while the job runs"));
    });
    // Each record the manager sends has reached the queue tab before this
    // runs, so the bar and the row agree.
    connect(m_window->jobManager(), &JobManager::updateJob, this, [&] {
        const int value = bar->value();
        const int before = shown.isEmpty() ? 0 : shown.last();
        if (value == before)
            return;
        shown << value;
        // A tool's progress rose while it ran: from one value between the
        // start and the end to a higher one. The first such moment, well
        // before the end, is the screenshot's.
        if (before <= 0 || value < before || value >= 100)
            return;
        ++rises;
        if (value <= 90 && stateWhenGrabbed.isEmpty() && !grab.isActive())
            grab.start(0);
    });
    // The queue's Start reads as what it does, in the screenshot too.
    const QString startProblem = mainActionProblem(start, QStringLiteral("Start"), QStringLiteral("start.png"));
    QVERIFY2(startProblem.isEmpty(), qPrintable(startProblem));
    // Every progress text the queue and the window title show on the way.
    QStringList progressTexts;
    connect(m_window->jobManager(), &JobManager::updateJob, this, [&] {
        progressTexts << queueTexts() << m_window->windowTitle();
    });
    auto *logView = m_window->mainTab()->findChild<QTextBrowser *>(QStringLiteral("logTextBrowser"));
    QVERIFY(logView);
    const int logBefore = logView->toPlainText().size();
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(finished.wait(TestTimeouts::ms(60000)));
    disconnect(m_window->jobManager(), nullptr, this, nullptr);
    // The log of the run speaks of the job, not of the queue's workings;
    // the steps in the queue say what they delete in words.
    const QString runLog = logView->toPlainText().mid(logBefore);
    for (const char *internal : {"finishedJob", "minimized job count", "optimizing the subJobs"})
        QVERIFY2(!runLog.contains(QLatin1String(internal)), internal);
    QStringList allColumns;
    for (int child = 0; child < row->childCount(); ++child) {
        for (int column = 0; column < m_window->jobTab()->jobTree()->columnCount(); ++column)
            allColumns << row->child(child)->text(column);
    }
    QVERIFY2(allColumns.filter(QStringLiteral("deleting the intermediate sound")).size() == 2,
             qPrintable(allColumns.join(QLatin1Char('|'))));
    QVERIFY2(allColumns.filter(QStringLiteral("iId_")).isEmpty(), qPrintable(allColumns.join(QLatin1Char('|'))));
    QStringList values;
    for (int value : shown)
        values << QString::number(value);
    const QString seen = values.join(QLatin1Char(' '));
    qInfo("progress shown: %s", qPrintable(seen));
    QVERIFY(!grab.isActive());
    // x264 reports several times in each pass.
    QVERIFY2(rises >= 3, qPrintable(seen));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QCOMPARE(stateWhenGrabbed, QStringLiteral("STARTED"));
    QCOMPARE(row->text(2), QStringLiteral("FINISHED"));
    // Nothing runs any more: the bar rests, empty and without a figure.
    QVERIFY2(!bar->isTextVisible() && bar->value() < bar->minimum(), qPrintable(bar->text()));
    QVERIFY(QFileInfo(QDir(m_output).filePath(QStringLiteral("sample.mkv"))).size() > 0);
    // The program may ask (the default 2-pass bitrate gives a small file),
    // but warns of nothing.
    QStringList warnings;
    for (const RecordingPresenter::Request &request : m_presenter.requests) {
        if (request.kind == RecordingPresenter::Kind::Warning)
            warnings << request.text;
    }
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    // A percent sign is shown once, as written.
    QVERIFY(progressTexts.filter(QStringLiteral("processed")).size() >= 3);
    const QStringList doubled = progressTexts.filter(QStringLiteral("%%"));
    QVERIFY2(doubled.isEmpty(), qPrintable(doubled.join(QLatin1Char('\n'))));
}

// The program closed and started again, as a user does: the queue shows the
// job that ran before, finished at 100 %, in columns that fill the table;
// the main tab, without an input, shows no placeholders.
void TestWindow::restartShowsTheFinishedJobAndAnEmptyMainTab()
{
    QCOMPARE(m_window->jobTab()->jobCount(), 1);
    m_window->close();
    QTRY_VERIFY(!m_presenter.openDialogs.isEmpty());
    // The x264 settings changed above are offered for saving; the restart
    // here is about the queue.
    QDialog *box = m_presenter.openDialogs.takeLast().data();
    QVERIFY(clickBoxButton(box, QStringLiteral("Close without saving")) || clickBoxButton(box, QStringLiteral("Yes, close it")));
    QTRY_VERIFY(ToolProcessRegistry::instance()->isAllReaped());
    delete m_window;

    const QString problem = ProgramWindow::start(m_window, m_dir.filePath(QStringLiteral("settings")), {}, m_startTime);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_VERIFY(m_window->isEnabled());

    // The main tab without an input.
    showTab(m_window->mainTab());
    auto *range = m_window->mainTab()->findChild<QStackedWidget *>(QStringLiteral("chap3StackedWidget"));
    auto *start = m_window->mainTab()->findChild<QLabel *>(QStringLiteral("selectionStartLabel"));
    QVERIFY(range && start);
    QVERIFY(!start->isVisible());
    QVERIFY(m_window->resizeTab()->findChild<QLabel *>(QStringLiteral("inputWidthLabel"))->isHidden());
    // The statistics show no values ("?", "none") and the bar no "0%".
    QStringList values;
    for (const QLabel *label : m_window->statisticsPanel()->findChildren<QLabel *>()) {
        // Captions are "label_…"; the rest hold values.
        if (label->isVisible() && !label->objectName().startsWith(QLatin1String("label")) && !label->text().isEmpty())
            values << label->objectName() + QLatin1Char('=') + label->text();
    }
    QVERIFY2(values.isEmpty(), qPrintable(values.join(QStringLiteral(", "))));
    for (QWidget *tab : {static_cast<QWidget *>(m_window->mainTab()), static_cast<QWidget *>(m_window->jobTab())}) {
        const auto *bar = tab->findChild<QProgressBar *>(QStringLiteral("codingProgressBar"));
        QVERIFY(bar && !bar->isTextVisible());
    }
    QString failed = screenshot(QStringLiteral("main tab without an input"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // The queue, read back.
    clickTab(m_window->jobTab());
    QTRY_COMPARE(m_window->jobTab()->jobCount(), 1);
    QTreeWidget *tree = m_window->jobTab()->jobTree();
    const QTreeWidgetItem *row = tree->topLevelItem(0);
    QCOMPARE(row->text(JobTreeRows::StateColumn), QStringLiteral("FINISHED"));
    QCOMPARE(row->text(JobTreeRows::ProgressColumn), QStringLiteral("100%"));
    QCOMPARE(row->text(JobTreeRows::OutputColumn), QDir(m_output).filePath(QStringLiteral("sample.mkv")));
    // The columns fill the table, and the call's text is not cut while
    // there is room for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QHeaderView *header = tree->header();
    int width = 0;
    for (int column = 0; column < header->count(); ++column)
        width += header->isSectionHidden(column) ? 0 : header->sectionSize(column);
    QVERIFY2(width >= tree->viewport()->width() - 1,
             qPrintable(QStringLiteral("%1 of %2").arg(width).arg(tree->viewport()->width())));
    const QString call = row->text(JobTreeRows::CallColumn);
    QVERIFY2(header->sectionSize(JobTreeRows::CallColumn) > tree->fontMetrics().horizontalAdvance(call),
             qPrintable(call));
    // Nor does it read as cut by its own words.
    QVERIFY2(!call.endsWith(QLatin1String("...")), qPrintable(call));
    failed = screenshot(QStringLiteral("queue after a restart"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

// A user types the output folder into Config -> Path (with the keyboard, in
// place of the folder dialog) and adds the clip to the queue: the job writes
// into the typed folder.
void TestWindow::typedOutputFolderQueuesAJob()
{
    const QString folder = m_dir.filePath(QStringLiteral("typed output"));
    QVERIFY(QDir().mkpath(folder));
    // The job before was given an output in a folder of its own, typed with
    // "Generate:" unticked, then ticked again: the folder typed next in the
    // settings still takes the generated names of the next job.
    const QString earlier = m_dir.filePath(QStringLiteral("earlier output"));
    QVERIFY(QDir().mkpath(earlier));
    clickTab(m_window->mainTab());
    {
        QSignalSpy analysed(m_window->mainTab(), &VdxMainTab::finishedAnalyzing);
        m_presenter.fileAnswers << m_dir.filePath(QStringLiteral("sample.mkv"));
        QTest::mouseClick(m_window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("inputPushButton")),
                          Qt::LeftButton);
        QVERIFY(analysed.wait(TestTimeouts::ms(30000)));
        QTRY_VERIFY(m_window->isEnabled());
        auto *generate = m_window->mainTab()->findChild<QCheckBox *>(QStringLiteral("autoOutputCheckBox"));
        auto *output = m_window->mainTab()->findChild<QLineEdit *>(QStringLiteral("outputLineEdit"));
        QVERIFY(generate && output && generate->isChecked());
        QTest::mouseClick(generate, Qt::LeftButton, {}, QPoint(4, generate->height() / 2));
        QVERIFY(!generate->isChecked() && output->isEnabled());
        output->selectAll();
        QTest::keyClicks(output, QDir(earlier).filePath(QStringLiteral("mine.mkv")));
        QTest::keyClick(output, Qt::Key_Enter);
        QTest::mouseClick(generate, Qt::LeftButton, {}, QPoint(4, generate->height() / 2));
        QVERIFY(generate->isChecked());
        QCOMPARE(QFileInfo(m_window->mainTabModel()->getString(QStringLiteral("output"))).path(), earlier);
    }
    // Keys go to the active window.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.data(), TestTimeouts::ms(5000)));
    VdxMiscTab *config = m_window->miscTab();
    clickTab(config);
    // The section menu leads to the Path page.
    QMenuBar *sections = nullptr;
    QAction *path = nullptr;
    for (QMenuBar *bar : config->findChildren<QMenuBar *>()) {
        for (QAction *action : bar->actions()) {
            if (action->text() == QLatin1String("Path") && bar->isVisible()) {
                sections = bar;
                path = action;
            }
        }
    }
    QVERIFY(sections && path);
    QTest::mouseClick(sections, Qt::LeftButton, {}, sections->actionGeometry(path).center());
    auto *edit = config->findChild<QLineEdit *>(QStringLiteral("defaultOutputPathLineEdit"));
    QVERIFY(edit);
    QTRY_VERIFY(edit->isVisible());
    {
        // The page's fields start right below its menu.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const auto *first = config->findChild<QWidget *>(QStringLiteral("defaultInputPathLineEdit"));
        QVERIFY(first);
        const int band = shownRect(first, m_window).top() - shownRect(sections, m_window).bottom();
        QVERIFY2(band < 45, qPrintable(QStringLiteral("%1 px between the Path page's menu and its fields").arg(band)));
    }
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, folder);
    QCOMPARE(edit->text(), folder);
    // The page's name stands at the bar's right end, as on the first page,
    // not beside its last item.
    const auto *indicator = qobject_cast<const QLabel *>(sections->cornerWidget(Qt::TopRightCorner));
    QVERIFY(indicator);
    QCOMPARE(indicator->text(), QStringLiteral("(Path)"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect shownIndicator = shownRect(indicator, m_window);
    const QRect bar = shownRect(sections, m_window);
    QVERIFY2(bar.right() - shownIndicator.right() < 10 && bar.width() > config->width() * 3 / 4,
             qPrintable(QStringLiteral("indicator ends at %1, bar %2 to %3 of %4")
                            .arg(shownIndicator.right())
                            .arg(bar.left())
                            .arg(bar.right())
                            .arg(config->width())));
    const QString failed = screenshot(QStringLiteral("output folder typed"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // Back on the main tab (the folder is taken as the field loses the
    // focus) the name generated for the open clip has followed it; the next
    // clip is opened (its name given in the file dialog) and goes to the
    // queue, all with the mouse.
    clickTab(m_window->mainTab());
    QTRY_COMPARE(QFileInfo(m_window->mainTabModel()->getString(QStringLiteral("output"))).path(), folder);
    auto *open = m_window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("inputPushButton"));
    auto *addToQueue = m_window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("addToQueuePushButton"));
    QVERIFY(open && addToQueue);
    QSignalSpy analysed(m_window->mainTab(), &VdxMainTab::finishedAnalyzing);
    const QString next = m_dir.filePath(QStringLiteral("next.mkv"));
    QVERIFY(QFile::exists(next) || QFile::copy(m_dir.filePath(QStringLiteral("sample.mkv")), next));
    m_presenter.fileAnswers << next;
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(analysed.wait(TestTimeouts::ms(30000)));
    QTRY_VERIFY(m_window->isEnabled());
    const int before = m_window->jobTab()->jobCount();
    const int boxes = m_presenter.requests.size();
    QTest::mouseClick(addToQueue, Qt::LeftButton);
    QTRY_VERIFY2(m_window->jobTab()->jobCount() == before + 1, qPrintable(boxesSince(boxes)));
    const QTreeWidgetItem *row = m_window->jobTab()->jobTree()->topLevelItem(before);
    QCOMPARE(row->text(JobTreeRows::OutputColumn), QDir(folder).filePath(QStringLiteral("next.mkv")));
    QStringList warnings;
    for (const RecordingPresenter::Request &request : m_presenter.requests) {
        if (request.kind == RecordingPresenter::Kind::Warning)
            warnings << request.text;
    }
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// x265 in constant-quantizer mode ("--qp"): the queue names the mode the
// call uses.
void TestWindow::constantQuantizerJobIsLabelledSo()
{
    VdxMainTab *mainTab = m_window->mainTab();
    clickTab(mainTab);
    auto *video = mainTab->findChild<QComboBox *>(QStringLiteral("videoHandlingComboBox"));
    QVERIFY(video);
    REQUIRE_TOOLS("x265");
    const int x265 = video->findText(QStringLiteral("x265"));
    QVERIFY2(x265 >= 0, "x265 is installed but not offered");
    video->setCurrentIndex(x265);
    // The x265 tab, which the choice brought up.
    QWidget *x265Tab = m_window->findChild<QWidget *>(QStringLiteral("x265Tab"));
    QVERIFY(x265Tab);
    clickTab(x265Tab);
    auto *mode = x265Tab->findChild<QComboBox *>(QStringLiteral("encodingTypComboBox"));
    QVERIFY(mode);
    mode->setCurrentIndex(mode->findText(QStringLiteral("constant quantizer"), Qt::MatchContains));
    QVERIFY(mode->currentText().contains(QLatin1String("constant quantizer")));
    clickTab(mainTab);
    auto *addToQueue = mainTab->findChild<QAbstractButton *>(QStringLiteral("addToQueuePushButton"));
    const int before = m_window->jobTab()->jobCount();
    const int boxes = m_presenter.requests.size();
    QTest::mouseClick(addToQueue, Qt::LeftButton);
    QTRY_VERIFY2(m_window->jobTab()->jobCount() == before + 1, qPrintable(boxesSince(boxes)));
    const QTreeWidgetItem *row = m_window->jobTab()->jobTree()->topLevelItem(before);
    QString label;
    for (int i = 0; i < row->childCount(); ++i) {
        if (row->child(i)->text(JobTreeRows::CallColumn).contains(QLatin1String("x265")))
            label = row->child(i)->text(JobTreeRows::CallColumn);
    }
    QVERIFY2(label.contains(QLatin1String("constant quantizer"), Qt::CaseInsensitive), qPrintable(label));
    QVERIFY2(!label.contains(QLatin1String("bitrate"), Qt::CaseInsensitive), qPrintable(label));
    showTab(m_window->jobTab());
    const QString failed = screenshot(QStringLiteral("queue with the queued jobs"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

QString TestWindow::remedy(const QString &kind)
{
    MainTabModel *model = m_window->mainTabModel();
    auto *add = m_window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("addToQueuePushButton"));
    const auto addToQueue = [&] {
        clickTab(m_window->mainTab());
        QTest::mouseClick(add, Qt::LeftButton);
        return queueNoticeInFull();
    };
    if (kind.startsWith(QLatin1String("log: ")))
        return kind.mid(5);
    if (kind == QLatin1String("no input"))
        return addToQueue();
    if (kind == QLatin1String("no name, Generate ticked"))
        return PreJobChecks::missingOutputRefusal(false, true);
    if (kind == QLatin1String("no name"))
        return PreJobChecks::missingOutputRefusal(false, false);
    if (kind == QLatin1String("output folder gone"))
        return PreJobChecks::missingOutputFolderRefusal(QStringLiteral("/gone"));
    if (kind == QLatin1String("no temp folder"))
        return PreJobChecks::missingTempFolderRefusal(QString());
    if (kind == QLatin1String("folder name"))
        return PreJobChecks::folderNameRefusal(QStringLiteral("/a :*: b"));
    if (kind == QLatin1String("mkvtoolnix unknown")) {
        PreJobChecks::checkToolVersions(QStringLiteral("/in/a.mkv"), QStringLiteral("/out/a.mkv"), {});
        return PreJobChecks::refusals().join(QLatin1Char('\n'));
    }
    if (kind == QLatin1String("first start")) {
        GlobalDataModel empty;
        empty.setValue(QStringLiteral("defaultOutputPath"), QString());
        MessageRecorder messages;
        checkDefaultPath(&empty, QStringLiteral("defaultOutputPath"));
        return MessageText::plainText(messages.texts(LOG).join(QLatin1Char('\n')));
    }
    if (kind.startsWith(QLatin1String("webm audio, "))) {
        const QString handling = kind.section(QStringLiteral(", "), 1);
        return PreJobChecks::audioRemedy(QStringLiteral("Format aac is not allowed for webm output!"),
                                         QStringLiteral("/out/a.webm"), handling);
    }
    if (kind == QLatin1String("webm request")) {
        // x264 into webm with the clip's sound encoded as AAC.
        model->setValue(QStringLiteral("generateOutputName"), false);
        model->setValue(QStringLiteral("output"), m_dir.filePath(QStringLiteral("out/request.webm")));
        return addToQueue();
    }
    if (kind == QLatin1String("result without sound")) {
        model->setValue(QStringLiteral("audioHandling"), MainTabModel::translated("ignore"));
        model->setValue(QStringLiteral("generateOutputName"), false);
        model->setValue(QStringLiteral("output"), m_dir.filePath(QStringLiteral("out/silent.mkv")));
        return addToQueue();
    }
    if (kind == QLatin1String("subtitle ticked, none taken")) {
        // The clip's subtitle taken out of the queue the passthrough put it in.
        m_window->subtitleSettingsModel()->setValue(QStringLiteral("subtitleQueue"), QString());
        // Said before Add to Queue is pressed.
        if (!QTest::qWaitFor([this] { return queueNoticeInFull().startsWith(QStringLiteral("\"Subtitle\" is ticked")); },
                             TestTimeouts::ms(5000)))
            return QString();
        return queueNoticeInFull();
    }
    return QStringLiteral("no such remedy");
}

void TestWindow::remediesNameWhatIsThere_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("controls");
    // The audio handling a remedy tells to choose before its controls show.
    QTest::addColumn<QString>("follow");
    const QStringList folder{"Config → Path → Output folder"};
    QTest::newRow("no input") << "no input" << QStringList{"Main → %input"} << QString();
    QTest::newRow("no name, Generate ticked") << "no name, Generate ticked" << folder + QStringList{"Main → Generate"}
                                              << QString();
    QTest::newRow("no name") << "no name" << folder + QStringList{"Main → Generate"} << QString();
    QTest::newRow("output folder gone") << "output folder gone" << folder + QStringList{"Main → Generate"} << QString();
    QTest::newRow("no temp folder") << "no temp folder" << QStringList{"Config → Path → Temp folder"} << QString();
    QTest::newRow("folder name") << "folder name" << QStringList{"Config → Path"} << QString();
    QTest::newRow("mkvtoolnix unknown") << "mkvtoolnix unknown" << QStringList{"Config → Tools"} << QString();
    QTest::newRow("first start") << "first start" << folder << QString();
    QTest::newRow("webm audio, passed through") << "webm audio, passthrough all"
                                                << QStringList{"Main → Audio handling", "Audio"} << "custom";
    QTest::newRow("webm audio, encoded") << "webm audio, auto add (all)" << QStringList{"Audio"} << QString();
    // Said in the log by the analysis, the crop detection, the tool check
    // and the defaults; their own tests hold that each says just this.
    const struct {
        const char *name;
        const char *text;
        QStringList controls;
    } logged[] = {
        {"mplayer path", "Set its path under Config → Tools → MPlayer.", {"Config → Tools → MPlayer"}},
        {"buggy audio", "Ticking Config → Input → Ignore all audio on buggy input might help",
         {"Config → Input → Ignore all audio on buggy input"}},
        {"stretched streams", "Config → Automation → Scan for stretched streams",
         {"Config → Automation → Scan for stretched streams"}},
        {"playlists", "It might help to adjust the settings under Config → Input → Ignore playlists with.",
         {"Config → Input → Ignore playlists with"}},
        {"constant rate", "Tick Config → Input → CFR output instead.", {"Config → Input → CFR output"}},
        {"crop limits", "see: Crop/Resize → Misc → Minimum width/height mult",
         {"Crop/Resize → Misc → Minimum width/height mult"}},
        {"damaged defaults", "Reset the defaults: Config → Defaults → Reset All.", {"Config → Defaults → Reset All"}},
        {"missing tools", "specify where to find the tool(s) (Config → Tools) - save the settings (Config → Defaults → "
                          "Save All Models)",
         {"Config → Tools", "Config → Defaults → Save All Models"}},
        {"chapters with subtitles passed through",
         "Untick Config → Automation → Passthrough streams → Subtitle, then press \"Chapters\" on the Main tab "
         "again.",
         {"Config → Automation → Passthrough streams → Subtitle", "Main → Chapters"}},
    };
    for (const auto &row : logged)
        QTest::newRow(row.name) << QStringLiteral("log: ") + QString::fromUtf8(row.text) << row.controls << QString();
    QTest::newRow("subtitle ticked, none taken") << "subtitle ticked, none taken"
                                                 << QStringList{"Main → Subtitle", "Main → Add", "Main → All subtitles"}
                                                 << QString();
    QTest::newRow("webm request") << "webm request"
                                  << QStringList{"Main → Video handling", "Audio", "Main → Subtitle"} << QString();
    QTest::newRow("result without sound") << "result without sound" << QStringList{"Main → Audio handling"}
                                          << QString();
}

// Each remedy names the controls it sends the user to as the window shows
// them (a label, a box, a button's text or an icon button's tool tip, on a
// tab and menu page that are there), and a tab that is off only with what
// turns it on; no settings key reaches its text.
void TestWindow::remediesNameWhatIsThere()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, controls);
    QFETCH(QString, follow);
    MainTabModel *model = m_window->mainTabModel();
    // The remedies of a request on an input: the clip opened first, and
    // what the row changes set back after it.
    static const QStringList withInput{"webm request", "result without sound", "subtitle ticked, none taken"};
    if (withInput.contains(kind))
        QVERIFY(openClip());
    const QStringList fields{"audioHandling", "videoHandling", "output", "generateOutputName"};
    QHash<QString, QVariant> kept;
    for (const QString &field : fields)
        kept.insert(field, model->getString(field));
    const QString subtitles = m_window->subtitleSettingsModel()->getString(QStringLiteral("subtitleQueue"));
    const auto restore = qScopeGuard([&] {
        model->setValue(QStringLiteral("generateOutputName"), kept.value(QStringLiteral("generateOutputName")).toBool());
        for (const QString &field : fields.mid(0, 3))
            model->setValue(field, kept.value(field).toString());
        m_window->subtitleSettingsModel()->setValue(QStringLiteral("subtitleQueue"), subtitles);
        clickTab(m_window->mainTab());
    });
    if (kind.startsWith(QLatin1String("webm audio, ")))
        model->setValue(QStringLiteral("audioHandling"), kind.section(QStringLiteral(", "), 1));
    const QString text = remedy(kind);
    QVERIFY2(!text.isEmpty(), qPrintable(kind));
    qInfo("%s", qPrintable(text));
    // No settings key, no "->" path of the program's own.
    static const QRegularExpression key(QStringLiteral("\\b[a-z]+[A-Z][A-Za-z]*\\b|->"));
    QVERIFY2(!text.contains(key), qPrintable(text));
    if (!follow.isEmpty()) {
        QVERIFY2(text.contains(QStringLiteral("\"%1\"").arg(follow)), qPrintable(text));
        auto *handling = m_window->mainTab()->findChild<QComboBox *>(QStringLiteral("audioHandlingComboBox"));
        const int choice = handling->findText(MainTabModel::translated(follow.toLatin1().constData()));
        QVERIFY2(choice >= 0, qPrintable(follow));
        clickTab(m_window->mainTab());
        handling->setCurrentIndex(choice);
    }
    QStringList problems;
    for (QString path : qAsConst(controls)) {
        path.replace(QStringLiteral("%input"),
                     ButtonIcons::shownName(m_window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("inputPushButton"))));
        const QStringList parts = path.split(QStringLiteral(" → "));
        const QString named = parts.size() == 1 ? parts.first() + QStringLiteral(" tab") : parts.last();
        if (!text.contains(named) || !text.contains(parts.first()))
            problems << QStringLiteral("%1 is not named").arg(path);
        problems << controlProblem(path);
    }
    problems.removeAll(QString());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n')) + QStringLiteral("\n--\n") + text));
}

// Preview, pressed as a user presses it on a desktop with a window manager,
// opens a framed window over the program's window, whole on the screen, and
// shows the clip's first picture in it (paused there by the user's "p"),
// pixel for pixel as ffmpeg decodes it; nothing is reported amiss.
void TestWindow::previewShowsTheInputsPictureInAFramedWindow()
{
    VirtualXServer *server = ProgramWindow::runningServer();
    QVERIFY(server);
    QString problem;
    QVERIFY2(server->startWindowManager(problem), qPrintable(problem));
    QVERIFY(openClip());
    const QImage expected = TestMedia::firstPicture(m_dir.filePath(QStringLiteral("sample.mkv")));
    QVERIFY(!expected.isNull());
    clickTab(m_window->mainTab());
    auto *button = m_window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("previewPushButton"));
    QVERIFY(button);
    MessageRecorder said;
    QTest::mouseClick(button, Qt::LeftButton);
    QPointer<PreviewDialog> dialog = m_window->preview()->dialog();
    QVERIFY(dialog && m_window->preview()->isPlaying());
    QTest::keyClick(dialog, Qt::Key_P);
    QVERIFY(QTest::qWaitForWindowExposed(dialog, TestTimeouts::ms(10000)));
    QTRY_VERIFY_WITH_TIMEOUT(dialog->frameGeometry().height() > dialog->height(), TestTimeouts::ms(20000));
    QWidget *area = m_window->preview()->videoWidget();
    QVERIFY(area);
    QImage picture;
    QTRY_VERIFY_WITH_TIMEOUT(
        TestMedia::pictureDifference(expected, picture = area->screen()->grabWindow(area->winId()).toImage()) < 24,
        TestTimeouts::ms(15000));
    const QImage screen = area->screen()->grabWindow(0).toImage();
    QVERIFY(screen.save(m_screenshots.filePath(QStringLiteral("preview over the window.png"))));
    const QRect free = area->screen()->availableGeometry();
    QVERIFY2(free.contains(dialog->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                     .arg(dialog->frameGeometry().x())
                                                                     .arg(dialog->frameGeometry().y())
                                                                     .arg(dialog->frameGeometry().width())
                                                                     .arg(dialog->frameGeometry().height())));
    QVERIFY(m_window->frameGeometry().contains(dialog->frameGeometry().center()));
    QVERIFY2(!dialog->windowTitle().isEmpty(), "the preview's title bar names nothing");
    QVERIFY2(said.texts(ERROR).isEmpty(), qPrintable(said.texts(ERROR).join(QLatin1Char('\n'))));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, TestTimeouts::ms(10000));
}

int main(int argc, char *argv[])
{
    // The window is tested on a real X server with the platform a user's
    // desktop gives it; without Xvfb the test names it missing.
    return ProgramWindow::runOnXServer<TestWindow>(argc, argv, g_serverProblem);
}

#include "tst_window.moc"
