#include "PrefilterKernels.h"

#if defined(__SSE2__)
#include "PrefilterLoop.h"

#include <emmintrin.h>

namespace {

// SSE2: a chunk of sixteen units at a time, as two vectors of eight units or one of sixteen bytes.
struct TSse2 {
    using V = __m128i;
    static constexpr std::size_t UnitsAtOnce = 16;
    static constexpr std::size_t Lanes = 8; // units of sixteen bits in a vector

    static V Load(const char16_t* at) noexcept { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static V SplatByte(char16_t value) noexcept { return _mm_set1_epi8(static_cast<char>(value)); }
    static V SplatUnit(char16_t value) noexcept { return _mm_set1_epi16(static_cast<short>(value)); }
    static V AddUnits(V a, V b) noexcept { return _mm_add_epi16(a, b); }
    static V AddBytes(V a, V b) noexcept { return _mm_add_epi8(a, b); }
    static V Or(V a, V b) noexcept { return _mm_or_si128(a, b); }
    static V And(V a, V b) noexcept { return _mm_and_si128(a, b); }
    static V EqualBytes(V a, V b) noexcept { return _mm_cmpeq_epi8(a, b); }
    static V EqualUnits(V a, V b) noexcept { return _mm_cmpeq_epi16(a, b); }
    // Sixteen units turned into bytes with unsigned saturation (see TUnitClass::ComparesAsBytesIn), as
    // they are or as their offsets from base.
    static V ToBytes(const char16_t* at) noexcept { return _mm_packus_epi16(Load(at), Load(at + Lanes)); }
    static V ToBytesInOrder(const char16_t* at) noexcept { return ToBytes(at); }
    static V ToBytesInOrderFrom(const char16_t* at, V base) noexcept {
        return _mm_packus_epi16(_mm_subs_epu16(Load(at), base), _mm_subs_epu16(Load(at + Lanes), base));
    }
    static V LoadBytes(const unsigned char* at) noexcept {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    static void StoreBytes(unsigned char* at, V bytes) noexcept {
        _mm_store_si128(reinterpret_cast<__m128i*>(at), bytes);
    }
    // The answers for sixteen units, all ones or none each, taken as bytes.
    static V PackAnswers(V low, V high) noexcept { return _mm_packs_epi16(low, high); }
    static void StoreCandidates(std::uint16_t* chunk, V hits) noexcept {
        *chunk = static_cast<std::uint16_t>(_mm_movemask_epi8(hits));
    }
    static void StoreCandidatesInOrder(std::uint16_t* chunk, V hits) noexcept { StoreCandidates(chunk, hits); }
};

} // namespace

TPrefilterKernel Sse2Kernel(const TProbes& probes) noexcept {
    return KernelFor<TSse2>(probes);
}

#else

TPrefilterKernel Sse2Kernel(const TProbes&) noexcept {
    return nullptr;
}

#endif
