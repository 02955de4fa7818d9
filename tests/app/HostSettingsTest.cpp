// The settings file: what a hand-edited or damaged file turns into, and the round trip.

#include "kit/host/HostSettings.h"
#include "tests/app/HostFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvelle::test {
namespace {

// Each row's text must parse to default settings changed only by its expect lambda. Rows whose
// lambda does nothing check that the parser rejected every value in the text: driver=2,
// buffer_size=4096, input_channel=17, a 64.0, a value past 32 bits, a key outside its section, and
// a header with no closing bracket.
TEST(HostSettingsFile, ParsesSectionsAndRefusesValuesOutsideTheChoices) {
  struct Row {
    const char* label;
    const char* text;
    // Each row's expected value starts from a default-constructed HostSettings, so each lambda
    // names only the fields that row changes.
    std::function<void(kit::HostSettings&)> expect; // applied to defaults
  };
  const Row rows[] = {
    {"empty", "", [](kit::HostSettings&) {}},
    {"full", "[audio]\ndriver = 1\ninput_device = In X\noutput_device = Out Y\nsample_rate = 48000\n"
             "buffer_size = 96\ninput_1 = 3\ninput_2 = 4\noutput_1 = 5\noutput_2 = 6\n"
             "[midi]\ninput_port = Port 1\noutput_port = Port 2\ninput_channel = 10\noutput_channel = 16\n",
     [](kit::HostSettings& s) {
       // Each key in the "full" text maps to one field here.
       s.driverType = 1;
       s.audioInputDevice = "In X";
       s.audioOutputDevice = "Out Y";
       s.sampleRate = 48000;
       s.bufferSize = 96;
       s.audioInput1 = 3;
       s.audioInput2 = 4;
       s.audioOutput1 = 5;
       s.audioOutput2 = 6;
       s.midiInputPort = "Port 1";
       s.midiOutputPort = "Port 2";
       s.midiInputChannel = 10;
       s.midiOutputChannel = 16;
     }},
    {"keys outside their section are ignored", "driver=1\n[midi]\nsample_rate=48000\n", [](kit::HostSettings&) {}},
    {"unknown section and keys", "[video]\ndriver=1\n[audio]\ncolour=red\n", [](kit::HostSettings&) {}},
    {"out of range", "[audio]\ndriver=2\nbuffer_size=4096\ninput_1=0\nsample_rate=0\n[midi]\ninput_channel=17\n",
     [](kit::HostSettings&) {}},
    {"not numbers", "[audio]\ndriver=one\nbuffer_size=64.0\nsample_rate=4294967296\ninput_2= \n",
     [](kit::HostSettings&) {}},
    {"no equals sign, comments, CRLF", "[audio]\r\n; driver=1\r\nbuffer_size\r\nbuffer_size=128\r\n",
     [](kit::HostSettings& s) { s.bufferSize = 128; }},
    {"unterminated section header", "[audio\ndriver=1\n", [](kit::HostSettings&) {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    kit::HostSettings expected;
    row.expect(expected);
    // The whole struct is compared, so a parse that also touched some other field would fail here.
    EXPECT_EQ(kit::ParseHostSettings(row.text), expected);
  }
}

// Values that contain " = " must come back unchanged, so the parser splits only at the first '='
// and keeps the spaces inside the value.
TEST(HostSettingsFile, RoundTripsThroughTheFile) {
  const std::string folder = FreshFolder("settings-roundtrip");
  kit::HostSettings s;
  s.driverType = kit::kDriverJack;
  s.audioInputDevice = "system";
  s.audioOutputDevice = "Name = with = equals";
  s.midiInputPort = "Line\nbreak";
  s.bufferSize = 192;
  // The "deeper/orvelle" folders do not exist yet, so this save passes only if SaveHostSettings
  // creates them.
  const std::string path = folder + "/deeper/orvelle/settings.ini";
  ASSERT_TRUE(kit::SaveHostSettings(path, s));
  kit::HostSettings back = kit::LoadHostSettings(path);
  s.midiInputPort = "Line break"; // a line break cannot live in a one-line value
  EXPECT_EQ(back, s);
}

TEST(HostSettingsFile, UnusableFilesGiveDefaults) {
  const std::string folder = FreshFolder("settings-bad");
  // A missing file, a folder, a FIFO and an oversized file all load without error.
  EXPECT_EQ(kit::LoadHostSettings(folder + "/missing.ini"), kit::HostSettings{});
  EXPECT_EQ(kit::LoadHostSettings(folder), kit::HostSettings{}); // a folder
  ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
  EXPECT_EQ(kit::LoadHostSettings(folder + "/fifo"), kit::HostSettings{}); // never blocks
  {
    // The 200000-character line between the two sections pushes [midi] past the read limit.
    // buffer_size is still read, but input_channel keeps its default of 0.
    std::ofstream big(folder + "/big.ini");
    big << "[audio]\nbuffer_size=64\n" << std::string(200000, 'x') << "\n[midi]\ninput_channel=3\n";
  }
  const kit::HostSettings bounded = kit::LoadHostSettings(folder + "/big.ini");
  EXPECT_EQ(bounded.bufferSize, 64u);
  EXPECT_EQ(bounded.midiInputChannel, 0u); // beyond the read limit
}

TEST(HostSettingsFile, SaveFailsWhereTheFolderCannotBeMade) {
  const std::string folder = FreshFolder("settings-unwritable");
  std::ofstream(folder + "/file") << "x";
  // A file sits where a folder is needed, so the folder cannot be made.
  EXPECT_FALSE(kit::SaveHostSettings(folder + "/file/settings.ini", kit::HostSettings{}));
  // A bare relative name is refused as well.
  EXPECT_FALSE(kit::SaveHostSettings("settings.ini", kit::HostSettings{}));
}

// Root writes into read-only folders regardless. While this lives the calling thread uses the
// files as the unprivileged user: changing the filesystem user id from 0 drops root's file
// capabilities for this thread alone, and restoring it gives them back.
class FilesAsUnprivilegedUser {
public:
  // The filesystem id is switched only when the effective user is root. For any other user a
  // read-only folder already refuses the write.
  FilesAsUnprivilegedUser() : mRoot(geteuid() == 0) {
    if (mRoot)
      setfsuid(65534);
  }
  // Setting the id back to 0 gives root its file access again, which the later chmod and the next
  // row's FreshFolder need.
  ~FilesAsUnprivilegedUser() {
    if (mRoot)
      setfsuid(0);
  }

private:
  bool mRoot;
};

// Reads the whole file. A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Saves that cannot complete leave the last saved settings readable and tell the user, once,
// with the path and the reason; a temporary left by a save that crashed halfway is harmless.
TEST(HostSettingsFile, FailedSaveKeepsTheLastGoodSettingsAndTellsTheUserOnce) {
  namespace fs = std::filesystem;
  struct Row {
    const char* label;
    std::function<void(const std::string& folder)> damage; // run after the good save
    const char* reason;                                      // empty: the save succeeds
    bool goodFileRemains;
    bool unprivileged; // a read-only folder stops only an unprivileged user
  };
  const Row rows[] = {
    {"a directory in its place",
     [](const std::string& folder) {
       fs::remove(folder + "/settings.ini");
       fs::create_directory(folder + "/settings.ini");
     },
     "Is a directory", false, false},
    {"a read-only folder", [](const std::string& folder) { chmod(folder.c_str(), 0555); }, "Permission denied", true, true},
    {"the folder is a file",
     [](const std::string& folder) {
       fs::remove_all(folder);
       std::ofstream(folder) << "not a folder";
     },
     "cannot create its folder", false, false},
    {"a save that crashed halfway",
     [](const std::string& folder) { std::ofstream(folder + "/settings.ini.tmp") << "[audio]\nbuffer_si"; }, "", true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // Each row gets its own fresh "orvelle" folder, so a row can replace that folder with a file
    // and the parent stays in place.
    const std::string folder = FreshFolder("settings-failing") + "/orvelle";
    const std::string path = folder + "/settings.ini";
    kit::HostSettings good;
    good.bufferSize = 128;
    good.audioOutputDevice = "Card A";
    // The first save is a good one, so after the damage the test can tell whether the earlier
    // contents survived.
    ASSERT_TRUE(kit::SaveHostSettings(path, good));
    row.damage(folder);

    FakeHostRig rig(path);
    rig.host->Initialise();
    // 1024 differs from the saved 128, so a successful save shows up in the file.
    rig.host->CurrentSettings().bufferSize = 1024;
    {
      // The optional holds the guard only when the row needs it. Its destructor runs at the end of
      // this block, so the checks below run with the thread's usual rights.
      std::optional<FilesAsUnprivilegedUser> user;
      if (row.unprivileged)
        user.emplace();
      // SaveSettings must return true exactly when the row expects success, that is, when its
      // reason is empty.
      EXPECT_EQ(rig.host->SaveSettings(), *row.reason == '\0');
      rig.host->SaveSettings(); // the same failure again is not reported again
    }
    if (*row.reason == '\0') {
      EXPECT_TRUE(rig.messages.empty());
      EXPECT_EQ(kit::LoadHostSettings(path).bufferSize, 1024u);
      EXPECT_FALSE(fs::exists(path + ".tmp"));
    } else {
      // Two failing saves must give a single message. The rig stores each message as "title:
      // text", so "Error: " is the title.
      ASSERT_EQ(rig.messages.size(), 1u);
      EXPECT_NE(rig.messages[0].find("Error: "), std::string::npos);
      EXPECT_NE(rig.messages[0].find(path), std::string::npos) << rig.messages[0];
      EXPECT_NE(rig.messages[0].find(row.reason), std::string::npos) << rig.messages[0];
      // When the good file does not remain, as with a directory or a missing file, loading falls
      // back to the defaults.
      EXPECT_EQ(kit::LoadHostSettings(path), row.goodFileRemains ? good : kit::HostSettings{});
      EXPECT_EQ(fs::exists(path + ".tmp"), false);
    }
    if (row.goodFileRemains) {
      // The bytes on disk must equal the formatted settings: the new settings after a successful
      // save, and the untouched good ones after a refused save.
      EXPECT_EQ(ReadText(path), kit::FormatHostSettings(*row.reason == '\0' ? rig.host->CurrentSettings() : good));
    }
    // Write permission comes back here so that the next FreshFolder can remove this tree.
    chmod(folder.c_str(), 0755);
  }
}

// An absolute XDG_CONFIG_HOME decides the path. A relative or empty one is ignored, and the path
// falls back to HOME plus "/.config".
TEST(HostSettingsFile, PathFollowsXdgConfigHome) {
  ScopedEnv home("HOME", "/home/u");
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(kit::HostSettingsPath("orvelle"), "/cfg/orvelle/settings.ini");
  }
  for (const char* ignored : {"relative", ""}) {
    ScopedEnv config("XDG_CONFIG_HOME", ignored);
    EXPECT_EQ(kit::HostSettingsPath("orvelle"), "/home/u/.config/orvelle/settings.ini");
  }
}

} // namespace
} // namespace orvelle::test
