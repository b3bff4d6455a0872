// The output field after another input is opened, in the input tab with the
// real collector and tools (offscreen): a name made or chosen for the input
// before gives way to a fresh one made from the new input, in the output
// folder the settings name; a name the user chose while no input was open is
// the one for the input opened next, and stays. Generated names follow the
// settings' folder when it changes, unless the user chose a folder for this
// input.

#include "core/gui/Presenter.h"
#include "core/inputtree/ContainerNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "input/InputTabTools.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The input tab as the main window sets it up; outputs go to "out" unless
// the user chooses another folder.
struct StaleTabRig {
    StaleTabRig()
        : mediator(nullptr, &model)
        , tab(nullptr, nullptr)
    {
        tab.init(&mediator);
        useRealTools(model, tab, folder.path());
        model.setValue(QStringLiteral("defaultContainer"), QStringLiteral("mkv"));
        model.setValue(QStringLiteral("defaultOutputDir"), path(QStringLiteral("out")));
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    // Opens the inputs (copies of the test clip, named as given) as the
    // file dialog does, and waits until their analysis has ended.
    bool open(const QStringList &names)
    {
        QStringList inputs;
        for (const QString &name : names) {
            inputs << path(QStringLiteral("in/") + name);
            if (!QFileInfo::exists(inputs.last()) && !QFile::copy(TestMedia::mkvClip(), inputs.last()))
                return false;
        }
        QSignalSpy analysed(&tab, &VdxMainTab::finishedAnalyzing);
        tab.setInputs(inputs);
        return !analysed.isEmpty() || analysed.wait(TestTimeouts::ms(90000));
    }

    // The output field's names, relative to the rig's folder.
    QStringList outputs() const
    {
        QStringList names;
        for (const QString &output : model.getString(QStringLiteral("output")).split(QStringLiteral(" :*: ")))
            names << QDir(folder.path()).relativeFilePath(output);
        return names;
    }

    QTemporaryDir folder;
    RecordingPresenter presenter;
    PresenterScope scope{&presenter};
    MainTabModel model;
    MainTabMediator mediator;
    VdxMainTab tab;
};

} // namespace

class TestStaleOutputName : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void openingAnotherInput_data();
    void openingAnotherInput();
    void settingsFolderTakesGeneratedNames_data();
    void settingsFolderTakesGeneratedNames();
};

void TestStaleOutputName::initTestCase()
{
    qRegisterMetaType<ContainerNode *>();
    loadResources();
    REQUIRE_TOOLS("ffmpeg", "mplayer", "mediainfo", "mkvmerge", "mkvinfo");
    QVERIFY(!TestMedia::mkvClip().isEmpty());
}

void TestStaleOutputName::openingAnotherInput_data()
{
    QTest::addColumn<QString>("before");     // how the output got its name
    QTest::addColumn<QStringList>("opened"); // the inputs opened next
    QTest::addColumn<QStringList>("expected");
    const QStringList three{"a.mkv", "b.mkv", "c.mkv"};
    // The folder chosen for the clip was the clip's job's: the next job's
    // names go where the settings send them.
    QTest::newRow("chosen for the clip, three opened")
        << "chosen" << three << QStringList{"out/a.mkv", "out/b.mkv", "out/c.mkv"};
    QTest::newRow("chosen for the clip, one opened") << "chosen" << QStringList{"a.mkv"} << QStringList{"out/a.mkv"};
    // The container of that name was the clip's job's too: the next names
    // are in the settings' container, the one their jobs write.
    QTest::newRow("chosen as .webm for the clip, three opened")
        << "chosen webm" << three << QStringList{"out/a.mkv", "out/b.mkv", "out/c.mkv"};
    QTest::newRow("chosen as .webm for the clip, one opened")
        << "chosen webm" << QStringList{"a.mkv"} << QStringList{"out/a.mkv"};
    QTest::newRow("generated for the clip, three opened")
        << "generated" << three << QStringList{"out/a.mkv", "out/b.mkv", "out/c.mkv"};
    // Kept for the clip opened next; the input after it gets its own name.
    QTest::newRow("chosen before any input") << "chosen first" << QStringList{"a.mkv"} << QStringList{"out/a.mkv"};
}

