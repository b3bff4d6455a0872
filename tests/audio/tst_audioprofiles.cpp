/*
 * Checks saving, loading, listing and deleting of audio profiles and the import of MeGui audio
 * settings, against a real audio model and real files in a temporary settings folder. A test
 * usually builds an Area, changes fields through the mediator, calls a profile operation, and then
 * looks at the model, the files, the emitted signals and the recorded messages. Path settings
 * reach the profile operations through the global model, so a test moves the settings folder by
 * changing a field there. Dialogs are answered by a recording presenter. Table-driven tests take
 * their rows from the function of the same name ending in _data.
 */
#include "audio/AudioModel.h"
#include "audio/AudioProfiles.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/gui/Presenter.h"
#include "platform/Paths.h"
#include "support/FileSizeLimit.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates missing parent folders first, and replaces the content of a file that already exists.
// The check inside returns only from this helper: after a failed open the test is marked as
// failed, but its remaining lines still run.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Returns an empty array both for an empty file and for one that can't be opened. A test comparing
// two results should therefore first make sure that one of them isn't empty, as
// failedSaveKeepsTheOldFile does.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A settings folder, the audio model with its mediator and the profile
// operations on them.
struct Area {
    QTemporaryDir home;
    GenericModel global{QStringLiteral("GlobalDataModel")};
    // The order of these members matters: the mediator takes the address of the model and the
    // profile operations take the address of the mediator. Members are built from top to bottom
    // and destroyed in reverse, so each address refers to an object that is already built and
    // outlives its user.
    AudioModel model;
    ModelGuiMediator mediator{nullptr, &model};
    AudioProfiles profiles{&mediator};
    QCheckBox lame;

    Area()
    {
        // The tab binds its widgets before any profile is loaded.
        lame.setObjectName(QStringLiteral("useLameCheckBox"));
        mediator.addUiElementForField(QStringLiteral("useLame"), &lame);
        // The temporary folder serves as the settings folder, so no test here touches the profiles
        // of the user. The fields are added before the global model is handed over, and tests
        // later change them with setValue. Of the input and output paths only defaultOutputPath is
        // filled, which meguiImportAsksInTheInputFolder relies on for its fallback.
        global.addStringField(QStringLiteral("defaultVidraxPath"), home.path());
        global.addStringField(QStringLiteral("videoInput"), QString());
        global.addStringField(QStringLiteral("defaultInputPath"), QString());
        global.addStringField(QStringLiteral("outputDir"), QString());
        global.addStringField(QStringLiteral("defaultOutputPath"), QStringLiteral("/media/out"));
        global.addStringField(QStringLiteral("defaultTempPath"), QString());
        profiles.setGlobalModel(&global);
    }
    // Builds the expected folder independently of getProfilePath, so that comparing the two is a
    // real check. It creates nothing on disk.
    QString folder() const { return QDir(home.path()).filePath(QStringLiteral("profiles/audio")); }
    // The suffix is appended to the whole name, so a name may hold a dot itself: "Vorbis 5.5"
    // becomes "Vorbis 5.5.xml", and the profile name must come back as "Vorbis 5.5", not "Vorbis
    // 5".
    QString file(const QString &name) const { return QDir(folder()).filePath(name + QLatin1String(".xml")); }
    QString value(const QString &field) const { return model.getString(field); }
    // As "Save" does once the name is chosen.
    void save(const QString &name)
    {
        // Called for its side effect: the profile folder exists afterwards, which
        // savedProfileLoadsBack checks. The result is dropped because file() builds the same path.
        profiles.getProfilePath();
        profiles.saveCurrentProfile(file(name));
    }

    // Writes the text as a MeGui profile and returns its path. The file lies directly in the
    // settings folder, outside the profile folder, so it doesn't show up among the audio profiles.
    // A second call in the same Area replaces the first file.
    QString megui(const QByteArray &xml)
    {
        const QString path = QDir(home.path()).filePath(QStringLiteral("megui.xml"));
        QFile::remove(path);
        writeFile(path, xml);
        return path;
    }
};

} // namespace

class AudioProfilesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order of their declaration. A slot ending in _data
    // isn't a test itself; it fills the table for the slot of the same name, which then runs once
    // for each row with a new Area if it uses one.
    void savedProfileLoadsBack();
    void saveAsksForAFileAndChoosesIt();
    void saveSameWithoutProfileIsRefused();
    void saveSameOverwritesTheChosenProfile();
    void failedSaveKeepsTheOldFile();
    void namesThatLeaveTheFolderAreRefused_data();
    void namesThatLeaveTheFolderAreRefused();
    void deleteRemovesOnlyTheChosenProfile();
    void listingSkipsNamesWithOuterBlanks();
    void missingProfileIsReported();
    void profileOfAnotherModelIsNotApplied();
    void programRelativeSettingsFolder();
    void dialogNormalisationFromTheStream_data();
    void dialogNormalisationFromTheStream();
    void meguiSettings_data();
    void meguiSettings();
    void meguiFilesThatAreRefused_data();
    void meguiFilesThatAreRefused();
    void meguiImportAsksInTheInputFolder();
    void snapMeguiBitrate_data();
    void snapMeguiBitrate();
};

// Saves one set of values, overwrites the model with different ones and loads the profile. Without
// the overwriting in between, a load that does nothing would pass as well.
void AudioProfilesTest::savedProfileLoadsBack()
{
    Area area;
    area.mediator.setValue(QStringLiteral("audioTargetFormat"), QStringLiteral("ogg"));
    area.mediator.setValue(QStringLiteral("oggQuality"), 5.5);
    area.mediator.setValue(QStringLiteral("soxCustom"), QStringLiteral("1v0.5,3 2"));
    area.mediator.setValue(QStringLiteral("audioQueue"), QStringLiteral("the queue"));
    const QString folder = area.profiles.getProfilePath();
    QCOMPARE(folder, area.folder());
    QVERIFY(QFileInfo(folder).isDir());
    // The spy is created before the save, since it counts only signals emitted during its
    // lifetime. One save must announce a changed profile list exactly once, and the new profile
    // becomes the chosen one.
    QSignalSpy refreshed(&area.profiles, &AudioProfiles::refreshAProfiles);
    area.save(QStringLiteral("Vorbis 5.5"));
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(area.value(QStringLiteral("audioProfiles")), QStringLiteral("Vorbis 5.5"));

    area.mediator.setValue(QStringLiteral("audioTargetFormat"), QStringLiteral("mp3"));
    area.mediator.setValue(QStringLiteral("oggQuality"), 1.0);
    area.mediator.setValue(QStringLiteral("soxCustom"), QString());
    area.mediator.setValue(QStringLiteral("audioQueue"), QStringLiteral("another queue"));
    // A successful load emits this signal once, so that whoever is connected can bring the model
    // in line with the global settings. The tests with a missing or foreign profile expect it not
    // to be emitted.
    QSignalSpy adjust(&area.profiles, &AudioProfiles::adjustAudioModelToGlobal);
    area.profiles.loadCurrentProfile();
    QCOMPARE(adjust.count(), 1);
    QCOMPARE(area.value(QStringLiteral("audioTargetFormat")), QStringLiteral("ogg"));
    QCOMPARE(area.model.getDouble(QStringLiteral("oggQuality")), 5.5);
    QCOMPARE(area.value(QStringLiteral("soxCustom")), QStringLiteral("1v0.5,3 2"));
    // The queue is state of the current input, never part of a profile.
    QCOMPARE(area.value(QStringLiteral("audioQueue")), QStringLiteral("another queue"));
    QVERIFY(!readFile(area.file(QStringLiteral("Vorbis 5.5"))).contains("another queue"));
}

