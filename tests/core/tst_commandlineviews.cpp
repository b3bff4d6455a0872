#include "core/gui/CommandLineUpdater.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/gui/RestrictionHandler.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "support/MessageRecorder.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QtTest>

class PlainModel : public VidraxModel
{
    Q_OBJECT
public:
    explicit PlainModel(const QString &name)
    {
        setObjectName(name);
        addRangeField("bitrate", 1000, 0, 100000, 1);
    }
    void adjustToModel(const VidraxModel *) override {}
    void doUpdate(const VidraxModel *, const QSet<QString> &) override {}
};

// What the updater handed to a generator.
struct Call {
    QString encoder;
    VidraxModel *model;
    QString output;
    QString temp;
    bool noMux;
    bool streamGiven = false;
    bool avs2yuv = false;
};

class TestCommandLineViews : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void shortCallsStayWhole();
    void longCallsBreakBeforeSeparator_data();
    void longCallsBreakBeforeSeparator();
    void unbreakableLabelsStayWhole_data();
    void unbreakableLabelsStayWhole();
    void restWithoutSeparatorIsShownWhole();
    void brokenCallsAreEscaped();
    void passesShownAsPlainTextWithBlankLine();
    void refreshUsesModelsAndGenerator();
    void refreshOfUnknownModelIsReported();
    void refreshWithoutGeneratorOrModelsDoesNothing();
    void refreshAllWalksEncodersInOrder();

    void restrictionNamesOfferNone();
    void currentRestrictionClearsEveryMediator_data();
    void currentRestrictionClearsEveryMediator();

private:
    void installRecorders();
    QList<Call> m_calls;
    PlainModel *m_main = nullptr;
    PlainModel *m_global = nullptr;
};

void TestCommandLineViews::init()
{
    m_calls.clear();
    m_main = new PlainModel("MainTabModel");
    m_main->addStringField("output", "/out/movie.mkv");
    m_global = new PlainModel("GlobalDataModel");
    m_global->addStringField("defaultTempPath", "/tmp/work");
    m_global->addBoolField("noMuxAndSplit", true);
}

void TestCommandLineViews::cleanup()
{
    commandLineGenerators() = CommandLineGenerators();
    delete m_main;
    delete m_global;
}

void TestCommandLineViews::installRecorders()
{
    CommandLineGenerators &generators = commandLineGenerators();
    generators.x264 = [this](VidraxModel *model, StreamNode *stream, const QString &output, const QString &temp,
                             bool noMux, bool avs2yuv) {
        m_calls.append({"x264", model, output, temp, noMux, stream != nullptr, avs2yuv});
        return QStringList{"x264 --pass 1", "x264 --pass 2"};
    };
    auto recorder = [this](const QString &encoder) {
        return [this, encoder](VidraxModel *model, const QString &output, const QString &temp, bool noMux) {
            m_calls.append({encoder, model, output, temp, noMux});
            return QStringList{encoder + " call"};
        };
    };
    generators.x265 = recorder("x265");
    generators.kvazaar = recorder("kvazaar");
    generators.divX265 = recorder("DivX265");
    generators.cudaH264 = recorder("cuda");
    generators.vp8 = recorder("VP8/9");
    generators.proRes = recorder("ProRes");
    generators.xvid = recorder("Xvid");
}

static QString longCall(const QString &separator, int length)
{
    QString call = "tool";
    int n = 0;
    while (call.size() < length) {
        call += QString(" %1opt%2 %3").arg(separator).arg(n).arg(n * 7);
        ++n;
    }
    return call.left(length);
}

static QStringList toolTipLines(const QString &toolTip)
{
    QString inner = toolTip;
    if (!inner.startsWith("<dl>") || !inner.endsWith("</dl>"))
        return {};
    inner = inner.mid(4, inner.size() - 9);
    QStringList lines = inner.split("</dt>", Qt::SkipEmptyParts);
    for (QString &line : lines) {
        if (!line.startsWith("<dt style='white-space:pre'>"))
            return {};
        line = line.mid(int(strlen("<dt style='white-space:pre'>")));
    }
    return lines;
}

void TestCommandLineViews::shortCallsStayWhole()
{
    QTextBrowser view;
    const QString call = longCall("--", 159);
    CommandLineUpdater::showCalls(&view, {call}, "x264");
    QCOMPARE(view.toolTip(), call);
    QCOMPARE(CommandLineUpdater::breakForToolTip(longCall("--", 160), "x264").startsWith("<dl>"), true);
}

