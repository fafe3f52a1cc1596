// The plain-table sections of the native drawing file: entries of name and
// text (drawing variables, template macros and symbols, style
// associations, application ids) and the short variables list of symbol
// files.
#include <cstring>

#include "native_file.h"

namespace qvw {

namespace {

constexpr int32_t kNameBuffer = 32;
constexpr int32_t kValueBuffer = 128;
constexpr uint32_t kTableDropsCollisions = 0x20;
// The drawing variables a symbol file carries ($ANGDIR ... $GDSPACE).
constexpr uint16_t kFirstSymbolVariable = 20522;
constexpr uint16_t kSymbolVariableCount = 15;

void WriteEntry(NativeFileContext& context, TableRecord* table, uint16_t id, uint8_t code) {
  NativeArchive& a = *context.archive;
  char name[kNameBuffer] = {};
  TableEntryGetName(table, id, name, sizeof name);
  for (char* p = name; *p; ++p)
    if (*p == ' ') *p = '_';
  a.WriteItemTag(code, 1);
  a.WriteItemType(kTypeString);
  a.WriteString(name);
  const char* value = reinterpret_cast<const char*>(TableEntryGetData(table, id));
  a.WriteItemTag(code, 2);
  a.WriteItemType(kTypeString);
  a.WriteString(value ? value : "");
}

char* HeapCopy(const char* text) {
  size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(MODLXNewEx(static_cast<int32_t>(n)));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

int32_t WritePlainTable(NativeFileContext& context, TableRecord* table, uint8_t code) {
  ++context.nesting;
  int32_t count = table ? TableCount(table) : 0;
  ProgressBegin(context, SavingString(code), count, kPlainTableThreshold);
  context.archive->WriteLong(count);
  int32_t done = 0, result = 0;
  uintptr_t it = 0;
  for (uint16_t id = table ? TableEntryFirst(table, &it) : 0; id && done < count; id = TableEntryNext(table, &it)) {
    WriteEntry(context, table, id, code);
    ++done;
    result = ProgressStep(context, done, kPlainTableThreshold);
    if (result < 0) break;
  }
  // A table that listed fewer entries than it counted still gives a
  // readable section.
  for (; result == 0 && done < count; ++done) {
    context.archive->WriteItemTag(code, 1);
    context.archive->WriteItemType(kTypeString);
    context.archive->WriteString("");
    context.archive->WriteItemTag(code, 2);
    context.archive->WriteItemType(kTypeString);
    context.archive->WriteString("");
  }
  --context.nesting;
  return result;
}

int32_t WriteSymbolVariables(NativeFileContext& context) {
  ++context.nesting;
  TableRecord* table = DrawingGetTable(context.drawing, "_DrawingDefaults_");
  context.archive->WriteLong(kSymbolVariableCount);
  for (uint16_t i = 0; i < kSymbolVariableCount; ++i)
    WriteEntry(context, table, static_cast<uint16_t>(kFirstSymbolVariable + i), kSectionVariables);
  --context.nesting;
  return 0;
}

int32_t ReadPlainTable(NativeFileContext& context, TableRecord* table, uint8_t code) {
  NativeArchive& a = *context.archive;
  const int32_t error = SectionReadError(code);
  ++context.nesting;
  int32_t count = a.ReadLong();
  ProgressBegin(context, LoadingString(code), count, kPlainTableThreshold);
  int32_t result = 0;
  for (int32_t i = 0; i < count && result == 0; ++i) {
    result = ProgressStep(context, i, kPlainTableThreshold);
    if (result < 0) break;
    char name[kNameBuffer], value[kValueBuffer];
    if (a.ReadItemTag(code) != 1 || a.ReadItemType() != kTypeString) {
      result = error;
      break;
    }
    a.ReadString(name, sizeof name);
    for (char* p = name; *p; ++p)
      if (*p == '_') *p = ' ';
    if (a.ReadItemTag(code) != 2 || a.ReadItemType() != kTypeString) {
      result = error;
      break;
    }
    a.ReadString(value, sizeof value);
    // A stream that ends inside an entry leaves no entry.
    if (!a.IsGood()) {
      result = error;
      break;
    }
    if (!table) continue;
    uintptr_t it = 0;
    uint16_t id = TableEntryGetIDFirst(table, &it, name);
    if (id && (TableGetFlags(table) & kTableDropsCollisions)) continue;
    char* copy = HeapCopy(value);
    if (!copy) {
      result = kResultUnknownError;
      break;
    }
    if (id) {
      auto* old = reinterpret_cast<char*>(TableEntryGetData(table, id));
      TableEntrySetData(table, id, reinterpret_cast<intptr_t>(copy));
      if (old && old != copy) MODLXDisposeEx(old);
    } else {
      id = TableEntryNew(table, name, 0);
      if (!id) {
        // A table that takes no entry of this name (a fixed variables
        // table) drops it, as a file of a newer build may carry one.
        MODLXDisposeEx(copy);
        continue;
      }
      TableEntrySetData(table, id, reinterpret_cast<intptr_t>(copy));
    }
  }
  --context.nesting;
  return result;
}

}  // namespace qvw
