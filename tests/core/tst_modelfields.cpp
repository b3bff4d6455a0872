/*
 * Exercises the model's field classes on their own, with no full model and no GUI: plain, bool,
 * integer range, floating-point range, list of choices and tool path. The tests build fresh
 * fields, mostly under a local owner, write through the typed setters or Qt's property system, and
 * compare the stored text, the bounds or index and the logged messages. A MessageRecorder is
 * created only after the setup writes, so the compared messages come from the step under test. A
 * slot ending in _data fills the table for its namesake, which Qt Test then runs once per row.
 */
#include "ModelTestSupport.h"
#include "core/model/VidraxField.h"
#include "platform/Paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

namespace {

// Fields get their owner and name the way the model gives them.
template<typename Field> Field *namedField(QObject *owner, const QString &name)
{
    auto *field = new Field(owner);
    // Both places get the same text, so an expected message such as "count setValue 11 out of
    // range [1, 10]" holds whichever of the two names a field reads.
    field->setObjectName(name);
    // Going through the property system lets the template serve any field class without knowing a
    // setter. Where a class declares no property of this name, Qt stores it as a dynamic one.
    field->setProperty("name", name);
    return field;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared.
// There is no init or cleanup slot, so a test must build what it needs itself. The one
// process-wide setting changed here is the program folder, which toolPathField() puts back.
class TestModelFields : public QObject
{
    Q_OBJECT
private slots:
    void kindsAndInitialState();
    void storedFormIsText_data();
    void storedFormIsText();
    void rangeFieldBounds();
    void rangeFieldTakesUnreadableTextAsZero();
    void doubleRangeRefusesSilently();
    void boundsMoveValueAndOtherBound();
    void steppingMustFitTheRange();
    void steppingOnTheWholeIntRange();
    void propertyWriteReportsSuccessEvenWhenRefused();
    void listFieldFindsTrimmedValue();
    void listFieldReadsAChoiceInAnyCase_data();
    void listFieldReadsAChoiceInAnyCase();
    void listFieldFallsBackToFirstElement();
    void listFieldRefusesEmptyText();
    void listFieldIndexBounds_data();
    void listFieldIndexBounds();
    void listFieldSetElements();
    void listFieldElementsText_data();
    void listFieldElementsText();
    void listFieldElementsFromStringList();
    void toolPathField_data();
    void toolPathField();
};

void TestModelFields::kindsAndInitialState()
{
    QObject owner;
    QCOMPARE(VidraxField().typ(), QString("Field"));
    QCOMPARE(VidraxBoolField().typ(), QString("BoolField"));
    QCOMPARE(VidraxRangeField().typ(), QString("RangeField"));
    QCOMPARE(VidraxDoubleRangeField().typ(), QString("DoubleRangeField"));
    // The tool path field reports the base kind, so typ() cannot tell it from a plain field.
    QCOMPARE(VidraxToolPathField().typ(), QString("Field"));

    VidraxListField list;
    QCOMPARE(list.typ(), QString("ListField"));
    QCOMPARE(list.objectName(), QString("generic Vidrax ListField"));
    // A fresh list holds one empty element instead of none, which makes index 0 valid from the
    // start.
    QCOMPARE(list.elementList(), QStringList{QString()});
    QCOMPARE(list.currentIndex(), 0);

    VidraxField plain;
    // Qt treats a null and an empty string as equal in a comparison, so only isNull() shows that
    // the value was never set.
    QVERIFY(plain.value().toString().isNull());
    QVERIFY(plain.isEnabled());
    // Properties are reachable by name, "default" included.
    plain.setProperty("default", QVariant(QString("d")));
    QCOMPARE(plain.property("default").toString(), QString("d"));
    QCOMPARE(plain.property("typ").toString(), QString("Field"));
}

void TestModelFields::storedFormIsText_data()
{
    // The number picks the field class in the switch of storedFormIsText(): 0 plain, 1 bool, 2
    // integer range, 3 floating-point range.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("stored");
    QTest::newRow("bool true") << 1 << QVariant(true) << "true";
    QTest::newRow("bool false") << 1 << QVariant(false) << "false";
    QTest::newRow("range int") << 2 << QVariant(5) << "5";
    // The range field checks the number but stores the text it was given: "07" is within the
    // maximum of 10 and is not rewritten as "7".
    QTest::newRow("range text kept as given") << 2 << QVariant(QString("07")) << "07";
    QTest::newRow("double") << 3 << QVariant(2.5) << "2.5";
    QTest::newRow("plain int") << 0 << QVariant(42) << "42";
}

void TestModelFields::storedFormIsText()
{
    QFETCH(int, kind);
    QFETCH(QVariant, written);
    QFETCH(QString, stored);
    QObject owner;
    // A row with a number outside the switch would leave this null and crash the setValue() call
    // below, so a new kind needs its own case.
    VidraxField *field = nullptr;
    switch (kind) {
    case 0: field = namedField<VidraxField>(&owner, "f"); break;
    case 1: field = namedField<VidraxBoolField>(&owner, "f"); break;
    case 2: {
        auto *range = namedField<VidraxRangeField>(&owner, "f");
        // The upper bound has to be in place before the write, since a value above it is refused.
        // The rows use 5 and "07".
        range->setMaximum(10);
        field = range;
        break;
    }
    case 3: {
        auto *range = namedField<VidraxDoubleRangeField>(&owner, "f");
        range->setMaximum(10.0);
        field = range;
        break;
    }
    }
    QVERIFY(field->setValue(written));
    // The type is compared first because toString() would turn a stored bool or int into the same
    // text and hide that the field did not store a string.
    QCOMPARE(field->value().userType(), int(QMetaType::QString));
    QCOMPARE(field->value().toString(), stored);
}

void TestModelFields::rangeFieldBounds()
{
    QObject owner;
    auto *range = namedField<VidraxRangeField>(&owner, "count");
    range->setMaximum(10);
    range->setMinimum(1);
    // Both bounds belong to the range: 1 and 10 are taken, while 0 and 11 are refused below.
    QVERIFY(range->setValue(1));
    QVERIFY(range->setValue(10));
    MessageRecorder log;
    QVERIFY(!range->setValue(11));
    QCOMPARE(range->value().toString(), QString("10"));
    // The whole list is compared, so a second TOOLS message for the same refusal would fail the
    // test too.
    QCOMPARE(log.texts(TOOLS), QStringList{"count setValue 11 out of range [1, 10]"});
    // The low end is tried after the log comparison, so that nothing it reports can get into the
    // list compared above.
    QVERIFY(!range->setValue(0));
}

void TestModelFields::rangeFieldTakesUnreadableTextAsZero()
{
    QObject owner;
    auto *range = namedField<VidraxRangeField>(&owner, "r");
    range->setMaximum(10);
    // Unreadable text is judged as 0, which lies in the range here. The write therefore succeeds,
    // and the text is kept as given rather than replaced by "0".
    QVERIFY(range->setValue(QString("abc")));
    QCOMPARE(range->value().toString(), QString("abc"));
}

void TestModelFields::doubleRangeRefusesSilently()
{
    QObject owner;
    auto *range = namedField<VidraxDoubleRangeField>(&owner, "d");
    range->setMaximum(10.0);
    range->setMinimum(1.0);
    QVERIFY(range->setValue(10.0));
    MessageRecorder log;
    QVERIFY(!range->setValue(11.0));
    QVERIFY(!range->setValue(0.5));
    // The last accepted value was 10.0, whose text form has no decimal point.
    QCOMPARE(range->value().toString(), QString("10"));
    // The integer range logs a refusal under TOOLS, but this field reports nothing, so the return
    // value is the only sign a caller gets.
    QVERIFY(log.entries().isEmpty());
}

void TestModelFields::boundsMoveValueAndOtherBound()
{
    QObject owner;
    auto *range = namedField<VidraxRangeField>(&owner, "r");
    range->setMaximum(2);
    QVERIFY(range->setValue(2));
    // A minimum above the maximum is not refused. It pushes the maximum and the value along, so
    // with both at 2, setMinimum(5) leaves all three at 5 and the minimum never ends up above the
    // maximum.
    QVERIFY(range->setMinimum(5));
    QCOMPARE(range->minimum(), 5);
    QCOMPARE(range->maximum(), 5);
    QCOMPARE(range->value().toString(), QString("5"));

    // The same rule downwards: a maximum of 3 below the minimum of 5 pulls the minimum and the
    // value to 3.
    QVERIFY(range->setMaximum(3));
    QCOMPARE(range->minimum(), 3);
    QCOMPARE(range->maximum(), 3);
    QCOMPARE(range->value().toString(), QString("3"));

    auto *real = namedField<VidraxDoubleRangeField>(&owner, "d");
    real->setMaximum(10.0);
    QVERIFY(real->setValue(8.5));
    // Only the value lies outside the new bound this time: 8.5 is above 4.0, so it is moved to the
    // bound and stored as "4".
    real->setMaximum(4.0);
    QCOMPARE(real->value().toString(), QString("4"));
}

void TestModelFields::steppingMustFitTheRange()
{
    QObject owner;
    auto *range = namedField<VidraxRangeField>(&owner, "r");
    range->setMaximum(10);
    // A step may be as wide as the range but no wider: 10 fits and 11 does not. A refused step
    // leaves the earlier one, here the initial 1.
    QVERIFY(!range->setStepping(11));
    QCOMPARE(range->stepping(), 1);
    QVERIFY(range->setStepping(10));
    QCOMPARE(range->stepping(), 10);

    auto *real = namedField<VidraxDoubleRangeField>(&owner, "d");
    real->setMaximum(1.0);
    // The floating-point range follows the same rule: 1.5 exceeds the width of 1.0, so the step
    // stays as it was.
    QVERIFY(!real->setStepping(1.5));
    QCOMPARE(real->stepping(), 1.0);
    QVERIFY(real->setStepping(0.1));
}

void TestModelFields::steppingOnTheWholeIntRange()
{
    // maximum - minimum exceeds int here; the check must not overflow.
    QObject owner;
    auto *range = namedField<VidraxRangeField>(&owner, "r");
    range->setMinimum(INT_MIN);
    range->setMaximum(INT_MAX);
    // With a 32-bit int the width is 4294967295, and a difference that wrapped around would be -1,
    // making this valid step of 2147483647 look too large.
    QVERIFY(range->setStepping(INT_MAX));
}

void TestModelFields::propertyWriteReportsSuccessEvenWhenRefused()
{
    QObject owner;
    auto *range = namedField<VidraxRangeField>(&owner, "r");
    range->setMaximum(10);
    range->setValue(3);
    // setProperty() returns true once the property is found and the variant converts; the result
    // of the setter itself is lost. Code that must know whether a value was taken has to call
    // setValue() or read the value back.
    QVERIFY(range->setProperty("value", 11));
    QCOMPARE(range->value().toString(), QString("3"));
    QVERIFY(range->setProperty("minimum", 2));
    QCOMPARE(range->minimum(), 2);
}

void TestModelFields::listFieldFindsTrimmedValue()
{
    QObject owner;
    auto *list = namedField<VidraxListField>(&owner, "mode");
    QVERIFY(list->setElements(QStringList{"a", "b", "c"}));
    QCOMPARE(list->value().toString(), QString("a"));
    // Blanks around the text are ignored for the search but kept in the value: " b " selects index
    // 1 and reads back as " b ". Selecting by index stores the element's own text instead.
    QVERIFY(list->setValue(QString(" b ")));
    QCOMPARE(list->value().toString(), QString(" b "));
    QCOMPARE(list->currentIndex(), 1);
    QVERIFY(list->setCurrentIndex(2));
    QCOMPARE(list->value().toString(), QString("c"));
}

void TestModelFields::listFieldReadsAChoiceInAnyCase_data()
{
    QTest::addColumn<QStringList>("elements");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("held"); // the choice's own text, or the first's on a refusal

    // The last choice ends in a blank, so a match must trim both sides and still return the choice
    // with its blank.
    const QStringList formats{"aac", "mp3", "opus", "toStereo (dpl2) "};
    QTest::newRow("as the program writes it") << formats << "opus" << true << "opus";
    QTest::newRow("capitalised") << formats << "Opus" << true << "opus";
    QTest::newRow("capitals") << formats << "MP3" << true << "mp3";
    QTest::newRow("another case, the choice ending in a blank") << formats << "TOSTEREO (DPL2)" << true
                                                                 << "toStereo (dpl2) ";
    // A different letter is not a different case, and the start of a choice, as in the next row,
    // is not the choice.
    QTest::newRow("no choice in any case") << formats << "Opüs" << false << "aac";
    QTest::newRow("a part of a choice") << formats << "OP" << false << "aac";
    // Choices that differ by case alone: each exact text is its own choice,
    // and a third spelling names neither for certain.
    const QStringList twins{"none", "ab", "AB"};
    QTest::newRow("twin as written, lower") << twins << "ab" << true << "ab";
    QTest::newRow("twin as written, upper") << twins << "AB" << true << "AB";
    // The fallback to the first element explains "none" here, although index 1 was selected before
    // the write.
    QTest::newRow("twin in a third spelling") << twins << "Ab" << false << "none";
}

void TestModelFields::listFieldReadsAChoiceInAnyCase()
{
    QFETCH(QStringList, elements);
    QFETCH(QString, written);
    QFETCH(bool, taken);
    QFETCH(QString, held);
    QObject owner;
    auto *list = namedField<VidraxListField>(&owner, "mode");
    QVERIFY(list->setElements(elements));
    // Starting away from index 0 makes the fallback to the first element visible as a move.
    list->setCurrentIndex(1);
    QCOMPARE(list->setValue(written), taken);
    QCOMPARE(list->value().toString(), held);
    // Value and index must agree after a match and after a fallback alike.
    QCOMPARE(list->elementList().at(list->currentIndex()), held);
}

void TestModelFields::listFieldFallsBackToFirstElement()
{
    QObject owner;
    owner.setObjectName("OwnerModel");
    auto *list = namedField<VidraxListField>(&owner, "mode");
    list->setElements(QStringList{"a", "b", "c"});
    list->setValue(QString("b"));
    MessageRecorder log;
    // A false result does not mean that nothing changed: unknown text moves the choice from "b" to
    // the first element. The range fields, in contrast, keep their old value on a refusal.
    QVERIFY(!list->setValue(QString("d")));
    QCOMPARE(list->value().toString(), QString("a"));
    QCOMPARE(list->currentIndex(), 0);
    const QStringList infos = log.texts(INFO);
    // The refusal writes more than one INFO message, so each expected text is looked up in the
    // list instead of comparing the whole.
    QVERIFY(infos.contains("OwnerModel -> mode:\r\n value 'd' is not present in current list:\r\na\r\nb\r\nc"));
    QVERIFY(infos.contains(" -> didn't find d inside :\r\n a\r\n b\r\n c"));
}

void TestModelFields::listFieldRefusesEmptyText()
{
    QObject owner;
    auto *list = namedField<VidraxListField>(&owner, "mode");
    list->setElements(QStringList{"a", "b"});
    list->setValue(QString("b"));
    MessageRecorder log;
    // Blank text is refused without the fallback, so the choice stays at "b", whereas unknown text
    // would have reset it to "a".
    QVERIFY(!list->setValue(QString("  ")));
    QCOMPARE(list->value().toString(), QString("b"));
    // The outer parentheses keep the macro from reading the comma inside the braces as the start
    // of another argument.
    QCOMPARE(log.texts(INFO), (QStringList{"val is empty: true", "m_elements is empty: false"}));
}

void TestModelFields::listFieldIndexBounds_data()
{
    QTest::addColumn<int>("index");
    // Three elements give the indexes 0 to 2, so 3 is the first one past the end.
    QTest::newRow("count") << 3;
    QTest::newRow("negative") << -1;
}

void TestModelFields::listFieldIndexBounds()
{
    QFETCH(int, index);
    QObject owner;
    auto *list = namedField<VidraxListField>(&owner, "mode");
    list->setElements(QStringList{"a", "b", "c"});
    list->setCurrentIndex(1);
    MessageRecorder log;
    // A bad index leaves the choice alone and is logged as an error, unlike unknown text, which
    // selects the first element.
    QVERIFY(!list->setCurrentIndex(index));
    QCOMPARE(list->currentIndex(), 1);
    QCOMPARE(log.texts(ERROR), QStringList{QString("mode index %1 out of bounds!").arg(index)});
}

void TestModelFields::listFieldSetElements()
{
    QObject owner;
    auto *list = namedField<VidraxListField>(&owner, "mode");
    list->setElements(QStringList{"a", "b", "c"});
    list->setValue(QString("c"));
    // The result tells whether the list changed: the same elements again give false, although
    // nothing went wrong.
    QVERIFY(!list->setElements(QStringList{"a", "b", "c"}));
    QCOMPARE(list->value().toString(), QString("c"));

    // The current value found elsewhere keeps it and moves the index.
    QVERIFY(list->setElements(QStringList{"c", "x"}));
    QCOMPARE(list->value().toString(), QString("c"));
    QCOMPARE(list->currentIndex(), 0);

    // A list without the current value selects the first element.
    QVERIFY(list->setElements(QStringList{"p", "q"}));
    QCOMPARE(list->value().toString(), QString("p"));
    QCOMPARE(list->currentIndex(), 0);

    // A first element that cannot be taken must not leave the index past the end.
    list->setElements(QStringList{"p", "q", "r"});
    // Index 2 is the last of three elements and lies outside the two-element list set next.
    list->setCurrentIndex(2);
    QVERIFY(list->setElements(QStringList{QString(), "s"}));
    QVERIFY(list->currentIndex() < list->elementList().size());
}

void TestModelFields::listFieldElementsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("elements");
    // The separator is " ### " with one blank on each side, and any further blank belongs to a
    // part. "a ###  b ### c " thus gives "a", " b" and "c ".
    QTest::newRow("three parts, blanks kept") << "a ###  b ### c " << QStringList{"a", " b", "c "};
    QTest::newRow("empty text") << "" << QStringList{QString()};
    QTest::newRow("empty parts kept") << "a ###  ### c" << QStringList{"a", "", "c"};
}

void TestModelFields::listFieldElementsText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, elements);
    QObject owner;
    auto *list = namedField<VidraxListField>(&owner, "mode");
    // Starting from "z" makes every row a real change, including the empty text, whose result
    // equals the list of a fresh field.
    list->setElements(QStringList{"z"});
    QVERIFY(list->setProperty("elements", text));
    QCOMPARE(list->elementList(), elements);
    // Reading joins the parts with the same separator, so the text written comes back unchanged.
    QCOMPARE(list->property("elements").toString(), elements.join(" ### "));
}

