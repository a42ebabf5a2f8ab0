#include "NameFilter.h"

#include "AsciiSearch.h"

#include <algorithm>
#include <span>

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

    // Writes to out the places of the entries of run (consecutive entries of files, the first of
    // them at place first) whose names match, in order, and moves out past them; returns how many
    // entries from the start of run it decided (at least one).
    std::size_t Match(std::span<const TFileData> run, PFileData first, PFileData*& out) {
        if (!FFolder.LowersAsciiPlainly()) {
            *out = first;
            out += LocaleNameContains(FFiles.Name(run[0]), FNeedle, FFolder);
            return 1;
        }
        // A batch at a time: the scan reads a batch's entries twice, the second time from the
        // nearest caches.
        const std::span<const TFileData> batch = run.first(std::min(run.size(), Batch));
        return FAscii.FindInRun(FFiles.Names(), batch, first, out, [&](std::size_t i) {
            return LocaleNameContains(FFiles.Name(batch[i]), FNeedle, FFolder);
        });
    }

private:
    const TFileDataArray& FFiles;
    const QString& FNeedle;
    const TCaseFolder& FFolder;
    TAsciiSearch FAscii;
    static constexpr std::size_t Batch = 4096;
};

} // namespace

TFilterList FilterEntries(const TFileDataArray& files, const QString& searchText, const TCaseFolder& folder,
                          TFilterList spare) {
    TFilterList view = std::move(spare);
    // Room for every entry, written as matches come: pages that no match reaches are never touched.
    view.resize(files.size());
    PFileData* out = view.data();
    const QString foldedNeedle = folder.Lower(searchText);
    if (foldedNeedle.isEmpty()) {
        for (std::size_t i = 0; i < files.size(); ++i)
            *out++ = static_cast<PFileData>(i);
    } else {
        TNameMatcher matcher(files, foldedNeedle, folder);
        const std::span<const TFileData> all(files.data(), files.size());
        for (std::size_t start = 0; start < all.size();)
            start += matcher.Match(all.subspan(start), static_cast<PFileData>(start), out);
    }
    view.resize(static_cast<std::size_t>(out - view.data()));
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
    // The entries kept move to the front, written behind what is still to be read; the runs are
    // the stretches of view that are consecutive entries of files.
    PFileData* out = view.data();
    for (std::size_t k = 0; k < view.size();) {
        std::size_t consecutive = 1;
        while (k + consecutive < view.size() && view[k + consecutive] == view[k] + consecutive)
            ++consecutive;
        const PFileData first = view[k];
        k += matcher.Match(std::span(files.data() + first, consecutive), first, out);
    }
    view.resize(static_cast<std::size_t>(out - view.data()));
}
