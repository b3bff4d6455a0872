/*
 * Checks that text built by the CommandText functions reads back as exactly the arguments that
 * went in, whatever quotes, blanks, backslashes or separators they hold. The checks run in both
 * directions: names are quoted and joined into text, then split and compared, while hand-written
 * texts pin down the reading rules by themselves. Texts nest: arguments form a command, commands
 * form a chain, and a chain can be one field of a record, each level split only outside double
 * quotes. Refusals show up as a null string or an empty result plus an error message, so the tests
 * check both. Qt Test runs each test slot once per row of its matching _data slot, and the rows
 * share helper tables in the unnamed namespace.
 */
#include "core/CommandText.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace CommandText;

Q_DECLARE_METATYPE(CommandText::Command)

namespace {

// Both code points lie above U+FFFF, so each takes a surrogate pair and the result has a size() of
// 4, not 2. Code that handles text one QChar at a time meets half characters here. The array has
// no terminating zero, so the count has to be passed.
QString emoji()
{
    const char32_t codePoints[] = {0x1F3AC, 0x1F600};
    return QString::fromUcs4(codePoints, 2);
}

// The list is built on the first call and then shared, so callers may keep the reference. A name
// that passes against each entry can stand at any nesting level without being cut.
const QStringList &separators()
{
    static const QStringList all{chainSeparator(), listSeparator(), subListSeparator(),
                                 fieldSeparator()};
    return all;
}

// Names that must each read back as exactly one argument.
void addHostileNames()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("/media/clip.mkv");
    // A null QString, which compares equal to an empty one. It has to come back as one empty
    // argument, not as no argument.
    QTest::newRow("empty") << QString();
    QTest::newRow("one blank") << QStringLiteral(" ");
    QTest::newRow("blanks") << QStringLiteral("/media/my  holiday film .mkv");
    QTest::newRow("leading and trailing blanks") << QStringLiteral("  a  ");
    QTest::newRow("tabs") << QStringLiteral("a\tb\t");
    QTest::newRow("double quote") << QStringLiteral("say \"hi\".mkv");
    QTest::newRow("only quotes") << QStringLiteral("\"\"\"");
    QTest::newRow("single quotes") << QStringLiteral("it's 'quoted'");
    QTest::newRow("chain separator") << QStringLiteral("a | b");
    QTest::newRow("bare bar") << QStringLiteral("|");
    QTest::newRow("list separator") << QStringLiteral("x ### y");
    QTest::newRow("bare hashes") << QStringLiteral("###");
    QTest::newRow("field separator") << QStringLiteral("a :*: b");
    QTest::newRow("bare field marker") << QStringLiteral(":*:");
    QTest::newRow("sub-list separator") << QStringLiteral("a:*,*:b");
    QTest::newRow("named pipe marker") << QStringLiteral(":_*_:NamedPipe");
    QTest::newRow("record separator") << QStringLiteral("a**:::**b");
    QTest::newRow("command substitution") << QStringLiteral("$(rm -rf ~)");
    QTest::newRow("backticks") << QStringLiteral("`reboot`");
    QTest::newRow("semicolon") << QStringLiteral("a; rm x");
    QTest::newRow("ampersand") << QStringLiteral("a & b && c");
    QTest::newRow("redirection") << QStringLiteral("> /etc/passwd <x");
    QTest::newRow("leading dash") << QStringLiteral("-i evil.mkv");
    QTest::newRow("option-like") << QStringLiteral("--output=x");
    // Inside quotes a backslash takes the next character literally, so this one must be doubled.
    // Written as "folder\" the closing quote would be escaped and the quote would stay open.
    QTest::newRow("ends in backslash") << QStringLiteral("folder\\");
    QTest::newRow("only backslashes") << QStringLiteral("\\\\\\");
    // Both characters need their own escape: a\"b becomes "a\\\"b". Escaping the quote alone would
    // give "a\\"b", where the quoted span ends after the backslash.
    QTest::newRow("backslash before quote") << QStringLiteral("a\\\"b");
    QTest::newRow("escaped-looking") << QStringLiteral("\\\" | \\\"");
    QTest::newRow("unicode") << QStringLiteral("Übergrößen – 映画 ñ.mkv");
    // One arg() call fills both %1 places, since it replaces each occurrence of the
    // lowest-numbered marker.
    QTest::newRow("emoji") << QStringLiteral("clip %1 %1.mkv").arg(emoji());
    // QChar::isSpace() is true for U+00A0 and for U+3000 in the next row, so a reader that split
    // at such characters would cut these names wherever they stand unquoted. They must stay whole
    // in both written forms.
    QTest::newRow("no-break space") << QStringLiteral("a\u00A0b");
    QTest::newRow("ideographic space") << QStringLiteral("a\u3000b");
    QTest::newRow("bidi override") << QStringLiteral("a\u202Evkm.exe");
    QTest::newRow("escape character") << QStringLiteral("a\x1b[31mb");
    QTest::newRow("everything")
            << QStringLiteral(" \"x\" | ### :*: :*,*: $(a) `b`; & -c \\ ü\t") + emoji();
}

