// A tool that writes into a FIFO beside the chain that reads it: the data
// gets through, and neither side is ever left waiting for a partner that is
// gone. Real coreutils play writer and readers.
#include "core/process/ToolProcess.h"
#include "platform/NamedPipes.h"
#include "support/ProcessState.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>


namespace {

CommandText::Command tool(const QString &name, const QStringList &arguments)
{
    return {QStandardPaths::findExecutable(name), arguments};
}

} // namespace

class TestToolProcessFifo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Platform::FifoFolder m_fifos;
    QString m_source; // 200 kB, more than a pipe holds

    ToolProcess::Outcome runToEnd(ToolProcess &process)
    {
        QSignalSpy finished(&process, &ToolProcess::finished);
        if (!process.start())
            return {ToolProcess::Result::FailedToStart, -1, QStringLiteral("refused"), 0};
        if (!finished.wait(TestTimeouts::ms(20000)))
            return {ToolProcess::Result::TimedOut, -1, QStringLiteral("no end"), 0};
        return finished.first().first().value<ToolProcess::Outcome>();
    }

private slots:
    void initTestCase()
    {
        REQUIRE_TOOLS("dd", "cat", "wc", "true", "sleep");
        QVERIFY(m_dir.isValid());
        QVERIFY(m_fifos.isValid());
        m_source = m_dir.filePath(QStringLiteral("source"));
        QFile file(m_source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(200 * 1024, 'a')) == 200 * 1024);
    }

    void writerFeedsChainThroughFifo()
    {
        const QString fifo = m_fifos.createFifo(QStringLiteral("feed"));
        QVERIFY(!fifo.isEmpty());
        ToolProcess process;
        process.setCollectOutput(true);
        process.setFifoWriter(tool(QStringLiteral("dd"), {"if=" + m_source, "of=" + fifo, "bs=64k"}), fifo);
        process.setChain({tool(QStringLiteral("cat"), {fifo}), tool(QStringLiteral("wc"), {QStringLiteral("-c")})});
        QCOMPARE(process.processCount(), 3);
        QStringList errLines;
        connect(&process, &ToolProcess::linesRead, this, [&errLines](ToolProcess::Channel channel, const QStringList &lines) {
            if (channel == ToolProcess::Channel::StandardError)
                errLines << lines;
        });
        const ToolProcess::Outcome outcome = runToEnd(process);
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.text));
        QCOMPARE(outcome.processIndex, 2);
        // Only the chain's last tool writes the standard output channel; the
        // writer's report comes with the messages.
        QCOMPARE(process.collectedText(ToolProcess::Channel::StandardOutput).trimmed(), QStringLiteral("204800"));
        QVERIFY2(errLines.join(QLatin1Char('\n')).contains(QLatin1String("204800 bytes")), qPrintable(errLines.join('\n')));
    }

    // A writer that ends without ever opening the FIFO: its reader gets the
    // end of the data instead of waiting for ever.
    void writerThatNeverOpensReleasesReader()
    {
        const QString fifo = m_fifos.createFifo(QStringLiteral("never"));
        ToolProcess process;
        process.setCollectOutput(true);
        process.setFifoWriter(tool(QStringLiteral("true"), {}), fifo);
        process.setChain({tool(QStringLiteral("cat"), {fifo}), tool(QStringLiteral("wc"), {QStringLiteral("-c")})});
        const ToolProcess::Outcome outcome = runToEnd(process);
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.text));
        QCOMPARE(process.collectedText(ToolProcess::Channel::StandardOutput).trimmed(), QStringLiteral("0"));
    }

    // The chain ended without reading: the writer waiting to open the FIFO
    // fails at its first write, and the run with it.
    void chainThatNeverReadsReleasesWriter()
    {
        const QString fifo = m_fifos.createFifo(QStringLiteral("unread"));
        ToolProcess process;
        process.setFifoWriter(tool(QStringLiteral("dd"), {"if=" + m_source, "of=" + fifo}), fifo);
        process.setChain({tool(QStringLiteral("true"), {})});
        const ToolProcess::Outcome outcome = runToEnd(process);
        QVERIFY(outcome.result == ToolProcess::Result::Crashed || outcome.result == ToolProcess::Result::NonZeroExit);
        QCOMPARE(outcome.processIndex, 0);
        QVERIFY2(outcome.text.startsWith(QLatin1String("dd ")), qPrintable(outcome.text));
    }

    void failingReaderEndsWriter()
    {
        const QString fifo = m_fifos.createFifo(QStringLiteral("failing"));
        ToolProcess process;
        process.setFifoWriter(tool(QStringLiteral("dd"), {"if=" + m_source, "of=" + fifo}), fifo);
        process.setChain({tool(QStringLiteral("cat"), {m_dir.filePath(QStringLiteral("missing"))})});
        const ToolProcess::Outcome outcome = runToEnd(process);
        QCOMPARE(outcome.result, ToolProcess::Result::NonZeroExit);
        QCOMPARE(outcome.processIndex, 1);
        QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(10000));
    }

    // Stopped while the writer still waits for a reader: every process goes.
    void stopWhileWriterWaits()
    {
        const QString fifo = m_fifos.createFifo(QStringLiteral("waiting"));
        ToolProcess process;
        process.setStopGracePeriod(TestTimeouts::ms(2000));
        process.setFifoWriter(tool(QStringLiteral("dd"), {"if=" + m_source, "of=" + fifo}), fifo);
        process.setChain({tool(QStringLiteral("sleep"), {QStringLiteral("60")})});
        QSignalSpy finished(&process, &ToolProcess::finished);
        QVERIFY(process.start());
        const qint64 writer = process.processId(0);
        const qint64 chain = process.processId(1);
        QVERIFY(writer > 0 && chain > 0 && writer != chain);
        QTRY_COMPARE_WITH_TIMEOUT(ProcessState::waitChannel(writer), QStringLiteral("wait_for_partner"), TestTimeouts::ms(10000));
        process.stop();
        QVERIFY(finished.wait(TestTimeouts::ms(10000)));
        QCOMPARE(finished.first().first().value<ToolProcess::Outcome>().result, ToolProcess::Result::Stopped);
        QVERIFY(!ProcessState::exists(writer));
        QVERIFY(!ProcessState::exists(chain));
        QVERIFY(ToolProcessRegistry::instance()->isAllReaped());
    }

    // The writer is process 0: a later start without it runs the chain alone.
    void writerCanBeRemoved()
    {
        ToolProcess process;
        process.setFifoWriter(tool(QStringLiteral("true"), {}), m_fifos.createFifo(QStringLiteral("gone")));
        process.setFifoWriter({}, QString());
        process.setChain({tool(QStringLiteral("true"), {})});
        QCOMPARE(process.processCount(), 1);
        const ToolProcess::Outcome outcome = runToEnd(process);
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.processIndex, 0);
    }
};

QTEST_GUILESS_MAIN(TestToolProcessFifo)
#include "tst_toolprocessfifo.moc"
