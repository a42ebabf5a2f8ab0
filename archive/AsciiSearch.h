#pragma once

#include "TFileData.h"

#include <QStringView>
#include <cstddef>
#include <span>

enum class TAsciiMatch : unsigned char { NotFound, Found, NotAscii };

// Searches ASCII names for a needle already lowered, lowering the names' A-Z on the fly: what
// the locale's lowering gives wherever it lowers ASCII plainly, at the speed of a vector scan.
// Built once per search text, then asked about every name.
class TAsciiSearch {
public:
    // foldedNeedle must not be empty and must outlive the search. A match must lie whole inside
    // one name, though the names of a run follow each other with nothing between them.
    explicit TAsciiSearch(QStringView foldedNeedle) noexcept;

    // Classifies the names (held in names) of entries whose texts lie back to back in memory (as
    // the index reader leaves them; empty names may come between), in one scan of that memory
    // rather than one per name: NotAscii when the name has a unit outside ASCII (it needs the
    // locale), else whether it contains the needle. A single entry is a run of its own. results
    // holds one element per entry.
    void FindInRun(const TNameStore& names, std::span<const TFileData> entries,
                   std::span<TAsciiMatch> results) const noexcept;

    // The number of entries from the first on whose names lie back to back as FindInRun needs.
    static std::size_t RunLength(const TNameStore& names, std::span<const TFileData> entries) noexcept;

private:
    void FindUnitInRun(const TNameStore& names, std::span<const TFileData> entries,
                       std::span<TAsciiMatch> results) const noexcept;

    const char16_t* FNeedle;
    qsizetype FLength;
    char16_t FFirst;
};
