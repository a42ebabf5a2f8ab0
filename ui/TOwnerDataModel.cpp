#include "TOwnerDataModel.h"

#include "ExceptionBoundary.h"

TOwnerDataModel::TOwnerDataModel(QObject* Sender, QObject* parent) : QAbstractTableModel(parent), FSender(Sender) {}

void TOwnerDataModel::AddColumn(const QString& Caption, Qt::Alignment Alignment) {
    beginInsertColumns({}, columnCount(), columnCount());
    FColumns.push_back({Caption, Alignment});
    endInsertColumns();
}

void TOwnerDataModel::SetCount(int Count) {
    // A table view's row header does work for each row a reset drops, and about three times as much
    // for each row it makes: a count that falls far (a million rows to a tenth) is reached sooner
    // from none. The view lays itself out after both, so what it shows is as after one reset.
    if (Count < (FCount - Count) / 3)
        Reset(0);
    Reset(Count);
}

void TOwnerDataModel::Reset(int Count) {
    beginResetModel();
    FCount = Count;
    FLastItemValid = false;
    endResetModel();
}

int TOwnerDataModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FCount;
}

int TOwnerDataModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

const TListItem& TOwnerDataModel::Item(int row) const {
    if (!FLastItemValid || FLastItem.Index != row) {
        FLastItem = TListItem{row, {}, {}};
        FLastItemValid = true;
        // A failure is shown after the paint that asked, not in the middle of it.
        if (FOnData && !FRowFailure.Run([&] { FOnData(FSender, FLastItem); }))
            FLastItem = TListItem{row, {}, {}};
    }
    return FLastItem;
}

QVariant TOwnerDataModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= FCount)
        return {};
    const TColumn& column = FColumns[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        const TListItem& item = Item(index.row());
        if (index.column() == 0)
            return item.Caption;
        return item.SubItems.value(index.column() - 1);
    }
    case Qt::TextAlignmentRole: return QVariant::fromValue(column.Alignment | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant TOwnerDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const TColumn& column = FColumns[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole: return column.Caption;
    case Qt::TextAlignmentRole: return QVariant::fromValue(column.Alignment | Qt::AlignVCenter);
    default: return {};
    }
}

Qt::ItemFlags TOwnerDataModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
