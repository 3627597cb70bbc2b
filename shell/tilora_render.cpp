// tilora-render: draws one frame of a tiling without a window and writes it
// as PNG or SVG (the same pixels as the program's drawing area), or as a
// chosen output: a size or a paper page, anti-aliased, smooth, as PNG, SVG
// or PDF.
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "model/catalogue.hpp"
#include "render/frame.hpp"
#include "shell/export.hpp"
#include "shell/output_options.hpp"
#include "shell/vector_output.hpp"
#include "storage/apply_tile.hpp"
#include "storage/examples.hpp"
#include "storage/safe_write.hpp"
#include "storage/tile_file.hpp"

namespace {

using namespace tilora;

// These are the exit codes the help text lists: 1 for input or output failures, 2 for a wrong
// call; success is 0.
constexpr int kExitInput = 1;
constexpr int kExitUsage = 2;

const char kHelp[] =
    "Aufruf: tilora-render (--type N | --example K | --file KACHEL.tlr) [Optionen]\n"
    "                     -o AUSGABE.png|AUSGABE.svg|AUSGABE.pdf\n"
    "\n"
    "Zeichnet ein Bild der Parkettierung, wie es die Zeichenfläche des Programms zeigt,\n"
    "und schreibt es als PNG (dieselben Pixel) oder als SVG (Vektoren). Mit einer der\n"
    "Ausgabe-Optionen unten (oder als PDF) entsteht stattdessen ein Bild nach Wahl: in\n"
    "einer Größe in Pixeln oder als Papierseite, mit Rand, Kachelgröße und Kantenbreite;\n"
    "SVG und PDF dann als Vektoren in den Koordinaten der Kachel (ohne Pixelraster),\n"
    "Hilfspunkte und Anfangsmasche nur auf Wunsch.\n"
    "\n"
    "Kachel (genau eine Angabe):\n"
    "  --type N                    Heesch-Typ N (1..32, Nummerierung wie in den Kacheldateien)\n"
    "                              mit seiner Anfangsmasche\n"
    "  --example K                 eingebautes Beispiel K (1..12)\n"
    "  --file KACHEL.tlr           eine gespeicherte Kacheldatei; hat sie einen Gestaltungsteil,\n"
    "                              gelten dessen Farben, Färbung, Darstellungsgröße und\n"
    "                              Anzeigen, soweit die Optionen unten nichts anderes sagen\n"
    "\n"
    "Optionen:\n"
    "  --points-per-segment N      Punkte je Strecke, 7..19 (nur mit --type; Vorgabe 9)\n"
    "  --size BxH                  Größe der Zeichenfläche in Pixeln (Vorgabe 826x653)\n"
    "  --display-size D            Darstellungsgröße 3..12 (Vorgabe 5)\n"
    "  --colouring MODUS           none (keine Färbung), gradient (Farbabstufung, Vorgabe)\n"
    "                              oder colours (Einzelfarben)\n"
    "  --colours RRGGBB,RRGGBB,RRGGBB,RRGGBB\n"
    "                              Farbe 1 bis 4 für die Einzelfarben\n"
    "                              (Vorgabe FFF000,9090FF,A0FFA0,00FF00)\n"
    "  --no-handles, --handles     Hilfspunkte nicht zeichnen / zeichnen\n"
    "  --no-outline, --outline     Anfangsmasche nicht zeichnen / zeichnen\n"
    "  --no-decorations            Verzierungen der Kachel nicht zeichnen\n"
    "  -o DATEI                    Ausgabedatei; die Endung .png, .svg oder .pdf wählt das Format\n"
    "\n"
    "Ausgabe nach Wahl:\n"
    "  --antialias                 Kantenglättung (genaue Flächenanteile, ohne Fugen)\n"
    "  --smooth                    Kanten als Kurven durch die Punkte\n"
    "  --border-width W            Breite der Kachelkanten in Pixeln der Ausgabe\n"
    "                              (auf Papier bei --dpi), 0 = keine; Vorgabe 1\n"
    "  --border-colour RRGGBB      Farbe der Kachelkanten (Vorgabe 000000)\n"
    "  --paper FORMAT              ganze Papierseite: A4, A3, A2, A1 oder Letter,\n"
    "                              mit -quer liegend (z. B. A3-quer); nicht mit --size\n"
    "  --dpi D                     Auflösung 50..2400 (Vorgabe 300 auf Papier, sonst 96)\n"
    "  --margin MM                 weißer Rand der Papierseite in mm (Vorgabe 10)\n"
    "  --tile-mm MM                Kantenlänge einer Kachel (100 Einheiten) in mm;\n"
    "                              ohne die Angabe gilt der Maßstab der Darstellungsgröße\n"
    "                              (ein Bildschirmpixel als 1/96 Zoll)\n"
    "  --help                      diese Hilfe\n"
    "\n"
    "Exit-Status: 0 Erfolg, 1 Ein-/Ausgabefehler (Kacheldatei, Ausgabedatei), 2 falscher Aufruf.\n";

// --colouring and the tile file's design section share these constants, so the chosen mode means
// the same number in both places.
static_assert(kNoColouring == 0 && kGradient == 1 && kSingleColours == 2,
              "the tile file stores the colouring by these numbers");

// The parsing helpers throw this with a German message; main prints it and exits with status 2.
struct UsageError {
    std::string message;
};

// Only an optional sign followed by decimal digits is accepted. At most 9 characters, counting the
// sign, keep the value below 10^9, so it fits a long and the later int cast. "-12" gives -12; "+",
// "" and "1e3" give nullopt.
std::optional<long> ParseInt(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    long v = 0;
    std::size_t k = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        k = 1;
        if (text.size() == 1) return std::nullopt;
    }
    for (; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
        v = v * 10 + (text[k] - '0');
    }
    return negative ? -v : v;
}

