// The program's note of files it wrote outside a job: a file counts as the
// program's only while it is the very file it wrote.
#include "core/helpers/ProgramFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Opening with WriteOnly empties an existing file first, so a second call replaces the old content
// rather than adding to it. A short write counts as failure, because the number of bytes written
// must equal the content's size.
bool writeWhole(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The time can only be set through an open file, and ReadWrite opens it without emptying it as
// WriteOnly would. The content and size therefore stay as they were and just the time changes.
bool setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace

class TestProgramFiles : public QObject
{
    Q_OBJECT

private slots:
    void fileStaysTheProgramsWhileUnchanged_data();
    void fileStaysTheProgramsWhileUnchanged();
    void missingFileOrLinkIsNeverNoted();
    void lastClaimingJobReleasesTheFile();
    void claimAsSeenNotesTheFileAsItWasLookedAt_data();
    void claimAsSeenNotesTheFileAsItWasLookedAt();
    void remakeCallOnlyWhileNothingIsThere_data();
    void remakeCallOnlyWhileNothingIsThere();
};

// An empty change means the file is left alone. The other words pick a branch in the test, which
// is run once for each row.
void TestProgramFiles::fileStaysTheProgramsWhileUnchanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stillOwn");
    QTest::newRow("unchanged") << "" << true;
    QTest::newRow("named another way") << "other path" << true;
    QTest::newRow("rewritten, other size") << "size" << false;
    QTest::newRow("rewritten, same size") << "time" << false;
    QTest::newRow("replaced by a link") << "link" << false;
    QTest::newRow("deleted") << "delete" << false;
    QTest::newRow("note removed") << "remove" << false;
}

void TestProgramFiles::fileStaysTheProgramsWhileUnchanged()
{
    QFETCH(QString, change);
    QFETCH(bool, stillOwn);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a_id_3_lang_en.srt"));
    // A minute in the past, so that a rewrite during the test gets a clearly different time even
    // where the file system stores times coarsely.
    const QDateTime written = QDateTime::currentDateTime().addSecs(-60);
    QVERIFY(writeWhole(path, "subtitle"));
    // The time has to be set before add(), because the note is taken of the file as it stands at
    // that call.
    QVERIFY(setModified(path, written));
    ProgramFiles::add(path);

    QString asked = path;
    if (change == QLatin1String("other path")) {
        // The folder must really exist, or the system could not follow "sub/.." back to the file.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        asked = dir.filePath(QStringLiteral("sub/../a_id_3_lang_en.srt"));
    } else if (change == QLatin1String("size")) {
        QVERIFY(writeWhole(path, "another subtitle"));
        // Putting the old time back leaves the size as the telling difference: 8 bytes when noted,
        // 16 now.
        QVERIFY(setModified(path, written));
    } else if (change == QLatin1String("time")) {
        // "SUBTITLE" has the same 8 bytes in length as "subtitle", so here the new modification
        // time has to give the change away.
        QVERIFY(writeWhole(path, "SUBTITLE"));
    } else if (change == QLatin1String("link")) {
        const QString target = dir.filePath(QStringLiteral("target"));
        QVERIFY(writeWhole(target, "subtitle"));
        // QFile::link() does not replace an existing entry, so the name must be free first.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(target, path));
    } else if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("remove")) {
        // The file itself stays on disk untouched, so the expected false comes from the dropped
        // note alone.
        ProgramFiles::remove(path);
    }
    QCOMPARE(ProgramFiles::contains(asked), stillOwn);
}

void TestProgramFiles::missingFileOrLinkIsNeverNoted()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("missing.srt"));
    // Adding a missing file must not reserve its name: the file written there afterwards was not
    // there to be noted, and must not count as the program's.
    ProgramFiles::add(missing);
    QVERIFY(writeWhole(missing, "later"));
    QVERIFY(!ProgramFiles::contains(missing));

    const QString target = dir.filePath(QStringLiteral("target.srt"));
    const QString link = dir.filePath(QStringLiteral("link.srt"));
    QVERIFY(writeWhole(target, "x"));
    QVERIFY(QFile::link(target, link));
    ProgramFiles::add(link);
    // The link leads to a readable file, yet the name asked about is a link, so add() must have
    // noted nothing for it.
    QVERIFY(!ProgramFiles::contains(link));
    QVERIFY(!ProgramFiles::contains(QString()));
}

void TestProgramFiles::lastClaimingJobReleasesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("shared.srt"));
    QVERIFY(writeWhole(path, "subtitle"));
    ProgramFiles::add(path);
    // Nobody claimed it: the one job done with it may delete it.
    QVERIFY(ProgramFiles::release(path));

    // Claims are counted, not just flagged. Two claims need two releases: the first returns false
    // because one claim is left, the second returns true.
    ProgramFiles::claim(path);
    ProgramFiles::claim(path);
    QVERIFY(!ProgramFiles::release(path));
    QVERIFY(ProgramFiles::release(path));
    // Giving up the last claim does not drop the note, so the file still counts as the program's.
    QVERIFY(ProgramFiles::contains(path));
}

