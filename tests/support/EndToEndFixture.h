#pragma once

#include "core/gui/Presenter.h"
#include "platform/MemoryCredentialStore.h"
#include "support/TestNeeds.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The set-up every end-to-end test shares, so that a test class holds its
// cases only. Its class derives from this one and names in its constructor
// the tools its cases run and what they drive:
//
//     TestConversions() : EndToEndFixture({"ffmpeg", "mkvmerge"}) {}
//
// Before the first case every need is checked: a missing tool, or the
// missing program where the cases start it, fails the test and names it (see
// TestNeeds.h). Each case gets a fresh temporary folder. Cases that build a
// main window in this process find the resources loaded, and get an
// in-memory credential store and a recording presenter that plays a run
// without a display, installed for the case.
//
// A case that needs more than the others names it with REQUIRE_TOOLS.
//
// A class with set-up of its own declares its own initTestCase, init or
// cleanup slot and calls the fixture's first; prepare() answers whether the
// needs were met:
//
//     void initTestCase() { if (!prepare()) return; ... }
class EndToEndFixture : public QObject
{
    Q_OBJECT

public:
    // What the cases drive: the Vidrax program of this build folder; a main
    // window each case builds in this process; or what the test sets up
    // itself (it installs its own presenter and store where it needs them).
    enum class Runs { Program, Window, OwnSetUp };

protected:
    explicit EndToEndFixture(const QStringList &tools, Runs runs = Runs::Program);
    ~EndToEndFixture() override;

    // Checks the needs (and loads the resources for a window); false when one is missing
    // (the test function then failed, or skipped where allowed).
    bool prepare();

    // The case's own folder, made in init() and removed after the case.
    QTemporaryDir &folder() { return *m_folder; }
    QString folderPath(const QString &name) const { return m_folder->filePath(name); }

    Platform::MemoryCredentialStore m_store;
    RecordingPresenter m_presenter;

protected slots:
    void initTestCase();
    void init();
    void cleanup();

private:
    QStringList m_tools;
    Runs m_runs;
    std::unique_ptr<QTemporaryDir> m_folder;
};
