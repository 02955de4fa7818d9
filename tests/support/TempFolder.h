#pragma once
// A fresh private folder (mode 0700) made from a mkdtemp pattern, removed with its contents when
// the guard goes.
#include <string>

namespace orvelle::test {

class TempFolder {
public:
  // pattern ends in "XXXXXX"; its parent folder is made first if missing.
  explicit TempFolder(std::string pattern);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return mPath; }

private:
  std::string mPath;
};

} // namespace orvelle::test
