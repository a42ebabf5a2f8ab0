/*
 * Sizes the name store and the entry array up front, then appends each name's bytes and points the
 * entry of the same number at them.
 */
#include "EntriesNamed.h"

#include <cstdint>

TFileDataArray EntriesNamed(std::span<const QByteArray> names, TNameOrder order) {
    TFileDataArray files;
    std::size_t bytes = 0;
    for (const QByteArray& name : names)
        bytes += static_cast<std::size_t>(name.size());
    files.Names().Expect(bytes);
    files.Resize(names.size());
    for (std::size_t n = 0; n < names.size(); ++n) {
        // With three names, LastFirst fills entries 2, 1, 0.
        const std::size_t entry = order == TNameOrder::AsListed ? n : names.size() - 1 - n;
        files.NameRef(entry) =
            files.Names().Append(names[entry].constData(), static_cast<std::uint16_t>(names[entry].size()));
    }
    return files;
}
