// The DXF reader: the state of one import, the group reader (pairs of a
// code line and a value line, comments dropped, one pair of push-back,
// progress and cancel per group 0), the section loop and the mapping of
// its error flags to the import's result code.  The section readers live in
// dxf_header_section.cpp, dxf_tables.cpp, dxf_entities.cpp,
// dxf_entity_parsers.cpp and dxf_objects_section.cpp.
#pragma once

#include <cstdint>

#include "dxf_context.h"
#include "dxf_file.h"
#include "dxf_records.h"

namespace dxf {

class DxfAttribObject;
class DxfEntityObject;
class DxfGroupObject;
class DxfNameHashTable;

// Error flags.
constexpr int16_t kFlagEof = 1;
constexpr int16_t kFlagOpenFailed = 2;
constexpr int16_t kFlagReadFailed = 8;
constexpr int16_t kFlagFormat = 0x10;
constexpr int16_t kFlagMemory = 0x20;
constexpr int16_t kFlagRefused = 0x40;
constexpr int16_t kFlagCancelled = static_cast<int16_t>(0x8000);

// Section states.
enum DxfSectionState : int32_t {
  kStateBetween = 0,
  kStateSection = 1,
  kStateHeader = 2,
  kStateTables = 3,
  kStateBlocks = 4,
  kStateEntities = 5,
  kStateTableHead = 6,
  kStateTableEntries = 7,
  kStateTableEntry = 8,
  kStateBlock = 9,
  kStateEntityRun = 10,
  kStateObjects = 11,
};

// The common-groups bits of an entity.
constexpr int16_t kSeenLayer = 1;
constexpr int16_t kSeenLineType = 2;
constexpr int16_t kSeenColour = 4;

constexpr int32_t kDxfLineBytes = 256;
constexpr double kDegree = 0.017453292519943295;

// Runs the ACIS text of a solid that starts at the file's position; the
// result is the loader's.  LoadDxfAcisData unless another is installed
// (null puts it back).
using DxfAcisLoader = int32_t (*)(DxfFile* file, GraphicRecord* target, DrawingRecord* drawing, AppRecord* app);
DxfAcisLoader SetDxfAcisLoader(DxfAcisLoader loader);
DxfAcisLoader GetDxfAcisLoader();

// Frees a record of a type however the reading ends (unless released).
struct DxfRecordHolder {
  int32_t type;
  void* record = nullptr;
  ~DxfRecordHolder() { FreeDxfRecord(type, record); }
};

class DxfReader {
 public:
  // The context is not owned; without one (it could not be made) the
  // section loop marks out of memory.
  explicit DxfReader(DxfImportContextOps* context = nullptr) : context_(context) {}
  ~DxfReader();
  DxfReader(const DxfReader&) = delete;
  DxfReader& operator=(const DxfReader&) = delete;

  // Opens the file ("rt"); false (flag 2) when it cannot be opened.  With a
  // context, takes its options and the file length and begins the progress
  // twice with `progress_text`.
  bool Open(const char* path, const char* progress_text) { return OpenFile(path) && (Begin(progress_text), true); }
  // The two halves of Open: the file (flag 2 on failure), then the context's
  // options, the file length and the progress.
  bool OpenFile(const char* path);
  void SetContext(DxfImportContextOps* context) { context_ = context; }
  void Begin(const char* progress_text);
  // The section loop: the result code, or the entity count on success.
  int32_t RunDxfReader();
  // Closes the file and frees the header, the tables and the styles.
  void Close();

  // Makes the next pair current: 1, or 0 when an error flag is set.
  int32_t ReadDxfGroup() {
    if (!push_back_ && !flags_ && ReadPairQuickly()) return AfterPair();
    return ReadDxfGroupSlow();
  }
  // Reads pairs until one has `code` and (when given) the value `name`
  // ignoring case, or a read fails; push-back is then set to `push_back`.
  void SkipDxfGroupsUntil(int32_t code, const char* name, int32_t push_back);
  int32_t DxfResultCode() const;

  // State visible to the tests.
  int32_t lines_read() const { return lines_read_; }
  int64_t bytes_read() const { return bytes_read_; }
  int64_t file_length() const { return file_length_; }
  int16_t flags() const { return flags_; }
  int32_t entity_count() const { return entity_count_; }
  int32_t code() const { return code_; }
  const char* value() const { return value_; }
  int32_t state() const { return state_; }
  DxfHeaderRecord* header() const { return header_; }
  const uint8_t* seen() const { return seen_; }
  const DxfTableArrays& tables() const { return tables_; }
  void set_options(int16_t options) { options_ = options; }
  int16_t options() const { return options_; }
  // Reads from an already open file (tests); the reader closes it.
  void Attach(DxfFile* file, int64_t length);

