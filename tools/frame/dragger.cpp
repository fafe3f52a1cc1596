// CDragger: the base behaviour of every operation, the reset and default-tree
// rules, the edit-bar field state and the unit-change and inquiry answers.
#include "dragger.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame.h"
#include "modlx/host.h"
#include "win/message.h"
#include "win/resource.h"
#include "win/ui.h"

namespace qv::tools {

// Asks for the engine's last result, so it has to follow the engine call in question directly,
// before another call can change that result.
bool EngineOutOfMemory() { return MODLXResult(1) == MODLX_RESULT_OUT_OF_MEMORY; }

CDragger::CDragger() = default;

// Inside a destructor the call reaches this class's own cleanup, since the derived part is already
// gone. It puts the drawing's former default tree back before the object disappears.
CDragger::~CDragger() {
  cleanup();
  if (acc_handle_) DestroyAcceleratorTable(acc_handle_);
}

int32_t CDragger::CanEditSelect() { return previous_ ? previous_->CanEditSelect() : 0; }
void CDragger::SetMainFrameWnd(HWND window) { main_frame_ = window; }
void CDragger::AccessToGlyphDC(GlyphDCProc proc) { SetGlyphDCProc(proc); }
// Sends the whole chain of previous draggers to sleep, the innermost first; wakeup goes the other
// way. While asleep, reset leaves the step, the drawing and the default tree alone.
void CDragger::sleep() {
  if (previous_) previous_->sleep();
  sleeping_ = asleep_ = 1;
}
void CDragger::wakeup(void* value) {
  sleeping_ = asleep_ = 0;
  if (previous_) previous_->wakeup(value);
}
void CDragger::SaveServerItemPointer(void* item) { server_item_ = item; }
// A dragger set as its own predecessor would make the forwarding calls, such as paint and sleep,
// recurse without end, so that case becomes null.
void CDragger::SetPrevDragger(CDragger* previous) { previous_ = previous == this ? nullptr : previous; }

// Brings the tool back to step 0 and, when the drawing changes, moves it over: the old drawing
// gets its default tree back, then the new drawing, viewport and window are taken and the tool's
// tree is installed. A null drawing ends after the erase and the step reset, without touching the
// default tree.
int32_t CDragger::reset(DrawingRecord* drawing) {
  if (!asleep_) {
    erase();
    step_ = 0;
  }
  if (!drawing || asleep_) return (asleep_ || IsReady()) ? kStatusNothingDone : kStatusNotReady;
  if (drawing != drawing_) {
    if (!asleep_) {
      // The old drawing's tree is restored with the notify value at 0 for this switch; the saved
      // value comes back afterwards for later restores.
      const int32_t notify = restore_notify_;
      restore_notify_ = 0;
      cleanup();
      restore_notify_ = notify;
    }
    // drawing_ still names the old drawing here, because cleanup does not clear it. On a first
    // reset it is null and the previous dragger is not reset.
    if (previous_ && drawing_) previous_->reset(drawing);
    drawing_ = drawing;
    viewport_ = DrawingGetActiveViewport(drawing);
    view_window_ = viewport_ ? ViewportGetWindow(viewport_) : nullptr;
  }
  if (const TreeDescriptor* d = GetDefaultTreeDescriptor()) {
    InstallDefaultTree(d->style_name, d->kind, regen_id_);
  } else {
    tool_tree_ = nullptr;
    GraphicRecord* replaced = DrawingInsertDefaultTree(drawing, nullptr, 1);
    // Only the first replaced tree is kept. On later resets the tree being replaced may be one
    // this tool put in, and saving that would lose the drawing's own.
    if (!saved_tree_valid_) {
      saved_tree_ = replaced;
      saved_tree_valid_ = true;
    }
  }
  return IsReady() ? kStatusGoesOn : kStatusNotReady;
}

int32_t CDragger::nextpoint(VertexRecord*, int32_t) { return 0; }
int32_t CDragger::drag(VertexRecord*, int32_t) { return 0; }
int32_t CDragger::cancancel() { return step_ != 0; }
int32_t CDragger::cancel() { return reset(drawing_); }
// leaving_ is set before the reset, so an overriding reset can tell leaving from restarting. The
// result is the dragger to go back to, or null.
CDragger* CDragger::byebye() {
  leaving_ = 1;
  reset(nullptr);
  return previous_;
}
int32_t CDragger::GetLastPoint(VertexRecord* v) {
  VertexSet(v, last_point_[0], last_point_[1], last_point_[2]);
  return 1;
}

// Turns a field id into an array index with three outcomes: -1 for an id below this tool's range
// or when no first id is set, the index itself, or kMaxFields for an id past the arrays. With a
// first id of 100, id 103 gives 3 and id 99 gives -1. The 64-bit difference cannot overflow.
int32_t CDragger::FieldIndex(int32_t id) const {
  if (first_field_id_ == -1 || id < first_field_id_) return -1;
  const int64_t i = static_cast<int64_t>(id) - first_field_id_;
  return i < kMaxFields ? static_cast<int32_t>(i) : kMaxFields;
}

int32_t CDragger::OnEditFieldLock(int32_t id, int32_t lock) {
  const int32_t i = FieldIndex(id);
  // Ids below this tool's first one are passed to the previous dragger, which may own them.
  if (i < 0) return previous_ ? previous_->OnEditFieldLock(id, lock) : 0;
  if (i >= kMaxFields) return 0;  // past the field arrays: no field
  locked_[i] = lock;
  return lock ? OnFieldLocked(i) : OnFieldUnlocked(i);
}

int32_t CDragger::OnEditFieldChange(int32_t id, const char* text) {
  const int32_t i = FieldIndex(id);
  if (i < 0) return previous_ ? previous_->OnEditFieldChange(id, text) : 1;
  if (i >= kMaxFields) return 1;
  // getnextchangedcontents marked this field when it handed out new text. The change that comes
  // back from showing that text is swallowed once here, so a computed value is not applied as if
  // the user had typed it.
  if (self_updated_[i]) {
    self_updated_[i] = 0;
    return 0;
  }
  return ApplyFieldText(i, text ? text : "");
}

int32_t CDragger::varnumber() { return 0; }
int32_t CDragger::varnamelength(int32_t) { return 0; }
int32_t CDragger::varname(int32_t, char*) { return 0; }
int32_t CDragger::varinfo(int32_t) { return 0; }
int32_t CDragger::candragdepressed() { return 0; }
int32_t CDragger::cangetimmediate() { return 0; }
int32_t CDragger::wantsnextpointfiltered() { return 1; }
int32_t CDragger::shiftdown(int32_t) { return 0; }
int32_t CDragger::shiftup(int32_t) { return 0; }
int32_t CDragger::supportsTemporaryORTHO() { return 0; }

// Starts the walk over the changed fields. The walk position is shared with getfirstID and
// getnextID, so the two walks must not be interleaved.
int32_t CDragger::getfirstchangedcontents(CString* text) {
  walk_index_ = 0;
  return getnextchangedcontents(text);
}

// Returns the id of the next changed field with its text, or 0 at the end. The changed mark is
// cleared before the lock is checked, so a locked field is passed over and not offered again until
// it is marked anew.
int32_t CDragger::getnextchangedcontents(CString* text) {
  int32_t n = varnumber();
  if (n > kMaxFields) n = kMaxFields;
  while (walk_index_ < n) {
    const int32_t i = walk_index_++;
    if (!changed_[i]) continue;
    changed_[i] = 0;
    if (locked_[i]) continue;
    self_updated_[i] = 1;
    if (text && GetFieldText(i, text)) return first_field_id_ + i;
  }
  return 0;
}

GraphicRecord* CDragger::getAddedGraphic() { return nullptr; }

// Does nothing once the tool's tree is in place, which lets reset call it every time for the same
// drawing.
void CDragger::InstallDefaultTree(const char* style_name, int32_t kind, int32_t regen_id) {
  if (tool_tree_ || !drawing_) return;
  tool_tree_ = GetPropertyStyleTree(drawing_, style_name, kind, regen_id);
  GraphicRecord* replaced = DrawingInsertDefaultTree(drawing_, tool_tree_, 1);
  if (!saved_tree_valid_) {
    saved_tree_ = replaced;
    saved_tree_valid_ = true;
  }
}

// Puts the saved tree back unless keep_tree_ is set, and forgets the saved state in either case,
// so a second call does nothing. Validity is a separate flag because the tree that was replaced
// may itself be null.
void CDragger::RestoreDefaultTree() {
  if (!keep_tree_ && saved_tree_valid_ && drawing_) DrawingInsertDefaultTree(drawing_, saved_tree_, restore_notify_);
  saved_tree_ = nullptr;
  saved_tree_valid_ = false;
  tool_tree_ = nullptr;
}

// Without a drawing there are no units to read the text by, and the answer is 0.
double CDragger::TextToLength(const char* text) {
  double r = 0;
  if (drawing_ && text) DrawingStdTextToNumeric(drawing_, text, &r, 0);
  MODLXResult(1);
  return r;
}
double CDragger::TextToAngle(const char* text, int32_t flag) {
  double r = 0;
  if (drawing_ && text) DrawingStdTextToAngle(drawing_, text, &r, flag);
  MODLXResult(1);
  return r;
}
// Truncates towards zero, so "12.9" gives 12. A value of 32700 or more in magnitude beeps and
// keeps the old one; null text gives 0, not the old value. Testing for the accepted range also
// sends a NaN to the old value.
int32_t CDragger::TextToInt(const char* text, int32_t old_value) {
  const double v = text ? StringToDouble(0, text, nullptr) : 0;
  if (std::fabs(v) < 32700) return static_cast<int32_t>(v);
  MessageBeep(MB_ICONEXCLAMATION);
  return old_value;
}
// The same pattern as TextToInt with a much wider limit and no truncation.
double CDragger::TextToDouble(const char* text, double old_value) {
  const double v = text ? StringToDouble(0, text, nullptr) : 0;
  if (std::fabs(v) < 1.7014117331926443e38) return v;
  MessageBeep(MB_ICONEXCLAMATION);
  return old_value;
}
// The buffer starts empty, so without a drawing the caller's text is emptied, not left unchanged.
void CDragger::LengthToText(double value, CString* text) {
  if (!text) return;
  char b[256] = "";
  if (drawing_) DrawingStdNumericToText(drawing_, value, b, 256, 0);
  *text = b;
}
void CDragger::AngleToText(double value, CString* text, int32_t flag) {
  if (!text) return;
  char b[256] = "";
  if (drawing_) DrawingStdAngleToText(drawing_, value, b, 256, flag);
  *text = b;
}
void CDragger::IntToText(int32_t value, CString* text) {
  if (!text) return;
  char b[32];
  std::snprintf(b, sizeof b, "%d", value);
  *text = b;
}
void CDragger::DoubleToText(double value, CString* text) {
  if (!text) return;
  char b[64] = "";
  // On a failed conversion the caller's text keeps its former contents, unlike in the length and
  // angle versions.
  if (DoubleToString(0, value, 7, b, nullptr, 0, 1)) *text = b;
}

int32_t CDragger::IsReady() { return 1; }
int32_t CDragger::ApplyFieldText(int32_t, const char*) { return 1; }
int32_t CDragger::OnFieldLocked(int32_t) { return 0; }
int32_t CDragger::OnFieldUnlocked(int32_t) { return 0; }
int32_t CDragger::GetFieldText(int32_t, CString*) { return 0; }
int32_t CDragger::OnLocalMenuCommand(int32_t, void*) { return 0; }
int32_t CDragger::level() { return 0; }
int32_t CDragger::onenter() { return 0; }
// Goes through the virtual onenter, so a tool that overrides only that handles Ctrl+Enter the same
// way.
int32_t CDragger::onctrlenter() { return onenter(); }
int32_t CDragger::canhavelocalmenu() { return 1; }
// Passes on the first and third arguments only; a tool that needs the item number has to override
// this method itself.
int32_t CDragger::onLocalMenu(int32_t first, int32_t, void* third) { return OnLocalMenuCommand(first, third); }
int32_t CDragger::ondblclk() { return 0; }

void CDragger::PostFieldsChanged() {
  // Posted, not sent, so the window handles it later and not in the middle of the engine's change
  // notification.
  if (main_frame_) PostMessage(main_frame_, kMsgToolNotify, kNotifyFieldsChanged, 0);
}

// For the listed variables every field's text may be out of date, so all are marked changed, up to
// the array size, and the main window is told. getfirstchangedcontents and getnextchangedcontents
// then deliver the new texts.
int32_t CDragger::onMODLXchange(int32_t, const ChangeNotifyRecord* change) {
  if (!change) return 0;
  switch (change->variable_id) {
    case 20528: case 20529: case 20531: case 20532: case 20533: case 20595: case 20640: {
      int32_t n = varnumber();
      if (n > kMaxFields) n = kMaxFields;
      for (int32_t i = 0; i < n; ++i) changed_[i] = 1;
      PostFieldsChanged();
      break;
    }
    default:
      break;
  }
  return 0;
}

int32_t CDragger::currentcursor() { return 32515; }
int32_t CDragger::wantspredefined(int32_t) { return 1; }
int32_t CDragger::predefined(int32_t) { return 0; }
void CDragger::yourfirstIDis(int32_t id) { first_field_id_ = id; }
int32_t CDragger::preferstohideprevious() { return 1; }
int32_t CDragger::myfirstIDis() { return first_field_id_; }
// A tool without fields answers 0, so no walk begins.
int32_t CDragger::getfirstID() {
  if (varnumber() == 0) return 0;
  walk_index_ = 0;
  return first_field_id_;
}
int32_t CDragger::getnextID() {
  ++walk_index_;
  return walk_index_ <= varnumber() ? first_field_id_ + walk_index_ : 0;
}
VertexRecord* CDragger::getORTHOOrigin() { return nullptr; }
int32_t CDragger::getpromptID() { return tool_id_; }
int32_t CDragger::getHelpID() { return 0; }
int32_t CDragger::getfirstLMIDS() { return 0; }
int32_t CDragger::getnextLMIDS() { return 0; }
void* CDragger::CanYou(void*, void*) { return reinterpret_cast<void*>(static_cast<intptr_t>(0x8000)); }
int32_t CDragger::allowsUndo() { return step_ == 0; }
int32_t CDragger::GetToolId() { return tool_id_; }
// Paints only for the drawing the tool works in; requests for another drawing or for null are
// ignored.
int32_t CDragger::paintD(DrawingRecord* drawing) {
  if (drawing && drawing == drawing_) paint();
  return 0;
}
int32_t CDragger::GetRegenMethod() { return regen_id_; }
void CDragger::draw() {}
void CDragger::paint() {
  if (previous_) previous_->paint();
}
void CDragger::erase() {}
const TreeDescriptor* CDragger::GetDefaultTreeDescriptor() { return nullptr; }
// Asks the drawing again and refreshes the stored viewport, whereas GetViewport returns whatever
// was stored last.
Viewport* CDragger::GetActiveViewport() {
  if (!drawing_) return nullptr;
  viewport_ = DrawingGetActiveViewport(drawing_);
  return viewport_;
}
GraphicRecord* CDragger::GetLocalTree(DrawingRecord*) { return nullptr; }
GraphicRecord* CDragger::GetSelRect() { return nullptr; }
int32_t CDragger::GetRefPoint(VertexRecord*) { return 0; }
int32_t CDragger::GetRotPoint(VertexRecord*) { return 0; }
void* CDragger::TakeThisChar(void*, void*, void*) { return nullptr; }
int32_t CDragger::OnCommandCoordModes() { return previous_ ? previous_->OnCommandCoordModes() : 0; }
int32_t CDragger::OnDrawingChar() { return previous_ ? previous_->OnDrawingChar() : 0; }
DrawingRecord* CDragger::GetTargetDrawing() { return drawing_; }
Viewport* CDragger::GetViewport() { return viewport_; }

// Codes 0 and 15 are plain yes answers and unlisted codes give 0. Code 13 converts the last mouse
// position, with z taken as 0, to viewport coordinates and sends it to the main window; it answers
// 1 even when the conversion fails and nothing is sent.
int32_t CDragger::ExtInquiry(int32_t code) {
  if (code == 0 || code == 15) return 1;
  if (code != 13) return 0;
  VertexRecord* v = VertexNewEx(mouse_[0], mouse_[1], 0);
  VertexRecord* out = VertexNewEx(0, 0, 0);
  if (v && out && viewport_ && drawing_ &&
      CSystemUserToViewport(viewport_, WorkPlaneGetMatrix(drawing_), v, out) && main_frame_) {
    // The record lives for the send only: the host reads it while handling the message.
    InquiryRecord record{drawing_, VertexGetX(out), VertexGetY(out), 0.0};
    SendMessage(main_frame_, kMsgToolNotify, kNotifyInquiry, reinterpret_cast<LPARAM>(&record));
  }
  VertexDispose(&v);
  VertexDispose(&out);
  MODLXResult(1);
  return 1;
}

int32_t CDragger::GetAccTableLength() { return 0; }
void CDragger::ReservedOperation(void*, void*) {}
void CDragger::OnTimer(int32_t) {}
int32_t CDragger::GetLMHelpID(int32_t) { return 0; }

// Releases what the tool holds in its drawing. drawing_ stays set, which reset depends on; a
// second call finds no viewport and no saved tree and so changes nothing more.
void CDragger::cleanup() {
  if (drawing_) {
    if (viewport_) ViewportDetachDC(viewport_);
    RestoreDefaultTree();
  }
  viewport_ = nullptr;
  view_window_ = nullptr;
}

// Finds the style's tree by the id stored with the style, then by name, and as a last resort
// creates one and registers it under the name for the next call. An unknown style gives null and
// creates nothing.
GraphicRecord* CDragger::GetPropertyStyleTree(DrawingRecord* drawing, const char* style_name, int32_t kind,
                                              int32_t regen_id) {
  if (!drawing || !style_name) return nullptr;
  const uint16_t style = PropertyStyleGetID(drawing, style_name);
  if (!style) {
    MODLXResult(1);
    return nullptr;
  }
  TableRecord* trees = DrawingGetPropertyTrees(drawing);
  // The style entry's datum is the id of its tree in the table of property trees.
  const intptr_t key = TableEntryGetData(DrawingGetPropertyStyles(drawing), style);
  GraphicRecord* tree =
      key > 0 && key <= 0xFFFF ? BlockGetGraphic(trees, static_cast<uint16_t>(key)) : nullptr;
  // A style whose datum is no tree id (its text, as read from the INI file)
  // finds its tree by the name it was registered under.
  if (!tree) {
    const uint16_t named = BlocksFindBlock(trees, style_name);
    tree = named ? BlockGetGraphic(trees, named) : nullptr;
  }
  MODLXResult(1);
  if (!tree) {
    tree = DrawingNewDefaultTree(drawing, kind, regen_id, 1);
    if (!tree) return nullptr;
    // The length includes the terminating zero: a three-letter name takes 4 bytes. The name is
    // written only if the new tree has no data block of exactly that size.
    const int32_t n = static_cast<int32_t>(std::strlen(style_name)) + 1;
    void* block = GraphicGetKindData(tree);
    if (!block || GraphicGetKindDataLength(tree) != n) {
      void* fresh = MODLXNewEx(n);
      if (fresh) {
        std::memcpy(fresh, style_name, static_cast<size_t>(n));
        // The setter hands back the block it replaced, which is disposed here; the tree keeps the
        // fresh one.
        MODLXDisposeEx(GraphicSetKindData(tree, fresh, n));
      }
    }
    BlocksAddBlock(trees, style_name, tree);
  } else if (regen_id) {
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(tree, &it, 0, -1); c; c = GraphicNext(tree, &it, 0, -1))
      if (GraphicGetRegenMethod(c)) {
        GraphicSetRegenMethod(c, regen_id);
        break;
      }
  }
  return tree;
}

