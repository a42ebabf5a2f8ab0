#include "HugePages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t HugePage = 2u << 20;
constexpr std::size_t LargeArray = 4u << 20;

std::size_t PageRounded(std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) & ~(page - 1);
}

// Advises huge pages for the whole 2 MiB-aligned pages inside [begin, begin + size).
void AdviseHugePages(void* begin, std::size_t size) noexcept {
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t last = (start + size) & ~(HugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace

// A large array gets a mapping of its own that starts on a huge page: mapped with room to spare,
// then trimmed at both ends, so nothing beyond its last page stays mapped.
void* AllocateLarge(std::size_t bytes) {
    if (bytes < LargeArray) {
        if (void* block = std::malloc(bytes == 0 ? 1 : bytes))
            return block;
        throw std::bad_alloc();
    }
    const std::size_t length = PageRounded(bytes);
    void* mapped = ::mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + HugePage - 1) & ~(HugePage - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    const std::uintptr_t end = start + length + HugePage;
    if (end > aligned + length)
        ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    AdviseHugePages(reinterpret_cast<void*>(aligned), length);
    return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* block, std::size_t bytes) noexcept {
    if (bytes < LargeArray)
        std::free(block);
    else
        ::munmap(block, PageRounded(bytes));
}
