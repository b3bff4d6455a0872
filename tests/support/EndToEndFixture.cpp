/*
 * Checks the needed program and tools once before the first case, then gives each case a fresh
 * folder and, for window cases, a store and presenter that are installed in init() and taken out
 * in cleanup().
 */
#include "support/EndToEndFixture.h"

#include "core/tables/ResourceTables.h"
#include "platform/CredentialStore.h"
#include "support/TestNeeds.h"

#include <QtTest>

EndToEndFixture::EndToEndFixture(const QStringList &tools, Runs runs)
    : m_tools(tools), m_runs(runs)
{
}

EndToEndFixture::~EndToEndFixture() = default;

bool EndToEndFixture::prepare()
{
    if (m_runs == Runs::Window)
        loadResources();
    if (m_runs == Runs::Program && !TestNeeds::program(__FILE__, __LINE__))
        return false;
    return TestNeeds::tools(m_tools, __FILE__, __LINE__);
}

void EndToEndFixture::initTestCase()
{
    prepare();
}

void EndToEndFixture::init()
{
    if (m_runs == Runs::Window) {
        Platform::setCredentialStore(&m_store);
        // The same fixture object serves all cases, so a new value drops what the last case left;
        // boxes is set after it.
        m_presenter = RecordingPresenter();
        m_presenter.boxes = false;
        setPresenter(&m_presenter);
    }
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->errorString()));
}

void EndToEndFixture::cleanup()
{
    if (m_runs == Runs::Window) {
        setPresenter(nullptr);
        Platform::setCredentialStore(nullptr);
    }
    m_folder.reset();
}
