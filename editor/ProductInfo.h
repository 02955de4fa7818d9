#pragma once
// What the about overlay shows: the product's texts, kept as compile-time constants so the
// addresses can never come from outside the program. Change them here.
namespace orvelle {

// A null text is absent: its line is not drawn.
struct ProductInfo {
  const char* name;
  const char* version;
  const char* copyright;
  const char* website;
  const char* support;  // an e-mail address, without "mailto:"
  const char* tagline;
  // A heading line, then one entry per component, entries apart by an empty line: the name,
  // an em dash and its address, then a line indented by two spaces with what it does and its
  // licence.
  const char* credits;
  const char* build;
};

// Shown when a product record has no credits of its own.
inline constexpr const char* kDefaultCredits =
    "Built with open-source software.\n"
    "\n"
    "See the licences that come with each component.";

inline constexpr const char* kOrvelleCredits =
    "Orvelle is built on these open-source components:\n"
    "GTK 3 \u2014 https://www.gtk.org\n"
    "  Window, menus and dialogs. GNU LGPL 2.1 or later.\n"
    "\n"
    "Cairo \u2014 https://www.cairographics.org\n"
    "  Drawing. GNU LGPL 2.1 or Mozilla Public License 1.1.\n"
    "\n"
    "FreeType \u2014 https://freetype.org\n"
    "  Font rendering. FreeType License or GNU GPL 2.\n"
    "\n"
    "HarfBuzz \u2014 https://harfbuzz.github.io\n"
    "  Text shaping. MIT License.\n"
    "\n"
    "RtAudio \u2014 https://www.music.mcgill.ca/~gary/rtaudio/\n"
    "  Audio devices (ALSA, JACK). MIT-style RtAudio licence.\n"
    "\n"
    "RtMidi \u2014 https://www.music.mcgill.ca/~gary/rtmidi/\n"
    "  MIDI input. MIT-style RtMidi licence.\n"
    "\n"
    "JACK \u2014 https://jackaudio.org\n"
    "  Audio and MIDI server client library. GNU LGPL 2.1 or later.\n"
    "\n"
    "stb_image_write \u2014 https://github.com/nothings/stb\n"
    "  PNG screenshots. Public domain or MIT License.\n"
    "\n"
    "Roboto \u2014 https://github.com/googlefonts/roboto\n"
    "  Interface font. Apache License 2.0.\n"
    "\n"
    "JetBrains Mono \u2014 https://github.com/JetBrains/JetBrainsMono\n"
    "  Display font. Apache License 2.0.";

// The project's own placeholders under the reserved ".example" domain, until it has real ones.
inline constexpr ProductInfo kProductInfo{
    "Orvelle",
    "1.0.0-rc.4",
    "\u00a9 2026 The Orvelle project",
    "https://orvelle.example/",
    "support@orvelle.example",
    "Resonant orvelle and physical-modeled bells.",
    kOrvelleCredits,
    "dev",
};

} // namespace orvelle
