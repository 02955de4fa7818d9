/*
 * Builds each parameter's name, kind, default, range, step, unit and enum texts from three
 * compile-time tables: 33 head rows used as written, a 12-row template repeated for each
 * modulation slot, and 11 tail rows. GetParamRow picks the table by index range, formats the slot
 * and tail names with snprintf and copies the template into a ParamRow. InitParamTable walks every
 * index and hands each row to the matching Init call of the host's parameter. The static_asserts
 * tie the table sizes to the EParam boundaries, so a row added without moving kMod1Source,
 * kModSlotStride or kDelaySync fails to compile.
 */
#include "core/ParamTable.h"

#include <array>
#include <cstdio>

#include "core/modulation/ModTypes.h"
#include "engine/EngineTypes.h"

namespace orvelle {

namespace {

using Texts = std::span<const std::string_view>;

// Gathered at compile time from kModelTable, one name per synth model, so the Model texts follow
// that table's order.
constexpr auto kModelNames = [] {
  std::array<std::string_view, kNumSynthModels> names{};
  for (size_t i = 0; i < names.size(); ++i) names[i] = kModelTable[i].name;
  return names;
}();
constexpr std::string_view kPolyphonyTexts[] = {"1", "2", "4"};
constexpr std::string_view kReverbModeTexts[] = {"Misty", "Cloudy", "Stormy"};
// An enum's stored value indexes its texts, so Delay Mode's default of 1 shows PingPong.
constexpr std::string_view kDelayModeTexts[] = {"Dual", "PingPong", "Single", "Cascade"};
constexpr std::string_view kExciterModeTexts[] = {"Classic", "Mallet", "Plectrum", "Particles",
                                                  "Flow", "Noise", "External"};

// A row with its name as a printf format (%s: the slot prefix, %d: the slot number).
struct RowTemplate {
  // Head names are used as written; only slot and tail names are formats.
  const char* name;
  EParamKind kind;
  double defaultValue;
  double minValue;
  double maxValue;
  double step;
  std::string_view unit;
  Texts texts;
};

// Aliases of EParamKind, used in the kind column of the rows below.
constexpr EParamKind D = EParamKind::kDouble;
constexpr EParamKind S = EParamKind::kSteppedDouble;
constexpr EParamKind I = EParamKind::kInt;
constexpr EParamKind E = EParamKind::kEnum;
constexpr EParamKind B = EParamKind::kBool;

// Indices 0 to kMod1Source-1; Frequency spans -4 to 4 in steps of 1/12, which makes 96 steps.
const RowTemplate kHeadRows[] = {
  {"Model", E, 0, 0, 11, 1, "", kModelNames},
  {"Polyphony", E, 0, 0, 2, 1, "", kPolyphonyTexts},
  {"Frequency", S, 0, -4, 4, 1.0 / 12.0, "", {}},  // edited in whole semitones
  {"Structure", D, 0.5, 0, 1, 0.001, "", {}},
  {"Brightness", D, 0.5, 0, 1, 0.001, "", {}},
  {"Damping", D, 0.5, 0, 1, 0.001, "", {}},
  {"Position", D, 0.5, 0, 1, 0.001, "", {}},
  {"Chord", E, 0, 0, 10, 1, "", kChordNames},
  {"FM", D, 0.5, 0, 1, 0.001, "", {}},
  {"Internal Exciter", B, 1, 0, 1, 1, "", {}},
  {"Input Mix", D, 0.5, 0, 1, 0.001, "", {}},
  {"Level", D, 0.8, 0, 1, 0.001, "", {}},
  {"Stereo Width", D, 1, 0, 1, 0.001, "", {}},
  {"Friction", D, 0, 0, 1, 0.001, "", {}},
  {"Impact Hardness", D, 0, 0, 1, 0.001, "", {}},
  {"Structure Envelope", D, 0, 0, 1, 0.001, "", {}},
  {"Delay Time L", D, 375, kDelayTimeRangeMs.min, kDelayTimeRangeMs.max, 1, "ms", {}},
  {"Delay Time R", D, 375, kDelayTimeRangeMs.min, kDelayTimeRangeMs.max, 1, "ms", {}},
  {"Delay Feedback", D, 35, kDelayFeedbackRangePercent.min, kDelayFeedbackRangePercent.max, 0.1, "%", {}},
  {"Delay Tone", D, -10, kBipolarToneRange.min, kBipolarToneRange.max, 1, "", {}},
  {"Delay Saturation", D, 0, kPercentRange.min, kPercentRange.max, 0.1, "%", {}},
  {"Delay Stereo", D, 50, 0, 100, 0.1, "%", {}},
  {"Delay Mix", D, 0, kPercentRange.min, kPercentRange.max, 0.1, "%", {}},
  {"Reverb Size", D, 0.4, kUnitRange.min, kUnitRange.max, 0.001, "", {}},
  {"Reverb Damping", D, 0.5, kUnitRange.min, kUnitRange.max, 0.001, "", {}},
  {"Reverb Pre-Delay", D, 20, kReverbPreDelayRangeMs.min, kReverbPreDelayRangeMs.max, 1, "ms", {}},
  {"Reverb Tone", D, 0, kBipolarToneRange.min, kBipolarToneRange.max, 1, "", {}},
  {"Reverb Width", D, 0.8, kUnitRange.min, kUnitRange.max, 0.001, "", {}},
  {"Reverb Modulation", D, 0.25, kUnitRange.min, kUnitRange.max, 0.001, "", {}},
  {"Reverb Mix", D, 0, kPercentRange.min, kPercentRange.max, 0.1, "%", {}},
  {"Reverb Mode", E, 0, 0, 2, 1, "", kReverbModeTexts},
  {"Reverb Shimmer", D, 0.5, 0, 1, 0.001, "", {}},
  {"Reverb Freeze", B, 0, 0, 1, 1, "", {}},
};
// Ties the head count to kMod1Source, the index of the first slot parameter.
static_assert(std::size(kHeadRows) == kMod1Source);

// %s becomes the slot prefix, so the ninth row of the third slot is Mod 3 Env A.
const RowTemplate kSlotRows[] = {
  {"%s Source", E, 0, 0, 5, 1, "", kModSourceNames},
  {"%s Dest", I, -1, -1, 103, 1, "", {}},
  {"%s Amount", D, 0, -1, 1, 0.01, "", {}},
  {"%s Curve", E, 0, 0, 8, 1, "", kModCurveNames},
  {"%s LFO Rate", D, 1, kLFORateRangeHz.min, kLFORateRangeHz.max, 0.01, "Hz", {}},
  {"%s LFO Shape", E, 0, 0, 5, 1, "", kLFOShapeNames},
  {"%s LFO Depth", D, 1, 0, 1, 0.01, "", {}},
  {"%s LFO Retrigger", B, 0, 0, 1, 1, "", {}},
  {"%s Env A", D, 0.01, 0.001, 10, 0.001, "s", {}},
  {"%s Env D", D, 0.3, 0.001, 10, 0.001, "s", {}},
  {"%s Env S", D, 0.6, 0, 1, 0.01, "", {}},
  {"%s Env R", D, 0.25, 0.001, 10, 0.001, "s", {}},
};
// Without this, a template of the wrong length would make slot indices pick the wrong rows.
static_assert(std::size(kSlotRows) == kModSlotStride);

// Rows from kDelaySync to the end; the five LFO Sync rows take their slot number from %d.
const RowTemplate kTailRows[] = {
  {"Delay Sync", B, 0, 0, 1, 1, "", {}},
  {"Delay Loop", B, 0, 0, 1, 1, "", {}},
  {"Delay Mode", E, 1, 0, 3, 1, "", kDelayModeTexts},
  {"Mod %d LFO Sync", B, 0, 0, 1, 1, "", {}},
  {"Mod %d LFO Sync", B, 0, 0, 1, 1, "", {}},
  {"Mod %d LFO Sync", B, 0, 0, 1, 1, "", {}},
  {"Mod %d LFO Sync", B, 0, 0, 1, 1, "", {}},
  {"Mod %d LFO Sync", B, 0, 0, 1, 1, "", {}},
  {"Exciter Mode", E, 0, 0, 6, 1, "", kExciterModeTexts},
  {"Delay Link L/R", B, 1, 0, 1, 1, "", {}},
  {"Delay Mod Mode", B, 0, 0, 1, 1, "", {}},
};
// Head, slot and tail ranges together must end exactly at kParamCount.
static_assert(kDelaySync + std::size(kTailRows) == kParamCount);

// Unit and texts stay views of the template's data; only the name is newly built.
ParamRow MakeRow(const RowTemplate& t, std::string name) {
  return {std::move(name), t.kind, t.defaultValue, t.minValue, t.maxValue, t.step, t.unit, t.texts};
}

} // namespace

ParamRow GetParamRow(int index) {
  // An out-of-range index gives the Model row rather than failing.
  if (index < 0 || index >= kParamCount) index = 0;
  // snprintf cuts longer names to 63 characters plus the terminator.
  char name[64];
  if (index < kMod1Source) return MakeRow(kHeadRows[index], kHeadRows[index].name);
  if (index < kDelaySync) {
    // Index 47 gives offset 14, so slot 1 and template row 2, named Mod 2 Amount.
    const int slot = (index - kMod1Source) / kModSlotStride;
    const RowTemplate& t = kSlotRows[(index - kMod1Source) % kModSlotStride];
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "Mod %d", slot + 1);
    std::snprintf(name, sizeof name, t.name, prefix);
    return MakeRow(t, name);
  }
  const RowTemplate& t = kTailRows[index - kDelaySync];
  // Formats without %d ignore the number; for LFO Sync it is the distance from kMod1LFOSync plus
  // one.
  std::snprintf(name, sizeof name, t.name, index - kMod1LFOSync + 1);
  return MakeRow(t, name);
}

