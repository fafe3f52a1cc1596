// The handle table: 32-bit values for drawing, graphic, vertex and viewport
// records, from a counter (never 0, never reused), with the record's kind.
#include "core/handles.h"

#include <unordered_map>

#include "core/record_header.h"
#include "modlx/handles.h"

namespace qv::engine {

size_t g_handle_count = 0;

namespace {

struct Entry {
  void* record;
  int32_t kind;
};

// A record's value with its kind, so that a look-up by record is one find.
struct Value {
  uint32_t value;
  int32_t kind;
};

struct Table {
  std::unordered_map<uint32_t, Entry> by_value;
  std::unordered_map<const void*, Value> by_record;
  uint32_t last = 0;
};

Table& TheTable() {
  static Table* table = new Table;  // lives to the end of the process
  return *table;
}

bool KnownKind(int32_t kind) { return kind >= HANDLE_KIND_DRAWING && kind <= HANDLE_KIND_VIEWPORT; }

// Drawings and graphics carry their tag; vertices and viewports cannot be told apart.
bool TagFits(int32_t kind, const void* record) {
  const auto* h = static_cast<const RecordHeader*>(record);
  if (kind == HANDLE_KIND_DRAWING) return h->tag == kTagDrawing;
  if (kind == HANDLE_KIND_GRAPHIC) return h->tag == kTagGraphic;
  return true;
}

}  // namespace

void HandleDropRecord(const void* record) {
  Table& t = TheTable();
  auto it = t.by_record.find(record);
  if (it == t.by_record.end()) return;
  t.by_value.erase(it->second.value);
  t.by_record.erase(it);
  g_handle_count = t.by_record.size();
}

uint32_t HandleLastValue() { return TheTable().last; }
size_t HandleLiveCount() { return TheTable().by_record.size(); }

}  // namespace qv::engine

using qv::engine::TheTable;

MODLX_API uint32_t MODLX_CALL HandleFromRecord(int32_t kind, void* record) {
  if (!record || !qv::engine::KnownKind(kind) || !qv::engine::TagFits(kind, record)) return 0;
  auto& t = TheTable();
  auto it = t.by_record.find(record);
  if (it != t.by_record.end()) return it->second.kind == kind ? it->second.value : 0;
  if (t.last == UINT32_MAX) return 0;
  const uint32_t value = ++t.last;
  t.by_value.emplace(value, qv::engine::Entry{record, kind});
  t.by_record.emplace(record, qv::engine::Value{value, kind});
  qv::engine::g_handle_count = t.by_record.size();
  return value;
}

MODLX_API uint32_t MODLX_CALL HandleFind(int32_t kind, const void* record) {
  if (!record || !qv::engine::g_handle_count) return 0;
  auto& t = TheTable();
  auto it = t.by_record.find(record);
  if (it == t.by_record.end()) return 0;
  return it->second.kind == kind ? it->second.value : 0;
}

MODLX_API void* MODLX_CALL HandleToRecord(uint32_t handle, int32_t kind) {
  if (!handle || !qv::engine::g_handle_count) return nullptr;
  auto& t = TheTable();
  auto it = t.by_value.find(handle);
  return it != t.by_value.end() && it->second.kind == kind ? it->second.record : nullptr;
}
