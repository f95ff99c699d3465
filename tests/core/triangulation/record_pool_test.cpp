#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "triangulation/live_records.h"
#include "triangulation/record_pool.h"
#include "triangulation/triangulation_records.h"

namespace corvane {
namespace {

using Pool = RecordPool<TriangulationVertex>;

std::vector<TriangulationVertex*> create(Pool& pool, int count) {
    std::vector<TriangulationVertex*> records;
    for (int k = 0; k < count; ++k) {
        records.push_back(pool.create());
        records.back()->point = {double(k), 0};
    }
    return records;
}

std::vector<TriangulationVertex*> visited(Pool const& pool) {
    std::vector<TriangulationVertex*> result;
    for (TriangulationVertex* r : pool) result.push_back(r);
    return result;
}

// Blocks hold 14, 30, 46, ... records: 14 fill the first block, the 15th
// opens a second of 30 (capacity 44), the 45th a third of 46 (capacity 90).
TEST(RecordPool, GrowsByBlocksSixteenLargerEachTime) {
    Pool pool;
    EXPECT_EQ(pool.capacity(), 0u);
    struct Step {
        int records;
        std::size_t capacity;
    };
    for (Step const step : {Step{1, 14}, Step{14, 14}, Step{15, 44}, Step{44, 44}, Step{45, 90}}) {
        while (pool.size() < std::size_t(step.records)) pool.create();
        EXPECT_EQ(pool.capacity(), step.capacity) << step.records << " records";
    }
    EXPECT_TRUE(pool.counts_consistent());
}

TEST(RecordPool, HandsOutANewBlockInIncreasingAddressOrder) {
    Pool pool;
    std::vector<TriangulationVertex*> const records = create(pool, 14);
    for (std::size_t k = 1; k < records.size(); ++k) EXPECT_EQ(records[k], records[k - 1] + 1);
}

TEST(RecordPool, ReusesTheMostRecentlyFreedSlotFirst) {
    Pool pool;
    std::vector<TriangulationVertex*> const records = create(pool, 5);
    pool.destroy(records[1]);
    pool.destroy(records[3]);
    EXPECT_EQ(Pool::state_of(*records[3]), SlotState::free);
    EXPECT_EQ(pool.create(), records[3]);
    EXPECT_EQ(pool.create(), records[1]);
    EXPECT_EQ(pool.create(), records[4] + 1);
    EXPECT_EQ(pool.size(), 6u);
    EXPECT_TRUE(pool.counts_consistent());
}

// A reused slot keeps its place in the address order instead of going to the
// end, and iteration crosses block boundaries in block order.
TEST(RecordPool, IteratesInAddressOrderAcrossBlocksSkippingFreeSlots) {
    Pool pool;
    std::vector<TriangulationVertex*> records = create(pool, 20);  // 14 in the first block, 6 in the second
    pool.destroy(records[2]);
    pool.destroy(records[15]);
    pool.destroy(records[13]);  // the last record of the first block
    TriangulationVertex* const reused = pool.create();
    EXPECT_EQ(reused, records[13]);

    std::vector<TriangulationVertex*> expected;
    for (std::size_t k = 0; k < records.size(); ++k) {
        if (k != 2 && k != 15) expected.push_back(records[k]);
    }
    EXPECT_EQ(visited(pool), expected);
    EXPECT_TRUE(pool.counts_consistent());
}

TEST(RecordPool, IteratesNothingWhenEmptyOrAllFreed) {
    Pool pool;
    EXPECT_TRUE(visited(pool).empty());
    for (TriangulationVertex* r : create(pool, 3)) pool.destroy(r);
    EXPECT_TRUE(visited(pool).empty());
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_TRUE(pool.counts_consistent());
}

TEST(RecordPool, ClearingReturnsToAFirstBlockOfFourteen) {
    Pool pool;
    create(pool, 50);
    pool.clear();
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(pool.capacity(), 0u);
    EXPECT_EQ(pool.next_block_size(), 14u);
    TriangulationVertex* const r = pool.create();
    EXPECT_EQ(pool.capacity(), 14u);
    EXPECT_EQ(r->face(), nullptr);
    EXPECT_EQ(r->point.x, 0.0);
    EXPECT_EQ(visited(pool), std::vector<TriangulationVertex*>{r});
}

// The state bits share the link word: a live record's link reads back exactly
// as set, and a record handed out again starts from a null link.
TEST(RecordPool, KeepsTheStateInTheLinkWordWithoutDisturbingIt) {
    static_assert(sizeof(TriangulationVertex) == 3 * sizeof(double), "a vertex is its point and one link word");
    static_assert(sizeof(TriangulationFace) == 6 * sizeof(void*), "a face is three vertices and three neighbours");
    Pool pool;
    std::vector<TriangulationVertex*> const records = create(pool, 3);
    RecordPool<TriangulationFace> faces;
    FaceHandle const some_face = faces.create();
    records[1]->set_face(some_face);
    EXPECT_EQ(Pool::state_of(*records[1]), SlotState::used);
    EXPECT_EQ(records[1]->face(), some_face);
    pool.destroy(records[1]);
    EXPECT_EQ(pool.create()->face(), nullptr);
}

// A live record of any block is found; a freed slot, a sentinel, a pointer
// into the middle of a record and one outside every block are not.
TEST(LiveRecords, TellsALiveRecordFromAnyOtherPointer) {
    Pool pool;
    std::vector<TriangulationVertex*> const records = create(pool, 50);  // three blocks
    pool.destroy(records[20]);
    LiveRecords<TriangulationVertex> const live(pool);
    TriangulationVertex const elsewhere;
    auto const* inside = reinterpret_cast<TriangulationVertex const*>(reinterpret_cast<char const*>(records[5]) + 8);
    struct Case {
        char const* what;
        TriangulationVertex const* record;
        bool live;
    } const cases[] = {{"first block", records[0], true},
                       {"second block", records[30], true},
                       {"third block", records[49], true},
                       {"freed slot", records[20], false},
                       {"sentinel before the first record", records[0] - 1, false},
                       {"inside a record", inside, false},
                       {"outside the pool", &elsewhere, false},
                       {"null", nullptr, false}};
    for (Case const& c : cases) EXPECT_EQ(live.contains(c.record), c.live) << c.what;
}

}  // namespace
}  // namespace corvane
