#pragma once
// The preset folders ("Factory" and "User" under the preset root) and the list of preset files
// found in them. Created and scanned once, when the plug-in is built; everything here runs on
// the UI thread. The editor reads the entries and categories and moves mCurrent directly.
#include <cstdint>
#include <string>
#include <vector>

namespace orvelle {

class OrvellePlugin;

struct PresetEntry {
  std::string name;      // file name without its last extension, as shown
  std::string category;  // "Factory", "User" or the sub-folder's name
  std::string path;      // folder + "/" + file name
};

// A run of adjacent entries sharing a category; a name recurs when its runs are apart.
struct PresetCategory {
  std::string name;
  std::vector<int32_t> entryIndices;  // ascending
};

class PresetManager {
public:
  // Fixes the root folder, creates the folders when missing and scans them.
  PresetManager(std::string productName, std::string extension);

  void CreatePresetFolders();
  // Rebuilds the entries and categories from the two folders.
  void Rescan();
  // Appends the preset files of folder and of its direct sub-folders; factory decides only
  // the category of the files directly inside folder.
  void ScanFolder(const std::string& folder, bool factory);
  void BuildCategories();

  // Loads entry index into the plug-in's pending preset; on success it becomes current.
  bool LoadByIndex(int index, OrvellePlugin& plugin);
  // The current entry's name, or "Default" when none is loaded.
  std::string CurrentName() const;

  std::string mProductName;
  std::string mExtension;
  std::string mRootFolder;
  std::vector<PresetEntry> mEntries;
  std::vector<PresetCategory> mCategories;
  int32_t mCurrent = -1;
};

// The preset root: the first usable base of LOCALAPPDATA, APPDATA, XDG_DATA_HOME,
// HOME/.local/share, else "."; then "/Brelloway/<product>/Presets". A variable that is empty
// or not an absolute path counts as unset.
std::string PresetRootPath(const PresetManager& manager);

// The part of a file name before its last ".", or the name unchanged when it has none.
std::string SplitFileName(const std::string& name);

} // namespace orvelle