// Draws 0 to 7 pieces, as the upper bound of bounded() is exclusive, so an empty name can come
// out. Separators arise whole or from single characters, such as blank, bar, blank giving " | ".
// No piece holds a line break or NUL, which is why the caller may demand that each join succeeds.
// A piece added here must keep to that.
QString randomName(QRandomGenerator &random)
{
    static const QStringList pieces{
            QStringLiteral(" "),  QStringLiteral("\t"),  QStringLiteral("\""), QStringLiteral("\\"),
            QStringLiteral("|"),  QStringLiteral("#"),   QStringLiteral(":"),  QStringLiteral("*"),
            QStringLiteral(","),  QStringLiteral("_"),   QStringLiteral("$("), QStringLiteral(")"),
            QStringLiteral("`"),  QStringLiteral(";"),   QStringLiteral("&"),  QStringLiteral("-"),
            QStringLiteral("a"),  QStringLiteral("é"),   QStringLiteral("'"),  QStringLiteral(" | "),
            QStringLiteral(" ### "), QStringLiteral(" :*: "), QStringLiteral(":*,*:"), emoji()};
    QString name;
    const int length = random.bounded(0, 8);
    for (int i = 0; i < length; ++i)
        name += pieces.at(random.bounded(pieces.size()));
    return name;
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs a test with its rows by the
// name plus "_data". Renaming one slot of a pair without the other breaks the link. The two tests
// without a _data slot run once.
class TestCommandText : public QObject
{
    Q_OBJECT
private slots:
    void quotedNameReadsBackAsItself_data();
    void quotedNameReadsBackAsItself();
    void hostileNameNeverFormsSecondCommand_data();
    void hostileNameNeverFormsSecondCommand();
    void plainArgumentsStayReadable_data();
    void plainArgumentsStayReadable();
    void wholeCommandsRoundTrip_data();
    void wholeCommandsRoundTrip();
    void randomCommandsRoundTrip();
    void splitsHandWrittenTexts_data();
    void splitsHandWrittenTexts();
    void splitsOnlyOutsideQuotes_data();
    void splitsOnlyOutsideQuotes();
    void jobRecordKeepsTwelveFields();
    void joinPartsRefusesPartsThatWouldNotReadBack_data();
    void joinPartsRefusesPartsThatWouldNotReadBack();
    void refusesLineBreaksAndNul_data();
    void refusesLineBreaksAndNul();
    void refusedCommandText_data();
    void refusedCommandText();
    void unterminatedQuote_data();
    void unterminatedQuote();
    void argumentsLeftOut_data();
    void argumentsLeftOut();
    void argumentReplaced_data();
    void argumentReplaced();
};

void TestCommandText::quotedNameReadsBackAsItself_data()
{
    addHostileNames();
}

void TestCommandText::quotedNameReadsBackAsItself()
{
    QFETCH(QString, name);
    QVERIFY(isRepresentable(name));
    QVERIFY(refusalReason(name).isEmpty());
    // The always-quoted and the quoted-on-demand form must obey the same rules, as callers can put
    // either into a command.
    for (const QString &text : {quote(name), quoteIfNeeded(name)}) {
        // Null means refused. The empty name is no exception to this check, because its text is a
        // pair of quotes and so is not null.
        QVERIFY(!text.isNull());
        // Starting from a leftover message shows that a successful split clears the error. A
        // caller may therefore reuse one variable and test it after each split.
        QString error = QStringLiteral("stale");
        QCOMPARE(splitArguments(text, &error), QStringList{name});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QString &separator : separators())
            QVERIFY2(!containsOutsideQuotes(text, separator), qPrintable(text + " / " + separator));
    }
}

