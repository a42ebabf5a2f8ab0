#pragma once

#include "Prefilter.h"
#include "TFileData.h"
#include "TLoweringTable.h"

#include <QStringView>
#include <cstddef>
#include <functional>
#include <vector>

// Searches names made only of plain units (see TLoweringTable) for a needle already lowered by the
// locale, lowering the names' units through the locale's table on the fly: what the locale's
// lowering of each whole name gives, at the speed of a vector scan over the text the names share.
// Built once per search text, then asked about a view of entries.
class TPlainNameSearch {
public:
    // foldedNeedle must not be empty; it and lowering must outlive the search, which runs on the
    // path given.
    TPlainNameSearch(QStringView foldedNeedle, const TLoweringTable& lowering, TScanPath path);

    // Asks about the entry at a place whose name is not plain: whether the locale's lowering of
    // the whole name contains the needle.
    using TLocaleMatch = std::function<bool(PFileData place)>;

    // Makes view the places of the entries of files (names classified by the lowering given) whose
    // names contain the needle, in order. A name that is not plain is decided by byLocale(place).
    void Filter(const TFileDataArray& files, TFilterList& view, const TLocaleMatch& byLocale) const;

    // Keeps, of view (places in files, in increasing order, of names classified by the lowering
    // given), the places of the entries whose names contain the needle, in order, in place, when
    // view is what a search text that the needle contains left: then every name that holds the
    // needle is in view. The names of neighbouring places lie one after the other in the store's
    // text (as the index reader leaves them), so a stretch of that text is marked once for all the
    // names in it; each place is read once, and no unit of text is marked twice but where two
    // markings meet.
    void Narrow(const TFileDataArray& files, TFilterList& view, const TLocaleMatch& byLocale) const;

private:
    struct TStretch;
    template <bool ReadsThrough, class F>
    std::size_t Keep(const TFileDataArray& files, std::size_t count, F placeAt, PFileData* out,
                     const TLocaleMatch& byLocale) const;
    template <bool ReadsThrough, bool MarksNeedChecking, class F>
    std::size_t Keep(const TFileDataArray& files, std::size_t count, F placeAt, PFileData* out,
                     const TLocaleMatch& byLocale) const;
    static void ReadAhead(const TStretch& stretch, TNameRef name) noexcept;
    void Reach(const TNameStore& names, TNameRef name, TStretch& stretch) const noexcept;
    void Mark(TStretch& stretch, std::size_t fromStep, std::size_t units) const noexcept;
    bool Marked(const TStretch& stretch, TNameRef name) const noexcept;
    bool NeedleAtAMark(const TStretch& stretch, TNameRef name) const noexcept;
    PFileData* Confirm(const TFileDataArray& files, const TStretch& stretch, PFileData* from,
                       PFileData* to) const noexcept;
    void PairUnits(const TLoweringTable& lowering);
    bool MatchesAt(const char16_t* text, std::size_t readable) const noexcept;

    const char16_t* FNeedle;
    std::size_t FLength;
    const char16_t* FLower; // the lowering's table
    TStartMarker FMarker;
    // Where every unit of the needle has a class of at most TUnitClass::Most pairs: rows of FPadded
    // pairs (the needle padded to whole vectors), a unit's pairs one to a row, as many rows as the
    // unit of most pairs has, so that a place is checked eight units at a time. Empty otherwise.
    std::size_t FPadded = 0;
    std::vector<char16_t> FAddends;
    std::vector<char16_t> FMasks;
    std::vector<char16_t> FValues;
};
