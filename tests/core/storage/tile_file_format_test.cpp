// The tile file's text: number forms, the reader's tolerance, refused input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "model/catalogue.hpp"
#include "storage/tile_file.hpp"
#include "support/coverage.hpp"

namespace tilora {
namespace {

// acos(-1) gives the double nearest to pi, which is used for the sine case below.
const double kPi = std::acos(-1.0);

struct RealCase {
    double value;
    const char* text;
};

// The rules are: 15 significant digits, rounded, with trailing zeros dropped. E form is used below
// 1e-4 (0.0001 is plain, 0.00001 is "1E-5") and from 1e15 up. The exponent has no plus sign and no
// leading zeros. -0.0 is written "0". So 0.1 + 0.2, which is just above 0.3, becomes "0.3", and
// 999999999999999.9 rounds to 10^15 and so takes E form.
TEST(TileFileNumbers, RealsTake15SignificantDigitsInTheShortestForm) {
    const RealCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {-50.0, "-50"},
        {12.5, "12.5"},
        {-0.5, "-0.5"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-0.00012345, "-0.00012345"},
        {100.0 * std::sin(kPi / 3.0) - 50.0, "36.6025403784439"},
        {1.4210854715202004e-14, "1.4210854715202E-14"},
        {-1.5e-7, "-1.5E-7"},
        {2e15, "2E15"},
        {1e14, "100000000000000"},
        {1e15 - 1.0, "999999999999999"},
        // rounds up to 10^15, which is written in E form
        {999999999999999.9, "1E15"},
        {0.1 + 0.2, "0.3"},
        {2.0 / 3.0, "0.666666666666667"},
        {-123456789012345678.0, "-1.23456789012346E17"},
        {1.5e300, "1.5E300"},
        {5e-324, "4.94065645841247E-324"},
        {DBL_MAX, "1.79769313486232E308"},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatReal(c.value), c.text);
    }
}

