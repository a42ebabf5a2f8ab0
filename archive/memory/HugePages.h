#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

// The index of a large archive fills a hundred megabytes or more at once. Faulting that in 4 KiB
// pages costs more than reading the archive, so large arrays ask the kernel for transparent huge
// pages; where it has none, nothing changes but the advice being ignored.

// Allocates arrays of a few MiB or more 2 MiB-aligned with huge pages advised; smaller ones as
// usual. FreeLarge takes the size that AllocateLarge was given.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* block, std::size_t bytes) noexcept;

template <class T>
struct THugePageAllocator {
    using value_type = T;

    THugePageAllocator() = default;
    template <class U>
    THugePageAllocator(const THugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLarge(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { FreeLarge(block, count * sizeof(T)); }

    // Elements made without a value are default-initialised, not zeroed: an array about to be
    // written through is not written twice. (An element type with initialisers of its own still
    // gets them.)
    template <class U>
    void construct(U* element) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(element)) U;
    }
    template <class U, class... Arguments>
    void construct(U* element, Arguments&&... arguments) {
        ::new (static_cast<void*>(element)) U(std::forward<Arguments>(arguments)...);
    }

    template <class U>
    bool operator==(const THugePageAllocator<U>&) const noexcept {
        return true;
    }
};
