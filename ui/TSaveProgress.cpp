#include "TSaveProgress.h"

#include "Errors.h"
#include "Messages.h"

#include <QCoreApplication>
#include <QLocale>
#include <QWidget>

namespace {

QString Text(std::string_view message) {
    return QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
}

// The bar counts in thousandths, since an entry's size does not fit its int.
constexpr int BarSteps = 1000;

} // namespace

TSaveProgress::TSaveProgress(QWidget* owner, QString fileName, std::uint64_t total, std::chrono::milliseconds showAfter)
    : FOwner(owner), FFileName(std::move(fileName)), FTotal(total), FShowAfter(showAfter) {
    FStarted.start();
}

TSaveProgress::~TSaveProgress() = default;

void TSaveProgress::Written(std::size_t bytes) {
    FWritten += bytes;
    const std::chrono::nanoseconds now{FStarted.nsecsElapsed()};
    if (now - FEventsLast < EventInterval)
        return;
    FEventsLast = now;
    if (!FDialog && now >= FShowAfter)
        ShowDialog();
    if (FDialog)
        ShowWritten();
    // Input waits while no dialog is up to take it: the window itself must not change under the
    // save. Repaints, the desktop's pings, timers and the end of a session come through.
    QCoreApplication::processEvents(FDialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (FCancelled)
        throw EAbort();
}

void TSaveProgress::ShowDialog() {
    FDialog = std::make_unique<QProgressDialog>(FOwner);
    FDialog->setObjectName("SaveProgress");
    FDialog->setWindowTitle(Text(Messages::SaveProgressTitle));
    FDialog->setCancelButtonText(Text(Messages::CancelButton));
    FDialog->setWindowModality(Qt::WindowModal);
    FDialog->setAutoClose(false);
    FDialog->setAutoReset(false);
    FDialog->setMinimumDuration(0);
    FDialog->setRange(0, BarSteps);
    // Cancel and Escape cancel; so does closing the dialog, by the desktop or by the application
    // ending (the dialog is told it is closing, and says it was cancelled).
    QObject::connect(FDialog.get(), &QProgressDialog::canceled, FDialog.get(), [this] { FCancelled = true; });
    QObject::connect(FDialog.get(), &QDialog::rejected, FDialog.get(), [this] { FCancelled = true; });
    ShowWritten();
    FDialog->show();
}

void TSaveProgress::ShowWritten() {
    const QLocale locale;
    const QString amount = Text(Messages::WrittenOfTotal)
                               .arg(locale.formattedDataSize(static_cast<qint64>(FWritten)),
                                    locale.formattedDataSize(static_cast<qint64>(FTotal)));
    FDialog->setLabelText(FFileName + u'\n' + amount);
    FDialog->setValue(FTotal == 0 ? BarSteps : static_cast<int>(FWritten * BarSteps / FTotal));
}
