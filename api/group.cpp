// Groups, blocks and hatching of the current drawing for scripts: a group
// gathers copies of the selected graphics, a block is a named table entry
// holding copies of them, an insertion places a block, and the hatch-cross
// switch of a graphic.
#include <string>
#include <vector>

#include "apidraw.h"
#include "graphic.h"
#include "ole/bstr.h"
#include "scriptfn.h"
#include "selection.h"

namespace {

using namespace cmdlib;

constexpr uint32_t kCreateGroupUndo = 40976;  // "Create Group"
constexpr uint32_t kCreateBlockUndo = 41039;  // "Create Block"
constexpr uint32_t kInsertBlockUndo = 41040;  // "Insert Block"
constexpr int32_t kMsgReadOnly = 28;
constexpr size_t kGroupNameLimit = 255;
constexpr uint32_t kInsertionFlag = 0x10000;

// The application, active drawing and root checks of the block and hatch
// functions: (1, 5), (1, 1), (1, 2).  The drawing, or null after reporting.
DrawingRecord* BlockDrawing() {
  if (!AppGetCurrentApp()) return Fail(1, kMsgUnknownGraphic), nullptr;
  DrawingRecord* d = ActiveDrawing();
  if (!d) return Fail(1, kMsgNoActiveDrawing), nullptr;
  if (!DrawingGetRootGraphic(d)) return Fail(1, kMsgNoRootGraphic), nullptr;
  return d;
}

std::string NameOf(const BSTR* name) { return name && *name ? qv::ole::AnsiFromBstr(*name) : std::string(); }

}  // namespace

CMDLIB_API HRESULT CMDLIB_CALL QVWGroupCreate(BSTR* name) {
  if (!name) return E_FAIL;
  DrawingRecord* drawing = ActiveDrawing();
  if (!drawing) return Fail(1, kMsgNoActiveDrawing);
  GraphicRecord* root = DrawingGetRootGraphic(drawing);
  if (!root) return Fail(1, kMsgNoRootGraphic);
  if (HasReadOnlySelection(root, kMaskSelected)) return Fail(1, kMsgReadOnly);

  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  std::string text = NameOf(name);
  if (text.size() > kGroupNameLimit) text.resize(kGroupNameLimit);
  GraphicRecord* group = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, DrawingGetDefaults(drawing), 0);
  if (!group) {
    SetCursor(previous);
    return Fail(1, kMsgOutOfMemory);
  }
  prGraphicSetFlags(group, prGraphicGetFlags(group) | GRAPHIC_KIND_FLAG);
  GraphicSetInfoString(group, text.c_str());
  StartUndo(drawing, kCreateGroupUndo);
  const std::vector<GraphicRecord*> members = ChildrenOf(root, kMaskSelected);
  if (members.empty()) {
    GraphicDispose(&group);
  } else {
    GraphicInsert(root, members.back(), group);
    UndoEngineAddGraphic(drawing, group);
    // The grouped graphics keep their selection, so that undo gives them
    // back as they were.
    for (GraphicRecord* g : members) {
      GraphicSetNormal(g, 0);
      if (GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, 7)) {
        GraphicAdd(group, copy);
        const uint32_t subject = prGraphicGetFlags(g) & GRAPHIC_LINK_SUBJECT;
        prGraphicSetFlags(copy, (prGraphicGetFlags(copy) & ~GRAPHIC_LINK_SUBJECT) | subject);
        GraphicSetSelected(copy, 0);
      }
      UndoEngineAddGraphic(drawing, g);
    }
    DrawingSetModified(drawing, 1);
    GraphicSetSelected(group, 1);
  }
  SetCursor(previous);
  UndoEngineEndRecord(drawing);
  AskHostRefresh(1);
  return 0;
}

