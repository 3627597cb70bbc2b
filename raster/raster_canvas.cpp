#include "raster/raster_canvas.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tilora {

namespace {

using raster::Band;
using raster::BandPainter;
using raster::Box;
using raster::DrawState;
using Clock = std::chrono::steady_clock;

// Pixels of one strip: a strip stays in the cache while all calls that
// reach it are applied (about the size of a core's L2 cache).
constexpr std::int64_t kStripBytes = std::int64_t{1} << 20;
// Frames up to this size are painted directly (the design size is 2.1 MiB).
constexpr std::int64_t kDirectBytes = std::int64_t{5} << 19;
// Frames below this many pixels are painted on one thread in the automatic
// mode: waking the second thread costs more than it saves.
constexpr std::int64_t kTwoThreadPixels = 256 * 1024;
// On two threads a frame has at least this many strips, so that the
// threads can share them out evenly.
constexpr int kMinStripsForTwo = 8;
// In the automatic mode, every this many frames the way that was slower is
// tried again.
constexpr int kRetryEvery = 16;

void CpuRelax() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// The claim word: job number (32 bits), number of strips (16), next strip (16).
constexpr std::uint64_t ClaimWord(std::uint32_t job, int strips, int next) {
    return (std::uint64_t{job} << 32) | (static_cast<std::uint64_t>(strips) << 16) | static_cast<std::uint64_t>(next);
}
constexpr std::uint32_t JobOf(std::uint64_t w) { return static_cast<std::uint32_t>(w >> 32); }
constexpr int StripsOf(std::uint64_t w) { return static_cast<int>((w >> 16) & 0xFFFFu); }
constexpr int NextOf(std::uint64_t w) { return static_cast<int>(w & 0xFFFFu); }
constexpr int kMaxStrips = 0xFFFF;

}  // namespace

struct RasterCanvas::Strips {
    enum class Way { kDirect, kOneThread, kTwoThreads };

    // ---- the recording (written by the calling thread only) ----
    struct Command {
        enum Kind : std::uint8_t { kClear, kPolygon, kEllipse };
        Kind kind = kClear;
        DrawState ds;
        int count = 0;
        std::size_t first = 0;  // of the points
        Box box;                // polygon: its bounding box; ellipse: left, top, right, bottom
    };
    std::vector<Command> commands;
    std::vector<IntPoint> points;
    std::vector<std::vector<std::uint32_t>> reaching;  // per strip: the commands that reach it
    int stripRows = 1;
    int stripCount = 0;
    Way way = Way::kDirect;
    bool pending = false;  // something recorded and not painted yet

    // ---- the job the threads paint (written before the claim word) ----
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    std::atomic<std::uint64_t> claim{0};
    std::atomic<int> finished{0};
    std::uint32_t jobNumber = 0;

    // ---- the second thread ----
    std::thread helper;
    std::mutex mutex;
    std::condition_variable wake;
    std::uint64_t wakeCount = 0;  // guarded by mutex
    bool stop = false;            // guarded by mutex
    BandPainter helperPainter;

    // ---- the choice between one and two threads ----
    RasterCanvas::Threads threads = RasterCanvas::Threads::kAuto;
    int statsWidth = -1, statsHeight = -1;
    double seconds[2] = {0, 0};  // running mean frame time: one thread, two threads
    int samples[2] = {0, 0};
    int frameNumber = 0;
    bool timing = false;  // this frame's time is still to be taken
    Clock::time_point frameStart;

    ~Strips() {
        if (!helper.joinable()) return;
        {
            std::lock_guard<std::mutex> guard(mutex);
            stop = true;
        }
        wake.notify_all();
        helper.join();
    }

    void Record(const Command& c, const IntPoint* pts, std::int64_t rowLo, std::int64_t rowHi) {
        rowLo = std::max<std::int64_t>(rowLo, 0);
        rowHi = std::min<std::int64_t>(rowHi, height - 1);
        if (rowLo > rowHi) return;
        const auto index = static_cast<std::uint32_t>(commands.size());
        commands.push_back(c);
        if (c.count > 0) {
            commands.back().first = points.size();
            points.insert(points.end(), pts, pts + c.count);
        }
        const int s1 = static_cast<int>(rowHi / stripRows);
        for (int s = static_cast<int>(rowLo / stripRows); s <= s1; ++s) reaching[static_cast<std::size_t>(s)].push_back(index);
        pending = true;
    }

