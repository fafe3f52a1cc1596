// Graphic sets: a GraphicSet is an ordered list of Graphic objects of one
// drawing kept by the server alone (nothing of it reaches the engine or the
// drawing file); the GraphicSets collection of a Drawing object lists its
// sets.  The collection holds one reference to each set that is not
// temporary and none to a temporary one, which therefore lives exactly as
// long as its clients hold it.
//
// Back-pointers, none of them counted: a set and the collection point to
// their Drawing object, a set to the collection that made it.  When the
// Drawing object lets its collection go (ForgetOwner), the collection
// forgets the drawing and tells every set it made that still lives, listed
// or deleted, which forgets it too; when the collection goes, its sets
// forget it.  A set whose collection is gone answers Delete with E_FAIL and
// works on its own entries otherwise.
#pragma once

#include <vector>

#include "application.h"
#include "graphics_owner.h"
#include "ole/enum_variant.h"

struct GraphicRecord;

namespace norvax {

class DrawingObject;
class GraphicSetsCollection;

// {6A481134-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IGraphicSet = {0x6A481134, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// The set object itself (answered inside the server only).
inline constexpr IID IID_GraphicSetObject = {0x6A4811F2, 0xE531, 0x11CF,
                                             {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A481135-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IGraphicSets = {0x6A481135, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

// The set's own members come after the 108 Graphics members (slots 115 to
// 118).
struct IGraphicSet : IGraphics {
  virtual HRESULT get_Index(LONG* out) = 0;  // 115
  virtual HRESULT get_Name(BSTR* out) = 0;  // 116
  virtual HRESULT Delete() = 0;  // 117
  virtual HRESULT Duplicate(BSTR name, IDispatch** out) = 0;  // 118

 protected:
  ~IGraphicSet() = default;
};

struct IGraphicSets : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;  // 8
  virtual HRESULT get_Drawing(IDispatch** out) = 0;  // 9
  virtual HRESULT get_Item(VARIANT index, IDispatch** out) = 0;  // 10 (dispatch id 0)
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 11
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;  // 12 (dispatch id -4)
  virtual HRESULT Add(VARIANT name, VARIANT temporary, IDispatch** out) = 0;  // 13

 protected:
  ~IGraphicSets() = default;
};

// A new temporary, unnamed set of the Drawing object's GraphicSets (one
// reference for the caller), as a query set makes it.
HRESULT MakeTemporarySet(DrawingObject* drawing, class GraphicSetObject** out);

class GraphicSetObject final : public qv::ole::ComObject, public IGraphicSet, public ISupportErrorInfo {
 public:
  GraphicSetObject(IUnknown* outer, BSTR name, bool temporary, DrawingObject* drawing, GraphicSetsCollection* owner);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IGraphicSet, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IGraphicSet)

  static TypeInfoHolder& TypeInfo();

  IDispatch* Dispatch() { return static_cast<IGraphicSet*>(this); }
  // Lets go of a reference (the query set's failure path).
  void ReleaseSet() { static_cast<IGraphicSet*>(this)->Release(); }
  bool Temporary() const { return temporary_; }
  BSTR NameText() const { return name_; }
  // Appends the engine graphic's Graphic object (made when it has none).
  HRESULT AddEngineGraphic(GraphicRecord* graphic, ApplicationObject* app);
  // The collection or the drawing is going: the set forgets it.
  void ForgetCollection() { collection_ = home_ = nullptr; }
  void ForgetDrawing() { drawing_ = nullptr; }

  // IGraphics
  NORVAX_GRAPHICS_MEMBERS_DECLARED

  // IGraphicSet
  HRESULT get_Index(LONG* out) override;
  HRESULT get_Name(BSTR* out) override;
  HRESULT Delete() override;
  HRESULT Duplicate(BSTR name, IDispatch** out) override;

 protected:
  ~GraphicSetObject() override;
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT Report(UINT message, HRESULT result);
  // Index as a position in the entry list (Item and Remove).
  HRESULT ResolveIndex(const VARIANT& index, size_t* position);
  HRESULT TakeOut(bool destroying);

  BSTR name_ = nullptr;
  bool temporary_ = false;
  bool destroying_ = false;
  AppLink app_;
  DrawingObject* drawing_ = nullptr;
  GraphicSetsCollection* collection_ = nullptr;  // the listing; none after Delete
  GraphicSetsCollection* home_ = nullptr;        // the maker, until it goes
  std::vector<IDispatch*> entries_;  // one reference each
};

class GraphicSetsCollection final : public qv::ole::ComObject,
                                    public IGraphicSets,
                                    public IKeptChild,
                                    public ISupportErrorInfo {
 public:
  GraphicSetsCollection(IUnknown* outer, DrawingObject* drawing);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IGraphicSets, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IGraphicSets)

  static TypeInfoHolder& TypeInfo();
  // The kept-child maker of the Drawing object's GraphicSets row.
  static HRESULT Make(DrawingObject* owner, IUnknown** out);

  // The set's entry is taken out of the list (the collection's reference
  // released unless `keep_reference`); false when the set is not listed.
  bool Unlist(GraphicSetObject* set, bool keep_reference);
  // A set made by this collection is destroyed.
  void SetGone(GraphicSetObject* set);

  // IKeptChild: the Drawing object is going.
  void ForgetOwner() override;

  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Count(LONG* out) override;
  HRESULT get_Drawing(IDispatch** out) override;
  HRESULT get_Item(VARIANT index, IDispatch** out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get__NewEnum(IUnknown** out) override;
  HRESULT Add(VARIANT name, VARIANT temporary, IDispatch** out) override;

 protected:
  ~GraphicSetsCollection() override;
  void* FindInterface(REFIID iid) override;

 private:
  struct Entry {
    GraphicSetObject* set;
    bool counted;  // the entry holds a reference (the set is not temporary)
  };
  HRESULT Report(UINT message, HRESULT result);

  AppLink app_;
  DrawingObject* drawing_ = nullptr;
  std::vector<Entry> entries_;
  std::vector<GraphicSetObject*> made_;  // every living set made here
};

}  // namespace norvax