void AudioProfilesTest::saveAsksForAFileAndChoosesIt()
{
    Area area;
    RecordingPresenter presenter;
    PresenterScope scope(&presenter);
    area.save(QStringLiteral("First"));
    // The answer has no suffix, yet the file expected below is "Second.xml": the save has to add
    // it. The answer must be queued before saveProfile runs, because the dialog is answered during
    // that call.
    presenter.fileAnswers << QDir(area.profiles.getProfilePath()).filePath(QStringLiteral("Second"));
    area.profiles.saveProfile(nullptr, false);
    QCOMPARE(presenter.count(RecordingPresenter::Kind::SaveFileName), 1);
    QCOMPARE(presenter.requests.last().title, QStringLiteral("Save audio Profile"));
    QCOMPARE(presenter.requests.last().text, area.folder());
    QCOMPARE(presenter.requests.last().filter, QStringLiteral("profile (*.xml)"));
    QVERIFY(QFileInfo(area.file(QStringLiteral("Second"))).isFile());
    QCOMPARE(area.value(QStringLiteral("audioProfiles")), QStringLiteral("Second"));
    // "First" was saved up front so that this shows the new profile joining the existing one
    // instead of replacing the list.
    QCOMPARE(area.model.getElements(QStringLiteral("audioProfiles")).size(), 2);

    // Cancelling writes nothing.
    area.profiles.saveProfile(nullptr, false);
    QCOMPARE(QDir(area.folder()).entryList(QDir::Files).size(), 2);
}

// With true as second argument, saveProfile writes to the chosen profile instead of asking for a
// name. With nothing chosen it must report an error, because an empty name would otherwise end up
// as a file called just ".xml".
void AudioProfilesTest::saveSameWithoutProfileIsRefused()
{
    Area area;
    MessageRecorder messages;
    area.profiles.saveProfile(nullptr, true);
    QVERIFY(messages.contains(ERROR, QStringLiteral("No audio profile is chosen")));
    QVERIFY(!QFileInfo::exists(QDir(area.folder()).filePath(QStringLiteral(".xml"))));
}

void AudioProfilesTest::saveSameOverwritesTheChosenProfile()
{
    Area area;
    area.save(QStringLiteral("Mine"));
    // The value 1 differs from the model's initial 5 and from the 8 set later. Reading 1 after the
    // load therefore proves that the second save reached the file and that the load took it from
    // there.
    area.mediator.setValue(QStringLiteral("lameVBR"), 1);
    area.profiles.saveProfile(nullptr, true);
    QVERIFY(readFile(area.file(QStringLiteral("Mine"))).contains("name=\"lameVBR\""));
    area.mediator.setValue(QStringLiteral("lameVBR"), 8);
    area.profiles.loadProfile(QStringLiteral("Mine"));
    QCOMPARE(area.model.getInt(QStringLiteral("lameVBR")), 1);
}

void AudioProfilesTest::failedSaveKeepsTheOldFile()
{
    Area area;
    area.save(QStringLiteral("Kept"));
    const QByteArray before = readFile(area.file(QStringLiteral("Kept")));
    // Guards the comparison at the end: readFile gives an empty array on failure, so two failed
    // reads would otherwise count as an unchanged file.
    QVERIFY(!before.isEmpty());
    area.mediator.setValue(QStringLiteral("lameVBR"), 0);
    MessageRecorder messages;
    {
        // The save has to fail while this object lives. The inner block ends the limit before the
        // messages are checked and the file is read again. The old content must survive byte for
        // byte, so a save may not truncate the existing file before the new content is completely
        // written.
        FileSizeLimit full(64);
        area.profiles.saveProfile(nullptr, true);
    }
    QVERIFY(messages.contains(ERROR, QStringLiteral("Couldn't save the audio profile")));
    QCOMPARE(readFile(area.file(QStringLiteral("Kept"))), before);
}

void AudioProfilesTest::namesThatLeaveTheFolderAreRefused_data()
{
    QTest::addColumn<QString>("name");
    // Counted from profiles/audio, this row and the next both lead to profiles/victim.xml, the
    // file planted by the test: "../victim" goes up one level, "../../profiles/victim" goes up two
    // and down again. The backslash row covers the separator of Windows, and ".." is a name
    // without any separator.
    QTest::newRow("parent folder") << QStringLiteral("../victim");
    QTest::newRow("deeper") << QStringLiteral("../../profiles/victim");
    QTest::newRow("absolute") << QStringLiteral("/tmp/victim");
    QTest::newRow("backslash") << QStringLiteral("..\\victim");
    QTest::newRow("dots only") << QStringLiteral("..");
}

