#include "raster/raster_canvas.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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

// Frames from this many pixels on are painted in two bands.
constexpr std::int64_t kBandedPixels = 256 * 1024;

void CpuRelax() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

// The recorded calls of the frame and the second thread that paints the
// upper band from them. The log only grows while a frame is painted; its
// storage comes in chunks that never move, so the second thread can read
// what was published while the calling thread appends.
struct RasterCanvas::Pipeline {
    struct Command {
        enum Kind : std::uint8_t { kClear, kPolygon, kEllipse };
        Kind kind = kClear;
        DrawState ds;
        int count = 0;
        const IntPoint* points = nullptr;
        Box box;  // polygon: its bounding box; ellipse: left, top, right, bottom
    };
    static constexpr std::size_t kChunkCommands = 4096, kCommandChunks = 512;
    static constexpr std::size_t kChunkPoints = std::size_t{1} << 16, kPointChunks = 256;
    static constexpr std::uint64_t kClosed = std::uint64_t{1} << 63;

    std::array<std::unique_ptr<Command[]>, kCommandChunks> commands;
    std::array<std::unique_ptr<IntPoint[]>, kPointChunks> points;
    std::size_t count = 0;
    std::size_t pointChunk = 0, pointsUsed = 0;

    // Coordination. active, workerDone and stop are guarded by mutex;
    // published carries the number of commands the worker may read, and the
    // kClosed bit once nothing more will come.
    std::thread worker;
    std::mutex mutex;
    std::condition_variable cv;
    bool stop = false, active = false, workerDone = false;
    std::atomic<std::uint64_t> published{0};
    std::atomic<bool> sleeping{false};
    Band workerBand;
    BandPainter workerPainter;
    Clock::time_point workerEnd;  // when the worker finished the last segment

    // Calling thread.
    bool banded = false;       // this frame uses the worker
    bool open = false;         // a segment of the log is being painted
    Band mainBand;
    double share = 0.6;        // fraction of the rows that the worker paints
    Clock::time_point start;

    const Command& At(std::size_t i) const { return commands[i / kChunkCommands][i % kChunkCommands]; }

    // Appends a command and a copy of its points; false when the log is full.
    bool Append(Command c, const IntPoint* pts) {
        const std::size_t n = static_cast<std::size_t>(std::max(c.count, 0));
        if (count / kChunkCommands >= kCommandChunks || n > kChunkPoints) return false;
        if (n > 0) {
            if (pointsUsed + n > kChunkPoints) {
                ++pointChunk;
                pointsUsed = 0;
            }
            if (pointChunk >= kPointChunks) return false;
            if (!points[pointChunk]) points[pointChunk] = std::make_unique<IntPoint[]>(kChunkPoints);
            IntPoint* dst = points[pointChunk].get() + pointsUsed;
            std::copy(pts, pts + n, dst);
            pointsUsed += n;
            c.points = dst;
        }
        const std::size_t chunk = count / kChunkCommands;
        if (!commands[chunk]) commands[chunk] = std::make_unique<Command[]>(kChunkCommands);
        commands[chunk][count % kChunkCommands] = c;
        ++count;
        return true;
    }

    static void Apply(BandPainter& p, const Band& band, const Command& c) {
        switch (c.kind) {
            case Command::kClear: p.Clear(band, raster::ToPixel(kWhite)); break;
            case Command::kPolygon: p.Polygon(band, c.ds, c.points, c.count, c.box); break;
            case Command::kEllipse: p.Ellipse(band, c.ds, c.box.x0, c.box.y0, c.box.x1, c.box.y1); break;
        }
    }

    void Publish(bool closing) {
        published.store(count | (closing ? kClosed : 0), std::memory_order_seq_cst);
        if (closing || sleeping.load(std::memory_order_seq_cst)) published.notify_one();
    }

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            cv.wait(lock, [&] { return stop || active; });
            if (stop) return;
            const Band band = workerBand;
            lock.unlock();
            std::size_t done = 0;
            for (;;) {
                const std::uint64_t p = published.load(std::memory_order_acquire);
                const std::size_t n = static_cast<std::size_t>(p & ~kClosed);
                for (; done < n; ++done) Apply(workerPainter, band, At(done));
                if (p & kClosed) break;
                // Wait for more: spin briefly, then sleep until published changes.
                bool changed = false;
                for (int k = 0; k < 2000 && !changed; ++k) {
                    CpuRelax();
                    changed = published.load(std::memory_order_acquire) != p;
                }
                if (changed) continue;
                sleeping.store(true, std::memory_order_seq_cst);
                if (published.load(std::memory_order_seq_cst) == p) published.wait(p, std::memory_order_seq_cst);
                sleeping.store(false, std::memory_order_seq_cst);
            }
            const Clock::time_point end = Clock::now();
            lock.lock();
            workerEnd = end;
            active = false;
            workerDone = true;
            cv.notify_all();
        }
    }

    // Starts painting a new part of the log, the worker taking rows
    // [0, split) of the canvas and the calling thread the rest.
    void Open(std::uint32_t* pixels, int width, int height) {
        if (!worker.joinable()) worker = std::thread([this] { Run(); });
        const int split = std::clamp(static_cast<int>(share * height + 0.5), 1, height - 1);
        count = 0;
        pointChunk = 0;
        pointsUsed = 0;
        published.store(0, std::memory_order_seq_cst);
        mainBand = Band{pixels, width, height, split, height};
        {
            std::lock_guard<std::mutex> guard(mutex);
            workerBand = Band{pixels, width, height, 0, split};
            workerDone = false;
            active = true;
        }
        cv.notify_all();
        open = true;
        start = Clock::now();
    }

    // Paints the lower band from the whole log, waits for the worker, and
    // moves the split so that both finish together next time.
    void Close(BandPainter& painter) {
        if (!open) return;
        Publish(true);
        for (std::size_t i = 0; i < count; ++i) Apply(painter, mainBand, At(i));
        const Clock::time_point painted = Clock::now();
        Clock::time_point end;
        {
            std::unique_lock<std::mutex> lock(mutex);
            cv.wait(lock, [&] { return workerDone; });
            workerDone = false;
            end = workerEnd;
        }
        open = false;
        // Moving a fraction f of the rows from one thread to the other
        // shifts about f times the whole painting between them, which is
        // roughly twice the time the segment took: close half the gap in
        // small, bounded steps, so that one disturbed frame does not throw
        // the split about.
        const double total = Seconds(std::max(end, painted) - start);
        if (total > 0) {
            const double late = Seconds(end - painted);  // > 0: the worker finished last
            share = std::clamp(share - std::clamp(late / (4 * total), -0.05, 0.05), 0.05, 0.95);
        }
    }

    ~Pipeline() {
        if (!worker.joinable()) return;
        {
            std::lock_guard<std::mutex> guard(mutex);
            stop = true;
        }
        cv.notify_all();
        worker.join();
    }
};

