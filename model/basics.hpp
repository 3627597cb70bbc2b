// The small value types every part of the program shares: a point in model
// units and a colour, with the colour conversions of files, Qt and the web.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tilora {

// A point of the tile outline in model units (x to the right, y downward).
struct Point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A colour as 0x00BBGGRR (red in the low byte).
using Color = std::uint32_t;

// Colour conversions: from and to the channels, and from the 0xRRGGBB order
// of Qt and the web (red in the high byte).
constexpr Color ColorFromRgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return (red & 0xFFu) | (green & 0xFFu) << 8 | (blue & 0xFFu) << 16;
}
constexpr std::uint32_t RedOf(Color c) { return c & 0xFFu; }
constexpr std::uint32_t GreenOf(Color c) { return (c >> 8) & 0xFFu; }
constexpr std::uint32_t BlueOf(Color c) { return (c >> 16) & 0xFFu; }
constexpr Color ColorFromRrggbb(std::uint32_t rrggbb) {
    return ColorFromRgb(rrggbb >> 16, rrggbb >> 8, rrggbb);
}
constexpr std::uint32_t RrggbbOf(Color c) { return RedOf(c) << 16 | GreenOf(c) << 8 | BlueOf(c); }

// "RRGGBB" (upper-case hex digits, as files and the command line write it).
inline std::string RrggbbText(Color c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::uint32_t v = RrggbbOf(c);
    std::string out(6, '0');
    for (int k = 0; k < 6; ++k) out[static_cast<std::size_t>(k)] = kHex[(v >> (20 - 4 * k)) & 0xFu];
    return out;
}

// Reads "RRGGBB" in either case; nullopt for anything else.
inline std::optional<Color> ParseRrggbb(std::string_view text) {
    if (text.size() != 6) return std::nullopt;
    std::uint32_t v = 0;
    for (const char ch : text) {
        std::uint32_t d;
        if (ch >= '0' && ch <= '9') d = static_cast<std::uint32_t>(ch - '0');
        else if (ch >= 'a' && ch <= 'f') d = static_cast<std::uint32_t>(ch - 'a' + 10);
        else if (ch >= 'A' && ch <= 'F') d = static_cast<std::uint32_t>(ch - 'A' + 10);
        else return std::nullopt;
        v = v * 16 + d;
    }
    return ColorFromRrggbb(v);
}

inline constexpr Color kWhite = 0x00FFFFFF;
inline constexpr Color kBlack = 0x00000000;
inline constexpr Color kNavy = 0x00800000;
inline constexpr Color HandleColor = 0x00FFFF00;  // aqua

}  // namespace tilora