    void PaintStrip(BandPainter& painter, int s) const {
        const Band band{pixels, width, height, s * stripRows, std::min(height, (s + 1) * stripRows)};
        for (const std::uint32_t i : reaching[static_cast<std::size_t>(s)]) {
            const Command& c = commands[i];
            switch (c.kind) {
                case Command::kClear: painter.Clear(band, raster::ToPixel(kWhite)); break;
                case Command::kPolygon: painter.Polygon(band, c.ds, points.data() + c.first, c.count, c.box); break;
                case Command::kEllipse: painter.Ellipse(band, c.ds, c.box.x0, c.box.y0, c.box.x1, c.box.y1); break;
            }
        }
    }

    // Takes and paints strips of the job numbered job until none is left.
    void TakeStrips(BandPainter& painter, std::uint32_t job) {
        std::uint64_t w = claim.load(std::memory_order_acquire);
        for (;;) {
            if (JobOf(w) != job || NextOf(w) >= StripsOf(w)) return;
            if (!claim.compare_exchange_weak(w, w + 1, std::memory_order_acquire, std::memory_order_acquire)) continue;
            PaintStrip(painter, NextOf(w));
            const int done = finished.fetch_add(1, std::memory_order_release) + 1;
            if (done == StripsOf(w)) finished.notify_all();
            w = claim.load(std::memory_order_acquire);
        }
    }

    void RunHelper() {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || wakeCount != seen; });
            if (stop) return;
            seen = wakeCount;
            lock.unlock();
            TakeStrips(helperPainter, JobOf(claim.load(std::memory_order_acquire)));
            lock.lock();
        }
    }

    // Starts recording a frame of the given size painted the given way.
    void Begin(Way w, std::uint32_t* px, int wd, int ht) {
        way = w;
        pixels = px;
        width = wd;
        height = ht;
        if (way == Way::kDirect) {
            stripCount = 0;
            return;
        }
        const std::int64_t rowBytes = std::int64_t{wd} * 4;
        std::int64_t rows = std::max<std::int64_t>(1, kStripBytes / std::max<std::int64_t>(rowBytes, 1));
        if (way == Way::kTwoThreads) rows = std::min<std::int64_t>(rows, (ht + kMinStripsForTwo - 1) / kMinStripsForTwo);
        rows = std::max<std::int64_t>({rows, 1, (ht + kMaxStrips - 1) / kMaxStrips});
        stripRows = static_cast<int>(rows);
        stripCount = static_cast<int>((ht + rows - 1) / rows);
        if (reaching.size() < static_cast<std::size_t>(stripCount)) reaching.resize(static_cast<std::size_t>(stripCount));
        Restart();
        Command clear;  // the white of a new bitmap
        Record(clear, nullptr, 0, ht - 1);
    }

    void Restart() {
        commands.clear();
        points.clear();
        for (int s = 0; s < stripCount; ++s) reaching[static_cast<std::size_t>(s)].clear();
        pending = false;
    }

    // Paints what was recorded, on one thread or two.
    void Paint(BandPainter& painter) {
        if (!pending) return;
        if (way == Way::kOneThread) {
            for (int s = 0; s < stripCount; ++s) PaintStrip(painter, s);
        } else {
            if (!helper.joinable()) helper = std::thread([this] { RunHelper(); });
            ++jobNumber;
            finished.store(0, std::memory_order_relaxed);
            claim.store(ClaimWord(jobNumber, stripCount, 0), std::memory_order_release);
            {
                std::lock_guard<std::mutex> guard(mutex);
                ++wakeCount;
            }
            wake.notify_one();
            TakeStrips(painter, jobNumber);
            // Wait for the strip the second thread may still be painting.
            for (int k = 0; k < 4000; ++k) {
                if (finished.load(std::memory_order_acquire) == stripCount) break;
                CpuRelax();
            }
            for (int f = finished.load(std::memory_order_acquire); f != stripCount;
                 f = finished.load(std::memory_order_acquire))
                finished.wait(f, std::memory_order_acquire);
        }
        Restart();
    }

    // Which way to paint the next frame of this size.
    Way Choose(int wd, int ht) {
        const std::int64_t pixelCount = std::int64_t{wd} * ht;
        const Way one = pixelCount * 4 <= kDirectBytes ? Way::kDirect : Way::kOneThread;
        if (threads == Threads::kOne || ht < 2) return one;
        if (threads == Threads::kTwo) return Way::kTwoThreads;
        static const bool severalCores = std::thread::hardware_concurrency() != 1;
        if (!severalCores || pixelCount < kTwoThreadPixels) return one;
        if (wd != statsWidth || ht != statsHeight) {
            statsWidth = wd;
            statsHeight = ht;
            samples[0] = samples[1] = 0;
            frameNumber = 0;
        }
        ++frameNumber;
        timing = true;
        if (samples[1] == 0) return Way::kTwoThreads;
        if (samples[0] == 0) return one;
        const bool twoFaster = seconds[1] < seconds[0];
        const bool retry = frameNumber % kRetryEvery == 0;
        return twoFaster != retry ? Way::kTwoThreads : one;
    }

    // The time of the frame just painted, for Choose().
    void Timed() {
        if (!timing) return;
        timing = false;
        const double t = std::chrono::duration<double>(Clock::now() - frameStart).count();
        const int k = way == Way::kTwoThreads ? 1 : 0;
        // a running mean that follows changes within a few frames
        seconds[k] = samples[k] == 0 ? t : 0.75 * seconds[k] + 0.25 * t;
        ++samples[k];
    }
};

