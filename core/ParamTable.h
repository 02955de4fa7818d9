#pragma once
// The instrument's 104 parameters as data: one row per parameter, in EParam order.
#include <span>
#include <string>
#include <string_view>

#include "params/ParamTypes.h"
#include "kit/plugin/IPluginBase.h"

namespace orvelle {

// kSteppedDouble: a double whose edits in the editor land on its steps (stored values are kept).
enum class EParamKind { kDouble, kSteppedDouble, kInt, kEnum, kBool };

struct ParamRow {
  std::string name;  // formatted, at most 63 characters
  EParamKind kind;
  double defaultValue;
  double minValue;
  double maxValue;
  double step;
  std::string_view unit;
  std::span<const std::string_view> texts;  // enum texts; empty for the other kinds
};

// The row of parameter index (0 .. kParamCount-1; other indices give the row of 0).
ParamRow GetParamRow(int index);

// Initialises every parameter of the plug-in from its row. UI thread, at construction.
void InitParamTable(kit::IPluginBase& plugin);

} // namespace orvelle