CMDLIB_API HRESULT CMDLIB_CALL QVWBlockCreate(BSTR* name) {
  QVWClearError();
  DrawingRecord* drawing = BlockDrawing();
  if (!drawing) return E_FAIL;
  GraphicRecord* root = DrawingGetRootGraphic(drawing);
  TableRecord* blocks = BlocksFromDrawing(drawing);
  const std::string text = NameOf(name);
  // An existing block's graphic may be held by an undo record and shown by
  // insertions: a name already taken is refused, as is an empty one.
  if (!blocks || text.empty() || BlocksFindBlock(blocks, text.c_str())) return Fail(10, kMsgInvalidArguments);

  // The block graphic belongs to the table, not to an undo record: the
  // record stays empty and is dropped.
  StartUndo(drawing, kCreateBlockUndo);
  DwgContext context{drawing, root, 0, 0};
  bool replaced = false;
  GraphicRecord* block = NewCommandGraphic(nullptr, context, GRAPHIC_KIND_VERTEX, 0, kGenericStyle, 11, &replaced);
  UndoEngineEndRecord(drawing);
  if (replaced) RestoreDefaultTree(context);
  if (!block) return E_FAIL;
  const uint16_t id = BlocksAddBlock(blocks, text.c_str(), block);
  if (!id) {
    GraphicDispose(&block);
    return Fail(1, kMsgOutOfMemory);
  }
  for (GraphicRecord* g : ChildrenOf(root, kMaskSelected))
    if (GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, 5)) {
      GraphicSetSelected(copy, 0);
      GraphicAdd(block, copy);
    }
  Extents* box = GraphicGetExtentsSel(block, 0);
  VertexRecord* base = ExtentsValid(box)
                           ? VertexNewEx((ExtentsGetX1(box) + ExtentsGetX2(box)) / 2,
                                         (ExtentsGetY1(box) + ExtentsGetY2(box)) / 2,
                                         (ExtentsGetZ1(box) + ExtentsGetZ2(box)) / 2)
                           : VertexNewEx(0, 0, 0);
  if (base) BlockSetBasePoint(blocks, id, base);
  VertexDispose(&base);
  BlockSetLayer(blocks, id, static_cast<uint16_t>(GraphicGetLayer(block)));
  DrawingSetModified(drawing, 1);
  return 0;
}

CMDLIB_API uint32_t CMDLIB_CALL QVWBlockGet(BSTR* name) {
  QVWClearError();
  DrawingRecord* drawing = BlockDrawing();
  if (!drawing) return 0;
  TableRecord* blocks = BlocksFromDrawing(drawing);
  if (!blocks) return FailHandle(10, kMsgInvalidArguments);
  const std::string text = NameOf(name);
  uintptr_t it = 0;
  const uint16_t id = TableEntryGetIDFirst(blocks, &it, text.c_str());
  return id ? HandleFromGraphic(BlockGetGraphic(blocks, id)) : 0;
}

CMDLIB_API uint32_t CMDLIB_CALL QVWBlockInsert(BSTR* name, QVW_POINT(p)) {
  QVWClearError();
  DrawingRecord* drawing = BlockDrawing();
  if (!drawing) return 0;
  TableRecord* blocks = BlocksFromDrawing(drawing);
  const std::string text = NameOf(name);
  const uint16_t id = blocks ? BlocksFindBlock(blocks, text.c_str()) : 0;
  if (!id) return FailHandle(10, kMsgInvalidArguments);
  StartUndo(drawing, kInsertBlockUndo);
  GraphicRecord* insertion = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_INSERT, nullptr, 1);
  if (!insertion) {
    UndoEngineEndRecord(drawing);
    return FailHandle(1, kMsgOutOfMemory);
  }
  UndoEngineAddGraphic(drawing, insertion);
  UndoEngineEndRecord(drawing);
  prGraphicSetFlags(insertion, prGraphicGetFlags(insertion) | kInsertionFlag);
  VertexRecord* at = VertexNewEx(px, py, pz);
  Matrix* m = MatrixOffsetEx(nullptr, at);
  InsertSetData(insertion, blocks, id, m);
  MatrixDispose(&m);
  VertexDispose(&at);
  InsertCommandGraphic(insertion, DwgContext{drawing, DrawingGetRootGraphic(drawing), 0, 0}, false);
  return HandleFromGraphic(insertion);
}

CMDLIB_API HRESULT CMDLIB_CALL QVWCreateHatch(uint32_t graphic) {
  QVWClearError();
  if (!BlockDrawing()) return E_FAIL;
  GraphicRecord* g = GraphicFromHandle(graphic);
  if (!g) return Fail(10, kMsgInvalidArguments);
  GraphicSetHatchCross(g, 1);
  RedrawGraphic(g);
  return 0;
}
