/*
 * Plays lists of events into a RunSummary and compares the lines it gives for the inputs that
 * ended without a job. A data row holds the inputs, the events and the expected lines; play()
 * turns an event into a real message, an ErrorGroup call or a direct call of the summary. The
 * messages carry no reference to the summary, so it has to exist before they are sent. The error
 * group is shared by the whole process, which is why a row that opens a group also ends it.
 */
#include "app/startup/RunSummary.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/ErrorGroup.h"
#include "core/messaging/Messaging.h"
#include "support/MessageRecorder.h"

#include <QtTest>

#include <memory>

// What an unattended run says at its end about the inputs that gave no job.
// The run's messages are played in the order the program sends them.
class TestRunSummary : public QObject
{
    Q_OBJECT

private:
    // "log:", "error:", "popup:" send a message; "group:" opens an analysis's
    // error group with the heading and "end" closes it; "check" and "done"
    // frame a request being checked and queued ("check:" with the input the
    // main tab holds); "console:" is a line the console shows; "jobs:" names
    // the inputs that got jobs ("|" between them); "stopped" tells that a
    // signal stopped the run.
    static void play(RunSummary &summary, const QStringList &events)
    {
        // Shared with the callback, which stays with the summary and can be called after play()
        // has returned; a reference to a local string would dangle by then.
        const auto mainTabInput = std::make_shared<QString>();
        summary.setRequestInput([mainTabInput] { return *mainTabInput; });
        // The text is everything after the first colon, so later colons survive: "error:Couldn't
        // analyse /m/b.mkv: bad data" gives "Couldn't analyse /m/b.mkv: bad data".
        for (const QString &event : events) {
            const QString text = event.section(QLatin1Char(':'), 1);
            if (event.startsWith(QLatin1String("log:")))
                sendMessage(LOG, text);
            else if (event.startsWith(QLatin1String("error:")))
                sendMessage(ERROR, text);
            else if (event.startsWith(QLatin1String("popup:")))
                sendMessage(POPUP, text);
            else if (event.startsWith(QLatin1String("group:")))
                ErrorGroup::instance()->open(text);
            else if (event == QLatin1String("end"))
                ErrorGroup::instance()->close();
            else if (event.startsWith(QLatin1String("console:")))
                sendMessage(LOG | CONSOLE, text);
            else if (event == QLatin1String("check"))
                summary.creatingJobs(true);
            else if (event.startsWith(QLatin1String("check:"))) {
                *mainTabInput = text;
                // The input is set before this call, so that the summary finds the right one as
                // soon as the check begins. A plain "check" leaves the string as it is, which is
                // empty in the rows that use that form.
                summary.creatingJobs(true);
            }
            else if (event == QLatin1String("done"))
                summary.creatingJobs(false);
            else if (event.startsWith(QLatin1String("jobs:")))
                summary.jobsCreatedFor(text.split(QLatin1Char('|')));
            else if (event == QLatin1String("stopped"))
                summary.runStopped();
            else
                QFAIL(qPrintable(event));
        }
    }

private slots:
    // The expected lines stand in the order of the inputs, not of the events. An empty list means
    // that each input got its job.
    void namesInputsWithoutJob_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("lines");

        // Used for the event and for the expected line, so the reason has to arrive word for word,
        // its own colon included.
        const QString noTitle = QStringLiteral("No title of the DVD can be used: every title is shorter than the "
                                               "configured minimum length of 600 s (the longest title has 3 s).");
        // The clip's reason is a plain log line that names its path outside any group. The DVD's
        // reason is the error in the group, whose heading names VIDEO_TS, a folder below the input
        // /m/DVD. The log lines about queueing must not push that error aside.
        const QStringList dvdRun{
            "log:A DVD is analysed on its own; not opened: /m/clip.mkv",
            "log:/m/DVD/VIDEO_TS is a DVD-Video folder: switching to DVD input.",
            "group:Errors while analysing /m/DVD/VIDEO_TS:",
            "log:analyzing /m/DVD/VIDEO_TS",
            "error:" + noTitle,
            "end",
            "check",
            "log:Queueing a job: source 1, output /m/out/DVD.mkv",
            "log:Ignoring input,.. since current container is NULL,..",
            "done"};
        QTest::newRow("a DVD without a usable title beside a file")
            << QStringList{"/m/clip.mkv", "/m/DVD"} << dvdRun
            << QStringList{"No job for /m/clip.mkv: A DVD is analysed on its own; not opened: /m/clip.mkv",
                           "No job for /m/DVD: " + noTitle};

