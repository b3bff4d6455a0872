#include "core/process/ProgramEnd.h"

#include "core/process/ToolProcess.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

// g++ and clang say in different ways that AddressSanitizer is on.
#if defined(__SANITIZE_ADDRESS__)
#define VIDRAX_CHECKS_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIDRAX_CHECKS_LEAKS 1
#endif
#endif

namespace {

// Beyond the tools' own grace period (terminate, then kill), the time the
// kernel may take to hand back the killed children.
constexpr int reapAllowanceMs = 2000;

} // namespace

ProgramEnd *ProgramEnd::instance()
{
    static QPointer<ProgramEnd> end;
    if (!end)
        end = new ProgramEnd(QCoreApplication::instance());
    return end;
}

ProgramEnd::ProgramEnd(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("ProgramEnd"));
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &ProgramEnd::finish);
    connect(ToolProcessRegistry::instance(), &ToolProcessRegistry::allReaped, this, [this] {
        // One more turn of the event loop: the jobs hear of their tools' end.
        if (m_stage == Stage::Stopping)
            QTimer::singleShot(0, this, &ProgramEnd::finish);
    });
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &ProgramEnd::loopEnded);
}

void ProgramEnd::setQueue(QObject *holder, std::function<void()> stop, std::function<void()> save)
{
    m_holder = holder;
    m_stopQueue = std::move(stop);
    m_saveQueue = std::move(save);
    m_deadline.stop();
    m_stage = Stage::Running;
    m_exitCode = 0;
}

void ProgramEnd::setLastSteps(std::function<void()> finishWrites, std::function<void()> letGo)
{
    m_finishWrites = std::move(finishWrites);
    m_letGo = std::move(letGo);
}

void ProgramEnd::endProcess(int exitCode, bool takeApart)
{
#if defined(VIDRAX_CHECKS_LEAKS)
    takeApart = true;
#endif
    if (!takeApart && ToolProcessRegistry::instance()->isAllReaped()) {
        // Work handed to other threads ends first: only the taking apart
        // is left out.
        QThreadPool::globalInstance()->waitForDone();
        if (m_finishWrites)
            m_finishWrites();
        if (m_letGo)
            m_letGo();
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    // A queue written in the background is not cut off by the end, and
    // lands while the settings folder is still this program's.
    if (m_finishWrites)
        m_finishWrites();
}

void ProgramEnd::request(int exitCode)
{
    if (m_stage == Stage::Ended)
        return;
    if (m_stage == Stage::Stopping) {
        if (exitCode != 0)
            m_exitCode = exitCode;
        return;
    }
    m_exitCode = exitCode;
    m_stage = Stage::Stopping;
    emit requested();
    // The queue's jobs first, so that they are kept as waiting ones rather
    // than failed by their tools' end.
    if (m_holder && m_stopQueue)
        m_stopQueue();
    if (ToolProcessRegistry::instance()->isAllReaped()) {
        finish();
        return;
    }
    // Nothing the tools write lands after the queue is saved, and the jobs'
    // handlers clean up behind them first.
    m_deadline.start(ToolProcess::defaultStopGraceMs + reapAllowanceMs);
    ToolProcess::stopAll();
}

void ProgramEnd::hurry()
{
    if (m_stage == Stage::Stopping)
        finish();
}

void ProgramEnd::finish()
{
    if (m_stage != Stage::Stopping)
        return;
    m_deadline.stop();
    m_stage = Stage::Ended;
    saveQueue();
    emit ended(m_exitCode);
}

void ProgramEnd::saveQueue()
{
    if (m_holder && m_saveQueue)
        m_saveQueue();
}

void ProgramEnd::loopEnded()
{
    if (m_stage != Stage::Ended)
        saveQueue();
    m_deadline.stop();
    m_stage = Stage::Running;
    m_exitCode = 0;
}
