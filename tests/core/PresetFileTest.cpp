/*
 * Tests ReadTaggedChunk on files built byte by byte in a fresh temporary folder for each test:
 * which tags and lengths are accepted, that an accepted read yields exactly the declared payload,
 * and that only regular files, reached directly or through a symlink, are read. Each call starts
 * from a marked chunk so a refusal can be seen to leave the output as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/presets/PresetFile.h"

namespace orvelle::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The tag bytes, then the length as four little-endian bytes, then payloadBytes of a counting
// pattern (1, 8, 15, ...) and trailing 0xEE filler; length and payload size are independent so
// mismatched files can be built.
Bytes TaggedFile(const std::string& tag, int32_t length, size_t payloadBytes, size_t trailingBytes = 0) {
  Bytes bytes(tag.begin(), tag.end());
  const auto u = static_cast<uint32_t>(length);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(u >> shift));
  for (size_t i = 0; i < payloadBytes; ++i) bytes.push_back(static_cast<uint8_t>(i * 7 + 1));
  bytes.insert(bytes.end(), trailingBytes, 0xEE);
  return bytes;
}

class PresetFileTest : public ::testing::Test {
protected:
  // Uses ORVELLE_TEST_TMP when set, otherwise /tmp; mkdtemp replaces the XXXXXX in place, so
  // pattern then holds the new folder's path.
  void SetUp() override {
    const char* base = std::getenv("ORVELLE_TEST_TMP");
    fs::create_directories(base != nullptr ? base : "/tmp");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/presetfileXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mDir = pattern;
  }
  // Removes the folder with everything the test made in it, FIFO and links included.
  void TearDown() override { fs::remove_all(mDir); }

  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = mDir + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }

  // A chunk holding a marker, so a refusal can be seen to leave it alone.
  static kit::IByteChunk MarkedChunk() {
    kit::IByteChunk chunk;
    chunk.PutBytes("old", 3);
    return chunk;
  }

  std::string mDir;
};

// Lengths from 1 to 0xA00000 are accepted and 0xA00001 is not; the declared payload must be fully
// present, extra bytes after it are ignored, and the tag match is case-sensitive.
TEST_F(PresetFileTest, AcceptsOrRefusesCraftedFiles) {
  struct Row {
    const char* label;
    Bytes bytes;
    bool accepted;
    size_t payloadSize;
  };
  const Row rows[] = {
      {"a full state of 104 doubles", TaggedFile("ORVL", 832, 832), true, 832},
      {"bytes after the payload are ignored", TaggedFile("ORVL", 832, 832, 100), true, 832},
      {"a short payload is handed on unexamined", TaggedFile("ORVL", 8, 8), true, 8},
      {"a one-byte payload", TaggedFile("ORVL", 1, 1), true, 1},
      {"the largest length with its whole payload", TaggedFile("ORVL", 0xA00000, 0xA00000), true, 0xA00000},
      {"another tag", TaggedFile("ORVX", 832, 832), false, 0},
      {"the tag in lower case", TaggedFile("orvl", 832, 832), false, 0},
      {"length 0", TaggedFile("ORVL", 0, 16), false, 0},
      {"a negative length", TaggedFile("ORVL", -1, 16), false, 0},
      {"the most negative length", TaggedFile("ORVL", INT32_MIN, 16), false, 0},
      {"one byte over the largest length", TaggedFile("ORVL", 0xA00001, 64), false, 0},
      {"a truncated payload", TaggedFile("ORVL", 832, 831), false, 0},
      {"a header cut inside the length", Bytes{'O', 'R', 'V', 'L', 0x40, 0x03}, false, 0},
      {"only the tag", Bytes{'O', 'R', 'V', 'L'}, false, 0},
      {"an empty file", Bytes{}, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string path = Write("case.orvl", row.bytes);
    kit::IByteChunk chunk = MarkedChunk();
    EXPECT_EQ(ReadTaggedChunk(path, kPresetFileTag, chunk, kMaxPresetChunkSize), row.accepted);
    if (row.accepted) {
      ASSERT_EQ(chunk.Size(), row.payloadSize);
      // An accepted chunk holds only the payload: the file bytes from offset 8, after the
      // four-byte tag and four-byte length.
      EXPECT_TRUE(std::equal(chunk.Data(), chunk.Data() + chunk.Size(), row.bytes.begin() + 8));
    } else {
      // A refused read leaves the three marker bytes in place.
      ASSERT_EQ(chunk.Size(), 3u);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.Data()), 3), "old");
    }
  }
}

// A FIFO with no writer, a symlink loop, a link to a device, a folder and a missing path are all
// refused without blocking, while a link to a regular file is followed and read.
TEST_F(PresetFileTest, OnlyRegularFilesAreReadAndNothingBlocks) {
  const std::string good = Write("good.orvl", TaggedFile("ORVL", 832, 832));
  struct Row {
    const char* label;
    std::string path;
    bool accepted;
  };
  const std::string fifo = mDir + "/fifo.orvl";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Each link of the pair points at the other, so resolving either never reaches a file.
  fs::create_symlink("loop-b.orvl", mDir + "/loop-a.orvl");
  fs::create_symlink("loop-a.orvl", mDir + "/loop-b.orvl");
  fs::create_symlink("/dev/zero", mDir + "/zero.orvl");
  fs::create_symlink("good.orvl", mDir + "/link.orvl");
  fs::create_directory(mDir + "/folder.orvl");
  const Row rows[] = {
      {"a FIFO with no writer", fifo, false},
      {"a link loop", mDir + "/loop-a.orvl", false},
      {"a device", mDir + "/zero.orvl", false},
      {"a folder", mDir + "/folder.orvl", false},
      {"a missing file", mDir + "/missing.orvl", false},
      {"a link to a regular file", mDir + "/link.orvl", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    kit::IByteChunk chunk = MarkedChunk();
    // A blocking open would hang here rather than fail.
    EXPECT_EQ(ReadTaggedChunk(row.path, kPresetFileTag, chunk, kMaxPresetChunkSize), row.accepted);
    // An accepted read holds the 832-byte payload of good.orvl; a refused one still holds the
    // marker.
    EXPECT_EQ(chunk.Size(), row.accepted ? 832u : 3u);
  }
}

} // namespace
} // namespace orvelle::test