void TestCommandText::hostileNameNeverFormsSecondCommand_data()
{
    addHostileNames();
}

// What a runner does: split the call at the chain separator, then each
// command into program and arguments.
void TestCommandText::hostileNameNeverFormsSecondCommand()
{
    QFETCH(QString, name);
    QString error;
    // The name stands both between other arguments and at the very end. A badly escaped trailing
    // backslash or quote would swallow what follows in the first place and leave the quote open in
    // the second.
    const QString single = join({QStringLiteral("/usr/bin/ffmpeg"), QStringLiteral("-i"), name,
                                 QStringLiteral("-f"), QStringLiteral("null"), name},
                                &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList commands = splitOutsideQuotes(single, chainSeparator());
    QCOMPARE(commands.size(), 1);
    const Command command = parse(commands.first(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(command.program, QStringLiteral("/usr/bin/ffmpeg"));
    QCOMPARE(command.arguments,
             (QStringList{QStringLiteral("-i"), name, QStringLiteral("-f"), QStringLiteral("null"), name}));

    const QString second = join(Command{QStringLiteral("x264"), {QStringLiteral("--output"), name}});
    // Both commands now carry the name, yet only the separator put in by joinParts may count. For
    // the name "a | b" the chain holds three bars with blanks around them, two in the first
    // command and one in the second, besides the joining one, and still splits in two.
    const QString chain = joinParts({single, second}, chainSeparator(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList chained = splitOutsideQuotes(chain, chainSeparator());
    QCOMPARE(chained.size(), 2);
    QCOMPARE(parse(chained.at(1)).arguments, (QStringList{QStringLiteral("--output"), name}));
}

// These rows fix the exact text, not just that it reads back, so adding quotes where none are
// needed fails here.
void TestCommandText::plainArgumentsStayReadable_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    QTest::newRow("option") << QStringLiteral("-i") << QStringLiteral("-i");
    QTest::newRow("long option") << QStringLiteral("--crf=18.5") << QStringLiteral("--crf=18.5");
    QTest::newRow("path") << QStringLiteral("/tmp/a_b-c.mkv") << QStringLiteral("/tmp/a_b-c.mkv");
    QTest::newRow("filter") << QStringLiteral("scale=1280:720,setsar=1")
                            << QStringLiteral("scale=1280:720,setsar=1");
    QTest::newRow("unicode word") << QStringLiteral("Größe") << QStringLiteral("Größe");
    // Without the pair of quotes an empty argument would leave nothing but blanks in the command
    // and vanish on reading.
    QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
    QTest::newRow("blank") << QStringLiteral("a b") << QStringLiteral("\"a b\"");
    // Four characters become eight: the quote and the backslash each gain a backslash, and a quote
    // is added at either end.
    QTest::newRow("quote and backslash") << QStringLiteral("a\"b\\") << QStringLiteral("\"a\\\"b\\\\\"");
    // A bar holds no blank, but it must be quoted all the same: join puts blanks around it, and a
    // bare one would then read as the chain separator.
    QTest::newRow("bar") << QStringLiteral("|") << QStringLiteral("\"|\"");
}

void TestCommandText::plainArgumentsStayReadable()
{
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    QCOMPARE(quoteIfNeeded(argument), expected);
}

void TestCommandText::wholeCommandsRoundTrip_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain")
            << QStringList{"/usr/bin/x264", "--crf", "18", "-o", "/tmp/out.264", "/tmp/in.y4m"}
            << QStringLiteral("/usr/bin/x264 --crf 18 -o /tmp/out.264 /tmp/in.y4m");
    // Blanks, quotes and bars bring on the quotes, and so does being empty, while the lone "-" and
    // the options stay bare.
    QTest::newRow("hostile arguments")
            << QStringList{"/opt/my tools/ffmpeg", "-i", "a | b.mkv", "-metadata",
                           "title=$(x) `y` ; z & w", "", "-", "out ### \"x\".mkv"}
            << QStringLiteral("\"/opt/my tools/ffmpeg\" -i \"a | b.mkv\" -metadata "
                              "\"title=$(x) `y` ; z & w\" \"\" - \"out ### \\\"x\\\".mkv\"");
    QTest::newRow("only empty arguments") << QStringList{"prog", "", ""}
                                          << QStringLiteral("prog \"\" \"\"");
    // A backslash alone is enough to bring on quotes, and each one is doubled inside them: a name
    // ending in two backslashes is written with four before the closing quote.
    QTest::newRow("backslash endings")
            << QStringList{"prog", "C:\\", "\\", "a\\\\"}
            << QStringLiteral("prog \"C:\\\\\" \"\\\\\" \"a\\\\\\\\\"");
}

void TestCommandText::wholeCommandsRoundTrip()
{
    QFETCH(QStringList, command);
    QFETCH(QString, text);
    QString error;
    QCOMPARE(join(command, &error), text);
    QVERIFY(error.isEmpty());
    const Command parsed = parse(text, &error);
    QVERIFY(error.isEmpty());
    QCOMPARE(parsed.program, command.first());
    QCOMPARE(parsed.arguments, command.mid(1));
    // Joining the parsed command again must give the same text, so storing and reloading a command
    // any number of times does not alter it.
    QCOMPARE(join(parsed), text);
}

// Many generated argument lists built from the troublesome pieces: every one
// must read back unchanged, and no two different lists may give one text.
void TestCommandText::randomCommandsRoundTrip()
{
    // The fixed seed gives the same sequence in each run, so a failing round can be repeated.
    QRandomGenerator random(20240611);
    // Maps each text to the list that produced it, to catch two lists sharing one text.
    QHash<QString, QStringList> seen;
    for (int round = 0; round < 3000; ++round) {
        QStringList arguments;
        // Gives 1 to 5 arguments. Zero must stay out: an empty text also counts as holding at most
        // one argument, so the comparison with count == 1 below would fail.
        const int count = random.bounded(1, 6);
        for (int i = 0; i < count; ++i)
            arguments << randomName(random);
        QString error;
        const QString text = join(arguments, &error);
        QVERIFY2(!text.isNull(), qPrintable(error));
        QCOMPARE(splitArguments(text, &error), arguments);
        // The blanks that join puts between arguments must not complete a separator either.
        // Arguments "a", "|" and "b" would do so if the bar were left bare.
        QCOMPARE(splitOutsideQuotes(text, chainSeparator()).size(), 1);
        QCOMPARE(splitOutsideQuotes(text, fieldSeparator()).size(), 1);
        QCOMPARE(holdsOneArgumentAtMost(text), count == 1);
        const auto previous = seen.constFind(text);
        // Meeting a text again is no failure in itself, since short lists can be drawn twice. It
        // fails only if the earlier list differs.
        if (previous != seen.constEnd())
            QCOMPARE(previous.value(), arguments);
        seen.insert(text, arguments);
    }
}

void TestCommandText::splitsHandWrittenTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");
    // An empty text holds no arguments at all, whereas a pair of quotes holds one empty argument.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("blanks only") << QStringLiteral(" \t  ") << QStringList();
    QTest::newRow("runs of blanks and tabs")
            << QStringLiteral("  a \t\t b   c\t") << QStringList{"a", "b", "c"};
    QTest::newRow("empty argument") << QStringLiteral("\"\"") << QStringList{""};
    QTest::newRow("two empty arguments") << QStringLiteral("\"\" \"\"") << QStringList{"", ""};
    // Two empty quoted spans that touch make a single empty argument. Only blanks or tabs outside
    // quotes end an argument, not a closing quote.
    QTest::newRow("adjacent empty pieces") << QStringLiteral("\"\"\"\"") << QStringList{""};
    QTest::newRow("option with quoted value")
            << QStringLiteral("--out=\"a b\" x") << QStringList{"--out=a b", "x"};
    // Quoted and bare pieces are glued together until the next outer blank: a, then "b c", then d,
    // an empty span and e give "ab cde".
    QTest::newRow("pieces touching")
            << QStringLiteral("a\"b c\"d\"\"e") << QStringList{"ab cde"};
    // Outside quotes a backslash escapes nothing, so two stay two and one at the end of the text
    // is no error.
    QTest::newRow("backslash literal outside quotes")
            << QStringLiteral("a\\b \\\\ c\\") << QStringList{"a\\b", "\\\\", "c\\"};
    QTest::newRow("escapes inside quotes")
            << QStringLiteral("\"a\\\"b\\\\c\\d\"") << QStringList{"a\"b\\cd"};
    QTest::newRow("single quotes are plain")
            << QStringLiteral("'a b'") << QStringList{"'a", "b'"};
    QTest::newRow("tab inside quotes") << QStringLiteral("\"a\tb\"") << QStringList{"a\tb"};
    QTest::newRow("program alone between blanks")
            << QStringLiteral("  \"/opt/my tools/prog\" \t") << QStringList{"/opt/my tools/prog"};
    QTest::newRow("escaped quote before a quoted blank")
            << QStringLiteral("\"a\\\" b\" c") << QStringList{"a\" b", "c"};
}

void TestCommandText::splitsHandWrittenTexts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    QString error = QStringLiteral("stale");
    QCOMPARE(splitArguments(text, &error), arguments);
    QVERIFY(error.isEmpty());
    // True for no argument as well as for one, so the two empty rows count too.
    QCOMPARE(holdsOneArgumentAtMost(text), arguments.size() <= 1);
}

void TestCommandText::splitsOnlyOutsideQuotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("chain")
            << QStringLiteral("a \"x | y\" | b \" | \" | c") << chainSeparator()
            << QStringList{"a \"x | y\"", "b \" | \"", "c"};
    // The escaped quote does not end the span, so the first bar is still inside it and only the
    // second one splits.
    QTest::newRow("chain after escaped quote")
            << QStringLiteral("a \"q\\\" | r\" | b") << chainSeparator()
            << QStringList{"a \"q\\\" | r\"", "b"};
    // Here the two backslashes form a pair, so the quote after them does close the span and the
    // bar splits. Looking only at the character before a quote would get this wrong.
    QTest::newRow("chain after escaped backslash")
            << QStringLiteral("a \"q\\\\\" | b") << chainSeparator()
            << QStringList{"a \"q\\\\\"", "b"};
    QTest::newRow("list")
            << QStringLiteral("\"a ### b\" ### c ### \"\"") << listSeparator()
            << QStringList{"\"a ### b\"", "c", "\"\""};
    // Two separators standing side by side give three empty parts. Dropping them would shift the
    // positions of later fields in a record.
    QTest::newRow("list keeps empty parts")
            << QStringLiteral(" ###  ### ") << listSeparator() << QStringList{"", "", ""};
    QTest::newRow("sub-list")
            << QStringLiteral("x:*,*:\"y:*,*:z\":*,*:w") << subListSeparator()
            << QStringList{"x", "\"y:*,*:z\"", "w"};
    QTest::newRow("sub-list inside one argument")
            << QStringLiteral("--a=\"1:*,*:2\"b:*,*:c") << subListSeparator()
            << QStringList{"--a=\"1:*,*:2\"b", "c"};
    QTest::newRow("backslash outside quotes is literal")
            << QStringLiteral("a\\ | b") << chainSeparator() << QStringList{"a\\", "b"};
    QTest::newRow("no separator") << QStringLiteral("a b") << chainSeparator()
                                  << QStringList{"a b"};
    // The separator's own characters where no whole separator stands.
    QTest::newRow("separator cut off at the end")
            << QStringLiteral("a |") << chainSeparator() << QStringList{"a |"};
    QTest::newRow("separator at the start")
            << QStringLiteral(" | b") << chainSeparator() << QStringList{"", "b"};
    // The match begins at " ###" but fails at the fourth hash, where the separator needs a blank.
    // The search has to go on from there and still find the real one before d.
    QTest::newRow("its character alone before it")
            << QStringLiteral("a|b #### c ### d") << listSeparator() << QStringList{"a|b #### c", "d"};
    QTest::newRow("empty text") << QString() << chainSeparator() << QStringList{""};
    QTest::newRow("quoted spans next to each other")
            << QStringLiteral("\"a\"\" | \"\"b\" | c") << chainSeparator()
            << QStringList{"\"a\"\" | \"\"b\"", "c"};
    QTest::newRow("separators right beside quoted spans")
            << QStringLiteral("\"a\" | \"b\\\\\" | \"\\\" | \"") << chainSeparator()
            << QStringList{"\"a\"", "\"b\\\\\"", "\"\\\" | \""};
    // Matches do not overlap. The second separator uses up the blank in front of the last hashes,
    // so "### b" no longer starts with a separator and stays as text.
    QTest::newRow("separators in a row")
            << QStringLiteral("a ###  ### ### b") << listSeparator() << QStringList{"a", "", "### b"};
    // Its quote counts as a character of the separator where it stands
    // outside quotes.
    QTest::newRow("a separator holding a quote")
            << QStringLiteral("a x\"y b") << QStringLiteral("x\"y") << QStringList{"a ", " b"};
    // After an unclosed quote the rest counts as quoted. The split reports no error here and
    // returns that rest as the last part.
    QTest::newRow("open quote stops splitting")
            << QStringLiteral("a | \"b | c") << chainSeparator()
            << QStringList{"a", "\"b | c"};
}

