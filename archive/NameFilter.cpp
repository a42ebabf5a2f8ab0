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

} // namespace

TFilterList FilterEntries(const TFileDataArray& files, const QString& searchText, const TCaseFolder& folder,
                          TFilterList spare) {
    TFilterList view = std::move(spare);
    view.resize(files.size());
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
    const auto byLocale = [&](PFileData place) {
        return LocaleNameContains(files.Name(files[place]), foldedNeedle, folder);
    };
    // Names classified by another lowering than the folder's (or by none) are not known to be
    // plain under this one: each goes through the locale.
    if (files.Names().Lowering() != folder.Units().get()) {
        KeepWhere(view, byLocale);
        return;
    }
    TPlainNameSearch(foldedNeedle, *folder.Units()).Narrow(files, view, byLocale);
}
