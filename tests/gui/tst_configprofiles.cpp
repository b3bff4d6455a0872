// Profile lists, profile combinations and the global profile list of the
// "Config" tab, on profile folders the test writes.
#include "core/gui/Presenter.h"
#include "core/helpers/TextFiles.h"
#include "core/models/GlobalDataModel.h"
#include "gui/config/MiscModelMediator.h"
#include "gui/config/VdxMiscTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/MessageRecorder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Builds a tab on its own data model and mediator, and reads its widgets by object name. The
// set-up reads the settings folder, so a test writes its profile and combination files before it
// constructs one of these.
struct ProfileArea
{
    explicit ProfileArea(const QString &home)
        : model(new GlobalDataModel)
        , mediator(new MiscModelMediator(nullptr, model.get()))
        , tab(new VdxMiscTab(nullptr, false, false))
    {
        // The folder has to be in the model before the update two lines below, which fills the
        // boxes from it.
        model->setValue(QStringLiteral("defaultVidraxPath"), home);
        tab->init(mediator);
        mediator->updateCompleteUI();
    }
    // The tab and its mediator are deleted by hand while the model still exists; the model, held
    // by a unique_ptr, goes after this body has run.
    ~ProfileArea()
    {
        delete tab;
        delete mediator;
    }
    // findChild gives null when no child of that type has the name, and the callers use the result
    // at once, so the names must match the tab's object names exactly.
    template<typename T>
    T *widget(const char *name) const
    {
        return tab->findChild<T *>(QLatin1String(name));
    }
    QStringList items(const char *name) const
    {
        QStringList texts;
        auto *combo = widget<QComboBox>(name);
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    // Declared before the mediator because members are initialised in this order and the mediator
    // is given the model's pointer.
    std::unique_ptr<GlobalDataModel> model;
    MiscModelMediator *mediator;
    VdxMiscTab *tab;
};

// Writes a small file and makes its parent folders first. A failed QVERIFY2 leaves just this
// helper: the test is marked failed, but the caller goes on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("<VidraxModel/>");
}

} // namespace

// Qt Test calls init() before each test function and again before each data row, so every row
// starts with a fresh settings folder, and no combination saved by one row is seen by the next.
class TestConfigProfiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void listsBeginWithTheTwoEntries();
    void applyNamesTheEncoderOfTheFolder_data();
    void applyNamesTheEncoderOfTheFolder();
    void saveWritesTheFileAndRefreshes();
    void saveRefusesWhatCannotBeSaved_data();
    void saveRefusesWhatCannotBeSaved();
    void editLoadsTheCombination();
    void brokenCombinationFile_data();
    void brokenCombinationFile();
    void deleteRemovesTheFile();
    void globalProfileList();

private:
    QString home() const { return m_home->path(); }
    QString profiles(const QString &below) const { return m_home->filePath(QStringLiteral("profiles/") + below); }
    Platform::MemoryCredentialStore m_store;
    RecordingPresenter m_presenter;
    // The outer folder lives as long as the settings folder inside it, so
    // both go when a test ends.
    std::unique_ptr<QTemporaryDir> m_outer;
    // Declared after the outer folder so that it is destroyed first, as members go in reverse
    // order.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestConfigProfiles::initTestCase()
{
    Platform::setCredentialStore(&m_store);
    setPresenter(&m_presenter);
}

// Both globals point at members of this object, so they are cleared before it is destroyed.
void TestConfigProfiles::cleanupTestCase()
{
    setPresenter(nullptr);
    Platform::setCredentialStore(nullptr);
}

