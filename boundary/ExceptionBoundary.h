#pragma once

#include <exception>
#include <memory>
#include <utility>

// Qt does not allow exceptions to unwind through its frames, so every place where Qt calls into the
// program's code (event handlers, event filters, model requests) runs that code through Guarded().
// An exception that escapes is handed to the handler installed at start-up (the application
// object), which is the one place that shows it to the user.

class IExceptionHandler {
public:
    virtual void HandleException(std::exception_ptr error) noexcept = 0;

protected:
    ~IExceptionHandler() = default;
};

// Makes handler the one that every exception reaching the boundary goes to, while this object
// lives; the handler installed before comes back when it ends. The application object makes one
// as it starts.
class TExceptionHandlerInstallation {
public:
    explicit TExceptionHandlerInstallation(IExceptionHandler& handler) noexcept;
    ~TExceptionHandlerInstallation();
    TExceptionHandlerInstallation(const TExceptionHandlerInstallation&) = delete;
    TExceptionHandlerInstallation& operator=(const TExceptionHandlerInstallation&) = delete;

private:
    IExceptionHandler* FPrevious;
};

// Hands the exception to the installed handler; without one (a tool with no window) its message
// goes to the log.
void DeliverException(std::exception_ptr error) noexcept;

// The same, from the event loop once the current event is finished: for code that must not hold
// what it is handling (a drop, a paint) while the error box is up.
void DeliverExceptionLater(std::exception_ptr error) noexcept;

// Runs code, and hands an exception that escapes it to the application at once.
template <class F>
void Guarded(F&& code) noexcept {
    try {
        std::forward<F>(code)();
    } catch (...) {
        DeliverException(std::current_exception());
    }
}

// Runs code, and gives an exception that escapes it to hand. Returns whether code ran to its end.
template <class F, class H>
bool RunHandingFailure(F&& code, H&& hand) noexcept {
    try {
        std::forward<F>(code)();
        return true;
    } catch (...) {
        std::forward<H>(hand)(std::current_exception());
        return false;
    }
}

// Runs code now, and hands an exception that escapes it to the application once the current
// event is finished: for code that runs inside something it must not hold while the error box is
// up (a drop, a paint). Returns whether code ran to its end.
template <class F>
bool GuardedLater(F&& code) noexcept {
    return RunHandingFailure(std::forward<F>(code), DeliverExceptionLater);
}

// For code that runs many times inside something it must not hold while the error box is up: a
// paint asks for every row it shows, and a row that fails fails each time. Runs code now; the
// first failure is handed to the application once the current event is finished, and further
// failures are dropped while that one waits or is shown, since they would only repeat it.
class TDeferredFailure {
public:
    // Returns whether code ran to its end.
    template <class F>
    bool Run(F&& code) noexcept {
        return RunHandingFailure(std::forward<F>(code), [this](std::exception_ptr error) { DeliverOnce(error); });
    }

private:
    void DeliverOnce(std::exception_ptr error) noexcept;

    // Shared with the queued delivery, which may outlive this object.
    std::shared_ptr<bool> FPending = std::make_shared<bool>(false);
};
