/*
 * Puts the script window in front of a generator that records its arguments and returns a settable
 * text, so the tests see both what the view asks for and what it displays. The view gets its
 * stream through setVideoStream() and its temp folder through a model update. The plain update()
 * then asks the generator and fills the text browser, or empties it. Counting generator calls
 * tells a real refresh from a change the view only notes or ignores.
 */
#include "avisynth/AvisynthScriptGenerator.h"
#include "avisynth/AvisynthScriptView.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/model/VidraxModel.h"

#include <QTextBrowser>
#include <QtTest>

// Records the arguments it is asked with and answers a fixed script.
class RecordingGenerator : public AvisynthScriptGenerator
{
public:
    QString generateScript(const QString &tempFolder, const QString &frameRateMode, const QString &videoFormat,
                           const QString &interlacedAnalyseResult, const QString &colorSampling, const QString &id,
                           const QString &profile, bool dualView, bool cropView, bool preview, bool avisynthPreview,
                           const QString &timecodeFile, const QString &title, const QString &videoCodec,
                           int videoCount, const QString &ffmpegVideoId, bool scaleWithPar) override
    {
        ++calls;
        // Flags and numbers are stored as text, so that one list comparison covers all seventeen
        // arguments; a bool turns into "0" or "1".
        arguments = QStringList{tempFolder, frameRateMode, videoFormat, interlacedAnalyseResult, colorSampling, id,
                                profile, QString::number(dualView), QString::number(cropView),
                                QString::number(preview), QString::number(avisynthPreview), timecodeFile, title,
                                videoCodec, QString::number(videoCount), ffmpegVideoId,
                                QString::number(scaleWithPar)};
        return script;
    }
    int calls = 0;
    QStringList arguments;
    // The default holds markup and a line break on purpose: a browser filled as rich text would
    // swallow the <b> tags and the comparison with toPlainText() would fail.
    QString script = "LoadPlugin(\"<b>/plugins/x.dll</b>\")\nreturn last";
};

// Every instance has the same two fields and differs only in its object name, so when the view
// reacts differently to two of them, the name must be the reason.
class NamedModel : public VidraxModel
{
    Q_OBJECT
public:
    explicit NamedModel(const QString &name)
    {
        setObjectName(name);
        addStringField("defaultTempPath", "/tmp/avs");
        addBoolField("flag", false);
    }
    void adjustToModel(const VidraxModel *) override {}
    void doUpdate(const VidraxModel *, const QSet<QString> &) override {}
};

class TestScriptView : public QObject
{
    Q_OBJECT
private slots:
    void form();
    void emptyWithoutStreamOrGenerator();
    void showsScriptForStream();
    void followsModels();
};

// The given parent owns the stream. The child nodes attach themselves to root through their
// constructor, which is why the result of new is dropped in the loop.
static StreamNode *makeStream(QObject *parent)
{
    auto *stream = new StreamNode(parent, "/in/movie.mkv");
    auto *root = new DataNode("Video");
    const QList<QPair<QString, QString>> values = {
        {"Codec", "V_MPEG4/ISO/AVC"}, {"timecode", "/tmp/tc.txt"}, {"Profile", "High@L4.1"},
        {"Color", "4:2:0"}, {"interlacedAnalyseResult", "progressive"}, {"Format", "AVC"},
        {"Frame rate mode", "CFR"}};
    for (const auto &value : values)
        new DataNode(value.first, value.second, root);
    stream->setData("Video", root);
    return stream;
}

void TestScriptView::form()
{
    AvisynthScriptView view(nullptr, nullptr);
    QCOMPARE(view.objectName(), QStringLiteral("AvisynthScriptViewClass"));
    QCOMPARE(view.windowTitle(), QStringLiteral("AvisynthScriptView"));
    QCOMPARE(view.textBrowser()->objectName(), QStringLiteral("avisynthScriptTextBrowser"));
    QVERIFY(view.windowFlags() & Qt::Dialog);
    QVERIFY(view.windowFlags() & Qt::WindowMaximizeButtonHint);
}