RasterCanvas::RasterCanvas() : pipeline_(std::make_unique<Pipeline>()) {}

RasterCanvas::~RasterCanvas() { Finish(); }

raster::Band RasterCanvas::Whole() const {
    return Band{const_cast<std::uint32_t*>(pixels_.Data()), width_, height_, 0, height_};
}

void RasterCanvas::Finish() const { pipeline_->Close(painter_); }

void RasterCanvas::SetParallel(bool on) {
    Finish();
    parallel_ = on;
    pipeline_->banded = false;
}

void RasterCanvas::Reset(int width, int height) {
    Finish();
    width = std::max(width, 0);
    height = std::max(height, 0);
    width_ = width;
    height_ = height;
    pixels_.Resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    state_ = DrawState{};
    Pipeline& p = *pipeline_;
    static const bool severalCores = std::thread::hardware_concurrency() != 1;
    p.banded = parallel_ && severalCores && height >= 2 && std::int64_t{width} * height >= kBandedPixels;
    if (!p.banded) {
        painter_.Clear(Whole(), raster::ToPixel(kWhite));
        return;
    }
    p.Open(pixels_.Data(), width_, height_);
    p.Append(Pipeline::Command{}, nullptr);  // the white of a new bitmap
    p.Publish(false);
}

const std::uint32_t* RasterCanvas::Pixels() const {
    Finish();
    return pixels_.Data();
}

std::uint32_t* RasterCanvas::Pixels() {
    Finish();
    return pixels_.Data();
}

Color RasterCanvas::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kWhite;
    Finish();
    return raster::FromPixel(pixels_.Data()[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                            static_cast<std::size_t>(x)]);
}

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
    // wholly outside, even with the widest pen offsets: nothing to record
    const std::int64_t reach = raster::PenReach(state_.penWidth);
    if (box.x1 + reach < 0 || box.y1 + reach < 0 || box.x0 - reach >= width_ || box.y0 - reach >= height_) return;
    Pipeline& p = *pipeline_;
    if (!p.banded) {
        painter_.Polygon(Whole(), state_, points, count, box);
        return;
    }
    Pipeline::Command c;
    c.kind = Pipeline::Command::kPolygon;
    c.ds = state_;
    c.count = count;
    c.box = box;
    if (!p.open) p.Open(pixels_.Data(), width_, height_);
    if (!p.Append(c, points)) {
        // The log is full, or the polygon too long for it: paint what is
        // there, then go on in a new part (or paint this one directly).
        p.Close(painter_);
        p.Open(pixels_.Data(), width_, height_);
        if (!p.Append(c, points)) {
            p.Close(painter_);
            painter_.Polygon(Whole(), state_, points, count, box);
            return;
        }
    }
    if ((p.count & 7) == 0) p.Publish(false);
}

void RasterCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (width_ <= 0 || height_ <= 0) return;
    if (right <= 0 || left >= width_ || bottom <= 0 || top >= height_ || right <= left || bottom <= top) return;
    Pipeline& p = *pipeline_;
    if (!p.banded) {
        painter_.Ellipse(Whole(), state_, left, top, right, bottom);
        return;
    }
    Pipeline::Command c;
    c.kind = Pipeline::Command::kEllipse;
    c.ds = state_;
    c.box = Box{left, top, right, bottom};
    if (!p.open) p.Open(pixels_.Data(), width_, height_);
    if (!p.Append(c, nullptr)) {
        p.Close(painter_);
        p.Open(pixels_.Data(), width_, height_);
        p.Append(c, nullptr);
    }
    p.Publish(false);
}

}  // namespace tilora
