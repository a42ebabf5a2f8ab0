#pragma once

#include "PrefilterKernels.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The candidate bits of Units units of text, as the prefilter sets them: one bit a unit, a chunk's
// sixteen to an element, read 64 at a time.
template <std::size_t Units>
struct TCandidateBits {
    // Four elements to spare, so that reading the word that holds the last unit stays inside.
    std::array<std::uint16_t, Units / UnitsPerChunk + 4> Bits;

    std::uint64_t Word(std::size_t word) const noexcept {
        std::uint64_t bits;
        std::memcpy(&bits, Bits.data() + 4 * word, sizeof bits); // little-endian: unit order
        return bits;
    }

    // The candidates of [from, to), to > from, as successive words; calls visit(unit) for each
    // candidate in order until it returns true, and returns whether one did.
    template <class F>
    bool Visit(std::size_t from, std::size_t to, F visit) const noexcept {
        std::size_t word = from / 64;
        const std::size_t lastWord = (to - 1) / 64;
        std::uint64_t bits = Word(word) & (~std::uint64_t{0} << (from % 64));
        for (;;) {
            if (word == lastWord)
                bits &= ~std::uint64_t{0} >> (63 - (to - 1) % 64);
            for (; bits != 0; bits &= bits - 1)
                if (visit(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))))
                    return true;
            if (word == lastWord)
                return false;
            bits = Word(++word);
        }
    }

    // The first candidate from from on, where one is known to lie.
    std::size_t First(std::size_t from) const noexcept {
        std::size_t word = from / 64;
        std::uint64_t bits = Word(word) & (~std::uint64_t{0} << (from % 64));
        while (bits == 0)
            bits = Word(++word);
        return word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
    }

    // Whether [from, to), to > from, holds a candidate: for a range of two words at most, whatever
    // their bits, without a branch.
    bool Any(std::size_t from, std::size_t to) const noexcept {
        const std::size_t first = from / 64;
        const std::size_t last = (to - 1) / 64;
        if (last > first + 1)
            return Visit(from, to, [](std::size_t) { return true; });
        const std::uint64_t lowMask = ~std::uint64_t{0} << (from % 64);
        const std::uint64_t highMask = ~std::uint64_t{0} >> (63 - (to - 1) % 64);
        // One word: both masks on it. Two: each on its own.
        const std::uint64_t oneWord = -static_cast<std::uint64_t>(first == last);
        const std::uint64_t low = Word(first) & lowMask & (highMask | ~oneWord);
        const std::uint64_t high = Word(last) & highMask & ~oneWord;
        return (low | high) != 0;
    }
};