RasterCanvas::RasterCanvas() : strips_(std::make_unique<Strips>()) {}

RasterCanvas::~RasterCanvas() = default;

raster::Band RasterCanvas::Whole() { return Band{pixels_.Data(), width_, height_, 0, height_}; }

void RasterCanvas::Finish() {
    Strips& s = *strips_;
    s.Paint(painter_);
    s.Timed();
}

void RasterCanvas::SetThreads(Threads threads) {
    Finish();
    strips_->threads = threads;
}

void RasterCanvas::Reset(int width, int height) {
    Finish();
    width = std::max(width, 0);
    height = std::max(height, 0);
    width_ = width;
    height_ = height;
    pixels_.Resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    state_ = DrawState{};
    Strips& s = *strips_;
    s.frameStart = Clock::now();
    s.timing = false;
    const Strips::Way way = width > 0 && height > 0 ? s.Choose(width, height) : Strips::Way::kDirect;
    s.Begin(way, pixels_.Data(), width, height);
    if (way == Strips::Way::kDirect) painter_.Clear(Whole(), raster::ToPixel(kWhite));
}

std::uint32_t* RasterCanvas::Pixels() {
    Finish();
    return pixels_.Data();
}

Color RasterCanvas::PixelAt(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kWhite;
    Finish();
    return raster::FromPixel(pixels_.Data()[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                            static_cast<std::size_t>(x)]);
}

bool RasterCanvas::PaintsOnTwoThreads() const { return strips_->way == Strips::Way::kTwoThreads; }

void RasterCanvas::SetPenColor(Color c) { state_.pen = raster::ToPixel(c); }
void RasterCanvas::SetPenWidth(int width) { state_.penWidth = width; }

void RasterCanvas::SetBrushColor(Color c) {
    state_.brush = raster::ToPixel(c);
    state_.brushSolid = true;
}

void RasterCanvas::SetBrushClear() { state_.brushSolid = false; }

void RasterCanvas::Polygon(const IntPoint* points, int count) {
    if (count <= 0 || width_ <= 0 || height_ <= 0) return;
    const Box box = raster::BoxOf(points, count);
    // wholly outside, even with the widest pen offsets: nothing to draw
    const std::int64_t reach = raster::PenReach(state_.penWidth);
    if (box.x1 + reach < 0 || box.y1 + reach < 0 || box.x0 - reach >= width_ || box.y0 - reach >= height_) return;
    Strips& s = *strips_;
    if (s.way == Strips::Way::kDirect) {
        painter_.Polygon(Whole(), state_, points, count, box);
        return;
    }
    Strips::Command c;
    c.kind = Strips::Command::kPolygon;
    c.ds = state_;
    c.count = count;
    c.box = box;
    s.Record(c, points, box.y0 - reach, box.y1 + reach);
}

void RasterCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (width_ <= 0 || height_ <= 0) return;
    if (right <= 0 || left >= width_ || bottom <= 0 || top >= height_ || right <= left || bottom <= top) return;
    Strips& s = *strips_;
    if (s.way == Strips::Way::kDirect) {
        painter_.Ellipse(Whole(), state_, left, top, right, bottom);
        return;
    }
    Strips::Command c;
    c.kind = Strips::Command::kEllipse;
    c.ds = state_;
    c.box = Box{left, top, right, bottom};
    s.Record(c, nullptr, top, std::int64_t{bottom} - 1);
}

}  // namespace tilora
