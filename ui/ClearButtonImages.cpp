/*
 * Paints a grey disc with a cross on a transparent pixmap, once for each cross colour, at the size
 * the image list reports.
 */
#include "ClearButtonImages.h"

#include "TImageList.h"

#include <QPainter>

namespace {

QPixmap ClearImage(int width, int height, const QColor& cross) {
    QPixmap image(width, height);
    // A new pixmap's pixels are undefined, so the corners outside the disc need clearing first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xC8, 0xC8, 0xC8));
    painter.drawEllipse(QRectF(1, 1, width - 2, height - 2));
    painter.setPen(QPen(cross, 1.6, Qt::SolidLine, Qt::RoundCap));
    // At width 16 the inset is 5.28, so strokes span 5.28 to 10.72.
    const qreal inset = width * 0.33;
    painter.drawLine(QPointF(inset, inset), QPointF(width - inset, height - inset));
    painter.drawLine(QPointF(width - inset, inset), QPointF(inset, height - inset));
    return image;
}

} // namespace

void AddClearButtonImages(TImageList& Images) {
    Images.Add(ClearImage(Images.Width(), Images.Height(), QColor(0x50, 0x50, 0x50)));
    Images.Add(ClearImage(Images.Width(), Images.Height(), Qt::white));
}
