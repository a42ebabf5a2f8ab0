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

    // Classifies the names (held in names) of the entries at the start of entries whose texts lie
    // one right after the other (as the index reader leaves them; empty names may come between),
    // in one scan of that text rather than one per name: NotAscii when the name has a unit
    // outside ASCII (it needs the locale), else whether it contains the needle. Returns how many
    // entries it classified: at least one, since a single entry is a run of its own. results
    // holds one element per entry.
    std::size_t FindInRun(const TNameStore& names, std::span<const TFileData> entries,
                          std::span<TAsciiMatch> results) const noexcept;

private:
    struct TWindow;
    void Mark(const char16_t* text, std::size_t from, std::size_t to, TWindow& window) const noexcept;
    TAsciiMatch Classify(const char16_t* text, const TWindow& window, std::size_t offset,
                         std::size_t length) const noexcept;
    bool MatchesAt(const char16_t* p) const noexcept;

    const char16_t* FNeedle;
    qsizetype FLength;
    char16_t FFirst;
    char16_t FLast;
};
