#include "TNameDecoder.h"

#include "HugePages.h"

#include <algorithm>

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
    const qsizetype needed = FDecoder.requiredSpace(static_cast<qsizetype>(count)) + 1;
    if (FBlock.d_ptr() == nullptr || FBlock.constAllocatedCapacity() - FUsed < needed)
        StartBlock(needed);
    char16_t* start = FBlock.data() + FUsed;
    char16_t* end = WidenAscii(bytes, count, start)
                        ? start + count
                        : reinterpret_cast<char16_t*>(FDecoder.appendToBuffer(
                              reinterpret_cast<QChar*>(start), QByteArrayView(bytes, static_cast<qsizetype>(count))));
    const qsizetype length = end - start;
    start[length] = u'\0';
    FUsed += length + 1;
    FBlock.d_ptr()->ref();
    return QString(QString::DataPointer(FBlock.d_ptr(), start, length));
}

void TNameDecoder::StartBlock(qsizetype units) {
    FBlock = QString::DataPointer(QTypedArrayData<char16_t>::allocate(std::max(units, BlockUnits)));
    AdviseHugePages(FBlock.data(), static_cast<std::size_t>(FBlock.constAllocatedCapacity()) * sizeof(char16_t));
    FUsed = 0;
}
