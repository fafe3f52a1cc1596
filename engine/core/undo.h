// Internal side of the undo engine: its records and the seams through which
// links and screen invalidation, built elsewhere, take part.
#pragma once

#include <cstdint>

#include "modlx/undo.h"

struct UndoItem {
  int32_t type;  // 1 graphic, 3 link change
  void* target;  // the graphic, or an owned UndoLinkChange
  UndoItem* next;
  UndoItem* prev;
};

struct UndoLinkChange {
  int32_t state;  // UNDO_LINK_EXISTS or UNDO_LINK_GONE
  int32_t subject_id;
  int32_t associate_id;
};

struct UndoRecord {
  UndoItem* first;  // the newest item; the ring runs forwards to the oldest
  char prompt[32];
  UndoRecord* next;
  UndoRecord* prev;
};

namespace qv::engine::undo {

constexpr int32_t kItemGraphic = 1;
constexpr int32_t kItemLink = 3;
constexpr uint32_t kUndoProgressText = 28741;
constexpr uint32_t kRedoProgressText = 28742;
constexpr uint16_t kVarUndoBuffers = 20765;  // $UNDOBUFFERS
// A record predicted to take longer than this shows progress.
constexpr uint32_t kProgressThresholdMs = 2000;

struct UndoSeams {
  // The graphic with the id: the root or a normal descendant (default:
  // a depth-first search of the drawing's tree).  The links install the
  // drawing's id look-up here together with the two link operations; a
  // link change is looked up only while its operation is installed.
  GraphicRecord* (*find)(DrawingRecord* drawing, int32_t id) = nullptr;
  // Removes the link between the two graphics (LinkGetFirst, LinkDelete)
  // and makes it again (LinkNew); default: nothing.
  void (*link_delete)(DrawingRecord* drawing, GraphicRecord* subject, GraphicRecord* associate) = nullptr;
  void (*link_new)(DrawingRecord* drawing, GraphicRecord* subject, GraphicRecord* associate) = nullptr;
  // Invalidates the graphic on screen (GraphicDrawEx2 into the drawing's
  // active viewport, draw mode 3, mask 1); default: nothing.
  void (*invalidate)(DrawingRecord* drawing, GraphicRecord* graphic) = nullptr;
};
void SetUndoSeams(const UndoSeams& seams);
const UndoSeams& GetUndoSeams();

// Installs the drawing record's undo hooks and the search of a drawing's
// tree for a graphic id.
void InstallUndoHooks();

}  // namespace qv::engine::undo