// Both bounds are inclusive. A value that is not a number and one that is out of range get the
// same message, which shows the text as given.
int IntInRange(std::string_view option, std::string_view text, long lo, long hi) {
    const std::optional<long> v = ParseInt(text);
    if (!v || *v < lo || *v > hi)
        throw UsageError{std::string(option) + " erwartet eine ganze Zahl von " + std::to_string(lo) + " bis " +
                         std::to_string(hi) + ", nicht „" + std::string(text) + "“"};
    return static_cast<int>(*v);
}

// Differs from OutputOptions' own defaults: not the frame as shown, no paper and no antialiasing.
// TileMm is 0, so the display size's scale applies unless --tile-mm is given.
OutputOptions ChosenDefaults() {
    OutputOptions o;
    o.AsShown = false;
    o.Paper = PaperSize::None;
    o.Antialias = false;
    o.TileMm = 0;
    return o;
}

struct Options {
    int type = 0, example = 0;
    std::string file;
    std::optional<int> pointsPerSegment;
    // The frame's size when --size is absent; a chosen output without paper takes it too.
    int width = 826, height = 653;
    // Unset: the tile file's design section decides, else the window's defaults.
    std::optional<int> displaySize;
    std::optional<int> colouring;
    std::optional<std::array<Color, 4>> colours;
    std::optional<bool> handles, outline;
    bool decorations = true;
    std::string output;  // the system's bytes, as given
    // A chosen output instead of the window's frame.
    bool chosen = false;
    // Recorded so that --size can be refused together with --paper.
    bool sizeGiven = false;
    OutputOptions out = ChosenDefaults();
    // When unset, it becomes 300 on paper and 96 otherwise, settled at the end of parsing.
    std::optional<int> dpi;
};

// Only digits and dots pass, so signs, exponents, spaces, inf and nan are refused before strtod
// looks at them. strtod must then use up the whole text, so "1.2.3" fails. The bounds appear in
// the message as whole numbers. "--margin 12.5" gives 12.5.
double RealInRange(std::string_view option, std::string_view text, double lo, double hi) {
    const std::string t(text);
    char* end = nullptr;
    const double v = t.empty() ? 0 : std::strtod(t.c_str(), &end);
    const bool digitsOnly = t.find_first_not_of("0123456789.") == std::string::npos;
    if (t.empty() || !digitsOnly || end != t.c_str() + t.size() || !(v >= lo && v <= hi))
        throw UsageError{std::string(option) + " erwartet eine Zahl von " + std::to_string(static_cast<int>(lo)) +
                         " bis " + std::to_string(static_cast<int>(hi)) + ", nicht „" + t + "“"};
    return v;
}

