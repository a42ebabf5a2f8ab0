#include "Prefilter.h"

#include "ProbeChoice.h"
#include "UnitClass.h"

#include <algorithm>

TPrefilter::TPrefilter(std::u16string_view foldedNeedle, const TLoweringTable& lowering, TScanPath path)
    : FLower(lowering.Data()), FPath(path) {
    const TProbeOffsets chosen = ChooseProbes(foldedNeedle, lowering);
    const int count = chosen.Count();
    FCandidatesAreMatches = static_cast<std::size_t>(count) == foldedNeedle.size();

    int mostPatterns = 0;
    bool exact = true;
    bool addends = false;
    FInVectors = true;
    FProbes.AsBytes = true;
    FProbes.Count = count;
    for (int k = 0; k < count; ++k) {
        FProbes.Offsets[k] = chosen[k];
        FProbes.Lowered[k] = foldedNeedle[chosen[k]];
        const TUnitClass unitClass = TUnitClass::Of(lowering.SimpleUnitsLoweringTo(FProbes.Lowered[k]));
        FMissesEverySimpleName |= unitClass.Count == 0;
        FInVectors &= unitClass.Count >= 1 && unitClass.Count <= TUnitClass::Most;
        FProbes.AsBytes &= unitClass.ComparesAsBytes();
        exact &= unitClass.IsExact();
        addends |= unitClass.HasAddends();
        mostPatterns = std::max(mostPatterns, unitClass.Count);
        for (int i = 0; i < TProbes::MostPatterns; ++i) {
            const auto pattern = static_cast<std::size_t>(std::min(i, std::max(unitClass.Count, 1) - 1));
            FProbes.Addends[k][i] = unitClass.Addends[pattern];
            FProbes.Masks[k][i] = unitClass.Masks[pattern];
            FProbes.Values[k][i] = unitClass.Values[pattern];
        }
    }
    FProbes.Patterns = mostPatterns <= 2 ? std::max(mostPatterns, 1) : TProbes::MostPatterns;
    FProbes.Form = exact ? TPatternForm::Exact : addends ? TPatternForm::Shifted : TPatternForm::Masked;
}

void TPrefilter::Run(const char16_t* text, std::size_t readable, std::size_t fromChunk, std::size_t toChunk,
                     std::uint16_t* candidates) const noexcept {
    std::size_t chunk = fromChunk;
    if (FInVectors && FPath != TScanPath::Portable) {
#if defined(__x86_64__) || defined(__i386__)
        if (FPath == TScanPath::Avx2)
            chunk = PrefilterAvx2({text, chunk, toChunk, readable, candidates}, FProbes);
#endif
#if defined(__SSE2__)
        chunk = PrefilterSse2({text, chunk, toChunk, readable, candidates}, FProbes);
#endif
    }
    // What the vectors leave: chunks near the end of what may be read, or classes of many patterns.
    PrefilterPortable({text, chunk, toChunk, readable, candidates}, FProbes, FLower);
}
