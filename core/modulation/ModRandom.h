#pragma once
// The random draws of the LFOs' Random and S&H shapes: a generator private to the calling
// thread, starting from the same state in every thread and never seeded, so a fresh audio
// thread always produces the same sequence of targets.

namespace orvelle {

// Next value 0..32767 of the calling thread's sequence. No allocation, no lock.
int NextModRandom();

} // namespace orvelle
