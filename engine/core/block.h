// Internal side of blocks and block insertions: the insertion's kind data
// and the seams the blocks fill in the graphic tree, the drawing record
// and the metrics report.
#pragma once

#include <cstdint>

struct GraphicRecord;
struct TableRecord;

// The kind data of a block insertion (kind 17).
struct BlockInsertData {
  TableRecord* table;  // the table that holds the inserted block
  uint16_t block_id;
  uint16_t flags;  // INSERT_VIEW
};

namespace qv::engine {

// Installs the insertion box and block lookup of the graphic tree, the
// blocks disposal of the drawing record, the insertion's metrics and the
// redraw's block and insertion matrix.
void InstallBlockSeams();

// The walks that go through block insertions into their blocks.
enum class BlockWalk { kPreviewCount, kExtents, kDraw, kAlwaysVisible };

// Marks a block while one walk goes through it, for the life of the mark.
// A block that inserts itself, directly or through other blocks (a drawing
// read from a file may hold one), is met again while it is marked: that
// re-entry counts as no block, so every walk ends.  Marks nest; each walk
// sees only its own.
class BlockWalkMark {
 public:
  BlockWalkMark(BlockWalk walk, GraphicRecord* block);
  ~BlockWalkMark();
  BlockWalkMark(const BlockWalkMark&) = delete;
  BlockWalkMark& operator=(const BlockWalkMark&) = delete;
  // The block to walk: null for none, or when the walk is already in it.
  GraphicRecord* block() const { return block_; }

 private:
  BlockWalk walk_;
  GraphicRecord* block_;
  BlockWalkMark* outer_;
  bool marked_ = false;
};

}  // namespace qv::engine
