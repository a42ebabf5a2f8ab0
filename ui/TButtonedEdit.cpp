#include "TButtonedEdit.h"

#include "TImageList.h"

#include <QAction>
#include <QEvent>
#include <QToolButton>

TButtonedEdit::TButtonedEdit(QWidget* parent) : QLineEdit(parent) {
    FAction = addAction(QIcon(), TrailingPosition);
    FAction->setText(tr("Clear"));
    connect(FAction, &QAction::triggered, this, &TButtonedEdit::RightButtonClick);
    for (QToolButton* button : findChildren<QToolButton*>())
        if (button->defaultAction() == FAction)
            FButton = button;
    if (FButton)
        FButton->installEventFilter(this);
}

void TButtonedEdit::SetImages(const TImageList* Images, int ImageIndex, int HotImageIndex, int PressedImageIndex) {
    FNormal = Images->Image(ImageIndex);
    FHot = Images->Image(HotImageIndex);
    FPressed = Images->Image(PressedImageIndex);
    ShowImage(FHotShown);
}

bool TButtonedEdit::RightButtonVisible() const {
    return FAction->isVisible();
}

void TButtonedEdit::SetRightButtonVisible(bool Visible) {
    FAction->setVisible(Visible);
}

QPixmap TButtonedEdit::RightButtonImage() const {
    const bool down = FButton && FButton->isDown();
    return FAction->icon().pixmap(FNormal.size(), down ? QIcon::Active : QIcon::Normal);
}

void TButtonedEdit::ShowImage(bool Hot) {
    FHotShown = Hot;
    QIcon icon;
    icon.addPixmap(Hot ? FHot : FNormal, QIcon::Normal);
    icon.addPixmap(FPressed, QIcon::Active); // the button draws its Active image while held down
    FAction->setIcon(icon);
}

bool TButtonedEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FButton) {
        if (event->type() == QEvent::Enter)
            ShowImage(true);
        else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            ShowImage(false);
    }
    return QLineEdit::eventFilter(watched, event);
}