void TestCommandText::splitsOnlyOutsideQuotes()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, parts);
    QCOMPARE(splitOutsideQuotes(text, separator), parts);
    QCOMPARE(containsOutsideQuotes(text, separator), parts.size() > 1);
    // In the other rows, joining the parts must restore the text exactly. The row with the open
    // quote is left out, as joinParts turns down parts that leave a double quote open.
    if (!text.endsWith(QLatin1String("\"b | c"))) {
        QString error;
        QCOMPARE(joinParts(parts, separator, &error), text);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
}

// A job record joins twelve fields with " :*: ", the call among them; names
// inside the call and in the path fields must not add fields.
void TestCommandText::jobRecordKeepsTwelveFields()
{
    // Holds all four separators, a quoted word and a trailing backslash, so one name tests each
    // level of nesting at once.
    const QString name = QStringLiteral("a :*: b | c ### d:*,*:e \"f\" \\");
    const QString call = joinParts({join({QStringLiteral("ffmpeg"), QStringLiteral("-i"), name}),
                                    join({QStringLiteral("x264"), QStringLiteral("-o"), name})},
                                   chainSeparator());
    // Each field only has to be free of the field separator outside quotes. The call may therefore
    // show a bare " | " and another field a bare " ### ". Names are quoted, and empty fields are
    // kept to hold their positions.
    const QStringList fields{QStringLiteral("P_1_01_video"), QStringLiteral("0"), QString(),
                             QStringLiteral("WAITING"), call, quote(QStringLiteral("/tmp/a :*: b")),
                             quote(name), quote(name), QString(), QStringLiteral("x ### y"),
                             QString(), QString()};
    QString error;
    const QString record = joinParts(fields, fieldSeparator(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList readBack = splitOutsideQuotes(record, fieldSeparator());
    QCOMPARE(readBack.size(), 12);
    QCOMPARE(readBack, fields);
    // Reading goes in the reverse order of writing: record into fields, field 4 into commands,
    // command into arguments. The quotes stay in place until the last step, so the inner
    // separators remain hidden at each level.
    const QStringList commands = splitOutsideQuotes(readBack.at(4), chainSeparator());
    QCOMPARE(commands.size(), 2);
    QCOMPARE(parse(commands.at(1)).arguments, (QStringList{QStringLiteral("-o"), name}));
    QCOMPARE(splitArguments(readBack.at(7)), QStringList{name});
}

void TestCommandText::joinPartsRefusesPartsThatWouldNotReadBack_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("problem");
    QTest::newRow("holds separator") << QStringList{"a | b", "c"} << chainSeparator()
                                     << QStringLiteral("holds the separator");
    QTest::newRow("open quote") << QStringList{"\"a", "b"} << chainSeparator()
                                << QStringLiteral("leaves a double quote open");
    // Neither part holds the separator, but the joined text would: "a |" and "b" give "a | | b",
    // which splits into "a" and "| b". The check must look at the seam, not just at each part.
    QTest::newRow("runs into separator") << QStringList{"a |", "b"} << chainSeparator()
                                         << QStringLiteral("runs into the separator");
    // The same at a seam without blanks: the joined text is "a:*,*:*,*::b", whose first separator
    // starts right after the a, leaving "*,*::b" as the second part.
    QTest::newRow("runs into sub-list") << QStringList{"a:*,*", ":b"} << subListSeparator()
                                        << QStringLiteral("runs into the separator");
}

void TestCommandText::joinPartsRefusesPartsThatWouldNotReadBack()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, separator);
    QFETCH(QString, problem);
    QString error;
    QVERIFY(joinParts(parts, separator, &error).isNull());
    QVERIFY2(error.contains(problem), qPrintable(error));
}

