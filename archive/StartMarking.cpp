#include "StartMarking.h"

#include "UnitClass.h"

#include <algorithm>
#include <tuple>

TVectorWidth WidestVectors() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2"))
        return TVectorWidth::Bits256;
#endif
    return TVectorWidth::Bits128;
}

namespace {

// What comparing a class costs the marking loop, which compares every anchor the way the dearest
// one needs: more pairs, then units that cannot be narrowed to bytes, then addends, then masks. An
// empty class costs nothing: no plain name can hold the text, and none is marked at all.
auto CostOf(const TUnitClass& unitClass) {
    return std::tuple(unitClass.Count, !unitClass.ComparesAsBytes(), unitClass.HasAddends(), !unitClass.IsExact());
}

// The anchor between the first unit and the last: the unit whose class costs least to compare, and
// of those the one nearest halfway, which tells apart texts that begin and end alike.
std::size_t MiddleAnchor(std::u16string_view foldedNeedle, const TUnitLowering& lowering) {
    const std::size_t length = foldedNeedle.size();
    const auto costAt = [&](std::size_t offset) {
        const std::size_t fromHalfway = offset > length / 2 ? offset - length / 2 : length / 2 - offset;
        return std::tuple(CostOf(TUnitClass::Of(lowering.PlainUnitsLoweringTo(foldedNeedle[offset]))), fromHalfway);
    };
    std::size_t best = length / 2;
    auto bestCost = costAt(best);
    for (std::size_t offset = 1; offset + 1 < length; ++offset)
        if (const auto cost = costAt(offset); cost < bestCost) {
            best = offset;
            bestCost = cost;
        }
    return best;
}

} // namespace

TStartMarker::TStartMarker(std::u16string_view foldedNeedle, const TUnitLowering& lowering, TVectorWidth width)
    : FLower(lowering.Table()), FWidth(width) {
    const std::size_t length = foldedNeedle.size();
    std::size_t offsets[TMarkAnchors::Most] = {0};
    int count = 1;
    if (length >= 3)
        offsets[count++] = MiddleAnchor(foldedNeedle, lowering);
    if (length >= 2)
        offsets[count++] = length - 1;
    FMarksAreMatches = length <= 3;

    int mostPairs = 0;
    bool exact = true;
    bool addends = false;
    FInVectors = true;
    FAnchors.AsBytes = true;
    FAnchors.Count = count;
    for (int k = 0; k < count; ++k) {
        FLowered[k] = foldedNeedle[offsets[k]];
        const TUnitClass unitClass = TUnitClass::Of(lowering.PlainUnitsLoweringTo(FLowered[k]));
        FMissesEveryPlainName |= unitClass.Count == 0;
        FInVectors &= unitClass.Count >= 1 && unitClass.Count <= TUnitClass::Most;
        FAnchors.AsBytes &= unitClass.ComparesAsBytes();
        exact &= unitClass.IsExact();
        addends |= unitClass.HasAddends();
        mostPairs = std::max(mostPairs, unitClass.Count);
        FAnchors.Offsets[k] = offsets[k];
        for (int i = 0; i < TMarkAnchors::MostPairs; ++i) {
            const auto pair = static_cast<std::size_t>(std::min(i, std::max(unitClass.Count, 1) - 1));
            FAnchors.Addends[k][i] = unitClass.Addends[pair];
            FAnchors.Masks[k][i] = unitClass.Masks[pair];
            FAnchors.Values[k][i] = unitClass.Values[pair];
        }
    }
    FAnchors.Pairs = mostPairs <= 2 ? std::max(mostPairs, 1) : TMarkAnchors::MostPairs;
    FAnchors.Form = exact ? TPairForm::Exact : addends ? TPairForm::Shifted : TPairForm::Masked;
}

void TStartMarker::Mark(const char16_t* text, std::size_t readable, std::size_t fromStep, std::size_t toStep,
                        std::uint16_t* steps) const noexcept {
    std::size_t step = fromStep;
    if (FInVectors) {
#if defined(__x86_64__) || defined(__i386__)
        if (FWidth == TVectorWidth::Bits256)
            step = MarkSteps256({text, step, toStep, readable, steps}, FAnchors);
#endif
#if defined(__SSE2__)
        step = MarkSteps128({text, step, toStep, readable, steps}, FAnchors);
#endif
    }
    // What the vectors leave: a step near the end of what may be read, or classes of many pairs.
    for (; step < toStep; ++step)
        steps[step] = MarkStep(text, readable, step);
}

std::uint16_t TStartMarker::MarkStep(const char16_t* text, std::size_t readable, std::size_t step) const noexcept {
    const std::size_t reach = FAnchors.Offsets[FAnchors.Count - 1];
    std::uint16_t bits = 0;
    for (std::size_t i = 0; i < UnitsPerStep; ++i) {
        const std::size_t at = step * UnitsPerStep + i;
        bool marked = at + reach < readable;
        for (int k = 0; marked && k < FAnchors.Count; ++k)
            marked = FLower[text[at + FAnchors.Offsets[k]]] == FLowered[k];
        bits |= static_cast<std::uint16_t>(marked << i);
    }
    return bits;
}
