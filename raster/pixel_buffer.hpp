// The pixel memory of the raster canvas: one block, aligned so that large
// frames can sit on huge pages (a 4K frame spans thousands of small pages,
// and every tile touches dozens of rows).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tilora::raster {

class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    ~PixelBuffer();

    // Makes room for n pixels; the contents are undefined afterwards unless
    // the size stays the same.
    void Resize(std::size_t n);
    std::size_t Size() const { return size_; }
    std::uint32_t* Data() { return data_; }
    const std::uint32_t* Data() const { return data_; }

private:
    std::uint32_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace tilora::raster
