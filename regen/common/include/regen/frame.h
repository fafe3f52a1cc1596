// The regeneration frame: the run of generated children a kind keeps under
// its parametric graphic, and the end of a regeneration.
#pragma once

#include <cstdint>

#include "modlx40.h"

namespace qv::regen {

// Generated children carry this graphic flag (and regen method 0).
constexpr uint32_t kGeneratedFlag = GRAPHIC_GENERATED;

// Finds the kind's run among the children flagged 0x80: the first of them
// that is a vertex graphic starts it, the flagged children after it follow
// in order.  With no run every child is made (the graphic's styles as
// template, regen method 0, flag 0x80) and appended; a run found short is
// completed the same way.  children[i] gets the i-th graphic of the run,
// whose kinds are kinds[0..count-1] (kinds[0] is a vertex graphic).  False
// when a child cannot be made (the run stays as it was found, the new
// children are disposed).
bool GeneratedRun(GraphicRecord* graphic, const int32_t* kinds, int32_t count, GraphicRecord** children);
// The last step of every regeneration: the graphic no longer needs one.
void FinishRegen(GraphicRecord* graphic);

}  // namespace qv::regen
