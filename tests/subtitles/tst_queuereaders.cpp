// The readers of subtitle queue entries: the muxers, the per-job conversion
// and the entry editor read every value back as it was written, also a file
// name holding one of the queue's separators (written escaped).
#include "calls/muxing/M2tsMuxing.h"
#include "calls/muxing/MatroskaTracks.h"
#include "calls/muxing/Mp4Muxing.h"
#include "calls/muxing/MuxingTags.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/PathHelpers.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/ResourceTables.h"
#include "subtitles/ModifySubtitleEntry.h"
#include "subtitles/SubtitleQueueConverter.h"
#include "support/GenericModel.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A queue entry of the file for /in/v.mkv, deleted after muxing.
QString queueEntry(const QString &file, bool convertToIdx = false)
{
    // Assigning by index needs a list that already has the slots, so the entry starts from the
    // blank one.
    QStringList values = SubtitleQueue::blank();
    values[SubtitleQueue::SubtitleFile] = file;
    values[SubtitleQueue::EmbedFlag] = QStringLiteral("false");
    values[SubtitleQueue::CodePage] = QStringLiteral("UTF-8");
    values[SubtitleQueue::ForcedFlag] = QStringLiteral("false");
    values[SubtitleQueue::DeleteAfterMux] = QStringLiteral("true");
    values[SubtitleQueue::VideoInput] = QStringLiteral("/in/v.mkv");
    values[SubtitleQueue::DefaultFlag] = QStringLiteral("false");
    values[SubtitleQueue::ConvertToIdx] = convertToIdx ? QStringLiteral("true") : QStringLiteral("false");
    // Callers pass the plain file name; joining is the step that escapes separators inside it.
    return SubtitleQueue::joinEntry(values);
}

// The tag entry the tag area makes for a queue entry.
QString tagFor(const QString &entry, const QString &name, const QString &language)
{
    // The whole queue entry comes last, still escaped, and ties the tag to its file. For example,
    // name "Signs" and language "ger" give "Subtitle;Signs;ger;" followed by the entry.
    return "Subtitle;" + name + ';' + language + ';' + entry;
}

MiscModelJobElement tempMisc()
{
    MiscModelJobElement misc;
    misc.defaultTempPath = QStringLiteral("/tmp/w");
    misc.outputDir = QStringLiteral("/out");
    return misc;
}

} // namespace

