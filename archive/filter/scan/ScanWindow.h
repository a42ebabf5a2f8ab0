#pragma once

#include "CandidateBits.h"
#include "Prefilter.h"
#include "TNameStore.h"
#include "Tuning.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The window of the names' text that the scan has candidate bits for: positions [Start, End) of the
// name store, which may grow up to Limit. It holds whole names, and is small enough for its bits to
// stay in the nearest cache; its bits grow a little at a time, so that the processor is never long
// without text to read.
struct TScanWindow {
    static constexpr std::size_t Units = std::size_t{1} << 16; // no name is longer

    std::uint64_t Start = 0;
    std::uint64_t End = 0;
    std::uint64_t Limit = 0;
    std::uint64_t HeldFrom = 0;     // Start, or where the last growth's whole-needle bits begin
    const char16_t* Text = nullptr; // the unit at Start
    std::size_t Readable = 0;       // units from Text that may be read (up to the store block's end)
    std::size_t Grown = 0;          // units the last growth added
    TCandidateBits<Units> Candidates;

    // Whether the window has bits for name of the kind its last growth made: whole-needle ones
    // only from where that growth began them.
    bool Holds(TNameRef name) const noexcept { return name.Start >= HeldFrom && name.Start + name.Length <= End; }

    // Makes the window hold name: grows on to it when it lies a little after what the window holds,
    // else starts the window at it. A window that goes on grows by twice what it holds each time,
    // up to Tuning::GrowthUnits (and its size), so that names close together cost few runs of the
    // prefilter, and a name far from the last costs the prefiltering of its own text only. Where
    // whole, the prefilter compares every unit of the needle (see TPrefilter::Run) from name's start
    // to the new end: then the candidates of name and of every name after it that the window holds
    // are matches.
    void Cover(const TNameStore& names, TNameRef name, const TPrefilter& prefilter, bool whole) noexcept {
        const std::uint64_t nameEnd = name.Start + name.Length;
        std::uint64_t from = End;
        if (!CanCover(name)) {
            Start = name.Start;
            Text = names.Units(name);
            Readable = static_cast<std::size_t>(names.BlockEnd(name) - Text);
            Limit = name.Start + std::min<std::uint64_t>(Units, Readable);
            from = name.Start;
        }
        const std::uint64_t growth = std::min(Tuning::GrowthUnits, from - Start);
        End = std::min(Limit, std::max(nameEnd, from + growth));
        const auto units = static_cast<std::size_t>(End - Start);
        // A growth of whole-needle bits starts at name, whose start may lie before what it adds.
        const std::uint64_t runFrom = whole ? std::min(from, name.Start) : from;
        HeldFrom = whole ? runFrom : Start;
        prefilter.Run(Text, Readable, static_cast<std::size_t>(runFrom - Start) / UnitsPerChunk,
                      (units + UnitsPerChunk - 1) / UnitsPerChunk, Candidates.Bits.data(), whole);
        Grown = static_cast<std::size_t>(End - from);
    }

private:
    // Whether growing on to name's end keeps the window whole: in the same store block and no
    // larger than a window may be, over a gap short enough to be prefiltered through.
    bool CanCover(TNameRef name) const noexcept {
        return name.Start >= Start && name.Start <= End + Tuning::LongestGap && name.Start + name.Length <= Limit;
    }
};
