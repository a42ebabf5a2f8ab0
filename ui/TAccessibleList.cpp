#include "TAccessibleList.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

#include <algorithm>

namespace {

// One cell of the list as a client sees it, or a header: a column's (row -1) or a row's (column
// -1, hidden, as the list's row headers are): its text, where it is, whether it is selected or has
// the focus. It holds only its place; the text is asked of the model each time.
class TAccessibleCell final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    TAccessibleCell(QTableView* view, int row, int column) : FView(view), FRow(row), FColumn(column) {}

    bool isValid() const override {
        return FView && FView->model() && FRow < FView->model()->rowCount() && FColumn < FView->model()->columnCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FView ? FView->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FView); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text type) const override {
        if (type != QAccessible::Name || !isValid())
            return {};
        if (IsRowHeader())
            return FView->model()->headerData(FRow, Qt::Vertical, Qt::DisplayRole).toString();
        if (IsHeader())
            return FView->model()->headerData(FColumn, Qt::Horizontal, Qt::DisplayRole).toString();
        const QModelIndex index = Index();
        const QString text = index.data(Qt::AccessibleTextRole).toString();
        return text.isEmpty() ? index.data(Qt::DisplayRole).toString() : text;
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid() || IsRowHeader())
            return {};
        if (IsHeader()) {
            const QHeaderView* header = FView->horizontalHeader();
            const QRect section(header->sectionViewportPosition(FColumn), 0, header->sectionSize(FColumn),
                                header->height());
            return QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size());
        }
        const QRect cell = FView->visualRect(Index());
        return QRect(FView->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override {
        return IsRowHeader() ? QAccessible::RowHeader : IsHeader() ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.invisible = IsRowHeader() || FView->horizontalHeader()->isHidden();
        if (IsHeader())
            return state;
        const QRect cell = FView->visualRect(Index());
        state.invisible = cell.isEmpty();
        state.offscreen = !FView->viewport()->rect().intersects(cell);
        state.selectable = true;
        state.selected = isSelected();
        state.focusable = true;
        state.focused = FView->hasFocus() && FView->currentIndex().row() == FRow;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override {
        return !IsHeader() && isValid() && FView->selectionModel()->isRowSelected(FRow, {});
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        QAccessibleInterface* table = parent();
        return IsHeader() || !table ? QList<QAccessibleInterface*>() : QList{table->child(FColumn + 1)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return FColumn; }
    int rowIndex() const override { return FRow; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    bool IsHeader() const { return FRow < 0 || FColumn < 0; }
    bool IsRowHeader() const { return FColumn < 0; }
    QModelIndex Index() const { return FView->model()->index(FRow, FColumn); }

    QPointer<QTableView> FView;
    int FRow;
    int FColumn;
};

} // namespace

TAccessibleList::TAccessibleList(QTableView* view) : QAccessibleWidget(view, QAccessible::Table) {
    // A reset gives the rows other entries: the cells made go, whether or not a client is told.
    if (QAbstractItemModel* model = view->model())
        QObject::connect(model, &QAbstractItemModel::modelReset, &FModelWatch, [this] { ForgetCells(); });
}

TAccessibleList::~TAccessibleList() {
    ForgetCells();
}

QAccessibleInterface* TAccessibleList::Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("TListView") && object && object->isWidgetType())
        return new TAccessibleList(static_cast<QTableView*>(object));
    return nullptr;
}

QTableView* TAccessibleList::View() const {
    return static_cast<QTableView*>(widget());
}

int TAccessibleList::RowsOnScreen() const {
    const int rowHeight = std::max(1, View()->verticalHeader()->defaultSectionSize());
    return View()->viewport()->height() / rowHeight + 1;
}

// The headers and a screenful of rows: what a walk of the children is served.
int TAccessibleList::childCount() const {
    return (columnCount() + 1) * (1 + std::min(rowCount(), RowsOnScreen()));
}

// Numbered as Qt's table views number their children in their events: a row of headers first, then
// the rows, each led by its row header (whether the headers show or not), whatever rows the
// children counted above take in.
QAccessibleInterface* TAccessibleList::child(int index) const {
    const int stride = columnCount() + 1;
    if (index < 0 || stride == 1)
        return nullptr;
    const int row = index / stride - 1;
    if (row >= rowCount())
        return nullptr;
    return Cell(row, index % stride - 1);
}