void TestScriptView::emptyWithoutStreamOrGenerator()
{
    RecordingGenerator generator;
    AvisynthScriptView view(nullptr, &generator);
    // The old text goes in first, so an empty browser afterwards shows that update() cleared it
    // and not merely that nothing was ever written.
    view.textBrowser()->setPlainText("stale");
    view.update();
    QVERIFY(view.textBrowser()->toPlainText().isEmpty());
    QCOMPARE(generator.calls, 0);

    QObject owner;
    AvisynthScriptView noGenerator(nullptr, nullptr);
    noGenerator.setVideoStream(makeStream(&owner));
    noGenerator.textBrowser()->setPlainText("stale");
    noGenerator.update();
    QVERIFY(noGenerator.textBrowser()->toPlainText().isEmpty());
}

void TestScriptView::showsScriptForStream()
{
    QObject owner;
    StreamNode *stream = makeStream(&owner);
    RecordingGenerator generator;
    AvisynthScriptView view(nullptr, &generator);
    NamedModel global("GlobalDataModel");
    // No stream is set yet, so this only hands over the folder "/tmp/avs", which comes back below
    // as the first recorded argument.
    view.update(&global, {"defaultTempPath"});
    view.setVideoStream(stream);
    view.update();
    QCOMPARE(generator.calls, 1);
    QCOMPARE(generator.arguments,
             QStringList({"/tmp/avs", "CFR", "AVC", "progressive", "4:2:0", stream->id(), "High@L4.1", "0", "0", "0",
                          "1", "/tmp/tc.txt", "", "V_MPEG4/ISO/AVC", "1", "", "0"}));
    // Shown as the text it is; markup inside a path stays visible.
    QCOMPARE(view.textBrowser()->toPlainText(), generator.script);

    generator.script.clear();
    view.update();
    QVERIFY(view.textBrowser()->toPlainText().isEmpty());

    // A stream that goes away with its input is not read any more.
    delete stream;
    // The text is not empty and the count stays at 2, one call for the first script and one for
    // the empty one, so the deleted stream led to no third request.
    generator.script = "x";
    view.update();
    QCOMPARE(generator.calls, 2);
}

void TestScriptView::followsModels()
{
    QObject owner;
    RecordingGenerator generator;
    AvisynthScriptView view(nullptr, &generator);
    view.setVideoStream(makeStream(&owner));
    NamedModel global("GlobalDataModel");
    NamedModel filtering("FilteringModel");
    NamedModel other("x264Model");
    // update() is overloaded, so the connection has to name the overload that takes the model and
    // the changed keys.
    connect(&global, &VidraxModel::changed, &view,
            QOverload<const VidraxModel *, const QSet<QString> &>::of(&AvisynthScriptView::update));
    connect(&filtering, &VidraxModel::changed, &view,
            QOverload<const VidraxModel *, const QSet<QString> &>::of(&AvisynthScriptView::update));
    connect(&other, &VidraxModel::changed, &view,
            QOverload<const VidraxModel *, const QSet<QString> &>::of(&AvisynthScriptView::update));

    global.setValue("flag", true);
    QVERIFY(view.tempFolder().isEmpty());
    QCOMPARE(generator.calls, 0);
    // The new folder is stored without a refresh. It reaches the generator only with the next
    // request, which the filtering model triggers below.
    global.setValue("defaultTempPath", QString("/work/tmp"));
    QCOMPARE(view.tempFolder(), QStringLiteral("/work/tmp"));
    QCOMPARE(generator.calls, 0);

    filtering.setValue("flag", true);
    QCOMPARE(generator.calls, 1);
    QCOMPARE(generator.arguments.first(), QStringLiteral("/work/tmp"));

    // This is the same key that moved the folder before, but under another model name it changes
    // neither the folder nor the script.
    other.setValue("defaultTempPath", QString("/elsewhere"));
    QCOMPARE(generator.calls, 1);
    QCOMPARE(view.tempFolder(), QStringLiteral("/work/tmp"));
}

QTEST_MAIN(TestScriptView)
#include "tst_scriptview.moc"
