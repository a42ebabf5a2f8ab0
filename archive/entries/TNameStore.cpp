#include "TNameStore.h"

#include "AsciiWidening.h"
#include "Errors.h"
#include "HugePages.h"

#include <algorithm>
#include <new>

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
    FTextUnits += length;
    return name;
}

// Where the next name's text goes, with room for units of it.
char16_t* TNameStore::Room(std::size_t units) {
    if ((FTextUnits + units) * sizeof(char16_t) > FLimitBytes)
        throw EOutOfMemory();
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
