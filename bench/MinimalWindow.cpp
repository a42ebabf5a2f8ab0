// The start-up baseline: the least a Qt Widgets program does to show an empty window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Minimal window");
    window.resize(635, 376);
    window.show();
    return app.exec();
}
