#pragma once

#include "HugePages.h"
#include "TNameStore.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

// One entry of an archive's index, in the archive's record order: a small plain record whose name
// lies in the names of the TFileDataArray that holds it.
struct TFileData {
    TNameRef FileName;               // path inside the archive, as stored (separators included)
    std::int64_t Offset = 0;         // absolute position of the entry's bytes in the archive
    std::int32_t CompressedSize = 0; // stored size; 0 means the bytes are stored as they are
    std::int32_t OriginalSize = 0;   // size of the entry's content
};

// An entry that owns its name, for what may outlive the entries it was taken from: the entry kept
// while the save dialog runs, a test's expectation.
struct TOwnedFileData {
    QString FileName;
    std::int64_t Offset = 0;
    std::int32_t CompressedSize = 0;
    std::int32_t OriginalSize = 0;

    bool operator==(const TOwnedFileData&) const = default;
};

// One entry of a TFileDataArray, referred to by its place (index) in the array: a number rather
// than a pointer (an archive has fewer than 2^31 entries), half a pointer's size, for views of a
// million entries. It owns nothing.
using PFileData = std::uint32_t;

// The entries a list shows, in order; each refers into a TFileDataArray.
using TFilterList = std::vector<PFileData, THugePageAllocator<PFileData>>;

// The entries of one archive, in record order, and the text of their names: one owner, moved and
// never copied, so that an entry and its name are released together. A million entries make a
// large array: it is allocated so that filling it stays cheap.
class TFileDataArray {
public:
    using Entries = std::vector<TFileData, THugePageAllocator<TFileData>>;

    // Entries whose names are classified by lowering as they are added (see TNameStore).
    explicit TFileDataArray(std::shared_ptr<const TUnitLowering> lowering = {}) noexcept
        : FNames(std::move(lowering)) {}
    TFileDataArray(TFileDataArray&&) noexcept = default;
    TFileDataArray& operator=(TFileDataArray&&) noexcept = default;
    TFileDataArray(const TFileDataArray&) = delete;
    TFileDataArray& operator=(const TFileDataArray&) = delete;

    // Room for count entries, so that adding them up to that count allocates nothing. Throws
    // std::bad_alloc.
    void Reserve(std::size_t count) { FEntries.reserve(count); }
    // One more entry, zeroed, with an empty name.
    TFileData& Add() { return FEntries.emplace_back(); }
    // count entries: those added, zeroed, with empty names. Throws std::bad_alloc.
    void Resize(std::size_t count) { FEntries.resize(count); }
    std::size_t Count() const noexcept { return FEntries.size(); }
    bool IsEmpty() const noexcept { return FEntries.empty(); }
    TFileData& operator[](std::size_t i) noexcept { return FEntries[i]; }
    const TFileData& operator[](std::size_t i) const noexcept { return FEntries[i]; }
    // begin and end as range-for asks for them.
    Entries::iterator begin() noexcept { return FEntries.begin(); }
    Entries::iterator end() noexcept { return FEntries.end(); }
    Entries::const_iterator begin() const noexcept { return FEntries.begin(); }
    Entries::const_iterator end() const noexcept { return FEntries.end(); }
    const TFileData* Data() const noexcept { return FEntries.data(); }

    TNameStore& Names() noexcept { return FNames; }
    const TNameStore& Names() const noexcept { return FNames; }

    // The name of an entry of this array, valid while the array lives.
    QStringView Name(const TFileData& entry) const noexcept { return FNames.View(entry.FileName); }

    // An entry of this array with its own copy of its name. Throws std::bad_alloc.
    TOwnedFileData Owned(const TFileData& entry) const {
        return {Name(entry).toString(), entry.Offset, entry.CompressedSize, entry.OriginalSize};
    }

private:
    Entries FEntries;
    TNameStore FNames;
};