// Row i configures parameter i, once for each index.
void InitParamTable(kit::IPluginBase& plugin) {
  for (int i = 0; i < kParamCount; ++i) {
    const ParamRow row = GetParamRow(i);
    kit::IParam* param = plugin.GetParam(i);
    // A null parameter ends the loop, so this index and every later one get no Init call.
    if (!param) return;
    switch (row.kind) {
      case EParamKind::kDouble:
      case EParamKind::kSteppedDouble:
        // The last argument is true only for stepped doubles.
        param->InitDouble(row.name, row.defaultValue, row.minValue, row.maxValue, row.step, row.unit,
                          row.kind == EParamKind::kSteppedDouble);
        break;
      case EParamKind::kInt:
        // The casts truncate; the only int row, Dest, holds whole numbers from -1 to 103.
        param->InitInt(row.name, static_cast<int>(row.defaultValue), static_cast<int>(row.minValue),
                       static_cast<int>(row.maxValue), row.unit);
        break;
      case EParamKind::kEnum:
        // The texts are copied into a vector; the default is an index into them.
        param->InitEnum(row.name, static_cast<int>(row.defaultValue),
                        std::vector<std::string_view>(row.texts.begin(), row.texts.end()));
        break;
      case EParamKind::kBool:
        // A default of 0.5 or more means on, so Internal Exciter and Delay Link L/R start on.
        param->InitBool(row.name, row.defaultValue >= 0.5);
        break;
    }
  }
}

} // namespace orvelle
