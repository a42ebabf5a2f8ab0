#include "TNameDecoder.h"

#include "Errors.h"
#include "HugePages.h"

#include <algorithm>
#include <new>

#if TOLVIK_NAMES_SHARE_BLOCKS

namespace {

constexpr qsizetype BlockUnits = 16 << 20; // 32 MiB of text per block

// Most names are ASCII, and widening them needs no decoder: widens bytes into out and returns
// whether they were all ASCII (when not, out holds nothing useful).
bool WidenAscii(const char* bytes, std::size_t count, char16_t* out) {
    unsigned char any = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        any |= byte;
        out[i] = byte;
    }
    return any < 0x80;
}

} // namespace

QString TNameDecoder::Decode(const char* bytes, std::size_t count) {
    if (count == 0)
        return QString();
    // An ASCII name takes one unit a byte and its zero; the decoder asks for its own margin.
    auto room = [this](qsizetype units) {
        if (FBlock.d_ptr() == nullptr || FBlock.constAllocatedCapacity() - FUsed < units)
            StartBlock(units);
        return FBlock.data() + FUsed;
    };
    char16_t* start = room(static_cast<qsizetype>(count) + 1);
    char16_t* end = start + count;
    if (!WidenAscii(bytes, count, start)) {
        start = room(FDecoder.requiredSpace(static_cast<qsizetype>(count)) + 1);
        end = reinterpret_cast<char16_t*>(FDecoder.appendToBuffer(
            reinterpret_cast<QChar*>(start), QByteArrayView(bytes, static_cast<qsizetype>(count))));
    }
    const qsizetype length = end - start;
    start[length] = u'\0';
    FUsed += length + 1;
    FBlock.d_ptr()->ref();
    return QString(QString::DataPointer(FBlock.d_ptr(), start, length));
}

void TNameDecoder::StartBlock(qsizetype units) {
    // What the names are expected to need sizes the first block, so that a small archive takes a
    // small block and a large one leaves little of its block unused; but the expectation may be
    // far too large (a name table followed by other data), so no block is larger than the usual
    // size, and the names that do not fit go on in further blocks.
    const bool first = FBlock.d_ptr() == nullptr && FExpectedUnits > 0;
    // The decoder asks for a margin beyond what a name can take; a little slack keeps the last
    // names of an exact expectation from needing a block of their own.
    constexpr std::size_t Slack = 16;
    const qsizetype size =
        first ? static_cast<qsizetype>(std::min<std::size_t>(FExpectedUnits + Slack, BlockUnits)) : BlockUnits;
    QString::DataPointer block(QTypedArrayData<char16_t>::allocate(std::max(units, size)));
    if (block.d_ptr() == nullptr)
        throw EOutOfMemory();
    FBlock = std::move(block);
    AdviseHugePages(FBlock.data(), static_cast<std::size_t>(FBlock.constAllocatedCapacity()) * sizeof(char16_t));
    FUsed = 0;
}

#else

QString TNameDecoder::Decode(const char* bytes, std::size_t count) {
    try {
        return FDecoder(QByteArrayView(bytes, static_cast<qsizetype>(count)));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

#endif
