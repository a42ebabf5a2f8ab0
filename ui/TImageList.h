#pragma once

#include <QObject>
#include <QPixmap>
#include <vector>

// A numbered set of small images of one size, shared by the controls that show them.
class TImageList : public QObject {
    Q_OBJECT

public:
    TImageList(int Width, int Height, QObject* parent);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return static_cast<int>(FImages.size()); }
    // Adds an image (scaled to the list's size when it is not) and returns its number.
    int Add(const QPixmap& Image);
    const QPixmap& Image(int Index) const;

private:
    int FWidth;
    int FHeight;
    std::vector<QPixmap> FImages;
};
