#include "NameFilter.h"

#include "AsciiSearch.h"

#include <span>
#include <vector>

namespace {

bool LocaleNameContains(const QString& name, const QString& foldedNeedle, const TCaseFolder& folder) {
    return folder.Lower(name).contains(foldedNeedle, Qt::CaseSensitive);
}

// Where the locale lowers ASCII plainly, ASCII names are searched by a vector scan over the text
// they share, a run of names at a time; the others go through the locale.
void FilterWithAsciiScan(const TFileDataArray& files, const QString& foldedNeedle, const TCaseFolder& folder,
                         TFilterList& view) {
    const TAsciiSearch ascii(foldedNeedle);
    std::vector<TAsciiMatch> results(files.size());
    for (std::size_t start = 0; start < files.size();) {
        const auto rest = std::span(files).subspan(start);
        const std::size_t length = TAsciiSearch::RunLength(rest);
        ascii.FindInRun(rest.first(length), std::span(results).subspan(start, length));
        start += length;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const bool kept =
            results[i] == TAsciiMatch::Found ||
            (results[i] == TAsciiMatch::NotAscii && LocaleNameContains(files[i].FileName, foldedNeedle, folder));
        if (kept)
            view.push_back(&files[i]);
    }
}

} // namespace

TFilterList FilterEntries(const TFileDataArray& files, const QString& searchText, const TCaseFolder& folder) {
    TFilterList view;
    // Room for every entry up front: pages that no match reaches are never touched.
    view.reserve(files.size());
    const QString foldedNeedle = folder.Lower(searchText);
    if (foldedNeedle.isEmpty()) {
        for (const TFileData& entry : files)
            view.push_back(&entry);
    } else if (folder.LowersAsciiPlainly()) {
        FilterWithAsciiScan(files, foldedNeedle, folder, view);
    } else {
        for (const TFileData& entry : files)
            if (LocaleNameContains(entry.FileName, foldedNeedle, folder))
                view.push_back(&entry);
    }
    return view;
}