// The most negative int64 is written in full, with its sign.
TEST(TileFileNumbers, IntegersArePlainDecimals) {
    EXPECT_EQ(FormatInteger(0), "0");
    EXPECT_EQ(FormatInteger(-1), "-1");
    EXPECT_EQ(FormatInteger(39), "39");
    EXPECT_EQ(FormatInteger(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

// The outline points of a parsed tile against the state they were saved from:
// equal to 15 significant digits, and exactly equal whenever the 15-digit
// text reads back as the same double.
void ExpectSamePoints(const TileDesign& st, const TileData& tile) {
    // A tile with last index n has n + 1 points.
    ASSERT_EQ(tile.Points.size(), static_cast<std::size_t>(st.LastPointIndex) + 1);
    for (std::size_t i = 0; i < tile.Points.size(); ++i) {
        SCOPED_TRACE("Punkt " + std::to_string(i));
        const double saved[2] = {st.Outline[i].x, st.Outline[i].y};
        const double loaded[2] = {tile.Points[i].x, tile.Points[i].y};
        for (int k = 0; k < 2; ++k) {
            // The loaded value must give the same 15-digit text as the saved one. The values need
            // to be exactly equal only when that text parses back to the saved double. Values
            // needing more digits can differ in the last bits.
            const std::string text = FormatReal(saved[k]);
            EXPECT_EQ(FormatReal(loaded[k]), text);
            double back = 0;
            // from_chars always reads with a point, whatever the locale, so this check does not
            // depend on the locale.
            std::from_chars(text.data(), text.data() + text.size(), back);
            if (back == saved[k]) {
                EXPECT_EQ(loaded[k], saved[k]);
            }
        }
    }
}

// All 32 types are tested, each with two segment sizes. Every line ends in CR LF, and the line
// count is 3 header lines plus 2 per point. For type 1 with N = 7, the last index is 31, giving 3
// + 64 = 67 lines.
TEST(TileFileText, EveryTypeReadsBackAsSaved) {
    for (int type = 1; type <= 32; ++type) {
        for (int N : {7, 19}) {
            SCOPED_TRACE("Typ " + std::to_string(type) + ", N " + std::to_string(N));
            const TileDesign st = InitialDesign(type, N);
            const std::string text = FormatTile(st);
            // one number per line, every line ended by CR LF
            std::size_t lines = 0;
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\n') {
                    ++lines;
                    EXPECT_TRUE(i > 0 && text[i - 1] == '\r');
                }
            }
            EXPECT_EQ(lines, 3 + 2 * (static_cast<std::size_t>(st.LastPointIndex) + 1));
            EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

            const TileResult r = ParseTile(text);
            ASSERT_TRUE(r.tile) << r.error;
            EXPECT_EQ(r.tile->TileType, type);
            EXPECT_EQ(r.tile->PointsPerSegment, N);
            EXPECT_EQ(r.tile->LastPointIndex, st.LastPointIndex);
            ExpectSamePoints(st, *r.tile);
        }
    }
}

TEST(TileFileText, DraggedPointsComeBackTo15Digits) {
    TileDesign st = InitialDesign(3, 9);
    // values as a drag leaves them: many digits, some not representable in 15
    for (int i = 1; i <= st.LastPointIndex; ++i) {
        // Values of sin(...) * 173 / 3 usually need more than 15 digits, so they take the inexact
        // branch of ExpectSamePoints.
        st.Outline[i].x = std::sin(i * 1.7) * 173.0 / 3.0;
        // Every fifth point gets a y of about 1.43e16, which is above 10^15 and so written in E
        // form. The cos term alone gives values near 1e-6, also in E form.
        st.Outline[i].y = std::cos(i * 0.3) * 1e-6 + (i % 5 == 0 ? 1e17 / 7.0 : 0.0);
    }
    const TileResult r = ParseTile(FormatTile(st));
    ASSERT_TRUE(r.tile) << r.error;
    ExpectSamePoints(st, *r.tile);
}

TEST(TileFileText, SquareOfType1BeginsAsDocumented) {
    const TileDesign st = InitialDesign(1, 7);
    const std::string text = FormatTile(st);
    // rfind at position 0 returning 0 means the text starts with this prefix. Point 0 is (-50,
    // 50), and the next points step x by 12.5.
    EXPECT_EQ(text.rfind("1\r\n7\r\n31\r\n-50\r\n50\r\n-37.5\r\n50\r\n-25\r\n50\r\n", 0), 0u)
        << text.substr(0, 60);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 67);
}

struct TolerantCase {
    const char* what;
    std::string text;
    // These are the expected type, points per segment and last point index after parsing.
    std::int32_t type, N, n;
    std::vector<Point> points;
};

