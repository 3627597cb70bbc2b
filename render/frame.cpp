#include "render/frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <cstring>

#include "model/outline_check.hpp"
#include "model/plane_geometry.hpp"
#include "model/type_rules.hpp"
#include "render/decorations.hpp"
#include "render/projection.hpp"
#include "render/smooth_edge.hpp"
#include "render/sweep.hpp"
#include "render/symmetry.hpp"

namespace tilora {


int OutlinePointCount(const TileDesign& st) {
    if (st.LastPointIndex < 0) return 0;
    return std::min<std::int32_t>(st.LastPointIndex, kOutlineCapacity - 1) + 1;
}

Color GradientColor(std::int32_t a, std::int32_t b) {
    const auto product = static_cast<std::uint64_t>(static_cast<std::int64_t>(a) * b);
    const std::uint32_t c = static_cast<std::uint32_t>(product & 0xFFu);
    return ColorFromRgb(255u - c, 255u - c, c);
}

namespace {

void Rotate(const OutlineArray& src, OutlineArray& dst, int count, double cx, double cy,
            double angle) {
    // A frame turns its tiles by a few angles only: keep the last ones' sine
    // and cosine instead of recomputing them for every tile.
    struct Turn {
        bool used;
        double angle;
        Extended c, s;
    };
    constexpr unsigned kKept = 16;
    thread_local Turn recent[kKept] = {};
    thread_local unsigned next = 0;
    Extended ca, sa;
    Turn* hit = nullptr;
    for (Turn& t : recent)
        if (t.used && t.angle == angle) hit = &t;
    if (hit != nullptr) {
        ca = hit->c;
        sa = hit->s;
    } else {
        ca = std::cos(static_cast<Extended>(angle));
        sa = std::sin(static_cast<Extended>(angle));
        recent[next++ % kKept] = Turn{true, angle, ca, sa};
    }
    for (int k = 0; k < count; ++k) {
        const double dx = static_cast<double>(static_cast<Extended>(src[k].x) - cx);
        const double dy = static_cast<double>(static_cast<Extended>(src[k].y) - cy);
        const double rx = static_cast<double>(ca * dx + sa * dy);
        const double ry = static_cast<double>(-sa * dx + ca * dy);
        dst[k] = Point{static_cast<double>(static_cast<Extended>(rx) + cx),
                       static_cast<double>(static_cast<Extended>(ry) + cy)};
    }
}

void Project(FrameContext& f, const OutlineArray& src, double ox, double oy) {
    NoteProjection(f, src.data(), ox, oy);
    // In double, with the extended evaluation for the points that need it:
    // the same pixels as RoundToPixel(s * (x + ox) + CentreX) (projection.hpp).
    ProjectToPixels(src.data(), f.ScreenPolygon.data(), OutlinePointCount(f.design), f.view.DisplayScale, ox, oy,
                    f.CentreX, f.CentreY);
}

}  // namespace

void RotateOutline(FrameContext& f, double cx, double cy, double angle) {
    Rotate(f.design.Outline, f.RotatedOutline, OutlinePointCount(f.design), cx, cy, angle);
}

void RotateRotated(FrameContext& f, double cx, double cy, double angle) {
    Rotate(f.RotatedOutline, f.RotatedOutline, OutlinePointCount(f.design), cx, cy, angle);
}

void ProjectOutline(FrameContext& f, double ox, double oy) { Project(f, f.design.Outline, ox, oy); }

void ProjectRotated(FrameContext& f, double ox, double oy) { Project(f, f.RotatedOutline, ox, oy); }

void ProjectPoints(FrameContext& f, const OutlineArray& src, double ox, double oy) { Project(f, src, ox, oy); }

bool NoPointWithinWidth(const FrameContext& f) {
    const int count = OutlinePointCount(f.design);
    for (int k = 0; k < count; ++k)
        if (f.ScreenPolygon[k].x > 0 && f.ScreenPolygon[k].x < f.view.Width) return false;
    return true;
}

bool NoPointWithinHeight(const FrameContext& f) {
    const int count = OutlinePointCount(f.design);
    for (int k = 0; k < count; ++k)
        if (f.ScreenPolygon[k].y > 0 && f.ScreenPolygon[k].y < f.view.Height) return false;
    return true;
}

void UpdateVisibility(FrameContext& f) {
    if (f.CellOutOfWidth) f.CellOutOfWidth = NoPointWithinWidth(f);
    if (f.CellOutOfHeight) f.CellOutOfHeight = NoPointWithinHeight(f);
}

namespace {

// A smooth outline mapped by one turn or mirror of the frame's copies:
// each flattened point p as the model point q = A p + t of the copies that
// put the outline's reference points where this one does, evaluated in
// extended precision (exact) and rounded to double (rounded). The copies of
// a frame are turned and mirrored a few ways only, most of them shifted by
// their projection's offset alone, so most copies find their points here
// and only project them.
struct MappedOutline {
    bool base = false;  // the design's own outline: q = p
    Point key[3] = {};  // where the copy puts the reference points
    std::vector<Point> rounded;
    std::vector<Extended> exact;  // x, y of each point
};

struct MappedOutlines {
    std::vector<MappedOutline> kept;
    std::size_t used = 0;

