// The records a tool plug-in hands its host: the tool table (one
// ToolRegistration per tool, each with its ToolRequirement), the local-menu
// shortcut record, the inquiry record of message 4525/0, the dragger status
// words and the window messages the tools send or post to the main frame.
#pragma once

#include <cstddef>
#include <cstdint>

struct DrawingRecord;

// One tool of the table.  Texts are separate zero-terminated allocations of
// the shared run time; the host owns the table once it has it.
struct ToolRequirement;
struct ToolRegistration {
  char* menu_path;        // string 3000+i without its last line
  char* menu_caption;     // last line of string 3000+i
  char* status_text;      // line 0 of string i
  char* tooltip;          // line 1 of string i
  int32_t zero1;          // 0
  int32_t own_objects;    // 1: the tool does not work on the current selection
  uint8_t reserved1[8];   // not set
  int32_t zero2;          // 0
  uint8_t reserved2[4];   // not set
  int32_t requirement_size;  // 28
  ToolRequirement* requirement;
};

// What a tool asks of the drawing before the host offers it.
struct ToolRequirement {
  int32_t help_id;        // the tool's help context id at step 0
  int32_t zero1;
  uint16_t flags;         // bit 0 per tool; bit 1: the selection fields below are valid
  uint16_t zero2;
  int32_t walk_flags;     // graphic flags every counted graphic carries
  uint16_t regen_id;      // 0 any
  uint16_t zero3;
  int32_t min_count;
  uint8_t kind_mask;      // 1 vertex, 2 arc, 4 text, 8 data, 0x10 OLE, 0x20 extended, 0x40 insertion
  uint8_t zero4[3];
};
static_assert(sizeof(ToolRequirement) == 28, "ToolRequirement is 28 bytes");
static_assert(offsetof(ToolRequirement, walk_flags) == 12 && offsetof(ToolRequirement, kind_mask) == 24);

// Filled by EDDGetShotKeyInfo: both buffers hold at least 128 characters.
struct ShortcutInfo {
  char* key_text;
  int32_t reserved;
  char* caption;
};
constexpr int kShortcutBufferSize = 128;

// Sent with message 4525, wParam 0, by ExtInquiry (13).
struct InquiryRecord {
  DrawingRecord* drawing;
  double x, y, z;
};
static_assert(sizeof(InquiryRecord) == 32 && offsetof(InquiryRecord, x) == 8 &&
              offsetof(InquiryRecord, y) == 16 && offsetof(InquiryRecord, z) == 24);

// The default-tree descriptor of a tool: a property style and a graphic kind.
struct TreeDescriptor {
  const char* style_name;
  uint8_t kind;
};

// Dragger status words.
enum : int32_t {
  kStatusNothing = 0,
  kStatusNothingDone = 1,
  kStatusGoesOn = 4,
  kStatusPointTaken = 0x1001,
  kStatusCommitted = 0x1000,
  kStatusNotReady = 0x4000,
  kStatusFailed = 0xC000,
};

// Window messages to the host's main frame.
enum : uint32_t {
  kMsgToolNotify = 4525,    // wParam 8 field texts changed, 0 inquiry, 7 tool id, 11 properties
  kMsgMatrix = 4519,
  kMsgSwitchTool = 4522,
  kMsgHandles = 4526,
};
constexpr uint32_t kNotifyFieldsChanged = 8;
constexpr uint32_t kNotifyInquiry = 0;

// A measuring tool's result for the host (message 4521): the result kind and
// up to 599 characters of text, lines separated by "\r\n".  Made with
// MODLXNewEx by the tool; the host frees it with MODLXDisposeEx.
constexpr int kMeasureTextSize = 600;
struct MeasureResultRecord {
  int32_t kind;
  char text[kMeasureTextSize];
};
static_assert(sizeof(MeasureResultRecord) == 604 && offsetof(MeasureResultRecord, text) == 4);

enum : int32_t {
  kResultCoordinates = 4451,
  kResultDistance = 4452,
  kResultAngle = 4453,
  kResultArea = 4454,
};

// Messages of the measuring tools to the main frame: clear the result
// display, and a result record (lParam; 0 clears the display).
enum : uint32_t {
  kMsgClearResults = 4520,
  kMsgMeasureResult = 4521,
};

// The view and pick tools' records (message 4525) and the grid tool's
// (messages 4524 and 4523).  Handles are pointer-sized; the record of a
// send lives on the tool's stack and is valid only during the call unless
// said otherwise.
struct GraphicRecord;
struct VertexRecord;
struct Viewport;

enum : uint32_t {
  kMsgSetGridOrigin = 4523,  // lParam a GridOriginRecord: move the grid origin there
  kMsgGetGrid = 4524,        // lParam a GridOriginRecord for the host to fill
};
constexpr uint32_t kNotifyViewportCreated = 2;
constexpr uint32_t kNotifyIntersection = 10;

// The rectangle tools (wParam = the tool's mode: 3 aerial view, 4 named
// view, 5 pick point, 6 pick rectangle).  The viewport copy carries the
// picked extents; the tool disposes it after the send.
enum : int32_t {
  kViewCancelled = 0,
  kViewLeft = 1,
  kViewPoint = 2,
  kViewRectangle = 3,
};
struct ViewToolRecord {
  int32_t kind;
  int32_t unused;
  DrawingRecord* drawing;
  Viewport* copy;
  Viewport* viewport;
};
static_assert(sizeof(ViewToolRecord) == 32 && offsetof(ViewToolRecord, drawing) == 8 &&
              offsetof(ViewToolRecord, copy) == 16 && offsetof(ViewToolRecord, viewport) == 24);

// The viewport tool's new graphic (wParam 2): made with MODLXNewEx by the
// tool; the host frees it with MODLXDisposeEx.
struct ViewportCreatedRecord {
  DrawingRecord* drawing;
  GraphicRecord* graphic;
};
static_assert(sizeof(ViewportCreatedRecord) == 16 && offsetof(ViewportCreatedRecord, graphic) == 8);

// The pick-intersection tool's result (wParam 10): kind 0 cancelled, 2 found.
struct IntersectionPickRecord {
  int32_t kind;
  int32_t unused;
  DrawingRecord* drawing;
  Viewport* viewport;
  GraphicRecord* first;
  GraphicRecord* second;
  VertexRecord* vertex;
};
static_assert(sizeof(IntersectionPickRecord) == 48 && offsetof(IntersectionPickRecord, drawing) == 8 &&
              offsetof(IntersectionPickRecord, first) == 24 && offsetof(IntersectionPickRecord, vertex) == 40);

// The host's grid settings: a valid flag (any non-zero value is set), the
// origin, and 40 bytes of grid values that only the host reads and writes.
constexpr int kGridValuesSize = 40;
struct GridOriginRecord {
  int32_t valid;
  uint8_t unused[4];
  double x, y;
  uint8_t values[kGridValuesSize];
};
static_assert(sizeof(GridOriginRecord) == 64 && offsetof(GridOriginRecord, valid) == 0 &&
              offsetof(GridOriginRecord, x) == 8 && offsetof(GridOriginRecord, y) == 16 &&
              offsetof(GridOriginRecord, values) == 24);
