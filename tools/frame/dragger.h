// CDragger, the base of every tool object: binding to a drawing and its
// active viewport, the step counter, the tool's default tree swapped in while
// the tool is active, the edit-bar field state, the previous (interrupted)
// dragger and the defaults of the host's inquiries.  Each protocol export
// calls one virtual operation of this class.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "motionkit.h"
#include "mfc/cstring.h"
#include "win/accel.h"

// Holds the state and the default behaviour on which a drawing tool is built. A plug-in factory
// creates the object, set_ids then places it among the host's tool ids, and the host drives it
// through exported functions until one of them deletes it. Input points, edit-field changes and
// menu commands arrive as virtual calls, so a derived tool's override runs without the exports
// knowing its type. The edit-field state sits in parallel arrays that share one index, and InField
// guards that index in the inline queries.
struct ChangeNotifyRecord;

namespace qv::tools {

// Sizes locked_, changed_ and self_updated_ together and is the upper bound in InField, so one
// change here keeps the arrays and their range check in step.
constexpr int kMaxFields = 8;
using GlyphDCProc = void* (*)();

class CDragger {
 public:
  CDragger();
  // Has to be virtual, because EDDDDragger deletes a derived tool through a CDragger pointer.
  virtual ~CDragger();

  virtual int32_t CanEditSelect();
  virtual void SetMainFrameWnd(HWND window);
  virtual void AccessToGlyphDC(GlyphDCProc proc);
  virtual void sleep();
  virtual void wakeup(void* value);
  virtual void SaveServerItemPointer(void* item);
  virtual void SetPrevDragger(CDragger* previous);
  virtual int32_t reset(DrawingRecord* drawing);
  virtual int32_t nextpoint(VertexRecord* point, int32_t flags);
  virtual int32_t drag(VertexRecord* point, int32_t flags);
  virtual int32_t cancancel();
  virtual int32_t cancel();
  virtual CDragger* byebye();
  virtual int32_t GetLastPoint(VertexRecord* vertex);
  virtual int32_t OnEditFieldLock(int32_t id, int32_t lock);
  virtual int32_t OnEditFieldChange(int32_t id, const char* text);
  virtual int32_t varnumber();
  virtual int32_t varnamelength(int32_t index);
  virtual int32_t varname(int32_t index, char* buffer);
  virtual int32_t varinfo(int32_t index);
  virtual int32_t candragdepressed();
  virtual int32_t cangetimmediate();
  virtual int32_t wantsnextpointfiltered();
  virtual int32_t shiftdown(int32_t key);
  virtual int32_t shiftup(int32_t key);
  virtual int32_t supportsTemporaryORTHO();
  virtual int32_t getfirstchangedcontents(CString* text);
  virtual int32_t getnextchangedcontents(CString* text);
  virtual GraphicRecord* getAddedGraphic();
  virtual void InstallDefaultTree(const char* style_name, int32_t kind, int32_t regen_id);
  virtual void RestoreDefaultTree();
  virtual double TextToLength(const char* text);
  virtual double TextToAngle(const char* text, int32_t flag);
  virtual int32_t TextToInt(const char* text, int32_t old_value);
  virtual double TextToDouble(const char* text, double old_value);
  virtual void LengthToText(double value, CString* text);
  virtual void AngleToText(double value, CString* text, int32_t flag);
  virtual void IntToText(int32_t value, CString* text);
  virtual void DoubleToText(double value, CString* text);
  virtual int32_t IsReady();
  virtual int32_t ApplyFieldText(int32_t index, const char* text);
  virtual int32_t OnFieldLocked(int32_t index);
  virtual int32_t OnFieldUnlocked(int32_t index);
  virtual int32_t GetFieldText(int32_t index, CString* text);
  virtual int32_t OnLocalMenuCommand(int32_t first, void* third);
  virtual int32_t level();
  virtual int32_t onenter();
  virtual int32_t onctrlenter();
  virtual int32_t canhavelocalmenu();
  // The item has already been raised by 99 in EDDonLocalMenu, so an override compares it with the
  // same numbers that getfirstLMIDS and getnextLMIDS return. Host item 1 arrives here as 100.
  virtual int32_t onLocalMenu(int32_t first, int32_t item, void* third);
  virtual int32_t ondblclk();
  virtual int32_t onMODLXchange(int32_t value, const ChangeNotifyRecord* change);
  virtual int32_t currentcursor();
  virtual int32_t wantspredefined(int32_t index);
  virtual int32_t predefined(int32_t index);
  virtual void yourfirstIDis(int32_t id);
  virtual int32_t preferstohideprevious();
  virtual int32_t myfirstIDis();
  virtual int32_t getfirstID();
  virtual int32_t getnextID();
  virtual VertexRecord* getORTHOOrigin();
  virtual int32_t getpromptID();
  virtual int32_t getHelpID();
  // Return the tool's own item number, which the export lowers by 99 for the host. A result whose
  // low 16 bits are zero is passed on unchanged, so an override can return 0 without it turning
  // into -99.
  virtual int32_t getfirstLMIDS();
  virtual int32_t getnextLMIDS();
  virtual void* CanYou(void* a, void* b);
  virtual int32_t allowsUndo();
  virtual int32_t GetToolId();
  virtual int32_t paintD(DrawingRecord* drawing);
  virtual int32_t GetRegenMethod();
  virtual void draw();
  virtual void paint();
  virtual void erase();
  virtual const TreeDescriptor* GetDefaultTreeDescriptor();
  virtual Viewport* GetActiveViewport();
  virtual GraphicRecord* GetLocalTree(DrawingRecord* drawing);
  virtual GraphicRecord* GetSelRect();
  virtual int32_t GetRefPoint(VertexRecord* vertex);
  virtual int32_t GetRotPoint(VertexRecord* vertex);
  virtual void* TakeThisChar(void* a, void* b, void* c);
  virtual int32_t OnCommandCoordModes();
  virtual int32_t OnDrawingChar();
  // EDDMyCanYou counts objects in the root graphic of the drawing returned here. A null result is
  // accepted there and counts as no objects.
  virtual DrawingRecord* GetTargetDrawing();
  virtual Viewport* GetViewport();
  virtual int32_t ExtInquiry(int32_t code);
  virtual int32_t GetAccTableLength();
  virtual void ReservedOperation(void* a, void* b);
  virtual void OnTimer(int32_t timer);
  // Receives the item number exactly as the host gave it, whereas onLocalMenu gets it raised by
  // 99.
  virtual int32_t GetLMHelpID(int32_t item);

