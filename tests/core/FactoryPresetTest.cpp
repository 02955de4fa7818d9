/*
 * Checks every factory preset against the parameter table, then against the fixed recipe the
 * presets share, then against the few parameters that single out particular presets, and finally
 * checks their names, categories and tags for use in menus. Presets are addressed by index, so
 * these tests also pin each preset's position in the table.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "core/ParamTable.h"
#include "core/presets/FactoryPresets.h"

namespace orvelle::test {
namespace {

TEST(FactoryPresets, EveryValueIsAValidSettingOfItsParameter) {
  for (int p = 0; p < kFactoryPresetCount; ++p) {
    for (int i = 0; i < kParamCount; ++i) {
      const ParamRow row = GetParamRow(i);
      const double v = kFactoryPresets[p].values[i];
      SCOPED_TRACE(std::string(kFactoryPresets[p].name) + " / " + row.name);
      EXPECT_GE(v, row.minValue);
      EXPECT_LE(v, row.maxValue);
      // A value must lie on the parameter's step grid counted from its minimum. For example, with
      // a minimum of −2 and a step of 1, a value of 0 is exactly 2 steps.
      const double steps = (v - row.minValue) / row.step;
      EXPECT_NEAR(steps, std::round(steps), 1e-6);
    }
  }
}

TEST(FactoryPresets, SharedValuesMatchTheirRecipe) {
  // The value each mod-slot parameter holds in every preset, indexed by its position within a
  // slot, in EModSlotParam order.
  const double slotDefaults[kModSlotStride] = {0, -1, 0, 0, 1, 0, 1, 0, 0.01, 0.3, 0.6, 0.25};
  for (int p = 0; p < kFactoryPresetCount; ++p) {
    const auto& v = kFactoryPresets[p].values;
    SCOPED_TRACE(kFactoryPresets[p].name);
    for (int k = 0; k < kModSlotCount; ++k) {
      // ModSlotParam maps a slot and a position within it to the global parameter index.
      for (int j = 0; j < kModSlotStride; ++j) EXPECT_EQ(v[ModSlotParam(k, EModSlotParam(j))], slotDefaults[j]);
    }
    // Everything after the slots is 0: Delay Mode Dual, Delay Link off, every LFO Sync off.
    for (int i = kDelaySync; i < kParamCount; ++i) EXPECT_EQ(v[i], 0.0) << i;
    EXPECT_EQ(v[kInternalExciter], 1.0);
    EXPECT_EQ(v[kInputMix], 0.5);
    EXPECT_EQ(v[kLevel], 0.8);
    EXPECT_EQ(v[kReverbMode], 0.0);
    EXPECT_EQ(v[kReverbShimmer], 0.0);
    EXPECT_EQ(v[kReverbFreeze], 0.0);
    EXPECT_EQ(kFactoryPresets[p].author, "BW");
  }
}

TEST(FactoryPresets, DistinctivePresetsStandOut) {
  struct Row {
    const char* label;
    int param;
    // Presets missing from this map must hold otherwise for the row's parameter.
    std::map<int, double> values;  // preset index -> value; every other preset stores otherwise
    double otherwise;
  };
  const Row rows[] = {
      {"only the drone sits two octaves down", kFrequency, {{15, -2.0}}, 0.0},
      {"the chord presets play Major", kChord, {{3, 10}, {6, 10}, {7, 10}, {8, 10}, {9, 10}, {10, 10}, {12, 10}}, 0.0},
      {"only the bell and the harp send to the delay", kDelayMix, {{1, 10.0}, {7, 15.0}}, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    for (int p = 0; p < kFactoryPresetCount; ++p) {
      // A lookup miss means the preset isn't singled out by this row.
      const auto it = row.values.find(p);
      EXPECT_EQ(kFactoryPresets[p].values[row.param], it != row.values.end() ? it->second : row.otherwise) << p;
    }
  }
}

TEST(FactoryPresets, TextsAreUsableForMenus) {
  std::set<std::string_view> names;
  for (const FactoryPreset& preset : kFactoryPresets) {
    SCOPED_TRACE(preset.name);
    EXPECT_FALSE(preset.category.empty());
    // insert reports false for a name already seen, which catches duplicates.
    EXPECT_TRUE(names.insert(preset.name).second);
    // Tags may hold only lowercase letters and commas, so spaces, digits and capitals fail.
    for (char c : preset.tags) EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || c == ',') << c;
  }
  // The recall tests rely on presets 0 and 15, so their names are fixed here.
  EXPECT_EQ(kFactoryPresets[0].name, "Wooden Marimba");
  EXPECT_EQ(kFactoryPresets[15].name, "Deep Bass Drone");
}

} // namespace
} // namespace orvelle::test
