#pragma once

#include <QLineEdit>

class QAction;
class QToolButton;
class TImageList;

// A line edit with a button at its right end showing images from an image list: the normal image,
// a hot one while the pointer is over the button, and a pressed one while it is held down.
class TButtonedEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TButtonedEdit(QWidget* parent = nullptr);

    void SetImages(const TImageList* Images, int ImageIndex, int HotImageIndex, int PressedImageIndex);

    bool RightButtonVisible() const;
    void SetRightButtonVisible(bool Visible);

    // The button as a widget, for what the user points at and clicks.
    QToolButton* RightButton() const { return FButton; }
    // The image the button shows now.
    QPixmap RightButtonImage() const;

signals:
    void RightButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowImage(bool Hot);

    QAction* FAction;
    QToolButton* FButton = nullptr;
    QPixmap FNormal;
    QPixmap FHot;
    QPixmap FPressed;
    bool FHotShown = false;
};
