// The tag model's untagged streams and the tagging list the mediator builds.
#include "chapters/tags/TagModel.h"
#include "chapters/tags/TagModelMediator.h"
#include "core/gui/Presenter.h"
#include "core/tables/ResourceTables.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An audio queue entry: ';'-joined fixed positions, the track id at 1 and
// the internal id at 55.
QString audioEntry(const QString &path, int track)
{
    // Sixty empty positions are laid out first because operator[] needs an existing index, and the
    // highest one written is 55.
    QStringList positions;
    for (int i = 0; i < 60; ++i)
        positions << QString();
    positions[0] = path;
    positions[1] = QString::number(track);
    // The offset keeps the internal id apart from the track id: track 1 gets 11, track 2 gets 12.
    // Two entries of the same file therefore differ in two positions.
    positions[55] = QString::number(track + 10);
    return positions.join(';');
}

// Builds a subtitle queue entry of 22 fields with the path first and the burned-in flag, "true" or
// "false", second. The padding fields stay empty.
QString subtitleEntry(const QString &path, const QString &burned)
{
    QStringList fields{path, burned};
    while (fields.size() < 22)
        fields << QString();
    return fields.join(":*,*:");
}

// Connects a tag model to stand-alone main, audio and subtitle models, so that a test drives it
// just by setting their fields. The fields get their defaults before the connections are made;
// later changes reach the tag model through changed and update.
struct TagArea
{
    TagModel model;
    TagModelMediator *mediator = new TagModelMediator(nullptr, &model);
    GenericModel main{QStringLiteral("MainTabModel")};
    GenericModel audio{QStringLiteral("AudioModel")};
    GenericModel subtitles{QStringLiteral("SubtitleModel")};

    TagArea()
    {
        main.addStringField("input", QString());
        main.addStringField("currentContainer", "mkv");
        main.addStringField("videoHandling", "re-encode");
        main.addStringField("audioHandling", "custom");
        audio.addStringField("audioQueue", QString());
        subtitles.addStringField("subtitleQueue", QString());
        // The casts give the braced list one element type, without which the range-for would not
        // compile.
        for (VidraxModel *other : {static_cast<VidraxModel *>(&main), static_cast<VidraxModel *>(&audio),
                                   static_cast<VidraxModel *>(&subtitles)})
            QObject::connect(other, &VidraxModel::changed, &model, &VidraxModel::update);
    }
    // The destructor body runs before the members are destroyed, so the mediator goes while the
    // model it points to still exists.
    ~TagArea() { delete mediator; }
    QString list() const { return model.getString("taggingList"); }
    // Names no stream: the tag goes to the audio stream the model currently offers. Two calls in a
    // row therefore tag the first and then the second entry of the queue.
    void tagAudio(const QString &title)
    {
        model.setValue("audioName", true);
        model.setValue("audioNameTag", title);
        mediator->addStreamTag("Audio");
    }
};

} // namespace

