#pragma once

#include "ExceptionBoundary.h"

#include <QApplication>
#include <QStringList>

// An application whose error handler records messages instead of showing a box, for tests of
// components that hand their exceptions to the application.
class RecordingApplication : public QApplication, public IExceptionHandler {
public:
    RecordingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    void HandleException(std::exception_ptr error) noexcept override {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            FErrors << QString::fromUtf8(e.what());
        } catch (...) {
            FErrors << "unknown";
        }
    }

    QStringList TakeErrors() { return std::exchange(FErrors, {}); }

    static RecordingApplication& Instance() { return *static_cast<RecordingApplication*>(qApp); }

private:
    QStringList FErrors;
    TExceptionHandlerInstallation FHandlerInstallation{*this};
};
