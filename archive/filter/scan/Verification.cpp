#include "Verification.h"

#include "UnitClass.h"

#include <algorithm>

TVerifier::TVerifier(std::u16string_view foldedNeedle, const TNeedleClasses& classes, const TLoweringTable& lowering,
                     TScanPath path, bool needsVectors)
    : FNeedle(foldedNeedle), FLower(lowering.Data()) {
    if (FNeedle.size() > Tuning::LongestComparedAtCandidates) {
        PrepareBorders(); // NeedleIn's, in place of the vectors
        return;
    }
#if defined(__SSE2__)
    if (needsVectors && path != TScanPath::Portable)
        PreparePatterns(classes);
#else
    (void)classes;
    (void)path;
    (void)needsVectors;
#endif
}

// Where every unit of the needle has a class of a few patterns, keeps them for NeedleAt: pattern by
// pattern, each row as long as the needle padded to whole vectors, a unit of fewer patterns
// repeating its last.
void TVerifier::PreparePatterns(const TNeedleClasses& classes) {
    const std::size_t padded = (FNeedle.size() + UnitsAtOnce - 1) / UnitsAtOnce * UnitsAtOnce;
    int patterns = 1;
    for (const TUnitClass& unitClass : classes.Distinct()) {
        if (unitClass.Count > TUnitClass::Most)
            return;
        patterns = std::max(patterns, unitClass.Count);
    }
    // Every unit past the needle is in the pattern (0, 0xFFFF, 0xFFFF).
    const std::size_t size = static_cast<std::size_t>(patterns) * padded;
    std::vector<char16_t> addends(size, 0);
    std::vector<char16_t> masks(size, 0xFFFF);
    std::vector<char16_t> values(size, 0xFFFF);
    for (int pattern = 0; pattern < patterns; ++pattern)
        for (std::size_t i = 0; i < FNeedle.size(); ++i) {
            const TUnitClass& unitClass = classes[i];
            const int own = std::min(pattern, unitClass.Count - 1);
            const std::size_t at = static_cast<std::size_t>(pattern) * padded + i;
            addends[at] = unitClass.Addends[static_cast<std::size_t>(own)];
            masks[at] = unitClass.Masks[static_cast<std::size_t>(own)];
            values[at] = unitClass.Values[static_cast<std::size_t>(own)];
        }
    FPadded = padded;
    FAddends = std::move(addends);
    FMasks = std::move(masks);
    FValues = std::move(values);
}

// FBorders[i]: the length of the longest start of the needle, shorter than i + 1 units, that the
// needle's first i + 1 units end with. Where a search has matched that many units and the next
// differs, the match goes on from there.
void TVerifier::PrepareBorders() {
    FBorders.assign(FNeedle.size(), 0);
    std::size_t border = 0;
    for (std::size_t i = 1; i < FNeedle.size(); ++i) {
        while (border > 0 && FNeedle[i] != FNeedle[border])
            border = FBorders[border - 1];
        border += FNeedle[i] == FNeedle[border];
        FBorders[i] = border;
    }
}
