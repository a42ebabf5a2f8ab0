#pragma once

#include "ErrorOf.h"
#include "IndexReader.h"

#include <QString>
#include <limits>
#include <string>
#include <vector>

// What reading an archive's index leaves: the entries, and the message it failed with.
struct LoadedIndex {
    std::string Error; // empty when the index loaded
    TFileDataArray Files;
};

// Every entry with its own copy of its name, to compare with a fixture's expectation.
inline std::vector<TOwnedFileData> Owned(const TFileDataArray& files) {
    std::vector<TOwnedFileData> owned;
    for (const TFileData& entry : files)
        owned.push_back(files.Owned(entry));
    return owned;
}

inline LoadedIndex LoadIndex(const QString& path,
                             std::uint64_t memoryBudget = std::numeric_limits<std::uint64_t>::max()) {
    LoadedIndex loaded;
    loaded.Error = ErrorOf([&] { ReadArchiveIndex(path, loaded.Files, memoryBudget); });
    return loaded;
}
