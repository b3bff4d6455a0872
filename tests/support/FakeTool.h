#pragma once

#include "fakes/FakeToolProtocol.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVector>

#include <memory>

// A stand-in for a command-line tool Debian does not ship, for one test:
//
//   FakeTool tool("tsMuxeR", "[match --version]\nout tsMuxeR version 2.6.12\n[default]\nexit 1\n");
//   VERIFY_FAKE_TOOL(tool);
//   process.start(tool.path(), {...});
//   ...
//   QCOMPARE(tool.invocations().at(0).arguments, expected);
//
// The fake is the faketool program (tests/fakes/faketool.cpp documents the
// scenario format) under the tool's name, hard-linked or copied into a private
// temporary folder, or into a folder the test owns so that several fakes sit
// side by side. Everything it created is removed on destruction.
class FakeTool
{
public:
    struct Invocation
    {
        QString program; // argv[0] as the fake received it
        QStringList arguments;
        QString workingDirectory;
    };

    FakeTool(const QString &toolName, const QString &scenario);
    // toolName may hold subfolders ("tsMuxeR/tsMuxeR"); they are created.
    FakeTool(const QString &toolName, const QString &scenario, const QString &folder);
    ~FakeTool();
    FakeTool(const FakeTool &) = delete;
    FakeTool &operator=(const FakeTool &) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    QString path() const { return m_path; }
    QString folder() const { return m_folder; }
    QString scenarioPath() const;
    QString argvLogPath() const;

    // Replaces the scenario for the following runs.
    bool setScenario(const QString &scenario);

    // Every run so far, oldest first (also runs that crashed or hung).
    QVector<Invocation> invocations() const;
    void clearInvocations();

    // The faketool program: VIDRAX_FAKE_TOOL, else "faketool" beside the test
    // executable. Empty when neither exists.
    static QString binaryPath();
    // The process id a scenario's "spawn <pidFile>" wrote; 0 until the
    // child has written it whole.
    static qint64 spawnedProcess(const QString &pidFile);
    // What a scenario's "stdin <path>" kept: the file, or where the fake was
    // confined elsewhere, what it put in the journal for it.
    static QByteArray keptStdin(const QString &path);
    // The notes in the journal ("note" directives, wrapper scripts), oldest
    // first, with when each was made (milliseconds since the epoch).
    struct Note
    {
        qint64 atMs = 0;
        QString text;
    };
    static QVector<Note> notes();
    // The descriptor of the journal, which a wrapper script of a test writes
    // its notes to.
    static int journalDescriptor();

    static constexpr int scenarioErrorExitCode = FakeToolProtocol::scenarioErrorExitCode;
    static constexpr int ioErrorExitCode = FakeToolProtocol::ioErrorExitCode;

private:
    void place(const QString &toolName, const QString &scenario);

    std::unique_ptr<QTemporaryDir> m_ownFolder;
    QString m_folder;
    QString m_path;
    QString m_error;
    QStringList m_created; // removed on destruction, deepest first
    qint64 m_journalFrom = 0; // of the process's journal, what is older than this object's runs
};

// Fails the running test function when the fake could not be placed.
#define VERIFY_FAKE_TOOL(tool) QVERIFY2((tool).isValid(), qPrintable((tool).errorString()))
