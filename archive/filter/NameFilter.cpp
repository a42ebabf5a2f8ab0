#include "NameFilter.h"

#include "PlainNameSearch.h"

#include <algorithm>
#include <numeric>

namespace {

bool LocaleNameContains(QStringView name, const QString& foldedNeedle, const TCaseFolder& folder) {
    // The name's own text, lent to the locale without a copy.
    const QString text = QString::fromRawData(name.data(), name.size());
    return folder.Lower(text).contains(foldedNeedle, Qt::CaseSensitive);
}

// Keeps, of view, the places whose names pass, in order, in place.
template <class F>
void KeepWhere(TFilterList& view, F passes) {
    view.erase(std::remove_if(view.begin(), view.end(), [&](PFileData place) { return !passes(place); }), view.end());
}

// Whether the names of files were classified by the folder's own lowering. Names classified by
// another (or by none) are not known to be plain under this one: each goes through the locale.
bool ClassifiedBy(const TFileDataArray& files, const TCaseFolder& folder) {
    return files.Names().Lowering() == folder.Units().get();
}

TPlainNameSearch::TLocaleMatch LocaleMatch(const TFileDataArray& files, const QString& foldedNeedle,
                                           const TCaseFolder& folder) {
    return [&](PFileData place) { return LocaleNameContains(files.Name(files[place]), foldedNeedle, folder); };
}

} // namespace

TFilterList FilterEntries(const TFileDataArray& files, const QString& searchText, const TCaseFolder& folder,
                          TFilterList spare) {
    TFilterList view = std::move(spare);
    const QString foldedNeedle = folder.Lower(searchText);
    if (!foldedNeedle.isEmpty() && ClassifiedBy(files, folder)) {
        TPlainNameSearch(foldedNeedle, *folder.Units()).Filter(files, view, LocaleMatch(files, foldedNeedle, folder));
        return view;
    }
    view.resize(files.Count());
    std::iota(view.begin(), view.end(), PFileData{0});
    NarrowEntries(files, searchText, folder, view);
    return view;
}

bool CanNarrow(const QString& searchText, const QString& viewText, const TCaseFolder& folder) {
    const QString foldedView = folder.Lower(viewText);
    return !foldedView.isEmpty() && folder.Lower(searchText).contains(foldedView, Qt::CaseSensitive);
}

void NarrowEntries(const TFileDataArray& files, const QString& searchText, const TCaseFolder& folder,
                   TFilterList& view) {
    const QString foldedNeedle = folder.Lower(searchText);
    if (foldedNeedle.isEmpty())
        return;
    const TPlainNameSearch::TLocaleMatch byLocale = LocaleMatch(files, foldedNeedle, folder);
    if (ClassifiedBy(files, folder))
        TPlainNameSearch(foldedNeedle, *folder.Units()).Narrow(files, view, byLocale);
    else
        KeepWhere(view, byLocale);
}
