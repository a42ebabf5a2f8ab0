#include "TEditButton.h"

#include <QEvent>
#include <QPainter>

namespace {
// Room around the image, so that the pointer finds the button a little beyond its picture.
constexpr int Padding = 2;
} // namespace

TEditButton::TEditButton(QWidget* parent) : QToolButton(parent) {
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TEditButton::SetImages(const QPixmap& Normal, const QPixmap& Hot, const QPixmap& Pressed) {
    FNormal = Normal;
    FHot = Hot;
    FPressed = Pressed;
    updateGeometry();
    update();
}

const QPixmap& TEditButton::Image() const {
    if (isDown())
        return FPressed;
    return FPointerOver ? FHot : FNormal;
}

QSize TEditButton::sizeHint() const {
    const QSize image = FNormal.deviceIndependentSize().toSize();
    return image + QSize(2 * Padding, 2 * Padding);
}

bool TEditButton::event(QEvent* e) {
    // Enter and Leave arrive whether or not the style tracks hovering, so the hot image does not
    // depend on the style in use.
    switch (e->type()) {
    case QEvent::Enter:
        FPointerOver = true;
        update();
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        FPointerOver = false;
        update();
        break;
    default: break;
    }
    return QToolButton::event(e);
}

void TEditButton::paintEvent(QPaintEvent*) {
    const QPixmap& image = Image();
    const QSize size = image.deviceIndependentSize().toSize();
    QPainter painter(this);
    painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), image);
}