// Each line is read for its leading number, and text after a blank or tab is ignored: "5 abc"
// gives 5 and "2\t3" gives 2. The refused case "50abc" shows that the separator is required. Code
// 26 ends the file. Values too small to represent read as 0, while values too large are refused.
// An integer may have 32 characters and a real 64 ("0." plus 62 digits). Points per segment takes
// -3, so only its int32 range is checked.
TEST(TileFileReader, IsTolerantAboutLayout) {
    const std::vector<Point> p12 = {{1, 2}};
    const TolerantCase cases[] = {
        {"CR LF", "1\r\n7\r\n0\r\n1\r\n2\r\n", 1, 7, 0, p12},
        {"no line end at the end", "1\r\n7\r\n0\r\n1\r\n2", 1, 7, 0, p12},
        {"blanks, tabs and empty lines", "\r\n  1\r\n\r\n\t7 \r\n0\r\n\r\n\r\n   1\r\n \t 2\r\n\r\n",
         1, 7, 0, p12},
        {"text after a number", "5 abc\r\n9 Punkte\r\n0 0 0\r\n1 x\r\n2\t3\r\n", 5, 9, 0, p12},
        {"bare LF", "1\n7\n0\n1\n2\n", 1, 7, 0, p12},
        {"bare CR", "1\r7\r0\r1\r2", 1, 7, 0, p12},
        {"mixed line ends", "1\n7\r\n0\r1\n\n2\r\n", 1, 7, 0, p12},
        {"code 26 ends the file", "1\r\n7\r\n0\r\n1\r\n2\r\n\x1a" "abc\r\n", 1, 7, 0, p12},
        {"anything after the last point", "1\r\n7\r\n0\r\n1\r\n2\r\n3\r\nEnde\r\n", 1, 7, 0, p12},
        {"signs and exponents", "+32\r\n-3\r\n1\r\n1.5E2\r\n-2e-3\r\n+4\r\n1e+2\r\n", 32, -3, 1,
         {{150, -0.002}, {4, 100}}},
        {"point without digits on one side", "2\r\n19\r\n0\r\n5.\r\n-.25\r\n", 2, 19, 0, {{5, -0.25}}},
        {"far too small reads as zero", "2\r\n19\r\n0\r\n1e-400\r\n-0.5e-999999999999\r\n", 2, 19,
         0, {{0, 0}}},
        {"longest numbers: 32 characters for an integer, 64 for a real",
         std::string(31, '0') + "7\r\n9\r\n0\r\n0." + std::string(62, '5') + "\r\n1\r\n", 7, 9, 0,
         {{0.5555555555555556, 1}}},
        {"leading zeros", "007\r\n0009\r\n000\r\n0001.50\r\n-00\r\n", 7, 9, 0, {{1.5, 0}}},
    };
    for (const TolerantCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TileResult r = ParseTile(c.text);
        ASSERT_TRUE(r.tile) << r.error;
        EXPECT_TRUE(r.error.empty());
        EXPECT_EQ(r.tile->TileType, c.type);
        EXPECT_EQ(r.tile->PointsPerSegment, c.N);
        EXPECT_EQ(r.tile->LastPointIndex, c.n);
        ASSERT_EQ(r.tile->Points.size(), static_cast<std::size_t>(c.n) + 1);
        if (!c.points.empty()) {
            EXPECT_EQ(r.tile->Points, c.points);
        }
    }
}

TEST(TileFileReader, LargestIndexKeepsEveryPointInOrder) {
    // 250 is the largest allowed last index, so 251 points follow. Each y of -i - 0.5 differs from
    // every x, which shows any swap or shift.
    std::string text = "1\r\n7\r\n250\r\n";
    for (int i = 0; i < 251; ++i) text += std::to_string(i) + "\r\n-" + std::to_string(i) + ".5\r\n";
    const TileResult r = ParseTile(text);
    ASSERT_TRUE(r.tile) << r.error;
    for (int i = 0; i < 251; ++i) EXPECT_EQ(r.tile->Points[i], (Point{double(i), -i - 0.5}));
}

struct RefusedCase {
    std::string text;
    std::string message;  // expected part of the message
};

