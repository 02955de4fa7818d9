#pragma once
// The instrument as a plug-in: owns every DSP object by value, defines the 104 parameters and
// carries the host's calls to the sound engine, the effects and the modulation matrix.
//
// Threads: construction, destruction, the parameter hooks of edits, the view-size hooks, the
// idle hook and ResetDsp run on the UI thread; ProcessAudioBlock and HandleMidiMessage on the
// audio thread, which also runs OnParamChange for every parameter while it applies a preset.
// Values that cross between the two are atomics.
#include <array>
#include <atomic>
#include <functional>
#include <string>

#include "params/ParamTypes.h"
#include "core/PresetFade.h"
#include "core/modulation/ModMatrix.h"
#include "core/presets/PresetManager.h"
#include "effects/FXSection.h"
#include "engine/VoiceEngine.h"
#include "kit/plugin/IByteChunk.h"
#include "kit/plugin/IPlugAPP.h"

namespace orvelle {

class OrvelleAboutDialog;

// The parameters whose modulation the audio block applies and the knobs show, in display order.
inline constexpr std::array<int, 8> kModDisplayDestinations = {
  kStructure, kBrightness, kDamping, kPosition, kFrequency, kFM, kFriction, kStereoWidth};

class OrvellePlugin : public kit::IPlugAPP {
public:
  static constexpr int kMaxChunkFrames = 2048;

  explicit OrvellePlugin(const kit::InstanceInfo& info);
  ~OrvellePlugin() override;

  // --- View-size hooks (UI thread)
  void FitEditorToParentWindow(int width, int height) override;
  bool IsViewSizeSupported(int width, int height) override;
  void ApplyViewSize(int width, int height) override;

  // --- Parameter hooks
  void OnParamChange(int paramIdx) override;
  void RefreshEditorForParam(int paramIdx, kit::EParamSource source) override;
  void IdleUpdate() override;

  // --- Processing
  void ProcessAudioBlock(const double* const* inputs, double** outputs, int nFrames) override;
  void HandleMidiMessage(const kit::IMidiMsg& msg) override;
  void ResetDsp() override;

  // --- Modulation and presets (UI thread)
  // Reloads slot's settings from its thirteen parameters into the modulation matrix.
  void UpdateModSlot(int slot);
  // Reads a preset file and asks the audio thread to apply it; false (nothing changed) when the
  // file cannot be used.
  bool LoadPresetFile(const std::string& path);
  // Asks the audio thread to fade out, apply factory preset index and fade back in; with no
  // stream running it is applied at once. An index outside the factory table is refused.
  void RequestFactoryPreset(int index);
  // Hands a state payload to the audio thread and asks it to fade out, apply it and fade back
  // in; with no stream running it is applied at once. A payload still waiting is replaced.
  // Never waits for the audio thread; returns true.
  bool RequestPresetState(const kit::IByteChunk& state);
  // A state payload waits to be applied (any thread).
  bool PresetStatePending() const;

  // Members, in construction order, grouped by role.

  // The DSP: rendered by the audio thread; set up by ResetDsp on the UI thread while no audio runs.
  VoiceEngine mVoiceEngine;
  FXSection mFXSection;
  ModMatrix mModMatrix;

  // Values the audio block reads: stored by the parameter hooks (UI or preset apply), read by
  // the audio thread.
  std::atomic<int> mModelIndex{0};
  std::atomic<float> mFrequencyOctaves{0.0f};
  std::atomic<float> mInputMix{0.5f};
  std::atomic<float> mStereoWidth{1.0f};
  std::atomic<bool> mDSPReady{false};

  // Display state for the editor: written where the value changes (audio block, parameter hook
  // or preset apply), read on the UI thread.
  std::atomic<bool> mDelaySyncDisplay{false};
  std::array<std::atomic<float>, kModDisplayDestinations.size()> mModDisplayValues{};
  std::array<std::atomic<float>, kModSlotCount> mLFOPhases{};
  std::atomic<int> mCurrentFactoryPreset{-1};

  // Editor view state: UI thread only.
  int mCurrentView = 0;  // EViewTab
  float mModPanelScroll = 0.0f;
  int mModPanelControlIdx = -1;
  float mModPanelTop = 0.0f;

  // Preset requests: made on the UI thread, applied by the audio thread under the fade.
  PresetFade mPresetFade;
  std::atomic<int> mPendingFactoryPreset{-1};
  // Preset-file payloads in two buffers, so the UI thread never writes the one the audio thread
  // is reading. mPendingStateReady packs which buffer waits to be applied (bits 0-1) and which
  // one the audio thread is reading (bits 2-3), each as buffer index + 1, 0 for none.
  static constexpr unsigned kPendingStateEmpty = 0;  // nothing waiting, nothing being read
  std::atomic<unsigned> mPendingStateReady{kPendingStateEmpty};
  std::array<kit::IByteChunk, 2> mPendingState;
  // Raised by the audio thread after an apply; the UI thread's idle hook refreshes the editor.
  std::atomic<bool> mUIRefreshNeeded{false};
  // Counts preset requests, so an apply can tell whether a newer one arrived while it ran.
  std::atomic<unsigned> mPresetRequestSerial{0};

  // Preset browsing and the about box: UI thread only.
  PresetManager mPresetManager;
  OrvelleAboutDialog* mAboutDialog = nullptr;

  // The editor's half of RefreshEditorForParam (the dependent controls of one parameter) and of
  // IdleUpdate (the live modulation on the knobs). The editor layout installs them, since only
  // it knows its controls; they run only while an editor is open, on the UI thread.
  std::function<void(int paramIdx)> mEditorRefreshFunc;
  std::function<void()> mEditorIdleFunc;

private:
  // Audio thread, in the frame whose fade gain fell below the apply threshold; UI thread while
  // no stream runs.
  void ApplyPendingPreset();
  void ApplyPresetWithoutAudio();
  // Audio thread: the effects and the preset fade over n frames of the voices (after the
  // stereo-width stage, in place) into the outputs.
  void RenderEffects(float* left, float* right, double* outLeft, double* outRight, int n);
  float ParamValue(int paramIdx) const { return static_cast<float>(GetParam(paramIdx)->Value()); }
  void SendValueToEditor(int paramIdx);
};

// The host's factory: a new plug-in, constructed under a process-wide lock. UI thread.
OrvellePlugin* CreateOrvellePlugin(const kit::InstanceInfo& info);

} // namespace orvelle
