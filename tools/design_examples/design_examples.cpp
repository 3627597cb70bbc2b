// Builds the example tiles from their designs, checks them, writes the data
// file of the examples and renders pictures of them.
//
//   design_examples data <file>          write the items (storage/examples_data.inc)
//   design_examples check                checks only
//   design_examples render <dir> [k...]  pictures of all (or the given) examples
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "designs.hpp"
#include "edit/editing.hpp"
#include "model/catalogue.hpp"
#include "model/type_rules.hpp"
#include "render/frame.hpp"
#include "shell/qpainter_canvas.hpp"
#include "storage/examples.hpp"
#include "storage/tile_file.hpp"
#include "support/coverage.hpp"

namespace {

using tilora::Point;
using tilora::TileDesign;

// The drawing area used for both the coverage checks and the pictures; it matches MakeView's
// default size.
constexpr int kWidth = 826;
constexpr int kHeight = 653;

// Handle positions are stored with at most four decimals.
double RoundTo4(double v) {
    // Also turns a negative zero from rounding into plain 0. For example, -0.00004 rounds to -0.0
    // and is returned as 0.0.
    const double r = std::round(v * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;
}

// Prints four decimals, then strips trailing zeros and a bare point. For example, 12.5 gives
// "12.5000" and then "12.5", while 3 gives "3.0000" and then "3".
std::string Format4(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", RoundTo4(v));
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

TileDesign FreshState(int type, int N) { return tilora::InitialDesign(type, N); }

// The example's outline: the initial outline of its type with every designed
// handle moved and its partners recomputed by the type's rules, one point at
// a time in increasing index order.
struct Built {
    TileDesign state;
    std::vector<bool> isHandle;  // per index: a moved handle point
    // Empty when the build succeeded; otherwise the state is left part-built.
    std::string error;
};

// Starts from the initial design, so every point outside the given ranges keeps its initial value.
// The r-th entry of d.ranges fills the type's r-th handle range, and an empty entry leaves that
// range initial.
Built Build(const design::Design& d) {
    Built b{FreshState(d.type, d.pointsPerSegment), {}, {}};
    TileDesign& st = b.state;
    b.isHandle.assign(static_cast<std::size_t>(st.LastPointIndex) + 1, false);
    const tilora::TypeHandles& h = tilora::HandlesOf(d.type);
    // Giving fewer ranges than the type has is allowed; the remaining ranges stay initial.
    if (static_cast<int>(d.ranges.size()) > h.Count) {
        b.error = "more ranges than the type has";
        return b;
    }
    const int N = st.PointsPerSegment;
    for (std::size_t r = 0; r < d.ranges.size(); ++r) {
        const tilora::HandleRange& range = h.Ranges[r];
        const auto& pts = d.ranges[r];
        if (pts.empty()) continue;
        // The range's bounds depend on the points per segment N. The design must give exactly last
        // - first + 1 points, for example 15 for a range 20..34.
        const int first = static_cast<int>(range.First(N));
        const int last = static_cast<int>(range.Last(N));
        if (static_cast<int>(pts.size()) != last - first + 1) {
            std::ostringstream os;
            os << "range " << r << " needs " << last - first + 1 << " points, has " << pts.size();
            b.error = os.str();
            return b;
        }
        for (int i = first; i <= last; ++i) {
            const Point& p = pts[static_cast<std::size_t>(i - first)];
            // Handles are rounded to four decimals before the rules run. The partners are
            // therefore derived from the same values that Items writes in short form and Load
            // reads back.
            st.Outline[static_cast<std::size_t>(i)] = Point{RoundTo4(p.x), RoundTo4(p.y)};
            b.isHandle[static_cast<std::size_t>(i)] = true;
            // The rules run after each point in increasing index order. Each point's partners are
            // therefore derived from the outline as it stands after all earlier points.
            tilora::ApplyPartnerRules(st, i);
        }
    }
    return b;
}

// The example's items after its marker. Handle points and corners get at
// most four decimals, partners the 15 significant digits of the tile file.
std::vector<std::string> Items(const Built& b, int type) {
    // The layout is type, points per segment, last index, then x and y of every point: exactly
    // what Load reads back.
    const TileDesign& st = b.state;
    std::vector<std::string> items = {std::to_string(type),
                                      std::to_string(st.PointsPerSegment),
                                      std::to_string(st.LastPointIndex)};
    for (int i = 0; i <= st.LastPointIndex; ++i) {
        const Point& p = st.Outline[static_cast<std::size_t>(i)];
        // Every SegmentStride-th index is a corner.
        const bool corner = i % st.SegmentStride == 0;
        const bool short4 = corner || b.isHandle[static_cast<std::size_t>(i)];
        // Corners and handles were put on 4 decimals (or are the exact initial
        // values, which the long form keeps).
        for (double v : {p.x, p.y}) {
            // A short-form value is written with four decimals only if it already lies exactly on
            // four decimals. An initial value that does not keeps the long form, so reloading
            // gives back the same double.
            const bool exact = short4 && RoundTo4(v) == v;
            // A partner that the rules put on 0 up to rounding is stored as 0.
            if (!short4 && std::fabs(v) < 1e-9) v = 0.0;
            items.push_back(exact ? Format4(v) : tilora::FormatReal(v));
        }
    }
    return items;
}

// All items of the list.
std::vector<std::string> AllItems() {
    // The list opens with example 1's marker, followed by its items copied unchanged from the
    // program's own list.
    std::vector<std::string> all = {"[1"};
    for (const auto& s : design::FirstExampleItems()) all.push_back(s);
    for (const design::Design& d : design::Designs()) {
        Built b = Build(d);
        if (!b.error.empty()) {
            // A bad design ends the tool with status 1 here. In main this happens before the data
            // file is opened.
            std::cerr << "example " << d.number << ": " << b.error << "\n";
            std::exit(1);
        }
        all.push_back("[" + std::to_string(d.number));
        for (const auto& s : Items(b, d.type)) all.push_back(s);
        // Decorations follow the outline items, each prefixed so the data writer can tell them
        // apart.
        for (const auto& s : design::DecorationsOf(d.number)) all.push_back("Verzierung=" + s);
    }
    // The end marker closes the list; the data writer prints it without the three integers a
    // normal marker gets.
    all.push_back("[#");
    return all;
}

// The state of example k as loading it from the items gives.
TileDesign Load(const std::vector<std::string>& all, int k) {
    const std::string key = "[" + std::to_string(k);
    // Index just after the marker "[k". The marker must be in the list for the reads below to stay
    // inside it.
    std::size_t c = std::find(all.begin(), all.end(), key) - all.begin() + 1;
    const int type = std::stoi(all[c++]);
    const int N = std::stoi(all[c++]);
    // Starts from the initial design, so the fields besides the outline get their type's defaults.
    // Decoration items after the points are not read.
    TileDesign st = FreshState(type, N);
    st.LastPointIndex = std::stoi(all[c++]);
    for (int i = 0; i <= st.LastPointIndex; ++i) {
        st.Outline[static_cast<std::size_t>(i)].x = std::strtod(all[c++].c_str(), nullptr);
        st.Outline[static_cast<std::size_t>(i)].y = std::strtod(all[c++].c_str(), nullptr);
    }
    return st;
}

// ---------------------------------------------------------------------------
// Checks

double Cross(const Point& o, const Point& a, const Point& b) {
    // Twice the signed area of triangle o, a, b. Its sign tells which side of the line through o
    // and a the point b lies on; it is 0 when they are collinear.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The projection parameter t is clamped to [0, 1], so the distance is to the nearest point of the
// segment. A zero-length segment measures the distance to a.
double SegmentDistance(const Point& p, const Point& a, const Point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Counts only proper crossings: each segment's ends must lie strictly on opposite sides of the
// other's line. Touching at an end point or collinear overlap is not counted.
bool Intersect(const Point& a, const Point& b, const Point& c, const Point& d) {
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b);
    const double d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

struct Report {
    int crossings = 0;
    double minGap = 1e9;  // smallest distance between edges that do not meet
    // Edge indices of the closest pair, -1 while no pair has been measured.
    int gapA = -1, gapB = -1;
    // Largest change of any coordinate when the partner rules are reapplied from one handle.
    double ruleError = 0;
    // "ok" or the coverage description, at display sizes 5 and 3.
    std::string coverage5, coverage3;
    double area = 0;
};

Report Check(const TileDesign& loaded) {
    Report r;
    const int n = loaded.LastPointIndex + 1;
    const auto& P = loaded.Outline;
    for (int i = 0; i < n; ++i) {
        const Point& a = P[i];
        const Point& b = P[(i + 1) % n];
        // Shoelace sum over the closed outline; it is halved and made positive after the loop.
        r.area += a.x * b.y - b.x * a.y;
        // Edges sharing a point are skipped: j starts two past i, and the pair of the first and
        // last edge, which meet at point 0, is left out.
        for (int j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            const Point& c = P[j];
            const Point& d = P[(j + 1) % n];
            if (Intersect(a, b, c, d)) ++r.crossings;
            const double g = std::min({SegmentDistance(a, c, d), SegmentDistance(b, c, d),
                                       SegmentDistance(c, a, b), SegmentDistance(d, a, b)});
            if (g < r.minGap) { r.minGap = g; r.gapA = i; r.gapB = j; }
        }
    }
    r.area = std::fabs(r.area) / 2;
    const int N = loaded.PointsPerSegment;
    // Each handle's rules are applied to a fresh copy, and the largest move of any point is kept.
    // An outline that already satisfies the rules gives 0, up to the rounding of stored partners.
    tilora::ForEachHandleIndex(loaded.TileType, N, [&](int i) {
        TileDesign copy = loaded;
        tilora::ApplyPartnerRules(copy, i);
        for (int k = 0; k < n; ++k) {
            r.ruleError = std::max({r.ruleError, std::fabs(copy.Outline[k].x - P[k].x),
                                    std::fabs(copy.Outline[k].y - P[k].y)});
        }
    });
    for (int size : {5, 3}) {
        // Straight edges on the standard drawing area, the same size the pictures use.
        const auto cov = tilora::test::CheckFrameCoverage(loaded, tilora::DisplayScaleOf(size), kWidth, kHeight);
        (size == 5 ? r.coverage5 : r.coverage3) = cov.Ok() ? "ok" : cov.Describe();
    }
    return r;
}

// ---------------------------------------------------------------------------
// Pictures

QImage Frame(const TileDesign& st, int colouring, int displaySize, bool handles) {
    // Handles and the base outline are switched on together or not at all.
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    tilora::QPainterCanvas canvas(painter, kWidth, kHeight);
    tilora::ViewSettings fs;
    fs.DisplayScale = tilora::DisplayScaleOf(displaySize);
    fs.Width = kWidth;
    fs.Height = kHeight;
    fs.Colouring = colouring;
    fs.ShowHandles = handles;
    fs.ShowBaseOutline = handles;
    tilora::PaintFrame(st, fs, canvas);
    return img;
}

// The tile alone, large, with its point numbers: handles aqua, partners grey.
QImage TileView(const TileDesign& st, const std::string& title) {
    const int size = 700;
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = st.LastPointIndex + 1;
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (int i = 0; i < n; ++i) {
        x0 = std::min(x0, st.Outline[i].x); x1 = std::max(x1, st.Outline[i].x);
        y0 = std::min(y0, st.Outline[i].y); y1 = std::max(y1, st.Outline[i].y);
    }
    // The larger extent of the tile is scaled to 620 pixels, leaving a 40-pixel margin. Both axes
    // share the scale, so the shape keeps its proportions.
    const double s = (size - 80) / std::max(x1 - x0, y1 - y0);
    auto map = [&](const Point& q) {
        return QPointF(40 + (q.x - x0) * s, 40 + (q.y - y0) * s);
    };
    // The initial outline, for reference.
    TileDesign initial = FreshState(st.TileType, st.PointsPerSegment);
    QPolygonF base, poly;
    for (int i = 0; i < n; ++i) base << map(initial.Outline[i]);
    for (int i = 0; i < n; ++i) poly << map(st.Outline[i]);
    p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DashLine));
    p.drawPolygon(base);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(255, 240, 160));
    p.drawPolygon(poly);
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    for (int i = 0; i < n; ++i) {
        // Corners are red, other selectable points aqua, the rest grey; a corner stays red even if
        // it is selectable.
        const bool corner = i % st.SegmentStride == 0;
        const bool handle = tilora::IsSelectable(st.TileType, i, st.PointsPerSegment);
        p.setPen(Qt::black);
        p.setBrush(corner ? QColor(Qt::red) : handle ? QColor(0, 255, 255) : QColor(160, 160, 160));
        const QPointF c = map(st.Outline[i]);
        p.drawEllipse(c, 4, 4);
        p.drawText(c + QPointF(5, -5), QString::number(i));
    }
    f.setPixelSize(16);
    p.setFont(f);
    p.drawText(10, 20, QString::fromStdString(title));
    return img;
}

void Render(const std::vector<std::string>& all, const std::string& dir, const std::vector<int>& which) {
    std::vector<QImage> sheet5, sheet3;
    // Every example 1..12 is drawn at both sizes for the contact sheets, even when only some are
    // saved as files.
    for (int k = 1; k <= 12; ++k) {
        const TileDesign st = Load(all, k);
        std::string name = "Beispiel " + std::to_string(k);
        for (const auto& d : design::Designs())
            if (d.number == k && !d.name.empty()) name += ": " + d.name;
        const QImage m2s5 = Frame(st, tilora::kSingleColours, 5, false);
        const QImage m2s3 = Frame(st, tilora::kSingleColours, 3, false);
        sheet5.push_back(m2s5);
        sheet3.push_back(m2s3);
        // Examples not named on the command line stop here, after their sheet pictures have been
        // kept.
        if (!which.empty() && std::find(which.begin(), which.end(), k) == which.end()) continue;
        // The number is padded to two digits, for example ex03 and ex12.
        const std::string stem = dir + "/ex" + (k < 10 ? "0" : "") + std::to_string(k);
        m2s5.save(QString::fromStdString(stem + "_m2_s5.png"));
        m2s3.save(QString::fromStdString(stem + "_m2_s3.png"));
        // The m1 pictures use the gradient colouring with handles and base outline; the m2
        // pictures use single colours without them.
        Frame(st, tilora::kGradient, 5, true).save(QString::fromStdString(stem + "_m1_s5.png"));
        Frame(st, tilora::kGradient, 3, true).save(QString::fromStdString(stem + "_m1_s3.png"));
        TileView(st, name).save(QString::fromStdString(stem + "_tile.png"));
    }
    for (int pass = 0; pass < 2; ++pass) {
        const auto& imgs = pass == 0 ? sheet5 : sheet3;
        // Each sheet is a 4 by 3 grid of half-size frames, with gaps of 6 pixels across and 10
        // down. Picture k goes to column k % 4 and row k / 4 and is labelled k + 1.
        const int cw = kWidth / 2, ch = kHeight / 2;
        QImage sheet(4 * cw + 30, 3 * ch + 40, QImage::Format_RGB32);
        sheet.fill(QColor(60, 60, 60));
        QPainter p(&sheet);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QFont f = p.font();
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        for (int k = 0; k < 12; ++k) {
            const int x = 6 + (k % 4) * (cw + 6), y = 6 + (k / 4) * (ch + 10);
            p.drawImage(QRect(x, y, cw, ch), imgs[static_cast<std::size_t>(k)]);
            p.fillRect(x, y, 34, 20, Qt::white);
            p.setPen(Qt::black);
            p.drawText(x + 4, y + 15, QString::number(k + 1));
        }
        sheet.save(QString::fromStdString(dir + (pass == 0 ? "/contact_s5.png" : "/contact_s3.png")));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: design_examples data <file> | check | render <dir> [k...]\n";
        return 2;
    }
    const std::string cmd = argv[1];
    // The list is built for every command, so a bad design stops data, check and render alike.
    const std::vector<std::string> all = AllItems();
    if (cmd == "data") {
        if (argc < 3) return 2;
        std::ofstream out(argv[2], std::ios::binary);
        out << "// The items of the built-in examples: for each example its marker, the\n"
               "// tile type, the points per segment, the last point index and the x and y\n"
               "// of every outline point, then the example's decorations, one item\n"
               "// \"Verzierung=...\" each, in the form of the tile file. Written by\n"
               "// tools/design_examples.\n";
        std::size_t i = 0;
        while (i < all.size()) {
            // One line per marker with its three integers, then four points a line.
            std::string line = "\"" + all[i] + "\",";
            ++i;
            if (all[i - 1] != "[#") {
                for (int k = 0; k < 3; ++k) line += " \"" + all[i++] + "\",";
            }
            out << line << "\n";
            int count = 0;
            line.clear();
            // Items run up to the next marker. Outline values go eight to a line, which is four
            // points; each decoration gets its own line after any partial line is flushed.
            while (i < all.size() && all[i][0] != '[') {
                if (all[i].rfind("Verzierung=", 0) == 0) {
                    // A decoration: a line of its own.
                    if (!line.empty()) out << "    " << line << "\n";
                    out << "    \"" << all[i++] << "\",\n";
                    line.clear();
                    count = 0;
                    continue;
                }
                line += (count ? " \"" : "\"") + all[i++] + "\",";
                if (++count == 8) { out << "    " << line << "\n"; line.clear(); count = 0; }
            }
            if (!line.empty()) out << "    " << line << "\n";
        }
        return 0;
    }
    int failures = 0;
    // Both check and render run the checks on all twelve examples and print a line for each; data
    // has already returned before this point.
    for (int k = 1; k <= 12; ++k) {
        const TileDesign st = Load(all, k);
        const Report r = Check(st);
        std::printf("example %2d type %2d N %2d n %3d: crossings %d, min gap %.2f (edges %d/%d), "
                    "area %.0f, rules %.1e, coverage %s / %s\n",
                    k, st.TileType, st.PointsPerSegment, st.LastPointIndex, r.crossings, r.minGap,
                    r.gapA, r.gapB, r.area, r.ruleError, r.coverage5.c_str(), r.coverage3.c_str());
        // An example fails on any crossing or coverage fault at either size. From example 2 on, a
        // rule error above 1e-12 also fails it; example 1's items do not come from Build, so its
        // rule error is only printed.
        if (r.crossings || r.coverage5 != "ok" || r.coverage3 != "ok" || (k > 1 && r.ruleError > 1e-12))
            ++failures;
    }
    if (cmd == "render") {
        if (argc < 3) return 2;
        // If no Qt platform is set, the offscreen platform is chosen, so pictures render without a
        // display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        std::vector<int> which;
        // Numbers after the directory pick the examples to save. atoi gives 0 for a non-number,
        // which matches no example.
        for (int a = 3; a < argc; ++a) which.push_back(std::atoi(argv[a]));
        Render(all, argv[2], which);
    }
    // Status 1 if any example failed its checks, even after rendering.
    return failures ? 1 : 0;
}
