#pragma once

#include <QString>
#include <QStringDecoder>
#include <cstddef>

// Decodes archive names into QStrings that share large blocks of UTF-16 text, instead of each
// owning an allocation of its own: a million names then cost a few dozen allocations, not a
// million. Every name is a full QString: copies share its block through Qt's reference count, so
// a name (or a copy of it) stays valid for as long as it lives, and modifying one detaches it.
// Each name is followed by a zero in its block, so utf16() is terminated as Qt promises.
class TNameDecoder {
public:
    // expectedUnits: how much text the names will need, if known; the first block is made to
    // that size, up to the usual block size, so that little of it is left unused.
    explicit TNameDecoder(std::size_t expectedUnits = 0) noexcept : FExpectedUnits(expectedUnits) {}

    // Names are stored in the system's 8-bit encoding, which is UTF-8 here; bytes that are not
    // valid UTF-8 become U+FFFD, the same way for every name, and a byte-order mark is a
    // character like any other, at the start of a name too. Throws EOutOfMemory
    // ("メモリが足りません") when a block cannot be allocated.
    QString Decode(const char* bytes, std::size_t count);

private:
    void StartBlock(qsizetype units);

    QString::DataPointer FBlock; // the block being filled; holds a reference of its own
    qsizetype FUsed = 0;
    std::size_t FExpectedUnits;
    QStringDecoder FDecoder{QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};
