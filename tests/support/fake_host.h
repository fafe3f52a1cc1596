// Test support: a host that records every call of its private interfaces
// (IHostApplication, IHostDrawing) as a line of text and answers with the
// results the test sets.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "modlx/host.h"

namespace qvtest {

// Stands in for the host application: calls other than the IUnknown ones go through Log, which
// appends a line to calls and returns answer. A test sets answer, origin or state_word first, runs
// the code and then compares calls in order. The nested drawing logs into the same list, so calls
// on both interfaces appear in one sequence.
class FakeHost final : public IHostApplication {
 public:
  class Drawing final : public IHostDrawing {
   public:
    explicit Drawing(FakeHost* host) : host_(host) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    // The count is just recorded: the object is a member of its host and is not deleted at zero.
    ULONG Release() override { return --refs; }
    HRESULT SaveAs(const char* file, int32_t flag) override { return host_->Log("SaveAs", Text(file), flag); }
    HRESULT Close(int32_t save) override { return host_->Log("Close", "", save); }
    HRESULT Print(int32_t flag) override { return host_->Log("Print", "", flag); }
    HRESULT ApplyPageSetup(void*) override { return host_->Log("ApplyPageSetup", "", 0); }
    HRESULT RelativeOrigin(VertexRecord* origin) override {
      // The origin is filled in even when the answer is set to a failure.
      if (origin) VertexSet(origin, host_->origin[0], host_->origin[1], host_->origin[2]);
      return host_->Log("RelativeOrigin", "", 0);
    }
    ULONG refs = 1;

   private:
    FakeHost* host_;
  };

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT DrawingObject(DrawingRecord*, int32_t index, IHostDrawing** out, int32_t activate) override {
    if (out) {
      // The caller receives a reference of its own and has to release it, which a test can check
      // in drawing.refs.
      drawing.AddRef();
      *out = &drawing;
    }
    return Log("DrawingObject", std::to_string(index), activate);
  }
  HRESULT OpenDrawing(const char* file, IUnknown**) override { return Log("Open", Text(file), 0); }
  HRESULT NewDrawing(const char* templ, IUnknown**) override { return Log("New", Text(templ), 0); }
  HRESULT Exit() override { return Log("Exit", "", 0); }
  HRESULT SetStateWord(int32_t state) override {
    state_word = state;
    return Log("SetStateWord", "", state);
  }
  HRESULT GetStateWord(int32_t* state) override {
    if (state) *state = state_word;
    return Log("GetStateWord", "", state_word);
  }
  HRESULT Refresh(int32_t after_selection) override { return Log("Refresh", "", after_selection); }

  // The answer of every call (S_OK unless set) and what was called, in order.
  HRESULT answer = S_OK;
  std::vector<std::string> calls;
  int32_t state_word = 0;
  double origin[3] = {0, 0, 0};
  ULONG refs = 1;
  Drawing drawing{this};

 private:
  // A null string becomes visible text, so the log tells it from an empty one, which Log leaves
  // out.
  static std::string Text(const char* s) { return s ? s : "(null)"; }
  HRESULT Log(const char* slot, const std::string& text, int32_t value) {
    // SaveAs with "a" and 1 gives "SaveAs a 1", with null "SaveAs (null) 1"; Close with 1 has no
    // text and gives "Close 1".
    calls.push_back(std::string(slot) + (text.empty() ? "" : " " + text) + " " + std::to_string(value));
    return answer;
  }
};

}  // namespace qvtest
