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
    "\n"
    "GTK 3: window, menus and dialogs (GNU LGPL 2.1 or later)\n"
    "Cairo: drawing (GNU LGPL 2.1 or Mozilla Public License 1.1)\n"
    "FreeType: font rendering (FreeType License or GNU GPL 2)\n"
    "HarfBuzz: text shaping (MIT License)\n"
    "RtAudio: audio devices (MIT-style RtAudio licence)\n"
    "RtMidi: MIDI input (MIT-style RtMidi licence)\n"
    "JACK: audio and MIDI server client (GNU LGPL 2.1 or later)\n"
    "stb_image_write: PNG screenshots (public domain or MIT)\n"
    "Roboto: interface font (Apache License 2.0)\n"
    "JetBrains Mono: display font (Apache License 2.0)";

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
