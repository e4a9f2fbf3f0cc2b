#pragma once

#include <functional>
#include <thread>

#include <QObject>

// Turns the system's requests to end the program (SIGTERM, SIGHUP, SIGINT: a
// logout, a shutdown, Ctrl+C in a terminal) into a signal on the GUI thread, so
// the program can run its ordinary close sequence. A thread of its own reads
// them, so that a request is noticed even while the GUI thread is busy. One
// instance per process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // `onArrival` runs on the reading thread as each request arrives, before the
    // GUI thread hears of it (to start a quit watchdog, say).
    explicit TerminationSignals(std::function<void()> onArrival = {}, QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void read();

    std::function<void()> m_onArrival;
    std::thread m_reader;
};
