/*
 * Large blocks start and end on 2 MiB bounds so that the kernel can back them with huge pages;
 * smaller ones come from plain malloc.
 */
#include "HugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr std::size_t HugePage = 2u << 20;
constexpr std::size_t LargeArray = 4u << 20;

} // namespace

void AdviseHugePages(void* begin, std::size_t size) noexcept {
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    // Rounded inward, so no page outside the range is advised: 3 to 7 MiB gives 4 to 6.
    const std::uintptr_t first = (start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t last = (start + size) & ~(HugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void* AllocateLarge(std::size_t bytes) {
    if (bytes < LargeArray) {
        // malloc(0) may return null, which would pass for a failure.
        if (void* block = std::malloc(bytes == 0 ? 1 : bytes))
            return block;
        throw std::bad_alloc();
    }
    const std::size_t rounded = (bytes + HugePage - 1) & ~(HugePage - 1);
    void* block = std::aligned_alloc(HugePage, rounded);
    if (block == nullptr)
        throw std::bad_alloc();
    AdviseHugePages(block, rounded);
    return block;
}

void FreeLarge(void* block) noexcept {
    std::free(block);
}
