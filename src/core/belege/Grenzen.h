#pragma once
// What a receipt file may hold. The attach check, the viewer and the Belegmappe hold every
// stored receipt to these, also one from a restore or an older version. Plain C++17 without
// Qt: the PDF reader that measures against them is compiled apart.
#include <cstdint>

namespace zv::belege::grenzen {

inline constexpr std::int64_t Dateigroesse = 20 * 1024 * 1024;  // bytes; shown as "20 MB"
inline constexpr std::int64_t Bildpunkte = 50'000'000;          // per picture (width × height)
inline constexpr int Seiten = 500;                               // pages of a PDF, pictures of a TIFF
inline constexpr int Seitenbaumtiefe = 32;                       // levels of /Kids below the root
inline constexpr int Verschachtelung = 32;                       // arrays and dictionaries inside each other
// A0 in points (841 × 1189 mm), either way round; a page may be a point larger for rounding.
inline constexpr double SeiteKurz = 2384.0;
inline constexpr double SeiteLang = 3370.0;
// What the compressed streams of one file inflate to at most, together.
inline constexpr std::int64_t Entpackt = std::int64_t(512) * 1024 * 1024;

}  // namespace zv::belege::grenzen
