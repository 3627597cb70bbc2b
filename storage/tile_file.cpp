/*
 * Reads and writes tile files: a text of numbers, one per line, giving the tile type, the points
 * per segment, the last point index and then x and y of each outline point, optionally followed by
 * a design section of Name=Wert lines that ends in "Ende". LoadTileFile reads the file within a
 * size limit and hands the text to ParseTile. ParseTile walks it with NumberReader and checks each
 * number against its range, then ReadAfterPoints and ReadDesignSection read the design section,
 * with ParseDecoration reading each decoration. Saving runs the other way: CheckSavable refuses a
 * tile that would not read back, FormatTile and FormatDesignSection build the text with CR LF line
 * ends, and WriteFileAtomically replaces the file. Failures come back as German messages, and
 * loading and saving apply the same decoration rules through CheckDecoration.
 */
#include "storage/tile_file.hpp"

#include "storage/safe_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace tilora {
namespace {

// ---------------------------------------------------------------------------
// Texts for messages

std::string Quoted(std::string_view s, std::size_t maxBytes = std::string_view::npos) {
    // Wraps the text in German low and high quotation marks after DisplayableText has replaced
    // bytes that are not valid UTF-8 and cut it to maxBytes, so tokens from a damaged file can go
    // into a message.
    return "„" + DisplayableText(s, maxBytes) + "“";
}

// Messages about one place in the text start with this, e.g. "Zeile 7: "; NumberReader counts
// lines from 1.
std::string LinePrefix(int line) { return "Zeile " + std::to_string(line) + ": "; }

// ---------------------------------------------------------------------------
// Reading

constexpr std::size_t kMaxIntegerChars = 32;
// Together with kMaxIntegerChars, these cap the length of a token read as a number; a longer token
// is Invalid rather than TooLarge, so a 40-digit integer is reported as no valid number.
constexpr std::size_t kMaxRealChars = 64;
// At most this many bytes of a token are shown in a message.
constexpr std::size_t kShownTokenBytes = 40;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Walks the text number by number: skips everything of code 32 or less before
// a number, takes the run of characters above 32 as the number and then skips
// the rest of its line. A line ends at CR LF, a bare CR or a bare LF; the
// character of code 26 ends the text.
class NumberReader {
public:
    // The text is cut before the first character of code 26; without one, find returns npos and
    // substr keeps the whole text. The reader holds only a view, so the text must outlive it, and
    // it is copyable, which ReadDesignSection uses to look ahead.
    explicit NumberReader(std::string_view text) : text_(text.substr(0, text.find('\x1a'))) {}

    // The next number's text and line, or false at the end of the text.
    bool Next(std::string_view& token, int& line) {
        // Blank lines and leading blanks are skipped here; each line end passed counts a line, so
        // the line returned is the one the token stands on.
        while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= 32) {
            if (text_[pos_] == '\r' || text_[pos_] == '\n') {
                SkipLineEnd();
            } else {
                ++pos_;
            }
        }
        if (pos_ >= text_.size()) return false;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > 32) ++pos_;
        // A token is only the first run of non-blank characters; on the line "12 Kacheltyp" the
        // token is "12", and the loop below drops the rest of the line.
        token = text_.substr(start, pos_ - start);
        line = line_;
        lastLine_ = line_;
        while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
        // Consuming the line end here means the next Next or NextLine begins on the following
        // line, never on the rest of this one.
        if (pos_ < text_.size()) SkipLineEnd();
        return true;
    }

    // The next line that holds more than blanks, without leading and trailing
    // blanks, or false at the end of the text. Starts where the last number's
    // line ended.
    bool NextLine(std::string_view& content, int& line) {
        // Each pass takes one whole line; lines that are empty after trimming are passed over but
        // still count towards line_.
        while (pos_ < text_.size()) {
            std::size_t end = pos_;
            while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
            std::string_view s = text_.substr(pos_, end - pos_);
            while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
            while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
            line = line_;
            pos_ = end;
            // pos_ is already at the end when the last line has no line end, and SkipLineEnd is
            // only called on a CR or LF.
            if (pos_ < text_.size()) SkipLineEnd();
            if (!s.empty()) {
                content = s;
                lastLine_ = line;
                return true;
            }
        }
        return false;
    }

    // Line of the last number or line read (0 if none).
    int LastLine() const { return lastLine_; }

private:
    void SkipLineEnd() {
        if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
        ++line_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    // line_ is the line pos_ stands on; lastLine_ stays 0 until something is read, which ParseTile
    // takes as an empty file.
    int line_ = 1;
    int lastLine_ = 0;
};

// TooLarge is kept apart from Invalid so that callers can tell a well-formed but unrepresentable
// number from text that is no number at all.
enum class NumberStatus { Ok, Invalid, TooLarge };

struct IntegerValue {
    NumberStatus status = NumberStatus::Invalid;
    std::int64_t value = 0;
};

// An optional sign followed by decimal digits.
IntegerValue ReadInteger(std::string_view t) {
    // The sign and digits are checked by hand before from_chars runs: "+17" passes, while "1.0",
    // "-" and "" are Invalid; "99999999999999999999" is well formed but beyond int64, so
    // from_chars reports it as TooLarge.
    IntegerValue r;
    if (t.size() > kMaxIntegerChars) return r;
    std::string_view digits = t;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) return r;
    // from_chars takes a "-" but no "+".
    std::string_view body = t[0] == '+' ? t.substr(1) : t;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), r.value);
    if (ec == std::errc::result_out_of_range) {
        r.status = NumberStatus::TooLarge;
    } else if (ec == std::errc() && ptr == body.data() + body.size()) {
        r.status = NumberStatus::Ok;
    }
    return r;
}

