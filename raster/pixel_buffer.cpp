/*
 * Owns one block from std::aligned_alloc, freed with std::free: blocks of 2 MiB or more are
 * aligned to 2 MiB and, on Linux, hinted for huge pages; smaller ones are aligned to 64 bytes.
 */
#include "raster/pixel_buffer.hpp"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tilora::raster {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

PixelBuffer::~PixelBuffer() { std::free(data_); }

void PixelBuffer::Resize(std::size_t n) {
    if (n == size_) return;
    std::free(data_);
    data_ = nullptr;
    // Emptied before allocating, so a bad_alloc leaves an empty buffer rather than a freed
    // pointer.
    size_ = 0;
    if (n == 0) return;
    const std::size_t bytes = n * sizeof(std::uint32_t);
    const bool large = bytes >= kHugePage;
    const std::size_t align = large ? kHugePage : 64;
    // aligned_alloc wants a size that is a multiple of the alignment: 3 MiB of pixels is rounded
    // up to 4 MiB.
    const std::size_t rounded = (bytes + align - 1) / align * align;
    data_ = static_cast<std::uint32_t*>(std::aligned_alloc(align, rounded));
    if (data_ == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (large) madvise(data_, rounded, MADV_HUGEPAGE);  // a hint; failure is harmless
#endif
    size_ = n;
}

}  // namespace tilora::raster
