#pragma once

#include <QString>
#include <QStringDecoder>
#include <QtGlobal>
#include <cstddef>

// Names share blocks of text by building QStrings through Qt's array internals, which Qt documents
// as internal and may change in any minor version. So they do only on the versions this was
// verified on; elsewhere, or when the build asks for it (TOLVIK_PLAIN_NAMES), every name is a
// QString of its own, made through the public API: slower to open and larger, the same names.
#if !defined(TOLVIK_PLAIN_NAMES) && QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#define TOLVIK_NAMES_SHARE_BLOCKS 1
#else
#define TOLVIK_NAMES_SHARE_BLOCKS 0
#endif

// Decodes archive names into QStrings that share large blocks of UTF-16 text, instead of each
// owning an allocation of its own: a million names then cost a few dozen allocations, not a
// million. Every name is a full QString: copies share its block through Qt's reference count, so
// a name (or a copy of it) stays valid for as long as it lives, and modifying one detaches it.
// Each name is followed by a zero in its block, so utf16() is terminated as Qt promises; the
// names of one block lie back to back, one unit apart, which the name filter's scan relies on.
class TNameDecoder {
public:
    // Whether names share blocks in this build (see above).
    static constexpr bool SharesBlocks = TOLVIK_NAMES_SHARE_BLOCKS;

    // expectedUnits: how much text the names will need, if known; the first block is made to
    // that size, up to the usual block size, so that little of it is left unused.
    explicit TNameDecoder(std::size_t expectedUnits = 0) noexcept : FExpectedUnits(expectedUnits) {}

    // Names are stored in the system's 8-bit encoding, which is UTF-8 here; bytes that are not
    // valid UTF-8 become U+FFFD, the same way for every name, and a byte-order mark is a
    // character like any other, at the start of a name too. Throws EOutOfMemory
    // ("メモリが足りません") when a block cannot be allocated.
    QString Decode(const char* bytes, std::size_t count);

private:
#if TOLVIK_NAMES_SHARE_BLOCKS
    void StartBlock(qsizetype units);

    QString::DataPointer FBlock; // the block being filled; holds a reference of its own
    qsizetype FUsed = 0;
#endif
    [[maybe_unused]] std::size_t FExpectedUnits; // plain names need no expectation
    QStringDecoder FDecoder{QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};