void TestConfigProfiles::init()
{
    // A settings folder below a folder named like an encoder: the encoder
    // comes from the profile's own folder, not from a word in the path.
    m_home.reset();
    // Assigning here deletes the previous test's outer folder with all in it, which is why the
    // inner one was released first.
    m_outer = std::make_unique<QTemporaryDir>();
    QVERIFY(m_outer->isValid());
    QVERIFY(QDir(m_outer->path()).mkpath(QStringLiteral("x264/settings")));
    // QTemporaryDir replaces the XXXXXX with random characters. Each profile path now contains
    // "x264", so an encoder guessed from the whole path would be wrong for slow.2pass, for
    // example.
    m_home = std::make_unique<QTemporaryDir>(m_outer->filePath(QStringLiteral("x264/settings/homeXXXXXX")));
    QVERIFY(m_home->isValid());
    touch(profiles(QStringLiteral("video/x264/fast.xml")));
    touch(profiles(QStringLiteral("video/x264/x264 Vidrax Default.xml")));
    touch(profiles(QStringLiteral("video/xvid/slow.2pass.xml")));
    touch(profiles(QStringLiteral("video/x265/Film.XML")));
    touch(profiles(QStringLiteral("video/cudaH264/gpu.xml")));
    // The same name as the x264 profile, so the video list gets "fast" twice and a lookup by name
    // has to choose between them.
    touch(profiles(QStringLiteral("video/Kvazaar/fast.xml")));
    touch(profiles(QStringLiteral("audio/stereo.xml")));
    touch(profiles(QStringLiteral("audio/notes.txt")));
}

void TestConfigProfiles::listsBeginWithTheTwoEntries()
{
    // The five expected names come from x264, xvid, cudaH264, x265 and Kvazaar in that order. In
    // the audio list notes.txt is left out because of its suffix.
    ProfileArea area(home());
    const QStringList video = area.items("videoProfileComboBox");
    QCOMPARE(video.mid(0, 2), (QStringList{"passthrough", "ignore"}));
    // Search order of the encoders; the reserved default is no choice.
    QCOMPARE(video.mid(2), (QStringList{"fast", "slow.2pass", "gpu", "Film", "fast"}));
    QCOMPARE(area.items("audioProfilesComboBox"), (QStringList{"passthrough", "ignore", "stereo"}));
    QVERIFY(area.items("avCombosComboBox").isEmpty());
}

// The first column is the entry picked in the video box, the second the encoder name the tab must
// report. That name can differ from the folder's: cudaH264 becomes "CUDA H.264". The two fixed
// entries belong to no folder and give "dummy".
void TestConfigProfiles::applyNamesTheEncoderOfTheFolder_data()
{
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("encoder");
    QTest::newRow("x264 first in the search order") << "fast" << "x264";
    QTest::newRow("xvid, a dotted name") << "slow.2pass" << "Xvid";
    QTest::newRow("x265, an upper-case suffix") << "Film" << "x265";
    QTest::newRow("CUDA") << "gpu" << "CUDA H.264";
    QTest::newRow("ignore") << "ignore" << "dummy";
    QTest::newRow("passthrough") << "passthrough" << "dummy";
}

// Goes the whole way round: a combination is saved through the widgets, then applied by its name,
// and the signal must carry encoder, video and audio profile in that order.
void TestConfigProfiles::applyNamesTheEncoderOfTheFolder()
{
    QFETCH(QString, video);
    QFETCH(QString, encoder);
    ProfileArea area(home());
    // The spies are made after the area, so signals sent while the tab is being filled are not
    // counted.
    QSignalSpy applied(area.tab, &VdxMiscTab::setAV);
    QSignalSpy combos(area.tab, &VdxMiscTab::refreshAv);
    area.widget<QLineEdit>("avComboNameLineEdit")->setText(QStringLiteral("my combo"));
    auto *videoBox = area.widget<QComboBox>("videoProfileComboBox");
    // findText returns the first exact match, so "fast" selects index 2, the x264 one, and not the
    // last entry.
    videoBox->setCurrentIndex(videoBox->findText(video));
    auto *audioBox = area.widget<QComboBox>("audioProfilesComboBox");
    audioBox->setCurrentIndex(audioBox->findText(QStringLiteral("stereo")));
    area.widget<QPushButton>("saveComboPushButton")->click();
    QCOMPARE(combos.count(), 1);
    QCOMPARE(combos.at(0).at(0).toStringList(), QStringList{QStringLiteral("my combo")});
    area.tab->applyAvCombo(QStringLiteral("my combo"));
    QCOMPARE(applied.count(), 1);
    QCOMPARE(applied.at(0), (QList<QVariant>{encoder, video, QStringLiteral("stereo")}));
}

