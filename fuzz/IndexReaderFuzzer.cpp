// Any bytes as an archive: the index reader must load them or fail with one of its own messages,
// and the filter must then handle whatever it loaded.
#include "Errors.h"
#include "IndexReader.h"
#include "MemoryFile.h"
#include "NameFilter.h"

#include <QLocale>

namespace {

// Keeps an absurd entry count from costing the fuzzer its memory limit: such counts are refused
// as they would be on a machine with this little memory.
constexpr std::uint64_t MemoryBudget = 1u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file;
    static const TCaseFolder folder(QLocale::c());
    file.Hold(data, size);
    TFileDataArray files;
    try {
        ReadArchiveIndex(file.Path(), files, MemoryBudget);
    } catch (const Exception&) {
    }
    for (const char* search : {"", "a", "ES\\"})
        (void)FilterEntries(files, QString::fromLatin1(search), folder);
    return 0;
}
