// Error texts show what went wrong, not the tool's banner: the real ffmpeg's
// output for a missing and a damaged file, and the banners and notices of the
// other tools, reduced by the one helper.

#include "core/helpers/ToolOutputLines.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Whole outputs go through relevant(), single lines through isNoise(). The run of a real ffmpeg
// shows that the helper copes with the installed program's wording; the fixed texts pin the exact
// result, line ends included.
class TestToolOutputLines : public QObject
{
    Q_OBJECT
private slots:
    void realFfmpegFailures_data();
    void realFfmpegFailures();
    void otherOutputs_data();
    void otherOutputs();
    void isNoise_data();
    void isNoise();

private:
    // Shared by the rows of realFfmpegFailures, so each row needs its own file name: the row for a
    // missing file must not find one that another row wrote.
    QTemporaryDir m_folder;
};

void TestToolOutputLines::realFfmpegFailures_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // empty: the file does not exist
    QTest::addColumn<QStringList>("kept");   // lines (ends) the result must hold, in this order
    QTest::newRow("missing file") << "missing.mkv" << QByteArray() << QStringList{"missing.mkv: No such file or directory"};
    QTest::newRow("damaged file") << "damaged.mkv" << QByteArray(8192, 'x')
                                  << QStringList{"EBML header parsing failed",
                                                 "damaged.mkv: Invalid data found when processing input"};
}

void TestToolOutputLines::realFfmpegFailures()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, kept);
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    REQUIRE_TOOLS("ffmpeg");
    QVERIFY(m_folder.isValid());
    const QString path = m_folder.filePath(fileName);
    // A row without content leaves the path unwritten, so ffmpeg meets a missing file. Otherwise
    // the QFile closes at the end of this block, which flushes its buffer before ffmpeg reads the
    // file.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Run as the analysers run it: with its banner.
    QProcess process;
    process.start(ffmpeg, {QStringLiteral("-i"), path});
    QVERIFY(process.waitForFinished(TestTimeouts::ms(20000)));
    QCOMPARE(process.exitCode(), 1);
    const QString output = QString::fromUtf8(process.readAllStandardError());
    // Shows that there was a banner to remove; without it the checks for its absence below would
    // pass for nothing.
    QVERIFY2(output.contains(QStringLiteral("ffmpeg version ")) && output.contains(QStringLiteral("libavutil")),
             qPrintable(output));

    const QString relevant = ToolOutputLines::relevant(output);
    for (const char *banner : {"ffmpeg version", "built with", "configuration:", "--enable-", "libavutil",
                               "libavcodec", "libavformat", "libswscale", "libpostproc"})
        QVERIFY2(!relevant.contains(QLatin1String(banner)), qPrintable(relevant));
    const QStringList lines = relevant.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Each kept line is searched for behind the one before it, so order counts: with the first
    // found at 0, the search for the second starts at 1. A line not found leaves found at -1,
    // which is not above position even at its start of -1.
    int position = -1;
    for (const QString &line : kept) {
        int found = -1;
        for (int i = position + 1; i < lines.size() && found < 0; ++i)
            if (lines.at(i).endsWith(line))
                found = i;
        QVERIFY2(found > position, qPrintable(line + QStringLiteral("\n--\n") + relevant));
        position = found;
    }
    // The last line ffmpeg printed is the one that says it.
    QVERIFY2(lines.constLast().endsWith(kept.constLast()), qPrintable(relevant));
    // Catches banner remains that hold none of the words listed above. The temporary folder's path
    // counts towards the size.
    QVERIFY(relevant.size() < 600);
}

void TestToolOutputLines::otherOutputs_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QString>("expected");
    // The carriage return, the blank line, the indentation and the missing last line end must all
    // survive when no line is dropped.
    QTest::newRow("nothing to drop stays as printed")
        << "Track ID:    4352\r\nbroken\n\n  indented\nlast without end" << 20
        << "Track ID:    4352\r\nbroken\n\n  indented\nlast without end";
    QTest::newRow("empty") << "" << 20 << "";
    QTest::newRow("only a banner") << "ffmpeg version 5.1.9 Copyright (c) 2000-2026 the FFmpeg developers\n"
                                      "  built with gcc 12\n"
                                   << 20 << "";
    // The "connect:" line goes here, behind the banner and the do_connect line, but stays in the
    // next row, where it stands without them. So that line can't be judged by its own text. The
    // blank line before "Playing" is no noise and stays.
    QTest::newRow("mplayer banner and socket notices")
        << "MPlayer 1.5 (Debian), built with gcc-12 (C) 2000-2022 MPlayer Team\n"
           "do_connect: could not connect to socket\n"
           "connect: No such file or directory\n"
           "Failed to open LIRC support. You will not be able to use your remote control.\n"
           "\n"
           "Playing /m/x.wav.\n"
           "Failed to recognize file format.\n"
        << 20 << "\nPlaying /m/x.wav.\nFailed to recognize file format.\n";
    QTest::newRow("a missing file's own error stays")
        << "connect: No such file or directory\n/m/x: No such file or directory\n" << 20
        << "connect: No such file or directory\n/m/x: No such file or directory\n";
    QTest::newRow("mkvmerge version line")
        << "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\nError: The file '/m/x.mkv' could not be opened.\n" << 20
        << "Error: The file '/m/x.mkv' could not be opened.\n";
    // Five lines with a limit of 2 leave out 5 - 2 = 3. The notice that says so comes on top of
    // the limit, so three lines are returned.
    QTest::newRow("last lines of a long output") << "a\nb\nc\nd\ne\n" << 2 << "(3 earlier line(s) left out)\nd\ne\n";
    // Of 600 characters 500 stay, and the mark is added behind them. The cut is made per line:
    // "end" is kept whole, and still without a line end.
    QTest::newRow("long line cut") << QString(600, QLatin1Char('x')) + QStringLiteral("\nend") << 20
                                   << QString(500, QLatin1Char('x')) + QStringLiteral(" [...]\nend");
}

void TestToolOutputLines::otherOutputs()
{
    QFETCH(QString, output);
    QFETCH(int, maxLines);
    QFETCH(QString, expected);
    QCOMPARE(ToolOutputLines::relevant(output, maxLines), expected);
}

void TestToolOutputLines::isNoise_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("noise");
    QTest::newRow("ffprobe banner") << "ffprobe version 5.1.9-0+deb12u1 Copyright (c) 2007-2026" << true;
    QTest::newRow("library line") << "  libswresample   4.  7.100 /  4.  7.100" << true;
    QTest::newRow("configuration") << "  configuration: --prefix=/usr --enable-gpl" << true;
    // A library's name alone does not make a line noise: this row and the next name one and must
    // be kept, as they tell of a failure.
    QTest::newRow("a library's error") << "[libx264 @ 0x1] broken" << false;
    QTest::newRow("library named in an error") << "libavutil could not be loaded" << false;
    QTest::newRow("invalid data") << "/m/x.mkv: Invalid data found when processing input" << false;
    QTest::newRow("mencoder banner") << "MEncoder 1.5 (Debian), built with gcc-12 (C) 2000-2022 MPlayer Team" << true;
}

void TestToolOutputLines::isNoise()
{
    QFETCH(QString, line);
    QFETCH(bool, noise);
    QCOMPARE(ToolOutputLines::isNoise(line), noise);
}

QTEST_GUILESS_MAIN(TestToolOutputLines)
#include "tst_tooloutputlines.moc"
