#include "AsciiWidening.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t BytesPerStep = 16;

#if defined(__SSE2__)
// WidenAscii for names of at least one step.
bool WidenInSteps(const char* bytes, std::size_t count, char16_t* out) noexcept {
    const __m128i zero = _mm_setzero_si128();
    __m128i any = zero;
    const auto widen = [&](std::size_t at) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        any = _mm_or_si128(any, units);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(units, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(units, zero));
    };
    for (std::size_t at = 0; at + BytesPerStep <= count; at += BytesPerStep)
        widen(at);
    // The bytes after the name are not ours to read: the last step ends where the name ends, over
    // units the steps before wrote already.
    if (count % BytesPerStep != 0)
        widen(count - BytesPerStep);
    return _mm_movemask_epi8(any) == 0;
}
#endif

} // namespace

bool WidenAscii(const char* bytes, std::size_t count, char16_t* out) noexcept {
#if defined(__SSE2__)
    if (count >= BytesPerStep)
        return WidenInSteps(bytes, count, out);
#endif
    unsigned char any = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        any |= byte;
        out[i] = byte;
    }
    return any < 0x80;
}