void TestCommandLineViews::longCallsBreakBeforeSeparator_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("separator");
    QTest::newRow("x264") << "x264" << "--";
    QTest::newRow("x265") << "x265" << "--";
    QTest::newRow("VP8/9") << "VP8/9" << "--";
    QTest::newRow("cuda") << "cuda" << "--";
    QTest::newRow("Xvid") << "Xvid" << ":";
}

void TestCommandLineViews::longCallsBreakBeforeSeparator()
{
    QFETCH(QString, label);
    QFETCH(QString, separator);
    const QString call = longCall(separator, 400);
    const QStringList lines = toolTipLines(CommandLineUpdater::breakForToolTip(call, label));
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.join(QString()), call);
    for (int i = 0; i + 1 < lines.size(); ++i) {
        QVERIFY(lines.at(i).size() >= 130);
        QVERIFY(lines.at(i + 1).startsWith(separator));
        // The break is at the first separator at or after position 130.
        QCOMPARE(lines.at(i).indexOf(separator, 130), -1);
    }
    QVERIFY(lines.last().size() <= 160 || lines.last().indexOf(separator, 130) < 0);
}

void TestCommandLineViews::unbreakableLabelsStayWhole_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("ProRes") << "ProRes";
    QTest::newRow("kvazaar") << "kvazaar";
    QTest::newRow("DivX265") << "DivX265";
}

void TestCommandLineViews::unbreakableLabelsStayWhole()
{
    QFETCH(QString, label);
    QTextBrowser view;
    const QString call = longCall("--", 400);
    CommandLineUpdater::showCalls(&view, {call}, label);
    QCOMPARE(view.toolTip(), call);
}

void TestCommandLineViews::restWithoutSeparatorIsShownWhole()
{
    const QString call = "x264 --a 1 " + QString(300, 'x');
    const QStringList lines = toolTipLines(CommandLineUpdater::breakForToolTip(call, "x264"));
    QCOMPARE(lines, QStringList{call});
}

void TestCommandLineViews::brokenCallsAreEscaped()
{
    const QString call = longCall("--", 300) + " --output \"/out/<b>&x</b>.mkv\"";
    const QString toolTip = CommandLineUpdater::breakForToolTip(call, "x264");
    QVERIFY(!toolTip.contains("<b>"));
    QVERIFY(toolTip.contains("&lt;b&gt;&amp;x&lt;/b&gt;"));
}

void TestCommandLineViews::passesShownAsPlainTextWithBlankLine()
{
    QTextBrowser view;
    CommandLineUpdater::showCalls(&view, {"x264 --pass 1 -o <a href='x'>y</a>", "x264 --pass 2"}, "x264");
    QCOMPARE(view.toPlainText(), QStringLiteral("x264 --pass 1 -o <a href='x'>y</a>\n\nx264 --pass 2"));
    QCOMPARE(view.toolTip(), QStringLiteral("x264 --pass 1 -o <a href='x'>y</a>x264 --pass 2"));
}

void TestCommandLineViews::refreshUsesModelsAndGenerator()
{
    installRecorders();
    QElapsedTimer timer;
    CommandLineUpdater updater(nullptr, &timer);
    updater.setMainModel(m_main);
    updater.setGlobalModel(m_global);
    PlainModel x264("x264Model");
    PlainModel x265("x265Model");
    QTextBrowser x264View;
    QTextBrowser x265View;
    updater.addModel(&x264, &x264View);
    updater.addModel(&x265, &x265View);

    x264.setValue("bitrate", 2000);
    QCOMPARE(m_calls.size(), 1);
    QCOMPARE(m_calls.at(0).encoder, QStringLiteral("x264"));
    QCOMPARE(m_calls.at(0).model, &x264);
    QCOMPARE(m_calls.at(0).output, QStringLiteral("/out/movie.mkv"));
    QCOMPARE(m_calls.at(0).temp, QStringLiteral("/tmp/work"));
    QVERIFY(m_calls.at(0).noMux);
    QVERIFY(!m_calls.at(0).streamGiven);
    QVERIFY(!m_calls.at(0).avs2yuv);
    QCOMPARE(x264View.toPlainText(), QStringLiteral("x264 --pass 1\n\nx264 --pass 2"));
    QVERIFY(x265View.toPlainText().isEmpty()); // only the changed encoder's view

    m_calls.clear();
    x265.setValue("bitrate", 3000);
    QCOMPARE(m_calls.size(), 1);
    QCOMPARE(m_calls.at(0).encoder, QStringLiteral("x265"));
    QCOMPARE(x265View.toPlainText(), QStringLiteral("x265 call"));
}

