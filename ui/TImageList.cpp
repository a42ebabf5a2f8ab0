/*
 * Stores pixmaps at one fixed size, numbered from 0 in the order added.
 */
#include "TImageList.h"

#include "Errors.h"

TImageList::TImageList(int Width, int Height, QObject* parent) : QObject(parent), FWidth(Width), FHeight(Height) {}

int TImageList::Add(const QPixmap& Image) {
    // A 32x16 image put in a 16x16 list is squeezed, not cropped.
    FImages.push_back(Image.size() == QSize(FWidth, FHeight)
                          ? Image
                          : Image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return Count() - 1;
}

// The reference holds until the next Add, which may move the stored pixmaps.
const QPixmap& TImageList::Image(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EArgumentOutOfRange();
    return FImages[static_cast<std::size_t>(Index)];
}