void TestModelFields::listFieldElementsFromStringList()
{
    QObject owner;
    auto *list = namedField<VidraxListField>(&owner, "mode");
    // The string list inside the variant must be recognised as such. Turned into text by QVariant,
    // a list of three strings would come out empty.
    QVERIFY(list->setElements(QVariant(QStringList{"x", "y", "z"})));
    QCOMPARE(list->elementList(), (QStringList{"x", "y", "z"}));
}

void TestModelFields::toolPathField_data()
{
    QTest::addColumn<QString>("path"); // "@" stands for the test's folder
    QTest::addColumn<bool>("taken");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blanks") << "   " << true;
    QTest::newRow("executable file") << "@/tool" << true;
    QTest::newRow("program-relative executable") << "./tool" << true;
    // makeFile() creates the archive without the execute bit, so a .jar is taken on other grounds
    // than the plain file below.
    QTest::newRow("java archive") << "@/tool.jar" << true;
    QTest::newRow("file without execute bit") << "@/plain" << false;
    QTest::newRow("missing file") << "@/missing" << false;
    // Folders normally carry an execute bit too, so the field must also ask whether the path is a
    // file.
    QTest::newRow("folder") << "@" << false;
    QTest::newRow("bare name looked up on PATH") << "sh" << false;
    QTest::newRow("windows path") << "C:\\tools\\ffmpeg.exe" << false;
}

void TestModelFields::toolPathField()
{
    QFETCH(QString, path);
    QFETCH(bool, taken);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    auto makeFile = [&](const QString &name, bool executable) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    };
    makeFile("tool", true);
    makeFile("tool.jar", false);
    makeFile("plain", false);
    // The program folder is process-wide, so the old one is kept and put back at the end of the
    // test.
    const QString programFolder = Platform::programFolder();
    // "./tool" is resolved against the program folder and so names the same file as "@/tool".
    Platform::setProgramFolder(folder.path());
    path.replace('@', folder.path());

    QObject owner;
    auto *field = namedField<VidraxToolPathField>(&owner, "x264");
    // The qualified call goes past the path check of the derived class, so text that names no file
    // can serve as the start value.
    field->VidraxField::setValue(QString("kept")); // a known earlier value
    QCOMPARE(field->setValue(path), taken);
    // An accepted path is held exactly as written, with "./" and blanks left in place.
    QCOMPARE(field->value().toString(), taken ? path : QString("kept"));
    Platform::setProgramFolder(programFolder);
}

QTEST_GUILESS_MAIN(TestModelFields)
#include "tst_modelfields.moc"
