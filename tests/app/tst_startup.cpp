/*
 * Starts the built program as a child process in a temporary settings folder and judges it by its
 * console output and the files it leaves there. Each test prepares the folder, starts the program
 * with its own arguments, waits for a text or a folder that marks the progress, ends the program
 * and then checks what was collected. The waits run through Qt's event loop or its process calls,
 * so a program that ends early is noticed. No state is shared between the tests, as each has its
 * own folder and process.
 */
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>


// The real program, started offscreen the way a user starts it: the command
// line and misc.ini reach its start-up lines, and the main window settles the
// settings folder. The program runs until it is closed, so the test ends it
// once start-up is through.
class TestStartUp : public QObject
{
    Q_OBJECT

private:
    // The path is relative to the folder of the test executable, not to the working directory: a
    // test in /build/tests gives /build/bin/Vidrax once cleanPath has folded the "..".
    static QString programPath()
    {
        return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Vidrax"));
    }

    // Asks the program to end and kills it only if it is still there after ten seconds. Output
    // that is still buffered stays readable afterwards, which the callers use for a last readAll.
    static void stop(QProcess &process)
    {
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    // Runs the program on an input until it reports the input analysed (the
    // tool check is through by then) and returns everything it printed.
    static QByteArray runUntilAnalysed(const QString &config, const QString &home, const QString &input)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Pointing the configuration and home folders into the temporary folder keeps the user's
        // own settings out of the run and unchanged. The rest of the environment, PATH included,
        // is inherited.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("HOME"), home);
        process.setProcessEnvironment(environment);
        // Standard output and error form one stream, so the searches see a line whichever of the
        // two it was written to.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(programPath(), {input});
        // QVERIFY returns without a value and cannot be used in this function. An empty result
        // makes the caller's check for the analysed text fail instead.
        if (!process.waitForStarted(TestTimeouts::ms(10000)))
            return QByteArray();
        QByteArray output;
        QSignalSpy readable(&process, &QProcess::readyRead);
        QElapsedTimer clock;
        clock.start();
        // Ends on the text, on the program's exit or after the time limit. The whole collected
        // output is searched, so a text split over two reads is still found.
        while (!output.contains("Input is completely analysed") && process.state() == QProcess::Running
               && clock.elapsed() < TestTimeouts::ms(60000)) {
            // Waits only when nothing is buffered, because the signal for data already here may
            // have been emitted before. The short wait lets the loop look at the process state and
            // the clock again even if the program stays silent.
            if (process.bytesAvailable() == 0)
                readable.wait(TestTimeouts::ms(5000));
            output += process.readAll();
        }
        stop(process);
        output += process.readAll();
        return output;
    }

private slots:
    void warmStartAtDefaultLevelPrintsNoTracesAndNoMarkup()
    {
        REQUIRE_PROGRAM();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(QFile::copy(TestMedia::mp4Clip(), clip));
        const QString config = dir.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(config));

        // The first start fills the tool cache; the second one starts from it.
        const QByteArray first = runUntilAnalysed(config, dir.path(), clip);
        QVERIFY2(first.contains("Input is completely analysed"), first.constData());
        // Without this file the second run would be another start without a cache, and the checks
        // below would say nothing about a warm start.
        QVERIFY(QFileInfo::exists(config + QStringLiteral("/Vidrax/toolInfos.xml")));
        const QByteArray warm = runUntilAnalysed(config, dir.path(), clip);
        QVERIFY2(warm.contains("Input is completely analysed"), warm.constData());

