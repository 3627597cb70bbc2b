#include "render/symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/catalogue.hpp"
#include "render/frame.hpp"
#include "render/sweep.hpp"

namespace tilora {

namespace {

// The probe: the origin and two points 100 units along the axes, drawn at
// this scale, so that a copy's move is known to within 1e-6 unit (the
// lattice vectors are multiplied by thousands in a view far away).
constexpr double kProbeScale = 524288.0;
constexpr double kProbeArm = 100.0;
// The neighbourhood swept: model units either side of the origin.
constexpr double kProbeReach = 320.0;

class ProbeCanvas final : public Canvas {
public:
    void SetPenColor(Color) override {}
    void SetPenWidth(int) override {}
    void SetBrushColor(Color) override {}
    void SetBrushClear() override {}
    void Ellipse(int, int, int, int) override {}
    void Polygon(const IntPoint* points, int count) override {
        if (count >= 3) copies.push_back({points[0], points[1], points[2]});
    }
    std::vector<std::array<IntPoint, 3>> copies;
};

bool Near(double a, double b, double eps) { return std::fabs(a - b) <= eps; }

bool SameLinear(const PlaneMap& p, const PlaneMap& q) {
    constexpr double e = 1e-3;
    return Near(p.a, q.a, e) && Near(p.b, q.b, e) && Near(p.c, q.c, e) && Near(p.d, q.d, e);
}

bool IsIdentityLinear(const PlaneMap& p) { return SameLinear(p, PlaneMap{}); }

PlaneMap Inverse(const PlaneMap& m) {
    const double det = m.Determinant();
    PlaneMap r{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
    r.tx = -(r.a * m.tx + r.b * m.ty);
    r.ty = -(r.c * m.tx + r.d * m.ty);
    return r;
}

PlaneMap Compose(const PlaneMap& outer, const PlaneMap& inner) {  // outer ∘ inner
    PlaneMap r{outer.a * inner.a + outer.b * inner.c, outer.a * inner.b + outer.b * inner.d,
               outer.c * inner.a + outer.d * inner.c, outer.c * inner.b + outer.d * inner.d, 0, 0};
    const Point t = outer.Apply(Point{inner.tx, inner.ty});
    r.tx = t.x;
    r.ty = t.y;
    return r;
}

// The group as the lattice and one map per turn or mirror part (the maps
// modulo the translations).
struct Group {
    bool lattice = false;
    Point e1, e2;
    std::vector<PlaneMap> cosets;  // without the identity
};

Group GroupOf(const std::vector<PlaneMap>& maps) {
    Group g;
    std::vector<Point> shifts;
    for (const PlaneMap& m : maps)
        if (IsIdentityLinear(m) && std::hypot(m.tx, m.ty) > 1.0) shifts.push_back(Point{m.tx, m.ty});
    const auto length = [](const Point& p) { return std::hypot(p.x, p.y); };
    std::sort(shifts.begin(), shifts.end(), [&](const Point& p, const Point& q) { return length(p) < length(q); });
    for (const Point& s : shifts) {
        if (!g.lattice && g.e1.x == 0 && g.e1.y == 0) {
            g.e1 = s;
            continue;
        }
        const double cross = g.e1.x * s.y - g.e1.y * s.x;
        if (std::fabs(cross) > 1e-3 * length(g.e1) * length(s)) {
            g.e2 = s;
            g.lattice = true;
            break;
        }
    }
    // Right and down on the screen where the lattice allows, e2 turning
    // clockwise from e1.
    if (g.lattice) {
        if (g.e1.x < -1e-6 || (std::fabs(g.e1.x) <= 1e-6 && g.e1.y < 0)) g.e1 = Point{-g.e1.x, -g.e1.y};
        if (g.e1.x * g.e2.y - g.e1.y * g.e2.x < 0) g.e2 = Point{-g.e2.x, -g.e2.y};
    }
    for (const PlaneMap& m : maps) {
        if (IsIdentityLinear(m)) continue;
        bool known = false;
        for (const PlaneMap& c : g.cosets) known = known || SameLinear(c, m);
        if (!known) g.cosets.push_back(m);
    }
    return g;
}

// What the lattice of a design depends on: its type, row height, row shift
// and type 17's steps. The caches below keep the last key they derived for.
struct LatticeKey {
    int type = 0;
    double rowHeight = 0;
    std::int32_t slant = 0;
    Lattice17 lattice{};

    static LatticeKey Of(const TileDesign& d) {
        return LatticeKey{d.TileType, d.RowHeight, d.SlantOffset, d.Type17Lattice};
    }
    bool operator==(const LatticeKey& o) const {
        return type == o.type && rowHeight == o.rowHeight && slant == o.slant &&
               lattice.StepIX == o.lattice.StepIX && lattice.StepIY == o.lattice.StepIY &&
               lattice.StepJX == o.lattice.StepJX && lattice.StepJY == o.lattice.StepJY;
    }
};

// The last group derived, for the frames of a drag that do not change the
// lattice.
struct GroupCache {
    std::mutex lock;
    bool valid = false;
    LatticeKey key;
    Group group;
};

Group CachedGroup(const TileDesign& design) {
    static GroupCache cache;
    const std::lock_guard<std::mutex> hold(cache.lock);
    const LatticeKey key = LatticeKey::Of(design);
    if (!cache.valid || !(cache.key == key)) {
        cache.group = GroupOf(CopyMaps(design));
        cache.valid = true;
        cache.key = key;
    }
    return cache.group;
}

struct Rect {
    double x0, x1, y0, y1;
    bool Contains(const Point& p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// The index range of (m, n) for which base + m·u + n·v can lie in the box
// [lo0, hi0] x [lo1, hi1] of its two coordinates.
struct IndexBox {
    std::int64_t m0 = 0, m1 = -1, n0 = 0, n1 = -1;
};

IndexBox IndexesReaching(Point base, Point u, Point v, double lo0, double hi0, double lo1, double hi1) {
    const double det = u.x * v.y - u.y * v.x;
    IndexBox r;
    if (!(std::fabs(det) > 1e-12)) return r;
    double mLo = 1e300, mHi = -1e300, nLo = 1e300, nHi = -1e300;
    for (const double px : {lo0, hi0})
        for (const double py : {lo1, hi1}) {
            const double rx = px - base.x, ry = py - base.y;
            const double m = (rx * v.y - ry * v.x) / det;
            const double n = (u.x * ry - u.y * rx) / det;
            mLo = std::min(mLo, m); mHi = std::max(mHi, m);
            nLo = std::min(nLo, n); nHi = std::max(nHi, n);
        }
    // A range wider than this is a degenerate lattice (or an absurd view):
    // nothing is listed rather than millions of elements. Where the range
    // lies does not matter: a view far from the origin has its elements too.
    constexpr double kWidest = 8000;
    if (!(mHi - mLo <= kWidest) || !(nHi - nLo <= kWidest) || !(std::fabs(mLo) < 1e15) || !(std::fabs(nLo) < 1e15))
        return r;
    r.m0 = static_cast<std::int64_t>(std::floor(mLo));
    r.m1 = static_cast<std::int64_t>(std::ceil(mHi));
    r.n0 = static_cast<std::int64_t>(std::floor(nLo));
    r.n1 = static_cast<std::int64_t>(std::ceil(nHi));
    return r;
}

int OrderOfTurn(const PlaneMap& m) {
    const double angle = std::fabs(std::atan2(m.c, m.a));
    if (angle < 1e-3) return 1;
    return static_cast<int>(std::lround(2 * kPiDouble / angle));
}

// Clips the line through p along u to the rectangle; false if it misses.
bool ClipLine(const Rect& r, Point p, Point u, Point& from, Point& to) {
    double t0 = -1e300, t1 = 1e300;
    const double lo[2] = {r.x0, r.y0}, hi[2] = {r.x1, r.y1}, p0[2] = {p.x, p.y}, d[2] = {u.x, u.y};
    for (int a = 0; a < 2; ++a) {
        if (std::fabs(d[a]) < 1e-12) {
            if (p0[a] < lo[a] || p0[a] > hi[a]) return false;
            continue;
        }
        double ta = (lo[a] - p0[a]) / d[a], tb = (hi[a] - p0[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 >= t1) return false;
    from = Point{p.x + t0 * u.x, p.y + t0 * u.y};
    to = Point{p.x + t1 * u.x, p.y + t1 * u.y};
    return true;
}

// The orders of the turns the type's edges name ("C3", "C4", "C6").
std::vector<int> NamedTurnOrders(int type) {
    std::vector<int> orders;
    if (type < 1 || type > kTypeCount) return orders;
    const std::string_view label = TypeLabels()[static_cast<std::size_t>(type - 1)];
    for (std::size_t k = 0; k + 1 < label.size(); ++k)
        if (label[k] == 'C' && (label[k + 1] == '3' || label[k + 1] == '4' || label[k + 1] == '6'))
            orders.push_back(label[k + 1] - '0');
    return orders;
}

// The tile's own turns: where the placement puts only translates of a tile
// that the partner rules keep symmetric (the hexagon with six C3 edges),
// the tiling has the turns of the tile too. Tested on the outline itself
// about its centroid (every point must land on a point), for the orders
// the type's edges name only: a square of type 1 happens to be symmetric,
// but nothing keeps it so.
std::vector<PlaneMap> OwnTurns(const TileDesign& design) {
    std::vector<PlaneMap> turns;
    const std::vector<int> named = NamedTurnOrders(design.TileType);
    if (named.empty()) return turns;
    const int n = OutlinePointCount(design);
    if (n < 3) return turns;
    double cx = 0, cy = 0;
    for (int k = 0; k < n; ++k) {
        cx += design.Outline[static_cast<std::size_t>(k)].x;
        cy += design.Outline[static_cast<std::size_t>(k)].y;
    }
    cx /= n;
    cy /= n;
    if (!std::isfinite(cx) || !std::isfinite(cy)) return turns;
    for (const int order : named) {
        const double a = 2 * kPiDouble / order;
        PlaneMap r{std::cos(a), -std::sin(a), std::sin(a), std::cos(a), 0, 0};
        r.tx = cx - (r.a * cx + r.b * cy);
        r.ty = cy - (r.c * cx + r.d * cy);
        bool all = true;
        for (int k = 0; k < n && all; ++k) {
            const Point q = r.Apply(design.Outline[static_cast<std::size_t>(k)]);
            bool hit = false;
            for (int j = 0; j < n && !hit; ++j) {
                const Point& o = design.Outline[static_cast<std::size_t>(j)];
                hit = std::fabs(o.x - q.x) < 1e-3 && std::fabs(o.y - q.y) < 1e-3;
            }
            all = hit;
        }
        if (!all) continue;
        // this turn and its powers
        PlaneMap power = r;
        for (int k = 1; k < order; ++k) {
            turns.push_back(power);
            power = Compose(r, power);
        }
        break;
    }
    return turns;
}

}  // namespace

std::vector<PlaneMap> CopyMaps(const TileDesign& design) {
    std::vector<PlaneMap> maps;
    if (design.TileType < 1 || design.TileType > 32) return maps;
    TileDesign probe = design;
    probe.Outline = OutlineArray{};
    probe.Outline[1] = Point{kProbeArm, 0};
    probe.Outline[2] = Point{0, kProbeArm};
    probe.LastPointIndex = 2;
    ViewSettings view;
    view.Width = view.Height = static_cast<std::int32_t>(2 * kProbeReach * kProbeScale);
    view.DisplayScale = kProbeScale;
    view.ShowHandles = view.ShowBaseOutline = false;
    ProbeCanvas canvas;
    FrameContext f(canvas, probe, view);
    f.CentreX = view.Width / 2;
    f.CentreY = view.Height / 2;
    // only the cells that reach the probe's area (the classic start
    // formulas of some placements do not shrink with the scale)
    f.ClassicRanges = false;
    TilingSweep(f);
    const auto model = [&](const IntPoint& p) {
        return Point{(p.x - f.CentreX) / kProbeScale, (p.y - f.CentreY) / kProbeScale};
    };
    for (const auto& c : canvas.copies) {
        const Point o = model(c[0]), x = model(c[1]), y = model(c[2]);
        PlaneMap m{(x.x - o.x) / kProbeArm, (y.x - o.x) / kProbeArm, (x.y - o.y) / kProbeArm,
                   (y.y - o.y) / kProbeArm, o.x, o.y};
        // Every turn and mirror of a tiling is a multiple of 30 degrees:
        // the linear part exactly, not as the pixels round it.
        const double step = kPiDouble / 6;
        if (m.Determinant() > 0) {
            const double a = std::round(std::atan2(m.c, m.a) / step) * step;
            m.a = std::cos(a); m.b = -std::sin(a); m.c = std::sin(a); m.d = std::cos(a);
        } else {
            const double a = std::round(std::atan2(m.c, m.a) / step) * step;  // twice the axis angle
            m.a = std::cos(a); m.b = std::sin(a); m.c = std::sin(a); m.d = -std::cos(a);
        }
        maps.push_back(m);
    }
    // Relative to the copy that is the base tile (the identity in every
    // placement; the first copy otherwise).
    std::size_t base = 0;
    for (std::size_t k = 0; k < maps.size(); ++k)
        if (IsIdentityLinear(maps[k]) && std::hypot(maps[k].tx, maps[k].ty) < 0.01) {
            base = k;
            break;
        }
    if (!maps.empty()) {
        const PlaneMap back = Inverse(maps[base]);
        for (PlaneMap& m : maps) m = Compose(m, back);
    }
    return maps;
}

namespace {

// What a design's symmetry is, independent of the view: the lattice, one
// representative of every class of rotation centres and of glide or mirror
// axes under the lattice's translations. A view lists the translates of the
// representatives that fall into its area.
struct CentreClass {
    Point at;  // in the cell spanned by e1 and e2 at the origin
    int order;
};

struct AxisClass {
    Point u, n;     // along the axis and across it
    double offset;  // the axis is x·n = offset + k·period for every whole k
    double period;  // the smallest move across the axis of a lattice translation
    double glide;   // the shortest glide along u; 0 for a mirror
};

struct DesignElements {
    Group group;
    std::vector<CentreClass> centres;
    std::vector<AxisClass> axes;
};

// (α, β) with p = α e1 + β e2.
Point LatticeCoordinates(const Group& g, const Point& p) {
    const double det = g.e1.x * g.e2.y - g.e1.y * g.e2.x;
    return Point{(p.x * g.e2.y - p.y * g.e2.x) / det, (g.e1.x * p.y - g.e1.y * p.x) / det};
}

// p moved by a lattice translation into the cell [0, 1) x [0, 1) of e1, e2.
Point IntoCell(const Group& g, const Point& p) {
    const Point c = LatticeCoordinates(g, p);
    const double i = std::floor(c.x), j = std::floor(c.y);
    return Point{p.x - i * g.e1.x - j * g.e2.x, p.y - i * g.e1.y - j * g.e2.y};
}

// Whether p and q differ by a lattice translation (to within a 64th unit).
bool SameClass(const Group& g, const Point& p, const Point& q) {
    const Point c = LatticeCoordinates(g, Point{p.x - q.x, p.y - q.y});
    const double i = std::round(c.x), j = std::round(c.y);
    const double rx = p.x - q.x - i * g.e1.x - j * g.e2.x, ry = p.y - q.y - i * g.e1.y - j * g.e2.y;
    return std::hypot(rx, ry) <= 1.0 / 32;
}

DesignElements DeriveForDesign(const TileDesign& design) {
    DesignElements out;
    Group& g = out.group;
    g = CachedGroup(design);
    // the tile's own turns, combined with every part the copies give
    const std::vector<PlaneMap> own = OwnTurns(design);
    if (!own.empty()) {
        std::vector<PlaneMap> parts = g.cosets;
        parts.push_back(PlaneMap{});
        for (const PlaneMap& p : parts)
            for (const PlaneMap& t : own) {
                const PlaneMap m = Compose(p, t);
                if (IsIdentityLinear(m)) continue;
                bool known = false;
                for (const PlaneMap& c : g.cosets) known = known || SameLinear(c, m);
                if (!known) g.cosets.push_back(m);
            }
    }
    if (!g.lattice) return out;

    // Rotation centres: (I − L)⁻¹ (t + v) for every lattice vector v; modulo
    // the lattice a turn of order k has at most four classes, all reached by
    // v = i e1 + j e2 with small i and j. A spot that is the centre of turns
    // of several orders shows the highest.
    for (const PlaneMap& m : g.cosets) {
        if (m.Determinant() < 0) continue;
        const int order = OrderOfTurn(m);
        if (order < 2) continue;
        const double ia = 1 - m.a, ib = -m.b, ic = -m.c, id = 1 - m.d;
        const double det = ia * id - ib * ic;
        if (std::fabs(det) < 1e-9) continue;
        const auto solve = [&](Point p) {
            return Point{(id * p.x - ib * p.y) / det, (-ic * p.x + ia * p.y) / det};
        };
        const Point c0 = solve(Point{m.tx, m.ty});
        const Point u = solve(g.e1), v = solve(g.e2);
        for (int i = -1; i <= 3; ++i)
            for (int j = -1; j <= 3; ++j) {
                const Point c = IntoCell(g, Point{c0.x + i * u.x + j * v.x, c0.y + i * u.y + j * v.y});
                bool seen = false;
                for (CentreClass& known : out.centres)
                    if (SameClass(g, known.at, c)) {
                        seen = true;
                        known.order = std::max(known.order, order);
                        break;
                    }
                if (!seen) out.centres.push_back(CentreClass{c, order});
            }
    }

    // Glide and mirror axes: the line x·n = b/2 along u, gliding by a·u,
    // where t + v = a·u + b·n. A translation moves the line across by a
    // multiple of the period and keeps its glides; of the glides of one line
    // the shortest is shown (of two as short, the one along u, so that all
    // arrows agree).
    const double e1n = std::hypot(g.e1.x, g.e1.y), e2n = std::hypot(g.e2.x, g.e2.y);
    for (const PlaneMap& m : g.cosets) {
        if (m.Determinant() > 0) continue;
        const double phi = std::atan2(m.c, m.a) / 2;
        const Point u{std::cos(phi), std::sin(phi)}, n{-std::sin(phi), std::cos(phi)};
        double period = 1e300;
        for (int i = -6; i <= 6; ++i)
            for (int j = -6; j <= 6; ++j) {
                const double across = std::fabs((i * g.e1.x + j * g.e2.x) * n.x + (i * g.e1.y + j * g.e2.y) * n.y);
                if (across > 1e-6 * (e1n + e2n)) period = std::min(period, across);
            }
        if (!(period < 1e300)) continue;
        std::vector<AxisClass> lines;
        for (int i = -4; i <= 4; ++i)
            for (int j = -4; j <= 4; ++j) {
                const Point t{m.tx + i * g.e1.x + j * g.e2.x, m.ty + i * g.e1.y + j * g.e2.y};
                const double a = t.x * u.x + t.y * u.y, b = t.x * n.x + t.y * n.y;
                double offset = std::fmod(b / 2, period);
                if (offset < 0) offset += period;
                if (period - offset < 1e-3) offset = 0;
                AxisClass* same = nullptr;
                for (AxisClass& l : lines)
                    if (std::fabs(l.offset - offset) <= 1e-3) same = &l;
                if (same == nullptr) {
                    lines.push_back(AxisClass{u, n, offset, period, a});
                    continue;
                }
                const double was = std::fabs(same->glide), now = std::fabs(a);
                if (now < was - 1e-3 || (std::fabs(now - was) <= 1e-3 && a > same->glide)) same->glide = a;
            }
        for (AxisClass& l : lines) {
            if (std::fabs(l.glide) < 1e-2) l.glide = 0;
            out.axes.push_back(l);
        }
    }
    return out;
}

// The elements of the last design, for the frames that change only the view
// (zoom, pan, repaints) and for the repeated frames of one drag position.
struct DesignCache {
    std::mutex lock;
    bool valid = false;
    LatticeKey key;
    std::int32_t last = -1;
    OutlineArray outline{};
    std::shared_ptr<const DesignElements> elements;

    // The outline matters only where the tile's own turns may add centres
    // (the types whose edges name C3, C4 or C6); every other type's
    // elements follow from its lattice alone, so the frames of a drag that
    // keeps the lattice share them.
    bool Matches(const TileDesign& d) const {
        if (!valid || !(key == LatticeKey::Of(d))) return false;
        if (NamedTurnOrders(d.TileType).empty()) return true;
        return last == d.LastPointIndex && std::memcmp(outline.data(), d.Outline.data(), sizeof(outline)) == 0;
    }
};

std::shared_ptr<const DesignElements> ElementsOf(const TileDesign& design) {
    static DesignCache cache;
    {
        const std::lock_guard<std::mutex> hold(cache.lock);
        if (cache.Matches(design)) return cache.elements;
    }
    auto derived = std::make_shared<const DesignElements>(DeriveForDesign(design));
    const std::lock_guard<std::mutex> hold(cache.lock);
    cache.valid = true;
    cache.key = LatticeKey::Of(design);
    cache.last = design.LastPointIndex;
    cache.outline = design.Outline;
    cache.elements = derived;
    return derived;
}

}  // namespace

namespace {

// SymmetryInView into out, keeping its lists' storage: zoomed far out a view
// lists thousands of centres, and storage that large taken afresh for every
// frame costs its pages again each time.
void ListInView(const DesignElements& d, const TileDesign& design, const ViewSettings& view, SymmetryElements& out) {
    out.centres.clear();
    out.axes.clear();
    out.origin = out.first = out.second = Point{};
    out.lattice = false;
    const double s = view.DisplayScale;
    if (!(s > 0) || !std::isfinite(s)) return;
    const double margin = 12.0 * (view.PixelRatio > 1 ? view.PixelRatio : 1.0) / s;
    const Rect area{(0 - OriginX(view)) / s - margin, (view.Width - OriginX(view)) / s + margin,
                    (0 - OriginY(view)) / s - margin, (view.Height - OriginY(view)) / s + margin};
    const Group& g = d.group;
    out.origin = design.Outline[0];
    out.first = g.e1;
    out.second = g.e2;
    out.lattice = g.lattice;
    if (!g.lattice) return;
    for (const CentreClass& c : d.centres) {
        const IndexBox box = IndexesReaching(c.at, g.e1, g.e2, area.x0, area.x1, area.y0, area.y1);
        for (std::int64_t i = box.m0; i <= box.m1; ++i)
            for (std::int64_t j = box.n0; j <= box.n1; ++j) {
                const Point p{c.at.x + i * g.e1.x + j * g.e2.x, c.at.y + i * g.e1.y + j * g.e2.y};
                if (area.Contains(p)) out.centres.push_back(RotationCentre{p, c.order});
            }
    }
    for (const AxisClass& a : d.axes) {
        // the offsets the area spans across the axis
        double lo = 1e300, hi = -1e300;
        for (const double x : {area.x0, area.x1})
            for (const double y : {area.y0, area.y1}) {
                lo = std::min(lo, x * a.n.x + y * a.n.y);
                hi = std::max(hi, x * a.n.x + y * a.n.y);
            }
        const double k0 = std::ceil((lo - a.offset) / a.period), k1 = std::floor((hi - a.offset) / a.period);
        // as for the centres: an absurd count lists nothing
        if (!(k1 - k0 <= 8000) || !(std::fabs(k0) < 1e15)) continue;
        for (double k = k0; k <= k1; ++k) {
            const double offset = a.offset + k * a.period;
            SymmetryAxis line;
            if (!ClipLine(area, Point{a.n.x * offset, a.n.y * offset}, a.u, line.from, line.to)) continue;
            line.glide = Point{a.glide * a.u.x, a.glide * a.u.y};
            out.axes.push_back(line);
        }
    }
}

}  // namespace

SymmetryElements SymmetryInView(const TileDesign& design, const ViewSettings& view) {
    SymmetryElements out;
    ListInView(*ElementsOf(design), design, view, out);
    return out;
}

namespace {
IntPoint ToPixel(const ViewSettings& view, const Point& p) {
    const Extended s = view.DisplayScale;
    return IntPoint{RoundToPixel(s * p.x + OriginX(view)), RoundToPixel(s * p.y + OriginY(view))};
}

// A filled arrow head at tip pointing along (ux, uy); one-sided when half.
void ArrowHead(Canvas& canvas, IntPoint tip, double ux, double uy, int size, bool half) {
    const double nx = -uy, ny = ux;
    const auto at = [&](double along, double across) {
        return IntPoint{static_cast<std::int32_t>(std::lround(tip.x - along * ux + across * nx)),
                        static_cast<std::int32_t>(std::lround(tip.y - along * uy + across * ny))};
    };
    if (half) {
        const IntPoint head[3] = {tip, at(size * 1.6, size), at(size * 1.6, 0)};
        canvas.Polygon(head, 3);
    } else {
        const IntPoint head[3] = {tip, at(size * 1.6, size * 0.8), at(size * 1.6, -size * 0.8)};
        canvas.Polygon(head, 3);
    }
}

// The corners of a regular marker around (0, 0), computed once per frame.
struct MarkerShape {
    int corners = 0;
    std::array<IntPoint, 6> at{};
};

MarkerShape RegularShape(int corners, double radius, double turn) {
    MarkerShape m;
    m.corners = corners;
    for (int k = 0; k < corners; ++k) {
        const double a = turn + 2 * kPiDouble * k / corners;
        m.at[static_cast<std::size_t>(k)] = IntPoint{static_cast<std::int32_t>(std::lround(radius * std::cos(a))),
                                                     static_cast<std::int32_t>(std::lround(radius * std::sin(a)))};
    }
    return m;
}

// The pixel of a coordinate well within the 32-bit range, to nearest with
// ties to even; in double precision (a mark may sit a pixel off where the
// extended product would round the other way: it marks a spot, it is not
// an edge that must meet another).
std::int32_t NearestPixel(double v) {
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return static_cast<std::int32_t>(std::lrint(v));
#endif
}

constexpr Color kAxisBlue = ColorFromRgb(0, 40, 200);
constexpr Color kLatticePurple = ColorFromRgb(150, 0, 170);

Color MarkerFill(int order) {
    switch (order) {
        case 2: return ColorFromRgb(255, 190, 0);
        case 3: return ColorFromRgb(0, 170, 60);
        case 4: return ColorFromRgb(0, 110, 255);
        default: return ColorFromRgb(230, 0, 40);
    }
}

}  // namespace

namespace {

// What the overlay draws in one view, in pixels, ready for the canvas: the
// same design elements in the same view give the same figures, so a frame
// that changes neither (a repaint, a drag that keeps the lattice and the
// base tile's first point) draws them again without listing and placing
// them anew.
struct OverlayFigures {
    // what they were made for
    std::shared_ptr<const DesignElements> elements;
    Point origin;
    double scale = 0, pixelRatio = 0;
    std::int32_t width = 0, height = 0, offsetX = 0, offsetY = 0;
    bool made = false;

    bool MadeFor(const DesignElements* d, const TileDesign& design, const ViewSettings& view) const {
        return made && elements.get() == d && origin.x == design.Outline[0].x && origin.y == design.Outline[0].y &&
               scale == view.DisplayScale && pixelRatio == view.PixelRatio && width == view.Width &&
               height == view.Height && offsetX == view.OffsetX && offsetY == view.OffsetY;
    }

    // Axes: dashes of 12 pixels with gaps of 7, one device pixel per
    // device-independent one across (a wider pen's dashes are runs of its
    // width), and a half-arrow for the glide. The parallel axes have one
    // dash pattern and one arrow, so all their dashes are one call and
    // every part of their arrows one stamp at all their middles.
    struct ArrowFigure {
        IntPoint tip;                  // from the middle of the axis
        std::array<IntPoint, 3> head;  // the half head, from the middle
        IntPoint across;               // the shaft's next line
    };
    struct AxisFamily {
        int dash = 0, gap = 0;
        ArrowFigure arrow{};
        std::size_t firstEnd = 0, firstMiddle = 0;  // where its lines and middles start
        int lines = 0;
    };
    int pen = 1, axisPen = 1;
    std::vector<IntPoint> mirrors;  // two ends each
    std::vector<AxisFamily> families;
    std::vector<int> familyOf;  // per axis, while they are made
    std::vector<IntPoint> ends, middles;
    // the translations: from the base tile to each shown tip
    bool lattice = false;
    IntPoint latticeFrom{};
    std::array<IntPoint, 2> latticeTips{};
    int latticeArrows = 0;
    int latticeHead = 0;
    // the marks: 2-fold lenses (a, b: half width and height), triangles,
    // squares and hexagons, the places of each kind
    int a = 1, b = 1;
    MarkerShape triangle, square, hexagon;
    std::array<std::vector<IntPoint>, 4> placesOf;
};

void MakeOverlayFigures(const ViewSettings& view, const SymmetryElements& e, OverlayFigures& out) {
    const double s = view.DisplayScale;
    // marks in device-independent pixels
    const double u = view.PixelRatio > 1 && view.PixelRatio <= 8 ? view.PixelRatio : 1.0;
    out.pen = static_cast<int>(std::lround(2 * u));
    out.axisPen = static_cast<int>(std::lround(u));
    out.mirrors.clear();
    out.families.clear();
    out.familyOf.clear();
    out.ends.clear();
    out.middles.clear();
    const int headSize = static_cast<int>(std::lround(5 * u)) + (out.pen >= 2 ? 1 : 0);
    std::vector<OverlayFigures::AxisFamily>& families = out.families;
    for (const SymmetryAxis& a : e.axes) {
        out.familyOf.push_back(-1);
        const double dx = (a.to.x - a.from.x) * s, dy = (a.to.y - a.from.y) * s;
        const double length = std::hypot(dx, dy);
        if (length < 1) continue;
        const double ux = dx / length, uy = dy / length;
        const IntPoint start = ToPixel(view, a.from);
        const bool mirror = a.glide.x == 0 && a.glide.y == 0;
        if (mirror) {
            out.mirrors.push_back(start);
            out.mirrors.push_back(ToPixel(view, a.to));
            continue;
        }
        // dash and gap measured along the longer axis, as the canvas counts
        const double along = std::max(std::fabs(ux), std::fabs(uy));
        const int dash = std::max(1, static_cast<int>(std::lround(12 * u * along)));
        const int gap = std::max(1, static_cast<int>(std::lround(7 * u * along)));
        // The glide from the middle of the visible part, drawn solid: a
        // shaft as wide as the pen, of 1-pixel lines side by side, and a
        // head outlined one pixel wide (a wide pen's bands and mitres are cut
        // row by row in floating point, at many times the cost).
        const double gl = std::hypot(a.glide.x, a.glide.y) * s;
        const double gx = a.glide.x * s / gl, gy = a.glide.y * s / gl;
        const double shown = std::clamp(gl, 14.0 * u, 80.0 * u);
        OverlayFigures::ArrowFigure arrow;
        arrow.tip = IntPoint{static_cast<std::int32_t>(std::lround(shown * gx)),
                             static_cast<std::int32_t>(std::lround(shown * gy))};
        arrow.across = std::fabs(gx) >= std::fabs(gy) ? IntPoint{0, 1} : IntPoint{1, 0};
        const auto head = [&](double back, double side) {
            return IntPoint{arrow.tip.x + static_cast<std::int32_t>(std::lround(-back * gx - side * gy)),
                            arrow.tip.y + static_cast<std::int32_t>(std::lround(-back * gy + side * gx))};
        };
        arrow.head = {arrow.tip, head(headSize * 1.6, headSize), head(headSize * 1.6, 0)};
        std::size_t f = 0;
        while (f < families.size() && !(families[f].dash == dash && families[f].gap == gap &&
                                         families[f].arrow.tip == arrow.tip && families[f].arrow.head == arrow.head))
            ++f;
        if (f == families.size()) {
            OverlayFigures::AxisFamily family;
            family.dash = dash;
            family.gap = gap;
            family.arrow = arrow;
            families.push_back(family);
        }
        ++families[f].lines;
        out.familyOf.back() = static_cast<int>(f);
    }
    // the lines and middles of a family next to each other, in the order of
    // the axes
    std::size_t listed = 0;
    for (OverlayFigures::AxisFamily& family : families) {
        family.firstEnd = 2 * listed;
        family.firstMiddle = listed;
        listed += static_cast<std::size_t>(family.lines);
        family.lines = 0;
    }
    out.ends.resize(2 * listed);
    out.middles.resize(listed);
    for (std::size_t k = 0; k < e.axes.size(); ++k) {
        if (out.familyOf[k] < 0) continue;
        OverlayFigures::AxisFamily& family = families[static_cast<std::size_t>(out.familyOf[k])];
        const SymmetryAxis& a = e.axes[k];
        const std::size_t n = static_cast<std::size_t>(family.lines++);
        out.ends[family.firstEnd + 2 * n] = ToPixel(view, a.from);
        out.ends[family.firstEnd + 2 * n + 1] = ToPixel(view, a.to);
        out.middles[family.firstMiddle + n] = ToPixel(view, Point{(a.from.x + a.to.x) / 2, (a.from.y + a.to.y) / 2});
    }
    // Translations from the base tile.
    out.lattice = e.lattice;
    out.latticeArrows = 0;
    out.latticeHead = static_cast<int>(std::lround(5 * u)) + 1;
    if (e.lattice) {
        out.latticeFrom = ToPixel(view, e.origin);
        const IntPoint o = out.latticeFrom;
        for (const Point& t : {e.first, e.second}) {
            const IntPoint tip = ToPixel(view, Point{e.origin.x + t.x, e.origin.y + t.y});
            const double len = std::hypot(static_cast<double>(tip.x) - o.x, static_cast<double>(tip.y) - o.y);
            if (len < 4) continue;
            out.latticeTips[static_cast<std::size_t>(out.latticeArrows++)] = tip;
        }
    }
    // Centres: where they would lie closer than three marks' widths (zoomed
    // far out) the marks shrink with their spacing, down to a quarter, so
    // that they do not cover the tiling.
    const double left = -20.0 * u, right = view.Width + 20.0 * u, top = -20.0 * u, bottom = view.Height + 20.0 * u;
    const double spacing = e.centres.empty()
                               ? 0.0
                               : std::sqrt(static_cast<double>(view.Width) * view.Height / static_cast<double>(e.centres.size()));
    const double fit = std::clamp(spacing / (3 * 16 * u), 0.25, 1.0);
    const double radius = 8 * u * fit;
    out.triangle = RegularShape(3, radius, -kPiDouble / 2);
    out.square = RegularShape(4, radius, kPiDouble / 4);
    out.hexagon = RegularShape(6, radius, 0);
    out.a = std::max(1, static_cast<int>(std::lround(4 * u * fit)));
    out.b = std::max(1, static_cast<int>(std::lround(7 * u * fit)));
    // the places of each kind, in one pass: 2-, 3-, 4- and 6-fold
    for (std::vector<IntPoint>& p : out.placesOf) p.clear();
    for (const RotationCentre& c : e.centres) {
        if (c.order < 2) continue;
        const double px = s * c.at.x + OriginX(view), py = s * c.at.y + OriginY(view);
        if (px < left || px > right || py < top || py > bottom) continue;
        out.placesOf[static_cast<std::size_t>(c.order > 4 ? 3 : c.order - 2)].push_back(
            IntPoint{NearestPixel(px), NearestPixel(py)});
    }
}

void PaintOverlayFigures(const OverlayFigures& o, Canvas& canvas) {
    canvas.SetPenWidth(o.axisPen);
    canvas.SetPenColor(kAxisBlue);
    // a two-point polygon has nothing to fill: no brush saves the scan
    canvas.SetBrushClear();
    for (std::size_t k = 0; k + 1 < o.mirrors.size(); k += 2) canvas.Polyline(o.mirrors.data() + k, 2);
    for (const OverlayFigures::AxisFamily& family : o.families)
        canvas.DashedLines(o.ends.data() + family.firstEnd, family.lines, family.dash, family.gap);
    canvas.SetPenWidth(1);
    for (const OverlayFigures::AxisFamily& family : o.families) {
        const IntPoint* at = o.middles.data() + family.firstMiddle;
        const OverlayFigures::ArrowFigure& arrow = family.arrow;
        // The shaft's lines side by side as one figure: the outline of the
        // band from the first line to the last (its two ends one pixel
        // long), filled where it is wider than two lines.
        const int first = -(std::max(o.pen, 1) - 1) / 2, last = std::max(o.pen, 1) / 2;
        const IntPoint from{first * arrow.across.x, first * arrow.across.y}, to{last * arrow.across.x, last * arrow.across.y};
        const IntPoint shaft[4] = {from, IntPoint{arrow.tip.x + from.x, arrow.tip.y + from.y},
                                   IntPoint{arrow.tip.x + to.x, arrow.tip.y + to.y}, to};
        if (last - first >= 2) canvas.SetBrushColor(kAxisBlue);
        canvas.PolygonAt(shaft, last > first ? 4 : 2, at, family.lines);
        canvas.SetBrushColor(kAxisBlue);
        canvas.PolygonAt(arrow.head.data(), 3, at, family.lines);
        canvas.SetBrushClear();
    }
    // Translations from the base tile: as the glides, shafts of 1-pixel
    // lines side by side as wide as the pen and a head outlined one pixel
    // wide.
    if (o.lattice) {
        canvas.SetPenWidth(1);
        canvas.SetPenColor(kLatticePurple);
        canvas.SetBrushClear();
        const IntPoint from = o.latticeFrom;
        for (int n = 0; n < o.latticeArrows; ++n) {
            const IntPoint tip = o.latticeTips[static_cast<std::size_t>(n)];
            const IntPoint across = std::abs(tip.x - from.x) >= std::abs(tip.y - from.y) ? IntPoint{0, 1} : IntPoint{1, 0};
            for (int k = -(std::max(o.pen, 1) - 1) / 2; k <= std::max(o.pen, 1) / 2; ++k) {
                const IntPoint shaft[2] = {IntPoint{from.x + k * across.x, from.y + k * across.y},
                                           IntPoint{tip.x + k * across.x, tip.y + k * across.y}};
                canvas.Polyline(shaft, 2);
            }
        }
        canvas.SetBrushColor(kLatticePurple);
        for (int n = 0; n < o.latticeArrows; ++n) {
            const IntPoint tip = o.latticeTips[static_cast<std::size_t>(n)];
            const double len = std::hypot(static_cast<double>(tip.x) - from.x, static_cast<double>(tip.y) - from.y);
            ArrowHead(canvas, tip, (tip.x - from.x) / len, (tip.y - from.y) / len, o.latticeHead, false);
        }
    }
    // Centres on top, every kind one figure drawn at all its places.
    canvas.SetPenWidth(1);
    canvas.SetPenColor(kBlack);
    for (std::size_t kind = 0; kind < o.placesOf.size(); ++kind) {
        const std::vector<IntPoint>& places = o.placesOf[kind];
        if (places.empty()) continue;
        const int order = kind == 3 ? 6 : static_cast<int>(kind) + 2;
        canvas.SetBrushColor(MarkerFill(order));
        const int n = static_cast<int>(places.size());
        switch (order) {
            case 2: canvas.EllipseAt(-o.a, -o.b, o.a + 1, o.b + 1, places.data(), n); break;
            case 3: canvas.PolygonAt(o.triangle.at.data(), o.triangle.corners, places.data(), n); break;
            case 4: canvas.PolygonAt(o.square.at.data(), o.square.corners, places.data(), n); break;
            default: canvas.PolygonAt(o.hexagon.at.data(), o.hexagon.corners, places.data(), n); break;
        }
    }
    canvas.SetPenColor(kBlack);
    canvas.SetBrushColor(kWhite);
}

}  // namespace

void PaintSymmetryOverlay(const TileDesign& design, const ViewSettings& view, Canvas& canvas) {
    thread_local OverlayFigures figures;
    const double s = view.DisplayScale;
    std::shared_ptr<const DesignElements> d;
    if (s > 0 && std::isfinite(s)) {
        d = ElementsOf(design);
        if (figures.MadeFor(d.get(), design, view)) {
            PaintOverlayFigures(figures, canvas);
            return;
        }
    }
    thread_local SymmetryElements inView;
    inView.centres.clear();
    inView.axes.clear();
    inView.origin = inView.first = inView.second = Point{};
    inView.lattice = false;
    if (d) ListInView(*d, design, view, inView);
    MakeOverlayFigures(view, inView, figures);
    figures.elements = d;
    figures.origin = design.Outline[0];
    figures.scale = view.DisplayScale;
    figures.pixelRatio = view.PixelRatio;
    figures.width = view.Width;
    figures.height = view.Height;
    figures.offsetX = view.OffsetX;
    figures.offsetY = view.OffsetY;
    figures.made = d != nullptr;
    PaintOverlayFigures(figures, canvas);
}

}  // namespace tilora
