#pragma once

#include "ScanPath.h"
#include "TLoweringTable.h"
#include "Tuning.h"
#include "UnitClass.h"

#include <cstddef>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The verification of a candidate: whether the whole needle lies at a unit of the names' text that
// the prefilter took. Where every unit of the needle has a class of few patterns, the needle's units
// are compared eight at a time in vectors; otherwise, and on the portable path, unit by unit
// through the lowering table.
//
// A long needle is verified over a name's whole text instead (NeedleIn): at each candidate in turn,
// a name of one unit repeated could cost the needle's length at every unit of the name.
class TVerifier {
public:
    // classes are foldedNeedle's units' classes under lowering; foldedNeedle and lowering must
    // outlive the verifier. None of the vectors' patterns are made when the prefilter's candidates
    // are matches already (needsVectors false), nor for a needle that NeedleIn searches for.
    // Throws std::bad_alloc.
    TVerifier(std::u16string_view foldedNeedle, const TNeedleClasses& classes, const TLoweringTable& lowering,
              TScanPath path, bool needsVectors);

    // Whether the needle is long enough to be searched for by NeedleIn.
    bool SearchesNames() const noexcept { return !FBorders.empty(); }

    // Whether the needle lies anywhere in the length units from text, lowered through the table:
    // the Knuth-Morris-Pratt search, which reads each unit once and never goes back, so that its
    // time is linear in length whatever the text holds. Only where SearchesNames().
    bool NeedleIn(const char16_t* text, std::size_t length) const noexcept {
        std::size_t matched = 0; // units of the needle that the text before the current unit ends with
        for (std::size_t i = 0; i < length; ++i) {
            const char16_t unit = FLower[text[i]];
            while (matched > 0 && unit != FNeedle[matched])
                matched = FBorders[matched - 1];
            matched += unit == FNeedle[matched];
            if (matched == FNeedle.size())
                return true;
        }
        return false;
    }

    // Whether the needle lies at text, of which readable units may be read (at least the needle's
    // length). Only where !SearchesNames().
    bool NeedleAt(const char16_t* text, std::size_t readable) const noexcept {
#if defined(__SSE2__)
        if (!FMasks.empty() && FPadded <= readable)
            return NeedleAtInVectors(text);
#else
        (void)readable;
#endif
        for (std::size_t i = 0; i < FNeedle.size(); ++i)
            if (FLower[text[i]] != FNeedle[i])
                return false;
        return true;
    }

private:
    void PreparePatterns(const TNeedleClasses& classes);
    void PrepareBorders();

#if defined(__SSE2__)
    bool NeedleAtInVectors(const char16_t* text) const noexcept {
        const auto load = [](const char16_t* units) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
        };
        __m128i equal = _mm_set1_epi8(-1);
        for (std::size_t i = 0; i < FPadded; i += UnitsAtOnce) {
            const __m128i units = load(text + i);
            __m128i inClass = _mm_setzero_si128();
            for (std::size_t at = i; at < FMasks.size(); at += FPadded) {
                const __m128i shifted = _mm_add_epi16(units, load(FAddends.data() + at));
                inClass = _mm_or_si128(inClass, _mm_cmpeq_epi16(_mm_or_si128(shifted, load(FMasks.data() + at)),
                                                                load(FValues.data() + at)));
            }
            equal = _mm_and_si128(equal, inClass);
        }
        return _mm_movemask_epi8(equal) == 0xFFFF;
    }
#endif

    static constexpr std::size_t UnitsAtOnce = 8;

    std::u16string_view FNeedle;
    const char16_t* FLower; // the lowering table
    // For a long needle, of each of its starts the longest that is also a shorter start's end (the
    // search's table); empty for a short needle.
    std::vector<std::size_t> FBorders;
    // Where every unit of the needle has a class of at most Tuning::MostPatterns patterns: rows of
    // FPadded patterns (the needle padded to whole vectors), a unit's patterns one to a row, as many
    // rows as the unit of most patterns has. Empty otherwise.
    std::size_t FPadded = 0;
    std::vector<char16_t> FAddends;
    std::vector<char16_t> FMasks;
    std::vector<char16_t> FValues;
};
