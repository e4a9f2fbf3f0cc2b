/*
 * Carries SIGTERM, SIGHUP and SIGINT out of a signal handler through a process-wide socket pair.
 * The handler writes the signal number as one byte; a reader thread blocks on the other end, runs
 * the callback, then queues the Qt signal to the object's thread. Teardown undoes the setup:
 * handlers first, then the thread, then the descriptors.
 */
#include "desktop/TerminationSignals.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

#include <QMetaObject>

namespace {

// The handler may only write to a descriptor; the reading thread reads it. A
// zero byte tells that thread to end.
int signalPipe[2] = {-1, -1};

void onSignal(int signalNumber) {
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
}

constexpr int kHandled[] = {SIGTERM, SIGHUP, SIGINT};

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onArrival, QObject *parent)
    : QObject(parent), m_onArrival(std::move(onArrival)) {
    // On failure no handler is installed, so the signals keep the effect they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    m_reader = std::thread([this] { read(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kHandled)
        ::sigaction(s, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // Default handling comes back before the descriptors close, so later signals no longer reach
    // onSignal.
    for (int s : kHandled)
        ::signal(s, SIG_DFL);
    if (m_reader.joinable()) {
        const unsigned char stop = 0;
        [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &stop, 1);
        m_reader.join();
    }
    for (int &fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::read() {
    unsigned char byte = 0;
    while (::read(signalPipe[1], &byte, 1) == 1 && byte != 0) {
        if (m_onArrival)
            m_onArrival();
        // A copy, since the next read may overwrite byte before the queued call runs.
        const int number = byte;
        QMetaObject::invokeMethod(
            this, [this, number] { emit terminationRequested(number); }, Qt::QueuedConnection);
    }
}