struct RealValue {
    NumberStatus status = NumberStatus::Invalid;
    double value = 0.0;
};

// An optional sign, digits, optionally a point and digits, optionally "E" or
// "e" with an optional sign and digits. Values too small for a double read
// as zero; values too large for one are refused.
RealValue ReadReal(std::string_view t) {
    // The grammar is checked by hand so that texts from_chars would also take, such as "inf" or
    // "nan", are refused: they have no digits, so intDigits + fracDigits is 0.
    RealValue r;
    if (t.size() > kMaxRealChars) return r;
    std::size_t i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const std::size_t mantissaStart = i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++intDigits;
    std::size_t pointAt = std::string_view::npos;
    if (i < t.size() && t[i] == '.') {
        pointAt = i++;
        while (i < t.size() && IsDigit(t[i])) ++i, ++fracDigits;
    }
    if (intDigits + fracDigits == 0) return r;
    const std::size_t mantissaEnd = i;
    long long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) expNegative = t[i++] == '-';
        const std::size_t expStart = i;
        while (i < t.size() && IsDigit(t[i])) {
            // The exponent stops growing once it reaches 100000, which keeps it from overflowing
            // on a long run of digits while staying far beyond the range of a double, so the
            // decision below comes out the same.
            if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
            ++i;
        }
        if (i == expStart) return r;
        if (expNegative) exponent = -exponent;
    }
    if (i != t.size()) return r;

    // Only a leading "+" is dropped, since from_chars refuses it; t is not empty here because the
    // mantissa held at least one digit.
    std::string_view body = t[0] == '+' ? t.substr(1) : t;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), r.value,
                                           std::chars_format::general);
    // isfinite is checked as well, so that a result of infinity is refused like an out-of-range
    // one.
    if (ec == std::errc() && ptr == body.data() + body.size() && std::isfinite(r.value)) {
        r.status = NumberStatus::Ok;
        return r;
    }
    // Any other failure of from_chars leaves the value Invalid.
    if (ec != std::errc::result_out_of_range) return r;
    // Out of range: too large, or too small and so zero. The decimal power
    // of the first significant digit tells which.
    long long power = 0;
    bool found = false;
    std::size_t digitIndex = 0;  // position among the mantissa digits
    // digitIndex counts the mantissa digits before the first non-zero one, skipping the point, so
    // power is that digit's decimal place. In "0.00012e-400" four zeros give power 1 - 1 - 4 = -4,
    // plus the exponent -400 makes -404, so the value becomes zero; in "5e400" power 0 plus 400 is
    // not negative, so it is TooLarge.
    for (std::size_t k = mantissaStart; k < mantissaEnd; ++k) {
        if (k == pointAt) continue;
        if (t[k] != '0') {
            power = static_cast<long long>(intDigits) - 1 - static_cast<long long>(digitIndex);
            found = true;
            break;
        }
        ++digitIndex;
    }
    // A mantissa of only zeros leaves found false and gives zero. Zero keeps the sign of the text,
    // so "-1e-400" reads as -0.0.
    if (found && power + exponent >= 0) {
        r.status = NumberStatus::TooLarge;
    } else {
        r.status = NumberStatus::Ok;
        r.value = negative ? -0.0 : 0.0;
    }
    return r;
}

// Positions of the three header numbers among all numbers of the text; the point coordinates
// follow from index 3.
enum Field { kFieldType, kFieldPointsPerSegment, kFieldLastPointIndex };

// From index 3 on, numbers alternate x and y: index 8 gives k 5, the y-coordinate of point 2.
std::string FieldName(std::size_t index) {
    switch (index) {
        case kFieldType: return "der Kacheltyp";
        case kFieldPointsPerSegment: return "die Punktzahl je Segment";
        case kFieldLastPointIndex: return "der letzte Punktindex";
        default: break;
    }
    const std::size_t k = index - 3;
    return std::string(k % 2 == 0 ? "die x-Koordinate" : "die y-Koordinate") + " von Punkt " +
           std::to_string(k / 2);
}

// Shifts the first byte from lowercase to uppercase ASCII, which holds for the FieldName texts it
// is given, all starting with "d", giving e.g. "Der Kacheltyp".
std::string Capitalised(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// A TileResult carrying only the message, with everything else left default; LoadTileFile tells a
// refusal by !r.tile.
TileResult Refuse(std::string message) {
    TileResult r;
    r.error = std::move(message);
    return r;
}


// ---------------------------------------------------------------------------
// The design section
//
//   Gestaltung
//   Farbe1=FFF000            four colours as RRGGBB (hexadecimal)
//   Farbe2=9090FF
//   Farbe3=A0FFA0
//   Farbe4=00FF00
//   Faerbung=1               0 keine, 1 Farbabstufung, 2 Einzelfarben
//   Darstellungsgroesse=5    3..12
//   Hilfspunkte=1            0 or 1
//   Anfangsmasche=1          0 or 1
//   Verzierung=Ellipse 0.5 000000 FFFFFF 10 -20 4 3     any number, see FormatDecoration
//   Ende
//
// Each item is "Name=Wert" on a line of its own. Every item but the
// decorations must be there exactly once; an unknown name refuses the file
// (it was written by a later version that knows more than this one).

constexpr std::string_view kSectionStart = "Gestaltung";
// Section lines are compared after trimming blanks, so "  Ende " also ends the section.
constexpr std::string_view kSectionEnd = "Ende";
constexpr std::string_view kDecorationKey = "Verzierung";

// The order matches kDesignKeys, whose found index k is compared against these values, so both
// lists must change together; the colour keys must stay first because k <= kKeyColour4 picks them
// out.
enum DesignKey { kKeyColour1, kKeyColour2, kKeyColour3, kKeyColour4, kKeyColouring, kKeyDisplaySize,
                 kKeyHandles, kKeyBaseOutline, kDesignKeyCount };

constexpr std::array<std::string_view, kDesignKeyCount> kDesignKeys = {
    "Farbe1", "Farbe2", "Farbe3", "Farbe4", "Faerbung", "Darstellungsgroesse", "Hilfspunkte",
    "Anfangsmasche"};

// Blanks are all bytes of code 32 or less, as in NumberReader.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
}

