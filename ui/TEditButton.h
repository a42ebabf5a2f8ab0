#pragma once

#include <QPixmap>
#include <QToolButton>

// A flat button that draws nothing but one of three images: the normal one, a hot one while the
// pointer is over it, and a pressed one while it is held down. Being a tool button, a screen
// reader finds it as a push button under its accessible name.
class TEditButton : public QToolButton {
public:
    explicit TEditButton(QWidget* parent);

    void SetImages(const QPixmap& Normal, const QPixmap& Hot, const QPixmap& Pressed);
    // The image the button draws now.
    const QPixmap& Image() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap FNormal;
    QPixmap FHot;
    QPixmap FPressed;
    bool FPointerOver = false;
};