    // Forgets the points of the frame before (the flattened outline changes).
    void Clear() { used = 0; }

    // The outline mapped onto the copy whose outline is src (the base outline
    // when base is set), made on first use.
    const MappedOutline& For(const FrameContext& f, const Point* src, bool base) {
        const int* ref = f.Real->Reference;
        const Point key[3] = {src[ref[0]], src[ref[1]], src[ref[2]]};
        for (std::size_t k = 0; k < used; ++k)
            if (kept[k].base == base && std::memcmp(kept[k].key, key, sizeof key) == 0) return kept[k];
        // A frame meets a few ways only; many more are forgotten in bulk.
        if (used == 64) used = 0;
        if (used == kept.size()) kept.emplace_back();
        MappedOutline& m = kept[used++];
        m.base = base;
        std::memcpy(m.key, key, sizeof key);
        const std::vector<Point>& dense = *f.Real->Dense;
        m.rounded.resize(dense.size());
        m.exact.resize(2 * dense.size());
        // The copy is p -> A p + t; A from the reference points.
        const AffineMap a = base ? AffineMap{} : MapOntoCopy(f.design.Outline.data(), src, ref);
        for (std::size_t k = 0; k < dense.size(); ++k) {
            const Extended x = dense[k].x, y = dense[k].y;
            const Extended qx = base ? x : a.a11 * x + a.a12 * y + a.tx;
            const Extended qy = base ? y : a.a21 * x + a.a22 * y + a.ty;
            m.exact[2 * k] = qx;
            m.exact[2 * k + 1] = qy;
            m.rounded[k] = Point{static_cast<double>(qx), static_cast<double>(qy)};
        }
        return m;
    }
};

thread_local MappedOutlines mappedOutlines;

struct MappedProjection {
    double s, ox, oy;
    std::int32_t cx, cy;
};

// The pixels of points [k, end) as far as the double evaluation is sure of
// them; the indices of the others go
// to unsure. Returns the new count of unsure.
int ProjectMappedInDouble(const Point* q, std::size_t k, std::size_t end, const MappedProjection& at,
                          IntPoint* pixels, std::uint32_t* unsure, int unsureCount) {
#if defined(__SSE2__)
    static_assert(sizeof(Point) == 2 * sizeof(double) && sizeof(IntPoint) == 2 * sizeof(std::int32_t));
    // Both coordinates of a point in one register.
    const __m128d scale = _mm_set1_pd(at.s), offset = _mm_set_pd(at.oy, at.ox),
                  centre = _mm_set_pd(at.cy, at.cx);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128d scaleSize = _mm_set1_pd(std::fabs(at.s));
    const __m128d offsetSize = _mm_and_pd(offset, magnitude), centreSize = _mm_and_pd(centre, magnitude);
    const __m128d shift = _mm_set1_pd(0x1.8p52), half = _mm_set1_pd(0.5), slack = _mm_set1_pd(0x1p-46),
                  limit = _mm_set1_pd(0x1p30);
    for (; k < end; ++k) {
        const __m128d r = _mm_loadu_pd(&q[k].x);
        const __m128d v = _mm_add_pd(_mm_mul_pd(scale, _mm_add_pd(r, offset)), centre);
        const __m128d n = _mm_sub_pd(_mm_add_pd(v, shift), shift);
        const __m128d within = _mm_and_pd(v, magnitude);
        const __m128d g = _mm_add_pd(
            _mm_add_pd(_mm_mul_pd(scaleSize, _mm_add_pd(_mm_and_pd(r, magnitude), offsetSize)), centreSize), within);
        const __m128d distance = _mm_sub_pd(half, _mm_and_pd(_mm_sub_pd(v, n), magnitude));
        const __m128d inRange = _mm_cmplt_pd(within, limit);
        const __m128d sure = _mm_and_pd(_mm_cmpgt_pd(distance, _mm_mul_pd(g, slack)), inRange);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&pixels[k]), _mm_cvttpd_epi32(_mm_and_pd(n, inRange)));
        unsure[unsureCount] = static_cast<std::uint32_t>(k);
        unsureCount += _mm_movemask_pd(sure) != 3;
    }
#else
    const auto pixelOf = [&](double r, double o, double c, std::int32_t& pixel, bool& notSure) {
        const double v = at.s * (r + o) + c;
        const double n = (v + 0x1.8p52) - 0x1.8p52;
        const double within = std::fabs(v);
        const double g = std::fabs(at.s) * (std::fabs(r) + std::fabs(o)) + std::fabs(c) + within;
        notSure |= !((0.5 - std::fabs(v - n) > g * 0x1p-46) & (within < 0x1p30));
        pixel = static_cast<std::int32_t>(within < 0x1p30 ? n : 0.0);
        return v;
    };
    const double cx = at.cx, cy = at.cy;
    for (; k < end; ++k) {
        bool notSure = false;
        const Point v{pixelOf(q[k].x, at.ox, cx, pixels[k].x, notSure), pixelOf(q[k].y, at.oy, cy, pixels[k].y, notSure)};
        unsure[unsureCount] = static_cast<std::uint32_t>(k);
        unsureCount += notSure;
    }
#endif
    return unsureCount;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Whether the processor has 32-byte registers (AVX2), asked once.
const bool kHasAvx2 = projection_detail::HasWide();

// ProjectMappedInDouble two points at a time with 32-byte registers (where
// the processor has them): the same operations on the same numbers. Returns
// the first point not taken; the count of unsure in unsureCount.
__attribute__((target("avx2"))) std::size_t ProjectMappedFourWide(const Point* q, std::size_t end,
                                                                  const MappedProjection& at, IntPoint* pixels,
                                                                  std::uint32_t* unsure, int& unsureCount) {
    const __m256d scale = _mm256_set1_pd(at.s), offset = _mm256_set_pd(at.oy, at.ox, at.oy, at.ox);
    const __m256d centre = _mm256_set_pd(at.cy, at.cx, at.cy, at.cx);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m256d scaleSize = _mm256_set1_pd(std::fabs(at.s));
    const __m256d offsetSize = _mm256_and_pd(offset, magnitude), centreSize = _mm256_and_pd(centre, magnitude);
    const __m256d shift = _mm256_set1_pd(0x1.8p52), half = _mm256_set1_pd(0.5), slack = _mm256_set1_pd(0x1p-46),
                  limit = _mm256_set1_pd(0x1p30);
    int count = unsureCount;
    std::size_t k = 0;
    for (; k + 2 <= end; k += 2) {
        const __m256d r = _mm256_loadu_pd(&q[k].x);
        const __m256d v = _mm256_add_pd(_mm256_mul_pd(scale, _mm256_add_pd(r, offset)), centre);
        const __m256d n = _mm256_sub_pd(_mm256_add_pd(v, shift), shift);
        const __m256d within = _mm256_and_pd(v, magnitude);
        const __m256d g = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(scaleSize, _mm256_add_pd(_mm256_and_pd(r, magnitude), offsetSize)),
                          centreSize),
            within);
        const __m256d distance = _mm256_sub_pd(half, _mm256_and_pd(_mm256_sub_pd(v, n), magnitude));
        const __m256d inRange = _mm256_cmp_pd(within, limit, _CMP_LT_OQ);
        const __m256d sure = _mm256_and_pd(_mm256_cmp_pd(distance, _mm256_mul_pd(g, slack), _CMP_GT_OQ), inRange);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&pixels[k]), _mm256_cvttpd_epi32(_mm256_and_pd(n, inRange)));
        const int bits = _mm256_movemask_pd(sure);
        unsure[count] = static_cast<std::uint32_t>(k);
        count += (bits & 3) != 3;
        unsure[count] = static_cast<std::uint32_t>(k + 1);
        count += (bits >> 2) != 3;
    }
    unsureCount = count;
    return k;
}
#endif