void TestProgramFiles::claimAsSeenNotesTheFileAsItWasLookedAt_data()
{
    // A restored job's files are looked at on another thread, then claimed:
    // as noting it where it is not noted as it is, then claiming it.
    QTest::addColumn<QString>("before");
    // "before" is the state when the file is looked at, "between" is what happens after the look
    // and ahead of the claim.
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("claimed");
    QTest::newRow("not noted yet") << "" << "" << true << true;
    QTest::newRow("noted as it is") << "noted" << "" << true << true;
    QTest::newRow("noted, rewritten before the look") << "noted, rewritten" << "" << true << true;
    // The two answers part here: the job's claim holds, but the file is no longer the one that was
    // looked at, so it is not the program's.
    QTest::newRow("rewritten after the look") << "" << "rewritten" << false << true;
    QTest::newRow("a link at the name") << "link" << "" << false << false;
    QTest::newRow("nothing at the name") << "missing" << "" << false << false;
}

void TestProgramFiles::claimAsSeenNotesTheFileAsItWasLookedAt()
{
    QFETCH(QString, before);
    QFETCH(QString, between);
    QFETCH(bool, own);
    QFETCH(bool, claimed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("made_for_job.srt"));
    const QDateTime written = QDateTime::currentDateTime().addSecs(-60);
    if (before == QLatin1String("link")) {
        const QString target = dir.filePath(QStringLiteral("target.srt"));
        QVERIFY(writeWhole(target, "subtitle"));
        QVERIFY(QFile::link(target, path));
    } else if (before != QLatin1String("missing")) {
        QVERIFY(writeWhole(path, "subtitle"));
        QVERIFY(setModified(path, written));
    }
    // The words are matched by their start and end, so "noted, rewritten" runs both steps: the
    // file is noted with 8 bytes, then rewritten with 16, and that old note must not spoil the
    // later claim.
    if (before.startsWith(QLatin1String("noted")))
        ProgramFiles::add(path);
    if (before.endsWith(QLatin1String("rewritten")))
        QVERIFY(writeWhole(path, "another subtitle"));
    // From here on claimAsSeen() works with this result, so a change made after this line must not
    // be taken for the program's own.
    const ProgramFiles::Seen seen = ProgramFiles::look(path);
    if (between == QLatin1String("rewritten"))
        QVERIFY(writeWhole(path, "another subtitle"));
    ProgramFiles::claimAsSeen(seen);
    QCOMPARE(ProgramFiles::contains(path), own);
    QCOMPARE(ProgramFiles::isClaimed(path), claimed);
    ProgramFiles::remove(path);
}

void TestProgramFiles::remakeCallOnlyWhileNothingIsThere_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("remade");
    QTest::newRow("file still there") << "" << false;
    // No branch below handles this word: the deletion shared by every changed row is the whole
    // case.
    QTest::newRow("deleted by a job's clean-up") << "clean-up" << true;
    QTest::newRow("deleted, asked another way") << "other path" << true;
    QTest::newRow("the user's file in its place") << "user" << false;
    QTest::newRow("a dangling link in its place") << "link" << false;
    QTest::newRow("call forgotten") << "forget" << false;
    QTest::newRow("never made by the program") << "never" << false;
}

// A job may make a missing extracted subtitle again, but never writes over
// or through whatever now stands at its path.
void TestProgramFiles::remakeCallOnlyWhileNothingIsThere()
{
    QFETCH(QString, change);
    QFETCH(bool, remade);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a_id_3_lang_en.srt"));
    // The test only compares this text with what comes back, so the input file it names need not
    // exist.
    const QString call = QStringLiteral("mkvextract tracks \"/in/a.mkv\" 3:\"") + path + QLatin1Char('"');
    QVERIFY(writeWhole(path, "subtitle"));
    ProgramFiles::add(path);
    if (change != QLatin1String("never"))
        ProgramFiles::setRemakeCall(path, call);

    QString asked = path;
    if (change != QLatin1String("")) {
        QVERIFY(QFile::remove(path));
        // Dropping the note must leave the remake call in place, as the clean-up row still expects
        // it afterwards.
        ProgramFiles::remove(path);
    }
    if (change == QLatin1String("other path")) {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        // The file is gone by now, so the two spellings of its path have to be matched without the
        // file's help.
        asked = dir.filePath(QStringLiteral("sub/../a_id_3_lang_en.srt"));
    } else if (change == QLatin1String("user")) {
        QVERIFY(writeWhole(path, "the user's own"));
    } else if (change == QLatin1String("link")) {
        // A plain QFile::exists() follows the link and reports false for a missing target, so the
        // link itself has to be noticed for this row to pass.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), path));
    } else if (change == QLatin1String("forget")) {
        // Setting an empty call is the way to forget one.
        ProgramFiles::setRemakeCall(path, QString());
    }
    QCOMPARE(ProgramFiles::remakeCall(asked), remade ? call : QString());
    QCOMPARE(ProgramFiles::remakeCall(QString()), QString());
}

QTEST_GUILESS_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
