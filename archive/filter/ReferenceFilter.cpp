/*
 * Finds each view by folding a whole copy of every name and searching that, so it shares the
 * folding table but none of the scan's code.
 */
#include "ReferenceFilter.h"

bool LoweredNameHolds(QStringView name, const QString& foldedNeedle, const TCaseFolding& folding) {
    return folding.Lower(name).contains(foldedNeedle, Qt::CaseSensitive);
}

TFilterList ReferenceView(const TFileDataArray& files, const QString& searchText, const TCaseFolding& folding) {
    // Folded once here, because LoweredNameHolds folds only the name.
    const QString foldedNeedle = folding.Lower(searchText);
    TFilterList view;
    for (std::size_t i = 0; i < files.Count(); ++i)
        if (foldedNeedle.isEmpty() || LoweredNameHolds(files.Name(files[i]), foldedNeedle, folding))
            view.push_back(static_cast<PFileData>(i));
    return view;
}