// Reads the arguments once, left to right, and a later option overrides an earlier one. --help
// returns at once without the final checks. Every output option sets chosen.
Options ParseArguments(int argc, char** argv, bool& help) {
    Options o;
    int sources = 0;
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        // Takes the next argument as the option's value and moves k past it; an option at the end
        // of the line is a usage error.
        const auto value = [&]() -> std::string_view {
            if (k + 1 >= argc) throw UsageError{std::string(arg) + " erwartet einen Wert"};
            return argv[++k];
        };
        if (arg == "--help" || arg == "-h") {
            help = true;
            return o;
        } else if (arg == "--type") {
            // Each source adds to the count, so two of them, even two --type options, are refused
            // after the loop.
            o.type = IntInRange(arg, value(), 1, 32);
            ++sources;
        } else if (arg == "--example") {
            o.example = IntInRange(arg, value(), 1, kExampleCount);
            ++sources;
        } else if (arg == "--file") {
            o.file = value();  // the system's bytes, as given
            if (o.file.empty()) throw UsageError{"--file erwartet einen Dateinamen"};
            ++sources;
        } else if (arg == "--points-per-segment") {
            o.pointsPerSegment = IntInRange(arg, value(), 7, 19);
        } else if (arg == "--size") {
            const std::string_view v = value();
            // The value is split at the first x or X. "800x600" gives 800 by 600; "800", "0x600"
            // and "800x20000" fail.
            const std::size_t x = v.find_first_of("xX");
            const std::optional<long> w = x == std::string_view::npos ? std::nullopt : ParseInt(v.substr(0, x));
            const std::optional<long> h = x == std::string_view::npos ? std::nullopt : ParseInt(v.substr(x + 1));
            if (!w || !h || *w < 1 || *h < 1 || *w > 16384 || *h > 16384)
                throw UsageError{"--size erwartet BREITExHÖHE mit 1..16384 Pixeln je Seite, nicht „" +
                                 std::string(v) + "“"};
            o.width = static_cast<int>(*w);
            o.height = static_cast<int>(*h);
            o.sizeGiven = true;
        } else if (arg == "--display-size") {
            o.displaySize = IntInRange(arg, value(), 3, 12);
        } else if (arg == "--colouring") {
            const std::string_view v = value();
            if (v == "none") o.colouring = kNoColouring;
            else if (v == "gradient") o.colouring = kGradient;
            else if (v == "colours") o.colouring = kSingleColours;
            else throw UsageError{"--colouring erwartet none, gradient oder colours, nicht „" + std::string(v) + "“"};
        } else if (arg == "--colours") {
            const std::string_view v = value();
            std::size_t start = 0;
            // Filling starts from the default colours. The first three parts end at a comma and
            // the fourth runs to the end of the text. For example, FF0000,00FF00,0000FF,FFFFFF
            // splits into four parts.
            o.colours = kDefaultTileColors;
            for (int c = 0; c < 4; ++c) {
                const std::size_t end = c < 3 ? v.find(',', start) : v.size();
                const std::optional<Color> col =
                    end == std::string_view::npos ? std::nullopt : ParseRrggbb(v.substr(start, end - start));
                // A missing comma in the first three parts, an unreadable colour or a comma in the
                // last part makes the whole value wrong.
                if (!col || (c == 3 && v.find(',', start) != std::string_view::npos))
                    throw UsageError{"--colours erwartet vier Farben RRGGBB,RRGGBB,RRGGBB,RRGGBB, nicht „" +
                                     std::string(v) + "“"};
                (*o.colours)[static_cast<std::size_t>(c)] = *col;
                start = end + 1;
            }
        } else if (arg == "--no-handles") {
            o.handles = false;
        } else if (arg == "--no-outline") {
            o.outline = false;
        } else if (arg == "--no-decorations") {
            o.decorations = false;
        } else if (arg == "--handles") {
            o.handles = true;
        } else if (arg == "--outline") {
            o.outline = true;
        } else if (arg == "--antialias") {
            // The chained assignment turns on the option and marks the output as chosen in one
            // step.
            o.out.Antialias = o.chosen = true;
        } else if (arg == "--smooth") {
            o.out.SmoothEdges = o.chosen = true;
        } else if (arg == "--border-width") {
            o.out.BorderWidth = RealInRange(arg, value(), 0, 100);
            o.chosen = true;
        } else if (arg == "--border-colour") {
            const std::string_view v = value();
            const std::optional<Color> c = ParseRrggbb(v);
            if (!c) throw UsageError{"--border-colour erwartet eine Farbe RRGGBB, nicht „" + std::string(v) + "“"};
            o.out.BorderColour = *c;
            o.chosen = true;
        } else if (arg == "--dpi") {
            o.dpi = IntInRange(arg, value(), 50, 2400);
            o.chosen = true;
        } else if (arg == "--paper") {
            const std::string_view v = value();
            const std::optional<PaperChoice> p = ParsePaper(v);
            if (!p)
                throw UsageError{"--paper erwartet A4, A3, A2, A1 oder Letter, liegend mit -quer (z. B. A3-quer), "
                                 "nicht „" + std::string(v) + "“"};
            o.out.Paper = p->paper;
            o.out.Landscape = p->landscape;
            o.chosen = true;
        } else if (arg == "--margin") {
            o.out.MarginMm = RealInRange(arg, value(), 0, 100);
            o.chosen = true;
        } else if (arg == "--tile-mm") {
            o.out.TileMm = RealInRange(arg, value(), 1, 2000);
            o.chosen = true;
        } else if (arg == "-o" || arg == "--output") {
            // An empty value passes here but is refused after the loop as a missing output file.
            o.output = value();
        } else {
            throw UsageError{"unbekannte Angabe „" + std::string(arg) + "“ (siehe --help)"};
        }
    }
    // These checks run after the loop, so the order of the options does not matter.
    if (sources != 1) throw UsageError{"genau eine der Angaben --type, --example oder --file ist nötig"};
    if (o.pointsPerSegment && o.type == 0)
        throw UsageError{"--points-per-segment gilt nur mit --type (Beispiele und Dateien bringen ihre eigene mit)"};
    if (o.output.empty()) throw UsageError{"die Ausgabedatei fehlt (-o DATEI.png, DATEI.svg oder DATEI.pdf)"};
    if (ExportFormatOf(o.output) == ExportFormat::Unknown)
        throw UsageError{"die Ausgabedatei muss auf .png, .svg oder .pdf enden: „" + DisplayableText(o.output) + "“"};
    // A .pdf target always goes through the chosen output, because the help offers PDF only as a
    // chosen output.
    if (ExportFormatOf(o.output) == ExportFormat::Pdf) o.chosen = true;
    if (o.sizeGiven && o.out.Paper != PaperSize::None)
        throw UsageError{"--size und --paper schließen einander aus"};
    // Without --size these take the 826x653 default, so a chosen output without paper has the
    // frame's size.
    o.out.PixelWidth = o.width;
    o.out.PixelHeight = o.height;
    // An explicit --dpi wins. Otherwise A3 gets 300 and --size 800x600 gets 96.
    o.out.Dpi = o.dpi.value_or(o.out.Paper != PaperSize::None ? 300 : 96);
    return o;
}

