#include "NameFilter.h"

#include <QStringView>

namespace {

bool IsAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

char16_t LowerAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// foldedNeedle is already lowered; name is ASCII and lowered here one code unit at a time, which
// equals the locale's lowering whenever the locale lowers ASCII plainly.
bool AsciiNameContains(QStringView name, QStringView foldedNeedle) {
    const qsizetype last = name.size() - foldedNeedle.size();
    for (qsizetype start = 0; start <= last; ++start) {
        qsizetype i = 0;
        while (i < foldedNeedle.size() && LowerAscii(name[start + i].unicode()) == foldedNeedle[i].unicode())
            ++i;
        if (i == foldedNeedle.size())
            return true;
    }
    return false;
}

bool NameContains(const QString& name, const QString& foldedNeedle, const TCaseFolder& folder) {
    if (folder.LowersAsciiPlainly() && IsAscii(name))
        return AsciiNameContains(name, foldedNeedle);
    return folder.Lower(name).contains(foldedNeedle, Qt::CaseSensitive);
}

} // namespace

TFilterList FilterEntries(const TFileDataArray& files, const QString& searchText,
                                     const TCaseFolder& folder) {
    TFilterList view;
    const QString foldedNeedle = folder.Lower(searchText);
    if (foldedNeedle.isEmpty()) {
        view.reserve(files.size());
        for (const TFileData& entry : files)
            view.push_back(&entry);
        return view;
    }
    for (const TFileData& entry : files)
        if (NameContains(entry.FileName, foldedNeedle, folder))
            view.push_back(&entry);
    return view;
}
