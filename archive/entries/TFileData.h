#pragma once

#include "TNameStore.h"

#include <QString>
#include <cstdint>

// Where an entry's bytes lie in the archive and how many there are.
struct TFileExtent {
    std::int64_t Offset = 0;         // absolute position of the entry's bytes in the archive
    std::int32_t CompressedSize = 0; // stored size; 0 means the bytes are stored as they are
    std::int32_t OriginalSize = 0;   // size of the entry's content
};

// One entry of an archive's index, as its TFileDataArray gives it: a copy of its fields, the name
// referring into the array's names.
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

// One entry of a TFileDataArray, referred to by its number (index) in the array: a number rather
// than a pointer (an archive has fewer than 2^31 entries), half a pointer's size, for views of a
// million entries. It owns nothing.
using PFileData = std::uint32_t;
