/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call of the given function from the event loop. The
 * constructor makes a non-blocking pipe and publishes its write end in g_writeFd for the handler.
 * It watches the read end with a socket notifier and then installs the handler. The destructor
 * restores the default actions and clears g_writeFd.
 */
#include "agent/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
std::atomic<int> g_writeFd{-1};

}  // namespace

CTerminationSignals::CTerminationSignals(std::function<void()> onSignal) : m_onSignal(std::move(onSignal))
{
    int fds[2];
    // If the pipe cannot be made, no handler is installed and the signals keep their earlier
    // actions.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_read.Reset(fds[0]);
    m_write.Reset(fds[1]);
    g_writeFd = fds[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_read.Get(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    struct sigaction action = {};
    action.sa_handler = &CTerminationSignals::Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

CTerminationSignals::~CTerminationSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    g_writeFd = -1;
}

void CTerminationSignals::Handler(int)
{
    // errno is saved and restored because write may change it under the interrupted code.
    const int saved = errno;
    if (const int fd = g_writeFd.load(); fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

void CTerminationSignals::OnReadable()
{
    char bytes[16];
    // The pipe is drained until the non-blocking read fails, so several queued signals lead to one
    // callback.
    while (::read(m_read.Get(), bytes, sizeof(bytes)) > 0) {
    }
    if (m_onSignal)
        m_onSignal();
}