// Tries a bad name in every operation that turns a name into a path: loading, deleting and saving
// over the chosen profile. The name check is tested on its own first, so a failure there is told
// apart from an operation that skips it.
void AudioProfilesTest::namesThatLeaveTheFolderAreRefused()
{
    QFETCH(QString, name);
    QVERIFY(!AudioProfiles::isValidProfileName(name));

    Area area;
    area.profiles.getProfilePath();
    // A model file beside the profile folder that must be neither read nor
    // deleted through a profile name.
    const QString victim = QDir(area.home.path()).filePath(QStringLiteral("profiles/victim.xml"));
    // The planted file carries the model name of the audio model and a lameVBR of 9, so its
    // content would be accepted if it were read. A value still at 5 after the load then shows that
    // the name was refused, not the content.
    GenericModel other(QStringLiteral("AudioModel"));
    other.addRangeField(QStringLiteral("lameVBR"), 9, 0, 9, 1);
    QDomDocument document;
    document.appendChild(other.toXml(QString(), document));
    writeFile(victim, document.toByteArray());

    MessageRecorder messages;
    area.profiles.loadProfile(name);
    QCOMPARE(area.model.getInt(QStringLiteral("lameVBR")), 5);
    QVERIFY(messages.contains(ERROR, QStringLiteral("must not contain")));

    // A name from a combination or a list that somehow holds one.
    area.mediator.setElements(QStringLiteral("audioProfiles"), {name});
    area.mediator.setValue(QStringLiteral("audioProfiles"), name);
    area.profiles.deleteCurrentProfile();
    area.profiles.saveProfile(nullptr, true);
    QVERIFY(QFileInfo(victim).isFile());
    // Existence alone would miss an overwritten file, so the content is compared too: deleting
    // must not remove the file and saving must not replace it.
    QCOMPARE(readFile(victim), document.toByteArray());
}

void AudioProfilesTest::deleteRemovesOnlyTheChosenProfile()
{
    Area area;
    area.save(QStringLiteral("A"));
    area.save(QStringLiteral("B"));
    QCOMPARE(area.value(QStringLiteral("audioProfiles")), QStringLiteral("B"));
    QSignalSpy refreshed(&area.profiles, &AudioProfiles::refreshAProfiles);
    // The profile saved last is the chosen one, so B goes and A stays. The choice must then move
    // on to a remaining profile; keeping "B" would leave the model pointing at a file that is
    // gone.
    area.profiles.deleteCurrentProfile();
    QCOMPARE(refreshed.count(), 1);
    QVERIFY(!QFileInfo::exists(area.file(QStringLiteral("B"))));
    QVERIFY(QFileInfo::exists(area.file(QStringLiteral("A"))));
    QCOMPARE(area.model.getElements(QStringLiteral("audioProfiles")), QStringList({"A"}));
    QCOMPARE(area.value(QStringLiteral("audioProfiles")), QStringLiteral("A"));
}

void AudioProfilesTest::listingSkipsNamesWithOuterBlanks()
{
    Area area;
    area.profiles.getProfilePath();
    // Four files test the filter: the name with a leading blank is skipped with a logged note,
    // "notes.txt" is skipped for its suffix, and "Upper.XML" is accepted because the suffix is
    // compared without regard to case. The content "<x/>" is no profile, so listing goes by file
    // names alone.
    writeFile(area.file(QStringLiteral(" Leading")), "<x/>");
    writeFile(area.file(QStringLiteral("Plain")), "<x/>");
    writeFile(QDir(area.folder()).filePath(QStringLiteral("notes.txt")), "x");
    writeFile(QDir(area.folder()).filePath(QStringLiteral("Upper.XML")), "<x/>");
    MessageRecorder messages;
    area.profiles.collectAudioProfiles();
    QStringList names = area.model.getElements(QStringLiteral("audioProfiles"));
    // Sorted here so that the test doesn't depend on the order in which the profiles are listed.
    names.sort();
    QCOMPARE(names, QStringList({"Plain", "Upper"}));
    QVERIFY(messages.contains(LOG | INFO, QStringLiteral("Ignoring audio profile \" Leading\"")));

    MessageRecorder empty;
    // Without a settings folder there is no place to look for profiles, and the listing must say
    // so in an error message.
    area.global.setValue(QStringLiteral("defaultVidraxPath"), QString());
    area.profiles.collectAudioProfiles();
    QVERIFY(empty.contains(ERROR, QStringLiteral("Empty homeDir!")));
}

