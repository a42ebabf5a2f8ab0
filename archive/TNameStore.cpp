#include "TNameStore.h"

#include "Errors.h"
#include "HugePages.h"

#include <algorithm>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Widening works in steps of this many bytes.
constexpr std::size_t Step = 16;

#if defined(__SSE2__)
// WidenAscii for names of at least one step.
bool WidenAsciiInSteps(const char* bytes, std::size_t count, char16_t* out) noexcept {
    const __m128i zero = _mm_setzero_si128();
    __m128i any = zero;
    const auto widen = [&](std::size_t at) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        any = _mm_or_si128(any, units);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(units, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(units, zero));
    };
    for (std::size_t at = 0; at + Step <= count; at += Step)
        widen(at);
    // The bytes after the name are not ours to read: the last step ends where the name ends, over
    // units the steps before wrote already.
    if (count % Step != 0)
        widen(count - Step);
    return _mm_movemask_epi8(any) == 0;
}
#endif

// Most names are ASCII, and widening them needs no decoder: widens bytes into out and returns
// whether they were all ASCII (when not, out holds nothing useful).
bool WidenAscii(const char* bytes, std::size_t count, char16_t* out) noexcept {
#if defined(__SSE2__)
    if (count >= Step)
        return WidenAsciiInSteps(bytes, count, out);
#endif
    unsigned char any = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        any |= byte;
        out[i] = byte;
    }
    return any < 0x80;
}

} // namespace

void TNameStore::TFreeBlock::operator()(char16_t* text) const noexcept {
    FreeLarge(text, Units * sizeof(char16_t));
}

TNameRef TNameStore::Append(const char* bytes, std::uint16_t count) {
    if (count == 0)
        return {};
    // UTF-8 never takes fewer bytes than UTF-16 takes units, and an invalid byte becomes one unit;
    // the decoder asks for room to spare beyond that.
    char16_t* start = Room(count);
    std::size_t length = count;
    if (!WidenAscii(bytes, count, start)) {
        start = Room(static_cast<std::size_t>(FDecoder.requiredSpace(count)));
        const QChar* end = FDecoder.appendToBuffer(reinterpret_cast<QChar*>(start), QByteArrayView(bytes, count));
        length = static_cast<std::size_t>(end - reinterpret_cast<const QChar*>(start));
    }
    TBlock& block = FBlocks.back();
    const TNameRef name{((FBlocks.size() - 1) << OffsetBits) | block.Used, length};
    block.Used += length;
    return name;
}

// Where the next name's text goes, with room for units of it.
char16_t* TNameStore::Room(std::size_t units) {
    if (FBlocks.empty() || FBlocks.back().Capacity() - FBlocks.back().Used < units)
        StartBlock(units);
    return FBlocks.back().Text.get() + FBlocks.back().Used;
}

void TNameStore::StartBlock(std::size_t units) {
    // What the names are expected to need sizes the first block; but the expectation may be far
    // too large (a name table followed by other data), so no block is larger than the usual size,
    // and the names that do not fit go on in further blocks.
    const bool first = FBlocks.empty() && FExpectedUnits > 0;
    // The decoder asks for a margin beyond what a name can take; a little slack keeps the last
    // names of an exact expectation from needing a block of their own.
    constexpr std::size_t Slack = 16;
    const std::size_t size = std::max(units, first ? std::min(FExpectedUnits + Slack, BlockUnits) : BlockUnits);
    try {
        FBlocks.reserve(FBlocks.size() + 1);
        auto* text = static_cast<char16_t*>(AllocateLarge(size * sizeof(char16_t)));
        FBlocks.push_back({std::unique_ptr<char16_t[], TFreeBlock>(text, TFreeBlock{size})});
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}