TEST(TileFileReader, RefusesFaultyInputNamingTheLine) {
    const std::string head = "1\r\n7\r\n0\r\n";  // lines 1..3, one point follows
    const RefusedCase cases[] = {
        {"", "Die Datei ist leer."},
        {" \r\n\r\n\t\r\n", "Die Datei ist leer."},
        {"\x1a" "1\r\n7\r\n", "Die Datei ist leer."},
        // ends too early: the classic reader took the missing numbers as 0
        {"1\r\n7\r\n", "Die Datei endet zu früh: nach Zeile 2 fehlt der letzte Punktindex."},
        {"1\r\n7\r\n31\r\n", "Die Datei endet zu früh: nach Zeile 3 fehlt die x-Koordinate von Punkt 0."},
        {"1\r\n7\r\n1\r\n1\r\n2\r\n3\r\n\r\n",
         "Die Datei endet zu früh: nach Zeile 6 fehlt die y-Koordinate von Punkt 1."},
        {head + "1\x1a\r\n2\r\n", "Die Datei endet zu früh: nach Zeile 4 fehlt die y-Koordinate von Punkt 0."},
        // not numbers
        {"1\r\n7\r\n1\r\n1\r\n2\r\n3\r\n12,5\r\n", "Zeile 7: „12,5“ ist keine gültige Zahl."},
        {head + "1,5\r\n2\r\n", "Zeile 4: „1,5“ ist keine gültige Zahl."},
        {head + "50abc\r\n2\r\n", "Zeile 4: „50abc“ ist keine gültige Zahl."},
        {head + "1\r\ninf\r\n", "Zeile 5: „inf“ ist keine gültige Zahl."},
        {head + "nan\r\n2\r\n", "Zeile 4: „nan“ ist keine gültige Zahl."},
        {head + "1\r\n1e\r\n", "Zeile 5: „1e“ ist keine gültige Zahl."},
        {head + "1\r\ne5\r\n", "Zeile 5: „e5“ ist keine gültige Zahl."},
        {head + ".\r\n2\r\n", "Zeile 4: „.“ ist keine gültige Zahl."},
        {head + "-\r\n2\r\n", "Zeile 4: „-“ ist keine gültige Zahl."},
        {head + "1.2.3\r\n2\r\n", "Zeile 4: „1.2.3“ ist keine gültige Zahl."},
        {head + "0x10\r\n2\r\n", "Zeile 4: „0x10“ ist keine gültige Zahl."},
        {head + "1\r\n--2\r\n", "Zeile 5: „--2“ ist keine gültige Zahl."},
        {"1\r\n7.5\r\n0\r\n", "Zeile 2: „7.5“ ist keine gültige ganze Zahl."},
        {"1e1\r\n7\r\n0\r\n", "Zeile 1: „1e1“ ist keine gültige ganze Zahl."},
        {"\r\n\r\nTyp\r\n", "Zeile 3: „Typ“ ist keine gültige ganze Zahl."},
        {"1\n\n7\n0\n1\n\nx\n", "Zeile 7: „x“ ist keine gültige Zahl."},
        {"1\r7\r0\r1\ry\r", "Zeile 5: „y“ ist keine gültige Zahl."},
        // longer than a number can be (64 characters for a real, 32 for an integer)
        {head + "0." + std::string(63, '1') + "\r\n2\r\n",
         "Zeile 4: „0." + std::string(38, '1') + "…“ ist keine gültige Zahl."},
        {"1\r\n" + std::string(32, '0') + "7\r\n0\r\n",
         "Zeile 2: „" + std::string(32, '0') + "7“ ist keine gültige ganze Zahl."},
        // out of range
        {"0\r\n7\r\n0\r\n", "Zeile 1: Der Kacheltyp „0“ liegt nicht im Bereich 1 bis 32."},
        {"33\r\n7\r\n0\r\n", "Zeile 1: Der Kacheltyp „33“ liegt nicht im Bereich 1 bis 32."},
        {"-1\r\n7\r\n0\r\n", "Zeile 1: Der Kacheltyp „-1“ liegt nicht im Bereich 1 bis 32."},
        {"99999999999999999999\r\n7\r\n0\r\n", "Zeile 1: Der Kacheltyp „99999999999999999999“ liegt nicht im Bereich 1 bis 32."},
        {"1\r\n3000000000\r\n0\r\n", "Zeile 2: Die Punktzahl je Segment „3000000000“ liegt außerhalb des Zahlenbereichs."},
        {"1\r\n7\r\n251\r\n", "Zeile 3: Der letzte Punktindex „251“ liegt nicht im Bereich 0 bis 250."},
        {"1\r\n7\r\n-1\r\n", "Zeile 3: Der letzte Punktindex „-1“ liegt nicht im Bereich 0 bis 250."},
        {"1\r\n7\r\n-39\r\n", "Zeile 3: Der letzte Punktindex „-39“ liegt nicht im Bereich 0 bis 250."},
        {head + "1e400\r\n2\r\n", "Zeile 4: „1e400“ liegt außerhalb des darstellbaren Zahlenbereichs."},
        {head + "1\r\n-0.0002e312\r\n", "Zeile 5: „-0.0002e312“ liegt außerhalb des darstellbaren Zahlenbereichs."},
        {head + "1\r\n1.79769313486232E308\r\n", "Zeile 5: „1.79769313486232E308“ liegt außerhalb"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        const TileResult r = ParseTile(c.text);
        EXPECT_FALSE(r.tile);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }
}

TEST(TileFileReader, MessagesShowOnlyPrintableText) {
    // Bytes that are not printable or not valid UTF-8 are shown as "?": 0xFF, 0x7F, and a 0xC3 not
    // followed by a continuation byte. A byte outside that, such as "1" or "(", is kept.
    const TileResult r = ParseTile("1\r\n7\r\n0\r\n\xff\x7f" "1\xc3\x28\r\n2\r\n");
    ASSERT_FALSE(r.tile);
    EXPECT_EQ(r.error, "Zeile 4: „??1?(“ ist keine gültige Zahl.");
    // A valid two-byte UTF-8 letter is shown unchanged.
    const TileResult umlaut = ParseTile("1\r\n7\r\n0\r\nä\r\n2\r\n");
    EXPECT_EQ(umlaut.error, "Zeile 4: „ä“ ist keine gültige Zahl.");
}

// A decimal comma for C++ streams, to show that nothing depends on it.
struct CommaPunct : std::numpunct<char> {
    // This locale uses a decimal comma and groups thousands in threes with dots. A stream-based
    // writer under it would give "12,5" and "1.234.567".
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // setlocale returns a pointer that later calls may overwrite, so the name is copied into a
        // string before any locale is changed.
        saved_ = std::setlocale(LC_ALL, nullptr);
        savedGlobal_ = std::locale();
        std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
        // The C library's locale as well, where a comma locale is installed.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
            if (std::setlocale(LC_ALL, name)) {
                cLocale_ = name;
                break;
            }
        }
    }
    void TearDown() override {
        // Both locales are restored so that later tests run under the locales they started with.
        std::locale::global(savedGlobal_);
        std::setlocale(LC_ALL, saved_.c_str());
    }
    std::string saved_;
    std::locale savedGlobal_;
    std::string cLocale_;
};