// Reads the section after its first line. Returns "" or the message.
std::string ReadDesignSection(NumberReader& reader, DesignSection& design, DecorationList& decorations) {
    // The sum of points over all decorations, checked against kMaxDecorationPoints as each
    // decoration is read.
    std::size_t decorationPoints = 0;
    // A file cut short is reported as such, whatever its last line looks like.
    NumberReader ahead = reader;
    // The look-ahead copy runs to the end line first, so a file cut inside the section gets the
    // truncation message instead of an error about its half-written last item.
    for (;;) {
        std::string_view item;
        int line = 0;
        if (!ahead.NextLine(item, line))
            return "Die Datei endet nach Zeile " + std::to_string(ahead.LastLine()) +
                   " mitten im Gestaltungsteil: Die Schlusszeile „Ende“ fehlt, die Datei ist wohl "
                   "abgeschnitten.";
        if (item == kSectionEnd) break;
    }
    std::array<bool, kDesignKeyCount> seen{};
    for (;;) {
        std::string_view item;
        int line = 0;
        // The return value may be ignored: the look-ahead found the end line, and this loop stops
        // at it.
        reader.NextLine(item, line);  // the end line is there
        if (item == kSectionEnd) {
            for (std::size_t k = 0; k < kDesignKeys.size(); ++k)
                if (!seen[k])
                    return LinePrefix(line) + "Der Gestaltungsteil endet, ohne dass „" +
                           std::string(kDesignKeys[k]) + "“ angegeben ist.";
            return {};
        }
        // The first "=" splits the line, so a value may itself contain "=".
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos)
            return LinePrefix(line) + Quoted(item, kShownTokenBytes) +
                   " ist keine Angabe der Form Name=Wert des Gestaltungsteils.";
        const std::string_view key = Trimmed(item.substr(0, equals));
        const std::string_view value = Trimmed(item.substr(equals + 1));
        // Decorations are the only item that may repeat and are not in kDesignKeys, so they never
        // mark seen.
        if (key == kDecorationKey) {
            if (decorations.size() >= kMaxDecorations)
                return LinePrefix(line) + "Mehr als " + std::to_string(kMaxDecorations) +
                       " Verzierungen sind nicht erlaubt.";
            std::string why;
            std::optional<Decoration> d = ParseDecoration(value, why);
            if (!d) return LinePrefix(line) + "Die Verzierung " + Quoted(value, kShownTokenBytes) + " " + why;
            decorationPoints += d->Points.size();
            if (decorationPoints > kMaxDecorationPoints)
                return LinePrefix(line) + "Die Verzierungen haben zusammen mehr als " +
                       std::to_string(kMaxDecorationPoints) + " Punkte.";
            decorations.push_back(std::move(*d));
            continue;
        }
        const auto found = std::find(kDesignKeys.begin(), kDesignKeys.end(), key);
        if (found == kDesignKeys.end())
            return LinePrefix(line) + "Unbekannte Angabe " + Quoted(key, kShownTokenBytes) +
                   " im Gestaltungsteil (die Datei stammt wohl von einer neueren Programmversion).";
        const auto k = static_cast<std::size_t>(found - kDesignKeys.begin());
        // The duplicate is refused before its value is read, so a second "Farbe1" fails even when
        // both values are valid.
        if (seen[k]) return LinePrefix(line) + Quoted(key) + " ist doppelt angegeben.";
        seen[k] = true;
        const std::string shown = Quoted(value, kShownTokenBytes);
        // For the four colour keys k is 0 to 3 and indexes TileColors directly.
        if (k <= kKeyColour4) {
            const std::optional<Color> c = ParseRrggbb(value);
            if (!c)
                return LinePrefix(line) + shown + " ist keine Farbe der Form RRGGBB (für " +
                       std::string(key) + ").";
            design.TileColors[k] = *c;
            continue;
        }
        struct Range {
            std::int64_t lo, hi;
        };
        // Faerbung takes 0 to 2, Darstellungsgroesse the display size limits, and Hilfspunkte and
        // Anfangsmasche 0 or 1; e.g. "Faerbung=3" or "Hilfspunkte=ja" is refused with this range
        // in the message.
        const Range range = k == kKeyColouring ? Range{0, 2}
                            : k == kKeyDisplaySize ? Range{kMinDisplaySize, kMaxDisplaySize}
                                                   : Range{0, 1};
        const IntegerValue v = ReadInteger(value);
        if (v.status != NumberStatus::Ok || v.value < range.lo || v.value > range.hi)
            return LinePrefix(line) + shown + " ist für " + std::string(key) +
                   " keine ganze Zahl von " + std::to_string(range.lo) + " bis " +
                   std::to_string(range.hi) + ".";
        const auto n = static_cast<std::int32_t>(v.value);
        switch (k) {
            case kKeyColouring: design.Colouring = n; break;
            case kKeyDisplaySize: design.DisplaySize = n; break;
            // Only kKeyBaseOutline is left by the time a value reaches the default branch.
            case kKeyHandles: design.ShowHandles = n != 0; break;
            default: design.ShowBaseOutline = n != 0; break;
        }
    }
}