// Opening another input gives the output field that input's name: a name
// left from the clip before would queue the inputs as clip_1/2/3.mkv, and
// one of them onto the clip's result.
void TestStaleOutputName::openingAnotherInput()
{
    QFETCH(QString, before);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, expected);
    StaleTabRig rig;
    QVERIFY(QDir().mkpath(rig.path(QStringLiteral("in"))) && QDir().mkpath(rig.path(QStringLiteral("out")))
            && QDir().mkpath(rig.path(QStringLiteral("mine"))));

    const bool webm = before == QLatin1String("chosen webm");
    const QString chosenName = webm ? QStringLiteral("mine/clip.webm") : QStringLiteral("mine/clip.mkv");
    rig.presenter.fileAnswers << rig.path(chosenName);
    if (before == QLatin1String("chosen first")) {
        rig.mediator.setOutputFile(&rig.tab, QString());
        QVERIFY(rig.open({QStringLiteral("clip.mkv")}));
        QCOMPARE(rig.outputs(), QStringList{"mine/clip.mkv"});
    } else {
        QVERIFY(rig.open({QStringLiteral("clip.mkv")}));
        if (before.startsWith(QLatin1String("chosen"))) {
            rig.mediator.setOutputFile(&rig.tab, QString());
            QCOMPARE(rig.outputs(), QStringList{chosenName});
            QCOMPARE(rig.model.getString(QStringLiteral("currentContainer")), webm ? "webm" : "mkv");
        } else {
            rig.model.setValue(QStringLiteral("generateOutputName"), true);
            QCOMPARE(rig.outputs(), QStringList{"out/clip.mkv"});
            rig.model.setValue(QStringLiteral("generateOutputName"), false);
        }
    }

    QVERIFY(rig.open(opened));
    QCOMPARE(rig.outputs(), expected);
    QCOMPARE(rig.model.getString(QStringLiteral("currentContainer")), QStringLiteral("mkv"));
}

void TestStaleOutputName::settingsFolderTakesGeneratedNames_data()
{
    QTest::addColumn<QString>("before"); // how the output got its name
    QTest::addColumn<QString>("expected");
    QTest::newRow("generated into the settings' folder") << "generated" << "other/clip.mkv";
    QTest::newRow("generated, then the name typed over in another folder") << "typed" << "mine/clip.mkv";
}

// "Generate:" on after the output folder of the settings changed: the name
// goes to that folder, not to the folder of the name made before; a folder
// the user typed for this input stays.
void TestStaleOutputName::settingsFolderTakesGeneratedNames()
{
    QFETCH(QString, before);
    QFETCH(QString, expected);
    StaleTabRig rig;
    for (const char *folder : {"in", "out", "mine", "other"})
        QVERIFY(QDir().mkpath(rig.path(QLatin1String(folder))));
    QVERIFY(rig.open({QStringLiteral("clip.mkv")}));
    rig.model.setValue(QStringLiteral("generateOutputName"), true);
    QCOMPARE(rig.outputs(), QStringList{"out/clip.mkv"});
    rig.model.setValue(QStringLiteral("generateOutputName"), false);
    if (before == QLatin1String("typed"))
        rig.model.setValue(QStringLiteral("output"), rig.path(QStringLiteral("mine/clip.mkv")));
    rig.model.setValue(QStringLiteral("defaultOutputDir"), rig.path(QStringLiteral("other")));
    rig.model.setValue(QStringLiteral("generateOutputName"), true);
    QCOMPARE(rig.outputs(), QStringList{expected});
    // And while "Generate:" stays on, a change of the folder moves the name.
    if (before == QLatin1String("generated")) {
        rig.model.setValue(QStringLiteral("defaultOutputDir"), rig.path(QStringLiteral("out")));
        QCOMPARE(rig.outputs(), QStringList{"out/clip.mkv"});
    }
}

QTEST_MAIN(TestStaleOutputName)
#include "tst_staleoutputname.moc"
