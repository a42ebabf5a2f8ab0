#include "TButtonedEdit.h"

#include "TEditButton.h"
#include "TImageList.h"

#include <QStyle>

TButtonedEdit::TButtonedEdit(QWidget* parent) : QLineEdit(parent), FButton(new TEditButton(this)) {
    FButton->setObjectName("RightButton");
    connect(FButton, &QToolButton::clicked, this, &TButtonedEdit::RightButtonClick);
    PlaceRightButton();
}

void TButtonedEdit::SetRightButtonName(const QString& name) {
    FButton->setText(name);
    FButton->setAccessibleName(name);
}

void TButtonedEdit::SetImages(const TImageList* Images, int ImageIndex, int HotImageIndex, int PressedImageIndex) {
    FButton->SetImages(Images->Image(ImageIndex), Images->Image(HotImageIndex), Images->Image(PressedImageIndex));
    PlaceRightButton();
}

bool TButtonedEdit::RightButtonVisible() const {
    return !FButton->isHidden();
}

void TButtonedEdit::SetRightButtonVisible(bool Visible) {
    FButton->setVisible(Visible);
    PlaceRightButton();
}

QToolButton* TButtonedEdit::RightButton() const {
    return FButton;
}

QPixmap TButtonedEdit::RightButtonImage() const {
    return FButton->Image();
}

void TButtonedEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceRightButton();
}

// The button sits inside the frame at the right end, and the text stops short of it only while
// it shows, so that a long search text never runs under it.
void TButtonedEdit::PlaceRightButton() {
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int buttonWidth = FButton->sizeHint().width();
    FButton->setGeometry(width() - frame - buttonWidth, frame, buttonWidth, height() - 2 * frame);
    setTextMargins(0, 0, RightButtonVisible() ? buttonWidth : 0, 0);
}
