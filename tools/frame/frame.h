// What the frame asks of each plug-in (its tool table and factory) and what
// it offers every plug-in's tools: the module instance, string lines and
// the string loaders, the glyph device-context slot.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "win/types.h"

namespace qv::tools {

class CDragger;

// One row of a plug-in's tool table.
struct ToolTableEntry {
  int32_t own_objects;      // ToolRegistration offset 20
  int32_t help_id;          // ToolRequirement offset 0
  uint16_t flags;           // ToolRequirement flags
  int32_t walk_flags;
  uint16_t regen_id;
  int32_t min_count;
  uint8_t kind_mask;
  // A regen kind whose id the registration looks up in the current
  // application for regen_id (0 when not registered); null keeps regen_id.
  const char* regen_name = nullptr;
};

// Provided by each plug-in.
extern const ToolTableEntry* const kPluginTools;
extern const int32_t kPluginToolCount;
CDragger* PluginCreateDragger(int32_t index);  // null for an index without tool
int32_t PluginIsSelector(int32_t index);
GraphicRecord* PluginFindLocalTree(DrawingRecord* drawing, int32_t index);

// The plug-in's module (its resources).
HINSTANCE ModuleInstance();

// Line n of a text (counted from the end with from_end): copies up to the
// next newline or size - 1 characters and a terminator; 1, or 0 (nothing
// written) for a null argument, a size <= 0 or a missing line.
int32_t GetStringLine(char* dest, const char* text, int32_t size, int32_t n, int32_t from_end);
// Line `line` of string `id` into the buffer: 1, or 0 (nothing written
// when size <= 0) when the string or line is missing.
int32_t LoadStringLine(char* buffer, uint32_t id, int32_t size, int32_t line);
// The tool's title (line 1 of string index): empty when missing.
void ToolTitle(int32_t index, char* buffer, int32_t size);

// The glyph device-context function handed by the host.
void SetGlyphDCProc(void* (*proc)());
void* (*GetGlyphDCProc())();

}  // namespace qv::tools
