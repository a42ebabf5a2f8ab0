#pragma once

#include "TFileData.h"

#include <QStringView>
#include <cstddef>
#include <functional>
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

    // Asks about the entry i of a run when its name has a unit outside ASCII: whether the
    // locale's lowering of the name contains the needle.
    using TLocaleMatch = std::function<bool(std::size_t i)>;

    // Decides which of the entries at the start of entries whose names lie one right after the
    // other in names' text (as the index reader leaves them; empty names may come between)
    // contain the needle, in one scan of that text rather than one per name: writes i + first to
    // out for each entry i that does, in order, and moves out past them. A name with a unit
    // outside ASCII is decided by byLocale. Returns how many entries it decided: at least one,
    // since a single entry is a run of its own.
    std::size_t FindInRun(const TNameStore& names, std::span<const TFileData> entries, PFileData first, PFileData*& out,
                          const TLocaleMatch& byLocale) const;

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
