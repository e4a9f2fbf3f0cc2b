#include "desktop/QuitWatchdog.h"

#include <cstdio>
#include <thread>
#include <unistd.h>

void QuitWatchdog::arm() {
    std::call_once(m_armed, [limit = m_limit] {
        // Detached: a process that ends in time takes the thread with it.
        std::thread([limit] {
            std::this_thread::sleep_for(limit);
            static const char message[] = "qimsplayer: did not close in time; ended\n";
            [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, message, sizeof message - 1);
            ::_exit(kExitCode);
        }).detach();
    });
}
