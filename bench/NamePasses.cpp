/*
 * Counts the backslashes in a name store's text, block by block, and reads the same blocks with
 * memchr for comparison. On x86 the count runs in an AVX2 or SSE2 loop, which leaves the units too
 * few for a vector to the plain loop; other processors use the plain loop alone. The passes do not
 * clear the vector registers' upper halves at their start, so a caller that wants this calls
 * ClearUpperVectorState first.
 */
#include "NamePasses.h"

#include "ScanPath.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace NamePasses {
namespace {

constexpr char16_t Separator = u'\\';
// A lane counts at most one a step; the lanes are added up before they could overflow.
constexpr std::size_t StepsBetweenSums = 0x4000;

std::size_t CountUnitByUnit(const char16_t* text, std::size_t count) {
    std::size_t found = 0;
    for (std::size_t i = 0; i < count; ++i)
        found += text[i] == Separator;
    return found;
}

#if defined(__x86_64__) || defined(__i386__)
std::size_t CountSse2(const char16_t* text, std::size_t count) {
    const __m128i separator = _mm_set1_epi16(static_cast<short>(Separator));
    const __m128i ones = _mm_set1_epi16(1);
    std::size_t found = 0;
    std::size_t i = 0;
    while (i + 8 <= count) {
        // Stops at the last whole vector or after StepsBetweenSums steps, whichever is nearer.
        // With 20 units left from 0, end is 16: two steps, and 4 units for the plain loop.
        const std::size_t end = std::min(count - (count - i) % 8, i + 8 * StepsBetweenSums);
        __m128i lanes = _mm_setzero_si128();
        for (; i < end; i += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            // A match compares as all ones, which is -1, so subtracting it adds one to its lane.
            lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(units, separator));
        }
        alignas(16) std::uint32_t sums[4];
        // The multiply-add reads lanes as signed, so they must stay within 32767. They reach at
        // most 0x4000 = 16384, and a pair's sum of at most 32768 fits its 32-bit slot.
        _mm_store_si128(reinterpret_cast<__m128i*>(sums), _mm_madd_epi16(lanes, ones));
        found += std::size_t{sums[0]} + sums[1] + sums[2] + sums[3];
    }
    return found + CountUnitByUnit(text + i, count - i);
}

// Compiled for AVX2 whatever the build's flags, so it may only be called where the processor has
// it.
__attribute__((target("avx2"))) std::size_t CountAvx2(const char16_t* text, std::size_t count) {
    const __m256i separator = _mm256_set1_epi16(static_cast<short>(Separator));
    const __m256i ones = _mm256_set1_epi16(1);
    std::size_t found = 0;
    std::size_t i = 0;
    while (i + 16 <= count) {
        const std::size_t end = std::min(count - (count - i) % 16, i + 16 * StepsBetweenSums);
        __m256i lanes = _mm256_setzero_si256();
        for (; i < end; i += 16) {
            const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
            lanes = _mm256_sub_epi16(lanes, _mm256_cmpeq_epi16(units, separator));
        }
        alignas(32) std::uint32_t sums[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(sums), _mm256_madd_epi16(lanes, ones));
        for (const std::uint32_t sum : sums)
            found += sum;
    }
    // Keeps this loop from leaving dirty upper halves to SSE code that runs after it.
    _mm256_zeroupper();
    return found + CountUnitByUnit(text + i, count - i);
}

__attribute__((target("avx"))) void ZeroUpper() {
    _mm256_zeroupper();
}
#endif

std::size_t Count(const char16_t* text, std::size_t count) {
#if defined(__x86_64__) || defined(__i386__)
    // Chosen at the first call and kept for the process.
    static const bool avx2 = FastestScanPath() == TScanPath::Avx2;
    return avx2 ? CountAvx2(text, count) : CountSse2(text, count);
#else
    return CountUnitByUnit(text, count);
#endif
}

} // namespace

std::size_t PassOverNames(const TNameStore& names) {
    std::size_t found = 0;
    for (std::size_t block = 0; block < names.BlockCount(); ++block) {
        const std::u16string_view text = names.BlockText(block);
        found += Count(text.data(), text.size());
    }
    return found;
}

std::size_t MemchrOverNames(const TNameStore& names) {
    constexpr int Absent = 0xFF; // no unit of the benchmarks' names has this byte
    std::size_t found = 0;
    for (std::size_t block = 0; block < names.BlockCount(); ++block) {
        const std::u16string_view text = names.BlockText(block);
        const auto* at = reinterpret_cast<const unsigned char*>(text.data());
        const auto* const end = at + text.size() * sizeof(char16_t);
        while (at < end) {
            const void* hit = std::memchr(at, Absent, static_cast<std::size_t>(end - at));
            if (hit == nullptr)
                break;
            ++found;
            // Steps past the hit; starting on it again would never end.
            at = static_cast<const unsigned char*>(hit) + 1;
        }
    }
    return found;
}

void ClearUpperVectorState() {
#if defined(__x86_64__) || defined(__i386__)
    // Without this check the instruction would fault on a processor lacking AVX.
    if (__builtin_cpu_supports("avx"))
        ZeroUpper();
#endif
}

} // namespace NamePasses