void TestCommandText::refusesLineBreaksAndNul_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Begins with the quote that closes the name in the message, so the rows put their name
    // without one in front.
    const QString lineBreak = QStringLiteral("\" holds a line break, which a tool command cannot carry.");
    QTest::newRow("line feed") << QStringLiteral("a\nb.mkv")
                               << QStringLiteral("The name \"a\\nb.mkv") + lineBreak;
    QTest::newRow("carriage return") << QStringLiteral("a\rb")
                                     << QStringLiteral("The name \"a\\rb") + lineBreak;
    // A carriage return and line feed together give one message. Control characters are spelled
    // out in it, while the quotes in the name appear as they are.
    QTest::newRow("CR LF at end") << QStringLiteral("a \"x\"\r\n")
                                  << QStringLiteral("The name \"a \"x\"\\r\\n") + lineBreak;
    // The Unicode line separator U+2028 is refused as a line break too, not only CR and LF.
    QTest::newRow("line separator") << QStringLiteral("a\u2028b")
                                    << QStringLiteral("The name \"a\\u2028b") + lineBreak;
    // The length has to be given, as fromUtf16 would otherwise stop at the NUL and yield just "a".
    QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3)
                         << QStringLiteral("The name \"a\\0b\" holds a NUL character, which a tool "
                                           "command cannot carry.");
}

