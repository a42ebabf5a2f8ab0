#pragma once

#include "HugePages.h"

#include <QString>
#include <cstdint>
#include <vector>

// One entry of an archive's index, in the archive's record order.
struct TFileData {
    QString FileName;                // path inside the archive, as stored (separators included)
    std::int64_t Offset = 0;         // absolute position of the entry's bytes in the archive
    std::int32_t CompressedSize = 0; // stored size; 0 means the bytes are stored as they are
    std::int32_t OriginalSize = 0;   // size of the entry's content

    bool operator==(const TFileData&) const = default;
};

// Refers to one element of the window's entry array; owns nothing.
using PFileData = const TFileData*;

// The entries of one archive, in record order. A million entries make a large array: it is
// allocated so that filling it stays cheap.
using TFileDataArray = std::vector<TFileData, THugePageAllocator<TFileData>>;

// The entries a list shows, in order; each refers into a TFileDataArray.
using TFilterList = std::vector<PFileData, THugePageAllocator<PFileData>>;
