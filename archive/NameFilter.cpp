#include "NameFilter.h"

#include "AsciiSearch.h"

namespace {

bool NameContains(const QString& name, const QString& foldedNeedle, const TCaseFolder& folder,
                  const TAsciiSearch& ascii) {
    if (folder.LowersAsciiPlainly()) {
        switch (ascii.Find(name)) {
        case TAsciiMatch::Found:
            return true;
        case TAsciiMatch::NotFound:
            return false;
        case TAsciiMatch::NotAscii:
            break;
        }
    }
    return folder.Lower(name).contains(foldedNeedle, Qt::CaseSensitive);
}

} // namespace

TFilterList FilterEntries(const TFileDataArray& files, const QString& searchText,
                                     const TCaseFolder& folder) {
    TFilterList view;
    // Room for every entry up front: pages that no match reaches are never touched.
    view.reserve(files.size());
    const QString foldedNeedle = folder.Lower(searchText);
    if (foldedNeedle.isEmpty()) {
        for (const TFileData& entry : files)
            view.push_back(&entry);
        return view;
    }
    const TAsciiSearch ascii(foldedNeedle);
    for (const TFileData& entry : files)
        if (NameContains(entry.FileName, foldedNeedle, folder, ascii))
            view.push_back(&entry);
    return view;
}
