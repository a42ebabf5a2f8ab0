#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QObject>
#include <list>
#include <map>
#include <utility>

class QAccessibleTableModelChangeEvent;
class QTableView;

// The list as accessibility clients see it, at a cost that the rows on screen bound, however many
// rows the list has. Its table reports the true counts, and makes the cell a client asks for on
// demand, keeping the few asked for last (as many as a few screens hold) and letting the others go;
// a reset of the list lets every cell go. Its children are numbered as Qt's table views number
// them in their events (a row of headers, then every row, each led by its row header, shown or
// not), but it reports as its children only the headers and a screenful of rows: a client that walks
// them is served a screenful, and a screen reader, told that the table manages its descendants,
// follows the focus instead.
class TAccessibleList final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TAccessibleList(QTableView* view);
    ~TAccessibleList() override;
    TAccessibleList(const TAccessibleList&) = delete;
    TAccessibleList& operator=(const TAccessibleList&) = delete;

    // Makes the list's interface for a TListView; for QAccessible::installFactory.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);

    // QAccessibleInterface
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override;
    int rowCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // The cells made and kept at most: a few screens' worth, whatever the rows.
    static constexpr std::size_t MostCells = 1024;

private:
    QTableView* View() const;
    // The rows a screen holds, at least one.
    int RowsOnScreen() const;
    // The cell at (row, column), or a column's header (row -1) or a row's (column -1), made now or
    // kept from before.
    QAccessibleInterface* Cell(int row, int column) const;
    void ForgetCells() const;

    // The cells made, by (row, column), each with its place in the order of use.
    struct TKept {
        QAccessible::Id Id;
        std::list<std::pair<int, int>>::iterator Used;
    };
    mutable std::map<std::pair<int, int>, TKept> FCells;
    mutable std::list<std::pair<int, int>> FUsed; // most recently asked for first
    // Holds the connection to the model's resets, which ends with this interface.
    QObject FModelWatch;
};
