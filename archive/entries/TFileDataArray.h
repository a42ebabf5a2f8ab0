#pragma once

#include "TEntryColumns.h"
#include "TFileData.h"
#include "TFilterList.h"
#include "TNameStore.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <memory>

// The entries of one archive, in record order, and the text of their names: one owner, moved and
// never copied, so that an entry and its name are released together. Where each name lies is kept
// apart from the entries' extents, so that the name filter, which asks only for names, reads eight
// bytes an entry rather than the whole of it. A million entries make large arrays: the two share
// one block, allocated so that filling it stays cheap.
class TFileDataArray {
public:
    TFileDataArray() noexcept = default;
    TFileDataArray(TFileDataArray&&) noexcept = default;
    TFileDataArray& operator=(TFileDataArray&&) noexcept = default;
    TFileDataArray(const TFileDataArray&) = delete;
    TFileDataArray& operator=(const TFileDataArray&) = delete;

    // Room for count entries, so that adding them up to that count allocates nothing. Throws
    // std::bad_alloc.
    void Reserve(std::size_t count) { FEntries.Reserve(count); }
    // One more entry, zeroed, with an empty name; its extent, to be filled in. Throws
    // std::bad_alloc.
    TFileExtent& Add() { return FEntries.Add(); }
    // count entries: those added, zeroed, with empty names. Throws std::bad_alloc.
    void Resize(std::size_t count) { FEntries.Resize(count); }
    std::size_t Count() const noexcept { return FEntries.Count(); }
    bool IsEmpty() const noexcept { return FEntries.Count() == 0; }

    // A copy of the entry numbered i.
    TFileData operator[](std::size_t i) const noexcept {
        const TFileExtent& extent = FEntries.Second()[i];
        return {NameRef(i), extent.Offset, extent.CompressedSize, extent.OriginalSize};
    }
    // Where the name of the entry numbered i lies, to be set or read on its own.
    TNameRef& NameRef(std::size_t i) noexcept { return FEntries.First()[i]; }
    TNameRef NameRef(std::size_t i) const noexcept { return FEntries.First()[i]; }
    const TNameRef* NameRefs() const noexcept { return FEntries.First(); }

    // The entries in order, as copies: for (const TFileData& entry : files).
    class TIterator {
    public:
        TIterator(const TFileDataArray& files, std::size_t i) noexcept : FFiles(&files), FAt(i) {}
        TFileData operator*() const noexcept { return (*FFiles)[FAt]; }
        TIterator& operator++() noexcept {
            ++FAt;
            return *this;
        }
        bool operator==(const TIterator&) const = default;

    private:
        const TFileDataArray* FFiles;
        std::size_t FAt;
    };
    TIterator begin() const noexcept { return {*this, 0}; }
    TIterator end() const noexcept { return {*this, Count()}; }

    TNameStore& Names() noexcept { return FNames; }
    const TNameStore& Names() const noexcept { return FNames; }

    // The name of an entry of this array, valid while the array lives.
    QStringView Name(const TFileData& entry) const noexcept { return FNames.View(entry.FileName); }

    // An entry of this array with its own copy of its name. Throws std::bad_alloc.
    TOwnedFileData Owned(const TFileData& entry) const {
        return {Name(entry).toString(), entry.Offset, entry.CompressedSize, entry.OriginalSize};
    }

    // What each entry costs, beyond the text of its name.
    static constexpr std::size_t EntryBytes = TEntryColumns<TNameRef, TFileExtent>::PairBytes;

private:
    TEntryColumns<TNameRef, TFileExtent> FEntries; // where each name lies, then the extents
    TNameStore FNames;
};
