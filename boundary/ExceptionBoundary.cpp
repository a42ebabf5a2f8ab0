#include "ExceptionBoundary.h"

#include <QCoreApplication>
#include <QtGlobal>

void DeliverException(std::exception_ptr error) noexcept {
    if (auto* handler = dynamic_cast<IExceptionHandler*>(QCoreApplication::instance())) {
        handler->HandleException(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    } catch (...) {
        qWarning("unknown exception");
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
    const auto deliver = [error, pending = FPending] {
        DeliverException(error);
        *pending = false;
    };
    QMetaObject::invokeMethod(QCoreApplication::instance(), deliver, Qt::QueuedConnection);
}
