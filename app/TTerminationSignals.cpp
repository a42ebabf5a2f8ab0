#include "TTerminationSignals.h"

#include <QCoreApplication>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t TerminationSignals() {
    sigset_t terminating;
    sigemptyset(&terminating);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&terminating, signal);
    return terminating;
}

} // namespace

TTerminationSignals::TTerminationSignals() {
    const sigset_t terminating = TerminationSignals();
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &terminating, &previousMask);
    FDescriptor = ::signalfd(-1, &terminating, SFD_CLOEXEC | SFD_NONBLOCK);
    if (FDescriptor < 0) // nothing could read them: they keep their default action, and end the program
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}

// The signals stay blocked: see the class's comment.
TTerminationSignals::~TTerminationSignals() {
    FNotifier.reset();
    if (FDescriptor >= 0)
        ::close(FDescriptor);
}

void TTerminationSignals::QuitOn(QCoreApplication& application) {
    if (FDescriptor < 0)
        return;
    FNotifier = std::make_unique<QSocketNotifier>(FDescriptor, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, &application, [this, &application] {
        signalfd_siginfo received;
        while (::read(FDescriptor, &received, sizeof received) == static_cast<ssize_t>(sizeof received)) {
        }
        application.quit();
    });
}