void TestConfigProfiles::saveWritesTheFileAndRefreshes()
{
    ProfileArea area(home());
    area.widget<QLineEdit>("avComboNameLineEdit")->setText(QStringLiteral("  night  "));
    // Index 2 is the first real profile, "fast", after the two fixed entries; index 0 in the audio
    // box is "passthrough".
    area.widget<QComboBox>("videoProfileComboBox")->setCurrentIndex(2);
    area.widget<QComboBox>("audioProfilesComboBox")->setCurrentIndex(0);
    area.widget<QPushButton>("saveComboPushButton")->click();
    QFile file(profiles(QStringLiteral("combos/night.cmb")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file starts with a UTF-8 byte order mark. The literal is split because a hex escape
    // takes every hex digit that follows, and the "fa" of "fast" would be read as part of \xBF.
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF" "fast:*,*:passthrough"));
    QCOMPARE(area.items("avCombosComboBox"), QStringList{QStringLiteral("night")});
    // Saving again under the name replaces the file.
    area.widget<QComboBox>("audioProfilesComboBox")->setCurrentIndex(2);
    // The name field isn't set again: this relies on the first save leaving the name in it.
    area.widget<QPushButton>("saveComboPushButton")->click();
    QCOMPARE(readTextFrom(file.fileName()), QStringLiteral("fast:*,*:stereo"));
}

// The message column holds a part of the expected text. The name of three blanks counts as empty,
// since names are trimmed.
void TestConfigProfiles::saveRefusesWhatCannotBeSaved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << "   " << "You forgot to enter a name for the av-combo.";
    QTest::newRow("a folder in the name") << "../outside" << "can't be the name of an av-combo";
    QTest::newRow("dot dot") << ".." << "can't be the name of an av-combo";
}

void TestConfigProfiles::saveRefusesWhatCannotBeSaved()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    ProfileArea area(home());
    MessageRecorder messages;
    area.widget<QLineEdit>("avComboNameLineEdit")->setText(name);
    area.widget<QPushButton>("saveComboPushButton")->click();
    QVERIFY2(messages.contains(POPUP, message), qPrintable(messages.texts(POPUP).join(QLatin1Char('\n'))));
    // Where "../outside" would end up if it were taken relative to the combos folder.
    QVERIFY(!QFileInfo::exists(profiles(QStringLiteral("outside.cmb"))));
    // A refused save must not even create the combos folder.
    QVERIFY(!QFileInfo::exists(profiles(QStringLiteral("combos"))));
}

void TestConfigProfiles::editLoadsTheCombination()
{
    QDir().mkpath(profiles(QStringLiteral("combos")));
    // Blanks and line ends around both parts must be dropped: splitting at ":*,*:" gives "  Film
    // \r\n" and " ignore\n", which have to match the entries "Film" and "ignore". saveTextTo
    // returns 0 on success.
    QCOMPARE(saveTextTo(QStringLiteral("  Film \r\n:*,*: ignore\n"), profiles(QStringLiteral("combos/evening.cmb"))), 0);
    ProfileArea area(home());
    QCOMPARE(area.items("avCombosComboBox"), QStringList{QStringLiteral("evening")});
    area.widget<QPushButton>("editComboPushButton")->click();
    QCOMPARE(area.widget<QLineEdit>("avComboNameLineEdit")->text(), QStringLiteral("evening"));
    QCOMPARE(area.widget<QComboBox>("videoProfileComboBox")->currentText(), QStringLiteral("Film"));
    QCOMPARE(area.widget<QComboBox>("audioProfilesComboBox")->currentText(), QStringLiteral("ignore"));
}

