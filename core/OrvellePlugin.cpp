/*
 * Connects the kit's plug-in shell to the voice engine, the modulation matrix and the effects
 * section. OnParamChange stores each parameter into one DSP field or atomic. ProcessAudioBlock
 * cuts each host block into chunks and, for each chunk, advances the matrix, adds its sums to the
 * stored values, renders the voices, sets the stereo width and passes the chunk to RenderEffects.
 * A preset request (a factory index or a serialized state in one of two buffers) lowers the preset
 * fade; it is applied on the audio thread once the fade gain falls below the threshold, or on the
 * UI thread when no stream runs. ProcessAudioBlock outputs silence until ResetDsp sets mDSPReady.
 */
#include "core/OrvellePlugin.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/DenormalGuard.h"
#include "core/DisplayTexts.h"
#include "core/OrvelleConfig.h"
#include "core/ParamTable.h"
#include "core/presets/FactoryPresets.h"

namespace orvelle {

namespace {

// Maps the Polyphony choice index to a voice count: 0 → 1, 1 → 2, 2 → 4.
constexpr int kPolyphonyVoices[3] = {1, 2, 4};
constexpr int kEditorWidth = 900;
constexpr int kEditorHeight = 640;
// The packed hand-over word of the two payload buffers: waiting buffer and buffer being read.
int WaitingBuffer(unsigned word) { return static_cast<int>(word & 3u) - 1; }
int ReadingBuffer(unsigned word) { return static_cast<int>((word >> 2) & 3u) - 1; }
// Each field holds index + 1 in two bits, so −1 (none) packs as 0. For example, waiting 1 with
// reading −1 packs to 2, and waiting −1 with reading 0 packs to 4.
unsigned PackBuffers(int waiting, int reading) {
  return static_cast<unsigned>(waiting + 1) | (static_cast<unsigned>(reading + 1) << 2);
}

// The cast truncates and the clamp catches anything outside 0..2, so 1.7 gives 2 voices and −1
// gives 1.
int PolyphonyVoices(double value) { return kPolyphonyVoices[std::clamp(static_cast<int>(value), 0, 2)]; }

} // namespace

OrvellePlugin::OrvellePlugin(const kit::InstanceInfo& info)
  : IPlugAPP(info, MakeOrvelleConfig()), mPresetManager("Orvelle", ".orvl") {
  InitParamTable(*this);
  GetParam(kFrequency)->SetDisplayFunc(FormatNoteDisplay);
  GetParam(kStructure)->SetDisplayFunc(FormatPercentDisplay);
  // The delay-time texts read the atomic sync flag that OnParamChange keeps. Each slot's LFO-rate
  // text reads that slot's own sync parameter, whose index is captured when the lambda is created.
  for (int idx : {kDelayTimeL, kDelayTimeR})
    GetParam(idx)->SetDisplayFunc([this](double value, std::string& text) {
      FormatDelayTimeDisplay(value, mDelaySyncDisplay.load(std::memory_order_relaxed), text);
    });
  for (int slot = 0; slot < kModSlotCount; ++slot)
    GetParam(ModSlotParam(slot, kModSlotLFORate))->SetDisplayFunc([this, sync = ModSlotSyncParam(slot)](double value, std::string& text) {
      FormatLFORateDisplay(value, GetParam(sync)->Bool(), text);
    });
}

OrvellePlugin::~OrvellePlugin() = default;

OrvellePlugin* CreateOrvellePlugin(const kit::InstanceInfo& info) {
  // A function-local static mutex makes instances get built one at a time, even when they are
  // created from several threads.
  static std::mutex creation;
  std::lock_guard<std::mutex> lock(creation);
  return new OrvellePlugin(info);
}

// --- View size

void OrvellePlugin::FitEditorToParentWindow(int width, int height) {
  if (!HasEditor() || width <= 0 || height <= 0) return;
  // Takes the smaller ratio so the whole 900×640 layout fits the window. For example, 1800×960
  // gives min(1.5, 2.0) = 1.5.
  const float scale = std::min(static_cast<float>(height) / kEditorHeight, static_cast<float>(width) / kEditorWidth);
  GetEditorView()->ResizeEditor(kEditorWidth, kEditorHeight, scale, false);
}

bool OrvellePlugin::IsViewSizeSupported(int width, int height) {
  // A zero size is accepted, as is anything at least 400×300.
  return width + height == 0 || (width >= 400 && height >= 300);
}

void OrvellePlugin::ApplyViewSize(int width, int height) {
  if (!HasEditor() || width <= 0 || height <= 0) return;
  const float scale = std::min(static_cast<float>(height) / kEditorHeight, static_cast<float>(width) / kEditorWidth);
  GetEditorView()->ResizeEditor(kEditorWidth, kEditorHeight, scale, true);
}

// --- Parameter changes. Every branch is a plain store into one DSP field: this also runs on
// the audio thread while a preset is applied.

void OrvellePlugin::OnParamChange(int paramIdx) {
  const kit::IParam* param = GetParam(paramIdx);
  if (!param) return;
  const double v = param->Value();
  const float f = static_cast<float>(v);

  // The slot parameters run in a block of kModSlotStride per slot, starting at kMod1Source. For
  // example, kMod1Source + 2 × stride + 3 belongs to slot 2.
  if (paramIdx >= kMod1Source && paramIdx < kDelaySync) {
    UpdateModSlot((paramIdx - kMod1Source) / kModSlotStride);
    return;
  }
  // The rate text is sent again because its display function reads this sync parameter.
  if (paramIdx >= kMod1LFOSync && paramIdx <= kMod5LFOSync) {
    const int slot = paramIdx - kMod1LFOSync;
    UpdateModSlot(slot);
    SendValueToEditor(ModSlotParam(slot, kModSlotLFORate));
    return;
  }
  if (paramIdx >= kReverbSize && paramIdx <= kReverbFreeze) {
    mFXSection.Reverb().SetParam(paramIdx, v);
    return;
  }

  switch (paramIdx) {
    case kModel:
      mModelIndex.store(static_cast<int>(v), std::memory_order_relaxed);
      mVoiceEngine.SetModel(static_cast<int>(v));
      break;
    case kPolyphony: mVoiceEngine.SetPolyphony(PolyphonyVoices(v)); break;
    case kFrequency:
      mFrequencyOctaves.store(f, std::memory_order_relaxed);
      mVoiceEngine.SetTranspose(f);
      break;
    case kStructure:
    case kBrightness:
    case kDamping:
    // Relies on Structure, Brightness, Damping and Position being consecutive, which makes them
    // patch indices 0..3.
    case kPosition: mVoiceEngine.SetPatchValue(paramIdx - kStructure, f); break;
    case kChord: mVoiceEngine.SetChord(static_cast<int>(v)); break;
    case kFM: mVoiceEngine.SetFm(f); break;
    case kInputMix: mInputMix.store(f, std::memory_order_relaxed); break;
    case kLevel: mVoiceEngine.SetLevel(f); break;
    case kStereoWidth: mStereoWidth.store(f, std::memory_order_relaxed); break;
    // One knob feeds two engine settings: Friction also sets the exciter timbre, and Impact
    // Hardness also sets the exciter parameter.
    case kFriction:
      mVoiceEngine.SetFriction(f);
      mVoiceEngine.SetExciterTimbre(f);
      break;
    case kImpactHardness:
      mVoiceEngine.SetImpactHardness(f);
      mVoiceEngine.SetExciterParameter(f);
      break;
    case kStructureEnvelope: mVoiceEngine.SetStructureEnvelope(f); break;
    case kDelayTimeL: mFXSection.SetDelayTimeL(v); break;
    case kDelayTimeR: mFXSection.SetDelayTimeR(v); break;
    case kDelayFeedback: mFXSection.SetDelayFeedback(v); break;
    case kDelayTone: mFXSection.SetDelayTone(v); break;
    case kDelaySaturation: mFXSection.Delay().SetDrive(v); break;
    case kDelayMix: mFXSection.SetDelayMix(v); break;
    case kDelaySync:
      mDelaySyncDisplay.store(v >= 0.5, std::memory_order_relaxed);
      mFXSection.SetDelaySync(v);
      // The time texts switch between milliseconds and divisions.
      SendValueToEditor(kDelayTimeL);
      SendValueToEditor(kDelayTimeR);
      break;
    case kDelayLoop: mFXSection.Delay().SetLoop(v); break;
    case kDelayMode: mFXSection.Delay().SetMode(v); break;
    case kExciterMode: {
      const int mode = static_cast<int>(v);
      mVoiceEngine.SetExciterMode(mode);
      // Entering any mode from Mallet to Noise sends the current knob values again as timbre and
      // parameter.
      if (mode >= kExciterMallet && mode <= kExciterNoise) {
        mVoiceEngine.SetExciterTimbre(ParamValue(kFriction));
        mVoiceEngine.SetExciterParameter(ParamValue(kImpactHardness));
      }
      break;
    }
    case kDelayLinkLR: mFXSection.SetDelayLink(v); break;
    case kDelayModMode: mFXSection.Delay().SetTimeMode(v); break;
    default: break;  // Internal Exciter is read by the audio block; Delay Stereo has no effect
  }
}

void OrvellePlugin::SendValueToEditor(int paramIdx) {
  SendParameterValueFromDelegate(paramIdx, GetParam(paramIdx)->GetNormalized(), true);
}

void OrvellePlugin::RefreshEditorForParam(int paramIdx, kit::EParamSource /*source*/) {
  // Does nothing off the UI thread, without an editor, or before the editor installs its refresh
  // callback.
  if (HasEditor() && IsUIThread() && mEditorRefreshFunc) mEditorRefreshFunc(paramIdx);
}

void OrvellePlugin::IdleUpdate() {
  // After a preset applied on the audio thread: every value to the editor, each followed by
  // RefreshEditorForParam, so labels and the modulation panel follow too.
  if (mUIRefreshNeeded.exchange(false)) {
    for (int i = 0; i < kParamCount; ++i) SendValueToEditor(i);
  }
  if (HasEditor() && mEditorIdleFunc) mEditorIdleFunc();
}

// --- Presets

void OrvellePlugin::RequestFactoryPreset(int index) {
  // Out-of-range indices are ignored. The index is stored before the serial is bumped and the fade
  // target drops, and then the UI thread tries to apply it itself.
  if (index < 0 || index >= kFactoryPresetCount) return;
  mPendingFactoryPreset.store(index);
  mPresetRequestSerial.fetch_add(1);
  mPresetFade.target.store(0.0);
  ApplyPresetWithoutAudio();
}

bool OrvellePlugin::RequestPresetState(const kit::IByteChunk& state) {
  // Withdraw any waiting payload and pick the buffer the audio thread is not reading; with
  // nothing waiting, the audio thread cannot start reading the chosen one.
  unsigned word = mPendingStateReady.load();
  int buffer = 0;
  do {
    // buffer is chosen again on every retry, because the reader field can change between the load
    // and the compare-exchange.
    buffer = ReadingBuffer(word) == 0 ? 1 : 0;
  } while (!mPendingStateReady.compare_exchange_weak(word, PackBuffers(-1, ReadingBuffer(word))));
  mPendingState[static_cast<size_t>(buffer)].Clear();
  mPendingState[static_cast<size_t>(buffer)].PutBytes(state.Data(), state.Size());
  word = mPendingStateReady.load();
  // Publishes the filled buffer as waiting and keeps whatever the reader field holds at that
  // moment.
  while (!mPendingStateReady.compare_exchange_weak(word, PackBuffers(buffer, ReadingBuffer(word)))) {
  }
  mPresetRequestSerial.fetch_add(1);
  mPresetFade.target.store(0.0);
  ApplyPresetWithoutAudio();
  return true;
}

void OrvellePlugin::ApplyPresetWithoutAudio() {
  // No stream runs (no-I/O mode, no device, devices being re-opened): nothing would ever apply
  // the request, so the UI thread does, holding the processing state so that a stream starting
  // now waits for it.
  if (!TryBeginUIProcessing()) return;
  ApplyPendingPreset();
  EndUIProcessing();
}

bool OrvellePlugin::PresetStatePending() const { return WaitingBuffer(mPendingStateReady.load()) >= 0; }

void OrvellePlugin::ApplyPendingPreset() {
  // The serial is read first so that any request made during this apply can be detected at the
  // end.
  const unsigned serialAtStart = mPresetRequestSerial.load();
  // A factory request takes precedence. A payload waiting at the same time stays waiting.
  const int factory = mPendingFactoryPreset.exchange(-1);
  unsigned word = mPendingStateReady.load();
  int buffer = -1;
  if (factory < 0) {
    // Claims the waiting buffer by moving it from waiting to reading. If nothing is waiting,
    // buffer stays −1.
    do {
      buffer = WaitingBuffer(word);
    } while (buffer >= 0 && !mPendingStateReady.compare_exchange_weak(word, PackBuffers(-1, buffer)));
  }
  if (factory >= 0) {
    if (factory < kFactoryPresetCount) {
      mCurrentFactoryPreset.store(factory, std::memory_order_relaxed);
      const auto& values = kFactoryPresets[static_cast<size_t>(factory)].values;
      for (int i = 0; i < kParamCount; ++i) {
        // Each value goes straight to the DSP. The editor learns of the values later, through
        // mUIRefreshNeeded and IdleUpdate.
        GetParam(i)->Set(values[static_cast<size_t>(i)]);
        OnParamChange(i);
      }
    }
  } else if (buffer >= 0) {
    UnserializeParams(mPendingState[static_cast<size_t>(buffer)], 0);
    // After unserializing, every parameter is pushed to the DSP fields.
    for (int i = 0; i < kParamCount; ++i) OnParamChange(i);
    word = mPendingStateReady.load();
    // Clears the reader field but keeps any newer buffer that was published meanwhile.
    while (!mPendingStateReady.compare_exchange_weak(word, PackBuffers(WaitingBuffer(word), -1))) {
    }
  } else {
    // Nothing left to apply (a newer request was taken by the apply that saw it): fade back in,
    // unless a request is being made right now.
    mPresetFade.target.store(1.0);
    if (mPresetRequestSerial.load() != serialAtStart) mPresetFade.target.store(0.0);
    return;
  }
  // The delay and reverb are cleared so that the new preset starts with empty effect lines.
  mFXSection.ResetDelay();
  mFXSection.Reverb().Clear();
  mUIRefreshNeeded.store(true);
  // Fade back in, unless a request arrived meanwhile: then stay silent and apply it next.
  mPresetFade.target.store(1.0);
  if (mPresetRequestSerial.load() != serialAtStart) mPresetFade.target.store(0.0);
}

// --- Processing

void OrvellePlugin::HandleMidiMessage(const kit::IMidiMsg& msg) {
  // The high nibble of the status byte is the message kind. Both data bytes are capped at 127.
  const int kind = msg.mStatus >> 4;
  const int data1 = std::min<int>(msg.mData1, 127);
  const int data2 = std::min<int>(msg.mData2, 127);
  // A note-on with velocity 0 counts as a note-off. Velocities are floored at 0.2, so velocity 10
  // (0.079) plays as 0.2.
  if (kind == kit::IMidiMsg::kNoteOn && data2 > 0) {
    mVoiceEngine.NoteOn(data1, std::max(static_cast<float>(data2) / 127.0f, 0.2f));
    mModMatrix.NoteOn(data2);
  } else if (kind == kit::IMidiMsg::kNoteOff || kind == kit::IMidiMsg::kNoteOn) {
    mVoiceEngine.NoteOff(data1);
    mModMatrix.ReleaseEnvelopes();
  }
  SendMidiMsg(msg);
}

void OrvellePlugin::ProcessAudioBlock(const double* const* inputs, double** outputs, int nFrames) {
  // Constructed first, so the caller's MXCSR comes back on every return below.
  DenormalGuard denormals;
  if (!outputs || !outputs[0] || !outputs[1] || nFrames <= 0) return;
  if (!mDSPReady.load(std::memory_order_acquire)) {
    std::fill_n(outputs[0], nFrames, 0.0);
    std::fill_n(outputs[1], nFrames, 0.0);
    return;
  }

  const double tempo = GetTempo();
  // A tempo of 1 or less leaves the last tempo in place.
  if (tempo > 1.0) {
    mFXSection.SetTempo(tempo);
    mModMatrix.SetTempo(static_cast<float>(tempo));
  }

  float input[kMaxChunkFrames];
  float left[kMaxChunkFrames];
  float right[kMaxChunkFrames];
  const bool haveInput = NInChansConnected() >= 2 && inputs && inputs[0] && inputs[1];

  for (int offset = 0; offset < nFrames; offset += kMaxChunkFrames) {
    // Splits the block into chunks of at most kMaxChunkFrames, so the last chunk may be shorter.
    const int m = std::min(nFrames - offset, kMaxChunkFrames);

    const float* engineInput = nullptr;
    // With the internal exciter off, the engine gets the host input summed to mono and scaled by
    // Input Mix, or zeros when no stereo input is connected.
    if (!GetParam(kInternalExciter)->Bool()) {
      const double mix = mInputMix.load(std::memory_order_relaxed);
      for (int i = 0; i < m; ++i)
        input[i] = haveInput ? static_cast<float>((inputs[0][offset + i] + inputs[1][offset + i]) * 0.5 * mix) : 0.0f;
      engineInput = input;
    }

    mModMatrix.Advance(m);
    // Publishes the phases for the editor's LFO previews.
    for (int s = 0; s < kModSlotCount; ++s) mLFOPhases[static_cast<size_t>(s)].store(mModMatrix.LFOPhase(s), std::memory_order_relaxed);

    for (int k = kStructure; k <= kPosition; ++k)
      mVoiceEngine.SetPatchValue(k - kStructure, std::clamp(ParamValue(k) + mModMatrix.Sum(k), 0.0f, 1.0f));
    if (const float sum = mModMatrix.Sum(kFrequency); sum != 0.0f)
      mVoiceEngine.SetTranspose(std::clamp(mFrequencyOctaves.load(std::memory_order_relaxed) + sum, -4.0f, 4.0f));
    if (const float sum = mModMatrix.Sum(kFM); sum != 0.0f)
      mVoiceEngine.SetFm(std::clamp(ParamValue(kFM) + sum, 0.0f, 1.0f));
    if (const float sum = mModMatrix.Sum(kFriction); sum != 0.0f)
      mVoiceEngine.SetFriction(std::clamp(ParamValue(kFriction) + sum, 0.0f, 1.0f));
    const float width =
      std::clamp(mStereoWidth.load(std::memory_order_relaxed) + mModMatrix.Sum(kStereoWidth), 0.0f, 1.0f);
    // Publishes the sums so the editor's knobs can show the modulation.
    for (size_t j = 0; j < kModDisplayDestinations.size(); ++j)
      mModDisplayValues[j].store(mModMatrix.Sum(kModDisplayDestinations[j]), std::memory_order_relaxed);

    mVoiceEngine.Render(engineInput, left, right, static_cast<unsigned>(m));

    for (int i = 0; i < m; ++i) {
      const float mid = (left[i] + right[i]) * 0.5f;
      // Rescales the side signal. Width 0.5 leaves it unchanged, width 0 gives mono, and width 1
      // doubles it.
      const float side = (left[i] - right[i]) * 0.5f * (2.0f * width);
      left[i] = mid + side;
      right[i] = mid - side;
    }
    RenderEffects(left, right, outputs[0] + offset, outputs[1] + offset, m);
  }
}

void OrvellePlugin::RenderEffects(float* left, float* right, double* outLeft, double* outRight, int n) {
  // A waiting preset is applied after the frame whose fade gain falls below the threshold: the
  // effects run up to that frame, then on with the new settings.
  float gains[kMaxChunkFrames];
  // Each segment ends at n or just after the frame whose fade gain dropped below the threshold. If
  // the threshold is crossed at frame 10 of 24, frames 0..10 run with the old settings, the preset
  // is applied, and frames 11..23 run with the new ones.
  for (int start = 0; start < n;) {
    int end = start;
    bool apply = false;
    while (end < n && !apply) {
      gains[end] = mPresetFade.Advance();
      apply = gains[end] < PresetFade::kApplyBelowGain;
      ++end;
    }
    mFXSection.Process(left + start, right + start, end - start);
    if (apply) ApplyPendingPreset();
    for (int i = start; i < end; ++i) {
      const float outL = gains[i] * left[i];
      const float outR = gains[i] * right[i];
      // Any non-finite sample is written as 0.
      outLeft[i] = std::isfinite(outL) ? outL : 0.0;
      outRight[i] = std::isfinite(outR) ? outR : 0.0;
    }
    start = end;
  }
}

void OrvellePlugin::ResetDsp() {
  // A request the stopped stream did not get to is applied, not lost.
  ApplyPendingPreset();
  const float sr = static_cast<float>(GetSampleRate());
  mVoiceEngine.Init(sr);
  mFXSection.Init(sr);
  mModMatrix.Reset(sr);

  // Re-seeds every DSP field from the current parameter values, because Init has just reset the
  // engine and effects.
  const auto p = [this](int idx) { return GetParam(idx)->Value(); };
  mModelIndex.store(static_cast<int>(p(kModel)), std::memory_order_relaxed);
  mVoiceEngine.SetModel(static_cast<int>(p(kModel)));
  mVoiceEngine.SetPolyphony(PolyphonyVoices(p(kPolyphony)));
  mFrequencyOctaves.store(static_cast<float>(p(kFrequency)), std::memory_order_relaxed);
  mVoiceEngine.SetTranspose(static_cast<float>(p(kFrequency)));
  for (int k = kStructure; k <= kPosition; ++k) mVoiceEngine.SetPatchValue(k - kStructure, static_cast<float>(p(k)));
  mVoiceEngine.SetChord(static_cast<int>(p(kChord)));
  mVoiceEngine.SetFm(static_cast<float>(p(kFM)));
  mInputMix.store(static_cast<float>(p(kInputMix)), std::memory_order_relaxed);
  mVoiceEngine.SetLevel(static_cast<float>(p(kLevel)));
  mStereoWidth.store(static_cast<float>(p(kStereoWidth)), std::memory_order_relaxed);
  mVoiceEngine.SetFriction(static_cast<float>(p(kFriction)));
  mVoiceEngine.SetImpactHardness(static_cast<float>(p(kImpactHardness)));
  mVoiceEngine.SetStructureEnvelope(static_cast<float>(p(kStructureEnvelope)));
  mVoiceEngine.SetExciterMode(static_cast<int>(p(kExciterMode)));
  mVoiceEngine.SetExciterTimbre(static_cast<float>(p(kFriction)));
  mVoiceEngine.SetExciterParameter(static_cast<float>(p(kImpactHardness)));

  mFXSection.SetDelayTimeL(p(kDelayTimeL));
  mFXSection.SetDelayTimeR(p(kDelayTimeR));
  mFXSection.SetDelayFeedback(p(kDelayFeedback));
  mFXSection.SetDelayTone(p(kDelayTone));
  mFXSection.Delay().SetDrive(p(kDelaySaturation));
  mFXSection.SetDelayMix(p(kDelayMix));
  mFXSection.SetDelaySync(p(kDelaySync));
  mFXSection.Delay().SetLoop(p(kDelayLoop));
  mFXSection.Delay().SetMode(p(kDelayMode));
  mFXSection.SetDelayLink(p(kDelayLinkLR));
  mFXSection.Delay().SetTimeMode(p(kDelayModMode));
  for (int k = kReverbSize; k <= kReverbFreeze; ++k) mFXSection.Reverb().SetParam(k, p(k));

  mPresetFade.Reset(sr);
  mPendingFactoryPreset.store(-1);
  mPendingStateReady.store(kPendingStateEmpty);
  // Set last with release ordering, so that the acquire load in ProcessAudioBlock sees every store
  // above.
  mDSPReady.store(true, std::memory_order_release);
}

} // namespace orvelle
