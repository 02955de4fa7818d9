/*
 * Reads, writes and locates the host's INI-style settings file. LoadHostSettings reads at most
 * kMaxSettingsBytes of a regular file and hands the text to ParseHostSettings. That parser walks
 * the text line by line and passes each key to Apply, where numbers go through SetChecked and its
 * range checks. SaveHostSettings formats the settings, writes them to a temporary beside the
 * target and renames it over the file.
 */
#include "kit/host/HostSettings.h"

#include "kit/platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {
namespace {

constexpr size_t kMaxSettingsBytes = 64 * 1024;

std::string Trim(const std::string& s) {
  // Strips blanks, tabs and carriage returns, so files with CRLF line ends parse like LF ones; an
  // all-blank string gives empty.
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos)
    return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

bool ParseU32(const std::string& text, uint32_t& out) {
  uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars takes no sign or leading blank, so "+5", "-1" and " 5" fail. So do "12abc" (ptr
  // stops short), the empty string, and values above the uint32_t range (out of range).
  if (ec != std::errc() || ptr != end || text.empty())
    return false;
  out = value;
  return true;
}

// Sets field only when the text is a number accepted by valid.
template <typename Valid>
void SetChecked(const std::string& text, uint32_t& field, Valid valid) {
  uint32_t value = 0;
  // A rejected value leaves the field as it was, which after parsing from defaults means the
  // default: buffer_size = 100 keeps 512.
  if (ParseU32(text, value) && valid(value))
    field = value;
}

bool ValidChannel(uint32_t c) { return c >= 1 && c <= kMaxDeviceChannel; }
bool ValidMidiChannel(uint32_t c) { return c <= kMidiChannelCount; }
bool PositiveRate(uint32_t r) { return r > 0 && r <= 768000; }

void Apply(HostSettings& s, const std::string& section, const std::string& key,
           const std::string& value) {
  // Unknown sections and keys fall through silently, as do keys before any section header; a key
  // given twice takes its last value.
  if (section == "audio") {
    if (key == "driver")
      SetChecked(value, s.driverType, [](uint32_t d) { return d < kDriverTypeCount; });
    else if (key == "input_device")
      s.audioInputDevice = value;
    else if (key == "output_device")
      s.audioOutputDevice = value;
    else if (key == "sample_rate")
      SetChecked(value, s.sampleRate, PositiveRate);
    else if (key == "buffer_size")
      SetChecked(value, s.bufferSize, IsOfferedBufferSize);
    else if (key == "input_1")
      SetChecked(value, s.audioInput1, ValidChannel);
    else if (key == "input_2")
      SetChecked(value, s.audioInput2, ValidChannel);
    else if (key == "output_1")
      SetChecked(value, s.audioOutput1, ValidChannel);
    else if (key == "output_2")
      SetChecked(value, s.audioOutput2, ValidChannel);
  } else if (section == "midi") {
    if (key == "input_port")
      s.midiInputPort = value;
    else if (key == "output_port")
      s.midiOutputPort = value;
    else if (key == "input_channel")
      SetChecked(value, s.midiInputChannel, ValidMidiChannel);
    else if (key == "output_channel")
      SetChecked(value, s.midiOutputChannel, ValidMidiChannel);
  }
}

// Names are written on one line; line breaks would split them into keys of their own.
bool WriteAll(int fd, const std::string& text) {
  // Loops over partial writes and retries calls a signal interrupted. Any other failure, or a
  // write of zero bytes, returns false with errno left for SaveHostSettings to report.
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0)
      return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

std::string OneLine(const std::string& s) {
  std::string out = s;
  // "Out\nPut" becomes "Out Put"; the trim then drops outer blanks, so the name read back is the
  // trimmed one.
  std::replace(out.begin(), out.end(), '\n', ' ');
  std::replace(out.begin(), out.end(), '\r', ' ');
  return Trim(out);
}

} // namespace

bool IsOfferedBufferSize(uint32_t frames) {
  return std::find(kBufferSizeChoices.begin(), kBufferSizeChoices.end(), frames) !=
         kBufferSizeChoices.end();
}

HostSettings ParseHostSettings(const std::string& text) {
  HostSettings s;
  std::istringstream in(text);
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trim(line);
    // Only a whole line starting with ';' or '#' is a comment; a ';' after a value stays part of
    // the value.
    if (line.empty() || line[0] == ';' || line[0] == '#')
      continue;
    if (line.front() == '[') {
      // A header without a closing bracket clears the section, so its keys are dropped until the
      // next valid header. "[" alone lands here too, since its last character is not ']'.
      section = line.back() == ']' ? Trim(line.substr(1, line.size() - 2)) : std::string();
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos)
      continue;
    Apply(s, section, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
  }
  return s;
}

std::string FormatHostSettings(const HostSettings& s) {
  std::ostringstream out;
  out << "[audio]\n"
      << "driver = " << s.driverType << "\n"
      << "input_device = " << OneLine(s.audioInputDevice) << "\n"
      << "output_device = " << OneLine(s.audioOutputDevice) << "\n"
      << "sample_rate = " << s.sampleRate << "\n"
      << "buffer_size = " << s.bufferSize << "\n"
      << "input_1 = " << s.audioInput1 << "\n"
      << "input_2 = " << s.audioInput2 << "\n"
      << "output_1 = " << s.audioOutput1 << "\n"
      << "output_2 = " << s.audioOutput2 << "\n"
      << "\n[midi]\n"
      << "input_port = " << OneLine(s.midiInputPort) << "\n"
      << "output_port = " << OneLine(s.midiOutputPort) << "\n"
      << "input_channel = " << s.midiInputChannel << "\n"
      << "output_channel = " << s.midiOutputChannel << "\n";
  return out.str();
}

HostSettings LoadHostSettings(const std::string& path) {
  // O_NONBLOCK keeps open from waiting on a FIFO at this path; fstat then turns away anything that
  // is not a regular file, which yields defaults.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return {};
  std::string text;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char buffer[4096];
    ssize_t got = 0;
    // Stops once kMaxSettingsBytes are held, overshooting by at most one buffer, which is cut back
    // below. A read error also ends the loop, and the text read so far is parsed.
    while (text.size() < kMaxSettingsBytes && (got = read(fd, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<size_t>(got));
    if (text.size() > kMaxSettingsBytes)
      text.resize(kMaxSettingsBytes);
  }
  close(fd);
  return ParseHostSettings(text);
}

bool SaveHostSettings(const std::string& path, const HostSettings& settings, std::string* reason) {
  // fail reads errno when called, so every path below sets or restores errno before calling it.
  const auto fail = [&](const std::string& what) {
    if (reason != nullptr)
      *reason = what + ": " + std::strerror(errno);
    return false;
  };
  const auto slash = path.rfind('/');
  // Rejects a bare file name and a file at the root, and so also the empty path that
  // HostSettingsPath gives when there is no config folder.
  if (slash == std::string::npos || slash == 0) {
    errno = EINVAL;
    return fail("not a file in a folder");
  }
  const std::string folder = path.substr(0, slash);
  if (!MakeFolders(folder))
    return fail("cannot create its folder");
  // A temporary left by an interrupted save is simply written over.
  const std::string temp = path + ".tmp";
  // O_TRUNC writes over a leftover temporary; O_NOFOLLOW makes open fail when the temporary is a
  // symbolic link.
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0)
    return fail("cannot write a file beside it");
  const std::string text = FormatHostSettings(settings);
  bool ok = WriteAll(fd, text) && fsync(fd) == 0;
  // Saved before close, which may change errno. A failed close counts as failure and reports its
  // own errno; otherwise the write or fsync error is put back.
  const int writeError = errno;
  if (close(fd) != 0 && ok)
    ok = false;
  else if (!ok)
    errno = writeError;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    errno = error;
    return fail(ok ? "cannot replace it" : "cannot write a file beside it");
  }
  // The rename itself reaches the disk with the folder.
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

std::string HostSettingsPath(const std::string& appName) {
  const std::string folder = ConfigFolder(appName);
  return folder.empty() ? std::string() : folder + "/settings.ini";
}

} // namespace kit