// What follows the last point: nothing or anything else (a classic file,
// whose reader stopped there), or the design section.
std::string ReadAfterPoints(NumberReader& reader, TileData& tile) {
    // The text after the last point is read as lines, starting on the line after it.
    std::string_view first;
    int line = 0;
    if (!reader.NextLine(first, line)) return {};
    if (first != kSectionStart) {
        // The first line of the section, cut short, at the very end.
        std::string_view rest;
        int restLine = 0;
        // A first line that is the start of "Gestaltung" and is also the last line is taken as a
        // section cut short; a file ending in "Gest" is refused, while "Gest" followed by more
        // lines, or any other text, is left alone.
        if (kSectionStart.substr(0, first.size()) == first && !reader.NextLine(rest, restLine))
            return "Die Datei endet in Zeile " + std::to_string(line) +
                   " mitten im Gestaltungsteil: Die Datei ist wohl abgeschnitten.";
        return {};
    }
    DesignSection design;
    // Decorations go straight into tile.Decorations, while the other values reach tile.Design only
    // once the whole section has been read; on an error ParseTile refuses the whole tile anyway.
    if (std::string error = ReadDesignSection(reader, design, tile.Decorations); !error.empty()) return error;
    tile.Design = design;
    return {};
}

// ---------------------------------------------------------------------------
// Writing

// Decimal digits of v rounded to 15 significant digits, trailing zeros
// dropped, and the decimal power of the first digit.
struct Digits15 {
    // The significant digits without point or sign, e.g. "12345" for 1234.5; the trimming keeps at
    // least one digit, so zero keeps "0".
    std::string digits;
    int exponent = 0;
    bool negative = false;
};

Digits15 RoundTo15(double v) {
    // "d.ddddddddddddddde±x": 15 significant digits, correctly rounded.
    char buf[40];
    // Precision 14 in scientific form means one digit before the point and 14 after, 15
    // significant in all; buf has room for the longest such text, e.g. "-1.23456789012345e-308".
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    Digits15 d;
    std::size_t i = 0;
    if (s[i] == '-') {
        d.negative = true;
        ++i;
    }
    // Everything up to the 'e' is taken without the point: "1.23450000000000e+03" yields
    // "123450000000000", trimmed to "12345", with exponent 3.
    const std::size_t e = s.find('e');
    for (; i < e; ++i)
        if (s[i] != '.') d.digits += s[i];
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    std::string_view exp = s.substr(e + 1);
    // from_chars does not take a "+", so it is dropped before the exponent is read.
    if (exp[0] == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), d.exponent);
    return d;
}

// Every line of a saved tile ends in CR LF, which NumberReader reads like any other line end.
void AppendLine(std::string& out, std::string_view number) {
    out += number;
    out += "\r\n";
}


// ---------------------------------------------------------------------------
// Decorations

struct DecorationKindName {
    DecorationKind kind;
    std::string_view name;
};

// The names as they stand in a decoration line, one per kind; FormatDecoration and ParseDecoration
// both look names up here.
constexpr DecorationKindName kDecorationKinds[] = {
    {DecorationKind::Freehand, "Freihand"},
    {DecorationKind::Line, "Linie"},
    {DecorationKind::Ellipse, "Ellipse"},
    {DecorationKind::Shape, "Flaeche"},
};

// "dunkler" stands for a colour marked DarkerThanTile and "keine" for no fill.
constexpr std::string_view kDarker = "dunkler";
constexpr std::string_view kNoFill = "keine";

// The shortest decimal form that reads back to the same double.
std::string ShortestReal(double v) {
    // to_chars without a format gives the shortest text that reads back to exactly v, so
    // decorations keep full precision, while outline points go through FormatReal and its 15
    // digits.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string ColourText(const DecorationColour& c) {
    return c.DarkerThanTile ? std::string(kDarker) : RrggbbText(c.Fixed);
}

std::optional<DecorationColour> ParseColourText(std::string_view t) {
    // "dunkler" sets DarkerThanTile with kBlack as the fixed colour; any other text must be RRGGBB
    // as ParseRrggbb reads it.
    if (t == kDarker) return DecorationColour{true, kBlack};
    if (const std::optional<Color> c = ParseRrggbb(t)) return DecorationColour{false, *c};
    return std::nullopt;
}

// Splits on runs of bytes of code 32 or less; leading, trailing and repeated blanks give no empty
// words.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
        const std::size_t start = i;
        while (i < s.size() && static_cast<unsigned char>(s[i]) > 32) ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Refuses NaN and infinities as well as values beyond ±limit.
bool Sane(double v, double limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

std::string LimitText(double v) { return FormatReal(v); }

// ---------------------------------------------------------------------------
// Files

std::string PathMessage(const std::string& path) { return Quoted(path); }

// Only the error number goes into the message.
std::string OsError(int err) { return "Betriebssystemfehler " + std::to_string(err); }

}  // namespace

// ---------------------------------------------------------------------------

