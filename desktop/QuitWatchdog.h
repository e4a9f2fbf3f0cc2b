#pragma once

#include <chrono>
#include <mutex>

// Ends the process a set time after quitting began, should the orderly way
// (markers and settings written, playback stopped) not have finished by then:
// quit always quits, whatever a media pipeline does.
class QuitWatchdog {
public:
    // The exit code of a process the watchdog ended.
    static constexpr int kExitCode = 1;

    explicit QuitWatchdog(std::chrono::milliseconds limit) : m_limit(limit) {}
    // Starts the count; later calls change nothing. Any thread.
    void arm();

private:
    const std::chrono::milliseconds m_limit;
    std::once_flag m_armed;
};