        const QString refusal = "Due to encoder restrictions, output width and height must be mutiples of 8 "
                                "for hevc encoding.";
        // The group closes without an error, so the reason can only come from the request.
        // "Queueing a job" does not count as success; only a "jobs:" event does.
        QTest::newRow("refused before queueing")
            << QStringList{"/m/a.mkv"}
            << QStringList{"group:Errors while analysing /m/a.mkv:", "log:grabbing audio ids for: /m/a.mkv", "end",
                           "check", "log:Queueing a job: output /m/out/a.mp4", "error:" + refusal, "done"}
            << QStringList{"No job for /m/a.mkv: " + refusal};
        // Each input gets one line: the line break and the <br/> turn into spaces, the other tags
        // go, and the two refusals are joined by a space.
        QTest::newRow("refusals in two lines and in markup")
            << QStringList{"/m/a.mkv"}
            << QStringList{"check", "error:Error in audio job creation:\r\nFormat flac is not allowed!",
                           "error:<b>Sorry,</b><br/>no split with hinting.", "done"}
            << QStringList{"No job for /m/a.mkv: Error in audio job creation: Format flac is not allowed! "
                           "Sorry, no split with hinting."};
        // The popup arrives inside a request that then makes its jobs, so it must not turn into a
        // reason.
        QTest::newRow("every input got its job")
            << QStringList{"/m/a.mkv", "/m/b.mkv"}
            << QStringList{"check", "popup:MP4Box is not available, so ffmpeg muxes the mp4 output",
                           "jobs:/m/a.mkv|/m/b.mkv", "done"}
            << QStringList();
        // A job for something below an input counts for that input: /m/films/a.mkv covers
        // /m/films. The slash at the end of /m/DVD/ must not spoil the match.
        QTest::newRow("a folder's files and a DVD's VIDEO_TS folder")
            << QStringList{"/m/films", "/m/DVD/"}
            << QStringList{"check", "jobs:/m/films/a.mkv|/m/films/b.mkv", "done", "check", "jobs:/m/DVD/VIDEO_TS",
                           "done"}
            << QStringList();
        // The match also works upwards: the job is named after the VIDEO_TS folder, the input is a
        // file in it.
        QTest::newRow("a file given inside a DVD folder")
            << QStringList{"/m/DVD/VIDEO_TS/VTS_01_1.VOB"}
            << QStringList{"check", "jobs:/m/DVD/VIDEO_TS", "done"} << QStringList();
        // The notice of a request that went on to be queued is no reason.
        QTest::newRow("the second input's analysis failed")
            << QStringList{"/m/a.mkv", "/m/b.mkv"}
            << QStringList{"group:Errors while analysing /m/b.mkv:", "error:Couldn't analyse /m/b.mkv", "end",
                           "check", "popup:a notice", "jobs:/m/a.mkv", "done"}
            << QStringList{"No job for /m/b.mkv: Couldn't analyse /m/b.mkv"};
        // The error names no file, so it falls to both inputs in the group's heading.
        QTest::newRow("an analysis of two inputs names both")
            << QStringList{"/m/a.mkv", "/m/b.mkv"}
            << QStringList{"group:Errors while analysing /m/a.mkv, /m/b.mkv:", "error:mediainfo crashed", "end"}
            << QStringList{"No job for /m/a.mkv: mediainfo crashed", "No job for /m/b.mkv: mediainfo crashed"};
        // "/m/clip" is the beginning of both paths in the messages, yet neither is this input. A
        // match on the bare beginning of the text would report a wrong reason in place of the
        // general line.
        QTest::newRow("a longer name is another input")
            << QStringList{"/m/clip"}
            << QStringList{"error:Couldn't analyse /m/clip2.mkv", "log:/m/clip.old is gone"}
            << QStringList{"No job for /m/clip: no job was made for it (see the messages above)."};
        // A stopped run names what its stop kept from a job, not "see above"
        // with nothing above; what an input had against it before stays.
        const QString notAnalysed = QStringLiteral("not analysed, because the run was stopped.");
        // Nothing was noted against either input before the stop, so both get the stop as their
        // reason.
        QTest::newRow("stopped while the tools were checked")
            << QStringList{"/m/a.mkv", "/m/b.mkv"} << QStringList{"stopped"}
            << QStringList{"No job for /m/a.mkv: " + notAnalysed, "No job for /m/b.mkv: " + notAnalysed};
        // The first input has its job and gets no line. The log line about the second one names
        // it, but the stop's own wording is expected, the same as for the third, which was never
        // begun.
        QTest::newRow("stopped while the second input was analysed")
            << QStringList{"/m/a.mkv", "/m/b.mkv", "/m/c.mkv"}
            << QStringList{"check", "jobs:/m/a.mkv", "done", "group:Errors while analysing /m/b.mkv:",
                           "log:Stopped analysing /m/b.mkv: Vidrax is quitting.", "end", "stopped"}
            << QStringList{"No job for /m/b.mkv: " + notAnalysed, "No job for /m/c.mkv: " + notAnalysed};
        // The first input's error came before the stop and is kept; only the second, with nothing
        // against it, gets the stop as its reason.
        QTest::newRow("an input's own error outlasts the stop")
            << QStringList{"/m/a.mkv", "/m/b.mkv"}
            << QStringList{"group:Errors while analysing /m/a.mkv:", "error:Couldn't analyse /m/a.mkv", "end",
                           "stopped"}
            << QStringList{"No job for /m/a.mkv: Couldn't analyse /m/a.mkv", "No job for /m/b.mkv: " + notAnalysed};
        // Each input without a job gets the refusal of its own request and the
        // errors of its own analysis only, so the user sees why that input failed.
        QTest::newRow("a refusal belongs to its request's input")
            << QStringList{"/m/a.m4a", "/m/b.mkv", "/m/c.mkv"}
            << QStringList{"check:/m/a.m4a", "popup:No video or audio to handle", "done", "check:/m/b.mkv",
                           "jobs:/m/b.mkv", "done", "check:/m/c.mkv", "error:The picture is 161x121.", "done"}
            << QStringList{"No job for /m/a.m4a: No video or audio to handle", "No job for /m/c.mkv: The picture is 161x121."};
        // The heading names both inputs, but the error names only b.mkv and so belongs to it
        // alone. The refusal goes to a.mkv, the input of the request it came in.
        QTest::newRow("an error of a shared analysis that names one input")
            << QStringList{"/m/a.mkv", "/m/b.mkv"}
            << QStringList{"group:Errors while analysing /m/a.mkv, /m/b.mkv:", "error:Couldn't analyse /m/b.mkv: bad data",
                           "end", "check:/m/a.mkv", "error:The picture is 161x121.", "done"}
            << QStringList{"No job for /m/a.mkv: The picture is 161x121.",
                           "No job for /m/b.mkv: Couldn't analyse /m/b.mkv: bad data"};
        // A line sent to the log and the console together counts as a refusal within a request,
        // while the plain log line before it does not, although it names the input.
        QTest::newRow("the window's refusal on the console")
            << QStringList{"/m/a.mkv"}
            << QStringList{"check:/m/a.mkv", "log:Queueing a job: output /m/a.mkv",
                           "console:Choose an output folder first: Config → Path → Output folder", "done"}
            << QStringList{"No job for /m/a.mkv: Choose an output folder first: Config → Path → Output folder"};
        // The request holds a file of the folder, but the user gave the folder, so the line names
        // the folder.
        QTest::newRow("a folder's file refused")
            << QStringList{"/m/films"}
            << QStringList{"check:/m/films/a.mkv", "error:The picture is 161x121.", "done"}
            << QStringList{"No job for /m/films: The picture is 161x121."};
        // With no request or group open the error cannot be tied to an input, even when there is
        // only one, so the general line is expected.
        QTest::newRow("errors outside a request name no input")
            << QStringList{"/m/a.mkv"} << QStringList{"error:Couldn't keep the system awake"}
            << QStringList{"No job for /m/a.mkv: no job was made for it (see the messages above)."};
    }
    // Each row gets a new summary, so no reason carries over from the row before. Comparing whole
    // lists also catches extra, missing or swapped lines.
    void namesInputsWithoutJob()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, events);
        QFETCH(QStringList, lines);
        RunSummary summary(inputs);
        play(summary, events);
        QCOMPARE(summary.lines(), lines);
    }

    // The lines reach the console and the log once, however often the end is signalled.
    void reportsOnce()
    {
        // The angle brackets test the way through the message text: unescaped, "<a>" would be
        // taken for a tag and vanish from the plain text compared below.
        RunSummary summary({QStringLiteral("/m/<a>.mkv")});
        play(summary, {QStringLiteral("check"), QStringLiteral("error:Refused."), QStringLiteral("done")});
        // Made after the events are played, so that it holds only what report() sends.
        MessageRecorder messages;
        summary.report();
        summary.report();
        QCOMPARE(messages.texts(LOG).size(), 1);
        QCOMPARE(MessageText::plainText(messages.texts(LOG).first()), QStringLiteral("No job for /m/<a>.mkv: Refused."));
    }
};

// The guiless main creates a QCoreApplication only, so the test runs without a display.
QTEST_GUILESS_MAIN(TestRunSummary)
#include "tst_runsummary.moc"