std::string FormatInteger(std::int64_t v) {
    // 24 bytes hold any int64 with its sign, the longest being "-9223372036854775808" at 20
    // characters.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string FormatReal(double v) {
    // Zero is handled apart because RoundTo15 would write -0 with a sign; written as "0", -0 reads
    // back as +0.
    if (v == 0.0) return "0";  // also -0
    // ReadReal refuses these texts, so a non-finite value written this way does not read back;
    // CheckSavable keeps such values out of saved outlines.
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
    const Digits15 d = RoundTo15(v);
    std::string out = d.negative ? "-" : "";
    // The exponent is that of the rounded digits: 99999.99999999999 rounds to
    // 1.00000000000000e+05, so e is 5 and the text is "100000".
    const int e = d.exponent;  // decided on the rounded value
    const int count = static_cast<int>(d.digits.size());
    // Plain notation for exponents -4 to 14: 0.00123 gives "0." plus two zeros plus "123"; 1200
    // gives "12" plus two zeros; 1234.5 splits "12345" after four digits into "1234.5".
    if (e >= -4 && e < 15) {
        if (e < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-e - 1), '0');
            out += d.digits;
        } else if (count <= e + 1) {
            out += d.digits;
            out.append(static_cast<std::size_t>(e + 1 - count), '0');
        } else {
            out.append(d.digits, 0, static_cast<std::size_t>(e + 1));
            out += '.';
            out.append(d.digits, static_cast<std::size_t>(e + 1));
        }
    } else {
        // Scientific form writes the first digit, the rest after a point, then "E" and the
        // exponent: 0.00001 has e -5 and becomes "1E-5", 1e20 becomes "1E20"; ReadReal takes "E"
        // as well as "e".
        out += d.digits[0];
        if (count > 1) {
            out += '.';
            out.append(d.digits, 1);
        }
        out += 'E';
        out += FormatInteger(e);
    }
    return out;
}

// Returns the rest of a German sentence whose caller puts the decoration's name or number in
// front, or ""; ParseDecoration and CheckSavable both apply it, so a saved decoration passes the
// same checks when read back.
std::string CheckDecoration(const Decoration& d) {
    if (!std::isfinite(d.LineWidth) || d.LineWidth < 0 || d.LineWidth > kMaxDecorationWidth)
        return "hat keine Linienbreite von 0 bis " + LimitText(kMaxDecorationWidth) + ".";
    // A colour marked darker than the tile is not checked for its fixed value.
    for (const DecorationColour* c : {&d.LineColour, &d.FillColour})
        if (!c->DarkerThanTile && c->Fixed > 0xFFFFFF) return "hat eine Farbe, die keine RGB-Farbe ist.";
    for (const Point& p : d.Points)
        if (!Sane(p.x, kMaxDecorationCoordinate) || !Sane(p.y, kMaxDecorationCoordinate))
            return "hat einen Punkt außerhalb von ±" + LimitText(kMaxDecorationCoordinate) + ".";
    const std::size_t n = d.Points.size();
    // Freehand and line are open and may not be filled, an ellipse holds its centre as its one
    // point, and a shape needs at least three points.
    switch (d.Kind) {
        case DecorationKind::Freehand:
            if (n < 2) return "(Freihand) braucht mindestens 2 Punkte.";
            if (d.Filled) return "(Freihand) ist offen und kann nicht gefüllt sein.";
            break;
        case DecorationKind::Line:
            if (n != 2) return "(Linie) braucht genau 2 Punkte.";
            if (d.Filled) return "(Linie) ist offen und kann nicht gefüllt sein.";
            break;
        case DecorationKind::Ellipse:
            if (n != 1) return "(Ellipse) braucht genau einen Mittelpunkt.";
            // !(r > 0) also refuses NaN, which a plain r <= 0 would let pass.
            if (!Sane(d.RadiusX, kMaxDecorationCoordinate) || !Sane(d.RadiusY, kMaxDecorationCoordinate) ||
                !(d.RadiusX > 0) || !(d.RadiusY > 0))
                return "(Ellipse) braucht Halbachsen größer als 0 und höchstens " +
                       LimitText(kMaxDecorationCoordinate) + ".";
            break;
        case DecorationKind::Shape:
            if (n < 3) return "(Flaeche) braucht mindestens 3 Punkte.";
            break;
        default: return "hat eine unbekannte Art.";
    }
    // The per-decoration point limit is checked after the kind, so a kind error is reported first.
    if (n > kMaxDecorationPoints) return "hat mehr als " + std::to_string(kMaxDecorationPoints) + " Punkte.";
    return {};
}

// An ellipse is written as its centre and its two radii, every other kind as its points in order;
// an ellipse without points writes Point{} as centre. If no kind name matches, out stays empty and
// the line starts with a blank; CheckDecoration refuses unknown kinds before a save.
std::string FormatDecoration(const Decoration& d) {
    std::string out;
    for (const DecorationKindName& k : kDecorationKinds)
        if (k.kind == d.Kind) out = k.name;
    out += ' ';
    out += ShortestReal(d.LineWidth);
    out += ' ';
    out += ColourText(d.LineColour);
    out += ' ';
    // Without a fill "keine" is written, whatever FillColour holds.
    out += d.Filled ? ColourText(d.FillColour) : std::string(kNoFill);
    const auto number = [&](double v) {
        out += ' ';
        out += ShortestReal(v);
    };
    if (d.Kind == DecorationKind::Ellipse) {
        const Point c = d.Points.empty() ? Point{} : d.Points.front();
        number(c.x);
        number(c.y);
        number(d.RadiusX);
        number(d.RadiusY);
    } else {
        for (const Point& p : d.Points) {
            number(p.x);
            number(p.y);
        }
    }
    return out;
}

