/*
 * Loads fonts from bytes in memory into one store for the whole process. Each font gets a FreeType
 * face wrapped as a Cairo face for drawing, and a separate HarfBuzz font over the same bytes for
 * shaping and metrics. Shape builds a key from the name, the size and the text, and returns a
 * cached ShapedText; on a miss it calls ShapeNew. The cache is emptied when it is full and
 * whenever a font is loaded. ShapeNew splits the text into runs that share one font, shapes each
 * run, and lays the glyphs out in pixels along a single pen that runs through all the runs.
 */
#include "kit/graphics/FontStore.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "kit/graphics/Utf8.h"

namespace kit {

// One loaded font, seen through two libraries at once, with its metrics kept in font units.
struct FontStore::Font {
  std::string name;
  FT_Face ftFace = nullptr;             // Cairo's; Cairo may resize it
  cairo_font_face_t* cairoFace = nullptr;
  hb_font_t* hbFont = nullptr;          // HarfBuzz's own view of the same bytes, at em scale
  // Replaced in Load by the face's units per em; ShapeNew divides the pixel size by it.
  double upem = 1000.0;
  double ascender = 0.0;   // font units, positive
  double descender = 0.0;  // font units, positive

  // Glyph 0 is the missing-glyph glyph, so a code point that maps to it counts as absent and the
  // fallback search looks in other fonts.
  bool HasGlyph(hb_codepoint_t cp) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(hbFont, cp, &glyph) && glyph != 0;
  }
};

namespace {

// FreeType is initialised once, on first use. The result is null when initialisation failed, and
// Load then refuses every font.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
  }();
  return library;
}

// Only the key's address matters. It ties the FT_Face to the Cairo face, so that destroying the
// Cairo face frees the FreeType face through DoneFtFace.
cairo_user_data_key_t gFtFaceKey;

void DoneFtFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

} // namespace

FontStore::FontStore() = default;

FontStore& FontStore::Instance() {
  // Allocated with new and never deleted, because the destructor is deleted; the store and its
  // faces stay alive through static destruction.
  static FontStore* store = new FontStore();
  return *store;
}

// An unknown name falls back to the first loaded font, so the result is null only when no font is
// loaded.
const FontStore::Font* FontStore::Find(const std::string& name) const {
  for (const auto& font : mFonts)
    if (font->name == name) return font.get();
  return mFonts.empty() ? nullptr : mFonts.front().get();
}

bool FontStore::Has(const std::string& name) const {
  for (const auto& font : mFonts)
    if (font->name == name) return true;
  return false;
}