// Each way of writing a name must refuse it with the same message as refusalReason. The error is
// cleared between calls so that a message left by the previous call cannot satisfy the next
// comparison.
void TestCommandText::refusesLineBreaksAndNul()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QVERIFY(!isRepresentable(name));
    QCOMPARE(refusalReason(name), message);
    QString error;
    QVERIFY(quote(name, &error).isNull());
    QCOMPARE(error, message);
    error.clear();
    QVERIFY(quoteIfNeeded(name, &error).isNull());
    QCOMPARE(error, message);
    error.clear();
    QVERIFY(join({QStringLiteral("ffmpeg"), QStringLiteral("-i"), name}, &error).isNull());
    QCOMPARE(error, message);
    error.clear();
    // The program is held to the same rule as the arguments.
    QVERIFY(join(Command{name, {}}, &error).isNull());
    QCOMPARE(error, message);
}

void TestCommandText::refusedCommandText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("line break outside quotes") << QStringLiteral("ffmpeg\nrm x") << "line break";
    // Quotes do not make a line break acceptable when reading, just as quote() refuses to write
    // one.
    QTest::newRow("line break inside quotes") << QStringLiteral("ffmpeg \"a\rb\"") << "line break";
    QTest::newRow("NUL") << QString::fromUtf16(u"ffmpeg a\0b", 10) << "NUL character";
}