std::optional<Decoration> ParseDecoration(std::string_view value, std::string& error) {
    // w[0] is the kind, w[1] the width, w[2] the line colour and w[3] the fill, then the
    // coordinates; fewer than four words leave the fixed part incomplete.
    const std::vector<std::string_view> w = Words(value);
    if (w.size() < 4) {
        error = "ist unvollständig: Art, Breite, Linienfarbe und Füllung fehlen.";
        return std::nullopt;
    }
    Decoration d;
    bool known = false;
    for (const DecorationKindName& k : kDecorationKinds)
        if (k.name == w[0]) {
            d.Kind = k.kind;
            known = true;
        }
    if (!known) {
        error = "hat die unbekannte Art " + Quoted(w[0], kShownTokenBytes) +
                " (erlaubt: Freihand, Linie, Ellipse, Flaeche).";
        return std::nullopt;
    }
    std::vector<double> numbers;
    numbers.reserve(w.size());
    // Numbers are read for the width and every coordinate, skipping the two colour words, so
    // numbers[0] is the width and the rest are coordinates; a bad number is reported before a bad
    // colour.
    for (std::size_t i = 1; i < w.size(); ++i) {
        if (i == 2 || i == 3) continue;
        const RealValue v = ReadReal(w[i]);
        if (v.status != NumberStatus::Ok) {
            error = "enthält " + Quoted(w[i], kShownTokenBytes) + ", keine gültige Zahl.";
            return std::nullopt;
        }
        numbers.push_back(v.value);
    }
    d.LineWidth = numbers[0];
    const std::optional<DecorationColour> line = ParseColourText(w[2]);
    if (!line) {
        error = "hat die Linienfarbe " + Quoted(w[2], kShownTokenBytes) + " (erlaubt: RRGGBB oder dunkler).";
        return std::nullopt;
    }
    d.LineColour = *line;
    if (w[3] != kNoFill) {
        const std::optional<DecorationColour> fill = ParseColourText(w[3]);
        if (!fill) {
            error = "hat die Füllung " + Quoted(w[3], kShownTokenBytes) + " (erlaubt: keine, RRGGBB oder dunkler).";
            return std::nullopt;
        }
        d.Filled = true;
        d.FillColour = *fill;
    }
    // Example: "Ellipse 0.5 000000 FFFFFF 10 -20 4 3" gives numbers 0.5, 10, -20, 4, 3, so count
    // is 4, the centre (10, -20) and the radii 4 and 3.
    const std::size_t count = numbers.size() - 1;
    if (d.Kind == DecorationKind::Ellipse) {
        if (count != 4) {
            error = "(Ellipse) braucht genau 4 Zahlen (Mittelpunkt x y, Halbachsen rx ry), nicht " +
                    std::to_string(count) + ".";
            return std::nullopt;
        }
        d.Points = {Point{numbers[1], numbers[2]}};
        d.RadiusX = numbers[3];
        d.RadiusY = numbers[4];
    } else {
        if (count % 2 != 0) {
            error = "hat eine ungerade Anzahl von Koordinaten (" + std::to_string(count) + ").";
            return std::nullopt;
        }
        // Checked before the resize so that the points vector is never sized beyond the limit.
        if (count / 2 > kMaxDecorationPoints) {
            error = "hat mehr als " + std::to_string(kMaxDecorationPoints) + " Punkte.";
            return std::nullopt;
        }
        d.Points.resize(count / 2);
        for (std::size_t k = 0; k < count / 2; ++k) d.Points[k] = Point{numbers[1 + 2 * k], numbers[2 + 2 * k]};
    }
    // The parsed decoration still passes the checks applied before saving, e.g. a filled Linie or
    // a width out of range is refused.
    error = CheckDecoration(d);
    if (!error.empty()) return std::nullopt;
    return d;
}

TileResult ParseTile(std::string_view text) {
    // expected grows once the last point index is known: index 2 means 3 points and 3 + 2 * 3 = 9
    // numbers, those at 3 to 8 being x0, y0, x1, y1, x2, y2.
    NumberReader reader(text);
    TileData tile;
    std::size_t expected = 3;  // numbers the text must hold, known after line 3
    for (std::size_t index = 0; index < expected; ++index) {
        std::string_view token;
        int line = 0;
        if (!reader.Next(token, line)) {
            // LastLine is 0 only while nothing has been read, which covers a text of nothing but
            // blanks too.
            if (reader.LastLine() == 0) return Refuse("Die Datei ist leer.");
            return Refuse("Die Datei endet zu früh: nach Zeile " + std::to_string(reader.LastLine()) +
                          " fehlt " + FieldName(index) + ".");
        }
        const std::string shown = Quoted(token, kShownTokenBytes);
        if (index < 3) {
            const IntegerValue v = ReadInteger(token);
            // Only text that is no integer is refused here; a TooLarge value falls through to the
            // range message of its field.
            if (v.status == NumberStatus::Invalid)
                return Refuse(LinePrefix(line) + shown + " ist keine gültige ganze Zahl.");
            const std::string what = Capitalised(FieldName(index)) + " " + shown;
            if (index == kFieldType) {
                if (v.status != NumberStatus::Ok || v.value < kMinTileType || v.value > kMaxTileType)
                    return Refuse(LinePrefix(line) + what + " liegt nicht im Bereich 1 bis 32.");
                tile.TileType = static_cast<std::int32_t>(v.value);
            } else if (index == kFieldPointsPerSegment) {
                // Points per segment takes any int32 value; only that range is checked.
                if (v.status != NumberStatus::Ok || v.value < INT32_MIN || v.value > INT32_MAX)
                    return Refuse(LinePrefix(line) + what + " liegt außerhalb des Zahlenbereichs.");
                tile.PointsPerSegment = static_cast<std::int32_t>(v.value);
            } else {
                if (v.status != NumberStatus::Ok || v.value < kMinLastPointIndex ||
                    v.value > kMaxLastPointIndex)
                    return Refuse(LinePrefix(line) + what + " liegt nicht im Bereich 0 bis 250.");
                tile.LastPointIndex = static_cast<std::int32_t>(v.value);
                // The points are sized from the checked index, one more than it, before any
                // coordinate is read.
                tile.Points.resize(static_cast<std::size_t>(tile.LastPointIndex) + 1);
                expected = 3 + 2 * tile.Points.size();
            }
        } else {
            const RealValue v = ReadReal(token);
            if (v.status == NumberStatus::Invalid)
                return Refuse(LinePrefix(line) + shown + " ist keine gültige Zahl.");
            // Values too small for a double have already read as zero and are accepted; only
            // TooLarge is refused here.
            if (v.status == NumberStatus::TooLarge)
                return Refuse(LinePrefix(line) + shown +
                              " liegt außerhalb des darstellbaren Zahlenbereichs.");
            Point& p = tile.Points[(index - 3) / 2];
            ((index - 3) % 2 == 0 ? p.x : p.y) = v.value;
        }
    }
    // Whatever follows the points is checked only after all of them have been read.
    if (std::string error = ReadAfterPoints(reader, tile); !error.empty()) return Refuse(std::move(error));
    TileResult r;
    r.tile = std::move(tile);
    return r;
}

