#pragma once
// The fonts of every graphics context, loaded once per process from bytes in memory (the
// embedded TTFs; never system fonts). Text is shaped with HarfBuzz; a character that the chosen
// font lacks is taken from the other loaded fonts, in load order. UI thread only.
#include <cairo.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Glyphs ready for cairo_show_glyphs, in editor pixels relative to the pen start on the baseline.
struct ShapedText {
  struct Run {
    cairo_font_face_t* face = nullptr;  // owned by the store
    std::vector<cairo_glyph_t> glyphs;
  };
  std::vector<Run> runs;
  double width = 0.0;    // total advance
  double ascent = 0.0;   // above the baseline, positive
  double descent = 0.0;  // below the baseline, positive
};

class FontStore {
public:
  // The one store of the process; it lives until exit so that Cairo's font caches may keep its
  // faces.
  static FontStore& Instance();

  // Registers a font; loading a name again keeps the first. False for bytes that are no font.
  bool Load(const std::string& name, const void* data, size_t size);
  bool Has(const std::string& name) const;
  // Shapes utf8 (invalid bytes become U+FFFD) at size in the named font (the first loaded font
  // when the name is unknown). False when no font is loaded.
  bool Shape(const std::string& name, float size, std::string_view utf8, ShapedText& out) const;

  struct Font;

private:
  FontStore();
  ~FontStore() = delete;
  const Font* Find(const std::string& name) const;

  std::vector<std::unique_ptr<Font>> mFonts;
};

} // namespace kit