void TestCommandLineViews::refreshOfUnknownModelIsReported()
{
    installRecorders();
    CommandLineUpdater updater(nullptr, nullptr);
    updater.setMainModel(m_main);
    updater.setGlobalModel(m_global);
    PlainModel audio("AudioModel");
    QTextBrowser view;
    updater.addModel(&audio, &view);
    MessageRecorder spy;
    audio.setValue("bitrate", 5);
    bool reported = false;
    for (const MessageRecorder::Message &message : spy.entries())
        if (message.types == POPUP && message.text == QStringLiteral("Unknown refresh call for: AudioModel"))
            reported = true;
    QVERIFY(reported);
    QVERIFY(m_calls.isEmpty());
}

void TestCommandLineViews::refreshWithoutGeneratorOrModelsDoesNothing()
{
    CommandLineUpdater updater(nullptr, nullptr);
    PlainModel xvid("xvidModel");
    QTextBrowser view;
    view.setPlainText("before");
    updater.addModel(&xvid, &view);
    xvid.setValue("bitrate", 5); // no main or global model yet
    installRecorders();
    xvid.setValue("bitrate", 6);
    QCOMPARE(view.toPlainText(), QStringLiteral("before"));
    QVERIFY(m_calls.isEmpty());

    commandLineGenerators().xvid = nullptr;
    updater.setMainModel(m_main);
    updater.setGlobalModel(m_global);
    xvid.setValue("bitrate", 7); // no generator installed for it
    QCOMPARE(view.toPlainText(), QStringLiteral("before"));
}

void TestCommandLineViews::refreshAllWalksEncodersInOrder()
{
    installRecorders();
    QElapsedTimer timer;
    CommandLineUpdater updater(nullptr, &timer);
    updater.setMainModel(m_main);
    updater.setGlobalModel(m_global);
    QList<PlainModel *> models;
    QList<QTextBrowser *> views;
    for (const char *name : {"x264Model", "x265Model", "KvazaarModel", "DivX265Model", "cudaH264Model", "VP8Model",
                             "ProResModel", "xvidModel"}) {
        models << new PlainModel(name);
        views << new QTextBrowser;
        updater.addModel(models.last(), views.last());
    }
    MessageRecorder spy;
    updater.refreshAll();
    QStringList order;
    for (const Call &call : m_calls)
        order << call.encoder;
    QCOMPARE(order, QStringList({"x264", "Xvid", "VP8/9", "cuda", "DivX265", "x265", "ProRes", "kvazaar"}));
    QCOMPARE(spy.entries().first().text, QStringLiteral("Refreshing command line views"));
    QVERIFY(QRegularExpression("^ finished refreshing command line views: \\d+\\.\\d{8}$")
                .match(spy.entries().last().text)
                .hasMatch());
    qDeleteAll(models);
    qDeleteAll(views);
}

void TestCommandLineViews::restrictionNamesOfferNone()
{
    PlainModel mainTab("MainTabModel");
    mainTab.addListField("restrictValue", "none", {"none", "old"});
    mainTab.addRangeField("restrictStack", 0, 0, 2, 1);
    RestrictionHandler handler;
    handler.setRestrictionModels(&mainTab);
    QCOMPARE(mainTab.getElements("restrictValue"), QStringList{"none"});
    QCOMPARE(mainTab.getString("restrictValue"), QStringLiteral("none"));
    QCOMPARE(mainTab.getInt("restrictStack"), 0);
}

void TestCommandLineViews::currentRestrictionClearsEveryMediator_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("none") << "none";
    QTest::newRow("empty") << "";
    QTest::newRow("unknown") << "Blu-ray";
}

void TestCommandLineViews::currentRestrictionClearsEveryMediator()
{
    QFETCH(QString, name);
    PlainModel model("x264Model");
    PlainModel restriction("Restriction");
    ModelGuiMediator first(nullptr, &model);
    ModelGuiMediator second(nullptr, &model);
    first.setCheckAgainst(&restriction);
    second.setCheckAgainst(&restriction);
    RestrictionHandler handler;
    handler.setMediators({&first, &second});
    handler.setCurrentRestriction(name);
    QVERIFY(!first.checkAgainst());
    QVERIFY(!second.checkAgainst());
}

QTEST_MAIN(TestCommandLineViews)
#include "tst_commandlineviews.moc"
