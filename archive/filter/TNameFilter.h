#pragma once

#include "ScanPath.h"
#include "TCaseFolding.h"
#include "TFileDataArray.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <optional>

// How a name filter finds its views; every choice gives the same views. Tests choose them to take
// each way on small fixtures.
struct TFilterOptions {
    TScanPath Path = FastestScanPath();
    // Whether every view that can be narrowed is, however many entries it holds; otherwise a view
    // dense enough that filtering every entry is faster is filtered anew.
    bool NarrowsEveryView = false;
};

// The filtered view of an archive's entries, made for one search text after another as the user
// types: the entries whose name contains the search text, both folded by the folding (unit by unit,
// see TCaseFolding), compared as UTF-16 code units, in archive order (exactly ReferenceView's). An
// empty text selects every entry; a text is taken as it is (a text of spaces is a search for
// spaces).
//
// Every name is scanned fast; no folded copy of a name is kept. The filter remembers what its last
// view was made for, and where every name the new text finds is in that view already, it searches
// only the view.
class TNameFilter {
public:
    explicit TNameFilter(TCaseFolding folding, TFilterOptions options = {});

    const TCaseFolding& Folding() const noexcept { return FFolding; }

    // Makes view the view of files for searchText. view is the view this filter made last, of the
    // same files, unless Forget() was called since; its memory is reused. Throws std::bad_alloc,
    // leaving view empty.
    void Apply(const TFileDataArray& files, const QString& searchText, TFilterList& view);

    // The entries of the last view are gone (another archive was opened): the next view is made
    // from every entry.
    void Forget() noexcept { FViewText.reset(); }

private:
    bool CanNarrow(const QString& searchText, const TFilterList& view, std::size_t entryCount) const;
    void Narrow(const TFileDataArray& files, const QString& foldedNeedle, TFilterList& view) const;
    void FilterEveryEntry(const TFileDataArray& files, const QString& foldedNeedle, TFilterList& view) const;

    TCaseFolding FFolding;
    TFilterOptions FOptions;
    std::optional<QString> FViewText; // what the last view was made for, while it stands
};
