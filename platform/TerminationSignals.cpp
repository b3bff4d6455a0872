#include "platform/TerminationSignals.h"

#include "platform/PlatformLog.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr int watchedSignals[] = {SIGTERM, SIGINT, SIGHUP};

int signalSockets[2] = {-1, -1};
std::atomic<bool> watcherExists{false};
std::atomic<bool> pendingSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set inside a signal handler");
pid_t watchingProcess = 0;

void onTerminationSignal(int signalNumber)
{
    // A child forked to start a tool keeps this handler until its exec; a
    // signal it gets in between must end the child, not reach the program's
    // event loop through the shared socket.
    if (::getpid() != watchingProcess) {
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        return;
    }
    const int savedErrno = errno;
    pendingSignal = true;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full socket means a signal is already pending; dropping this one is fine.
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignalWatcher::TerminationSignalWatcher(QObject *parent)
    : QObject(parent)
{
    bool expected = false;
    if (!watcherExists.compare_exchange_strong(expected, true)) {
        qCWarning(lcPlatform) << "A termination signal watcher already exists; a second one is not installed.";
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0) {
        qCWarning(lcPlatform) << "Termination signals can't be watched: socketpair failed.";
        watcherExists = false;
        return;
    }
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignalWatcher::readSignal);

    watchingProcess = ::getpid();
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : watchedSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignalWatcher::~TerminationSignalWatcher()
{
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : watchedSignals)
        ::sigaction(signalNumber, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
    pendingSignal = false;
    watcherExists = false;
}

void TerminationSignalWatcher::readSignal()
{
    unsigned char byte = 0;
    while (::read(signalSockets[1], &byte, 1) == 1)
        emit terminationRequested(int(byte));
    // A signal that comes after the last read leaves its byte for the next
    // turn, so it is handed on all the same.
    pendingSignal = false;
}

bool TerminationSignalWatcher::signalPending()
{
    return pendingSignal;
}

} // namespace Platform
