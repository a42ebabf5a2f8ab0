#pragma once

#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

// Where one name lies in its store: a position and a length in UTF-16 units, eight bytes in all. A
// name of the format is at most 65,535 bytes, and decodes to at most as many units.
struct TNameRef {
    std::uint64_t Start : 48 = 0;
    std::uint64_t Length : 16 = 0;
};

// The UTF-16 text of an archive's names, in a few large blocks rather than an allocation per name:
// a million names cost a handful of allocations. Each name follows the one before it, so that the
// names of a block are one run of text (the name filter scans them as one); a name never spans two
// blocks, and two names lie one right after the other exactly when the first's Start and Length
// add up to the second's Start. The store owns the text; a TNameRef and the views made of it are
// valid while the store lives, and a move keeps them valid.
class TNameStore {
public:
    TNameStore() noexcept = default;
    TNameStore(TNameStore&&) noexcept = default;
    TNameStore& operator=(TNameStore&&) noexcept = default;

    // How much text the names are expected to need: the first block is made that size, up to the
    // usual block size, so that a small archive takes a small block.
    void Expect(std::size_t units) noexcept { FExpectedUnits = units; }

    // The most memory the names' text may take, in bytes: text that would go past it fails as a
    // block that cannot be allocated does. The blocks' memory is backed only as text is written
    // into it, so the text written is what counts. No limit until one is set.
    void Limit(std::uint64_t bytes) noexcept { FLimitBytes = bytes; }

    // Decodes a name as stored (the system's 8-bit encoding, which is UTF-8 here) and appends its
    // text. Bytes that are not valid UTF-8 become U+FFFD, the same way for every name, and a
    // byte-order mark is a character like any other, at the start of a name too. count is at
    // most 65,535. Throws EOutOfMemory ("メモリが足りません") when a block cannot be allocated or
    // the text would go past the limit.
    TNameRef Append(const char* bytes, std::uint16_t count);

    QStringView View(TNameRef name) const noexcept { return {Units(name), static_cast<qsizetype>(name.Length)}; }
    const char16_t* Units(TNameRef name) const noexcept {
        return name.Length == 0 ? nullptr : FBlocks[name.Start >> OffsetBits].Text.get() + (name.Start & OffsetMask);
    }

    // Where the text of name's block ends: the names after it in the block lie up to there.
    const char16_t* BlockEnd(TNameRef name) const noexcept {
        const TBlock& block = FBlocks[name.Start >> OffsetBits];
        return block.Text.get() + block.Used;
    }

    // The text of each block, all names in the order they were appended.
    std::size_t BlockCount() const noexcept { return FBlocks.size(); }
    std::u16string_view BlockText(std::size_t i) const noexcept { return {FBlocks[i].Text.get(), FBlocks[i].Used}; }

    // How much text a block holds, but a first block that the expectation makes smaller.
    static constexpr std::size_t BlockUnits = (std::size_t{1} << 24) - 64; // 32 MiB of text

private:
    // A position is a block's number above its offset in the block. A block holds less than the
    // offsets can count, so a name that ends a block never ends where the next block's positions
    // begin: names whose positions follow each other lie one after the other in memory.
    static constexpr int OffsetBits = 24;
    static constexpr std::uint64_t OffsetMask = (std::uint64_t{1} << OffsetBits) - 1;
    static_assert(BlockUnits < OffsetMask);

    struct TFreeBlock {
        std::size_t Units;
        void operator()(char16_t* text) const noexcept;
    };
    struct TBlock {
        std::unique_ptr<char16_t[], TFreeBlock> Text;
        std::size_t Used = 0;
        std::size_t Capacity() const noexcept { return Text.get_deleter().Units; }
    };

    char16_t* Room(std::size_t units);
    void StartBlock(std::size_t units);

    std::vector<TBlock> FBlocks;
    std::size_t FExpectedUnits = 0;
    std::uint64_t FTextUnits = 0; // in all blocks
    std::uint64_t FLimitBytes = std::numeric_limits<std::uint64_t>::max();
    QStringDecoder FDecoder{QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};