// Most tests here run over the same two awkward file names, build an entry with queueEntry, hand
// it to one reader and look for the plain name in what comes out.
class TestQueueReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); } // languages and code pages

    void names_data()
    {
        QTest::addColumn<QString>("file");
        // Read without unescaping, this name would fall into "/w/x" and "true.srt" and shift every
        // later value by one place.
        QTest::newRow("value separator") << "/w/x:*,*:true.srt";
        // Here a reader that splits the queue too early would see two entries, "/w/x" and "y.srt".
        QTest::newRow("entry separator") << "/w/x ### y.srt";
    }

    // Qt Test finds the rows of a test by its name plus "_data", so each test needs its own
    // forwarder to the shared rows.
    void matroska_data() { names_data(); }
    void matroska()
    {
        QFETCH(QString, file);
        const QString entry = queueEntry(file);
        QString call;
        QStringList cleanup;
        QVERIFY(generateMkvSubtitlePart(false, false, entry, cleanup, false, {tagFor(entry, "Signs", "ger")}, call,
                                        tempMisc()));
        // The file has to be the last argument, after the track options that apply to it.
        QVERIFY2(call.endsWith(' ' + quotePath(file)), qPrintable(call));
        QVERIFY2(call.contains(" --track-name 0:\"Signs\" --language 0:ger"), qPrintable(call));
        // The entry asks for deletion after muxing, so the file is listed for cleanup. This list
        // holds it quoted, while the MP4 one below holds the bare name.
        QCOMPARE(cleanup, QStringList{quotePath(file)});
    }

    // A tag of another file whose name ends the same is not this file's.
    void matroskaTagOfAnotherFile()
    {
        const QString entry = queueEntry("/w/x.srt");
        QString call;
        QStringList cleanup;
        // "/w/ax.srt" ends in "x.srt" too, so a comparison by the tail of the name would wrongly
        // put the track name "A" on this file.
        QVERIFY(generateMkvSubtitlePart(false, false, entry, cleanup, false, {tagFor(queueEntry("/w/ax.srt"), "A", "")},
                                        call, tempMisc()));
        QVERIFY2(!call.contains("--track-name"), qPrintable(call));
    }

    void mp4_data() { names_data(); }
    void mp4()
    {
        QFETCH(QString, file);
        const QString entry = queueEntry(file);
        Mp4MuxState state;
        generateMp4SubtitlePart(false, entry, state, {tagFor(entry, "Signs", "de")}, tempMisc());
        QVERIFY(!state.failed);
        // A second, unused state lends its quoting rule for the expected text, so the state under
        // test is left as the call made it.
        Mp4MuxState quoting;
        QVERIFY2(state.mp4BoxCall.contains(" -add " + quoting.optionValue(file) + ":name="), qPrintable(state.mp4BoxCall));
        QVERIFY2(state.mp4BoxCall.contains(":lang=" + quoting.optionValue("de")), qPrintable(state.mp4BoxCall));
        QCOMPARE(state.cleanUpList, QStringList{file});
    }

    void copiedBesideTheOutput_data() { names_data(); }
    void copiedBesideTheOutput()
    {
        QFETCH(QString, file);
        QStringList calls;
        QVERIFY(subtitleCopyRecords(queueEntry(file), "/out/m.avi", calls));
        // One entry gives exactly one copy call; a name split at its separator could give more, or
        // a call with half the name.
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls.first().endsWith(quotePath(file)), qPrintable(calls.first()));
    }

    void m2ts_data() { names_data(); }
    void m2ts()
    {
        QFETCH(QString, file);
        const QString entry = queueEntry(file);
        // Job creation appends the video size for the subtitle.
        const QString sep = SubtitleQueue::valueSeparator();
        // The entry ends in two more values here, but the tag was made from the entry without
        // them. The reader must still match the two, or the language checked below would be
        // missing.
        const QStringList calls = generateM2tsMuxCall("m2ts", {}, {}, QString(), entry + sep + "1920" + sep + "1080",
                                                      tagFor(entry, "s", "fr"),
                                                      "/out/m.m2ts", tempMisc(), "2.6.12");
        const QString all = calls.join('\n');
        QVERIFY2(all.contains("S_TEXT/UTF8, \"" + file + "\""), qPrintable(all));
        // The two-letter "fr" of the tag has to arrive as the three-letter code.
        QVERIFY2(all.contains("lang=fra"), qPrintable(all));
    }

    // For MP4 an SRT file becomes timed text, a marked picture subtitle
    // VobSub: both decided and built from the file's own name.
    void conversions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("converted");
        QTest::newRow("srt for mp4") << "/w/x:*,*:true.srt"
                                     << "mp4"
                                     << "/tmp/work/x:*,*:true.ttxt";
        QTest::newRow("sup to idx") << "/w/x ### y.sup"
                                    << "mkv"
                                    << "/tmp/work/x ### y.idx";
    }
    void conversions()
    {
        QFETCH(QString, file);
        QFETCH(QString, container);
        QFETCH(QString, converted);
        QStringList replacements;
        // Both rows set the VobSub mark, so the SRT row also shows that a text file for MP4
        // becomes .ttxt despite it.
        const SubtitleConversions map = SubtitleQueueConverter::convertSubtitleQueue(
            container, queueEntry(file, true), 25, "/tmp/work", replacements);
        // GENERATE holds the conversion calls and SUBQUEUE the rewritten queue. The call must read
        // the old file, while the queue must already name the converted one in the work folder.
        QCOMPARE(map.value("GENERATE").size(), 1);
        QVERIFY2(map.value("GENERATE").first().contains(CommandText::quote(file)),
                 qPrintable(map.value("GENERATE").first()));
        const QStringList queue = map.value("SUBQUEUE");
        QCOMPARE(queue.size(), 1);
        // Quotes are taken off first, so the comparison is about the path itself.
        QCOMPARE(unquotePath(SubtitleQueue::valueAt(queue.first(), SubtitleQueue::SubtitleFile)), converted);
    }

    void editor_data() { names_data(); }
    void editor()
    {
        QFETCH(QString, file);
        // The model, mediator and dialog are made in this order because each is handed the one
        // before. They are destroyed in reverse, so none outlives what it was given.
        GenericModel model(QStringLiteral("SubtitleModel"));
        model.addListField("assFontname", "Arial", {"Arial"});
        model.addListField("subAlignment", "center bottom", {"center bottom"});
        model.addStringField("subtitleQueue", QString());
        ModelGuiMediator mediator(nullptr, &model);
        ModifySubtitleEntry dialog(nullptr, &mediator);
        QSignalSpy replaced(&dialog, &ModifySubtitleEntry::replace);
        dialog.setEntry(queueEntry(file));
        // The user sees the plain name, not the escaped form kept in the queue.
        QCOMPARE(dialog.findChild<QLabel *>("inputLabel")->text(), file);
        dialog.findChild<QPushButton *>("submitPushButton")->click();
        QCOMPARE(replaced.count(), 1);
        // The signal carries the old entry first and the rebuilt one second. Splitting the rebuilt
        // entry undoes the escaping, so the name survives a full round trip through the dialog.
        const QString rebuilt = replaced.first().at(1).toString();
        QCOMPARE(SubtitleQueue::splitEntry(rebuilt).value(SubtitleQueue::SubtitleFile), file);
    }
};

QTEST_MAIN(TestQueueReaders)
#include "tst_queuereaders.moc"
