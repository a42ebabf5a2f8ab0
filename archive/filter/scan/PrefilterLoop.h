#pragma once

// The loop of MarkSteps128 and MarkSteps256, over one instruction set's vector operations (Ops),
// included by each of their files alone: everything here has internal linkage, so each file keeps
// its own copy, compiled for its own set.

#include "PrefilterKernels.h"

namespace {

// One anchor's pairs in vectors, tested in the form given: on units of sixteen bits, or on units
// narrowed to bytes (never with addends).
template <class Ops, int Pairs, bool Bytes, TPairForm Form>
struct TClassVectors {
    static_assert(!Bytes || Form != TPairForm::Shifted);
    typename Ops::V Addends[Pairs];
    typename Ops::V Masks[Pairs];
    typename Ops::V Values[Pairs];

    void Set(const TMarkAnchors& anchors, int anchor) noexcept {
        const auto splat = [](char16_t value) { return Bytes ? Ops::SplatByte(value) : Ops::SplatUnit(value); };
        for (int i = 0; i < Pairs; ++i) {
            Addends[i] = splat(anchors.Addends[anchor][i]);
            Masks[i] = splat(anchors.Masks[anchor][i]);
            Values[i] = splat(anchors.Values[anchor][i]);
        }
    }

    // All ones in each lane of units that is in the class.
    typename Ops::V Holds(typename Ops::V units) const noexcept {
        const auto inPair = [&](int i) {
            typename Ops::V tested = units;
            if constexpr (Form == TPairForm::Shifted)
                tested = Ops::AddUnits(tested, Addends[i]);
            if constexpr (Form != TPairForm::Exact)
                tested = Ops::Or(tested, Masks[i]);
            return Bytes ? Ops::EqualBytes(tested, Values[i]) : Ops::EqualUnits(tested, Values[i]);
        };
        typename Ops::V hits = inPair(0);
        for (int i = 1; i < Pairs; ++i)
            hits = Ops::Or(hits, inPair(i));
        return hits;
    }
};

template <class Ops, int Pairs, bool Bytes, TPairForm Form, int Anchors>
std::size_t MarkStepsWith(const TStepsToMark& m, const TMarkAnchors& anchors) noexcept {
    constexpr std::size_t StepsAtOnce = Ops::UnitsAtOnce / UnitsPerStep;
    TClassVectors<Ops, Pairs, Bytes, Form> classes[Anchors];
    for (int k = 0; k < Anchors; ++k)
        classes[k].Set(anchors, k);
    const std::size_t reach = anchors.Offsets[Anchors - 1];
    // The text read for the first anchor, and how far after it each other anchor lies.
    const char16_t* const text = m.Text + anchors.Offsets[0];
    std::size_t after[Anchors];
    for (int k = 0; k < Anchors; ++k)
        after[k] = anchors.Offsets[k] - anchors.Offsets[0];
    std::size_t step = m.From;
    for (; step + StepsAtOnce <= m.To && step * UnitsPerStep + Ops::UnitsAtOnce + reach <= m.Readable;
         step += StepsAtOnce) {
        const char16_t* const at = text + step * UnitsPerStep;
        typename Ops::V hits;
        if constexpr (Bytes) {
            hits = classes[0].Holds(Ops::Narrowed(at));
            for (int k = 1; k < Anchors; ++k)
                hits = Ops::And(hits, classes[k].Holds(Ops::Narrowed(at + after[k])));
        } else {
            typename Ops::V low = classes[0].Holds(Ops::Load(at));
            typename Ops::V high = classes[0].Holds(Ops::Load(at + Ops::Lanes));
            for (int k = 1; k < Anchors; ++k) {
                low = Ops::And(low, classes[k].Holds(Ops::Load(at + after[k])));
                high = Ops::And(high, classes[k].Holds(Ops::Load(at + after[k] + Ops::Lanes)));
            }
            hits = Ops::Narrow(low, high);
        }
        Ops::StoreMarks(m.Marks + step, hits);
    }
    return step;
}

template <class Ops, int Pairs, bool Bytes, TPairForm Form>
std::size_t MarkStepsByAnchors(const TStepsToMark& m, const TMarkAnchors& anchors) noexcept {
    switch (anchors.Count) {
    case 1: return MarkStepsWith<Ops, Pairs, Bytes, Form, 1>(m, anchors);
    case 2: return MarkStepsWith<Ops, Pairs, Bytes, Form, 2>(m, anchors);
    default: return MarkStepsWith<Ops, Pairs, Bytes, Form, TMarkAnchors::Most>(m, anchors);
    }
}

template <class Ops, int Pairs, bool Bytes>
std::size_t MarkStepsByForm(const TStepsToMark& m, const TMarkAnchors& anchors) noexcept {
    if (anchors.Form == TPairForm::Exact)
        return MarkStepsByAnchors<Ops, Pairs, Bytes, TPairForm::Exact>(m, anchors);
    if constexpr (!Bytes)
        if (anchors.Form == TPairForm::Shifted)
            return MarkStepsByAnchors<Ops, Pairs, Bytes, TPairForm::Shifted>(m, anchors);
    return MarkStepsByAnchors<Ops, Pairs, Bytes, TPairForm::Masked>(m, anchors);
}

template <class Ops, int Pairs>
std::size_t MarkStepsByWidth(const TStepsToMark& m, const TMarkAnchors& anchors) noexcept {
    return anchors.AsBytes ? MarkStepsByForm<Ops, Pairs, true>(m, anchors)
                           : MarkStepsByForm<Ops, Pairs, false>(m, anchors);
}

template <class Ops>
std::size_t MarkStepsIn(const TStepsToMark& m, const TMarkAnchors& anchors) noexcept {
    if (anchors.Pairs <= 1)
        return MarkStepsByWidth<Ops, 1>(m, anchors);
    if (anchors.Pairs <= 2)
        return MarkStepsByWidth<Ops, 2>(m, anchors);
    return MarkStepsByWidth<Ops, TMarkAnchors::MostPairs>(m, anchors);
}

} // namespace
