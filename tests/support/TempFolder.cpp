/*
 * mkdtemp rewrites the trailing X of mPath in place, so Path() returns the real folder afterwards.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace orvelle::test {

TempFolder::TempFolder(std::string pattern) : mPath(std::move(pattern)) {
  std::filesystem::create_directories(std::filesystem::path(mPath).parent_path());
  if (mkdtemp(mPath.data()) == nullptr) throw std::runtime_error("cannot create " + mPath);
}

TempFolder::~TempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(mPath, ec);
}

} // namespace orvelle::test
