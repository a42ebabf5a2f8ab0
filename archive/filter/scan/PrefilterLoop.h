#pragma once

// The loop of PrefilterSse2 and PrefilterAvx2, over one instruction set's vector operations (Ops),
// included by each of their files alone: everything here has internal linkage, so each file keeps
// its own copy, compiled for its own set.

#include "PrefilterKernels.h"

#include <algorithm>

namespace {

// One probe's patterns in vectors, tested in the form given: on units of sixteen bits, or on units
// taken as bytes, on the patterns' low bytes.
template <class Ops, int Patterns, bool Bytes, TPatternForm Form>
struct TClassVectors {
    typename Ops::V Addends[Patterns];
    typename Ops::V Masks[Patterns];
    typename Ops::V Values[Patterns];

    void Set(const TProbes& probes, int probe) noexcept {
        const auto splat = [](char16_t value) { return Bytes ? Ops::SplatByte(value) : Ops::SplatUnit(value); };
        for (int i = 0; i < Patterns; ++i) {
            Addends[i] = splat(probes.Addends[probe][i]);
            Masks[i] = splat(probes.Masks[probe][i]);
            Values[i] = splat(probes.Values[probe][i]);
        }
    }

    // All ones in each lane of units that is in the class.
    typename Ops::V Holds(typename Ops::V units) const noexcept {
        const auto inPattern = [&](int i) {
            typename Ops::V tested = units;
            if constexpr (Form == TPatternForm::Shifted)
                tested = Bytes ? Ops::AddBytes(tested, Addends[i]) : Ops::AddUnits(tested, Addends[i]);
            if constexpr (Form != TPatternForm::Exact)
                tested = Ops::Or(tested, Masks[i]);
            return Bytes ? Ops::EqualBytes(tested, Values[i]) : Ops::EqualUnits(tested, Values[i]);
        };
        typename Ops::V hits = inPattern(0);
        for (int i = 1; i < Patterns; ++i)
            hits = Ops::Or(hits, inPattern(i));
        return hits;
    }
};

// PrefilterWith's loop on text taken as bytes once, a batch of vectors at a time, from base where Based:
// returns the chunk it stopped at, where a batch would read past what may be read.
template <class Ops, bool Based, class Classes, int Probes>
std::size_t PrefilterBytesOnce(const TChunks& c, const TProbes& probes, const std::size_t (&after)[Probes],
                               const Classes (&classes)[Probes], std::size_t chunk) noexcept {
    constexpr std::size_t ChunksAtOnce = Ops::UnitsAtOnce / UnitsPerChunk;
    constexpr std::size_t BatchVectors = Tuning::BytesOnceBatchVectors;
    // The vectors after a batch's that its probes past the first reach into.
    constexpr std::size_t MostReachVectors = Tuning::BytesFromBaseReach / Ops::UnitsAtOnce + 1;
    alignas(64) unsigned char textBytes[(BatchVectors + MostReachVectors) * Ops::UnitsAtOnce];
    const std::size_t reachVectors = after[Probes - 1] / Ops::UnitsAtOnce + 1;
    const typename Ops::V base = Ops::SplatUnit(probes.Base);
    const char16_t* const text = c.Text + probes.Offsets[0];
    const std::size_t to = c.To;
    const std::size_t readable = c.Readable - std::min(c.Readable, probes.Offsets[0]);
    std::uint16_t* const candidates = c.Candidates;
    for (;;) {
        const std::size_t at = chunk * UnitsPerChunk;
        const std::size_t readableVectors = at < readable ? (readable - at) / Ops::UnitsAtOnce : 0;
        const std::size_t vectors = std::min({BatchVectors, (to - std::min(to, chunk)) / ChunksAtOnce,
                                              readableVectors - std::min(readableVectors, reachVectors)});
        if (vectors == 0)
            return chunk;
        for (std::size_t v = 0; v < vectors + reachVectors; ++v) {
            const char16_t* const units = text + at + v * Ops::UnitsAtOnce;
            Ops::StoreBytes(textBytes + v * Ops::UnitsAtOnce,
                            Based ? Ops::ToBytesInOrderFrom(units, base) : Ops::ToBytesInOrder(units));
        }
        for (std::size_t v = 0; v < vectors; ++v) {
            const unsigned char* const bytes = textBytes + v * Ops::UnitsAtOnce;
            typename Ops::V hits = classes[0].Holds(Ops::LoadBytes(bytes));
            for (int k = 1; k < Probes; ++k)
                hits = Ops::And(hits, classes[k].Holds(Ops::LoadBytes(bytes + after[k])));
            Ops::StoreCandidatesInOrder(candidates + chunk + v * ChunksAtOnce, hits);
        }
        chunk += vectors * ChunksAtOnce;
    }
}

template <class Ops, int Patterns, bool Bytes, TPatternForm Form, int Probes>
std::size_t PrefilterWith(const TChunks& c, const TProbes& probes) noexcept {
    constexpr std::size_t ChunksAtOnce = Ops::UnitsAtOnce / UnitsPerChunk;
    TClassVectors<Ops, Patterns, Bytes, Form> classes[Probes];
    for (int k = 0; k < Probes; ++k)
        classes[k].Set(probes, k);
    const std::size_t reach = probes.Offsets[Probes - 1];
    // The text read for the first probe, and how far after it each other probe lies.
    const char16_t* const text = c.Text + probes.Offsets[0];
    std::size_t after[Probes];
    for (int k = 0; k < Probes; ++k)
        after[k] = probes.Offsets[k] - probes.Offsets[0];
    // Taken out of c, which the stores of candidate bits could otherwise be thought to change.
    const std::size_t to = c.To;
    const std::size_t readable = c.Readable;
    std::uint16_t* const candidates = c.Candidates;
    std::size_t chunk = c.From;
    if constexpr (Bytes) {
        if (probes.Base != 0)
            return PrefilterBytesOnce<Ops, true>(c, probes, after, classes, chunk);
        if (probes.BytesOnce)
            chunk = PrefilterBytesOnce<Ops, false>(c, probes, after, classes, chunk);
    }
    for (; chunk + ChunksAtOnce <= to && chunk * UnitsPerChunk + Ops::UnitsAtOnce + reach <= readable;
         chunk += ChunksAtOnce) {
        const char16_t* const at = text + chunk * UnitsPerChunk;
        typename Ops::V hits;
        if constexpr (Bytes) {
            hits = classes[0].Holds(Ops::ToBytes(at));
            for (int k = 1; k < Probes; ++k)
                hits = Ops::And(hits, classes[k].Holds(Ops::ToBytes(at + after[k])));
        } else {
            typename Ops::V low = classes[0].Holds(Ops::Load(at));
            typename Ops::V high = classes[0].Holds(Ops::Load(at + Ops::Lanes));
            for (int k = 1; k < Probes; ++k) {
                low = Ops::And(low, classes[k].Holds(Ops::Load(at + after[k])));
                high = Ops::And(high, classes[k].Holds(Ops::Load(at + after[k] + Ops::Lanes)));
            }
            hits = Ops::PackAnswers(low, high);
        }
        Ops::StoreCandidates(candidates + chunk, hits);
    }
    return chunk;
}

// The loop for probes, chosen by their count, form, lane width and patterns.
template <class Ops, int Patterns, bool Bytes, TPatternForm Form>
TPrefilterKernel KernelByProbes(const TProbes& probes) noexcept {
    static_assert(TProbes::Most == 8);
    switch (probes.Count) {
    case 1: return PrefilterWith<Ops, Patterns, Bytes, Form, 1>;
    case 2: return PrefilterWith<Ops, Patterns, Bytes, Form, 2>;
    case 3: return PrefilterWith<Ops, Patterns, Bytes, Form, 3>;
    case 4: return PrefilterWith<Ops, Patterns, Bytes, Form, 4>;
    case 5: return PrefilterWith<Ops, Patterns, Bytes, Form, 5>;
    case 6: return PrefilterWith<Ops, Patterns, Bytes, Form, 6>;
    case 7: return PrefilterWith<Ops, Patterns, Bytes, Form, 7>;
    default: return PrefilterWith<Ops, Patterns, Bytes, Form, 8>;
    }
}

template <class Ops, int Patterns, bool Bytes>
TPrefilterKernel KernelByForm(const TProbes& probes) noexcept {
    if (probes.Form == TPatternForm::Exact)
        return KernelByProbes<Ops, Patterns, Bytes, TPatternForm::Exact>(probes);
    if (probes.Form == TPatternForm::Shifted)
        return KernelByProbes<Ops, Patterns, Bytes, TPatternForm::Shifted>(probes);
    return KernelByProbes<Ops, Patterns, Bytes, TPatternForm::Masked>(probes);
}

template <class Ops, int Patterns>
TPrefilterKernel KernelByLaneWidth(const TProbes& probes) noexcept {
    return probes.AsBytes ? KernelByForm<Ops, Patterns, true>(probes) : KernelByForm<Ops, Patterns, false>(probes);
}

template <class Ops>
TPrefilterKernel KernelFor(const TProbes& probes) noexcept {
    if (probes.Patterns <= 1)
        return KernelByLaneWidth<Ops, 1>(probes);
    if (probes.Patterns <= 2)
        return KernelByLaneWidth<Ops, 2>(probes);
    return KernelByLaneWidth<Ops, TProbes::MostPatterns>(probes);
}

} // namespace
