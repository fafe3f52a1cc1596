// A script context for the tests: its messages collected as text lines,
// "<text>" for Print, "[box] <text>" for MsgBox, "[compile <line>] <text>",
// "[run <line>] <text>" and "[file <line>] <text>" for the others.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "enable/enable.h"

namespace enatest {

inline std::map<void*, std::vector<std::string>>& Log() {
  static std::map<void*, std::vector<std::string>> log;
  return log;
}

inline int32_t Collect(void* context, int32_t kind, intptr_t line, intptr_t text) {
  std::string t = reinterpret_cast<const char*>(text);
  std::string shown;
  switch (kind) {
    case 1: shown = t; break;
    case 2: shown = "[box] " + t; break;
    case 3: shown = "[compile " + std::to_string(line) + "] " + t; break;
    case 4: shown = "[run " + std::to_string(line) + "] " + t; break;
    case 5: shown = "[file " + std::to_string(line) + "] " + t; break;
    default: shown = "[?] " + t;
  }
  Log()[context].push_back(shown);
  return 0;
}

class Engine {
 public:
  Engine() {
    EXPECT_EQ(enaCreateContext("test", nullptr, 0, &ctx_), 0);
    EXPECT_EQ(enaRegisterCallback(ctx_, Collect), 0);
  }
  ~Engine() {
    if (ctx_) {
      EXPECT_EQ(enaFreeContext(ctx_), 0);
    }
    Log().erase(ctx_);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void* ctx() const { return ctx_; }
  int32_t Append(const std::string& text) { return enaAppendText(ctx_, text.c_str()); }
  int32_t Compile() { return enaCompile(ctx_); }
  int32_t Execute() { return enaExecute(ctx_); }
  // Appends, compiles and runs; the messages joined by line ends.
  std::string Run(const std::string& source) {
    Append(source);
    if (Compile() == 0) Execute();
    return Text();
  }
  std::string Text() {
    std::string out;
    for (const std::string& m : Log()[ctx_]) out += (out.empty() ? "" : "\n") + m;
    Log()[ctx_].clear();
    return out;
  }
  std::string Var(const char* name) {
    char buffer[256];
    EXPECT_EQ(enaGetVarValueString(ctx_, name, buffer, sizeof buffer), 0);
    return buffer;
  }

 private:
  void* ctx_ = nullptr;
};

}  // namespace enatest