bool FontStore::Load(const std::string& name, const void* data, size_t size) {
  // A name that is already present returns true without looking at data; the first font loaded
  // under that name stays.
  if (Has(name)) return true;
  if (!data || size == 0 || !Library()) return false;

  FT_Face ftFace = nullptr;
  // FreeType does not copy these bytes, and neither does HarfBuzz below (read-only mode, no
  // destroy callback), so data must remain valid for as long as the store lives.
  if (FT_New_Memory_Face(Library(), static_cast<const FT_Byte*>(data), static_cast<FT_Long>(size), 0,
                         &ftFace) != 0)
    return false;
  // Bitmap-only faces are rejected, because text is drawn at any size.
  if (!FT_IS_SCALABLE(ftFace)) {
    FT_Done_Face(ftFace);
    return false;
  }

  auto font = std::make_unique<Font>();
  font->name = name;
  font->ftFace = ftFace;
  font->cairoFace = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
  // On success Cairo holds ftFace and frees it when cairoFace is destroyed. On failure both are
  // released here, and no Font is stored.
  if (cairo_font_face_set_user_data(font->cairoFace, &gFtFaceKey, ftFace, DoneFtFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(font->cairoFace);
    FT_Done_Face(ftFace);
    return false;
  }

  hb_blob_t* blob = hb_blob_create(static_cast<const char*>(data), static_cast<unsigned>(size),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, 0);
  hb_blob_destroy(blob);
  // upem is read before hbFace is released; the HarfBuzz font keeps its own reference to the face.
  font->upem = hb_face_get_upem(hbFace);
  font->hbFont = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  const int upem = static_cast<int>(font->upem);
  // With the scale equal to upem, every position and extent comes out in font units. ShapeNew then
  // multiplies by size / upem: with upem 2048 and size 16, an advance of 1024 units becomes 8 px.
  hb_font_set_scale(font->hbFont, upem, upem);
  hb_font_extents_t extents{};
  hb_font_get_h_extents(font->hbFont, &extents);
  font->ascender = extents.ascender;
  // HarfBuzz reports the descender as negative, below the baseline; negating it keeps the stored
  // value positive.
  font->descender = -extents.descender;

  mFonts.push_back(std::move(font));
  // Cached texts are dropped because the new font may supply glyphs that were drawn missing
  // before.
  mShaped.clear();
  return true;
}

const ShapedText* FontStore::Shape(const std::string& name, float size, std::string_view utf8) {
  // The key is the name, a NUL, the raw bytes of size, then the text. The NUL separates the name
  // from the size, so "ab" followed by one text cannot match "a" followed by another.
  mKey.assign(name);
  mKey.push_back('\0');
  mKey.append(reinterpret_cast<const char*>(&size), sizeof size);
  mKey.append(utf8);
  if (auto it = mShaped.find(mKey); it != mShaped.end()) return &it->second;
  ShapedText shaped;
  if (!ShapeNew(name, size, utf8, shaped)) return nullptr;
  // When the cache is full it is cleared before the insert, so it never holds more than
  // kMaxShapedTexts entries. Pointers returned earlier then no longer point into it.
  if (mShaped.size() >= kMaxShapedTexts) mShaped.clear();
  return &mShaped.emplace(mKey, std::move(shaped)).first->second;
}

bool FontStore::ShapeNew(const std::string& name, float size, std::string_view utf8, ShapedText& out) const {
  out = ShapedText{};
  const Font* primary = Find(name);
  if (!primary) return false;
  // Ascent and descent come from the primary font only; each run below scales by its own font's
  // upem.
  const double pxPerUnit = size / primary->upem;
  out.ascent = primary->ascender * pxPerUnit;
  out.descent = primary->descender * pxPerUnit;

  const std::vector<uint32_t> cps = DecodeUtf8(utf8);
  // Returns the primary font if it has the glyph, otherwise the first other font in load order
  // that has it, otherwise the primary font, which then draws its missing glyph.
  auto fontFor = [&](hb_codepoint_t cp) -> const Font* {
    if (primary->HasGlyph(cp)) return primary;
    for (const auto& other : mFonts)
      if (other.get() != primary && other->HasGlyph(cp)) return other.get();
    return primary;
  };

  hb_buffer_t* buffer = hb_buffer_create();
  double penX = 0.0;
  size_t start = 0;
  // Each run is a maximal span of code points that resolve to the same font. For example, with the
  // primary lacking only 中, the text "ab中c" becomes three runs: "ab", "中" and "c".
  while (start < cps.size()) {
    const Font* font = fontFor(cps[start]);
    size_t end = start + 1;
    while (end < cps.size() && fontFor(cps[end]) == font) ++end;

    hb_buffer_clear_contents(buffer);
    // The whole code-point array is added with an offset and a length, so HarfBuzz sees the
    // neighbouring text as context but shapes only this run.
    hb_buffer_add_utf32(buffer, cps.data(), static_cast<int>(cps.size()), static_cast<unsigned>(start),
                        static_cast<int>(end - start));
    // Direction, script and language are guessed from the run itself.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font->hbFont, buffer, nullptr, 0);

    unsigned count = 0;
    // After shaping, info[g].codepoint holds glyph indices, not code points.
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    const double scale = size / font->upem;
    ShapedText::Run run;
    run.face = font->cairoFace;
    run.glyphs.reserve(count);
    for (unsigned g = 0; g < count; ++g) {
      // HarfBuzz y offsets point up and Cairo's y axis points down, hence the negation. penX
      // carries on from one run to the next, so the runs sit end to end.
      run.glyphs.push_back({info[g].codepoint, penX + pos[g].x_offset * scale, -pos[g].y_offset * scale});
      penX += pos[g].x_advance * scale;
    }
    out.runs.push_back(std::move(run));
    start = end;
  }
  hb_buffer_destroy(buffer);
  // The width is the summed advance of every run.
  out.width = penX;
  return true;
}

} // namespace kit
