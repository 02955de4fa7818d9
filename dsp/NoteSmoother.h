#pragma once
// Per-block note smoothing of the sections: a held note is followed through a 4-point median,
// quickly after each jump and then ever more slowly; a jump above 0.4 semitone or a strum is taken
// at once. A slower lagged copy is kept for 16 blocks so a released voice can keep the note it
// had settled on. Init runs on the UI thread before audio starts; Process on the audio thread.

namespace orvelle {

struct NoteSmoother {
  float mWindow[4] = {};         // the last four notes, oldest first
  float mSmoothedNote = 0.0f;
  float mLaggedNote = 0.0f;
  unsigned mHistoryIndex = 0;    // 0..15, where the next lagged note is written
  unsigned mDelay = 0;           // 0..15, age in blocks of the note DelayedNote reads
  float mHistory[16] = {};       // the lagged notes of the last 16 blocks
  float mSmoothingCoefficient = 0.0f;
  float mLagCoefficient = 0.0f;
  float mFastCoefficient = 0.0f;
  float mSlowCoefficient = 0.0f;
  float mSettleCoefficient = 0.0f;

  // rate in blocks per second; fast, slow, settle and delay in seconds.
  void Init(float rate, float fast, float slow, float settle, float delay);

  // One block's smoothed note.
  float Process(float note, bool strum);

  // The lagged note written mDelay blocks ago (the most recent counting as the first).
  float DelayedNote() const { return mHistory[(mHistoryIndex + mDelay) & 15u]; }
};

} // namespace orvelle
