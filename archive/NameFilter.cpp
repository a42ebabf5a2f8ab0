#include "NameFilter.h"

#include "AsciiSearch.h"

#include <span>
#include <vector>

namespace {

bool LocaleNameContains(QStringView name, const QString& foldedNeedle, const TCaseFolder& folder) {
    // The name's own text, lent to the locale without a copy.
    const QString text = QString::fromRawData(name.data(), name.size());
    return folder.Lower(text).contains(foldedNeedle, Qt::CaseSensitive);
}

// Decides, for runs of entries of files given one after another, which names contain the needle:
// where the locale lowers ASCII plainly, ASCII names are searched by a vector scan over the text
// they share, a run of names at a time; the others go through the locale.
class TNameMatcher {
public:
    TNameMatcher(const TFileDataArray& files, const QString& foldedNeedle, const TCaseFolder& folder)
        : FFiles(files), FNeedle(foldedNeedle), FFolder(folder), FAscii(foldedNeedle) {}

    // Calls keep(i) for each entry i of run (consecutive entries of files) whose name matches, in
    // order; returns how many entries from the start of run it decided (at least one).
    template <class Keep>
    std::size_t Match(std::span<const TFileData> run, Keep keep) {
        if (!FFolder.LowersAsciiPlainly()) {
            if (LocaleNameContains(FFiles.Name(run[0]), FNeedle, FFolder))
                keep(0);
            return 1;
        }
        const std::size_t length = TAsciiSearch::RunLength(FFiles.Names(), run);
        FResults.resize(length);
        FAscii.FindInRun(FFiles.Names(), run.first(length), FResults);
        for (std::size_t i = 0; i < length; ++i) {
            const bool kept =
                FResults[i] == TAsciiMatch::Found ||
                (FResults[i] == TAsciiMatch::NotAscii && LocaleNameContains(FFiles.Name(run[i]), FNeedle, FFolder));
            if (kept)
                keep(i);
        }
        return length;
    }

private:
    const TFileDataArray& FFiles;
    const QString& FNeedle;
    const TCaseFolder& FFolder;
    TAsciiSearch FAscii;
    std::vector<TAsciiMatch> FResults;
};

} // namespace

TFilterList FilterEntries(const TFileDataArray& files, const QString& searchText, const TCaseFolder& folder) {
    TFilterList view;
    // Room for every entry up front: pages that no match reaches are never touched.
    view.reserve(files.size());
    const QString foldedNeedle = folder.Lower(searchText);
    if (foldedNeedle.isEmpty()) {
        for (const TFileData& entry : files)
            view.push_back(&entry);
        return view;
    }
    TNameMatcher matcher(files, foldedNeedle, folder);
    const std::span<const TFileData> all(files.data(), files.size());
    for (std::size_t start = 0; start < all.size();) {
        const PFileData first = &all[start];
        start += matcher.Match(all.subspan(start), [&](std::size_t i) { view.push_back(first + i); });
    }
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
    TNameMatcher matcher(files, foldedNeedle, folder);
    // The entries kept move to the front; the runs are the stretches of view that are consecutive
    // entries of files.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < view.size();) {
        std::size_t consecutive = 1;
        while (k + consecutive < view.size() && view[k + consecutive] == view[k] + consecutive)
            ++consecutive;
        const PFileData first = view[k];
        k += matcher.Match(std::span(first, consecutive), [&](std::size_t i) { view[kept++] = first + i; });
    }
    view.resize(kept);
}
