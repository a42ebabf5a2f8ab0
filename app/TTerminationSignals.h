#pragma once

#include <QSocketNotifier>
#include <memory>

class QCoreApplication;

// A desktop ends its session's programs with SIGTERM, a terminal with SIGHUP or SIGINT. The
// program then ends as when its window is closed: the window goes, and the program exits with 0.
//
// The signals are caught by a handler that does nothing but write a byte to a pipe, and the event
// loop reads the pipe, so that no code of the program runs inside a signal handler. Nothing is
// blocked or ignored: a process the program starts (a session bus, the accessibility bus) begins,
// as every exec does, with those signals at their default action, so a logout's SIGTERM ends it.
// Once this is destroyed, a signal that comes while the program is ending (a session manager
// repeating itself, a second Ctrl-C) is caught and discarded, where the default action would end
// the program with the signal instead of its own exit status.
class TTerminationSignals {
public:
    TTerminationSignals();
    ~TTerminationSignals();
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    // From now on, one of the signals (also one that came before) quits application's event loop.
    void QuitOn(QCoreApplication& application);

private:
    int FReadEnd = -1;
    int FWriteEnd = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
