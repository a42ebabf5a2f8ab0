#pragma once

#include "TFileData.h"
#include "TUnitLowering.h"

#include <QStringView>
#include <array>
#include <cstddef>
#include <functional>

// Searches names made only of plain units (see TUnitLowering) for a needle already lowered by the
// locale, lowering the names' units through the locale's table on the fly: what the locale's
// lowering of each whole name gives, at the speed of a vector scan over the text the names share.
// Built once per search text, then asked about a view of entries.
class TPlainNameSearch {
public:
    // foldedNeedle must not be empty; it and lowering must outlive the search.
    TPlainNameSearch(QStringView foldedNeedle, const TUnitLowering& lowering);

    // Asks about the entry at a place whose name is not plain: whether the locale's lowering of
    // the whole name contains the needle.
    using TLocaleMatch = std::function<bool(PFileData place)>;

    // Keeps, of view (places in files, in increasing order, of names classified by the lowering
    // given), the places of the entries whose names contain the needle, in order, in place. The
    // names of neighbouring places lie one after the other in the store's text (as the index reader
    // leaves them), so a stretch of that text is marked once for all the names in it; each entry
    // is read a bounded number of times, so the work grows with the view and the text its names
    // span, never faster.
    void Narrow(const TFileDataArray& files, TFilterList& view, const TLocaleMatch& byLocale) const;

    // The units that lower to one unit of the needle, as pairs of a mask and a value: a unit u is
    // in the class when (u | mask) == value. Two units that differ in one bit (a capital and its
    // small letter, mostly) share a pair.
    struct TUnitClass {
        static constexpr int Most = 4; // more pairs are compared unit by unit
        std::array<char16_t, Most> Masks{};
        std::array<char16_t, Most> Values{};
        int Count = 0;
    };

private:
    struct TStretch;
    void MarkStretch(const TFileDataArray& files, const PFileData* at, const PFileData* end, TStretch& stretch) const;
    void Mark(const char16_t* text, std::size_t units, std::size_t readable, TStretch& stretch) const noexcept;
    void MarkUnitByUnit(const char16_t* text, std::size_t from, std::size_t units, TStretch& stretch) const noexcept;
    bool Contains(const TStretch& stretch, TNameRef name) const noexcept;
    bool MatchesAt(const char16_t* text) const noexcept;

    const char16_t* FNeedle;
    std::size_t FLength;
    const TUnitLowering& FLowering;
    TUnitClass FFirst; // the units that lower to the needle's first unit
    TUnitClass FLast;  // and to its last
};
