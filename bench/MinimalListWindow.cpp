// A second start-up baseline: the same standard widgets as the program's window (a table view
// with four headed columns, a label, a line edit) and nothing of the program, to tell the
// widgets' own cost from the program's.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Minimal list window");
    window.resize(635, 376);
    auto* layout = new QVBoxLayout(&window);
    auto* view = new QTableView;
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels({"FileName", "Offset", "CompressedSize", "OriginalSize"});
    view->setModel(&model);
    layout->addWidget(view);
    layout->addWidget(new QLabel("Search:"));
    layout->addWidget(new QLineEdit);
    window.show();
    return app.exec();
}