TEST_F(CommaLocale, WritingAndReadingStillUsePoints) {
    {
        std::ostringstream probe;
        probe << 12.5;
        // This assert ensures the C++ locale is really in effect, so the checks below cannot pass
        // merely because the locale had no effect.
        ASSERT_EQ(probe.str(), "12,5");  // the locale is really in force
    }
    if (!cLocale_.empty()) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 12.5);
        EXPECT_STREQ(buf, "12,5") << cLocale_;
    }
    EXPECT_EQ(FormatReal(12.5), "12.5");
    EXPECT_EQ(FormatReal(-1.4210854715202004e-14), "-1.4210854715202E-14");
    EXPECT_EQ(FormatInteger(1234567), "1234567");

    const TileDesign st = InitialDesign(3, 9);
    const std::string text = FormatTile(st);
    EXPECT_EQ(text.find(','), std::string::npos);
    const TileResult r = ParseTile(text);
    ASSERT_TRUE(r.tile) << r.error;
    EXPECT_EQ(r.tile->TileType, 3);
    // Type 3 with N = 9 has last index 39.
    EXPECT_EQ(r.tile->LastPointIndex, 39);
    ExpectSamePoints(st, *r.tile);
    // Even with a comma locale in force, a decimal comma in a file is refused.
    EXPECT_FALSE(ParseTile("1\r\n7\r\n0\r\n12,5\r\n1\r\n").tile);
}

}  // namespace
}  // namespace tilora