// Replaces the tool's accelerator table and returns its number of entries, or 0. A table id of 0
// or an empty table leaves acc_table_id_ at 0, which makes GetAccTable and GetShotKeyInfo answer
// with nothing.
int32_t CDragger::LoadToolAccelerators(int32_t table_id, int32_t value) {
  acc_table_id_ = table_id;
  acc_value_ = value;
  if (!table_id) return 0;
  if (acc_handle_) DestroyAcceleratorTable(acc_handle_);
  acc_handle_ = LoadAccelerators(ModuleInstance(), MAKEINTRESOURCE(table_id));
  // With a null destination the Windows call copies nothing and returns the number of entries.
  acc_count_ = acc_handle_ ? CopyAcceleratorTable(acc_handle_, nullptr, 0) : 0;
  if (acc_count_ <= 0) {
    acc_table_id_ = 0;
    acc_count_ = 0;
    return 0;
  }
  return acc_count_;
}

// The caller's array needs room for the count that LoadToolAccelerators returned. The result is
// the value stored at loading, not the number of entries copied.
int32_t CDragger::GetAccTable(ACCEL* out) {
  if (!acc_table_id_ || !acc_handle_ || !out) return 0;
  const int32_t n = CopyAcceleratorTable(acc_handle_, out, acc_count_);
  // Resource command numbers lie 99 above the tool's own: 100 becomes 1. GetShotKeyInfo adds the
  // 99 back to find the string for a command.
  for (int32_t i = 0; i < n; ++i) out[i].cmd = static_cast<WORD>(out[i].cmd - 99);
  return acc_value_;
}

