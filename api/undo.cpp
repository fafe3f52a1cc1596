// The command skeleton and its failure rule; the undo-record script
// functions, which group a script's own changes into one step.
#include "undo.h"

#include <cmath>
#include <map>
#include <string>

#include "ole/bstr.h"

#include "apidraw.h"
#include "graphic.h"

namespace cmdlib {

CommandRun::CommandRun(const DwgContext* caller, GraphicRecord** out, ApiErrorRecord* error)
    : caller_(caller), out_(out), error_(error) {}

CommandRun::~CommandRun() {
  if (!finished_) Unwind();
}

bool CommandRun::Begin() {
  ResolveDwgContext(&context_, caller_, 1);
  if (!caller_ && !context_.drawing) {
    ReportFailure(error_, 1, kMsgNoActiveDrawing);
    return false;
  }
  if (!context_.parent) {
    ReportFailure(error_, 2, kMsgNoRootGraphic);
    return false;
  }
  return true;
}

bool CommandRun::Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) {
      Fail(10, kMsgInvalidArguments);
      return false;
    }
  return true;
}

namespace {

// The undo names, loaded from the library's string table once each (the
// table does not change while the library is loaded).
const char* UndoName(uint32_t undo_id) {
  static std::map<uint32_t, std::string> names;
  auto it = names.find(undo_id);
  if (it == names.end()) {
    char name[128];
    LoadApiString(undo_id, name, sizeof name);
    it = names.emplace(undo_id, name).first;
  }
  return it->second.c_str();
}

}  // namespace

bool CommandRun::OpenUndo(uint32_t undo_id) {
  if (!context_.drawing) return true;
  if (!UndoEngineStartRecord(context_.drawing, UndoName(undo_id))) {
    Fail(1, kMsgOutOfMemory);
    return false;
  }
  record_open_ = true;
  return true;
}

GraphicRecord* CommandRun::Create(int32_t kind, int32_t regen_method, const char* style, int32_t tree_kind,
                                  const CommandDefaults& defaults) {
  GraphicRecord* given = out_ ? *out_ : nullptr;
  graphic_ = NewCommandGraphic(given, context_, kind, regen_method, style, tree_kind, &replaced_, defaults);
  made_ = graphic_ && !given;
  if (!graphic_) Fail(1, kMsgOutOfMemory);
  return graphic_;
}

bool CommandRun::AddVertex(double x, double y, double z, int32_t category, int32_t message) {
  if (!scratch_) {
    scratch_ = VertexNewEx(x, y, z);
    if (!scratch_) {
      Fail(category, kMsgOutOfMemory);
      return false;
    }
  } else {
    VertexSet(scratch_, x, y, z);
  }
  if (!GraphicVertexAdd(graphic_, scratch_)) {
    Fail(category, message);
    return false;
  }
  return true;
}

HRESULT CommandRun::Finish(const std::function<void(GraphicRecord*)>& inserted) {
  VertexDispose(&scratch_);
  inserted_ = InsertCommandGraphic(graphic_, context_, replaced_);
  replaced_ = false;
  if (!inserted_) return Fail(1, kMsgOutOfMemory);
  if (inserted) inserted(graphic_);
  // Recorded last: a graphic that the undo record holds is never freed here.
  if (record_open_ && !UndoEngineAddGraphic(context_.drawing, graphic_)) return Fail(1, kMsgOutOfMemory);
  if (record_open_) UndoEngineEndRecord(context_.drawing);
  record_open_ = false;
  if (out_) *out_ = graphic_;
  finished_ = true;
  return 0;
}

void CommandRun::Unwind() {
  if (record_open_) UndoEngineEndRecord(context_.drawing);
  record_open_ = false;
  VertexDispose(&scratch_);
  if (replaced_) RestoreDefaultTree(context_);
  replaced_ = false;
  if (made_) {
    GraphicDispose(&graphic_);  // also unlinks it when it was appended
    if (out_) *out_ = nullptr;
  } else if (inserted_ && graphic_) {
    GraphicDelete(context_.parent, graphic_);  // the caller's own goes back out
  }
  inserted_ = false;
  graphic_ = nullptr;
  made_ = false;
}

HRESULT CommandRun::Fail(int32_t category, int32_t message) {
  Unwind();
  finished_ = true;
  return ReportFailure(error_, category, message);
}

}  // namespace cmdlib

namespace cmdlib {
namespace {

// The records each drawing has open from QVWUndoRecordStart, by the
// drawing's handle value (a closed drawing's value names nothing).
std::map<uint32_t, int32_t> g_script_records;

}  // namespace

void EndScriptUndoRecords() {
  for (auto& [handle, open] : g_script_records)
    if (DrawingRecord* d = DrawingFromHandle(handle))
      for (; open > 0; --open) UndoEngineEndRecord(d);
  g_script_records.clear();
}

}  // namespace cmdlib

namespace {

HRESULT InvalidUndoArguments() { return cmdlib::ReportFailure(&cmdlib::GlobalError(), 10, cmdlib::kMsgInvalidArguments); }

}  // namespace

CMDLIB_API HRESULT CMDLIB_CALL QVWUndoRecordStart(uint32_t drawing, BSTR name) {
  QVWClearError();
  DrawingRecord* d = DrawingFromHandle(drawing);
  if (!d) return InvalidUndoArguments();
  // The engine keeps as much of the name as it allows.
  const std::string text = qv::ole::AnsiFromBstr(name);
  if (!UndoEngineStartRecord(d, text.c_str()))
    return cmdlib::ReportFailure(&cmdlib::GlobalError(), 1, cmdlib::kMsgOutOfMemory);
  ++cmdlib::g_script_records[drawing];
  return 0;
}

CMDLIB_API HRESULT CMDLIB_CALL QVWUndoRecordAddGraphic(uint32_t drawing, uint32_t graphic) {
  QVWClearError();
  DrawingRecord* d = DrawingFromHandle(drawing);
  GraphicRecord* g = GraphicFromHandle(graphic);
  // A graphic of another drawing would stay in this drawing's record after
  // its own drawing freed it.
  if (!d || !g || GraphicGetDrawing(g) != d || !UndoEngineAddGraphic(d, g)) return InvalidUndoArguments();
  return 0;
}

CMDLIB_API HRESULT CMDLIB_CALL QVWUndoRecordEnd(uint32_t drawing) {
  QVWClearError();
  DrawingRecord* d = DrawingFromHandle(drawing);
  // Only a record that a script opened: a command's own record is the
  // command's to end.
  auto it = cmdlib::g_script_records.find(drawing);
  if (!d || it == cmdlib::g_script_records.end() || !UndoEngineEndRecord(d)) return InvalidUndoArguments();
  if (--it->second <= 0) cmdlib::g_script_records.erase(it);
  return 0;
}
