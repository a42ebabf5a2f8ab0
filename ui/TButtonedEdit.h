#pragma once

#include <QLineEdit>

class QToolButton;
class TEditButton;
class TImageList;

// A line edit with a button at its right end showing images from an image list: the normal image,
// a hot one while the pointer is over the button, and a pressed one while it is held down.
class TButtonedEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TButtonedEdit(QWidget* parent = nullptr);

    // What the right button is called, for a screen reader (it shows only its image).
    void SetRightButtonName(const QString& name);
    void SetImages(const TImageList* Images, int ImageIndex, int HotImageIndex, int PressedImageIndex);

    bool RightButtonVisible() const;
    void SetRightButtonVisible(bool Visible);

    // The button as a widget, for what the user points at and clicks.
    QToolButton* RightButton() const;
    // The image the button shows now.
    QPixmap RightButtonImage() const;

signals:
    void RightButtonClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceRightButton();

    TEditButton* FButton;
};
