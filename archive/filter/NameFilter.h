#pragma once

#include "TCaseFolding.h"
#include "TFileData.h"

#include <QString>

// The filtered view of an archive: the places of the entries whose name contains searchText,
// both lowered by folding, compared as plain UTF-16 code units, in archive order. An empty
// searchText selects every entry; searchText is taken as it is (a text of spaces is a search for
// spaces). Names are lowered anew on every call; no folded copy of them is kept: names that files
// classified as plain under folding's own lowering (see TCaseFolding::Units) are lowered unit by
// unit as they are scanned, every other name by the locale whole. The view is made in spare's
// memory, where that is large enough: a previous view given back, so that a keystroke writes into
// memory that is there already. Throws std::bad_alloc.
TFilterList FilterEntries(const TFileDataArray& files, const QString& searchText, const TCaseFolding& folding,
                          TFilterList spare = {});

// Whether the view made for viewText may be narrowed to searchText by NarrowEntries: when the
// lowered searchText contains the lowered viewText, every name that contains the one contains the
// other, whatever the lowering does. Not for an empty viewText, whose view is every entry: a full
// filter does the same work faster.
bool CanNarrow(const QString& searchText, const QString& viewText, const TCaseFolding& folding);

// Keeps, of view (the filtered view of files for a text that CanNarrow accepts), the entries whose
// name contains searchText: exactly what FilterEntries gives, at no more cost than FilterEntries.
// A view that holds few entries is searched alone; one that holds most may be filtered anew, with
// the same result. Works in place; throws std::bad_alloc.
void NarrowEntries(const TFileDataArray& files, const QString& searchText, const TCaseFolding& folding,
                   TFilterList& view);
