#pragma once

#include "Prefilter.h"
#include "ScanWindow.h"
#include "TFileDataArray.h"
#include "TLoweringTable.h"
#include "Verification.h"

#include <QStringView>
#include <cstddef>
#include <string_view>

// Searches names for a needle already folded (see TCaseFolding), folding the names' units through
// the table on the fly: what folding each whole name and searching it gives, at the speed of a
// vector scan over the text the names share. Made once per needle,
// then asked about a view of entries.
//
// The technique is the "generic SIMD" substring search (W. Muła, "SIMD-friendly algorithms for
// substring searching"), as fast substring finders use it for their prefilter: a vector pass over
// the haystack (here, the names' text) compares a few probe units of the needle, each at its own
// offset, with every position at once, and yields a bit for each candidate position; each candidate
// inside a name then goes through verification of the needle's other units. Case is folded inside
// the comparison: a probe unit matches every unit that folds to it (its class).
class TNameScan {
public:
    // foldedNeedle must not be empty; it and lowering must outlive the scan, which runs on the
    // path given.
    TNameScan(QStringView foldedNeedle, const TLoweringTable& lowering, TScanPath path);

    // Makes view the entries of files whose names contain the needle, in order.
    void Filter(const TFileDataArray& files, TFilterList& view) const;

    // Keeps, of view (entries of files, in increasing order), the entries whose names contain the needle, in order, in
    // place, when view is what a search text that the needle contains left: then every name that holds the needle is in
    // view. The names of neighbouring entries lie one after the other in the store's text (as the index reader leaves
    // them), so a window of that text is prefiltered once for all the names in it; each entry is read once, and no unit
    // of text is prefiltered twice but where two runs meet.
    void Narrow(const TFileDataArray& files, TFilterList& view) const;

private:
    // The classes of the needle's units, made once for the prefilter and the verification.
    TNameScan(std::u16string_view foldedNeedle, const TNeedleClasses& classes, const TLoweringTable& lowering,
              TScanPath path);

    template <class F>
    std::size_t Keep(const TFileDataArray& files, std::size_t count, F entryAt, PFileData* out) const;
    template <bool NeedsVerification, class F>
    std::size_t Keep(const TFileDataArray& files, std::size_t count, F entryAt, PFileData* out) const;
    bool ComparesWhole(std::size_t candidates, std::size_t grownUnits) const noexcept;
    bool HasCandidate(const TScanWindow& window, TNameRef name) const noexcept;
    bool NeedleAtACandidate(const TScanWindow& window, TNameRef name) const noexcept;
    PFileData* Verify(const TFileDataArray& files, const TScanWindow& window, PFileData* from,
                      PFileData* to) const noexcept;

    std::size_t FLength;
    TPrefilter FPrefilter;
    TVerifier FVerifier;
};
