// The Drawing object: the automation object of one engine drawing, its
// wrapper (the engine keeps a back-link without a reference).  A Drawing
// object whose drawing was disposed stays alive but answers that the
// object no longer exists.
#pragma once

#include <string>

#include "application.h"
#include "interfaces.h"

struct DrawingRecord;
struct GraphicRecord;

namespace norvax {

class CGraphicObject;

// The Drawing object of an engine drawing: its present wrapper, else (with
// `create`) a new one for `app` (the process's when null), with one
// reference for the caller.
HRESULT DrawingObjectFromHandle(DrawingRecord* drawing, DrawingObject** out, bool create, ApplicationObject* app);
// The XDrawing class factory's maker and DwgHook's.
HRESULT CreateDrawingInstance(IUnknown* outer, REFIID iid, void** out);
HRESULT MakeHookedDrawingObject(DrawingRecord* drawing, IUnknown* outer, IUnknown** out);
// A new Drawing object over a new engine drawing of `app` (with the pending
// template given), with one reference; used by Drawings.Add and Open.
HRESULT CreateDrawingObject(ApplicationObject* app, const char* template_path, int32_t load_ini, DrawingObject** out);

class DrawingObject final : public qv::ole::ComObject, public IDrawing, public IWrapperLink, public ISupportErrorInfo {
 public:
  explicit DrawingObject(IUnknown* outer);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IDrawing, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IDrawing)

  static TypeInfoHolder& TypeInfo();

  DrawingRecord* Engine() const { return drawing_; }
  ApplicationObject* App() const { return app_.Get(); }
  // Makes sure the drawing has a root graphic and that this object holds
  // the root's Graphic object; the engine graphic to *out when given.
  HRESULT GetRootGraphic(GraphicRecord** out);
  // The root's Graphic object (no reference added), or null.
  CGraphicObject* RootGraphicObject() const { return root_object_; }
  // Saves through the host's drawing when there is one, else through the
  // filters.
  HRESULT SaveDrawingFile(const char* path);
  // The initialisation of every new Drawing object.
  HRESULT AttachOrCreateDrawing(DrawingRecord* drawing, ApplicationObject* app);
  // Destroys a Drawing object that no one has referenced yet.
  void Discard();
  // The host's drawing interface (a reference for the caller), or null.
  IHostDrawing* Host();

  // IWrapperLink
  HRESULT Notify(int32_t code, intptr_t argument) override;
  HRESULT Attach(void* engine_object) override;

  // IDrawing
  HRESULT get_ActiveWindow(IDispatch** out) override;
  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Blocks(IDispatch** out) override;
  HRESULT get_BrushStyles(IDispatch** out) override;
  HRESULT get_BuiltinDocumentProperties(IDispatch** out) override;
  HRESULT get_CustomDocumentProperties(IDispatch** out) override;
  HRESULT get_Embedded(NORV_BOOL* out) override;
  HRESULT get_FullName(BSTR* out) override;
  HRESULT get_Graphics(IDispatch** out) override;
  HRESULT get_GraphicSets(IDispatch** out) override;
  HRESULT get_Grid(IDispatch** out) override;
  HRESULT put_Grid(IDispatch* value) override;
  HRESULT get_Index(LONG* out) override;
  HRESULT get_Layers(IDispatch** out) override;
  HRESULT get_LineStyles(IDispatch** out) override;
  HRESULT get_Name(BSTR* out) override;
  HRESULT get_NamedViews(IDispatch** out) override;
  HRESULT get_Options(IDispatch** out) override;
  HRESULT get_PageSetup(IDispatch** out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get_Path(BSTR* out) override;
  HRESULT get_Properties(IDispatch** out) override;
  HRESULT get_ReadOnly(NORV_BOOL* out) override;
  HRESULT get_Saved(NORV_BOOL* out) override;
  HRESULT put_Saved(NORV_BOOL value) override;
  HRESULT get_Selection(IDispatch** out) override;
  HRESULT get_Styles(IDispatch** out) override;
  HRESULT get_Tables(IDispatch** out) override;
  HRESULT get_Type(LONG* out) override;
  HRESULT get_UserControl(NORV_BOOL* out) override;
  HRESULT get_Views(IDispatch** out) override;
  HRESULT get_Windows(IDispatch** out) override;
  HRESULT get__Handle(LONG* out) override;
  HRESULT Activate() override;
  HRESULT AddUndoRecord(VARIANT name) override;
  HRESULT Close(VARIANT save_changes, VARIANT file_name, VARIANT filter) override;
  HRESULT InsertFile(BSTR file_name, VARIANT filter) override;
  HRESULT NewWindow(IDispatch** out) override;
  HRESULT Paste() override;
  HRESULT PasteSpecial(VARIANT format) override;
  HRESULT PickInteractive(VARIANT type, VARIANT top_level, VARIANT arcs, VARIANT text, VARIANT segments,
                          VARIANT blocks, VARIANT invisible, IDispatch** out) override;
  HRESULT PrintOut(VARIANT from, VARIANT to, VARIANT copies) override;
  HRESULT Redo(VARIANT times) override;
  HRESULT Repeat() override;
  HRESULT Save() override;
  HRESULT SaveAs(BSTR file_name, VARIANT filter) override;
  HRESULT SaveCopyAs(BSTR file_name, VARIANT filter) override;
  HRESULT SelectAll() override;
  HRESULT Send() override;
  HRESULT SendMail(VARIANT recipients, VARIANT subject) override;
  HRESULT Undo(VARIANT times) override;
  HRESULT UndoClear() override;
  HRESULT UnselectAll() override;
  HRESULT UpdateLink() override;
  HRESULT get_RelativeOrigin(IDispatch** out) override;
  HRESULT put_RelativeOrigin(IDispatch* value) override;

 protected:
  ~DrawingObject() override;
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT Report(UINT message, HRESULT result);
  HRESULT KeptChild(DrawingChild which, IDispatch** out);

  AppLink app_;
  IUnknown* children_[static_cast<int>(DrawingChild::kCount)] = {};
  DrawingRecord* drawing_ = nullptr;
  CGraphicObject* root_object_ = nullptr;  // the root graphic's object, counted
};

}  // namespace norvax
