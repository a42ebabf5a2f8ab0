#pragma once

#include <QSocketNotifier>
#include <memory>
#include <signal.h>

class QCoreApplication;

// A desktop ends its session's programs with SIGTERM, a terminal with SIGHUP or SIGINT. The
// program then ends as when its window is closed: the window goes, and the program exits with 0.
// The signals are blocked in every thread and read from a descriptor by the event loop, so that no
// code of the program runs inside a signal handler. Made before Qt starts a thread of its own
// (before the application object), since threads keep the signal mask they start with. The signals
// stay blocked after this is destroyed, to the program's exit: one that comes while the program is
// ending (a session manager repeating itself, a second Ctrl-C) stays pending and goes with the
// process, where unblocking it would have it end the program by its default action.
class TTerminationSignals {
public:
    TTerminationSignals();
    ~TTerminationSignals();
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    // From now on, one of the signals quits application's event loop.
    void QuitOn(QCoreApplication& application);

private:
    int FDescriptor = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
