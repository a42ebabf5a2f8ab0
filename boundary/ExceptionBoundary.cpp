/*
 * Every exception ends at one handler pointer shared by the whole program, or in the log while
 * that is null; the delayed forms queue a copy of the exception_ptr, which keeps the exception
 * alive until the event loop makes the immediate call.
 */
#include "ExceptionBoundary.h"

#include "Messages.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace {

// The one handler of the program's one thread, as the installation in force set it.
IExceptionHandler*& InstalledHandler() noexcept {
    static IExceptionHandler* handler = nullptr;
    return handler;
}

} // namespace

// Installations must end in reverse order: with A then B, ending B puts A back, and ending A puts
// back null.
TExceptionHandlerInstallation::TExceptionHandlerInstallation(IExceptionHandler& handler) noexcept
    : FPrevious(std::exchange(InstalledHandler(), &handler)) {}

TExceptionHandlerInstallation::~TExceptionHandlerInstallation() {
    InstalledHandler() = FPrevious;
}

void DeliverException(std::exception_ptr error) noexcept {
    if (IExceptionHandler* handler = InstalledHandler()) {
        handler->HandleException(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    } catch (...) {
        qWarning("%.*s", static_cast<int>(Messages::UnknownError.size()), Messages::UnknownError.data());
    }
}

void DeliverExceptionLater(std::exception_ptr error) noexcept {
    const auto deliver = [error] { DeliverException(error); };
    QMetaObject::invokeMethod(QCoreApplication::instance(), deliver, Qt::QueuedConnection);
}

void TDeferredFailure::DeliverOnce(std::exception_ptr error) noexcept {
    if (*FPending)
        return;
    *FPending = true;
    // The flag is cleared after the handler returns, not before, so failures raised by events it
    // processes meanwhile queue nothing.
    const auto deliver = [error, pending = FPending] {
        DeliverException(error);
        *pending = false;
    };
    QMetaObject::invokeMethod(QCoreApplication::instance(), deliver, Qt::QueuedConnection);
}
