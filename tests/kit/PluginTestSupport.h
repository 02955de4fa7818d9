/*
 * Supplies a RecordingPlugin and a RecordingView that append a short text for each hook the kit
 * calls, so tests can compare the exact order of calls as a list of strings. The view writes into
 * a log it only refers to, usually the plug-in's, so calls to both appear in one list; that log
 * must outlive the view.
 */
#pragma once
// A plug-in on the kit bases that records every hook call, for the kit suites.
#include <string>
#include <vector>

#include "kit/plugin/IPlugAPP.h"

namespace orvelle::test {

// "what n", built without literal + string concatenation (GCC 12 warns falsely on that).
inline std::string Entry(const char* what, int n) {
  std::string text(what);
  text += ' ';
  text += std::to_string(n);
  return text;
}

// Two inputs, two outputs, MIDI input on, and the given number of parameters.
inline kit::PluginConfig SmallConfig(int nParams) {
  kit::PluginConfig config;
  config.nParams = nParams;
  config.channelIO = "2-2";
  config.takesMidiInput = true;
  return config;
}

class RecordingPlugin : public kit::IPlugAPP {
public:
  explicit RecordingPlugin(int nParams = 3) : IPlugAPP(kit::InstanceInfo{}, SmallConfig(nParams)) {
    // Each parameter is a 0..1 double with a 0.001 step and a 0.5 default, named "p 0", "p 1" and
    // so on.
    for (int i = 0; i < nParams; ++i) GetParam(i)->InitDouble(Entry("p", i), 0.5, 0.0, 1.0, 0.001);
  }

  void OnParamChange(int idx) override { log.push_back(Entry("change", idx)); }
  void RefreshEditorForParam(int idx, kit::EParamSource) override { log.push_back(Entry("refresh", idx)); }
  void IdleUpdate() override { log.push_back("idle"); }
  void HandleMidiMessage(const kit::IMidiMsg& msg) override {
    log.push_back(Entry("midi", msg.NoteNumber()));
  }
  void ProcessAudioBlock(const double* const*, double** outputs, int nFrames) override {
    log.push_back(Entry("block", nFrames));
    // Zeroes both output channels, so callers must pass two channels of at least nFrames samples.
    for (int i = 0; i < nFrames; ++i) outputs[0][i] = outputs[1][i] = 0.0;
  }

  std::vector<std::string> log;
};

class RecordingView : public kit::IEditorView {
public:
  explicit RecordingView(std::vector<std::string>& log) : mLog(log) {}
  void SetParameterValueFromDelegate(int idx, double normalized) override {
    std::string text = Entry("view", idx);
    text += '=';
    // std::to_string prints six decimals, so 0.75 is logged as "view 2=0.750000".
    text += std::to_string(normalized);
    mLog.push_back(text);
  }
  void OnMidiMsgFromDelegate(const kit::IMidiMsg& msg) override {
    mLog.push_back(Entry("view midi", msg.NoteNumber()));
  }
  void ResizeEditor(int, int, float, bool) override {}

private:
  std::vector<std::string>& mLog;
};

} // namespace orvelle::test