  // Non-virtual operations.
  void cleanup();
  // Static, so a tree can be looked up for a drawing before any dragger exists; everything it
  // needs comes in as arguments.
  static GraphicRecord* GetPropertyStyleTree(DrawingRecord* drawing, const char* style_name, int32_t kind,
                                             int32_t regen_id);
  int32_t LoadToolAccelerators(int32_t table_id, int32_t value);
  int32_t GetAccTable(ACCEL* out);
  int32_t GetShotKeyInfo(int32_t command, ShortcutInfo* info);
  void SaveLastMousePos(const VertexRecord* v);
  void GetLastMousePos(VertexRecord* v) const;

  // Read by the exports and the tests.
  CDragger* previous() const { return previous_; }
  int32_t step() const { return step_; }
  HWND view_window() const { return view_window_; }
  HWND main_frame() const { return main_frame_; }
  // EDDDDragger calls this just before the delete, and only when previous() is null. With a
  // previous dragger the flag keeps the value it already had.
  void set_keep_tree(int32_t keep) { keep_tree_ = keep; }
  // Called after construction, so a derived constructor still sees both ids as 0 and must not rely
  // on tool_index().
  void set_ids(int32_t first_tool, int32_t tool) { first_tool_id_ = first_tool, tool_id_ = tool; }
  // The zero-based row in the plug-in's tool table. With a first id of 500 and a tool id of 503 it
  // gives 3, the same index EDDCDragger passed to the factory.
  int32_t tool_index() const { return tool_id_ - first_tool_id_; }
  // An index outside the arrays reads as not locked instead of reaching past the end, so -1 from
  // FieldIndex can be passed straight in.
  bool field_locked(int32_t i) const { return InField(i) && locked_[i]; }
  bool field_changed(int32_t i) const { return InField(i) && changed_[i]; }

 protected:
  // Accepts 0 to 7. The lower bound matters because FieldIndex reports an unknown id as -1.
  static bool InField(int32_t i) { return i >= 0 && i < kMaxFields; }
  // The field index of a host field id, -1 when the id is not one of ours.
  int32_t FieldIndex(int32_t id) const;
  // Posts 4525/8 to the main frame.
  void PostFieldsChanged();

  int32_t keep_tree_ = 0;
  int32_t restore_notify_ = 1;
  void* server_item_ = nullptr;
  int32_t sleeping_ = 0;
  int32_t asleep_ = 0;
  int32_t leaving_ = 0;
  int32_t mode_ = 0;
  HWND view_window_ = nullptr;
  HWND main_frame_ = nullptr;
  Viewport* viewport_ = nullptr;
  // Starts as null, which EDDDDragger reads as no interrupted tool beneath this one.
  CDragger* previous_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  int32_t step_ = 0;
  int32_t first_field_id_ = -1;
  int32_t first_tool_id_ = 0;
  int32_t tool_id_ = 0;
  // This array and the two after it start zeroed and use the same index for the same edit field.
  int32_t locked_[kMaxFields] = {};
  int32_t changed_[kMaxFields] = {};
  int32_t self_updated_[kMaxFields] = {};
  int32_t walk_index_ = 0;
  double mouse_[3] = {};
  double last_point_[3] = {};
  uint16_t regen_id_ = 0;
  GraphicRecord* saved_tree_ = nullptr;
  // Kept apart from the pointer, so a null saved_tree_ can be told from a tree that was never
  // saved.
  bool saved_tree_valid_ = false;
  GraphicRecord* tool_tree_ = nullptr;
  int32_t acc_table_id_ = 0;
  HACCEL acc_handle_ = nullptr;
  int32_t acc_count_ = 0;
  int32_t acc_value_ = 0;
};

// Reads and clears the engine's result code: true when it was out of memory.
bool EngineOutOfMemory();

}  // namespace qv::tools