void AudioProfilesTest::missingProfileIsReported()
{
    Area area;
    MessageRecorder messages;
    QSignalSpy adjust(&area.profiles, &AudioProfiles::adjustAudioModelToGlobal);
    area.profiles.loadProfile(QStringLiteral("Nowhere"));
    // The message has to name the full path, so the user sees where the profile was expected.
    QVERIFY(messages.contains(ERROR, QStringLiteral("There's no profile ") + area.file(QStringLiteral("Nowhere"))));
    QCOMPARE(adjust.count(), 0);
}

void AudioProfilesTest::profileOfAnotherModelIsNotApplied()
{
    Area area;
    area.profiles.getProfilePath();
    // The file is well formed and even has a field that the audio model knows, with the value 9.
    // Only the model name differs, so the unchanged 5 shows that this name is checked before any
    // field is applied.
    GenericModel video(QStringLiteral("x264Model"));
    video.addRangeField(QStringLiteral("lameVBR"), 9, 0, 9, 1);
    QDomDocument document;
    document.appendChild(video.toXml(QString(), document));
    writeFile(area.file(QStringLiteral("Video")), document.toByteArray());
    QSignalSpy adjust(&area.profiles, &AudioProfiles::adjustAudioModelToGlobal);
    area.profiles.loadProfile(QStringLiteral("Video"));
    QCOMPARE(area.model.getInt(QStringLiteral("lameVBR")), 5);
    QCOMPARE(adjust.count(), 0);
}

void AudioProfilesTest::programRelativeSettingsFolder()
{
    // Listing, saving, loading and deleting all count a "./" settings folder
    // from the program folder, so a saved profile is found again wherever the
    // program was started from.
    Area area;
    // The process id keeps test runs at the same time apart, since this folder lies beside the
    // program and not in a temporary folder.
    const QString name = QStringLiteral("audio-profiles-test-%1").arg(QCoreApplication::applicationPid());
    const QString resolved = QDir(Platform::programFolder()).filePath(name);
    // Must come before the folder is created and before the clean-up is set up: the clean-up
    // deletes recursively, so it may only ever apply to a folder made by this test.
    QVERIFY(!QFileInfo::exists(resolved));
    QVERIFY(QDir().mkpath(resolved));
    // Runs on every way out of the function, including the early return of a failed check, so no
    // folder is left beside the program. The path is captured by value.
    const auto cleanUp = qScopeGuard([resolved] { QDir(resolved).removeRecursively(); });
    area.global.setValue(QStringLiteral("defaultVidraxPath"), QStringLiteral("./") + name);
    const QString folder = area.profiles.getProfilePath();
    QCOMPARE(folder, QDir(resolved).filePath(QStringLiteral("profiles/audio")));
    area.mediator.setValue(QStringLiteral("lameVBR"), 2);
    area.profiles.saveCurrentProfile(QDir(folder).filePath(QStringLiteral("Relative.xml")));
    QCOMPARE(area.value(QStringLiteral("audioProfiles")), QStringLiteral("Relative"));
    area.mediator.setValue(QStringLiteral("lameVBR"), 6);
    area.profiles.loadCurrentProfile();
    QCOMPARE(area.model.getInt(QStringLiteral("lameVBR")), 2);
    area.profiles.deleteCurrentProfile();
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Relative.xml"))));
}

void AudioProfilesTest::dialogNormalisationFromTheStream_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("adjust");
    QTest::addColumn<int>("dialNorm");
    // The sign is dropped, so "-27" gives 27. "-40" is limited to 31, the upper end of the range,
    // and a label without a number gives 0. In the last row the switch is off and the 12 stored in
    // the profile stays.
    QTest::newRow("-27 dB") << QStringLiteral("-27") << true << 27;
    QTest::newRow("beyond aften's range") << QStringLiteral("-40") << true << 31;
    QTest::newRow("no number") << QStringLiteral("unknown") << true << 0;
    QTest::newRow("not taken from the stream") << QStringLiteral("-27") << false << 12;
}

