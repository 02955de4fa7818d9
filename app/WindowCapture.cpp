/*
 * Redraws the editor through its graphics object, reads the resulting cairo image surface and
 * converts its pixels to opaque RGBA bytes. It then encodes them as PNG in memory with
 * stb_image_write and writes the file in one go. Each failure step returns a short reason through
 * Fail; a refused write keeps errno so the reason becomes the system's message. WriteScreenshot
 * wraps the capture and prints one line on standard error when it fails.
 */
#include "app/WindowCapture.h"

#include <cairo.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "kit/graphics/IGraphics.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace orvelle {

namespace {

// The surface's premultiplied native-endian ARGB words as RGBA bytes with opaque alpha: the
// colour channels are those of the image composited over black.
std::vector<unsigned char> ToOpaqueRgba(cairo_surface_t* surface, int w, int h) {
  // Sized in size_t so w * h * 4 cannot overflow int; rows are packed tightly, matching the w * 4
  // stride given to the encoder.
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // Cairo may pad rows, so source rows are stepped by stride, not by w * 4.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < w; ++x) {
      uint32_t argb = 0;
      // Reading the whole native-endian word puts alpha in the top byte and red at bit 16 on any
      // byte order.
      std::memcpy(&argb, row + static_cast<ptrdiff_t>(x) * 4, sizeof argb);
      unsigned char* out = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      // Dropping premultiplied alpha leaves the colour over black, e.g. half-transparent full red
      // 0x80800000 becomes red 128.
      out[0] = static_cast<unsigned char>(argb >> 16);
      out[1] = static_cast<unsigned char>(argb >> 8);
      out[2] = static_cast<unsigned char>(argb);
      out[3] = 255;
    }
  }
  return rgba;
}

// errno says why when it fails.
bool WriteWholeFile(const char* path, const unsigned char* bytes, size_t size) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  // Saved before fclose, which may overwrite errno.
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return true;
  // The write's error wins; otherwise the failure came from fclose.
  const int error = written ? errno : writeError;
  // Leave no truncated picture behind; never remove a device or anything else that is not a file.
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  errno = error;
  return false;
}

bool Fail(std::string* reason, const std::string& why) {
  if (reason) *reason = why;
  return false;
}

} // namespace

bool CaptureWindowPng(kit::IGraphics* graphics, const char* path, std::string* reason) {
  if (!path || !*path) return Fail(reason, "no file name was given");
  if (!graphics) return Fail(reason, "there is no editor to capture");
  graphics->DrawAll();
  cairo_surface_t* surface = graphics->GetSurface();
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return Fail(reason, "the editor could not be drawn");
  // Pending drawing must reach memory before the bytes are read.
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  if (w <= 0 || h <= 0 || !cairo_image_surface_get_data(surface)) return Fail(reason, "the editor could not be drawn");

  const std::vector<unsigned char> rgba = ToOpaqueRgba(surface, w, h);
  int length = 0;
  unsigned char* png = stbi_write_png_to_mem(rgba.data(), w * 4, w, h, 4, &length);
  if (!png) return Fail(reason, "the picture could not be encoded");
  const bool ok = length > 0 && WriteWholeFile(path, png, static_cast<size_t>(length));
  // Taken before the buffer is freed, so the free cannot disturb the reported error.
  const int error = errno;
  STBIW_FREE(png);
  // A zero length means the encoder produced nothing, so there is no system error to show.
  if (!ok) return Fail(reason, length > 0 ? std::strerror(error) : "the picture could not be encoded");
  return true;
}

void ReportScreenshotFailure(const std::string& path, const std::string& reason) {
  std::cerr << "Screenshot not written to " << path << ": " << reason << "\n";
}

bool WriteScreenshot(kit::IGraphics* graphics, const std::string& path) {
  std::string reason;
  if (CaptureWindowPng(graphics, path.c_str(), &reason)) return true;
  ReportScreenshotFailure(path, reason);
  return false;
}

} // namespace orvelle
