// One drawing command from its context checks to its recorded graphic: the
// undo record it opens, the graphic it makes or builds on, its scratch
// vertex, and the failure rule that undoes all of that.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "cmdlib/cmdlib40.h"
#include "graphic.h"

namespace cmdlib {

class CommandRun {
 public:
  CommandRun(const DwgContext* caller, GraphicRecord** out, ApiErrorRecord* error);
  ~CommandRun();
  CommandRun(const CommandRun&) = delete;
  CommandRun& operator=(const CommandRun&) = delete;

  // The context checks: no context and no drawing, category 1 message 1;
  // no parent, category 2 message 2.  False after reporting.
  bool Begin();
  // False (category 10, message 6) when a value is not finite.
  bool Finite(std::initializer_list<double> values);

  const DwgContext& context() const { return context_; }
  DrawingRecord* drawing() const { return context_.drawing; }
  // The working parent is the working drawing's root.
  bool InRoot() const { return context_.drawing && context_.parent == DrawingGetRootGraphic(context_.drawing); }

  // Opens the drawing's undo record named by the string id (nothing
  // without a drawing).  False after reporting category 1, message 4.
  bool OpenUndo(uint32_t undo_id);
  // The out argument's graphic, or a new one, under the style.  Null after
  // reporting category 1, message 4.
  GraphicRecord* Create(int32_t kind, int32_t regen_method, const char* style, int32_t tree_kind,
                        const CommandDefaults& defaults = {});
  GraphicRecord* graphic() const { return graphic_; }

  // Appends a vertex at the point through the scratch vertex; false after
  // reporting the category and message given (when the scratch vertex
  // cannot be made: the category and message 4).
  bool AddVertex(double x, double y, double z, int32_t category, int32_t message);

  // Inserts the graphic, records it in the open undo record and closes the
  // record; the graphic goes to the out argument.  0, or E_FAIL after
  // reporting category 1, message 4.
  // `inserted`, when given, runs between the insertion and the recording,
  // while the record is still open (a dimension's links).
  HRESULT Finish(const std::function<void(GraphicRecord*)>& inserted = {});
  // The failure rule: the record ended, the scratch vertex freed, the
  // default tree back, a graphic this run made freed (the out argument
  // then null); then the report.  Returns E_FAIL.
  HRESULT Fail(int32_t category, int32_t message);

 private:
  void Unwind();

  const DwgContext* caller_;
  GraphicRecord** out_;
  ApiErrorRecord* error_;
  DwgContext context_{};
  bool record_open_ = false;
  bool made_ = false;      // the graphic is this run's own
  bool replaced_ = false;  // the default tree is the style's until insertion
  bool inserted_ = false;
  bool finished_ = false;
  GraphicRecord* graphic_ = nullptr;
  VertexRecord* scratch_ = nullptr;
};

// Ends the undo records that scripts opened with QVWUndoRecordStart and
// left open (the outermost script run calls it when it returns).
void EndScriptUndoRecords();

}  // namespace cmdlib
