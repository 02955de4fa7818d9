#pragma once
// The fonts of every graphics context, loaded once per process from bytes in memory (the
// embedded TTFs; never system fonts). Text is shaped with HarfBuzz; a character that the chosen
// font lacks is taken from the other loaded fonts, in load order. UI thread only.
#include <cairo.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // when the name is unknown). Null when no font is loaded. The result stays valid until the
  // next call: the editor draws the same few texts at every frame, so each is shaped once and
  // kept.
  const ShapedText* Shape(const std::string& name, float size, std::string_view utf8);

  struct Font;

private:
  FontStore();
  ~FontStore() = delete;
  const Font* Find(const std::string& name) const;
  bool ShapeNew(const std::string& name, float size, std::string_view utf8, ShapedText& out) const;

  std::vector<std::unique_ptr<Font>> mFonts;
  // Shaped texts by font name, size and text; emptied when full or when a font arrives (which
  // may supply glyphs that were missing).
  static constexpr size_t kMaxShapedTexts = 512;
  std::unordered_map<std::string, ShapedText> mShaped;
  std::string mKey;  // the key being looked up, kept so a lookup allocates nothing
};

} // namespace kit
