/*
 * Checks the parameter table and the plug-in description from the outside: the display text for
 * each kind of parameter, tempo-synced divisions, the consistency of every row, the configuration
 * values and the editor sizing hooks. Most tests build a PluginRenderer at 48 kHz and reach
 * parameters through its plugin, and ExpectTexts runs tables of value-to-text cases, each traced
 * by its label. In the sync test the sync switches must be set before the texts are read, because
 * the same value reads differently with sync on. The sizing test attaches a recording view before
 * resizing and detaches it before the view goes out of scope.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/OrvelleConfig.h"
#include "core/ParamTable.h"
#include "tests/support/PluginRenderer.h"

namespace orvelle::test {
namespace {

// One display case: label names it in failure output, param is the parameter index, value is the
// plain (not normalized) value handed to GetDisplay, and text is the exact expected string.
struct TextRow {
  const char* label;
  int param;
  double value;
  const char* text;
};

// The value is passed to GetDisplay rather than set, so only the text for that value is checked,
// while other parameters such as sync switches can still change it; every text must also fit in 32
// characters.
void ExpectTexts(PluginRenderer& r, std::initializer_list<TextRow> rows) {
  for (const TextRow& row : rows) {
    SCOPED_TRACE(row.label);
    std::string text;
    r.Plugin().GetParam(row.param)->GetDisplay(row.value, text);
    EXPECT_EQ(text, row.text);
    EXPECT_LE(text.size(), 32u);
  }
}

// Covers each display style once, with range ends where they matter: note names run from C -2 at
// -4 to C 6 at 4, so one unit is an octave and 1/12 is a semitone; 0.004 shows as 0%; the mod
// destination shows as a bare integer even at -1.
TEST(PluginParams, DisplayTextsAcrossEveryKind) {
  PluginRenderer r(48000.0, false);
  ExpectTexts(r, {
    {"model first", kModel, 0, "Modal"},
    {"model last", kModel, 11, "StrSyn Reverb 2"},
    {"polyphony shows voices", kPolyphony, 2, "4"},
    {"note lowest", kFrequency, -4, "C -2"},
    {"note below middle", kFrequency, -1.0 / 12.0, "B 1"},
    {"note middle", kFrequency, 0, "C 2"},
    {"note semitone up", kFrequency, 1.0 / 12.0, "C#2"},
    {"note half octave", kFrequency, 0.5, "F#2"},
    {"note highest", kFrequency, 4, "C 6"},
    {"percent half", kStructure, 0.5, "50%"},
    {"percent rounds down", kStructure, 0.004, "0%"},
    {"percent full", kStructure, 1, "100%"},
    {"kit default thousandths", kBrightness, 0.5, "0.500"},
    {"chord", kChord, 9, "M7"},
    {"bool on", kInternalExciter, 1, "on"},
    {"bool off", kReverbFreeze, 0, "off"},
    {"delay time free", kDelayTimeL, 375, "375 ms"},
    {"tenths", kDelayFeedback, 35, "35.0"},
    {"whole negative", kDelayTone, -10, "-10"},
    {"reverb mode", kReverbMode, 2, "Stormy"},
    {"delay mode", kDelayMode, 1, "PingPong"},
    {"exciter mode", kExciterMode, 6, "External"},
    {"slot source", kMod2Source, 4, "Velocity"},
    {"slot dest is an int", kMod1Dest, -1, "-1"},
    {"slot amount hundredths", kMod1Amount, 0.5, "0.50"},
    {"slot curve", kMod5Curve, 5, "Random Smooth"},
    {"slot shape", kMod4LFOShape, 5, "S&H"},
    {"lfo rate free", kMod1LFORate, 1.0, "1.00 Hz"},
    {"envelope seconds", kMod1EnvA, 0.01, "0.010"},
  });
}

// With delay sync and slot 3's LFO sync on, times and rates show as note divisions, while slot 2's
// rate keeps its Hz text, so sync applies per slot.
TEST(PluginParams, SyncedTimesAndRatesShowDivisions) {
  PluginRenderer r(48000.0, false);
  r.Set(kDelaySync, 1);
  r.Set(kMod3LFOSync, 1);
  ExpectTexts(r, {
    {"delay 1 ms", kDelayTimeL, 1, "1/32"},
    {"delay 100 ms", kDelayTimeR, 100, "1/16T"},
    {"delay 375 ms", kDelayTimeL, 375, "1/16"},
    {"delay 500 ms", kDelayTimeL, 500, "1/8T"},
    {"delay 1000 ms", kDelayTimeL, 1000, "1/8"},
    {"delay 2000 ms", kDelayTimeL, 2000, "1/1"},
    {"lfo 0.01", kMod3LFORate, 0.01, "1/32"},
    {"lfo 0.5", kMod3LFORate, 0.5, "1/16"},
    {"lfo 1.0", kMod3LFORate, 1.0, "3/32"},
    {"lfo 1.5", kMod3LFORate, 1.5, "1/8"},
    {"lfo 2.0", kMod3LFORate, 2.0, "3/16"},
    {"lfo 3.0", kMod3LFORate, 3.0, "1/1"},
    {"other slot stays free", kMod2LFORate, 1.0, "1.00 Hz"},
  });
  // Turning the switch back off must restore millisecond text for the same 375 ms value.
  r.Set(kDelaySync, 0);
  ExpectTexts(r, {{"delay free again", kDelayTimeL, 375, "375 ms"}});
}

// Both mapping functions spread their range over indices 0 to 11, delays from 1 ms and rates from
// 0.01 Hz, with one step of 1999/11 ms or 2.99/11 Hz; values past either end clamp to 0 or 11, and
// NaN gives 0.
TEST(PluginParams, DivisionRuleNeverLeavesTheTable) {
  struct Row {
    const char* label;
    double delayMs;
    double lfoHz;
    int index;
  };
  // Half a step is about 90.86 ms or 0.136 Hz, so 1 + 90.86 + 0.001 ms lands on index 1 and 1 +
  // 90.86 - 0.001 ms stays on 0, fixing where rounding switches.
  const double halfStepMs = 1999.0 * 0.5 / 11.0;
  const double halfStepHz = 2.99 * 0.5 / 11.0;
  const Row rows[] = {
    {"below range", -50, -50, 0},
    {"above range", 1e9, 1e9, 11},
    {"not a number", std::nan(""), std::nan(""), 0},
    {"just past half a step", 1 + halfStepMs + 1e-3, 0.01 + halfStepHz + 1e-4, 1},
    {"just short of half a step", 1 + halfStepMs - 1e-3, 0.01 + halfStepHz - 1e-4, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(DelayTimeToSyncIndex(row.delayMs), row.index);
    EXPECT_EQ(LFORateToSyncIndex(row.lfoHz), row.index);
  }
}

// Every row needs a non-empty name under 64 characters and a default inside min..max that is also
// the current value; a few rows are then checked by exact name, default and unit label.
TEST(PluginParams, TableRowsAreConsistent) {
  PluginRenderer r(48000.0, false);
  std::set<std::string> names;
  for (int i = 0; i < kParamCount; ++i) {
    SCOPED_TRACE(i);
    const kit::IParam& p = *r.Plugin().GetParam(i);
    EXPECT_FALSE(p.GetName().empty());
    EXPECT_LT(p.GetName().size(), 64u);
    names.insert(p.GetName());
    EXPECT_LE(p.GetMin(), p.GetDefault());
    EXPECT_GE(p.GetMax(), p.GetDefault());
    EXPECT_DOUBLE_EQ(p.Value(), p.GetDefault());
    if (p.Type() == kit::IParam::EType::kEnum) {
      // The count assumes enum values run from 0 to max: kModel, whose last text is at 11, needs
      // 12 texts.
      EXPECT_EQ(p.NDisplayTexts(), static_cast<int>(p.GetMax()) + 1);
    }
  }
  // Duplicate names collapse in the set, so a smaller size means two rows share a name.
  EXPECT_EQ(names.size(), static_cast<size_t>(kParamCount));

  struct Row {
    int param;
    const char* name;
    double defaultValue;
    const char* unit;
  };
  const Row rows[] = {
    {kDelayTimeL, "Delay Time L", 375, "ms"},  {kReverbPreDelay, "Reverb Pre-Delay", 20, "ms"},
    {kMod1Source, "Mod 1 Source", 0, ""},      {kMod3LFORate, "Mod 3 LFO Rate", 1, "Hz"},
    {kMod5EnvR, "Mod 5 Env R", 0.25, "s"},      {kMod3LFOSync, "Mod 3 LFO Sync", 0, ""},
    {kDelayMode, "Delay Mode", 1, ""},         {kDelayLinkLR, "Delay Link L/R", 1, ""},
    {kDelayModMode, "Delay Mod Mode", 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const kit::IParam& p = *r.Plugin().GetParam(row.param);
    EXPECT_EQ(p.GetName(), row.name);
    EXPECT_DOUBLE_EQ(p.GetDefault(), row.defaultValue);
    EXPECT_EQ(p.GetLabel(), row.unit);
  }
}

// Reads the static description without creating a plug-in; 104 parameters is the count behind the
// 832-byte state of 104 doubles used elsewhere.
TEST(PluginParams, ConfigurationDescribesTheInstrument) {
  const kit::PluginConfig c = MakeOrvelleConfig();
  EXPECT_EQ(c.nParams, 104);
  EXPECT_EQ(c.channelIO, "2-2");
  EXPECT_EQ(c.uniqueId, 0x4F727673u);  // 'Orvs'
  EXPECT_EQ(c.makerId, 0x42725779u);   // 'BrWy'
  EXPECT_EQ(c.version, 0x00010008);
  EXPECT_TRUE(c.takesMidiInput);
  EXPECT_FALSE(c.sendsMidiOutput);
  EXPECT_EQ(c.pluginType, 1);
  EXPECT_EQ(c.editorWidth, 900);
  EXPECT_EQ(c.editorHeight, 640);
}

// Test view that counts ResizeEditor calls and keeps the arguments of the latest one, ignoring
// parameter and MIDI traffic.
class SizeView : public kit::IEditorView {
public:
  void SetParameterValueFromDelegate(int, double) override {}
  void OnMidiMsgFromDelegate(const kit::IMidiMsg&) override {}
  void ResizeEditor(int w, int h, float s, bool platform) override {
    ++calls;
    width = w;
    height = h;
    scale = s;
    resizedWindow = platform;
  }
  int calls = 0, width = 0, height = 0;
  float scale = 0;
  bool resizedWindow = false;
};

TEST(PluginParams, ViewSizeHooks) {
  PluginRenderer r(48000.0, false);
  OrvellePlugin& p = r.Plugin();
  struct Row {
    int w, h;
    bool supported;
  };
  // Sizes from 400x300 up are supported and one pixel short on either axis is not; 0x0 and a
  // negative width are still reported as supported.
  for (const Row& row : {Row{0, 0, true}, Row{400, 300, true}, Row{399, 300, false}, Row{400, 299, false}, Row{-5, 5, true}}) {
    SCOPED_TRACE(testing::Message() << row.w << "x" << row.h);
    EXPECT_EQ(p.IsViewSizeSupported(row.w, row.h), row.supported);
  }

  SizeView view;
  p.FitEditorToParentWindow(1800, 640);  // editor closed
  EXPECT_EQ(view.calls, 0);
  p.AttachEditorView(&view);
  // Fitting into 1800x640 sends the 900x640 editor size at scale 1 and does not ask for a window
  // resize.
  p.FitEditorToParentWindow(1800, 640);
  EXPECT_EQ(view.calls, 1);
  EXPECT_EQ(view.width, 900);
  EXPECT_EQ(view.height, 640);
  EXPECT_FLOAT_EQ(view.scale, 1.0f);
  EXPECT_FALSE(view.resizedWindow);
  // A zero parent width is ignored: the view gets no second call.
  p.FitEditorToParentWindow(0, 640);
  EXPECT_EQ(view.calls, 1);
  // A width of 450 gives scale 0.5 (450/900) even though 1000 is taller than 640, and this call
  // asks for the window to resize.
  p.ApplyViewSize(450, 1000);
  EXPECT_FLOAT_EQ(view.scale, 0.5f);
  EXPECT_TRUE(view.resizedWindow);
  p.DetachEditorView();
}

} // namespace
} // namespace orvelle::test