TileResult LoadTileFile(const std::string& path) {
    const std::string shown = PathMessage(path);
    // A path holding a NUL byte would be cut short by c_str, so it is refused, as is an empty one.
    if (path.empty() || path.find('\0') != std::string::npos)
        return Refuse("Der Dateiname " + shown + " ist ungültig.");
    // Non-blocking, so that a pipe or device cannot hold the program up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal and O_CLOEXEC keeps
    // the descriptor out of programs started later; the errno of open picks the message below.
    if (fd < 0) {
        const int err = errno;
        switch (err) {
            case ENOENT: return Refuse("Die Datei " + shown + " wurde nicht gefunden.");
            case EACCES:
            case EPERM:
                return Refuse("Auf die Datei " + shown +
                              " kann nicht zugegriffen werden (keine Berechtigung).");
            case ENOTDIR:
            case ENAMETOOLONG:
            case ELOOP:
            case EINVAL: return Refuse("Der Dateiname " + shown + " ist ungültig.");
            case EMFILE:
            case ENFILE:
                return Refuse("Die Datei " + shown +
                              " kann nicht geöffnet werden: Es sind zu viele Dateien geöffnet.");
            default:
                return Refuse("Die Datei " + shown + " kann nicht geöffnet werden (" + OsError(err) +
                              ").");
        }
    }
    // Closes the descriptor on every return below, refusals included.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Refuse("Die Datei " + shown + " kann nicht gelesen werden (" + OsError(errno) + ").");
    // fstat on the opened descriptor checks the very file that was opened, so the type test and
    // the reading refer to the same file.
    if (S_ISDIR(info.st_mode)) return Refuse(shown + " ist ein Ordner und keine Datei.");
    if (!S_ISREG(info.st_mode)) return Refuse(shown + " ist keine gewöhnliche Datei.");
    const std::string tooLarge = "Die Datei " + shown +
                                 " ist zu groß für eine Kacheldatei (höchstens 1 MiB).";
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxTileFileBytes) return Refuse(tooLarge);

    std::string text;
    // One byte more than the reported size lets the loop notice a file that grew: a 100-byte file
    // fills 100 of 101 bytes and then reads 0, while a file that grew fills all 101 and makes the
    // buffer grow.
    text.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == text.size()) {
            // The file grew while it was read.
            if (text.size() > kMaxTileFileBytes) return Refuse(tooLarge);
            // The buffer doubles but never past the limit plus one, so a file that keeps growing
            // is refused once it holds more than kMaxTileFileBytes.
            text.resize(std::min<std::size_t>(text.size() * 2, kMaxTileFileBytes + 1));
        }
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0) {
            // A read cut off by a signal is retried.
            if (errno == EINTR) continue;
            const int err = errno;
            if (err == EISDIR) return Refuse(shown + " ist ein Ordner und keine Datei.");
            return Refuse("Die Datei " + shown + " kann nicht gelesen werden (" + OsError(err) + ").");
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > kMaxTileFileBytes) return Refuse(tooLarge);
    // The text is cut to what was read, so a file that shrank yields fewer bytes rather than
    // trailing zeros.
    text.resize(used);

    TileResult r = ParseTile(text);
    // Parse messages get the file name in front, e.g. "Die Datei „x“ ist keine gültige
    // Kacheldatei. Zeile 3: …".
    if (!r.tile) r.error = "Die Datei " + shown + " ist keine gültige Kacheldatei. " + r.error;
    return r;
}

std::string FormatTile(const TileDesign& st) {
    std::string out;
    // The three header numbers come first, each on its own line, then x and y of each point on
    // lines of their own, the layout ParseTile reads.
    AppendLine(out, FormatInteger(st.TileType));
    AppendLine(out, FormatInteger(st.PointsPerSegment));
    AppendLine(out, FormatInteger(st.LastPointIndex));
    // The loop stops at the smaller of LastPointIndex and the last Outline slot, so it never reads
    // past kOutlineCapacity entries.
    const std::int32_t last = std::min<std::int32_t>(st.LastPointIndex, kOutlineCapacity - 1);
    for (std::int32_t i = 0; i <= last; ++i) {
        const Point& p = st.Outline[static_cast<std::size_t>(i)];
        AppendLine(out, FormatReal(p.x));
        AppendLine(out, FormatReal(p.y));
    }
    return out;
}

