/*
 * Finds, one unit at a time and without vector instructions, where a needle's probe units all
 * match the text, and writes a bit mask per chunk.
 */
#include "PrefilterKernels.h"

namespace {

// The candidate bits of one chunk, unit by unit through the lowering table.
std::uint16_t CandidatesOfChunk(const TChunks& c, std::size_t chunk, const TProbes& probes,
                                const char16_t* lowerTable) noexcept {
    // Offsets must increase and Count be at least 1: the last offset then bounds every probe's
    // read.
    const std::size_t reach = probes.Offsets[probes.Count - 1];
    std::uint16_t bits = 0;
    for (std::size_t i = 0; i < UnitsPerChunk; ++i) {
        const std::size_t at = chunk * UnitsPerChunk + i;
        // With reach 5 and 20 readable units, unit 14 is the last that can be a candidate.
        bool candidate = at + reach < c.Readable;
        for (int k = 0; candidate && k < probes.Count; ++k)
            candidate = lowerTable[c.Text[at + probes.Offsets[k]]] == probes.Lowered[k];
        bits |= static_cast<std::uint16_t>(candidate << i);
    }
    return bits;
}

} // namespace

std::size_t PrefilterPortable(const TChunks& c, const TProbes& probes, const char16_t* lowerTable) noexcept {
    for (std::size_t chunk = c.From; chunk < c.To; ++chunk)
        c.Candidates[chunk] = CandidatesOfChunk(c, chunk, probes, lowerTable);
    return c.To;
}
