// The entries' two arrays in one block: pairs stay paired through growth, new pairs are made
// anew, and a growth that cannot be had leaves the pairs as they were.
#include "TEntryColumns.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <new>

namespace {

struct TKey {
    std::uint64_t Value = 0;
};
struct TPayload {
    std::int64_t A = 0;
    std::int32_t B = 0;
    std::int32_t C = 0;
};
using TColumns = TEntryColumns<TKey, TPayload>;

void Fill(TColumns& columns, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        TPayload& payload = columns.Add();
        payload = {static_cast<std::int64_t>(i) << 33, static_cast<std::int32_t>(i), -static_cast<std::int32_t>(i)};
        columns.First()[columns.Count() - 1].Value = 1000 + i;
    }
}

void ExpectFilled(const TColumns& columns, std::size_t count) {
    ASSERT_GE(columns.Count(), count);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(columns.First()[i].Value, 1000 + i);
        EXPECT_EQ(columns.Second()[i].A, static_cast<std::int64_t>(i) << 33);
        EXPECT_EQ(columns.Second()[i].B, static_cast<std::int32_t>(i));
        EXPECT_EQ(columns.Second()[i].C, -static_cast<std::int32_t>(i));
    }
}

void ExpectMadeAnew(const TColumns& columns, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(columns.First()[i].Value, 0u);
        EXPECT_EQ(columns.Second()[i].A, 0);
        EXPECT_EQ(columns.Second()[i].B, 0);
        EXPECT_EQ(columns.Second()[i].C, 0);
    }
}

TEST(EntryColumns, PairsStayPairedAsTheBlockGrows) {
    TColumns columns;
    Fill(columns, 1000); // from none, through several larger blocks
    EXPECT_EQ(columns.Count(), 1000u);
    ExpectFilled(columns, 1000);

    columns.Reserve(5000);
    ExpectFilled(columns, 1000);
    columns.Resize(3000);
    ExpectFilled(columns, 1000);
    ExpectMadeAnew(columns, 1000, 3000);
}

TEST(EntryColumns, PairsGrownIntoAgainAreMadeAnew) {
    TColumns columns;
    Fill(columns, 100);
    columns.Resize(10);
    EXPECT_EQ(columns.Count(), 10u);
    columns.Resize(100);
    ExpectFilled(columns, 10);
    ExpectMadeAnew(columns, 10, 100);
}

TEST(EntryColumns, AGrowthThatCannotBeHadLeavesThePairs) {
    TColumns columns;
    Fill(columns, 100);
    EXPECT_THROW(columns.Reserve(std::size_t{1} << 50), std::bad_alloc);            // no address space is that large
    EXPECT_THROW(columns.Resize(static_cast<std::size_t>(-1) / 8), std::bad_alloc); // its size overflows
    EXPECT_EQ(columns.Count(), 100u);
    ExpectFilled(columns, 100);
    Fill(columns, 1); // and the columns go on as before
    EXPECT_EQ(columns.Count(), 101u);
}

TEST(EntryColumns, AMoveTakesThePairsAndLeavesNone) {
    TColumns columns;
    Fill(columns, 50);
    TColumns moved = std::move(columns);
    ExpectFilled(moved, 50);
    EXPECT_EQ(columns.Count(), 0u); // NOLINT(bugprone-use-after-move): a moved-from state is defined
    TColumns assigned;
    Fill(assigned, 3);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Count(), 50u);
    ExpectFilled(assigned, 50);
}

} // namespace