// A valid file splits into exactly two parts at ":*,*:". The first row gives one part, the second
// three; the last two rows split well but name a profile that isn't there.
void TestConfigProfiles::brokenCombinationFile_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("no separator") << "fast stereo" << "Illegal content in";
    QTest::newRow("two separators") << "fast:*,*:stereo:*,*:x" << "Illegal content in";
    QTest::newRow("missing video profile") << "gone:*,*:stereo" << "There's no video profile named gone!";
    QTest::newRow("missing audio profile") << "fast:*,*:gone" << "There's no audio profile named gone!";
}

void TestConfigProfiles::brokenCombinationFile()
{
    QFETCH(QString, content);
    QFETCH(QString, message);
    QDir().mkpath(profiles(QStringLiteral("combos")));
    QCOMPARE(saveTextTo(content, profiles(QStringLiteral("combos/bad.cmb"))), 0);
    ProfileArea area(home());
    QSignalSpy applied(area.tab, &VdxMiscTab::setAV);
    MessageRecorder messages;
    area.tab->applyAvCombo(QStringLiteral("bad"));
    area.widget<QPushButton>("editComboPushButton")->click();
    QCOMPARE(applied.count(), 0);
    // Two messages, one from applying and one from editing: both ways of reading the file must
    // report the same problem.
    QCOMPARE(messages.containing(POPUP, message).size(), 2);
    QVERIFY(area.widget<QLineEdit>("avComboNameLineEdit")->text().isEmpty());
}

void TestConfigProfiles::deleteRemovesTheFile()
{
    QDir().mkpath(profiles(QStringLiteral("combos")));
    QCOMPARE(saveTextTo(QStringLiteral("fast:*,*:stereo"), profiles(QStringLiteral("combos/one.cmb"))), 0);
    // The dot in the name checks that just the last suffix is cut off: two.v2.cmb is listed as
    // "two.v2", and deleting that entry must find the same file again.
    QCOMPARE(saveTextTo(QStringLiteral("fast:*,*:ignore"), profiles(QStringLiteral("combos/two.v2.cmb"))), 0);
    ProfileArea area(home());
    QSignalSpy combos(area.tab, &VdxMiscTab::refreshAv);
    auto *box = area.widget<QComboBox>("avCombosComboBox");
    box->setCurrentIndex(box->findText(QStringLiteral("two.v2")));
    area.widget<QPushButton>("deleteComboPushButton")->click();
    QVERIFY(!QFileInfo::exists(profiles(QStringLiteral("combos/two.v2.cmb"))));
    QCOMPARE(area.items("avCombosComboBox"), QStringList{QStringLiteral("one")});
    QCOMPARE(combos.count(), 1);
}

void TestConfigProfiles::globalProfileList()
{
    touch(profiles(QStringLiteral("global/a.xml")));
    touch(profiles(QStringLiteral("global/B.XML")));
    touch(profiles(QStringLiteral("global/notes.txt")));
    // A folder whose name ends in .xml with a profile inside: neither "c" nor "inside" may be
    // listed.
    touch(profiles(QStringLiteral("global/c.xml/inside.xml")));
    ProfileArea area(home());
    area.tab->refreshGlobalProfiles();
    QStringList names = area.items("globalProfileComboBox");
    // Sorted so that the test doesn't depend on the order in the box. The sort is case-sensitive,
    // which puts "B" before "a".
    names.sort();
    QCOMPARE(names, (QStringList{"B", "a"}));
    QSignalSpy load(area.tab, &VdxMiscTab::loadGlobalProfile);
    QSignalSpy remove(area.tab, &VdxMiscTab::deleteGlobalProfile);
    area.widget<QPushButton>("loadGlobalProfilePushButton")->click();
    area.widget<QPushButton>("deleteGlobalProfilePushButton")->click();
    // The buttons are checked for the signals they send, not for changes on disk; the load signal
    // must carry the selected name.
    QCOMPARE(load.count(), 1);
    QCOMPARE(load.at(0).at(0).toString(), area.widget<QComboBox>("globalProfileComboBox")->currentText());
    QCOMPARE(remove.count(), 1);
}

QTEST_MAIN(TestConfigProfiles)
#include "tst_configprofiles.moc"