// The pixels of a mapped outline's points projected at the copy's offset,
// what rounding the extended evaluation s (q + o) + c to double and then to
// a pixel gives; a run of points on the same pixel is one corner. Returns
// the corners. Computed in double where that provably gives the same pixel:
//
// Each rounded coordinate r is within u = 2^-53 of its exact q (relative),
// the other inputs are exact, and each sum and product in double adds a
// relative error of at most u: the double result v = (s (r + o)) + c is
// within 4u G of the exact value s (q + o) + c, G = |s| (|r| + |o|) + |c| +
// |v|, and the extended result L within 3 * 2^-64 G of it: v and L are less
// than 2^-50 G apart. A v farther than 2^-46 G from the nearest half integer
// therefore lies on the same side of it as L, as does L rounded to double
// (|L| <= 2G, so that rounding moves it by at most 2^-52 G), and none of them
// is a tie: all round to the same pixel. The double result is used only
// while |v| < 2^30, where the rounding below is exact and the pixel is the
// integer itself (NaN and infinities fail that test); else the extended
// evaluation decides.
int ProjectMappedOutline(const MappedOutline& m, const MappedProjection& at, IntPoint* pixels) {
    const std::size_t size = m.rounded.size();
    thread_local std::vector<std::uint32_t> unsureKept;
    unsureKept.resize(size + 2);
    std::uint32_t* unsure = unsureKept.data();
    int unsureCount = 0;
    std::size_t k = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHasAvx2) k = ProjectMappedFourWide(m.rounded.data(), size, at, pixels, unsure, unsureCount);
#endif
    unsureCount = ProjectMappedInDouble(m.rounded.data(), k, size, at, pixels, unsure, unsureCount);
    const Extended s = at.s, ox = at.ox, oy = at.oy;
    for (int j = 0; j < unsureCount; ++j) {
        const std::size_t i = unsure[j];
        const Point e{static_cast<double>(s * (m.exact[2 * i] + ox) + at.cx),
                      static_cast<double>(s * (m.exact[2 * i + 1] + oy) + at.cy)};
        pixels[i] = IntPoint{RoundToPixel(e.x), RoundToPixel(e.y)};
    }
    // Runs of points on one pixel to one corner each: a point is kept where
    // it differs from the point before it (both coordinates in one word).
    static_assert(sizeof(IntPoint) == sizeof(std::uint64_t));
    int count = size > 0 ? 1 : 0;
    std::uint64_t last = 0;
    if (size > 0) std::memcpy(&last, &pixels[0], sizeof last);
    for (std::size_t i = 1; i < size; ++i) {
        std::uint64_t p;
        std::memcpy(&p, &pixels[i], sizeof p);
        std::memcpy(static_cast<void*>(&pixels[count]), &p, sizeof p);
        count += p != last;
        last = p;
    }
    while (count > 1 && pixels[count - 1] == pixels[0]) --count;
    return count;
}

