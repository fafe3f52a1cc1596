// The machine: runs a verified program on explicit frames, so that a run
// can stop between two lines and go on later without a thread of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "program.h"

namespace qv::enable {

// A procedure's frame; its locals are charged to the context's meter.
struct Frame {
  int32_t proc = 0;
  int32_t pc = 0;
  std::vector<Value> locals;
  size_t stack_base = 0;
  MemoryMeter* meter = nullptr;
  int64_t charged = 0;

  Frame() = default;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  Frame(Frame&& o) noexcept
      : proc(o.proc), pc(o.pc), locals(std::move(o.locals)), stack_base(o.stack_base), meter(o.meter), charged(o.charged) {
    o.meter = nullptr;
  }
  Frame& operator=(Frame&& o) noexcept {
    if (this != &o) {
      if (meter) meter->Release(charged);
      proc = o.proc;
      pc = o.pc;
      locals = std::move(o.locals);
      stack_base = o.stack_base;
      meter = o.meter;
      charged = o.charged;
      o.meter = nullptr;
    }
    return *this;
  }
  ~Frame() {
    if (meter) meter->Release(charged);
  }
};

// What the machine asks of its context.
struct MachineHost {
  virtual ~MachineHost() = default;
  // kind 1 Print, 2 MsgBox; line is the reported line.
  virtual void Message(int32_t kind, int32_t line, const std::string& text) = 0;
  virtual Value CallDeclared(int32_t index, Value* args, int32_t count) = 0;
};

enum class StepMode { Run, Over, Into };

enum class RunResult { Returned, Stopped, Ended, Failed };

class Machine {
 public:
  Machine(Program program, MachineHost* host) : p_(std::move(program)), host_(host) {}

  const Program& program() const { return p_; }
  std::vector<Value>& globals() { return globals_; }
  std::vector<Frame>& frames() { return frames_; }

  // Module variables at their start values.
  void ResetGlobals();

  // Pushes a frame for the procedure with the arguments (by value).
  void Enter(int32_t proc, std::vector<Value> args);
  // Runs until the frame count falls to base (Returned; a function's result
  // is then on the stack), a step stops (Stopped), End (Ended) or an error
  // (Failed: message and the line in error_ / error_line_).
  RunResult Run(size_t base, StepMode mode, int64_t budget, int32_t max_depth, bool resume);

  // The line at which the top frame stands (its next statement), and unit.
  void Position(int32_t* line, int32_t* unit) const;
  // For an error: the statement around pc of the procedure.
  void LineAt(int32_t proc, int32_t pc, int32_t* line, int32_t* unit) const;

  std::vector<Value>& stack() { return stack_; }
  const std::string& error() const { return error_; }
  int32_t error_line() const { return error_line_; }
  int32_t error_unit() const { return error_unit_; }
  int32_t FindProc(const std::string& key) const;
  void Clear();

 private:
  void Call(int32_t proc, int32_t argc);
  void Redim(Value& target, const Instr& in);

  Program p_;
  MachineHost* host_;
  std::vector<Value> globals_;
  std::vector<Frame> frames_;
  std::vector<Value> stack_;
  std::string error_;
  int32_t error_line_ = 0, error_unit_ = 0;
};

}  // namespace qv::enable
