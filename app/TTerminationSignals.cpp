#include "TTerminationSignals.h"

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Terminating[] = {SIGTERM, SIGINT, SIGHUP};

// Where the handler writes. A handler can be given nothing but the signal's number, so the pipe's
// end is the one thing of the program that lives outside an object; -1 while no pipe stands.
volatile sig_atomic_t HandlerWriteEnd = -1;

extern "C" void WriteToPipe(int) {
    const int saved = errno;
    const char byte = 0;
    if (const int end = HandlerWriteEnd; end >= 0)
        (void)!::write(end, &byte, 1); // the pipe full: a byte waits already, and one is enough
    errno = saved;
}

void Catch(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : Terminating)
        ::sigaction(signal, &action, nullptr);
}

extern "C" void Discard(int) {}

} // namespace

TTerminationSignals::TTerminationSignals() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // nothing could read them: they keep their default action, and end the program
    FReadEnd = ends[0];
    FWriteEnd = ends[1];
    HandlerWriteEnd = FWriteEnd;
    Catch(WriteToPipe);
}

TTerminationSignals::~TTerminationSignals() {
    FNotifier.reset();
    if (FWriteEnd < 0)
        return;
    Catch(Discard); // see the class's comment
    HandlerWriteEnd = -1;
    ::close(FWriteEnd);
    ::close(FReadEnd);
}

void TTerminationSignals::QuitOn(QCoreApplication& application) {
    if (FReadEnd < 0)
        return;
    FNotifier = std::make_unique<QSocketNotifier>(FReadEnd, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, &application, [this, &application] {
        char bytes[64];
        while (::read(FReadEnd, bytes, sizeof bytes) > 0) {
        }
        application.quit();
    });
}
