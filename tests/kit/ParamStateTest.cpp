/*
 * Tests how a plug-in's parameters are saved to and restored from an IByteChunk: one eight-byte
 * little-endian double per parameter, in index order. Restoring clamps values to each range,
 * ignores non-finite or partial doubles, and returns the position after the last byte it read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/kit/PluginTestSupport.h"

namespace orvelle::test {
namespace {

// Builds a chunk from whole doubles so rows can state their payload as a list of values.
kit::IByteChunk ChunkOf(std::initializer_list<double> values) {
  kit::IByteChunk chunk;
  for (double v : values) chunk.PutDouble(v);
  return chunk;
}

TEST(ParamState, SerializesOneLittleEndianDoublePerParameter) {
  RecordingPlugin plugin(3);
  plugin.GetParam(0)->Set(1.0);
  plugin.GetParam(1)->Set(0.25);
  kit::IByteChunk chunk;
  plugin.SerializeParams(chunk);
  ASSERT_EQ(chunk.Size(), 24u);
  // In 1.0 only the top two bytes are nonzero, so little-endian order puts them last.
  const uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};  // 1.0
  for (int i = 0; i < 8; ++i) EXPECT_EQ(chunk.Data()[i], one[i]);

  RecordingPlugin restored(3);
  // Three parameters at 8 bytes each end reading at 24.
  EXPECT_EQ(restored.UnserializeParams(chunk, 0), 24);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(restored.GetParam(i)->Value(), plugin.GetParam(i)->Value());
  EXPECT_TRUE(restored.log.empty());  // storing only; the caller runs the change hooks
}

TEST(ParamState, RestoreConstrainsAndSkipsWhatItCannotUse) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* label;
    kit::IByteChunk chunk;
    int startPos;
    int endPos;
    double expected[3];
  };
  kit::IByteChunk offset;
  offset.PutBytes("ab", 2);
  offset.PutDouble(0.1);
  // Parameters that get no usable double keep the 0.5 default RecordingPlugin gives them. Two
  // leading bytes put the double at 2..10, a trailing 3 bytes are left unread, and a start past
  // the data comes back unchanged as 100.
  const Row rows[] = {
    {"out of range clamps", ChunkOf({7.0, -2.0, 0.3}), 0, 24, {1.0, 0.0, 0.3}},
    {"non-finite leaves value", ChunkOf({std::nan(""), inf, -inf}), 0, 24, {0.5, 0.5, 0.5}},
    {"short payload covers a prefix", ChunkOf({0.9}), 0, 8, {0.9, 0.5, 0.5}},
    {"trailing partial double ignored", [] { auto c = ChunkOf({0.8}); c.PutBytes("xyz", 3); return c; }(), 0, 8, {0.8, 0.5, 0.5}},
    {"empty payload", kit::IByteChunk{}, 0, 0, {0.5, 0.5, 0.5}},
    {"reads from start position", offset, 2, 10, {0.1, 0.5, 0.5}},
    {"start beyond end", ChunkOf({0.2}), 100, 100, {0.5, 0.5, 0.5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    RecordingPlugin plugin(3);
    EXPECT_EQ(plugin.UnserializeParams(row.chunk, row.startPos), row.endPos);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(plugin.GetParam(i)->Value(), row.expected[i]);
  }
}

} // namespace
} // namespace orvelle::test
