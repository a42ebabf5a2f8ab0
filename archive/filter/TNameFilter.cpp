#include "TNameFilter.h"

#include "NameScan.h"
#include "Tuning.h"

#include <numeric>

TNameFilter::TNameFilter(TCaseFolding folding, TFilterOptions options)
    : FFolding(std::move(folding)), FOptions(options) {}

void TNameFilter::Apply(const TFileDataArray& files, const QString& searchText, TFilterList& view) {
    try {
        const bool narrowing = CanNarrow(searchText, view, files.Count());
        const QString foldedNeedle = FFolding.Lower(searchText);
        if (narrowing)
            Narrow(files, foldedNeedle, view);
        else
            FilterEveryEntry(files, foldedNeedle, view);
    } catch (...) {
        FViewText.reset(); // no view stands
        TFilterList().swap(view);
        throw;
    }
    FViewText = searchText;
}

// Whether the view made for the last text may be narrowed to searchText: when the folded
// searchText contains the folded last text, every name that contains the one contains the other.
// Not from an empty text, whose view is every entry, nor from a view
// dense enough that a filter of every entry is faster.
bool TNameFilter::CanNarrow(const QString& searchText, const TFilterList& view, std::size_t entryCount) const {
    if (!FViewText)
        return false;
    if (!FOptions.NarrowsEveryView && view.size() >= entryCount / Tuning::DenseShare)
        return false;
    const QString foldedView = FFolding.Lower(*FViewText);
    return !foldedView.isEmpty() && FFolding.Lower(searchText).contains(foldedView, Qt::CaseSensitive);
}

// Keeps, of view, the entries whose name contains foldedNeedle, in place.
void TNameFilter::Narrow(const TFileDataArray& files, const QString& foldedNeedle, TFilterList& view) const {
    if (!foldedNeedle.isEmpty())
        TNameScan(foldedNeedle, FFolding.Table(), FOptions.Path).Narrow(files, view);
}

// Makes view, in its own memory where that is large enough, the entries whose name contains
// foldedNeedle, from every entry.
void TNameFilter::FilterEveryEntry(const TFileDataArray& files, const QString& foldedNeedle, TFilterList& view) const {
    if (!foldedNeedle.isEmpty()) {
        TNameScan(foldedNeedle, FFolding.Table(), FOptions.Path).Filter(files, view);
        return;
    }
    view.resize(files.Count());
    std::iota(view.begin(), view.end(), PFileData{0});
}
