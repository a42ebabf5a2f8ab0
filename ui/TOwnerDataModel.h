#pragma once

#include "ExceptionBoundary.h"
#include "TListItem.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

using TLVOwnerDataEvent = std::function<void(QObject* Sender, TListItem& Item)>;

// A table model that holds nothing but a row count and the columns' captions and alignments; the
// texts of a row are asked of the owner (OnData) only when the view shows that row. So a list of
// a million rows costs no more to show than a list of ten.
class TOwnerDataModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    TOwnerDataModel(QObject* Sender, QObject* parent);

    void AddColumn(const QString& Caption, Qt::Alignment Alignment);
    const TLVOwnerDataEvent& OnData() const { return FOnData; }
    void SetOnData(TLVOwnerDataEvent Handler) {
        FOnData = std::move(Handler);
        FLastItemValid = false;
    }

    int Count() const { return FCount; }
    // Sets the row count and has every visible row asked for anew.
    void SetCount(int Count);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct TColumn {
        QString Caption;
        Qt::Alignment Alignment;
    };
    const TListItem& Item(int row) const;
    void Reset(int Count);

    QObject* FSender;
    std::vector<TColumn> FColumns;
    int FCount = 0;
    TLVOwnerDataEvent FOnData;
    // A view asks for every column and several roles of a row in a burst: one OnData per row.
    mutable TListItem FLastItem;
    mutable bool FLastItemValid = false;
    mutable TDeferredFailure FRowFailure;
};
