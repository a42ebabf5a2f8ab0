#pragma once

#include "TCaseFolding.h"
#include "TFileDataArray.h"

#include <QString>
#include <QStringView>

// What the name filter is defined to do, written out the straightforward way: lower the whole name
// with the locale and look for the lowered search text in it, as UTF-16 code units. The filter
// decides every name that its scan cannot by this, and the tests and the fuzzer hold the scan
// equal to it.

// Whether name, lowered by folding, contains foldedNeedle (the search text lowered by folding).
bool LoweredNameHolds(QStringView name, const QString& foldedNeedle, const TCaseFolding& folding);

// The view of files for searchText: the entries whose lowered names contain the
// lowered searchText, in archive order; every entry when searchText is empty. Throws
// std::bad_alloc.
TFilterList ReferenceView(const TFileDataArray& files, const QString& searchText, const TCaseFolding& folding);
