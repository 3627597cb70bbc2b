// Decorations in the tile file: exact round trip of every kind and number,
// the form of their lines, files without them, and the refusal of broken
// decoration lines with the line at fault (nothing is read then).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "model/catalogue.hpp"
#include "storage/apply_tile.hpp"
#include "storage/tile_file.hpp"

namespace tilora {
namespace {

// Builds a decoration of the given kind, points and line width; every other field keeps its
// default.
Decoration Make(DecorationKind kind, std::vector<Point> points, double width = 1.0) {
    Decoration d;
    d.Kind = kind;
    d.Points = std::move(points);
    d.LineWidth = width;
    return d;
}

// Decorations of every kind and colour form, with numbers that 15 digits
// would not carry back.
DecorationList Awkward() {
    // -0.0 checks that the sign bit survives, 1e-300 lies near the bottom of the double range, and
    // 123456.789012345678 has more digits than a double holds.
    Decoration freehand = Make(DecorationKind::Freehand, {{0.1, 1.0 / 3}, {-2.0 / 3, 1e-300}, {123456.789012345678, -0.0}}, 0.7);
    freehand.LineColour = DecorationColour{true, kBlack};
    // nextafter gives the double just above 10, differing from 10 only in the last bit, and
    // acos(-1) is pi. The width is zero.
    Decoration line = Make(DecorationKind::Line, {{std::nextafter(10.0, 11.0), -5}, {7, std::acos(-1.0)}}, 0);
    line.LineColour = DecorationColour{false, 0x00123456};
    Decoration ellipse = Make(DecorationKind::Ellipse, {{-4.5, -58.25}}, 0.6);
    ellipse.RadiusX = 3.0000000000000004;
    ellipse.RadiusY = 1e-7;
    ellipse.Filled = true;
    ellipse.FillColour = DecorationColour{false, kWhite};
    Decoration shape = Make(DecorationKind::Shape, {{0, -20}, {15, -11}, {15, 7}, {0, 16}}, 1.5);
    shape.Filled = true;
    shape.FillColour = DecorationColour{true, kBlack};
    // Filled is left at its default, so this shape has an outline only.
    Decoration outlineOnly = Make(DecorationKind::Shape, {{1, 1}, {2, 1}, {1, 2}}, 2);
    return {freehand, line, ellipse, shape, outlineOnly};
}

// Compares representations: == on doubles treats -0.0 and 0.0 as equal, so only this check proves
// the sign of zero survived.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(TileFileDecorations, EveryKindRoundTripsBitForBit) {
    TileDesign st = InitialDesign(17, 9);
    st.Decorations = Awkward();
    // An empty string means the design may be saved; the round trip below relies on that.
    ASSERT_EQ(CheckSavable(st, DesignSection{}), "");
    const TileResult r = ParseTile(FormatTile(st, DesignSection{}));
    ASSERT_TRUE(r.tile) << r.error;
    ASSERT_EQ(r.tile->Decorations.size(), st.Decorations.size());
    for (std::size_t k = 0; k < st.Decorations.size(); ++k) {
        SCOPED_TRACE(k);
        const Decoration& a = st.Decorations[k];
        const Decoration& b = r.tile->Decorations[k];
        EXPECT_EQ(a, b);
        ASSERT_EQ(a.Points.size(), b.Points.size());
        for (std::size_t i = 0; i < a.Points.size(); ++i) {
            EXPECT_TRUE(SameBits(a.Points[i].x, b.Points[i].x)) << i;
            EXPECT_TRUE(SameBits(a.Points[i].y, b.Points[i].y)) << i;
        }
        EXPECT_TRUE(SameBits(a.RadiusX, b.RadiusX));
        EXPECT_TRUE(SameBits(a.RadiusY, b.RadiusY));
        EXPECT_TRUE(SameBits(a.LineWidth, b.LineWidth));
    }
    // Applied, the design has them; saved again, the text is the same.
    TileDesign loaded = InitialDesign(1, 9);
    ApplyTileData(loaded, *r.tile);
    EXPECT_EQ(loaded.Decorations, st.Decorations);
    EXPECT_EQ(FormatTile(loaded, *r.tile->Design), FormatTile(st, DesignSection{}));
}

// FormatTile without a section is a prefix of the text with one, so cutting it off leaves the
// design section alone.
TEST(TileFileDecorations, EachIsOneAsciiLineAfterTheOtherItems) {
    TileDesign st = InitialDesign(1, 7);
    Decoration eye = Make(DecorationKind::Ellipse, {{-4.5, -58}}, 0.5);
    eye.RadiusX = 3;
    eye.RadiusY = 3.5;
    eye.Filled = true;
    eye.FillColour = DecorationColour{false, 0x00FFFFFF};
    Decoration fin = Make(DecorationKind::Freehand, {{0, 10}, {6, 24.5}}, 1.25);
    fin.LineColour = DecorationColour{true, kBlack};
    Decoration patch = Make(DecorationKind::Shape, {{1, 2}, {3, 4}, {5, 0}}, 0);
    patch.Filled = true;
    patch.FillColour = DecorationColour{false, 0x002040C0};  // 0x00BBGGRR
    st.Decorations = {eye, fin, patch};
    const std::string section = FormatTile(st, DesignSection{}).substr(FormatTile(st).size());
    // The expected text shows the encoding. The colour 0x002040C0 is written as C04020, with the
    // low byte first. The fixed black line colour is "dunkler", no fill is "keine", the eye's
    // default line colour is 000000, and whole numbers drop their decimals.
    EXPECT_EQ(section,
              "Gestaltung\r\nFarbe1=FFF000\r\nFarbe2=9090FF\r\nFarbe3=A0FFA0\r\nFarbe4=00FF00\r\nFaerbung=1\r\n"
              "Darstellungsgroesse=5\r\nHilfspunkte=1\r\nAnfangsmasche=1\r\n"
              "Verzierung=Ellipse 0.5 000000 FFFFFF -4.5 -58 3 3.5\r\n"
              "Verzierung=Freihand 1.25 dunkler keine 0 10 6 24.5\r\n"
              "Verzierung=Flaeche 0 000000 C04020 1 2 3 4 5 0\r\n"
              "Ende\r\n");
    // Every byte of the section must be below 128, so it is plain ASCII.
    for (const char c : section) EXPECT_LT(static_cast<unsigned char>(c), 128u);
}

TEST(TileFileDecorations, FilesWithoutDecorationsReadAsBefore) {
    const TileDesign st = InitialDesign(5, 9);
    // Both the plain file and the file with a default design section must read with an empty
    // decoration list.
    for (const std::string& text : {FormatTile(st), FormatTile(st, DesignSection{})}) {
        const TileResult r = ParseTile(text);
        ASSERT_TRUE(r.tile) << r.error;
        EXPECT_TRUE(r.tile->Decorations.empty());
        // Applying such a file leaves no decorations of the tile before.
        TileDesign before = InitialDesign(5, 9);
        before.Decorations = Awkward();
        // Applying a tile without decorations clears the ones the design had before.
        ApplyTileData(before, *r.tile);
        EXPECT_TRUE(before.Decorations.empty());
    }
}

// The text of a file with the given decoration items; the first of them is
// on line kFirstItemLine.
std::string WithItems(const std::vector<std::string>& items) {
    std::string text = FormatTile(InitialDesign(1, 7), DesignSection{});
    std::string lines;
    for (const std::string& item : items) lines += item + "\r\n";
    // rfind picks the final end line, so the items land just before it even if "Ende" appears
    // earlier in the text.
    text.insert(text.rfind("Ende\r\n"), lines);
    return text;
}

// The line of the first inserted item: the one of the end line without them.
const int kFirstItemLine = [] {
    const std::string text = FormatTile(InitialDesign(1, 7), DesignSection{});
    int line = 1;
    for (std::size_t k = 0; k < text.rfind("Ende\r\n"); ++k) line += text[k] == '\n';
    return line;
}();

// The cases cover an unknown kind, missing fields, an odd count of coordinates and the point
// counts per kind. They also cover ellipse half axes that are zero or negative, widths of -1 and
// 5000, non-numbers, 2e7 out of range, unknown colour words and fills on kinds that cannot be
// filled.
TEST(TileFileDecorations, BrokenLinesRefuseTheWholeFileNamingTheLine) {
    struct Case {
        const char* item;
        const char* expected;  // part of the message
    };
    const Case cases[] = {
        {"Verzierung=Kreis 1 000000 keine 0 0 1 1", "unbekannte Art „Kreis“"},
        {"Verzierung=", "unvollständig"},
        {"Verzierung=Linie 1 000000", "unvollständig"},
        {"Verzierung=Linie 1 000000 keine 0 0 1", "ungerade Anzahl"},
        {"Verzierung=Linie 1 000000 keine 0 0 1 1 2 2", "genau 2 Punkte"},
        {"Verzierung=Linie 1 000000 keine 0 0", "genau 2 Punkte"},
        {"Verzierung=Freihand 1 000000 keine 0 0", "mindestens 2 Punkte"},
        {"Verzierung=Flaeche 1 000000 keine 0 0 1 1", "mindestens 3 Punkte"},
        {"Verzierung=Ellipse 1 000000 keine 0 0 1", "genau 4 Zahlen"},
        {"Verzierung=Ellipse 1 000000 keine 0 0 -1 1", "Halbachsen"},
        {"Verzierung=Ellipse 1 000000 keine 0 0 0 1", "Halbachsen"},
        {"Verzierung=Linie -1 000000 keine 0 0 1 1", "Linienbreite"},
        {"Verzierung=Linie 5000 000000 keine 0 0 1 1", "Linienbreite"},
        {"Verzierung=Linie 1 000000 keine 0 0 1 nan", "keine gültige Zahl"},
        {"Verzierung=Linie 1 000000 keine 0 0 1 1e999", "keine gültige Zahl"},
        {"Verzierung=Linie 1 000000 keine 0 0 1 1,5", "keine gültige Zahl"},
        {"Verzierung=Linie 1 000000 keine 0 0 1 2e7", "außerhalb"},
        {"Verzierung=Linie 1 schwarz keine 0 0 1 1", "Linienfarbe „schwarz“"},
        {"Verzierung=Flaeche 1 000000 voll 0 0 1 1 0 1", "Füllung „voll“"},
        {"Verzierung=Linie 1 000000 FFFFFF 0 0 1 1", "kann nicht gefüllt sein"},
        {"Verzierung=Freihand 1 000000 dunkler 0 0 1 1", "kann nicht gefüllt sein"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The broken line after a sound decoration: the second item's line.
        const TileResult r = ParseTile(WithItems({"Verzierung=Linie 1 000000 keine 0 0 1 1", c.item}));
        // One broken line rejects the whole file; no tile is returned.
        EXPECT_FALSE(r.tile);
        EXPECT_NE(r.error.find("Zeile " + std::to_string(kFirstItemLine + 1) + ": "), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    }
    // The sound line alone reads, so the line numbers above are the items'.
    const TileResult sound = ParseTile(WithItems({"Verzierung=Linie 1 000000 keine 0 0 1 1"}));
    ASSERT_TRUE(sound.tile) << sound.error;
    EXPECT_EQ(sound.tile->Decorations.size(), 1u);
}

TEST(TileFileDecorations, TooManyDecorationsOrPointsAreRefused) {
    const std::string line = "Verzierung=Linie 1 000000 keine 0 0 1 1";
    {
        // Exactly kMaxDecorations items are accepted. One more is refused on the last item's line,
        // kFirstItemLine + kMaxDecorations.
        const TileResult r = ParseTile(WithItems(std::vector<std::string>(kMaxDecorations, line)));
        ASSERT_TRUE(r.tile) << r.error;
        EXPECT_EQ(r.tile->Decorations.size(), kMaxDecorations);
    }
    {
        const TileResult r = ParseTile(WithItems(std::vector<std::string>(kMaxDecorations + 1, line)));
        EXPECT_FALSE(r.tile);
        EXPECT_NE(r.error.find("Zeile " + std::to_string(kFirstItemLine + static_cast<int>(kMaxDecorations))),
                  std::string::npos)
            << r.error;
    }
    // Points: two strokes that fit alone but not together.
    std::string stroke = "Verzierung=Freihand 1 000000 keine";
    // Each " 1 2" adds one point, so a stroke has kMaxDecorationPoints / 2 + 1 points. One stroke
    // fits, but two exceed the total: with a limit of 1000, 501 + 501 = 1002. The error falls on
    // the second stroke's line.
    for (std::size_t k = 0; k < kMaxDecorationPoints / 2 + 1; ++k) stroke += " 1 2";
    EXPECT_TRUE(ParseTile(WithItems({stroke})).tile);
    const TileResult r = ParseTile(WithItems({stroke, stroke}));
    EXPECT_FALSE(r.tile);
    EXPECT_NE(r.error.find("Zeile " + std::to_string(kFirstItemLine + 1) + ": "), std::string::npos) << r.error;
}

// Saving checks the same rules as reading. Each bad decoration comes second, after a valid line,
// so the message must name "Verzierung 2".
TEST(TileFileDecorations, SavingRefusesDecorationsThatWouldNotReadBack) {
    struct Case {
        const char* what;
        Decoration decoration;
    };
    Decoration filledLine = Make(DecorationKind::Line, {{0, 0}, {1, 1}});
    filledLine.Filled = true;
    Decoration flatEllipse = Make(DecorationKind::Ellipse, {{0, 0}});
    flatEllipse.RadiusX = 1;
    Decoration badColour = Make(DecorationKind::Line, {{0, 0}, {1, 1}});
    // The value sets a bit above the 24 RGB bits.
    badColour.LineColour.Fixed = 0x01000000;
    const Case cases[] = {
        {"not finite", Make(DecorationKind::Line, {{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 1}})},
        {"far away", Make(DecorationKind::Line, {{0, 0}, {1e7, 1}})},
        {"three-point line", Make(DecorationKind::Line, {{0, 0}, {1, 1}, {2, 2}})},
        {"one-point stroke", Make(DecorationKind::Freehand, {{0, 0}})},
        {"two-point shape", Make(DecorationKind::Shape, {{0, 0}, {1, 1}})},
        {"negative width", Make(DecorationKind::Line, {{0, 0}, {1, 1}}, -1)},
        {"filled line", filledLine},
        {"ellipse without height", flatEllipse},
        {"colour beyond RGB", badColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TileDesign st = InitialDesign(1, 7);
        st.Decorations = {Make(DecorationKind::Line, {{0, 0}, {1, 1}}), c.decoration};
        const std::string why = CheckSavable(st, DesignSection{});
        EXPECT_NE(why.find("Verzierung 2 "), std::string::npos) << why;
        // The save must fail with a message as well.
        EXPECT_NE(SaveTileFile("/nonexistent-dir/never.tlr", st, DesignSection{}), "");
    }
    TileDesign many = InitialDesign(1, 7);
    // One decoration over the reading limit is also refused on saving.
    many.Decorations.assign(kMaxDecorations + 1, Make(DecorationKind::Line, {{0, 0}, {1, 1}}));
    EXPECT_NE(CheckSavable(many, DesignSection{}), "");
}

}  // namespace
}  // namespace tilora