// The copy last projected, from real points: its own outline points, or the
// flattened smooth outline mapped by the copy's turn or mirror, found from
// where the copy put the three reference points.
void DrawRealPolygon(FrameContext& f) {
    RealFrame& r = *f.Real;
    r.Corners = nullptr;
    r.CornerCount = 0;
    const int n = OutlinePointCount(f.design);
    const Point* src = f.LastSource != nullptr ? f.LastSource : f.design.Outline.data();
    const Extended s = f.view.DisplayScale;
    const Extended ox = f.LastOffsetX, oy = f.LastOffsetY;
    std::vector<Point>& out = *r.Projected;
    const auto project = [&](Extended x, Extended y) {
        return Point{static_cast<double>(s * (x + ox) + f.CentreX), static_cast<double>(s * (y + oy) + f.CentreY)};
    };
    if (!r.Smooth) {
        // Every point, or only those the canvas would keep (the same pixels).
        const std::vector<int>* kept = r.KeptPoints;
        const std::size_t count = kept != nullptr ? kept->size() : static_cast<std::size_t>(n);
        out.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            const Point& p = src[kept != nullptr ? (*kept)[k] : static_cast<int>(k)];
            out[k] = project(p.x, p.y);
        }
        f.canvas.RealPolygon(out.data(), static_cast<int>(out.size()), f.ScreenPolygon.data(), n);
        return;
    }
    const MappedOutline& m = mappedOutlines.For(f, src, src == f.design.Outline.data());
    const std::size_t size = m.rounded.size();
    if (!f.canvas.WantsRealPoints()) {
        // A canvas that rounds real points to pixels gets the pixels straight
        // away (what its RealPolygon would draw); a run of points on the same
        // pixel is one corner (the polygon is the same). The decorations,
        // which may draw the copy again later, get those corners.
        thread_local std::vector<IntPoint> kept;
        kept.resize(size);
        const MappedProjection at{f.view.DisplayScale, f.LastOffsetX, f.LastOffsetY, f.CentreX, f.CentreY};
        const int count = ProjectMappedOutline(m, at, kept.data());
        f.canvas.Polygon(kept.data(), count);
        r.Corners = kept.data();
        r.CornerCount = count;
        return;
    }
    out.resize(size);
    for (std::size_t k = 0; k < size; ++k) out[k] = project(m.exact[2 * k], m.exact[2 * k + 1]);
    f.canvas.RealPolygon(out.data(), static_cast<int>(out.size()), f.ScreenPolygon.data(), n);
}

// The indices of the outline points that do not lie on the straight line
// from the last point kept to the next point (the first and the last point
// are always kept), into kept; false if the outline has a point that is not
// finite. The canvases that drop such points decide it on each copy's
// projected points, to within 1e-9 of the turn; here the points must lie on
// their line to within 1e-12, so that every copy, a turn, mirror, scale and
// shift of the model rounded afresh, drops them as well, and a point that
// only just passes there is left for the canvas to decide.
bool FindKeptPoints(const Point* points, int count, std::vector<int>& kept) {
    kept.clear();
    if (count < 3) return false;
    for (int k = 0; k < count; ++k)
        if (!std::isfinite(points[k].x) || !std::isfinite(points[k].y)) return false;
    kept.push_back(0);
    for (int i = 1; i + 1 < count; ++i)
        if (!RunsStraightOn(points[kept.back()], points[i], points[i + 1], 1e-12)) kept.push_back(i);
    kept.push_back(count - 1);
    return true;
}

// Smooth edges need whole edges and three outline points that are not on
// one line; else the frame keeps straight edges. Fills the reference points.
bool PrepareSmooth(const TileDesign& d, RealFrame& r) {
    const int n = OutlinePointCount(d);
    const int stride = d.SegmentStride;
    if (stride < 1 || n < 3 || n % stride != 0) return false;
    return FindReferencePoints(d.Outline.data(), n, r.Reference);
}

