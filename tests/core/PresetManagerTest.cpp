/*
 * Checks how PresetManager resolves its preset root from environment variables, creates the
 * Factory and User folders and scans them into entries and category runs. Each test works inside a
 * ScopedPresetRoot, which supplies the temporary folder and the expected root. The tests read the
 * manager's members directly after construction, because the constructor does the whole resolve,
 * create and scan pass. The remaining checks cover CurrentName's mapping from mCurrent to a name
 * and SplitFileName's extension stripping.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/presets/PresetManager.h"
#include "tests/support/ScopedPresetRoot.h"

namespace orvelle::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder as LOCALAPPDATA; the variables are restored after.
class PresetManagerTest : public ::testing::Test {
protected:
  // LOCALAPPDATA, APPDATA, XDG_DATA_HOME, HOME; nullopt unsets.
  static void SetVariables(const std::vector<std::optional<std::string>>& values) {
    // Values are matched to kVariables by position, so a shorter vector leaves the later variables
    // as they were.
    for (size_t i = 0; i < values.size(); ++i) {
      const char* name = ScopedPresetRoot::kVariables[i];
      if (values[i]) {
        // The overwrite flag 1 replaces any earlier value, so each row of a table fully overrides
        // the row before it.
        setenv(name, values[i]->c_str(), 1);
      } else {
        // Unsetting differs from setting "", and the rows test both cases separately.
        unsetenv(name);
      }
    }
  }

  std::string Root() const { return mRoot.PresetsDir(); }

  void Touch(const std::string& relative) {
    const fs::path path = Root() + "/" + relative;
    fs::create_directories(path.parent_path());
    // Parent folders are created first because Touch also receives nested paths such as
    // Factory/Pads/x.orvl; the single byte makes the result an ordinary non-empty file.
    std::ofstream(path) << "x";
  }

  ScopedPresetRoot mRoot;
  // Members initialise in declaration order, so mRoot must be declared before mDir reads from it.
  const std::string mDir = mRoot.Dir();
};

TEST_F(PresetManagerTest, FirstStartCreatesTheFoldersAndListsNothing) {
  PresetManager manager("Orvelle", ".orvl");
  EXPECT_EQ(manager.mRootFolder, Root());
  EXPECT_TRUE(fs::is_directory(Root() + "/Factory"));
  EXPECT_TRUE(fs::is_directory(Root() + "/User"));
  EXPECT_TRUE(manager.mEntries.empty());
  EXPECT_TRUE(manager.mCategories.empty());
  // With no selection the index is -1, and CurrentName falls back to "Default".
  EXPECT_EQ(manager.mCurrent, -1);
  EXPECT_EQ(manager.CurrentName(), "Default");
}

TEST_F(PresetManagerTest, RootComesFromTheFirstUsableVariable) {
  const std::string a = mDir + "/a", b = mDir + "/b", c = mDir + "/c", h = mDir + "/h";
  struct Row {
    const char* label;
    std::vector<std::optional<std::string>> variables;  // LOCALAPPDATA, APPDATA, XDG_DATA_HOME, HOME
    std::string base;
  };
  // Each row is traced down the variable order. In row four, LOCALAPPDATA "rel/dir" is relative
  // and APPDATA is empty, so c wins. In the last row, APPDATA "x" is relative and XDG_DATA_HOME is
  // empty, so HOME plus /.local/share wins.
  const Row rows[] = {
      {"LOCALAPPDATA first", {a, b, c, h}, a},
      {"APPDATA when LOCALAPPDATA is unset", {std::nullopt, b, c, h}, b},
      {"an empty value counts as unset", {"", b, c, h}, b},
      {"a relative value counts as unset", {"rel/dir", "", c, h}, c},
      {"XDG_DATA_HOME next", {std::nullopt, std::nullopt, c, h}, c},
      {"then HOME/.local/share", {std::nullopt, "x", "", h}, h + "/.local/share"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SetVariables(row.variables);
    PresetManager manager("Orvelle", ".orvl");
    const std::string expected = row.base + "/Brelloway/Orvelle/Presets";
    EXPECT_EQ(PresetRootPath(manager), expected);
    EXPECT_EQ(manager.mRootFolder, expected);
    // The User folder must exist below each newly resolved root, not only below the first one.
    EXPECT_TRUE(fs::is_directory(expected + "/User"));
  }
}

TEST_F(PresetManagerTest, WithoutAnyVariableTheFoldersGoBelowTheWorkingFolder) {
  SetVariables({std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  const fs::path previous = fs::current_path();
  // The working folder is switched to the temporary folder so that the relative root lands inside
  // it. It is restored right after construction, so the checks that follow run in the usual
  // folder.
  fs::current_path(mDir);
  PresetManager manager("Orvelle", ".orvl");
  fs::current_path(previous);
  EXPECT_EQ(manager.mRootFolder, "./Brelloway/Orvelle/Presets");
  EXPECT_TRUE(fs::is_directory(mDir + "/Brelloway/Orvelle/Presets/Factory"));
}

TEST_F(PresetManagerTest, ListsFilesInByteOrderWithCategoriesFromSubFolders) {
  // The second group must be skipped: a wrong-case extension, dot-prefixed files and folders,
  // another extension, a bare "orvl" with no dot, a file two levels deep, and a file directly in
  // Presets.
  for (const char* file : {"Factory/b.orvl", "Factory/A.orvl", "Factory/My.Pad.orvl", "Factory/Pads/x.orvl",
                           "Factory/Factory/f.orvl", "User/mine.orvl", "User/a.orvl", "User/B.orvl",
                           "User/Pads/u.orvl",
                           // not listed:
                           "Factory/Bell.ORVL", "Factory/.hidden.orvl", "Factory/x.orvl.bak", "Factory/orvl",
                           "Factory/.secret/z.orvl", "Factory/Pads/Deep/y.orvl", "User/Pads/.h.orvl",
                           "Presets-level.orvl"}) {
    Touch(file);
  }
  // A folder whose name ends in .orvl is still listed as entry "q".
  fs::create_directories(Root() + "/Factory/Pads/q.orvl");  // counts as a file inside a category

  PresetManager manager("Orvelle", ".orvl");
  struct Row {
    const char* name;
    const char* category;
    const char* relativePath;
  };
  // Factory comes before User. Inside each, top-level files come first in byte order, so uppercase
  // sorts before lowercase ("A" < "My.Pad" < "b"). Sub-folders follow in byte order ("Factory" <
  // "Pads"). Only the last extension is dropped, so "My.Pad" keeps its dot.
  const Row expected[] = {
      {"A", "Factory", "Factory/A.orvl"},   {"My.Pad", "Factory", "Factory/My.Pad.orvl"},
      {"b", "Factory", "Factory/b.orvl"},   {"f", "Factory", "Factory/Factory/f.orvl"},
      {"q", "Pads", "Factory/Pads/q.orvl"}, {"x", "Pads", "Factory/Pads/x.orvl"},
      {"B", "User", "User/B.orvl"},         {"a", "User", "User/a.orvl"},
      {"mine", "User", "User/mine.orvl"},   {"u", "Pads", "User/Pads/u.orvl"},
  };
  ASSERT_EQ(manager.mEntries.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].relativePath);
    EXPECT_EQ(manager.mEntries[i].name, expected[i].name);
    EXPECT_EQ(manager.mEntries[i].category, expected[i].category);
    EXPECT_EQ(manager.mEntries[i].path, Root() + "/" + expected[i].relativePath);
  }

  // A sub-folder named Factory merges with the folder's own run; Pads occurs twice.
  struct CategoryRow {
    const char* name;
    std::vector<int32_t> entries;
  };
  // Categories are runs of consecutive entries, each holding indices into mEntries, so the same
  // name can appear again once another run separates it.
  const CategoryRow categories[] = {
      {"Factory", {0, 1, 2, 3}}, {"Pads", {4, 5}}, {"User", {6, 7, 8}}, {"Pads", {9}}};
  ASSERT_EQ(manager.mCategories.size(), std::size(categories));
  for (size_t i = 0; i < std::size(categories); ++i) {
    EXPECT_EQ(manager.mCategories[i].name, categories[i].name);
    EXPECT_EQ(manager.mCategories[i].entryIndices, categories[i].entries);
  }
}

TEST_F(PresetManagerTest, SpecialItemsNeitherBlockNorStopTheScan) {
  Touch("User/good.orvl");
  fs::create_directories(Root() + "/Factory");
  // A FIFO would block a plain open, so the scan must list it without reading it.
  ASSERT_EQ(mkfifo((Root() + "/Factory/fifo.orvl").c_str(), 0600), 0);
  // Two links pointing at each other, a link to itself and a dangling link all have targets that
  // cannot be resolved, and all of them are expected to be skipped.
  fs::create_symlink("loop2.orvl", Root() + "/Factory/loop1.orvl");
  fs::create_symlink("loop1.orvl", Root() + "/Factory/loop2.orvl");
  fs::create_symlink("Loop", Root() + "/Factory/Loop");  // a sub-folder that cannot be resolved
  fs::create_symlink("/nowhere", Root() + "/Factory/dangling.orvl");

  PresetManager manager("Orvelle", ".orvl");
  std::vector<std::string> names;
  for (const PresetEntry& entry : manager.mEntries) names.push_back(entry.name);
  // The FIFO is listed (loading it is refused); entries whose type cannot be read are skipped.
  EXPECT_EQ(names, (std::vector<std::string>{"fifo", "good"}));
}

TEST_F(PresetManagerTest, CurrentNameFollowsAValidCurrentIndexOnly) {
  Touch("User/one.orvl");
  Touch("User/two.orvl");
  PresetManager manager("Orvelle", ".orvl");
  struct Row {
    int32_t current;
    const char* name;
  };
  // Index 2 equals the entry count, so it is out of range; any index below 0 or at or past the
  // count gives "Default".
  const Row rows[] = {{-1, "Default"}, {0, "one"}, {1, "two"}, {2, "Default"}, {-7, "Default"}};
  for (const Row& row : rows) {
    manager.mCurrent = row.current;
    EXPECT_EQ(manager.CurrentName(), row.name) << row.current;
  }
}

TEST(PresetFileName, DropsTheLastExtensionOnly) {
  struct Row {
    const char* in;
    const char* out;
  };
  // The name is cut at the last dot. "a." gives "a", ".orvl" gives an empty name, and a name with
  // no dot is kept whole.
  const Row rows[] = {{"My.Pad.orvl", "My.Pad"}, {"plain", "plain"}, {"", ""}, {"a.", "a"}, {".orvl", ""}};
  for (const Row& row : rows) EXPECT_EQ(SplitFileName(row.in), row.out) << row.in;
}

} // namespace
} // namespace orvelle::test
