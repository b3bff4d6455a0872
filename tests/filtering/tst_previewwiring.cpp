// The main window's previews: the preview buttons of the tabs reach the
// source preview, the filtering tab's script preview button the script
// preview, and the kept ranges of the viewer the filtering settings.
#include "audio/VdxAudioTab.h"
#include "core/tables/ResourceTables.h"
#include "filtering/FilteringModel.h"
#include "filtering/VdxFilteringTab.h"
#include "filtering/preview/AvisynthPreview.h"
#include "gui/VidraxMainWindow.h"
#include "gui/preview/Preview.h"
#include "input/maintab/VdxMainTab.h"
#include "support/MessageRecorder.h"
#include "support/TestMainWindow.h"

#include <QTemporaryDir>
#include <QtTest>

// All tests share the one window built in initTestCase, so what a test changes in it stays for the
// next. Signals are emitted directly on the tabs and previews; no button is clicked and no viewer
// is started.
class tst_PreviewWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void previewButtonsReachSourcePreview_data();
    void previewButtonsReachSourcePreview();
    void scriptPreviewButtonAndCuts();

private:
    QTime m_startTime = QTime::currentTime();
    // Declared before the window so that it is destroyed after it: the window was set up with this
    // folder's path.
    QTemporaryDir m_dir;
    std::unique_ptr<VidraxMainWindow> m_window;
};

// When a check fails here, Qt Test skips the remaining tests, so those can use the window and both
// previews without testing for null.
void tst_PreviewWiring::initTestCase()
{
    loadResources();
    QVERIFY(m_dir.isValid());
    m_window = makeTestMainWindow(m_startTime, m_dir.path());
    QVERIFY(m_window->preview());
    QVERIFY(m_window->avisynthPreview());
}

void tst_PreviewWiring::previewButtonsReachSourcePreview_data()
{
    QTest::addColumn<QString>("tab");
    QTest::newRow("main tab") << QStringLiteral("main");
    QTest::newRow("audio tab") << QStringLiteral("audio");
    QTest::newRow("filtering tab") << QStringLiteral("filtering");
}

// The row picks which tab sends the signal; the expected trace is the same for all three, which
// shows that they end at one receiver.
void tst_PreviewWiring::previewButtonsReachSourcePreview()
{
    QFETCH(QString, tab);
    MessageRecorder messages;
    const QList<bool> flags{false, false, false, false};
    if (tab == QLatin1String("main"))
        emit m_window->mainTab()->showPreview(flags);
    else if (tab == QLatin1String("audio"))
        emit m_window->audioTab()->showPreview(flags);
    else
        emit m_window->filteringTab()->showPreview(flags);
    // Without an input the request ends at once, with its trace.
    QVERIFY(messages.contains(PREVIEW, QStringLiteral("Preview->showPreview")));
    QVERIFY(messages.contains(PREVIEW, QStringLiteral("Preview->preview container not set")));
}

// Without a video source the script preview request ends in a popup, so no tool is needed.
void tst_PreviewWiring::scriptPreviewButtonAndCuts()
{
    MessageRecorder messages;
    emit m_window->filteringTab()->showAvisynthPreview();
    QVERIFY(messages.contains(POPUP, QStringLiteral("Current source has not video!")));
    // Stands in for a viewer that closed normally. The two ranges must be stored joined by #, the
    // form in which the trimming text is later handed to the viewer as its initial cuts.
    emit m_window->avisynthPreview()->cutsAndKeys({QStringLiteral("0010-0020"), QStringLiteral("0030-0040")}, {});
    QCOMPARE(m_window->filteringModel()->getString(QStringLiteral("avsCustomTrimming")),
             QStringLiteral("0010-0020#0030-0040"));
}

QTEST_MAIN(tst_PreviewWiring)
#include "tst_previewwiring.moc"