void AudioProfilesTest::dialogNormalisationFromTheStream()
{
    QFETCH(QString, label);
    QFETCH(bool, adjust);
    QFETCH(int, dialNorm);
    Area area;
    area.mediator.setValue(QStringLiteral("aftenDNorm"), 12);
    area.mediator.setValue(QStringLiteral("adjustToInputDialNorm"), adjust);
    area.save(QStringLiteral("Dn"));
    // Set only after the save, so the 27 of the first row can't come from the profile, which was
    // saved with 12. It has to be worked out while loading, from the label of the current input.
    area.mediator.setValue(QStringLiteral("audioDialNormLabel"), label);
    QSignalSpy adjusted(&area.profiles, &AudioProfiles::adjustAudioModelToGlobal);
    area.profiles.loadProfile(QStringLiteral("Dn"));
    QCOMPARE(area.model.getInt(QStringLiteral("aftenDNorm")), dialNorm);
    QCOMPARE(adjusted.count(), 1);
}

void AudioProfilesTest::meguiSettings_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // Wraps the settings in the root element that tells the importer the type of the profile.
    // profile("X", "<a>1</a>") gives the XML declaration followed by
    // <X><Settings><a>1</a></Settings></X>.
    const auto profile = [](const char *root, const char *settings) {
        return QByteArray("<?xml version=\"1.0\"?><") + root + "><Settings>" + settings + "</Settings></" + root
               + ">";
    };
    QTest::newRow("ac3 format") << profile("GenericProfileOfAC3Settings", "<Bitrate>448</Bitrate>")
                                << "audioTargetFormat" << "ac3";
    QTest::newRow("ac3 448 stays 448") << profile("GenericProfileOfAC3Settings", "<Bitrate>448</Bitrate>")
                                       << "audioTargetBitrate" << "448";
    QTest::newRow("128 stays 128") << profile("GenericProfileOfMP3Settings", "<Bitrate>128</Bitrate>")
                                   << "audioTargetBitrate" << "128";
    // A bitrate that isn't offered moves up to the next choice. 5000 and "lots" below have no such
    // choice, so the bitrate stays at 128.
    QTest::newRow("200 snaps up to 224") << profile("GenericProfileOfMP3Settings", "<Bitrate>200</Bitrate>")
                                         << "audioTargetBitrate" << "224";
    QTest::newRow("640 stays 640") << profile("GenericProfileOfAC3Settings", "<Bitrate>640</Bitrate>")
                                   << "audioTargetBitrate" << "640";
    QTest::newRow("too high keeps the bitrate")
        << profile("GenericProfileOfAC3Settings", "<Bitrate>5000</Bitrate>") << "audioTargetBitrate" << "128";
    QTest::newRow("no number keeps the bitrate")
        << profile("GenericProfileOfAC3Settings", "<Bitrate>lots</Bitrate>") << "audioTargetBitrate" << "128";
    QTest::newRow("nero aac") << profile("GenericProfileOfNeroAACSettings", "<delay>0</delay>") << "useNeroAAC"
                              << "true";
    QTest::newRow("faac") << profile("GenericProfileOfFaacSettings", "<delay>0</delay>") << "useNeroAAC"
                          << "false";
    QTest::newRow("re-encoding") << profile("GenericProfileOfOggVorbisSettings", "") << "reencodeAudio" << "true";
    // The scale of the quality depends on the format: Ogg is multiplied by 10 (4.5 gives 45), AAC
    // by 100 (0.5 gives 50), and MP3 is taken as it is (7). For AC3 the 0.2 is ignored and 100 is
    // set.
    QTest::newRow("ogg quality 4.5") << profile("GenericProfileOfOggVorbisSettings", "<Quality>4.5</Quality>")
                                     << "audioQuality" << "45";
    QTest::newRow("aac quality 0.5") << profile("GenericProfileOfNeroAACSettings", "<Quality>0.5</Quality>")
                                     << "audioQuality" << "50";
    QTest::newRow("mp3 quality 7") << profile("GenericProfileOfMP3Settings", "<Quality>7</Quality>")
                                   << "audioQuality" << "7";
    QTest::newRow("ac3 quality") << profile("GenericProfileOfAC3Settings", "<Quality>0.2</Quality>")
                                 << "audioQuality" << "100";
    // "1e300" and "nan" can both be converted to a double, so a successful conversion isn't
    // enough: the importer must also check the range before making an integer of it. The quality
    // stays at 75 in both rows.
    QTest::newRow("quality out of range") << profile("GenericProfileOfMP3Settings", "<Quality>1e300</Quality>")
                                          << "audioQuality" << "75";
    QTest::newRow("quality no number") << profile("GenericProfileOfNeroAACSettings", "<Quality>nan</Quality>")
                                       << "audioQuality" << "75";
    QTest::newRow("delay") << profile("GenericProfileOfMP3Settings", "<delay>-120</delay>") << "audioDelay"
                           << "-120";
    // The switch wins over the value, even though it comes after the delay in the file.
    QTest::newRow("delay switched off")
        << profile("GenericProfileOfMP3Settings", "<delay>-120</delay><delayEnabled>false</delayEnabled>")
        << "audioDelay" << "0";
    QTest::newRow("delay out of range") << profile("GenericProfileOfMP3Settings", "<delay>99999999</delay>")
                                        << "audioDelay" << "0";
    QTest::newRow("cbr") << profile("GenericProfileOfMP3Settings", "<BitrateMode>CBR</BitrateMode>") << "cbrMP3"
                         << "true";
    QTest::newRow("vbr") << profile("GenericProfileOfMP3Settings", "<BitrateMode>VBR</BitrateMode>")
                         << "bitrateEncode" << "false";
    // The type is a code and not a rate: 0 keeps the rate of the input, 3 means 22050 and 4 means
    // 44100. An unknown code such as 9 leaves the target rate at 48000.
    QTest::newRow("keep sample rate") << profile("GenericProfileOfMP3Settings", "<SampleRateType>0</SampleRateType>")
                                      << "keepInputSampleRate" << "true";
    QTest::newRow("44100") << profile("GenericProfileOfMP3Settings", "<SampleRateType>4</SampleRateType>")
                           << "targetSamplerate" << "44100";
    QTest::newRow("22050 for ogg") << profile("GenericProfileOfOggVorbisSettings", "<SampleRateType>3</SampleRateType>")
                                   << "targetSamplerate" << "22050";
    // The rules offer mp3 no 22050 Hz; the validating setter refuses it.
    QTest::newRow("rate mp3 does not offer")
        << profile("GenericProfileOfMP3Settings", "<SampleRateType>3</SampleRateType>") << "targetSamplerate" << "48000";
    QTest::newRow("unknown rate type") << profile("GenericProfileOfMP3Settings", "<SampleRateType>9</SampleRateType>")
                                       << "targetSamplerate" << "48000";
    // The element is named like a field of the model, but isn't a setting the importer knows. Its
    // text must not reach the model, so elements can't be copied to fields simply by name.
    QTest::newRow("unknown setting ignored") << profile("GenericProfileOfMP3Settings", "<soxCustom>1 2 synth</soxCustom>")
                                             << "soxCustom" << "";
}