void TestCommandText::refusedCommandText()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    QString error;
    // An empty list is also the proper result for an empty text, so callers must look at the error
    // to tell a refusal from a command without arguments.
    QVERIFY(splitArguments(text, &error).isEmpty());
    QVERIFY2(error.startsWith(QLatin1String("The command text \"")), qPrintable(error));
    QVERIFY2(error.contains(problem), qPrintable(error));
    error.clear();
    QVERIFY(parse(text, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestCommandText::unterminatedQuote_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("opened only") << QStringLiteral("\"abc");
    QTest::newRow("after arguments") << QStringLiteral("ffmpeg -i \"a b");
    // The last quote is escaped and thus part of the argument, so the span is still open when the
    // text ends.
    QTest::newRow("closing quote escaped") << QStringLiteral("x \"abc\\\"");
    QTest::newRow("ends in escape") << QStringLiteral("x \"abc\\");
    // The first two quotes make an empty span and the third opens a new one.
    QTest::newRow("odd quotes") << QStringLiteral("\"\"\"");
}

void TestCommandText::unterminatedQuote()
{
    QFETCH(QString, text);
    QString error;
    QVERIFY(splitArguments(text, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("The command text \"%1\" has a double quote that is never closed.")
                            .arg(text));
    error.clear();
    QVERIFY(parse(text, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

// Arguments left out of a text: the rest stays as written, quotes, escapes
// and blanks and all.
void TestCommandText::argumentsLeftOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("left");
    // Positions count from 0 with the program as 0, so -splits is 3 and its value 4. One run of
    // blanks goes with the removed arguments, leaving a single blank in the gap.
    QTest::newRow("in the middle") << "MP4Box -add \"a b.264\" -splits 4000 -new \"b.mp4\"" << 3 << 2
                                   << "MP4Box -add \"a b.264\" -new \"b.mp4\"";
    // Removing the last argument also takes the tab before it, so no blank is left hanging at the
    // end.
    QTest::newRow("the last") << "x -a \"1\"\t-b" << 3 << 1 << "x -a \"1\"";
    QTest::newRow("touching pieces are one") << "x --out=\"a b\"\"c\" y" << 1 << 1 << "x y";
    QTest::newRow("quote inside, escaped") << "x \"a\\\" b\" \"c d\"" << 1 << 1 << "x \"c d\"";
    QTest::newRow("an empty argument") << "x \"\" y" << 1 << 1 << "x y";
    // Argument 1 exists but 2 does not. The text comes back whole instead of losing only the part
    // that was there.
    QTest::newRow("past the end") << "x y" << 1 << 2 << "x y";
    QTest::newRow("none") << "x y" << 1 << 0 << "x y";
    QTest::newRow("unterminated quote") << "x y \"z" << 1 << 1 << "x y \"z";
}

void TestCommandText::argumentsLeftOut()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, count);
    QFETCH(QString, left);
    QCOMPARE(withoutArguments(text, from, count), left);
    // An unchanged text is skipped because its range may reach past the list: with two arguments,
    // from 1 and count 2, erase would run beyond the end.
    if (left != text) {
        QStringList arguments = splitArguments(text);
        arguments.erase(arguments.begin() + from, arguments.begin() + from + count);
        QCOMPARE(splitArguments(left), arguments);
    }
}

// An argument replaced by its place: the rest stays as written.
void TestCommandText::argumentReplaced_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("replaced");
    // The new argument is quoted even though this path would not need it, so the written form does
    // not depend on the name.
    QTest::newRow("a quoted file among others")
        << "mkvextract \"/in/a b.mkv\" tracks \"0:/t/x.h264\"" << 1 << "/t/joined.mkv"
        << "mkvextract \"/t/joined.mkv\" tracks \"0:/t/x.h264\"";
    // The old argument is replaced from its first bare character to its last quote as one piece.
    // The double blank before it and the tab after it survive.
    QTest::newRow("touching pieces are one, blanks kept") << "x  --out=\"a b\"\"c\"\ty" << 1 << "q \"r"
                                                          << "x  \"q \\\"r\"\ty";
    QTest::newRow("the program") << "x y" << 0 << "/usr/bin/x" << "\"/usr/bin/x\" y";
    QTest::newRow("past the end") << "x y" << 2 << "z" << "x y";
    QTest::newRow("unterminated quote") << "x y \"z" << 1 << "w" << "x y \"z";
}

void TestCommandText::argumentReplaced()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, argument);
    QFETCH(QString, replaced);
    QCOMPARE(withArgumentReplaced(text, index, argument), replaced);
    // For the same reason as with left-out arguments: an index past the end leaves the text alone
    // and must not be used on the list.
    if (replaced != text) {
        QStringList arguments = splitArguments(text);
        arguments[index] = argument;
        QCOMPARE(splitArguments(replaced), arguments);
    }
    QString error;
    // Runs for each row, so an argument with a line break is refused even where the index is past
    // the end or the text has an open quote and a valid argument would have changed nothing.
    QVERIFY(withArgumentReplaced(text, index, QStringLiteral("a\nb"), &error).isNull());
    QVERIFY(!error.isEmpty());
}

// Runs the tests on a QCoreApplication, so no display is needed. As the Q_OBJECT class is declared
// in a .cpp, its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestCommandText)
#include "tst_commandtext.moc"
