// The order in which a client data set keeps or shows its records: a sequence of record numbers, each
// at most once, held in blocks of a few hundred with the start of each block. Reading the record at a
// position, finding the position of a record and inserting or removing one each cost a search and the
// shifting of one block, never of the whole order, so that a post that moves a row stays cheap however
// many rows there are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

class TRowOrder {
public:
    int Size() const { return FSize; }
    bool Empty() const { return FSize == 0; }
    // The record at Index (0 <= Index < Size()).
    int At(int Index) const;
    // The position of Record; -1 when it is not in the order.
    int PositionOf(int Record) const;
    // Puts Record (not in the order yet) at Index (0 <= Index <= Size()).
    void Insert(int Index, int Record);
    void Erase(int Index);
    // The order becomes Records.
    void Assign(const std::vector<int>& Records);
    void Clear();

    // Calls F with each record in order.
    template <class F> void ForEach(F&& Fn) const {
        for (const auto& b : FBlocks)
            for (int r : b->Items) Fn(r);
    }
    // The first position whose record does not satisfy Before, where every record that satisfies it
    // comes before every one that does not (a binary search: Before is asked O(log Size()) times).
    template <class Pred> int PartitionPoint(Pred&& Before) const {
        size_t lo = 0, hi = FBlocks.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (Before(FBlocks[mid]->Items.back())) lo = mid + 1;
            else hi = mid;
        }
        if (lo == FBlocks.size()) return FSize;
        const std::vector<int>& items = FBlocks[lo]->Items;
        return FStart[lo] + static_cast<int>(std::partition_point(items.begin(), items.end(), Before) - items.begin());
    }

private:
    struct TBlock {
        std::vector<int> Items;
        size_t Seq = 0;  // its place among the blocks
    };
    // The block that holds position Index (0 <= Index < Size()).
    size_t BlockAt(int Index) const;
    void Split(size_t Block);
    void RemoveBlock(size_t Block);
    // The starts of the blocks from Block on, after the size of the one before changed by Delta.
    void Shift(size_t Block, int Delta);

    std::vector<std::unique_ptr<TBlock>> FBlocks;
    std::vector<int> FStart;        // the position of each block's first record
    std::vector<TBlock*> FBlockOf;  // by record number: the block holding it
    int FSize = 0;
    mutable size_t FLast = 0;  // the block of the last position read (rows are mostly read in turn)
};
