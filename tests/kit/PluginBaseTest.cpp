/*
 * Checks the order in which the plug-in base calls its hooks, read from RecordingPlugin's log:
 * parameter resets and editor edits, sends to an attached view, MIDI from a device or the editor
 * delivered at the start of a host block, the bounded short and long MIDI queues, the
 * single-producer ring across two threads, and the UI timer the plug-in owns. Each RecordingView
 * writes into the plug-in's log, so one list shows calls to both in order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "tests/kit/PluginTestSupport.h"

namespace orvelle::test {
namespace {

using Log = std::vector<std::string>;

TEST(PluginBase, ResetRunsChangeThenRefreshForEachParameterInOrder) {
  RecordingPlugin plugin(3);
  plugin.OnParamReset(kit::EParamSource::kReset);
  // Each parameter gets its change and then its refresh before the next parameter starts.
  EXPECT_EQ(plugin.log, (Log{"change 0", "refresh 0", "change 1", "refresh 1", "change 2", "refresh 2"}));
}

TEST(PluginBase, EditFromUIStoresThenChangesThenUpdatesControlsThenRefreshes) {
  RecordingPlugin plugin(3);
  RecordingView view(plugin.log);
  plugin.SendParameterValueFromUI(1, 0.25);
  EXPECT_DOUBLE_EQ(plugin.GetParam(1)->Value(), 0.25);
  EXPECT_EQ(plugin.log, (Log{"change 1", "refresh 1"}));  // no editor: no control update

  plugin.log.clear();
  plugin.AttachEditorView(&view);
  plugin.SendParameterValueFromUI(2, 0.75);
  // With a view attached, the control update falls between change and refresh and carries the
  // normalised value.
  EXPECT_EQ(plugin.log, (Log{"change 2", "view 2=0.750000", "refresh 2"}));

  plugin.log.clear();
  plugin.SendParameterValueFromUI(7, 0.5);  // unknown index
  // NaN is refused before any hook runs, so parameter 0 keeps its 0.5 default.
  plugin.SendParameterValueFromUI(0, std::nan(""));
  EXPECT_TRUE(plugin.log.empty());
  EXPECT_DOUBLE_EQ(plugin.GetParam(0)->Value(), 0.5);
}

TEST(PluginBase, SendingToEditorWorksOnlyOnUIThread) {
  RecordingPlugin plugin(3);
  RecordingView view(plugin.log);

  plugin.SendParameterValueFromDelegate(0, 0.5, false);  // editor closed: refresh only
  EXPECT_EQ(plugin.log, (Log{"refresh 0"}));

  plugin.log.clear();
  plugin.AttachEditorView(&view);
  plugin.SendParameterValueFromDelegate(1, 0.2, true);
  EXPECT_EQ(plugin.log, (Log{"view 1=0.200000", "refresh 1"}));

  plugin.log.clear();
  // The same call made from a thread other than the test's own logs nothing, not even the refresh.
  std::thread audio([&] { plugin.SendParameterValueFromDelegate(1, 0.3, true); });
  audio.join();
  EXPECT_TRUE(plugin.log.empty());
}

TEST(PluginBase, HostBlockDeliversQueuedMidiBeforeRenderingAndCopiesItToEditor) {
  RecordingPlugin plugin;
  RecordingView view(plugin.log);
  plugin.AttachEditorView(&view);
  double left[64], right[64];
  double* outs[2] = {left, right};

  plugin.PushMidiFromDevice(kit::IMidiMsg::NoteOn(60, 100));
  plugin.SendMidiMsgFromUI(kit::IMidiMsg::NoteOn(61, 100));
  plugin.ProcessHostBlock(nullptr, outs, 64);
  // The device note and the editor note both reach HandleMidiMessage before the block is rendered.
  EXPECT_EQ(plugin.log, (Log{"midi 60", "midi 61", "block 64"}));

  plugin.log.clear();
  plugin.OnUITimer();
  // The editor view gets copies of both notes on the next UI timer tick, before IdleUpdate.
  EXPECT_EQ(plugin.log, (Log{"view midi 60", "view midi 61", "idle"}));

  plugin.log.clear();
  plugin.ProcessHostBlock(nullptr, outs, 0);  // nothing to render, nothing queued
  EXPECT_TRUE(plugin.log.empty());
}

TEST(PluginBase, FullShortMessageRingDropsTheRest) {
  RecordingPlugin plugin;
  double left[64], right[64];
  double* outs[2] = {left, right};
  int accepted = 0;
  // The ring takes 32 short messages, so 8 of the 40 pushes are refused.
  for (int i = 0; i < 40; ++i) accepted += plugin.PushMidiFromDevice(kit::IMidiMsg::NoteOn(i, 100)) ? 1 : 0;
  EXPECT_EQ(accepted, 32);
  plugin.ProcessHostBlock(nullptr, outs, 64);
  // The 32 delivered notes plus one block entry make 33 log entries.
  ASSERT_EQ(plugin.log.size(), 33u);
  EXPECT_EQ(plugin.log[0], "midi 0");
  EXPECT_EQ(plugin.log[31], "midi 31");
  EXPECT_TRUE(plugin.PushMidiFromDevice(kit::IMidiMsg::NoteOn(1, 1)));  // room again after draining
}

TEST(PluginBase, LongMessagesTravelOnlyInTheirSizeRangeAndFourAtATime) {
  RecordingPlugin plugin;
  uint8_t bytes[600] = {0xF0};
  struct Row {
    const char* label;
    size_t size;
    bool accepted;
  };
  // Only sizes from 4 to 512 bytes are accepted, so the 4-byte and 512-byte rows already take two
  // places in the long queue.
  const Row rows[] = {{"3 bytes", 3, false}, {"4 bytes", 4, true}, {"512 bytes", 512, true}, {"513 bytes", 513, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(plugin.PushLongMidiFromDevice(bytes, row.size), row.accepted);
  }
  EXPECT_FALSE(plugin.PushLongMidiFromDevice(nullptr, 8));
  // These two make four queued long messages, which fills the queue, so the next push fails.
  EXPECT_TRUE(plugin.PushLongMidiFromDevice(bytes, 8));
  EXPECT_TRUE(plugin.PushLongMidiFromDevice(bytes, 8));
  EXPECT_FALSE(plugin.PushLongMidiFromDevice(bytes, 8));  // four queued
  double left[1], right[1];
  double* outs[2] = {left, right};
  plugin.ProcessHostBlock(nullptr, outs, 1);
  EXPECT_EQ(plugin.log, (Log{"block 1"}));  // carried, not delivered
  // The block emptied the long queue, so there is room again.
  EXPECT_TRUE(plugin.PushLongMidiFromDevice(bytes, 8));
}

TEST(PluginBase, RingKeepsOrderAcrossThreads) {
  // A capacity of 32 against 20000 values forces the ring to wrap many times; the producer yields
  // while it is full and the consumer spins until a value arrives.
  kit::SpscRing<int, 32> ring;
  constexpr int kCount = 20000;
  std::thread producer([&] {
    for (int i = 0; i < kCount; ++i)
      while (!ring.Push(i)) std::this_thread::yield();
  });
  int expected = 0;
  while (expected < kCount) {
    int value = -1;
    if (ring.Pop(value)) {
      ASSERT_EQ(value, expected);
      ++expected;
    }
  }
  producer.join();
}

TEST(PluginBase, UITimerStartsWithPluginTicksIdleAndStopsWithIt) {
  struct FakeTimer : kit::IUITimer {
    explicit FakeTimer(bool& alive) : mAlive(alive) { mAlive = true; }
    ~FakeTimer() override { mAlive = false; }
    bool& mAlive;
  };
  bool alive = false;
  int interval = 0;
  std::function<void()> tick;
  // The factory is swapped in before the plug-in is built; the plug-in then asks for a 20 ms
  // timer, and destroying the plug-in destroys the timer.
  kit::SetUITimerFactory([&](int ms, std::function<void()> t) {
    interval = ms;
    tick = std::move(t);
    return std::make_unique<FakeTimer>(alive);
  });
  {
    RecordingPlugin plugin;
    EXPECT_TRUE(alive);
    EXPECT_EQ(interval, 20);
    tick();
    EXPECT_EQ(plugin.log, (Log{"idle"}));
  }
  EXPECT_FALSE(alive);
  // Clearing the factory stops the fake, which refers to this test's locals, from staying
  // installed.
  kit::SetUITimerFactory(nullptr);
}

} // namespace
} // namespace orvelle::test
