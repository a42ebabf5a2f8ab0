#pragma once

#include "TOwnerDataModel.h"

#include <QTableView>

class QMenu;

// A report list in owner-data mode: a header of columns whose widths the user may drag, whole-row
// single selection, no grid, no sorting, no editing; it keeps only a row count and asks OnData for
// the texts of the rows it shows. Its popup menu opens on a right click and from the keyboard.
class TListView : public QTableView {
    Q_OBJECT

public:
    explicit TListView(QWidget* parent = nullptr);

    void AddColumn(const QString& Caption, int Width, Qt::Alignment Alignment);
    const TLVOwnerDataEvent& OnData() const { return FModel->OnData(); }
    void SetOnData(TLVOwnerDataEvent Handler) { FModel->SetOnData(std::move(Handler)); }

    // Sets the number of rows and repaints the whole list. The selected row and the current row
    // stay where they are while they are inside the new count, and are gone when they are not.
    void SetItemsCount(int Count);

    // The selected row's number, or -1 when no row is selected.
    int SelectedIndex() const;

    void SetPopupMenu(QMenu* Menu) { FPopupMenu = Menu; }
    QMenu* PopupMenu() const { return FPopupMenu; }

protected:
    // Home and End go to the first and the last row, with or without Ctrl.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // A letter typed in the list chooses no row: the rows' texts are asked for only to be shown.
    void keyboardSearch(const QString&) override {}
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FitRowHeight();

    TOwnerDataModel* FModel;
    QMenu* FPopupMenu = nullptr;
};
