#include "NameFilter.h"

#include "PlainNameSearch.h"

#include <algorithm>
#include <numeric>

namespace {

bool LocaleNameContains(QStringView name, const QString& foldedNeedle, const TCaseFolding& folding) {
    // The name's own text, lent to the locale without a copy.
    const QString text = QString::fromRawData(name.data(), name.size());
    return folding.Lower(text).contains(foldedNeedle, Qt::CaseSensitive);
}

// Keeps, of view, the places whose names pass, in order, in place.
template <class F>
void KeepWhere(TFilterList& view, F passes) {
    view.erase(std::remove_if(view.begin(), view.end(), [&](PFileData place) { return !passes(place); }), view.end());
}

// Whether the names of files were classified by the folding's own lowering. Names classified by
// another (or by none) are not known to be plain under this one: each goes through the locale.
bool ClassifiedBy(const TFileDataArray& files, const TCaseFolding& folding) {
    return files.Names().Classifier() == folding.Table().get();
}

TPlainNameSearch::TLocaleMatch LocaleMatch(const TFileDataArray& files, const QString& foldedNeedle,
                                           const TCaseFolding& folding) {
    return [&](PFileData place) { return LocaleNameContains(files.Name(files[place]), foldedNeedle, folding); };
}

} // namespace

TFilterList FilterEntries(const TFileDataArray& files, const QString& searchText, const TCaseFolding& folding,
                          TFilterList spare) {
    TFilterList view = std::move(spare);
    const QString foldedNeedle = folding.Lower(searchText);
    if (!foldedNeedle.isEmpty() && ClassifiedBy(files, folding)) {
        TPlainNameSearch(foldedNeedle, *folding.Table()).Filter(files, view, LocaleMatch(files, foldedNeedle, folding));
        return view;
    }
    view.resize(files.Count());
    std::iota(view.begin(), view.end(), PFileData{0});
    NarrowEntries(files, searchText, folding, view);
    return view;
}

bool CanNarrow(const QString& searchText, const QString& viewText, const TCaseFolding& folding) {
    const QString foldedView = folding.Lower(viewText);
    return !foldedView.isEmpty() && folding.Lower(searchText).contains(foldedView, Qt::CaseSensitive);
}

void NarrowEntries(const TFileDataArray& files, const QString& searchText, const TCaseFolding& folding,
                   TFilterList& view) {
    const QString foldedNeedle = folding.Lower(searchText);
    if (foldedNeedle.isEmpty())
        return;
    const TPlainNameSearch::TLocaleMatch byLocale = LocaleMatch(files, foldedNeedle, folding);
    if (ClassifiedBy(files, folding))
        TPlainNameSearch(foldedNeedle, *folding.Table()).Narrow(files, view, byLocale);
    else
        KeepWhere(view, byLocale);
}
