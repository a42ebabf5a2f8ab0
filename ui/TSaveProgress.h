#pragma once

#include "TCopyProgress.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>

class QWidget;

// The progress of one Save As, for the copy loop that runs it on the window's thread. A save that
// takes longer than the delay shows a window-modal dialog owned by the window: the entry's file
// name, the bytes written out of the entry's size as a bar and as sizes a person reads, and a
// Cancel button. Between buffers, at most every EventInterval, the loop lets Qt handle what is
// pending, so that the window repaints and answers the desktop; until the dialog shows, input is
// left waiting, and once it shows, the dialog takes it. Cancel, Escape or closing the dialog (also
// by the application ending) stops the copy at the next buffer with EAbort. The dialog goes when
// this object does.
class TSaveProgress final : public TCopyProgress {
public:
    static constexpr std::chrono::milliseconds ShowAfter{500};
    static constexpr std::chrono::milliseconds EventInterval{25};

    TSaveProgress(QWidget* owner, QString fileName, std::uint64_t total,
                  std::chrono::milliseconds showAfter = ShowAfter);
    ~TSaveProgress();
    TSaveProgress(const TSaveProgress&) = delete;
    TSaveProgress& operator=(const TSaveProgress&) = delete;

    // Throws EAbort once the save is cancelled.
    void Written(std::size_t bytes) override;

    // Stops the save at its next buffer, as Cancel does.
    void Cancel() noexcept { FCancelled = true; }

private:
    void ShowDialog();
    void ShowWritten();

    QWidget* FOwner;
    QString FFileName;
    std::uint64_t FTotal;
    std::uint64_t FWritten = 0;
    std::chrono::milliseconds FShowAfter;
    QElapsedTimer FStarted;
    std::chrono::nanoseconds FEventsLast{0};
    std::unique_ptr<QProgressDialog> FDialog;
    bool FCancelled = false;
};