        const QString text = QString::fromLocal8Bit(warm);
        QVERIFY2(!text.contains(QStringLiteral("checkFile")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("doesn't exist,..")), qPrintable(text));
        // Matches bare tags such as <b>, </i> or <BR />, in either case. A tag with attributes
        // does not match, since only spaces and a slash may stand before the closing bracket.
        static const QRegularExpression markup(QStringLiteral("</?(?:html|b|i|br)\\s*/?>"),
                                               QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!text.contains(markup), qPrintable(text));
        // Start-up traces and Windows-only checks stay out of the console.
        QVERIFY2(!text.contains(QStringLiteral("Pre-GUI initialization starting")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Program Files")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("could not read the secret")), qPrintable(text));
    }

    void startsOffscreenAndPrintsItsStartUpLines()
    {
        REQUIRE_PROGRAM();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString config = dir.filePath(QStringLiteral("config"));
        const QString settings = config + QStringLiteral("/Vidrax");
        QVERIFY(QDir().mkpath(settings));
        QFile ini(settings + QStringLiteral("/misc.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // These values come back in the expected lines below: the quoted list is printed as
        // x265;lame without its quotes, and keepFonts=true as the line about keeping fonts.
        ini.write("outputPath=/tmp/vidrax-out\nignore=\"x265;lame\"\nkeepFonts=true\n");
        ini.close();

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("HOME"), dir.path());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The input is given as a relative name, and the expected line holds its full path in this
        // folder. The name has a space but needs no quotes, as the arguments are passed as a list.
        process.setWorkingDirectory(dir.path());
        process.start(programPath(), {QStringLiteral("-autoAdd"), QStringLiteral("add"),
                                      QStringLiteral("-debugLevel"), QStringLiteral("3"),
                                      QStringLiteral("input one.mkv")});
        QVERIFY(process.waitForStarted(10000));

        QByteArray output;
        const QString fontsFolder = settings + QStringLiteral("/fonts");
        QSignalSpy readable(&process, &QProcess::readyRead);
        while (!output.contains("GUI initialization starting") && process.state() == QProcess::Running) {
            if (process.bytesAvailable() == 0)
                readable.wait(TestTimeouts::ms(20000));
            output += process.readAll();
        }
        // The window settles the settings folder and its fonts folder next.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(fontsFolder).isDir(), TestTimeouts::ms(20000));
        // A fonts folder alone would not show that the program survived making it.
        QVERIFY2(process.state() == QProcess::Running, output.constData());
        stop(process);
        // Lines printed after the reading loop ended, such as the one about customFontsPath, may
        // arrive only with this read.
        output += process.readAll();

        // The order is part of the check, and so are the leading spaces: each entry has to match
        // from the first character of a line, while the line may go on after it.
        const QStringList expectedInOrder = {
            QStringLiteral("Pre-GUI initialization starting "),
            QStringLiteral(" found inputs: ") + dir.filePath(QStringLiteral("input one.mkv")),
            QStringLiteral(" found autoAdd: add"),
            QStringLiteral("Loading resources:"),
            QStringLiteral(" model versions,..."),
            QStringLiteral("Creating application,..."),
            QStringLiteral(" application home: ") + QFileInfo(programPath()).absolutePath(),
            QStringLiteral(" application data path: ") + config,
            QStringLiteral("Loading values from: ") + settings + QStringLiteral("/misc.ini"),
            QStringLiteral(" Ignored tools: x265;lame"),
            QStringLiteral(" Setting default output path to: /tmp/vidrax-out"),
            QStringLiteral(" Keeping fonts over Vidrax restart"),
            QStringLiteral("expected avisynth extension version: 20140210"),
            QStringLiteral("GUI initialization starting "),
            QStringLiteral("  changed customFontsPath: ") + fontsFolder,
        };
        const QString text = QString::fromLocal8Bit(output);
        int position = 0;
        for (const QString &line : expectedInOrder) {
            int found = -1;
            // Goes through the hits until one starts a line. In "aLoading resources:\nLoading
            // resources:" the hit at 1 follows an "a" and is passed over, the one at 20 follows a
            // line break and is taken, and the next search starts at 38.
            for (int at = text.indexOf(line, position); at >= 0; at = text.indexOf(line, at + 1)) {
                if (at == 0 || text.at(at - 1) == QLatin1Char('\n')) {
                    found = at;
                    break;
                }
            }
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing or out of order: '%1'\n%2").arg(line, text)));
            // Continuing behind the match keeps one piece of output from serving two entries and
            // makes a line that came too early count as missing.
            position = found + line.size();
        }
        QVERIFY(QFileInfo(settings + QStringLiteral("/fontconfig/cache")).isDir());
    }

    // The debug file is written where a level is asked for, by the command
    // line or by misc.ini; with no output folder configured it lies in the
    // settings folder.
    void debugLevelWritesTheDebugFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("miscIni");
        // An empty level means that no debug file may exist.
        QTest::addColumn<QString>("level");

        QTest::newRow("-debugLevel 2") << QStringList{"-debugLevel", "2"} << QByteArray() << QStringLiteral("2");
        QTest::newRow("misc.ini level 3") << QStringList() << QByteArray("debugLevel=3\n") << QStringLiteral("3");
        QTest::newRow("no level, no file") << QStringList() << QByteArray() << QString();
    }

    void debugLevelWritesTheDebugFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, miscIni);
        QFETCH(QString, level);
        REQUIRE_PROGRAM();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString config = dir.filePath(QStringLiteral("config"));
        const QString settings = config + QStringLiteral("/Vidrax");
        QVERIFY(QDir().mkpath(settings));
        if (!miscIni.isEmpty()) {
            // The file is closed at the end of this block, so its content is on disk before the
            // program starts.
            QFile ini(settings + QStringLiteral("/misc.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(miscIni);
        }

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("HOME"), dir.path());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(programPath(), arguments);
        QVERIFY(process.waitForStarted(TestTimeouts::ms(10000)));

        // The settings folder is settled and announced before the fonts
        // folder is made: by then a debug file has its first lines.
        const QString debugFile = settings + QStringLiteral("/VidraxDebugOutput.txt");
        const QString fontsFolder = settings + QStringLiteral("/fonts");
        // An exit also ends the wait, so a program that fails early does not use up the whole time
        // limit.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(fontsFolder).isDir() || process.state() != QProcess::Running,
                                 TestTimeouts::ms(20000));
        // Noted before the program is ended, because its state afterwards no longer tells whether
        // it had quit by itself.
        const bool running = process.state() == QProcess::Running;
        process.terminate();
        if (!process.waitForFinished(TestTimeouts::ms(10000))) {
            process.kill();
            process.waitForFinished(TestTimeouts::ms(10000));
        }
        // Checked only after the program has ended, so that a failure shows all it printed.
        QVERIFY2(running, process.readAll().constData());

        // The program has ended by now, so it cannot create the file after this check.
        if (level.isEmpty()) {
            QVERIFY(!QFile::exists(debugFile));
            return;
        }
        QFile file(debugFile);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(debugFile));
        const QString text = QString::fromUtf8(file.readAll());
        // For level 2 the file must contain " - level 2: ", so a file written at another level
        // alone does not pass. A failure shows just the first 2000 characters.
        QVERIFY2(text.contains(QStringLiteral(" - level %1: ").arg(level)), qPrintable(text.left(2000)));
        QVERIFY2(text.contains(QStringLiteral("defaultVidraxPath")), qPrintable(text.left(2000)));
    }
};

// The test itself needs no display, but it does need the application object for the program path
// and the event loop used by the waits.
QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
