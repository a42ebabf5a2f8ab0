#include "TListView.h"

#include "TAccessibleList.h"
#include "TUnshapedTextDelegate.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

TListView::TListView(QWidget* parent) : QTableView(parent), FModel(new TOwnerDataModel(this, this)) {
    // Accessibility clients are served at the cost of what the screen shows, whatever the rows
    // (Qt keeps the factory once, however often it is given).
    QAccessible::installFactory(TAccessibleList::Factory);
    setModel(FModel);
    setShowGrid(false);
    setWordWrap(false);
    setSortingEnabled(false);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Fixed row heights: the view never measures a row, whatever the row count.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FitRowHeight();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // The selection stays visible when the list loses the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
    setItemDelegate(new TUnshapedTextDelegate(this));
}

void TListView::AddColumn(const QString& Caption, int Width, Qt::Alignment Alignment) {
    FModel->AddColumn(Caption, Alignment);
    setColumnWidth(FModel->columnCount() - 1, Width);
}

void TListView::SetItemsCount(int Count) {
    // The selection is a row number, kept while the list still has that row, whatever entry the
    // row shows afterwards. Qt forgets it when the model is reset.
    const int selected = SelectedIndex();
    const int current = currentIndex().row();
    FModel->SetCount(Count);
    if (current >= 0 && current < Count)
        selectionModel()->setCurrentIndex(FModel->index(current, 0), QItemSelectionModel::NoUpdate);
    if (selected >= 0 && selected < Count)
        selectionModel()->select(FModel->index(selected, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TListView::SelectedIndex() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QModelIndex TListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    if (cursorAction != MoveHome && cursorAction != MoveEnd)
        return QTableView::moveCursor(cursorAction, modifiers);
    const int row = cursorAction == MoveHome ? 0 : FModel->rowCount() - 1;
    return FModel->index(row, std::max(currentIndex().column(), 0));
}

void TListView::contextMenuEvent(QContextMenuEvent* event) {
    if (!FPopupMenu)
        return;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QRect row = visualRect(currentIndex());
        FPopupMenu->popup(viewport()->mapToGlobal(row.isValid() ? row.bottomLeft() : QPoint(0, 0)));
    } else {
        FPopupMenu->popup(event->globalPos());
    }
    event->accept();
}

void TListView::keyPressEvent(QKeyEvent* event) {
    // The menu key and Shift+F10 open the popup menu at the current row.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    if (menuKey || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, 0), mapToGlobal(QPoint(0, 0)));
        contextMenuEvent(&menu);
        return;
    }
    QTableView::keyPressEvent(event);
}

void TListView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        FitRowHeight();
    QTableView::changeEvent(event);
}

void TListView::FitRowHeight() {
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}