void AudioProfilesTest::meguiSettings()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    Area area;
    area.profiles.importMeguiProfileFile(area.megui(xml));
    // The field is read as text, whatever its type, so one string column can hold expectations
    // such as "true", "45" and "ac3".
    QCOMPARE(area.value(field), expected);
}

void AudioProfilesTest::meguiFilesThatAreRefused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    // The format column shows how far the import got. "aac" is the initial value, so nothing was
    // applied. "ac3" and "mp3" come from the root element, which is evaluated before the settings
    // below it; an error there leaves the new format in place.
    QTest::addColumn<QString>("format");
    QTest::newRow("no xml") << QByteArray("not <xml") << "Couldn't load file" << "aac";
    QTest::newRow("unsupported type") << QByteArray("<GenericProfileOfDtsSettings><Settings><Bitrate>768</Bitrate>"
                                                    "</Settings></GenericProfileOfDtsSettings>")
                                      << "Profile has an unsupported audio typ: GenericProfileOfDtsSettings!"
                                      << "aac";
    QTest::newRow("no children") << QByteArray("<GenericProfileOfAC3Settings/>") << "Profile has no children!"
                                 << "ac3";
    QTest::newRow("unsupported rate type")
        << QByteArray("<GenericProfileOfMP3Settings><Settings><SampleRateType>x</SampleRateType></Settings>"
                      "</GenericProfileOfMP3Settings>")
        << "Unsupported audio sample rate handling typ: x" << "mp3";
}