#if defined(__x86_64__) && defined(__GNUC__)
// PolygonWork's walk over the points from point 1 on, four at a time with
// 32-byte registers (where the processor has them): folds them into the
// box and adds their clamped rises and falls to crossings; returns the
// first point not taken. The same sums as two at a time.
__attribute__((target("avx2"))) int PolygonWorkWide(const IntPoint* p, int count, std::int32_t rows,
                                                    std::int32_t& x0, std::int32_t& x1, std::int32_t& y0,
                                                    std::int32_t& y1, std::int64_t& crossings) {
    std::int64_t first;
    std::memcpy(&first, p, sizeof first);
    __m256i lo = _mm256_set1_epi64x(first), hi = lo, sum = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi32(rows), zero = _mm256_setzero_si256();
    int k = 1;
    for (; k + 4 <= count; k += 4) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k - 1));
        lo = _mm256_min_epi32(lo, v);
        hi = _mm256_max_epi32(hi, v);
        const __m256i d = _mm256_sub_epi32(_mm256_max_epi32(_mm256_min_epi32(v, top), zero),
                                           _mm256_max_epi32(_mm256_min_epi32(before, top), zero));
        sum = _mm256_add_epi32(sum, _mm256_abs_epi32(d));
    }
    alignas(32) std::int32_t l[8], u[8], c[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(l), lo);
    _mm256_store_si256(reinterpret_cast<__m256i*>(u), hi);
    _mm256_store_si256(reinterpret_cast<__m256i*>(c), sum);
    for (int j = 0; j < 8; j += 2) {
        x0 = std::min(x0, l[j]);
        y0 = std::min(y0, l[j + 1]);
        x1 = std::max(x1, u[j]);
        y1 = std::max(y1, u[j + 1]);
        crossings += c[j + 1];
    }
    return k;
}
#endif

}  // namespace

// The estimated cost of drawing a polygon into an area of w x h pixels, in
// about nanoseconds: its points, the rows its edges cross within the area
// (the scan converter's crossings) and the pixels of its box within the area.
std::int64_t PolygonWork(const IntPoint* p, int count, std::int32_t w, std::int32_t h) {
    if (count <= 0) return kWorkPerCopy;
    // Rows [lo, hi) of an edge within [0, rows): with a and b clamped to
    // that range first, |a - b| (the same in 32 bits: both lie in it).
    const std::int32_t rows = std::max<std::int32_t>(h, 0);
    const auto within = [rows](std::int32_t v) { return std::min(std::max(v, 0), rows); };
    std::int64_t crossings = std::abs(within(p[0].y) - within(p[count - 1].y));
    std::int32_t x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    int k = 1;
#if defined(__SSE2__)
    // Two points (x, y, x, y) at a time while the sum of the clamped rises
    // and falls fits 32 bits. SSE2 has no 32-bit minimum or maximum: a
    // comparison and a blend.
    static_assert(sizeof(IntPoint) == 8);
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHasAvx2 && count >= 5 && std::int64_t{rows} * count < (std::int64_t{1} << 31))
        k = PolygonWorkWide(p, count, rows, x0, x1, y0, y1, crossings);
    else
#endif
    if (count >= 3 && std::int64_t{rows} * count < (std::int64_t{1} << 31)) {
        const auto load = [](const IntPoint* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
        const auto pick = [](__m128i mask, __m128i a, __m128i b) {
            return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
        };
        const __m128i top = _mm_set1_epi32(rows);
        const auto clamp = [&](__m128i v) {
            v = _mm_andnot_si128(_mm_srai_epi32(v, 31), v);  // below 0: 0
            return pick(_mm_cmpgt_epi32(v, top), top, v);
        };
        __m128i lo = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
        __m128i hi = lo;
        __m128i sum = _mm_setzero_si128();
        for (; k + 2 <= count; k += 2) {
            const __m128i v = load(p + k);
            lo = pick(_mm_cmplt_epi32(v, lo), v, lo);
            hi = pick(_mm_cmpgt_epi32(v, hi), v, hi);
            const __m128i d = _mm_sub_epi32(clamp(v), clamp(load(p + k - 1)));
            const __m128i sign = _mm_srai_epi32(d, 31);
            sum = _mm_add_epi32(sum, _mm_sub_epi32(_mm_xor_si128(d, sign), sign));
        }
        alignas(16) std::int32_t l[4], u[4], c[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(l), lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(u), hi);
        _mm_store_si128(reinterpret_cast<__m128i*>(c), sum);
        x0 = std::min(l[0], l[2]);
        y0 = std::min(l[1], l[3]);
        x1 = std::max(u[0], u[2]);
        y1 = std::max(u[1], u[3]);
        crossings += std::int64_t{c[1]} + c[3];
    }
#endif
    for (; k < count; ++k) {
        crossings += std::abs(within(p[k].y) - within(p[k - 1].y));
        x0 = std::min(x0, p[k].x); x1 = std::max(x1, p[k].x);
        y0 = std::min(y0, p[k].y); y1 = std::max(y1, p[k].y);
    }
    const auto clipped = [](std::int32_t lo, std::int32_t hi, std::int32_t size) {
        return std::max<std::int64_t>(std::min<std::int64_t>(hi, size) - std::max<std::int64_t>(lo, 0) + 1, 0);
    };
    const std::int64_t pixels = clipped(x0, x1, w) * clipped(y0, y1, h);
    return kWorkPerCopy + kWorkPerPoint * count + kWorkPerCrossing * crossings + pixels / 2;
}


std::int64_t TilingBudgetOf(const ViewSettings& view) {
    const std::int64_t pixels = static_cast<std::int64_t>(std::max<std::int32_t>(view.Width, 0)) *
                                std::max<std::int32_t>(view.Height, 0);
    return 12'000'000 + 8 * std::min<std::int64_t>(pixels, std::int64_t{1} << 36);
}