// The tests build their own TagArea, so no tags carry over from one to the next; the language list
// is the state they share.
class tst_Tags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fills the list only when it is empty. The entries cover two three-letter codes in one
        // entry and a name that has parentheses itself.
        if (languages.isEmpty())
            languages = QStringList{"English (eng - en)", "German (ger/deu - de)", "Serbo-Croatian (scr - sh)",
                                    "Tonga (Nyasa) (tog - to)"};
    }

    // An entry reads kind;title;language;stream, with unused parts left empty. An empty title or
    // language in a row means its switch stays off, and an empty expected text means that no entry
    // is added.
    void streamEntries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message");
        const QString a = audioEntry("/in/movie.mkv", 1);
        QTest::newRow("audio with title and language") << "Audio" << "Commentary" << "German (ger/deu - de)"
                                                       << "Audio;Commentary;de;" + a << QString();
        // The code has to come from the last pair of parentheses: "Tonga (Nyasa) (tog - to)" gives
        // "to", not something from "Nyasa".
        QTest::newRow("language only, parentheses in the name")
            << "Audio" << QString() << "Tonga (Nyasa) (tog - to)" << "Audio;;to;" + a << QString();
        QTest::newRow("video") << "Video" << "Main feature" << "Serbo-Croatian (scr - sh)"
                               << "Video;Main feature;sh;/in/movie.mkv" << QString();
        // The queue holds a burned-in subtitle before this one. The tag lands on /in/sub.srt
        // because a burned-in subtitle is not a stream that can be tagged.
        QTest::newRow("subtitle") << "Subtitle" << "Forced" << QString()
                                  << "Subtitle;Forced;;" + subtitleEntry("/in/sub.srt", "false") << QString();
        QTest::newRow("nothing to tag") << "Audio" << QString() << QString() << QString()
                                        << "language and title are empty -> nothing to do";
        QTest::newRow("title with ';'") << "Audio" << "a;b" << QString() << QString()
                                        << "Sorry, entries are not allowed to contain ';' or ' ### '.";
        // Accepted as it stands, this title would split the list at " ### " and pass its second
        // half off as a container entry.
        QTest::newRow("title with the list separator")
            << "Video" << "a ### Container;x;;;;" << QString() << QString()
            << "Sorry, entries are not allowed to contain ';' or ' ### '.";
        QTest::newRow("title with a line break") << "Video" << "a\nb" << QString() << QString()
                                                 << "Sorry, entries are not allowed to contain ';' or ' ### '.";
        // Quotes and $( ) don't clash with the separators of the list, so they are stored as
        // typed, without escaping.
        QTest::newRow("title with quotes") << "Video" << "\"x\" -y $(z)" << QString()
                                           << "Video;\"x\" -y $(z);;/in/movie.mkv" << QString();
    }

    void streamEntries()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        TagArea area;
        area.main.setValue("input", "/in/movie.mkv");
        area.audio.setValue("audioQueue", audioEntry("/in/movie.mkv", 1) + " ### " + audioEntry("/in/movie.mkv", 2));
        area.subtitles.setValue("subtitleQueue", subtitleEntry("/in/burned.srt", "true") + " ### "
                                                     + subtitleEntry("/in/sub.srt", "false"));
        // The field names are built from the kind: "Audio" leads to audioName, audioNameTag,
        // audioLanguage and audioLanguageTag.
        const QString lower = kind.toLower();
        area.model.setValue(lower + "Name", !title.isEmpty());
        area.model.setValue(lower + "NameTag", title);
        area.model.setValue(lower + "Language", !language.isEmpty());
        if (!language.isEmpty())
            area.model.setValue(lower + "LanguageTag", language);
        // Created after the set-up, so that the comparison sees the messages of addStreamTag and
        // none from filling the models.
        MessageRecorder messages;
        area.mediator->addStreamTag(kind);
        QCOMPARE(area.list(), expected);
        // Rows without a message check the list alone; they don't claim that nothing was reported.
        if (!message.isEmpty())
            QCOMPARE(messages.texts(POPUP | ERROR), QStringList{message});
    }

    // A tagged stream is no longer offered; removing its entry offers it again.
    void untaggedStreamsFollowTheList()
    {
        TagArea area;
        const QString first = audioEntry("/in/movie.mkv", 1);
        const QString second = audioEntry("/in/movie.mkv", 2);
        area.audio.setValue("audioQueue", first + " ### " + second);
        // The field offers both streams and has the first one selected, which is the one the next
        // tag goes to.
        QCOMPARE(area.model.getElements("untaggedAudioStreams"), (QStringList{first, second}));
        QCOMPARE(area.model.getString("untaggedAudioStreams"), first);
        QVERIFY(area.model.isEnabled("audioAdd"));
        area.tagAudio("One");
        QCOMPARE(area.model.getElements("untaggedAudioStreams"), QStringList{second});
        area.tagAudio("Two");
        // With both streams tagged nothing is left to offer, so adding is switched off.
        QVERIFY(!area.model.isEnabled("audioAdd"));
        // Tags are removed by their position in the list. Index 0 is the entry "One", so its
        // stream is offered again while "Two" stays.
        area.mediator->removeTag(0);
        QCOMPARE(area.list(), "Audio;Two;;" + second);
        QCOMPARE(area.model.getElements("untaggedAudioStreams"), QStringList{first});
        MessageRecorder messages;
        // The list has one entry left, so 1 is just past the end and -1 before the start; both
        // calls must leave it alone.
        area.mediator->removeTag(1);
        area.mediator->removeTag(-1);
        QCOMPARE(area.list(), "Audio;Two;;" + second);
    }

    // Streams compare exactly: an input whose path is part of another's, or
    // an audio entry holding the path, keeps its tags when the input goes.
    void leavingInputTakesOnlyItsOwnTags()
    {
        TagArea area;
        // Inputs are separated by " :*: ". The first path is a prefix of the second, so a
        // comparison by prefix or substring would confuse them.
        area.main.setValue("input", "/in/a.mkv :*: /in/a.mkv.old");
        const QString audio = audioEntry("/in/a.mkv", 1);
        area.audio.setValue("audioQueue", audio);
        area.model.setValue("videoName", true);
        area.model.setValue("videoNameTag", "A");
        area.mediator->addStreamTag("Video");
        // The name switch is still on and /in/a.mkv is already tagged, so this second title goes
        // to /in/a.mkv.old.
        area.model.setValue("videoNameTag", "Old");
        area.mediator->addStreamTag("Video");
        area.tagAudio("Sound");
        QCOMPARE(area.list().split(" ### ").size(), 3);
        // Only /in/a.mkv leaves. Its entry "A" goes, while "Old" and the audio entry stay although
        // both hold that path as part of their text.
        area.main.setValue("input", "/in/a.mkv.old");
        QCOMPARE(area.list(), "Video;Old;;/in/a.mkv.old ### Audio;Sound;;" + audio);
    }

    // A subtitle taken out of its input gets its name as its tag, once;
    // the user's tag stays, and a name the list can't hold is left out.
    void subtitleTakesTheNameOfItsStream()
    {
        TagArea area;
        const QString english = subtitleEntry("/t/f_id_2_lang_eng.srt", "false");
        const QString german = subtitleEntry("/t/f_id_3_lang_ger.srt", "false");
        area.subtitles.setValue("subtitleQueue", english + " ### " + german);
        // The blanks around the name are trimmed and the quotes inside it stay. The language part
        // remains empty: it is not filled from the "lang_eng" in the file name.
        area.mediator->nameSubtitleTrack("/t/f_id_2_lang_eng.srt", " English \"SDH\" $(x) ");
        QCOMPARE(area.list(), "Subtitle;English \"SDH\" $(x);;" + english);
        QCOMPARE(area.model.getElements("untaggedSubtitleStreams"), QStringList{german});
        // The stream has a tag by now, so a second name changes nothing. The next call names a
        // file that is not in the queue and has no effect either.
        area.mediator->nameSubtitleTrack("/t/f_id_2_lang_eng.srt", "Again");
        area.mediator->nameSubtitleTrack("/t/elsewhere.srt", "None");
        MessageRecorder messages;
        // The semicolon separates the parts of an entry, so this name is refused. The refusal is
        // logged once together with the name.
        area.mediator->nameSubtitleTrack("/t/f_id_3_lang_ger.srt", "Signs; songs");
        QCOMPARE(area.list(), "Subtitle;English \"SDH\" $(x);;" + english);
        QCOMPARE(messages.containing(LOG, "Signs; songs").size(), 1);
        // The queue entry leaves: its tag goes with it.
        area.subtitles.setValue("subtitleQueue", german);
        QCOMPARE(area.list(), QString());
    }

    // An input's video gets its name as its tag, once, while the input is
    // one of the video inputs; the user's tag stays.
    void videoTakesTheNameOfItsStream()
    {
        TagArea area;
        area.main.setValue("input", "/in/a.mkv :*: /in/b.mkv");
        area.mediator->nameVideoTrack("/in/a.mkv", "Main \"feature\" $(x)");
        area.mediator->nameVideoTrack("/in/a.mkv", "Again");
        area.mediator->nameVideoTrack("/in/elsewhere.mkv", "None");
        QCOMPARE(area.list(), QStringLiteral("Video;Main \"feature\" $(x);;/in/a.mkv"));
        MessageRecorder messages;
        // The refused name leaves /in/b.mkv untagged, which is why the user's tag "Mine" below
        // lands on that input.
        area.mediator->nameVideoTrack("/in/b.mkv", "Part 1; Part 2");
        QCOMPARE(area.list(), QStringLiteral("Video;Main \"feature\" $(x);;/in/a.mkv"));
        QCOMPARE(messages.containing(LOG, "Part 1; Part 2").size(), 1);
        area.model.setValue("videoName", true);
        area.model.setValue("videoNameTag", "Mine");
        area.mediator->addStreamTag("Video");
        // Now /in/b.mkv carries the user's tag, and the name of the stream must not replace it.
        area.mediator->nameVideoTrack("/in/b.mkv", "Theirs");
        QCOMPARE(area.list(), QStringLiteral("Video;Main \"feature\" $(x);;/in/a.mkv ### Video;Mine;;/in/b.mkv"));
    }

    // A row names one field, its new value and the kinds of tags that are left afterwards, in list
    // order.
    void queuesAndHandlingDropTags_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("kept");
        // The new queue holds track 2 of the same file while the tag belongs to track 1. The
        // shared path is not enough to keep the tag.
        QTest::newRow("audio entry leaves the queue") << "audioQueue" << audioEntry("/in/a.mkv", 2)
                                                      << QStringList{"Video;", "Subtitle;", "Container;"};
        QTest::newRow("audio ignored") << "audioHandling" << "ignore" << QStringList{"Video;", "Subtitle;", "Container;"};
        QTest::newRow("video ignored") << "videoHandling" << "ignore" << QStringList{"Audio;", "Subtitle;", "Container;"};
        // Raw output drops everything, the container entry included, whereas the other rows lose
        // one kind.
        QTest::newRow("raw output") << "currentContainer" << "raw" << QStringList();
        // The path stays the same and only the burned-in flag changes, yet the subtitle no longer
        // counts as a stream to tag.
        QTest::newRow("subtitle burned in") << "subtitleQueue" << subtitleEntry("/in/s.srt", "true")
                                            << QStringList{"Video;", "Audio;", "Container;"};
    }

    void queuesAndHandlingDropTags()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QStringList, kept);
        TagArea area;
        area.main.setValue("input", "/in/a.mkv");
        area.audio.setValue("audioQueue", audioEntry("/in/a.mkv", 1));
        area.subtitles.setValue("subtitleQueue", subtitleEntry("/in/s.srt", "false"));
        // There is one stream of each kind, so these three tags and the container entry make the
        // four entries checked before the change.
        for (const QString &kind : {QStringLiteral("Video"), QStringLiteral("Audio"), QStringLiteral("Subtitle")}) {
            area.model.setValue(kind.toLower() + "Name", true);
            area.model.setValue(kind.toLower() + "NameTag", kind + " title");
            area.mediator->addStreamTag(kind);
        }
        area.model.setValue("containerName", true);
        area.model.setValue("containerNameTag", "Film");
        area.mediator->addContainerTag();
        QCOMPARE(area.list().split(" ### ").size(), 4);
        // Fields with "Queue" in their name live in the audio or subtitle model, the others in the
        // main model. So audioHandling is set on main although it begins with "audio".
        VidraxModel *from = field.contains("Queue") ? (field.startsWith("audio") ? static_cast<VidraxModel *>(&area.audio)
                                                                                 : &area.subtitles)
                                                    : &area.main;
        from->setValue(field, value);
        QStringList kinds;
        // Reduces an entry to its kind, for example "Video;". An empty list would otherwise split
        // into one empty part and give a stray ";" in the raw output row.
        for (const QString &entry : area.list().split(" ### ", Qt::SkipEmptyParts))
            kinds << entry.section(';', 0, 0) + ';';
        QCOMPARE(kinds, kept);
    }

    // A container entry reads Container;title;genre;comment;cover; and ends with a semicolon. An
    // empty expected text stands for a list that stays as it was before.
    void containerEntry_data()
    {
        QTest::addColumn<QStringList>("values"); // name, genre, comment, cover; empty: switched off
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title, genre and cover")
            << QStringList{"Holiday 2013", "Documentary", "", "/pictures/cover.jpg"} << QString()
            << "Container;Holiday 2013;Documentary;;/pictures/cover.jpg;";
        QTest::newRow("only a cover") << QStringList{"", "", "", "/p/c.png"} << "Video;A;;/in/a.mkv"
                                      << "Video;A;;/in/a.mkv ### Container;;;;/p/c.png;";
        QTest::newRow("nothing") << QStringList{"", "", "", ""} << QString() << QString();
        // There can be one container entry: the old one stays and the new title is not taken over.
        QTest::newRow("a second container entry, not the first")
            << QStringList{"New", "", "", ""} << "Video;A;;/in/a.mkv ### Container;Old;;;;"
            << "Video;A;;/in/a.mkv ### Container;Old;;;;";
        QTest::newRow("a cover path with ';'") << QStringList{"T", "", "", "/p/a;b.png"} << QString() << QString();
    }

    void containerEntry()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, before);
        QFETCH(QString, expected);
        TagArea area;
        area.main.setValue("input", "/in/a.mkv");
        area.model.setValue("taggingList", before);
        // The order matches the columns of a row, so index 3 is the cover. Adding "Tag" to a
        // switch name gives the field that holds its text.
        const QStringList switches{"containerName", "containerGenre", "containerComment", "containerCover"};
        for (int i = 0; i < 4; ++i) {
            area.model.setValue(switches.at(i), !values.at(i).isEmpty());
            area.model.setValue(switches.at(i) + "Tag", values.at(i));
        }
        area.mediator->addContainerTag();
        QCOMPARE(area.list(), expected.isEmpty() ? before : expected);
    }

    void coverPicture_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("JPEG in capitals") << "/p/cover.JPEG" << "/p/cover.JPEG";
        QTest::newRow("png") << "/p/c.png" << "/p/c.png";
        QTest::newRow("gif refused") << "/p/c.gif" << QString();
        QTest::newRow("cancelled") << QString() << QString();
    }

    // The recording presenter answers the file dialog with the row's path, so no window opens. A
    // path is stored only with an accepted ending, whose case doesn't matter: .JPEG passes and
    // .gif does not.
    void coverPicture()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        TagArea area;
        RecordingPresenter presenter;
        presenter.fileAnswers << chosen;
        PresenterScope scope(&presenter);
        MessageRecorder messages;
        area.mediator->selectCover(nullptr, "/start");
        QCOMPARE(area.model.getString("containerCoverTag"), stored);
        QCOMPARE(presenter.requests.value(0).text, QString("/start"));
        // A refused picture is reported in a popup. A cancelled dialog, which returns an empty
        // path, stays silent.
        QCOMPARE(messages.texts(POPUP).size(), chosen.endsWith(".gif") ? 1 : 0);
    }

    // Whether the list is saved follows the option when it changes, not its
    // value at start-up.
    void savingTheListFollowsTheOption()
    {
        TagArea area;
        GenericModel global{QStringLiteral("GlobalDataModel")};
        global.addBoolField("saveTagInfos", false);
        QObject::connect(&global, &VidraxModel::changed, &area.model, &VidraxModel::update);
        // The option is off at first, so the list starts out among the fields that are not saved.
        QVERIFY(area.model.excludedFields().contains("taggingList"));
        global.setValue("saveTagInfos", true);
        QVERIFY(area.model.getBool("saveTags"));
        QVERIFY(!area.model.excludedFields().contains("taggingList"));
        // Switching the option on releases the tagging list alone; the offered streams stay out of
        // the saved settings.
        QVERIFY(area.model.excludedFields().contains("untaggedVideoStreams"));
        QDomDocument document;
        area.model.setValue("taggingList", "Container;Kept;;;;");
        const QDomElement saved = area.model.toXml(QString(), document);
        QVERIFY(!saved.isNull());
        // The document itself is searched, so toXml has to attach the element to it and not just
        // return it.
        QVERIFY(document.toString().contains("Container;Kept;;;;"));
        global.setValue("saveTagInfos", false);
        QVERIFY(area.model.excludedFields().contains("taggingList"));
    }
};

QTEST_MAIN(tst_Tags)
#include "tst_tags.moc"
