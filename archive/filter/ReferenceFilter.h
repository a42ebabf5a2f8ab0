#pragma once

#include "TCaseFolding.h"
#include "TFileDataArray.h"

#include <QString>
#include <QStringView>

// What the name filter is defined to do, written out the straightforward way: fold every unit of
// the name, and look for the folded search text in it as UTF-16 code units. The tests and the
// fuzzer hold the filter's scan equal to it.

// Whether name, folded, contains foldedNeedle (the search text folded the same way).
bool LoweredNameHolds(QStringView name, const QString& foldedNeedle, const TCaseFolding& folding);

// The view of files for searchText: the entries whose folded names contain the folded searchText,
// in archive order; every entry when searchText is empty. Throws std::bad_alloc.
TFilterList ReferenceView(const TFileDataArray& files, const QString& searchText, const TCaseFolding& folding);
