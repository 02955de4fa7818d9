#pragma once
// UTF-8 in and out, for text that comes from outside (file names) as well as our own.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The code points of s; each byte of a malformed sequence becomes U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view s);
// Appends the UTF-8 bytes of code point cp (a valid scalar value) to out.
void AppendUtf8(std::string& out, uint32_t cp);

} // namespace kit
