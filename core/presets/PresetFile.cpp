#include "core/presets/PresetFile.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvelle {

namespace {

// Closes the descriptor on every way out.
class FileHandle {
public:
  explicit FileHandle(int fd) : mFd(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (mFd >= 0) ::close(mFd);
  }
  int Get() const { return mFd; }

private:
  int mFd;
};

// Reads exactly size bytes unless the file ends or fails first.
bool ReadExactly(int fd, void* data, size_t size) {
  auto* out = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, out + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

} // namespace

bool ReadTaggedChunk(const std::string& path, const std::array<char, 4>& tag, kit::IByteChunk& chunk,
                     int maximum) {
  // Non-blocking open so a FIFO in a preset folder cannot stall the UI thread; the type check
  // on the open descriptor then refuses anything but a regular file.
  const FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.Get() < 0) return false;
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;

  uint8_t header[8];
  if (!ReadExactly(file.Get(), header, sizeof header)) return false;
  for (size_t i = 0; i < tag.size(); ++i) {
    if (header[i] != static_cast<uint8_t>(tag[i])) return false;
  }
  const auto length = static_cast<int32_t>(static_cast<uint32_t>(header[4]) | static_cast<uint32_t>(header[5]) << 8 |
                                           static_cast<uint32_t>(header[6]) << 16 |
                                           static_cast<uint32_t>(header[7]) << 24);
  if (length <= 0 || length > maximum) return false;

  std::vector<uint8_t> payload(static_cast<size_t>(length), 0);
  if (!ReadExactly(file.Get(), payload.data(), payload.size())) return false;
  chunk.Clear();
  chunk.PutBytes(payload.data(), payload.size());
  return true;
}

} // namespace orvelle