bool ChargeTiling(FrameContext& f, std::int64_t work) {
    if (f.TilingCut) return false;
    if (f.TilingBudget == FrameContext::kUnlimitedWork) return true;
    if (work > f.TilingBudget) {
        f.TilingBudget = 0;
        f.TilingCut = true;
        return false;
    }
    f.TilingBudget -= work;
    return true;
}

void DrawScreenPolygon(FrameContext& f) {
    const int count = OutlinePointCount(f.design);
    if (f.TilingBudget != FrameContext::kUnlimitedWork &&
        !ChargeTiling(f, PolygonWork(f.ScreenPolygon.data(), count, f.view.Width, f.view.Height)))
        return;
    if (f.Real != nullptr) {
        DrawRealPolygon(f);
    } else {
        f.canvas.Polygon(f.ScreenPolygon.data(), count);
    }
    if (f.Decorations != nullptr) {
        if (f.Real != nullptr && f.Real->Corners != nullptr)
            f.Decorations->NoteCopy(f, f.Fills->Brush(), nullptr, f.Real->Corners, f.Real->CornerCount);
        else
            f.Decorations->NoteCopy(f, f.Fills->Brush(), f.Real != nullptr ? f.Real->Projected : nullptr);
    }
}

ShapeBox ShapeBoxOf(const FrameContext& f, const Point* shape) {
    ShapeBox b;
    const int count = OutlinePointCount(f.design);
    if (!f.SkipHidden || count < 3) return b;
    b.x0 = b.x1 = shape[0].x;
    b.y0 = b.y1 = shape[0].y;
    int turns = 0, first = 0, last = 0;  // directions of y: -1 falling, 1 rising
    for (int k = 0; k < count; ++k) {
        const Point& p = shape[k];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return b;
        b.x0 = std::min(b.x0, p.x); b.x1 = std::max(b.x1, p.x);
        b.y0 = std::min(b.y0, p.y); b.y1 = std::max(b.y1, p.y);
        const double next = shape[k + 1 == count ? 0 : k + 1].y;
        const int direction = (next > p.y) - (next < p.y);
        if (direction == 0) continue;
        if (first == 0) first = direction;
        else if (direction != last) ++turns;
        last = direction;
    }
    if (last != first) ++turns;
    b.monotoneRows = turns <= 2;
    b.usable = true;
    return b;
}

bool PassCopyOutside(FrameContext& f, const Point* shape, const ShapeBox& box, double ox, double oy, bool flags,
                     PixelBox& extent, bool* extentKnown) {
    if (extentKnown != nullptr) *extentKnown = false;
    if (!box.usable) return false;
    // Within this range the rounding to pixels neither wraps nor saturates,
    // so it keeps the order of the coordinates.
    constexpr Extended kSafe = 1 << 30;
    // The pixels in double where they are sure to be those of the extended
    // evaluation (projection.hpp), and well within that range; else the
    // extended evaluation decides.
    using projection_detail::PixelInDouble;
    const double s = f.view.DisplayScale, cx = f.CentreX, cy = f.CentreY;
    int unsure = 0;
    extent = PixelBox{PixelInDouble(s, box.x0, ox, cx, unsure), PixelInDouble(s, box.x1, ox, cx, unsure),
                      PixelInDouble(s, box.y0, oy, cy, unsure), PixelInDouble(s, box.y1, oy, cy, unsure)};
    constexpr std::int32_t kWellWithin = (1 << 30) - 2;
    const auto wellWithin = [](std::int32_t v) { return v > -kWellWithin && v < kWellWithin; };
    if (unsure != 0 || !wellWithin(extent.x0) || !wellWithin(extent.x1) || !wellWithin(extent.y0) ||
        !wellWithin(extent.y1)) {
        const Extended ex0 = ProjectedColumn(f, box.x0, ox), ex1 = ProjectedColumn(f, box.x1, ox);
        const Extended ey0 = ProjectedRow(f, box.y0, oy), ey1 = ProjectedRow(f, box.y1, oy);
        if (!(ex0 > -kSafe && ex1 < kSafe && ey0 > -kSafe && ey1 < kSafe)) return false;
        extent = PixelBox{RoundToPixel(ex0), RoundToPixel(ex1), RoundToPixel(ey0), RoundToPixel(ey1)};
    }
    if (extentKnown != nullptr) *extentKnown = true;
    const auto pixel = [s](double x, double o, double c, std::int32_t centre) {
        int notSure = 0;
        const std::int32_t p = PixelInDouble(s, x, o, c, notSure);
        return notSure == 0 ? p : ProjectedPixelExact(s, x, o, centre);
    };
    return PassPixelsOutside(
        f, extent, flags, [&](int k) { return pixel(shape[k].x, ox, cx, f.CentreX); },
        [&](int k) { return pixel(shape[k].y, oy, cy, f.CentreY); }, box.monotoneRows && s > 0);
}

