// Internal side of blocks and block insertions: the insertion's kind data
// and the seams the blocks fill in the graphic tree, the drawing record
// and the metrics report.
#pragma once

#include <cstdint>

struct TableRecord;

// The kind data of a block insertion (kind 17).
struct BlockInsertData {
  TableRecord* table;  // the table that holds the inserted block
  uint16_t block_id;
  uint16_t flags;  // INSERT_VIEW
};

namespace qv::engine {

// Installs the insertion box and block lookup of the graphic tree, the
// blocks disposal of the drawing record and the insertion's metrics.
void InstallBlockSeams();

}  // namespace qv::engine