 private:
  friend struct DxfReaderAccess;
  bool Ignoring() const { return (options_ & kOptionIgnoreUnknown) != 0; }
  bool Failed() const { return flags_ != 0 || (context_ && context_->Failure() != 0); }
  bool IsValue(const char* name) const;
  // An unknown item: skipped to the next group 0 (pushed back) when the
  // options allow, else a format error.
  void SkipOrFail();
  // An unknown group inside an item: dropped alone when the options allow.
  void DropOrFail() {
    if (!Ignoring()) flags_ |= kFlagFormat;
  }
  // True when `count` items of `pairs_each` pairs each could still follow.
  bool CanFill(int64_t count, int64_t pairs_each) const;
  void ConvertValue();
  int32_t ReadDxfGroupSlow();
  int32_t StepProgress();
  // After a pair: its text converted (only groups that carry text can hold
  // anything to convert), and progress stepped at each object.
  int32_t AfterPair() {
    if (code_ < 10 || (code_ >= 100 && code_ < 110) || (code_ >= 300 && code_ < 500) ||
        (code_ >= 1000 && code_ < 1010))
      ConvertValue();
    return code_ == 0 ? StepProgress() : 1;
  }
  // One pair from the buffer in one pass; false when the general reader
  // must take it.
  bool ReadPairQuickly() {
    // A pair wholly inside the buffer, its code a plain number of at most nine
    // digits and its value at most 255 characters, is taken in one pass; any
    // other goes through the line reader (nothing is consumed here then).
    for (;;) {
      DxfReadBuffer& b = g_dxf_buffer;
      const uint8_t* const first = b.bytes + b.position;
      const uint8_t* const end = first + b.unread;
      const uint8_t* p = first;
      while (p < end && (*p == ' ' || *p == '\t')) ++p;
      bool negative = false;
      if (p < end && *p == '-') negative = true, ++p;
      const uint8_t* digits = p;
      int32_t code = 0;
      while (p < end && *p >= '0' && *p <= '9' && p - digits < 9) code = code * 10 + (*p++ - '0');
      if (p == digits || p + 1 >= end || (*p != '\n' && *p != '\r')) return false;
      const int64_t code_chars = p - first;
      p += (p[1] == '\r' || p[1] == '\n') && p[1] != *p ? 2 : 1;
      const uint8_t* value = p;
      while (p < end && *p != '\n' && *p != '\r') ++p;
      const size_t length = static_cast<size_t>(p - value);
      if (p + 1 >= end || length >= static_cast<size_t>(kDxfLineBytes)) return false;
      for (size_t i = 0; i < length; ++i) value_[i] = static_cast<char>(value[i]);
      value_[length] = 0;
      p += (p[1] == '\r' || p[1] == '\n') && p[1] != *p ? 2 : 1;
      code_ = negative ? -code : code;
      const int32_t used = static_cast<int32_t>(p - first);
      b.position += used;
      b.unread -= used;
      // Characters plus one per line, as the line reader counts.
      bytes_read_ += code_chars + 1 + static_cast<int64_t>(length) + 1;
      lines_read_ += 2;
      if (code_ != 999) return true;
    }
  }


  // HEADER.
  void ReadDxfHeaderSection();
  void ReadDxfHeaderVariable(DxfNameHashTable& names);
  void StoreDxfHeaderVariable(int32_t number, const char* text, int32_t integer, const double* reals);
  // TABLES.
  void ReadDxfTablesSection();
  void ReadDxfTable();
  bool ReadTableEntry(int32_t table, void** record, bool* counts);
  void AddDxfTableDefaults();
  bool AppendTableEntry(int32_t table, void* record);
  void EnsureTablesApplied();
  // BLOCKS and ENTITIES.
  void ReadDxfBlocksSection();
  void ReadDxfBlock();
  void ReadDxfEntitiesSection();
  void ReadDxfEntities(bool in_block);
  int32_t ReadDxfCommonGroup(DxfEntityHead* head);
  // One entity with its name current; true when it is to be handed over.
  bool ReadEntity(DxfEntityHead* head, int32_t place);
  bool ReadSimple(DxfEntityHead* head, int32_t type);
  bool ReadText(DxfEntityHead* head);
  bool ReadInsert(DxfEntityHead* head);
  bool ReadAttdef(DxfEntityHead* head);
  bool ReadPolyline(DxfEntityHead* head);
  bool ReadVertex(DxfEntityHead* head);
  bool ReadViewport(DxfEntityHead* head);
  bool ReadMline(DxfEntityHead* head);
  bool ReadMtext(DxfEntityHead* head);
  bool ReadAcisEntity(DxfEntityHead* head, int16_t kind);
  bool TakeMlineGroup(DxfMlineRecord* r);
  bool TakeMtextGroup(DxfMtextRecord* r);
  void FillViewportFromExtData(DxfViewportRecord* r);
  // Feeds an object the pairs up to the next group 0 (left current).
  void FeedObject(DxfEntityObject& object);
  void HandOver(DxfEntityHead* head);
  // Bodies of the kinds that own nothing are kept for the next entity of
  // their type instead of being freed and made again.
  void* NewBody(int32_t type);
  void ReleaseBody(DxfEntityHead* head);
  // OBJECTS.
  void ReadDxfObjectsSection();
  void ReadDxfMlineStyle();
  void ReadDxfGroupObject();

  DxfImportContextOps* context_;
  int32_t lines_read_ = 0;
  int64_t file_length_ = 0;
  int64_t bytes_read_ = 0;
  char progress_text_[128] = {};
  DxfFile* file_ = nullptr;
  int16_t flags_ = 0;
  int16_t options_ = 0;
  int32_t push_back_ = 0;
  int32_t code_ = 0;
  char value_[kDxfLineBytes] = {};
  char code_line_[kDxfLineBytes] = {};
  int32_t state_ = kStateBetween;
  DxfHeaderRecord* header_ = nullptr;
  uint8_t* seen_ = nullptr;
  DxfTableArrays tables_;
  int32_t entry_index_ = 0;
  bool defaults_added_ = false;
  DxfMlineStyleRecord* styles_first_ = nullptr;
  DxfMlineStyleRecord* styles_last_ = nullptr;
  int32_t entity_count_ = 0;
  int16_t common_seen_ = 0;
  int32_t ext_data_begun_ = 0;
  bool utf8_ = false;
  void* spare_body_[kRecordLastEntity + 1] = {};
  void* fresh_body_[kRecordLastEntity + 1] = {};  // the factory's defaults, copied into spares
  int32_t body_type_ = 0;  // the type of the body ReadSimple made last
};

}  // namespace dxf
