#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/DenormalGuard.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/PluginRenderer.h"

namespace orvelle::test {
namespace {

constexpr int kEngineBlock = 24;

// The engine cuts every 64-frame host block into blocks of 24, 24 and 16 frames and takes one
// queued note per block: the frame where queued note k starts.
long QueuedNoteStart(int k) { return 64L * (k / 3) + kEngineBlock * (k % 3); }

// First frame where the two renders differ on either channel, or -1.
long FirstDifference(const PluginRenderer& a, const PluginRenderer& b) {
  const size_t n = std::min(a.Left().size(), b.Left().size());
  for (size_t i = 0; i < n; ++i)
    if (a.Left()[i] != b.Left()[i] || a.Right()[i] != b.Right()[i]) return static_cast<long>(i);
  return -1;
}

// A fresh plug-in that received these note-ons in its first host block and rendered frames.
std::unique_ptr<PluginRenderer> RenderNotes(std::initializer_list<int> notes, int frames) {
  auto r = std::make_unique<PluginRenderer>();
  r->Set(kPolyphony, 2);  // 4 voices, so earlier notes keep ringing
  for (int note : notes) r->NoteOn(note);
  r->Render(frames);
  return r;
}

TEST(PluginAudio, SilentBeforeDspReset) {
  PluginRenderer r(48000.0, false);
  r.NoteOn(60);
  r.Render(300);  // four full host blocks and a short one
  ASSERT_EQ(r.Left().size(), 300u);
  EXPECT_EQ(Peak(r.Left()), 0.0);
  EXPECT_EQ(Peak(r.Right()), 0.0);
}

TEST(PluginAudio, NoteSounds) {
  PluginRenderer r;
  r.NoteOn(60);
  r.Render(4800);
  EXPECT_GT(Rms(r.Left()), 1e-4);
  EXPECT_TRUE(r.AllFinite());
}

TEST(PluginAudio, QueuedNotesStartOneEngineBlockApart) {
  const int frames = 512;
  auto one = RenderNotes({60}, frames);
  auto two = RenderNotes({60, 67}, frames);
  auto three = RenderNotes({60, 67, 72}, frames);
  EXPECT_LT(FirstAbove(one->Left(), 0.0f), kEngineBlock);  // the first note starts in block 0
  EXPECT_EQ(FirstDifference(*one, *three), QueuedNoteStart(1));  // frame 24
  EXPECT_EQ(FirstDifference(*two, *three), QueuedNoteStart(2));  // frame 48
}

TEST(PluginAudio, NineNoteOnsInOneBlockQueueEight) {
  const int frames = 1024;
  auto seven = RenderNotes({48, 50, 52, 53, 55, 57, 59}, frames);
  auto eight = RenderNotes({48, 50, 52, 53, 55, 57, 59, 60}, frames);
  auto nine = RenderNotes({48, 50, 52, 53, 55, 57, 59, 60, 62}, frames);
  EXPECT_EQ(FirstDifference(*seven, *eight), QueuedNoteStart(7));
  EXPECT_EQ(FirstDifference(*eight, *nine), -1);  // the ninth found the queue full
}

TEST(PluginAudio, FullMidiRingDropsFurtherMessages) {
  PluginRenderer r;
  int accepted = 0;
  for (int i = 0; i < 40; ++i) accepted += r.NoteOn(40 + i) ? 1 : 0;
  EXPECT_EQ(accepted, 32);
  r.Render(64);
  EXPECT_TRUE(r.NoteOn(60));
}

// With friction the note sounds while the gate is held; releasing it lets the sound decay.
TEST(PluginAudio, VelocityZeroNoteOnReleasesLikeNoteOff) {
  const int hold = 4800, tail = 24000;
  auto render = [&](const kit::IMidiMsg* release) {
    auto r = std::make_unique<PluginRenderer>();
    r->Set(kFriction, 1.0);
    r->NoteOn(57);
    r->Render(hold);
    if (release) r->Plugin().PushMidiFromDevice(*release);
    r->Render(tail);
    return r;
  };
  const kit::IMidiMsg noteOff = kit::IMidiMsg::NoteOff(57);
  const kit::IMidiMsg zeroVelocity = kit::IMidiMsg::NoteOn(57, 0);
  const kit::IMidiMsg otherNote = kit::IMidiMsg::NoteOff(58);
  const kit::IMidiMsg controlChange = kit::IMidiMsg::Make(kit::IMidiMsg::kControlChange, 64, 0);
  auto held = render(nullptr);
  auto released = render(&noteOff);
  EXPECT_EQ(FirstDifference(*render(&zeroVelocity), *released), -1);
  EXPECT_EQ(FirstDifference(*render(&otherNote), *held), -1);
  EXPECT_EQ(FirstDifference(*render(&controlChange), *held), -1);

  const auto last = [&](const PluginRenderer& r) {
    return std::span<const float>(r.Left()).last(4800);
  };
  EXPECT_LT(Rms(last(*released)), 0.1 * Rms(last(*held)));
}

TEST(PluginAudio, OutputStaysFiniteAtExtremes) {
  struct Row {
    const char* label;
    bool atMaximum;
    int note;
    bool nanInput;
  };
  const Row rows[] = {
    {"every parameter at its minimum", false, 0, false},
    {"every parameter at its maximum", true, 127, false},
    {"not-a-number input", true, 127, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    PluginRenderer r;
    for (int i = 0; i < kParamCount; ++i) {
      const kit::IParam& p = *r.Plugin().GetParam(i);
      r.Set(i, row.atMaximum ? p.GetMax() : p.GetMin());
    }
    if (row.nanInput) {
      r.Set(kInternalExciter, 0);
      r.Plugin().SetInChansConnected(2);
    }
    r.NoteOn(row.note, 127);
    r.NoteOn(row.note / 2, 1);
    const std::vector<double> input(24000, std::numeric_limits<double>::quiet_NaN());
    r.Render(24000, row.nanInput ? &input : nullptr);
    EXPECT_TRUE(r.AllFinite());
  }
}

TEST(PluginAudio, HostBlocksAllocateNothingEvenWhileApplyingPresets) {
  PluginRenderer r;
  OrvellePlugin& p = r.Plugin();
  r.Set(kMod1Source, 1);  // an LFO on Structure
  r.Set(kMod1Dest, kStructure);
  r.Set(kMod1Amount, 0.5);
  kit::IByteChunk state;
  p.SerializeParams(state);
  double left[64], right[64];
  double* outputs[2] = {left, right};
  const auto render = [&](int blocks) {
    for (int b = 0; b < blocks; ++b) p.ProcessHostBlock(nullptr, outputs, 64);
  };
  p.PushMidiFromDevice(kit::IMidiMsg::NoteOn(60, 100));
  render(1);  // first block outside the count: any lazily built tables are made here

  AllocationCounter counter;
  p.PushMidiFromDevice(kit::IMidiMsg::NoteOn(64, 90));
  render(10);
  p.RequestFactoryPreset(4);
  const size_t requestAllocations = counter.Count();
  render(40);
  p.RequestPresetState(state);  // allocates on this thread, the UI side of the hand-over
  const size_t stateAllocations = counter.Count();
  render(40);
  EXPECT_EQ(p.mCurrentFactoryPreset.load(), 4);
  EXPECT_FALSE(p.PresetStatePending());
  EXPECT_EQ(requestAllocations, 0u);
  EXPECT_EQ(counter.Count(), stateAllocations);
}

TEST(PluginAudio, LongHostCallIsRenderedInChunks) {
  PluginRenderer r;
  r.NoteOn(60);
  const int frames = 2 * OrvellePlugin::kMaxChunkFrames + 901;
  std::vector<double> left(frames, std::nan("")), right(frames, std::nan(""));
  double* outputs[2] = {left.data(), right.data()};
  r.Plugin().ProcessHostBlock(nullptr, outputs, frames);
  EXPECT_TRUE(AllFinite(std::span<const double>(left)));  // every frame written
  EXPECT_TRUE(AllFinite(std::span<const double>(right)));
  const std::vector<float> tail(left.end() - 901, left.end());
  EXPECT_GT(Rms(tail), 1e-5);  // the last, short chunk was rendered too
}

#if defined(__x86_64__)
TEST(PluginAudio, DenormalsAreFlushedOnlyInsideTheBlock) {
  const unsigned saved = _mm_getcsr();
  _mm_setcsr(0x1F80);  // the usual default: no flush-to-zero
  {
    DenormalGuard guard;
    EXPECT_EQ(_mm_getcsr() & DenormalGuard::kFlushAndMaskBits, DenormalGuard::kFlushAndMaskBits);
    volatile float tiny = 1e-38f;
    EXPECT_EQ(tiny * 1e-3f, 0.0f);  // would be a denormal without the guard
  }
  constexpr unsigned kControlBits = ~0x3Fu;  // the low six bits are sticky status flags
  EXPECT_EQ(_mm_getcsr() & kControlBits, 0x1F80u);

  PluginRenderer r;
  r.NoteOn(60);
  r.Render(128);
  EXPECT_EQ(_mm_getcsr() & kControlBits, 0x1F80u);  // the block put the caller's word back
  _mm_setcsr(saved);
}
#endif

TEST(PluginAudio, StereoWidthZeroMakesMono) {
  PluginRenderer r;
  r.Set(kStereoWidth, 0.0);
  r.Set(kPolyphony, 2);
  r.NoteOn(60);
  r.NoteOn(64);
  r.Render(4800);
  ASSERT_GT(Rms(r.Left()), 1e-4);
  for (size_t i = 0; i < r.Left().size(); ++i) ASSERT_EQ(r.Left()[i], r.Right()[i]) << i;
}

} // namespace
} // namespace orvelle::test