// Reads the command's string resource, whose first line is the caption and second the key text.
// Both buffers need kShortcutBufferSize characters and are emptied first, so a 0 result after that
// leaves empty strings. Either pointer may be null to skip that part.
int32_t CDragger::GetShotKeyInfo(int32_t command, ShortcutInfo* info) {
  if (!info) return 0;
  if (info->key_text) info->key_text[0] = 0;
  if (info->caption) info->caption[0] = 0;
  if (!acc_table_id_) return 0;
  char text[256];
  if (LoadString(ModuleInstance(), static_cast<UINT>(command + 99), text, sizeof text) <= 0) return 0;
  char line[256];
  if (info->caption && GetStringLine(line, text, sizeof line, 0, 0)) {
    size_t n = std::strlen(line);
    // Longer captions are cut so that the terminating zero still fits.
    if (n > kShortcutBufferSize - 1) n = kShortcutBufferSize - 1;
    std::memcpy(info->caption, line, n);
    info->caption[n] = 0;
  }
  if (info->key_text && GetStringLine(line, text, sizeof line, 1, 0)) {
    int32_t k = 0;
    for (const char* p = line; *p && k < kShortcutBufferSize - 1; ++p)
      if (*p != ' ') info->key_text[k++] = *p;
    info->key_text[k] = 0;
  }
  return 1;
}

// Keeps the position that GetLastMousePos returns and that inquiry 13 converts; a null vertex
// leaves the former one in place.
void CDragger::SaveLastMousePos(const VertexRecord* v) {
  if (!v) return;
  mouse_[0] = VertexGetX(v), mouse_[1] = VertexGetY(v), mouse_[2] = VertexGetZ(v);
}
void CDragger::GetLastMousePos(VertexRecord* v) const {
  if (v) VertexSet(v, mouse_[0], mouse_[1], mouse_[2]);
}

}  // namespace qv::tools
