// The order of a client data set's records (see RowOrder.h).
#include "platform/db/RowOrder.h"

namespace {

// A block is split in two when it grows past kMaxBlock; a new order fills its blocks to kFillBlock,
// which leaves room for inserts before the first split.
constexpr size_t kMaxBlock = 512;
constexpr size_t kFillBlock = 384;

}  // namespace

int TRowOrder::At(int Index) const {
    const size_t b = BlockAt(Index);
    return FBlocks[b]->Items[static_cast<size_t>(Index - FStart[b])];
}

size_t TRowOrder::BlockAt(int Index) const {
    auto holds = [&](size_t B) {
        return B < FBlocks.size() && Index >= FStart[B] &&
               Index - FStart[B] < static_cast<int>(FBlocks[B]->Items.size());
    };
    // The remembered block is tested before use, so a stale FLast after an insert, erase or split
    // costs a search but gives no wrong block.
    if (holds(FLast)) return FLast;
    if (holds(FLast + 1)) return ++FLast;
    // The last block starting at or before Index: with starts 0, 384 and 768, Index 400 finds 768
    // as the first greater start, and one back is block 1.
    FLast = static_cast<size_t>(std::upper_bound(FStart.begin(), FStart.end(), Index) - FStart.begin()) - 1;
    return FLast;
}

int TRowOrder::PositionOf(int Record) const {
    if (Record < 0 || static_cast<size_t>(Record) >= FBlockOf.size() || !FBlockOf[static_cast<size_t>(Record)])
        return -1;
    // Seq leads from the block to its start without a search over the blocks, so it must match the
    // block's place in FBlocks.
    const TBlock& b = *FBlockOf[static_cast<size_t>(Record)];
    const auto it = std::find(b.Items.begin(), b.Items.end(), Record);
    return FStart[b.Seq] + static_cast<int>(it - b.Items.begin());
}

void TRowOrder::Insert(int Index, int Record) {
    if (FBlocks.empty()) {
        FBlocks.push_back(std::make_unique<TBlock>());
        FStart.push_back(0);
    }
    // BlockAt needs an Index below FSize, so an append goes straight to the last block.
    const size_t b = Index == FSize ? FBlocks.size() - 1 : BlockAt(Index);
    TBlock& block = *FBlocks[b];
    block.Items.insert(block.Items.begin() + (Index - FStart[b]), Record);
    if (static_cast<size_t>(Record) >= FBlockOf.size()) FBlockOf.resize(static_cast<size_t>(Record) + 1, nullptr);
    FBlockOf[static_cast<size_t>(Record)] = &block;
    ++FSize;
    // The later starts move before a split, which then only has to add the start of the new half.
    Shift(b + 1, 1);
    if (block.Items.size() > kMaxBlock) Split(b);
}

void TRowOrder::Erase(int Index) {
    const size_t b = BlockAt(Index);
    TBlock& block = *FBlocks[b];
    const auto at = block.Items.begin() + (Index - FStart[b]);
    // Cleared before the erase, which invalidates the iterator.
    FBlockOf[static_cast<size_t>(*at)] = nullptr;
    block.Items.erase(at);
    --FSize;
    Shift(b + 1, -1);
    // No empty block may stay: PartitionPoint reads the last item of a block, and BlockAt relies
    // on distinct starts.
    if (block.Items.empty()) RemoveBlock(b);
}

void TRowOrder::Assign(const std::vector<int>& Records) {
    Clear();
    for (size_t from = 0; from < Records.size(); from += kFillBlock) {
        auto block = std::make_unique<TBlock>();
        const size_t to = std::min(Records.size(), from + kFillBlock);
        // One slot beyond the limit, because Insert adds the record first and splits afterwards.
        block->Items.reserve(kMaxBlock + 1);
        block->Items.assign(Records.begin() + static_cast<std::ptrdiff_t>(from),
                            Records.begin() + static_cast<std::ptrdiff_t>(to));
        block->Seq = FBlocks.size();
        FStart.push_back(static_cast<int>(from));
        FBlocks.push_back(std::move(block));
    }
    int most = -1;
    for (int r : Records) most = std::max(most, r);
    // Sized by the highest record number, not the count; an empty order leaves most at -1 and the
    // table empty.
    FBlockOf.assign(static_cast<size_t>(most + 1), nullptr);
    for (const auto& b : FBlocks)
        for (int r : b->Items) FBlockOf[static_cast<size_t>(r)] = b.get();
    FSize = static_cast<int>(Records.size());
}

void TRowOrder::Clear() {
    FBlocks.clear();
    FStart.clear();
    FBlockOf.clear();
    FSize = 0;
    FLast = 0;
}

void TRowOrder::Split(size_t Block) {
    TBlock& first = *FBlocks[Block];
    auto second = std::make_unique<TBlock>();
    // At 513 items the first block keeps 256 and the second takes 257.
    const size_t half = first.Items.size() / 2;
    second->Items.reserve(kMaxBlock + 1);
    second->Items.assign(first.Items.begin() + static_cast<std::ptrdiff_t>(half), first.Items.end());
    first.Items.resize(half);
    // Only the moved records need a new pointer; blocks live on the heap, so growing FBlocks
    // leaves the other pointers valid.
    for (int r : second->Items) FBlockOf[static_cast<size_t>(r)] = second.get();
    FStart.insert(FStart.begin() + static_cast<std::ptrdiff_t>(Block + 1), FStart[Block] + static_cast<int>(half));
    FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(Block + 1), std::move(second));
    for (size_t b = Block + 1; b < FBlocks.size(); ++b) FBlocks[b]->Seq = b;
}

void TRowOrder::RemoveBlock(size_t Block) {
    FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(Block));
    FStart.erase(FStart.begin() + static_cast<std::ptrdiff_t>(Block));
    // Blocks behind the gap move down one place; their starts were already corrected by Erase.
    for (size_t b = Block; b < FBlocks.size(); ++b) FBlocks[b]->Seq = b;
    FLast = 0;
}

void TRowOrder::Shift(size_t Block, int Delta) {
    for (size_t b = Block; b < FStart.size(); ++b) FStart[b] += Delta;
}