// Prints the message to stderr behind the program's name and returns code, which main passes on as
// the exit status.
int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "tilora-render: %s\n", message.c_str());
    return code;
}

}  // namespace

// Parses the arguments, then builds the tile from exactly one source. The file's design section is
// merged with the command line, and the result is written as the frame as shown (PNG or SVG) or as
// a chosen output.
int main(int argc, char** argv) {
    bool help = false;
    Options o;
    try {
        o = ParseArguments(argc, argv, help);
    } catch (const UsageError& e) {
        return Fail(kExitUsage, e.message);
    }
    if (help) {
        std::fputs(kHelp, stdout);
        return 0;
    }

    TileDesign st;
    InitLatticeConstants(st);
    DesignSection design;  // the window's start settings
    if (o.type != 0) {
        // Without --points-per-segment, 9 applies. The type number 1..32 is passed counting from
        // 0.
        SetPointsPerSegment(st, o.pointsPerSegment.value_or(9));
        BuildInitialOutline(st, o.type - 1);
    } else {
        TileData tile;
        if (o.example != 0) {
            tile = Example(o.example);
        } else {
            const TileResult loaded = LoadTileFile(o.file);
            // An unreadable tile file exits with status 1 and the loader's message.
            if (!loaded.tile) return Fail(kExitInput, loaded.error);
            tile = *loaded.tile;
        }
        ApplyTileData(st, tile);
        // Only an example or file that carries a design section replaces the start settings.
        if (tile.Design) design = *tile.Design;
    }
    // The command line overrides the file's design.
    if (o.colours) design.TileColors = *o.colours;
    if (o.colouring) design.Colouring = *o.colouring;
    if (o.displaySize) design.DisplaySize = *o.displaySize;
    if (o.handles) design.ShowHandles = *o.handles;
    if (o.outline) design.ShowBaseOutline = *o.outline;

    // The design's colours are copied into the tile design, and the view of the frame takes
    // --size. Decorations depend only on --no-decorations, never on the file.
    st.TileColors = design.TileColors;
    ViewSettings fs;
    fs.DisplayScale = DisplayScaleOf(design.DisplaySize);
    fs.Width = o.width;
    fs.Height = o.height;
    fs.Colouring = design.Colouring;
    fs.ShowHandles = design.ShowHandles;
    fs.ShowBaseOutline = design.ShowBaseOutline;
    fs.ShowDecorations = o.decorations;

    // A chosen output shows the helpers only when asked for.
    if (o.chosen) {
        // The file's own handle and outline settings are ignored here; only --handles and
        // --outline turn these helpers on.
        o.out.ShowHandles = o.handles.value_or(false);
        o.out.ShowBaseOutline = o.outline.value_or(false);
    }
    // A chosen output goes through WriteChosenOutput for PNG, SVG and PDF. Otherwise the extension
    // picks SaveSvg or a rendered frame saved as PNG. An empty string means success.
    const QString error = o.chosen ? WriteChosenOutput(o.output, st, fs, o.out)
                          : ExportFormatOf(o.output) == ExportFormat::Svg
                              ? SaveSvg(st, fs, o.output)
                              : SavePng(RenderFrameImage(st, fs), o.output);
    // Any write error exits with status 1 and the writer's message.
    if (!error.isEmpty()) return Fail(kExitInput, error.toStdString());
    return 0;
}
