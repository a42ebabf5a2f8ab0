#pragma once

#include <QString>
#include <QStringList>

// The texts of one row of a report list, filled on demand by the list's owner.
struct TListItem {
    int Index = 0;        // the row's number
    QString Caption;      // first column
    QStringList SubItems; // the other columns, in order
};
