#pragma once
// The processing part of a plug-in: the audio-thread hooks and the stream facts the host sets
// (sample rate, block size, tempo, connected inputs).
#include <atomic>

#include "kit/plugin/IMidiMsg.h"
#include "kit/plugin/PluginConfig.h"

namespace kit {

class IPlugProcessor {
public:
  explicit IPlugProcessor(const PluginConfig& config);
  virtual ~IPlugProcessor() = default;

  // --- Audio thread. None may allocate, lock or do I/O.
  // Renders nFrames into outputs[0..NOutChans()); inputs may be null or hold null channels.
  virtual void ProcessAudioBlock(const double* const* inputs, double** outputs, int nFrames) = 0;
  // One queued MIDI message, delivered before the block it arrived for.
  virtual void HandleMidiMessage(const IMidiMsg& /*msg*/) {}

  // --- UI thread, while no audio thread runs: the host has set the sample rate and block size.
  virtual void ResetDsp() {}

  // --- Who may run the processing state: the audio thread while the host's stream runs, else
  // the UI thread for a short piece of work (applying a preset with no stream, for example).
  // The host marks its stream running before starting it (waiting out such a piece of work) and
  // stopped once no callback can come any more. UI thread.
  void SetAudioRunning(bool running);
  // False while the audio thread owns the state; true hands it to the caller until
  // EndUIProcessing.
  bool TryBeginUIProcessing();
  void EndUIProcessing();

  // The kit's MIDI output; false when nothing was sent.
  bool SendMidiMsg(const IMidiMsg& msg);

  // --- Stream facts. The host sets them while no audio thread runs, except the tempo.
  double GetSampleRate() const { return mSampleRate; }
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  void SetBlockSize(int blockSize) { mBlockSize = blockSize; }
  double GetTempo() const { return mTempo.load(std::memory_order_relaxed); }
  void SetTempo(double bpm) { mTempo.store(bpm, std::memory_order_relaxed); }
  int NInChansConnected() const { return mInChansConnected; }
  void SetInChansConnected(int count) { mInChansConnected = count < 0 ? 0 : count; }
  int NInChans() const { return mInChans; }
  int NOutChans() const { return mOutChans; }

private:
  int mInChans = 0;
  int mOutChans = 0;
  double mSampleRate = 44100.0;
  int mBlockSize = 64;
  std::atomic<double> mTempo{120.0};
  int mInChansConnected = 0;
  enum EProcessingOwner : int { kOwnerNone, kOwnerAudio, kOwnerUI };
  std::atomic<int> mProcessingOwner{kOwnerNone};
};

} // namespace kit