int TAccessibleList::indexOfChild(const QAccessibleInterface* child) const {
    const QAccessibleTableCellInterface* cell =
        child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
    if (!cell || child->parent() != this)
        return -1;
    return (cell->rowIndex() + 1) * (columnCount() + 1) + cell->columnIndex() + 1;
}

QAccessibleInterface* TAccessibleList::childAt(int x, int y) const {
    const QPoint at = View()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = View()->indexAt(at);
    return index.isValid() ? Cell(index.row(), index.column()) : nullptr;
}

QAccessibleInterface* TAccessibleList::focusChild() const {
    const QModelIndex current = View()->currentIndex();
    return View()->hasFocus() && current.isValid() ? Cell(current.row(), current.column()) : nullptr;
}

void* TAccessibleList::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* TAccessibleList::cellAt(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return Cell(row, column);
}

int TAccessibleList::selectedCellCount() const {
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface*> TAccessibleList::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows())
        for (int column = 0; column < columnCount(); ++column)
            cells.append(Cell(row, column));
    return cells;
}

QString TAccessibleList::columnDescription(int column) const {
    return View()->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int TAccessibleList::columnCount() const {
    return View()->model() ? View()->model()->columnCount() : 0;
}

int TAccessibleList::rowCount() const {
    return View()->model() ? View()->model()->rowCount() : 0;
}

int TAccessibleList::selectedRowCount() const {
    return static_cast<int>(selectedRows().size());
}

// The list selects whole rows, one at most: the selection is asked for its rows, never its cells.
QList<int> TAccessibleList::selectedRows() const {
    QList<int> rows;
    if (const QItemSelectionModel* selection = View()->selectionModel())
        for (const QModelIndex& row : selection->selectedRows())
            rows.append(row.row());
    return rows;
}

bool TAccessibleList::isRowSelected(int row) const {
    return View()->selectionModel() && View()->selectionModel()->isRowSelected(row, {});
}

bool TAccessibleList::selectRow(int row) {
    if (row < 0 || row >= rowCount() || !View()->selectionModel())
        return false;
    View()->selectionModel()->select(View()->model()->index(row, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

bool TAccessibleList::unselectRow(int row) {
    if (row < 0 || row >= rowCount() || !View()->selectionModel())
        return false;
    View()->selectionModel()->select(View()->model()->index(row, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

// Every change of the list's model is a reset or new columns: the cells made stand for other rows
// and columns now.
void TAccessibleList::modelChange(QAccessibleTableModelChangeEvent*) {
    ForgetCells();
}

QAccessibleInterface* TAccessibleList::Cell(int row, int column) const {
    const std::pair place(row, column);
    if (const auto kept = FCells.find(place); kept != FCells.end()) {
        FUsed.splice(FUsed.begin(), FUsed, kept->second.Used);
        return QAccessible::accessibleInterface(kept->second.Id);
    }
    // A client's one call may ask for a screen's cells or more, and keep each until its answer
    // goes: the cells let go are the least recently asked for, never fewer than a few screens hold.
    const std::size_t most = std::max<std::size_t>(MostCells, 4 * static_cast<std::size_t>(childCount()));
    while (FCells.size() >= most) {
        const auto oldest = FCells.find(FUsed.back());
        QAccessible::deleteAccessibleInterface(oldest->second.Id);
        FCells.erase(oldest);
        FUsed.pop_back();
    }
    auto* cell = new TAccessibleCell(View(), row, column);
    FUsed.push_front(place);
    FCells.emplace(place, TKept{QAccessible::registerAccessibleInterface(cell), FUsed.begin()});
    return cell;
}

// The cells are taken out before they go: a deletion may tell clients at once, and a client told
// may ask the list again.
void TAccessibleList::ForgetCells() const {
    while (!FCells.empty()) {
        const auto cells = std::exchange(FCells, {});
        FUsed.clear();
        for (const auto& [place, kept] : cells)
            QAccessible::deleteAccessibleInterface(kept.Id);
    }
}
