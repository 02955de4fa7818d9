// The sections' note smoother: jumps, median following, settling and the delayed history.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/NoteSmoother.h"

namespace orvelle {
namespace {

struct NoteSmootherFixture : ::testing::Test {
  NoteSmoother smoother;
  void SetUp() override { smoother.Init(2000.0f, 0.001f, 0.01f, 0.05f, 0.004f); }
};

TEST_F(NoteSmootherFixture, SectionSettingsGiveTheirCoefficients) {
  EXPECT_FLOAT_EQ(smoother.mFastCoefficient, 0.5f);
  EXPECT_FLOAT_EQ(smoother.mSlowCoefficient, 0.05f);
  EXPECT_FLOAT_EQ(smoother.mSettleCoefficient, 0.01f);
  EXPECT_EQ(smoother.mDelay, 8u);
  EXPECT_EQ(smoother.Process(69.0f, false), 69.0f);
}

TEST_F(NoteSmootherFixture, JumpsAboveFourTenthsOrOnStrum) {
  struct Row {
    const char* label;
    float from;
    float to;
    bool strum;
    bool jumps;
  } rows[] = {
      {"0.4 semitone follows the median", 0.0f, 0.4f, false, false},
      {"0.41 semitone jumps", 0.0f, 0.41f, false, true},
      {"a large fall jumps", 60.0f, 48.0f, false, true},
      {"a strum takes even a small step", 0.0f, 0.1f, true, true},
      {"a strum on the same note", 50.0f, 50.0f, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    smoother.Process(row.from, true);
    const float out = smoother.Process(row.to, row.strum);
    if (row.jumps) {
      EXPECT_EQ(out, row.to);
    } else {
      EXPECT_EQ(out, row.from); // the median of three old notes and one new is still the old
    }
  }
}

TEST_F(NoteSmootherFixture, MedianIgnoresASingleOutlierAndFollowsAHeldBend) {
  smoother.Process(60.0f, true);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(smoother.Process(i == 5 ? 60.3f : 60.0f, false), 60.0f) << "block " << i;
  }
  float out = 0.0f;
  for (int i = 0; i < 2000; ++i) {
    out = smoother.Process(60.3f, false);
  }
  EXPECT_NEAR(out, 60.3f, 1e-4f);
}

TEST_F(NoteSmootherFixture, FollowsQuicklyAfterAJumpAndSlowlyLater) {
  // Right after a jump the smoothing coefficient is the fast one, then it settles to the slow one.
  auto blocksToFollow = [&](int settledBlocks) {
    smoother.Process(40.0f, true);
    for (int i = 0; i < settledBlocks; ++i) {
      smoother.Process(40.0f, false);
    }
    int blocks = 0;
    while (smoother.Process(40.3f, false) < 40.29f && blocks < 10000) {
      ++blocks;
    }
    return blocks;
  };
  const int fresh = blocksToFollow(0);
  const int settled = blocksToFollow(1000);
  EXPECT_LT(fresh, 12);
  EXPECT_GT(settled, 3 * fresh);
}

TEST_F(NoteSmootherFixture, LaggedNoteTrailsWithARateGlidingFromSlowToSettle) {
  // The lagged note is a one-pole of the smoothed note whose coefficient starts at the slow
  // value (0.05) after a jump and glides towards the settle value (0.01) by 1 % a block.
  smoother.Process(40.0f, true);
  double lagged = 40.0;
  double rate = 0.05;
  for (int i = 0; i < 400; ++i) {
    const float smoothed = smoother.Process(40.3f, false);
    lagged += (smoothed - lagged) * rate;
    rate += (0.01 - rate) * 0.01;
    ASSERT_NEAR(smoother.mLaggedNote, lagged, 1e-4) << "block " << i;
  }
}

TEST_F(NoteSmootherFixture, DelayedNoteIsTheEighthMostRecentLaggedNote) {
  std::vector<float> lagged;
  smoother.Process(50.0f, true);
  for (int i = 0; i < 40; ++i) {
    smoother.Process(50.0f + 0.01f * static_cast<float>(i % 7), false);
    lagged.push_back(smoother.mLaggedNote);
    if (lagged.size() >= 8) {
      ASSERT_EQ(smoother.DelayedNote(), lagged[lagged.size() - 8]) << "block " << i;
    }
  }
  // A strum block writes no history, so the delayed note stays where it was.
  const float before = smoother.DelayedNote();
  smoother.Process(72.0f, true);
  EXPECT_EQ(smoother.DelayedNote(), before);
}

TEST(NoteSmoother, AnyDelayArgumentStaysInTheHistory) {
  struct Row {
    const char* label;
    float delay;
    unsigned expected;
  } rows[] = {{"long", 1.0f, 15u}, {"negative", -1.0f, 0u}, {"NaN", NAN, 0u}, {"zero", 0.0f, 0u}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    NoteSmoother smoother;
    smoother.Init(2000.0f, 0.001f, 0.01f, 0.05f, row.delay);
    EXPECT_EQ(smoother.mDelay, row.expected);
  }
}

} // namespace
} // namespace orvelle
