// The design section of the tile file: round trip of every field, classic
// files and classic readers, broken and cut sections.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "storage/tile_file.hpp"
#include "support/coverage.hpp"

namespace tilora {
namespace {

// Returns a default DesignSection with one field changed by the given function. The case tables
// pass lambdas without captures, which convert to the plain function pointer this takes.
DesignSection Changed(void (*change)(DesignSection&)) {
    DesignSection d;
    change(d);
    return d;
}

// Each case differs from the defaults in exactly one field. A field that the writer drops, or that
// the reader puts in the wrong place, fails under that case's name instead of being hidden by the
// other fields.
TEST(TileFileDesign, EveryFieldRoundTrips) {
    struct Case {
        const char* what;
        DesignSection design;
    };
    const Case cases[] = {
        {"defaults", DesignSection{}},
        {"colour 1", Changed([](DesignSection& d) { d.TileColors[0] = 0x00000000; })},
        {"colour 2", Changed([](DesignSection& d) { d.TileColors[1] = 0x00FFFFFF; })},
        {"colour 3", Changed([](DesignSection& d) { d.TileColors[2] = 0x00123456; })},
        {"colour 4", Changed([](DesignSection& d) { d.TileColors[3] = 0x00A0B0C0; })},
        {"no colouring", Changed([](DesignSection& d) { d.Colouring = 0; })},
        {"single colours", Changed([](DesignSection& d) { d.Colouring = 2; })},
        {"smallest display", Changed([](DesignSection& d) { d.DisplaySize = 3; })},
        {"largest display", Changed([](DesignSection& d) { d.DisplaySize = 12; })},
        {"no handles", Changed([](DesignSection& d) { d.ShowHandles = false; })},
        {"no base outline", Changed([](DesignSection& d) { d.ShowBaseOutline = false; })},
    };
    // The type (28) and last point index are checked along with the design, to show that a section
    // written after the points leaves the classic part readable as before.
    const TileDesign st = InitialDesign(28, 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TileResult r = ParseTile(FormatTile(st, c.design));
        ASSERT_TRUE(r.tile) << r.error;
        ASSERT_TRUE(r.tile->Design);
        EXPECT_EQ(*r.tile->Design, c.design);
        EXPECT_EQ(r.tile->TileType, 28);
        EXPECT_EQ(r.tile->LastPointIndex, st.LastPointIndex);
    }
}

// The expected text is the classic text unchanged, followed by the section. Each colour is written
// starting from its lowest byte: 0x000000FF becomes "FF0000" and 0x00102030 becomes "302010". The
// fields not set here appear with their default values, and ShowHandles = false is written as
// Hilfspunkte=0.
TEST(TileFileDesign, SectionFollowsTheClassicText) {
    const TileDesign st = InitialDesign(1, 7);
    DesignSection d;
    d.TileColors = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00102030};
    d.Colouring = 2;
    d.DisplaySize = 7;
    d.ShowHandles = false;
    const std::string text = FormatTile(st, d);
    EXPECT_EQ(text, FormatTile(st) +
                        "Gestaltung\r\nFarbe1=FF0000\r\nFarbe2=00FF00\r\nFarbe3=0000FF\r\nFarbe4=302010\r\n"
                        "Faerbung=2\r\nDarstellungsgroesse=7\r\nHilfspunkte=0\r\nAnfangsmasche=1\r\nEnde\r\n");
}

// A bare classic file, one with trailing empty lines, and one with only "Ende" after the points
// all load with an empty Design. None of the three starts a section.
TEST(TileFileDesign, ClassicFilesLoadWithoutADesign) {
    const TileDesign st = InitialDesign(3, 9);
    for (const std::string& text : {FormatTile(st), FormatTile(st) + "\r\n\r\n", FormatTile(st) + "Ende\r\n"}) {
        const TileResult r = ParseTile(text);
        ASSERT_TRUE(r.tile) << r.error;
        EXPECT_FALSE(r.tile->Design);
    }
}

// A reader of the classic form: the three integers, then x and y of points
// 0..n, one number per line; it stops after the last point.
struct ClassicTile {
    // These are the three header integers: the type, the points per segment and the last point
    // index. The numbers vector gets 2 * (last + 1) values.
    long type = 0, perSegment = 0, last = -1;
    std::vector<double> numbers;
};

// Splits only on CR LF and reads each line with strtod, which yields 0 for a line it cannot read.
// It reads exactly 3 + 2 * (last + 1) lines and never looks further, so a section after the points
// is invisible to it.
ClassicTile ReadClassic(const std::string& text) {
    ClassicTile t;
    std::size_t pos = 0;
    const auto next = [&]() {
        const std::size_t end = text.find("\r\n", pos);
        const std::string line = text.substr(pos, end - pos);
        // Skips the two characters of CR LF. After the last line end, pos stays at the end, so any
        // further call reads an empty line, which gives 0.
        pos = end == std::string::npos ? text.size() : end + 2;
        return std::strtod(line.c_str(), nullptr);
    };
    t.type = static_cast<long>(next());
    t.perSegment = static_cast<long>(next());
    t.last = static_cast<long>(next());
    // For last = 31 this reads 64 numbers, x and y alternating from point 0 on.
    for (long i = 0; i < 2 * (t.last + 1); ++i) t.numbers.push_back(next());
    return t;
}

// Types from both ends of the range and one in between are used, with a non-default design. The
// numbers must equal those read from the same tile saved without a section.
TEST(TileFileDesign, ClassicReaderStillReadsFilesWithTheSection) {
    DesignSection d;
    d.Colouring = 0;
    d.DisplaySize = 12;
    for (int type : {1, 17, 32}) {
        SCOPED_TRACE(type);
        const TileDesign st = InitialDesign(type, 19);
        const ClassicTile classic = ReadClassic(FormatTile(st, d));
        EXPECT_EQ(classic.type, type);
        EXPECT_EQ(classic.perSegment, 19);
        EXPECT_EQ(classic.last, st.LastPointIndex);
        EXPECT_EQ(classic.numbers, ReadClassic(FormatTile(st)).numbers);
    }
}

TEST(TileFileDesign, BrokenSectionsAreRefusedNamingTheLine) {
    // Type 1 with a single point: the points end on line 5, the section
    // starts on line 6.
    const std::string head = "1\r\n7\r\n0\r\n0\r\n0\r\nGestaltung\r\n";
    const std::string colours = "Farbe1=FFF000\r\nFarbe2=9090FF\r\nFarbe3=A0FFA0\r\nFarbe4=00FF00\r\n";
    const std::string rest = "Faerbung=1\r\nDarstellungsgroesse=5\r\nHilfspunkte=1\r\nAnfangsmasche=1\r\n";
    // The complete text is accepted, so each refusal below comes from the one change in its case.
    ASSERT_TRUE(ParseTile(head + colours + rest + "Ende\r\n").tile);
    struct Case {
        std::string text;
        std::string error;
    };
    // A missing "Ende", or a missing required entry, is reported at the line where the text or the
    // section stops. A duplicate is named at its second occurrence. An unknown name is refused,
    // not skipped.
    const Case cases[] = {
        {head + colours + rest,
         "Die Datei endet nach Zeile 14 mitten im Gestaltungsteil: Die Schlusszeile „Ende“ fehlt, die Datei "
         "ist wohl abgeschnitten."},
        {head, "Die Datei endet nach Zeile 6 mitten im Gestaltungsteil: Die Schlusszeile „Ende“ fehlt, die "
               "Datei ist wohl abgeschnitten."},
        {"1\r\n7\r\n0\r\n0\r\n0\r\nGesta",
         "Die Datei endet in Zeile 6 mitten im Gestaltungsteil: Die Datei ist wohl abgeschnitten."},
        {head + colours + rest + "En",
         "Die Datei endet nach Zeile 15 mitten im Gestaltungsteil: Die Schlusszeile „Ende“ fehlt, die Datei "
         "ist wohl abgeschnitten."},
        {head + colours + "Faerbung\r\n" + rest + "Ende\r\n",
         "Zeile 11: „Faerbung“ ist keine Angabe der Form Name=Wert des Gestaltungsteils."},
        {head + colours + "Faerbung=3\r\n" + rest + "Ende\r\n",
         "Zeile 11: „3“ ist für Faerbung keine ganze Zahl von 0 bis 2."},
        {head + colours + "Faerbung=1\r\nDarstellungsgroesse=13\r\nHilfspunkte=1\r\nAnfangsmasche=1\r\nEnde\r\n",
         "Zeile 12: „13“ ist für Darstellungsgroesse keine ganze Zahl von 3 bis 12."},
        {head + colours + "Faerbung=1\r\nDarstellungsgroesse=5\r\nHilfspunkte=ja\r\nAnfangsmasche=1\r\nEnde\r\n",
         "Zeile 13: „ja“ ist für Hilfspunkte keine ganze Zahl von 0 bis 1."},
        {head + "Farbe1=FFF00\r\nEnde\r\n", "Zeile 7: „FFF00“ ist keine Farbe der Form RRGGBB (für Farbe1)."},
        {head + "Farbe1=GGGGGG\r\nEnde\r\n", "Zeile 7: „GGGGGG“ ist keine Farbe der Form RRGGBB (für Farbe1)."},
        {head + colours + "Farbe2=000000\r\nEnde\r\n", "Zeile 11: „Farbe2“ ist doppelt angegeben."},
        {head + colours + "Strich=1 2 3 4\r\n" + rest + "Ende\r\n",
         "Zeile 11: Unbekannte Angabe „Strich“ im Gestaltungsteil (die Datei stammt wohl von einer neueren "
         "Programmversion)."},
        {head + colours + "Faerbung=1\r\nEnde\r\n",
         "Zeile 12: Der Gestaltungsteil endet, ohne dass „Darstellungsgroesse“ angegeben ist."},
        {head + "Ende\r\n", "Zeile 7: Der Gestaltungsteil endet, ohne dass „Farbe1“ angegeben ist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TileResult r = ParseTile(c.text);
        EXPECT_FALSE(r.tile);
        EXPECT_EQ(r.error, c.error);
    }
}

// This mixes LF, CR LF and bare CR line ends. It also has empty lines, blanks around the header
// and around "=", lowercase hex, "+1", "05", and a final "Ende" with no line end. The values read
// equal the defaults except Hilfspunkte=0, so the colours and numbers given here are the default
// ones.
TEST(TileFileDesign, BlanksAndOtherLineEndsAreTolerated) {
    const std::string text =
        "1\n7\n0\n0\n0\n\n  Gestaltung  \nFarbe1 = fff000\r\n\tFarbe2=9090ff\rFarbe3=A0FFA0\n\nFarbe4=00FF00\n"
        "Faerbung=+1\nDarstellungsgroesse=05\nHilfspunkte=0\nAnfangsmasche=1\nEnde";
    const TileResult r = ParseTile(text);
    ASSERT_TRUE(r.tile) << r.error;
    ASSERT_TRUE(r.tile->Design);
    DesignSection expected;
    expected.ShowHandles = false;
    EXPECT_EQ(*r.tile->Design, expected);
}

// A file the program wrote, cut anywhere after its last point, is refused
// with a message that says where it ends (the cut "37.5" → "3" of a classic
// file cannot be told from a whole file; with the section it can).
TEST(TileFileDesign, FilesCutAnywhereInTheSectionAreRefused) {
    // A last y of 37.5 makes the classic text end in "37.5\r\n", which a cut can shorten to a
    // different number that still reads.
    TileDesign st = InitialDesign(1, 7);
    st.Outline[static_cast<std::size_t>(st.LastPointIndex)].y = 37.5;
    const std::string classic = FormatTile(st);
    const std::string full = FormatTile(st, DesignSection{});
    ASSERT_TRUE(ParseTile(full).tile);
    // Cutting "Ende\r\n" to "Ende\r" or "Ende" loses nothing.
    for (std::size_t length = classic.size() + 1; length + 2 < full.size(); ++length) {
        SCOPED_TRACE(full.substr(0, length));
        const TileResult r = ParseTile(full.substr(0, length));
        EXPECT_FALSE(r.tile);
        EXPECT_NE(r.error.find("Die Datei endet"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find("abgeschnitten"), std::string::npos) << r.error;
    }
    // Cut inside the last point's value: a classic file with a wrong value,
    // kept loading as classic files always did.
    const std::string cut = classic.substr(0, classic.size() - 5);  // "37.5\r\n" → "3"
    const TileResult r = ParseTile(cut);
    ASSERT_TRUE(r.tile) << r.error;
    EXPECT_EQ(r.tile->Points.back().y, 3.0);
}

// For each design, SaveTileFile returns the same text as CheckSavable, not an error about the
// path. This shows the design is checked before the file is touched. A colour with any bit above
// the low 24 (0x01000000) counts as not RGB.
TEST(TileFileDesign, UnsavableDesignsAreRefusedBeforeWriting) {
    const TileDesign st = InitialDesign(3, 9);
    struct Case {
        DesignSection design;
        std::string error;
    };
    const std::string prefix = "Die Kachel kann nicht gespeichert werden: ";
    const Case cases[] = {
        {Changed([](DesignSection& d) { d.TileColors[2] = 0x01000000; }), prefix + "Farbe 3 ist keine RGB-Farbe."},
        {Changed([](DesignSection& d) { d.Colouring = 3; }), prefix + "Die Färbung 3 ist unbekannt."},
        {Changed([](DesignSection& d) { d.DisplaySize = 2; }),
         prefix + "Die Darstellungsgröße 2 liegt nicht im Bereich 3 bis 12."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckSavable(st, c.design), c.error);
        EXPECT_EQ(SaveTileFile("/nonexistent/never.tlr", st, c.design), c.error);
    }
    // An empty string means the design can be saved.
    EXPECT_EQ(CheckSavable(st, DesignSection{}), "");
}

}  // namespace
}  // namespace tilora