void AudioProfilesTest::meguiFilesThatAreRefused()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    QFETCH(QString, format);
    Area area;
    MessageRecorder messages;
    area.profiles.importMeguiProfileFile(area.megui(xml));
    // On failure this prints the errors that were recorded, which tells more than a plain false.
    QVERIFY2(messages.contains(ERROR, message), qPrintable(messages.texts(ERROR).join(QLatin1Char('|'))));
    QCOMPARE(area.value(QStringLiteral("audioTargetFormat")), format);

    // A file that doesn't exist needs a different message from one that can't be parsed. The new
    // recorder starts empty, so the messages of the first import can't satisfy the check.
    MessageRecorder missing;
    area.profiles.importMeguiProfileFile(QDir(area.home.path()).filePath(QStringLiteral("none.xml")));
    QVERIFY(missing.contains(ERROR, QStringLiteral("Couldn't open MeGui audio config file")));
}

void AudioProfilesTest::meguiImportAsksInTheInputFolder()
{
    Area area;
    area.global.setValue(QStringLiteral("videoInput"), QStringLiteral("/media/in/clip.mkv"));
    RecordingPresenter presenter;
    PresenterScope scope(&presenter);
    // The settings are empty on purpose: the root element alone must be enough to switch the
    // format to ogg.
    presenter.fileAnswers << area.megui("<GenericProfileOfOggVorbisSettings><Settings/>"
                                        "</GenericProfileOfOggVorbisSettings>");
    area.profiles.importMeguiProfile(nullptr);
    QCOMPARE(presenter.requests.last().title, QStringLiteral("Select input file"));
    QCOMPARE(presenter.requests.last().text, QStringLiteral("/media/in"));
    QCOMPARE(presenter.requests.last().filter, QStringLiteral("MeGui audio profile (*.xml)"));
    QCOMPARE(area.value(QStringLiteral("audioTargetFormat")), QStringLiteral("ogg"));

    area.global.setValue(QStringLiteral("videoInput"), QString());
    // No answer is queued this time, so only the request matters. With no input chosen, and with
    // defaultInputPath and outputDir empty as well, the dialog has to open in defaultOutputPath.
    area.profiles.importMeguiProfile(nullptr);
    QCOMPARE(presenter.requests.last().text, QStringLiteral("/media/out"));
}

void AudioProfilesTest::snapMeguiBitrate_data()
{
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<QStringList>("elements");
    QTest::addColumn<QString>("expected");
    const QStringList ac3{"32", "40", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224", "256", "320",
                          "384", "448", "512", "576", "640"};
    QTest::newRow("exact choice") << 192 << ac3 << "192";
    // The result is the smallest choice that isn't below the wanted bitrate: 193 gives 224, while
    // 192 stays as it is and 8 gives 32. Above the last choice the result is an empty string,
    // which lets the caller keep its old value.
    QTest::newRow("between choices") << 193 << ac3 << "224";
    QTest::newRow("below the first") << 8 << ac3 << "32";
    QTest::newRow("above the last") << 641 << ac3 << "";
    // The choices must be compared as numbers and all of them looked at: for 100 the first one
    // large enough is 320, but the smallest is 112.
    QTest::newRow("unordered elements") << 100 << QStringList({"320", "112", "96", "128"}) << "112";
    QTest::newRow("no elements") << 128 << QStringList() << "";
}

void AudioProfilesTest::snapMeguiBitrate()
{
    QFETCH(int, bitrate);
    QFETCH(QStringList, elements);
    QFETCH(QString, expected);
    QCOMPARE(AudioProfiles::snapMeguiBitrate(bitrate, elements), expected);
}

// Supplies main with an application object, which the check box in Area needs. The moc file is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(AudioProfilesTest)
#include "tst_audioprofiles.moc"
