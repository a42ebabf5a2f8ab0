// Compiled with AVX2 where the processor family has it (see CMakeLists.txt), and called only when
// the processor running the program has it.
#include "PrefilterKernels.h"

#if defined(__AVX2__)
#include "PrefilterLoop.h"

#include <cstring>
#include <immintrin.h>

namespace {

// AVX2: thirty-two units, two chunks, at a time. Packing works within each half of a vector, so the
// answers come out with their middle quarters swapped, and are put back in order once, as they are
// stored.
struct TAvx2 {
    using V = __m256i;
    static constexpr std::size_t UnitsAtOnce = 32;
    static constexpr std::size_t Lanes = 16;

    static V Load(const char16_t* at) noexcept { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
    static V SplatByte(char16_t value) noexcept { return _mm256_set1_epi8(static_cast<char>(value)); }
    static V SplatUnit(char16_t value) noexcept { return _mm256_set1_epi16(static_cast<short>(value)); }
    static V AddUnits(V a, V b) noexcept { return _mm256_add_epi16(a, b); }
    static V AddBytes(V a, V b) noexcept { return _mm256_add_epi8(a, b); }
    static V Or(V a, V b) noexcept { return _mm256_or_si256(a, b); }
    static V And(V a, V b) noexcept { return _mm256_and_si256(a, b); }
    static V EqualBytes(V a, V b) noexcept { return _mm256_cmpeq_epi8(a, b); }
    static V EqualUnits(V a, V b) noexcept { return _mm256_cmpeq_epi16(a, b); }
    static V ToBytes(const char16_t* at) noexcept { return _mm256_packus_epi16(Load(at), Load(at + Lanes)); }
    // Taken as bytes with its quarters put back in order, for text that is kept as bytes.
    static V ToBytesInOrder(const char16_t* at) noexcept { return _mm256_permute4x64_epi64(ToBytes(at), 0xD8); }
    static V ToBytesInOrderFrom(const char16_t* at, V base) noexcept {
        const V low = _mm256_subs_epu16(Load(at), base);
        const V high = _mm256_subs_epu16(Load(at + Lanes), base);
        return _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
    }
    static V LoadBytes(const unsigned char* at) noexcept {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    static void StoreBytes(unsigned char* at, V bytes) noexcept {
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), bytes);
    }
    static V PackAnswers(V low, V high) noexcept { return _mm256_packs_epi16(low, high); }
    static void StoreCandidates(std::uint16_t* chunks, V hits) noexcept {
        StoreCandidatesInOrder(chunks, _mm256_permute4x64_epi64(hits, 0xD8));
    }
    // For answers on text taken as bytes in order.
    static void StoreCandidatesInOrder(std::uint16_t* chunks, V hits) noexcept {
        const auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
        std::memcpy(chunks, &bits, sizeof bits); // little-endian: the first chunk in the low half
    }
};

} // namespace

TPrefilterKernel Avx2Kernel(const TProbes& probes) noexcept {
    return KernelFor<TAvx2>(probes);
}

#else

TPrefilterKernel Avx2Kernel(const TProbes&) noexcept {
    return nullptr;
}

#endif
