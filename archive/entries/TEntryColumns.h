#pragma once

#include "HugePages.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// Two arrays of one count, each item of the first paired with the same item of the second, held in
// one large block: the first array, then the second. One block rather than two keeps to one the
// end of a block that falls short of a huge page, where the memory is faulted in 4 KiB at a time.
// The items are trivially copyable values, moved by copying their bytes; an item added or grown into is made
// as its type's default makes it.
template <class TFirst, class TSecond>
class TEntryColumns {
    static_assert(std::is_trivially_copyable_v<TFirst> && std::is_trivially_copyable_v<TSecond>);
    // The second array starts where the first ends, aligned for its items.
    static_assert(sizeof(TFirst) % alignof(TSecond) == 0);
    static_assert(alignof(TFirst) <= alignof(std::max_align_t) && alignof(TSecond) <= alignof(std::max_align_t));

public:
    TEntryColumns() noexcept = default;
    TEntryColumns(TEntryColumns&& other) noexcept
        : FBlock(std::move(other.FBlock)), FCount(std::exchange(other.FCount, 0)),
          FCapacity(std::exchange(other.FCapacity, 0)) {}
    TEntryColumns& operator=(TEntryColumns&& other) noexcept {
        FBlock = std::move(other.FBlock);
        FCount = std::exchange(other.FCount, 0);
        FCapacity = std::exchange(other.FCapacity, 0);
        return *this;
    }

    std::size_t Count() const noexcept { return FCount; }

    // Room for count pairs, so that growing to that count allocates nothing. Throws
    // std::bad_alloc, with the pairs as they were.
    void Reserve(std::size_t count) {
        if (count <= FCapacity)
            return;
        if (count > static_cast<std::size_t>(-1) / PairBytes)
            throw std::bad_array_new_length();
        TBlock larger(static_cast<std::byte*>(AllocateLarge(count * PairBytes)), TFree{count * PairBytes});
        if (FCount > 0) { // with none there may be no block, and memcpy takes no null pointer
            std::memcpy(larger.get(), First(), FCount * sizeof(TFirst));
            std::memcpy(larger.get() + count * sizeof(TFirst), Second(), FCount * sizeof(TSecond));
        }
        FBlock = std::move(larger);
        FCapacity = count;
    }

    // One more pair, made anew; its second item. Throws std::bad_alloc.
    TSecond& Add() {
        if (FCount == FCapacity)
            Reserve(std::max<std::size_t>(16, 2 * FCapacity));
        new (First() + FCount) TFirst;
        return *new (Second() + FCount++) TSecond;
    }

    // count pairs: those there, then pairs made anew. Throws std::bad_alloc.
    void Resize(std::size_t count) {
        Reserve(count);
        for (; FCount < count; ++FCount) {
            new (First() + FCount) TFirst;
            new (Second() + FCount) TSecond;
        }
        FCount = count;
    }

    TFirst* First() noexcept { return reinterpret_cast<TFirst*>(FBlock.get()); }
    const TFirst* First() const noexcept { return reinterpret_cast<const TFirst*>(FBlock.get()); }
    TSecond* Second() noexcept { return reinterpret_cast<TSecond*>(FBlock.get() + FCapacity * sizeof(TFirst)); }
    const TSecond* Second() const noexcept {
        return reinterpret_cast<const TSecond*>(FBlock.get() + FCapacity * sizeof(TFirst));
    }

    static constexpr std::size_t PairBytes = sizeof(TFirst) + sizeof(TSecond);

private:
    struct TFree {
        std::size_t Bytes = 0;
        void operator()(std::byte* block) const noexcept { FreeLarge(block, Bytes); }
    };
    using TBlock = std::unique_ptr<std::byte[], TFree>;

    TBlock FBlock;
    std::size_t FCount = 0;
    std::size_t FCapacity = 0;
};
