#include "StartMarking.h"

#include "UnitClass.h"

#include <algorithm>
#include <tuple>
#include <vector>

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

// The units that a search text is marked by, in increasing order of offset. The marking loop
// compares every anchor the way the dearest one needs, so they are the units whose classes cost
// least to compare: the three cheapest, or the two cheapest where a third would cost more than
// both (its unit is left to the check after the marks). Among units of the same cost, each next
// one lies as far as it can from those taken, the first from the start: a text is told apart by
// anchors spread over it. An empty class costs least of all: a unit that no plain unit lowers to is
// always an anchor, and then no name is marked.
struct TAnchorOffsets {
    std::size_t Offsets[TMarkAnchors::Most] = {};
    int Count = 0;
};

TAnchorOffsets ChooseAnchors(std::u16string_view foldedNeedle, const TUnitLowering& lowering) {
    const std::size_t length = foldedNeedle.size();
    using TCost = decltype(CostOf(TUnitClass{}));
    std::vector<TCost> costs;
    for (const char16_t unit : foldedNeedle)
        costs.push_back(CostOf(TUnitClass::Of(lowering.PlainUnitsLoweringTo(unit))));
    std::vector<TCost> sorted = costs;
    std::sort(sorted.begin(), sorted.end());
    std::size_t wanted = std::min<std::size_t>(length, TMarkAnchors::Most);
    if (wanted == 3 && sorted[2] > sorted[1])
        wanted = 2;
    const TCost dearest = sorted[wanted - 1];

    TAnchorOffsets anchors;
    const auto taken = [&](std::size_t offset) {
        return std::find(anchors.Offsets, anchors.Offsets + anchors.Count, offset) != anchors.Offsets + anchors.Count;
    };
    for (std::size_t offset = 0; offset < length; ++offset)
        if (costs[offset] < dearest)
            anchors.Offsets[anchors.Count++] = offset;
    // How far offset lies from the nearest anchor taken; as far as can be when none is.
    const auto distance = [&](std::size_t offset) {
        std::size_t nearest = length;
        for (int k = 0; k < anchors.Count; ++k) {
            const std::size_t other = anchors.Offsets[k];
            nearest = std::min(nearest, offset > other ? offset - other : other - offset);
        }
        return nearest;
    };
    while (static_cast<std::size_t>(anchors.Count) < wanted) {
        std::size_t best = length;
        for (std::size_t offset = 0; offset < length; ++offset)
            if (costs[offset] == dearest && !taken(offset) && (best == length || distance(offset) > distance(best)))
                best = offset;
        anchors.Offsets[anchors.Count++] = best;
    }
    TAnchorOffsets inOrder;
    for (std::size_t offset = 0; offset < length; ++offset)
        if (taken(offset))
            inOrder.Offsets[inOrder.Count++] = offset;
    return inOrder;
}

} // namespace

TStartMarker::TStartMarker(std::u16string_view foldedNeedle, const TUnitLowering& lowering, TVectorWidth width)
    : FLower(lowering.Table()), FWidth(width) {
    const TAnchorOffsets chosen = ChooseAnchors(foldedNeedle, lowering);
    const int count = chosen.Count;
    FMarksAreMatches = static_cast<std::size_t>(count) == foldedNeedle.size();

    int mostPairs = 0;
    bool exact = true;
    bool addends = false;
    FInVectors = true;
    FAnchors.AsBytes = true;
    FAnchors.Count = count;
    for (int k = 0; k < count; ++k) {
        FLowered[k] = foldedNeedle[chosen.Offsets[k]];
        const TUnitClass unitClass = TUnitClass::Of(lowering.PlainUnitsLoweringTo(FLowered[k]));
        FMissesEveryPlainName |= unitClass.Count == 0;
        FInVectors &= unitClass.Count >= 1 && unitClass.Count <= TUnitClass::Most;
        FAnchors.AsBytes &= unitClass.ComparesAsBytes();
        exact &= unitClass.IsExact();
        addends |= unitClass.HasAddends();
        mostPairs = std::max(mostPairs, unitClass.Count);
        FAnchors.Offsets[k] = chosen.Offsets[k];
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