void UpdateVisibilityWithin(FrameContext& f, const PixelBox& e) {
    const std::int32_t w = f.view.Width, h = f.view.Height;
    // all points within (0, w): not out of the width; all at or beyond one
    // edge: no change; otherwise the points decide
    if (f.CellOutOfWidth && e.x1 > 0 && e.x0 < w)
        f.CellOutOfWidth = !(e.x0 > 0 && e.x1 < w) && NoPointWithinWidth(f);
    if (f.CellOutOfHeight && e.y1 > 0 && e.y0 < h)
        f.CellOutOfHeight = !(e.y0 > 0 && e.y1 < h) && NoPointWithinHeight(f);
}

void ChargeCopyOutside(FrameContext& f, const PixelBox& e, std::int64_t crossings) {
    if (f.TilingBudget == FrameContext::kUnlimitedWork) return;
    const auto clipped = [](std::int32_t lo, std::int32_t hi, std::int64_t size) {
        return std::max<std::int64_t>(std::min<std::int64_t>(hi, size) - std::max<std::int64_t>(lo, 0) + 1, 0);
    };
    const std::int64_t pixels = clipped(e.x0, e.x1, f.view.Width) * clipped(e.y0, e.y1, f.view.Height);
    ChargeTiling(f, kWorkPerCopy + kWorkPerPoint * OutlinePointCount(f.design) + kWorkPerCrossing * crossings +
                        pixels / 2);
}

void FillCell(FrameContext& f, std::int32_t a, std::int32_t b, std::int32_t colourIndex) {
    switch (f.view.Colouring) {
        case kNoColouring: f.canvas.SetBrushColor(kWhite); break;
        case kGradient: f.canvas.SetBrushColor(GradientColor(a, b)); break;
        case kSingleColours:
            f.canvas.SetBrushColor(f.design.TileColors[static_cast<std::size_t>(colourIndex & 3)]);
            break;
        default: break;
    }
    DrawScreenPolygon(f);
}

IntPoint HandlePixel(const TileDesign& design, const ViewSettings& view, int k) {
    const Point& p = design.Outline[static_cast<std::size_t>(k)];
    const Extended s = view.DisplayScale;
    return IntPoint{RoundToPixel(s * p.x + OriginX(view)), RoundToPixel(s * p.y + OriginY(view))};
}

namespace {

// The pixel distance between neighbouring points of a segment of the
// initial layout: 100 model units over PointsPerSegment + 1 steps.
double HandleSpacing(const TileDesign& design, const ViewSettings& view) {
    return view.DisplayScale * 100.0 / (static_cast<double>(std::max(design.PointsPerSegment, 0)) + 1.0);
}

}  // namespace

namespace {

double RatioOf(const ViewSettings& view) {
    return view.PixelRatio > 1 && view.PixelRatio <= 8 ? view.PixelRatio : 1.0;
}

}  // namespace

int HandleRadius(const TileDesign& design, const ViewSettings& view) {
    const double ratio = RatioOf(view);
    const int full = static_cast<int>(std::lround(4 * ratio));
    if (!view.ThinCrowdedHandles) return full;
    const double spacing = HandleSpacing(design, view) / ratio;
    if (spacing >= 10) return full;
    // Every other point is drawn, so the discs have twice the spacing.
    return static_cast<int>(std::lround((spacing * 2 >= 8 ? 3 : 2) * ratio));
}

bool HandleDrawn(const TileDesign& design, const ViewSettings& view, int k) {
    if (k < 0 || k > OutlinePointCount(design) - 1) return false;
    if (!view.ThinCrowdedHandles || HandleSpacing(design, view) / RatioOf(view) >= 10) return true;
    // Crowded: the points next to a segment's ends and every other point
    // between them.
    const std::int32_t stride = design.PointsPerSegment + 1;
    if (stride <= 1) return true;
    const std::int32_t along = k % stride;
    return along == 0 || along % 2 == 1 || along == stride - 1;
}

void DrawHandle(FrameContext& f, int k) {
    if (k < 0 || k >= kOutlineCapacity) return;
    const IntPoint c = HandlePixel(f.design, f.view, k);
    const int r = HandleRadius(f.design, f.view);
    // 64-bit sums: a handle far outside may sit near the int32 limits.
    const auto at = [](std::int32_t v, int d) { return static_cast<int>(static_cast<std::int64_t>(v) + d); };
    f.canvas.Ellipse(at(c.x, -r), at(c.y, -r), at(c.x, r + 1), at(c.y, r + 1));
}

