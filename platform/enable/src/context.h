// A script context: its units, limits, callbacks, compiled program and
// machine, and the libraries its Declare statements loaded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compiler.h"
#include "enable/enable.h"
#include "machine.h"
#include "win/types.h"

namespace qv::enable {

EnaLimits DefaultLimits();
// The limits with every 0 field replaced by its default.
EnaLimits Effective(const EnaLimits& l);

struct Context : MachineHost {
  enum class Steps { NotStarted, Started, Done };

  std::string name;
  void* module = nullptr;
  intptr_t owner = 0;
  EnaMessageProc callback = nullptr;
  EnaGetProcAddrProc proc_address = nullptr;
  std::vector<SourceUnit> units;
  int script_unit = -1;
  size_t source_bytes = 0;
  EnaLimits limits{};
  // Declared before the machine: its values are charged to the meter.
  MemoryMeter meter;
  std::unique_ptr<Machine> machine;
  Steps steps = Steps::NotStarted;
  bool running = false;
  std::map<std::string, HMODULE> libraries;

  ~Context() override;
  void Message(int32_t kind, int32_t line, const std::string& text) override;
  Value CallDeclared(int32_t index, Value* args, int32_t count) override;
  // "<unit>(<line in unit>): <message>" through the callback.
  void ReportAt(int32_t kind, const std::vector<UnitInfo>& units, int32_t unit, int32_t reported_line,
                const std::string& message);
  void ApplyMeterLimits();
};

// The compiled program as bytes, and back (verified whole).
std::string SaveImage(const Program& p);
bool LoadImage(const std::string& bytes, Program* p, std::string* error);

}  // namespace qv::enable
