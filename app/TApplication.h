#pragma once

#include "ExceptionBoundary.h"

#include <QApplication>

// The application object: Qt's, plus the one place where the program's failures are shown. Every
// exception handed to it is shown in a modal error box, after which the program goes on; an
// EAbort shows nothing.
class TApplication : public QApplication, public IExceptionHandler {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    void HandleException(std::exception_ptr error) noexcept override;

    // The error box's title: the executable's file name without its folder, cut before its first
    // full stop, every character after the first lowered.
    QString Title() const;

    // The error box's text: the message, with a full stop added when its last character comes
    // after the full stop in code order.
    static QString BoxText(const QString& message);

    void ShowException(const QString& message);

private:
    TExceptionHandlerInstallation FHandlerInstallation{*this};
};