std::string FormatDesignSection(const DesignSection& design, const DecorationList& decorations) {
    std::string out;
    AppendLine(out, kSectionStart);
    // Items are written in the order of kDesignKeys, then each decoration, then the end line; the
    // reader accepts the items in any order.
    const auto item = [&](DesignKey key, const std::string& value) {
        AppendLine(out, std::string(kDesignKeys[key]) + "=" + value);
    };
    for (int k = 0; k < 4; ++k)
        item(static_cast<DesignKey>(kKeyColour1 + k), RrggbbText(design.TileColors[static_cast<std::size_t>(k)]));
    item(kKeyColouring, FormatInteger(design.Colouring));
    item(kKeyDisplaySize, FormatInteger(design.DisplaySize));
    item(kKeyHandles, FormatInteger(design.ShowHandles ? 1 : 0));
    item(kKeyBaseOutline, FormatInteger(design.ShowBaseOutline ? 1 : 0));
    for (const Decoration& d : decorations) AppendLine(out, std::string(kDecorationKey) + "=" + FormatDecoration(d));
    AppendLine(out, kSectionEnd);
    return out;
}

std::string FormatTile(const TileDesign& st, const DesignSection& design) {
    return FormatTile(st) + FormatDesignSection(design, st.Decorations);
}

std::string CheckSavable(const TileDesign& st, const DesignSection& design) {
    // The outline is checked first, so its message comes before any about the design.
    if (std::string why = CheckSavable(st); !why.empty()) return why;
    const std::string prefix = "Die Kachel kann nicht gespeichert werden: ";
    for (std::size_t k = 0; k < design.TileColors.size(); ++k)
        if (design.TileColors[k] > 0xFFFFFF)
            return prefix + "Farbe " + std::to_string(k + 1) + " ist keine RGB-Farbe.";
    // These ranges and the decoration limits below are the ones ReadDesignSection applies, so a
    // saved section does not fail them when read back.
    if (design.Colouring < 0 || design.Colouring > 2)
        return prefix + "Die Färbung " + FormatInteger(design.Colouring) + " ist unbekannt.";
    if (design.DisplaySize < kMinDisplaySize || design.DisplaySize > kMaxDisplaySize)
        return prefix + "Die Darstellungsgröße " + FormatInteger(design.DisplaySize) +
               " liegt nicht im Bereich 3 bis 12.";
    if (st.Decorations.size() > kMaxDecorations)
        return prefix + "Es sind mehr als " + std::to_string(kMaxDecorations) + " Verzierungen.";
    std::size_t points = 0;
    for (std::size_t k = 0; k < st.Decorations.size(); ++k) {
        if (std::string why = CheckDecoration(st.Decorations[k]); !why.empty())
            return prefix + "Verzierung " + std::to_string(k + 1) + " " + why;
        points += st.Decorations[k].Points.size();
    }
    if (points > kMaxDecorationPoints)
        return prefix + "Die Verzierungen haben zusammen mehr als " + std::to_string(kMaxDecorationPoints) + " Punkte.";
    return {};
}

std::string CheckSavable(const TileDesign& st) {
    const std::string prefix = "Die Kachel kann nicht gespeichert werden: ";
    // Type and last index are checked against the ranges ParseTile enforces; the point loop below
    // relies on the index being in range.
    if (st.TileType < kMinTileType || st.TileType > kMaxTileType)
        return prefix + "Der Kacheltyp " + FormatInteger(st.TileType) +
               " liegt nicht im Bereich 1 bis 32.";
    if (st.LastPointIndex < kMinLastPointIndex || st.LastPointIndex > kMaxLastPointIndex)
        return prefix + "Der letzte Punktindex " + FormatInteger(st.LastPointIndex) +
               " liegt nicht im Bereich 0 bis 250.";
    for (std::int32_t i = 0; i <= st.LastPointIndex; ++i) {
        const Point& p = st.Outline[static_cast<std::size_t>(i)];
        for (double v : {p.x, p.y}) {
            // Rounding to 15 digits can carry a value just below the largest
            // double past it; such a value would not read back either.
            const RealValue back = ReadReal(FormatReal(v));
            // E.g. the largest double, 1.7976931348623157E308, rounds to 1.79769313486232E308,
            // which lies beyond it, so ReadReal returns TooLarge and the point is refused.
            if (!std::isfinite(v) || back.status != NumberStatus::Ok)
                return prefix + "Punkt " + std::to_string(i) +
                       " liegt außerhalb des darstellbaren Zahlenbereichs "
                       "(er wurde zu weit gezogen).";
        }
    }
    return {};
}

std::string SaveTileFile(const std::string& path, const TileDesign& st) {
    // This overload writes a classic file of header and points only, which ReadAfterPoints reads
    // as a tile without design.
    if (std::string why = CheckSavable(st); !why.empty()) return why;
    // WriteFileAtomically leaves an earlier file as it was when it fails and returns its German
    // message.
    return WriteFileAtomically(path, FormatTile(st));
}

std::string SaveTileFile(const std::string& path, const TileDesign& st, const DesignSection& design) {
    if (std::string why = CheckSavable(st, design); !why.empty()) return why;
    // Design values and decorations are all checked before anything is written.
    return WriteFileAtomically(path, FormatTile(st, design));
}

}  // namespace tilora
