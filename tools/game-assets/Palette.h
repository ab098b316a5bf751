#pragma once

// The game's one palette: warm timber and plaster on a teal sea, with a few saturated accents. Every
// generator takes its colours from here so that buildings, panel, icons and screens belong together.

#include "Canvas.h"

namespace art::palette {

inline const Rgb ink = hex("#2a2530");        // outlines, darkest text
inline const Rgb night = hex("#1d2b38");      // panel and screen backgrounds
inline const Rgb nightLight = hex("#2c3f50"); // raised panel parts
inline const Rgb sea = hex("#2f7f8c");
inline const Rgb seaLight = hex("#6fc1c4");
inline const Rgb foam = hex("#e8f4ef");

inline const Rgb cream = hex("#f3e6c8");
inline const Rgb parchment = hex("#e9d6ad");
inline const Rgb plasterBlue = hex("#bcd3d8");
inline const Rgb sage = hex("#b5c99a");
inline const Rgb rose = hex("#e6b3a0");

inline const Rgb woodLight = hex("#cf9d66");
inline const Rgb wood = hex("#a8703f");
inline const Rgb woodDark = hex("#6d4428");
inline const Rgb stone = hex("#bdb6a8");
inline const Rgb stoneDark = hex("#8f887d");

inline const Rgb terracotta = hex("#c8603d");
inline const Rgb slate = hex("#4f6a86");
inline const Rgb moss = hex("#6f9150");

inline const Rgb red = hex("#c9473b");
inline const Rgb mustard = hex("#e6b54a");
inline const Rgb teal = hex("#3f9c98");
inline const Rgb leaf = hex("#7fb05a");
inline const Rgb glassLit = hex("#ffd47c");
inline const Rgb glassDark = hex("#3b5b78");
inline const Rgb hull = hex("#eeebe2");

} // namespace art::palette