FrameResult PaintFrame(const TileDesign& design, const ViewSettings& settings, Canvas& canvas) {
    // With decorations the sweep notes every copy it draws (through a canvas
    // that knows their fills); they are drawn after it.
    // Real points only when asked for: the classic frame stays on pixels.
    RealFrame real;
    thread_local std::vector<Point> dense, projected;
    thread_local std::vector<CubicSpan> spans;
    double bulge = 0;  // how far the edges stray from the straight outline, model units
    if (settings.SmoothEdges || canvas.WantsRealPoints()) {
        real.Projected = &projected;
        if (settings.SmoothEdges && PrepareSmooth(design, real)) {
            spans.clear();
            dense.clear();
            const int n = OutlinePointCount(design);
            SmoothOutlineSpans(design.Outline.data(), n / design.SegmentStride, design.SegmentStride, spans);
            // Each span gets as many chords as its bend needs at this scale
            // on this canvas: straight spans one.
            FlattenSmoothSpans(spans, canvas.SmoothEdgeTolerance() / settings.DisplayScale,
                               kSmoothMostSamplesPerSpan, dense);
            real.Smooth = true;
            real.Dense = &dense;
            mappedOutlines.Clear();
            bulge = SmoothBulge(spans);
        }
    }
    thread_local DecorationPass decorations;
    const bool decorate = decorations.Begin(design, settings, bulge);
    FillTrackingCanvas fills(canvas);
    FrameContext f(decorate ? static_cast<Canvas&>(fills) : canvas, design, settings);
    if (decorate) {
        f.Decorations = &decorations;
        f.Fills = &fills;
    }
    f.CentreX = OriginX(settings);
    f.CentreY = OriginY(settings);
    f.ClassicRanges = settings.OffsetX == 0 && settings.OffsetY == 0;
    f.RowShift = 0;
    if (settings.SmoothEdges || canvas.WantsRealPoints()) f.Real = &real;
    // Straight outlines without decorations (which take the copy's points)
    // hand over their corners only, where the canvas drops the rest anyway.
    thread_local std::vector<int> keptPoints;
    if (f.Real != nullptr && !real.Smooth && !decorate && canvas.WantsRealPoints() &&
        canvas.DropsPointsOnStraightLines() &&
        FindKeptPoints(design.Outline.data(), OutlinePointCount(design), keptPoints) &&
        static_cast<int>(keptPoints.size()) < OutlinePointCount(design))
        real.KeptPoints = &keptPoints;
    canvas.SetBrushColor(kWhite);
    canvas.SetPenColor(settings.BorderColour);
    if (settings.BorderWidth != 1.0) canvas.SetPenWidthReal(settings.BorderWidth);
    // Copies outside the area are passed over only where that cannot show:
    // a canvas that keeps to the area, a pen of sane width. Real points lie
    // within half a pixel of the copy's pixels, well inside the margin.
    if (canvas.ShowsOnlyTheArea() && settings.DisplayScale > 0 &&
        std::isfinite(settings.DisplayScale) && settings.BorderWidth >= 0 && settings.BorderWidth <= 1.0e4) {
        f.SkipHidden = true;
        f.HiddenMargin = 2 * static_cast<std::int32_t>(std::ceil(settings.BorderWidth)) + 4;
        // Smooth edges may bulge beyond the box of the copy's points. The
        // margin's slack takes a small fraction of a pixel besides the half
        // pixel of rounding: edges that are straight lines, whose curves
        // stray from them by rounding only, need no more margin than the
        // straight outline.
        if (real.Smooth) {
            const double bulgePixels = bulge * settings.DisplayScale;
            if (!(bulgePixels < 1.0e6)) f.SkipHidden = false;
            else f.HiddenMargin += static_cast<std::int32_t>(std::ceil(bulgePixels - 1.0 / 64));
        }
        // A fin may reach beyond the outline: a copy whose decorations reach
        // into the area is drawn, so that they are.
        if (decorate) {
            const double reach = decorations.ReachBeyondOutline();
            if (!(reach < 1.0e6)) f.SkipHidden = false;
            else f.HiddenMargin += static_cast<std::int32_t>(std::ceil(reach));
        }
    }
    f.TilingBudget = TilingBudgetOf(settings);
    TilingSweep(f);
    f.SkipHidden = false;
    if (decorate) {
        f.Decorations = nullptr;
        decorations.Finish(f);
    }
    const FrameResult result{f.TilingCut, OutlineCrossesItself(design)};
    f.TilingBudget = FrameContext::kUnlimitedWork;
    f.TilingCut = false;
    if (settings.BorderWidth != 1.0) canvas.SetPenWidth(1);
    if (settings.ShowSymmetry) PaintSymmetryOverlay(design, settings, canvas);
    if (settings.ShowBaseOutline) {
        // A tile whose outline crosses itself is drawn, but its outline is
        // red: its copies overlap.
        canvas.SetPenColor(result.OutlineCrosses ? kCrossingRed : kNavy);
        canvas.SetPenWidth(2);
        canvas.SetBrushClear();
        ProjectOutline(f, 0, 0);
        DrawScreenPolygon(f);
        canvas.SetPenWidth(1);
    }
    canvas.SetPenColor(kBlack);
    if (settings.ShowHandles) {
        canvas.SetBrushColor(HandleColor);
        // Only handles within the outline: the press picks nothing beyond
        // LastPointIndex, so a loaded outline whose layout does not fit its
        // type shows no handle that cannot be picked.
        const std::int32_t last = OutlinePointCount(design) - 1;
        ForEachHandleIndex(design.TileType, design.PointsPerSegment, [&](std::int32_t k) {
            if (k <= last && HandleDrawn(design, settings, k)) DrawHandle(f, k);
        });
    }
    return result;
}

}  // namespace tilora
