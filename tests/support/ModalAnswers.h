#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

// What an error box showed.
struct ShownBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
};

// What the save dialog offered, and what the test answers it with.
struct SaveDialogVisit {
    QString SuggestedName; // the file name preset in the dialog's name box
    QString Folder;        // the folder it opened in
    QStringList NameFilters;
    bool ConfirmsOverwrite = false;
    bool NativeAllowed = true; // the desktop's own dialog is used where the desktop has one
    bool Modal = false;
    QWidget* Owner = nullptr;
    QList<QUrl> Sidebar; // the places in Qt's own dialog's sidebar
};

struct Answered {
    std::vector<ShownBox> Boxes;
    std::vector<SaveDialogVisit> Dialogs;
};

// Answers the save dialog with the name it suggests, in the folder it opened in.
inline const QString AsSuggested = QStringLiteral("\x01as suggested");

// Runs code while answering every modal window it raises the way a user would: error boxes with
// OK, the save dialog by typing saveTo in its name box (AsSuggested: leaving the name as it is;
// empty: Cancel). Returns what each showed.
inline Answered AnswerModals(const std::function<void()>& code, const QString& saveTo = {}) {
    Answered answered;
    QPointer<QFileDialog> answeredDialog; // answered, and closing once the event loop comes round
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answered.Boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
            // An error box has OK; the dialog's own question (replace the file?) is answered yes.
            QAbstractButton* answer =
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->button(QMessageBox::Yes);
            if (answer)
                answer->click();
            else
                box->reject();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal);
                   dialog && dialog->objectName() == "sd" && dialog != answeredDialog) {
            answeredDialog = dialog;
            // Qt's own name for the dialog's file name box.
            auto* nameBox = dialog->findChild<QLineEdit*>("fileNameEdit");
            answered.Dialogs.push_back({nameBox ? nameBox->text() : QString("(no name box)"),
                                        dialog->directory().absolutePath(), dialog->nameFilters(),
                                        !dialog->testOption(QFileDialog::DontConfirmOverwrite),
                                        !dialog->testOption(QFileDialog::DontUseNativeDialog), dialog->isModal(),
                                        dialog->parentWidget(), dialog->sidebarUrls()});
            // Queued: accepting may raise the dialog's own question, which this timer must be
            // free to answer.
            if (saveTo.isEmpty()) {
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            } else {
                // Typed as a person types a whole path: the dialog does not move to its folder.
                if (saveTo != AsSuggested && nameBox)
                    nameBox->setText(saveTo);
                else if (saveTo != AsSuggested)
                    dialog->selectFile(saveTo);
                QMetaObject::invokeMethod(
                    dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); }, Qt::QueuedConnection);
            }
        }
    });
    timer.start();
    code();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    return answered;
}
