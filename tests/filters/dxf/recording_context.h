// A recording import context for the reader's tests: every call is logged
// as a line, every entity handed over is summarised from its record while
// it is alive, and the answers (refusals, the polyline state, progress)
// are scripted.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "counting_context.h"
#include "dxf_context.h"
#include "dxf_objects.h"
#include "dxf_reader.h"
#include "dxf_records.h"

namespace dxftest {

std::string Num(double v);
std::string Pt(const dxf::DxfPoint3& p);
std::string Pt(const dxf::DxfPoint2& p);
// One line for an entity head and its body.
std::string Summarise(const dxf::DxfEntityHead* head, int32_t seen);

class RecordingContext : public dxf::DxfImportContextOps {
 public:
  int16_t Failure() const override { return failure; }
  int16_t Options() const override { return options; }
  void ProgressBegin(int32_t total, const char* text) override {
    log.push_back("begin " + std::to_string(total) + " " + text);
  }
  int16_t ProgressStep(int32_t position, const char* text) override {
    ++steps;
    last_position = position;
    (void)text;
    return steps == cancel_at_step ? 0 : 1;
  }
  void ProgressEnd() override { log.push_back("end"); }
  int32_t AddDxfEntity(dxf::DxfEntityHead* head, int32_t seen) override {
    entities.push_back(Summarise(head, seen));
    log.push_back("entity " + entities.back());
    if (static_cast<int32_t>(entities.size()) == refuse_entity) {
      failure = static_cast<int16_t>(failure | refuse_failure);
      return 0;
    }
    return 1;
  }
  void ApplyDxfHeader(dxf::DxfHeaderRecord* h, const uint8_t* s) override {
    log.push_back("header");
    header = h;
    seen = s;
    failure = static_cast<int16_t>(failure | header_failure);
  }
  void ApplyDxfTables(dxf::DxfHeaderRecord*, dxf::DxfTableArrays* t) override;
  void BeginEntitiesSection() override { log.push_back("entities section"); }
  int32_t BeginExtData() override {
    log.push_back("ext begin");
    ext.Begin();
    return 1;
  }
  void AddExtData(int32_t code, const char* text) override { ext.Add(code, text); }
  int32_t ExtDataCount() const override { return ext.Count(); }
  const dxf::DxfExtItem* ExtDataItem(int32_t i) const override { return ext.Item(i); }
  void AddAttdef(const dxf::DxfAttdefObject& a) override {
    log.push_back("attdef " + a.data.tag + " prompt=" + a.prompt + " layer=" + a.data.layer + " v=" +
                  std::to_string(a.data.vertical_justification) + " len=" + std::to_string(a.data.field_length));
  }
  int32_t AddGroup(const dxf::DxfGroupObject& g) override {
    std::string s = "group " + g.description + " flags=" + std::to_string(g.flags);
    for (const std::string& h : g.handles) s += " " + h;
    log.push_back(s);
    return refuse_groups ? 0 : 1;
  }
  int32_t BeginVertexGraphic(int16_t kind) override {
    log.push_back("vertex graphic " + std::to_string(kind));
    return 1;
  }
  int16_t ExaminePolyline() override {
    log.push_back("examine polyline");
    return polyline_state;
  }
  void DisposePendingExtData() override { log.push_back("dispose ext"); }
  void EndPolyline() override { log.push_back("end polyline"); }
  void KeepMlineStyles(dxf::DxfMlineStyleRecord* first) override;
  GraphicRecord* CurrentTarget() const override { return nullptr; }
  DrawingRecord* Drawing() const override { return nullptr; }
  AppRecord* App() const override { return nullptr; }
  void Finish() override { log.push_back("finish"); }
  ~RecordingContext() override { dxf::FreeDxfMlineStyles(styles); }

  // Lines of the log that start with `prefix`.
  std::vector<std::string> Logged(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : log)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  int16_t failure = 0;
  int16_t options = 0;
  int16_t polyline_state = 0;
  int32_t refuse_entity = 0;       // 1-based entity that is refused
  int16_t refuse_failure = 0;      // failure bits set with the refusal
  int16_t header_failure = 0;
  bool refuse_groups = false;
  int32_t cancel_at_step = 0;
  int32_t steps = 0;
  int32_t last_position = 0;
  std::vector<std::string> log;
  std::vector<std::string> entities;
  std::vector<std::string> tables;  // one line per table entry at ApplyDxfTables
  dxf::DxfHeaderRecord* header = nullptr;
  const uint8_t* seen = nullptr;
  dxf::DxfMlineStyleRecord* styles = nullptr;
  dxf::DxfExtDataCollector ext;
};

// Reads DXF text through a reader over the recording context; returns the
// result of the section loop.
// `inspect` sees the reader after the loop, before it frees its records.
int32_t ReadText(RecordingContext& c, const std::string& text,
                 const std::function<void(dxf::DxfReader&)>& inspect = nullptr);

}  // namespace dxftest
