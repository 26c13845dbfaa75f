// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#ifdef __linux__
#include <sys/mman.h>
#endif
#include <utility>

#include "imaging/errors.h"
#include "imaging/memory.h"
#include "imaging/parallel.h"

namespace imaging {

int bands(Mode mode) {
  switch (mode) {
    case Mode::L: return 1;
    case Mode::RGB: return 3;
    case Mode::RGBA:
    case Mode::CMYK: return 4;
  }
  return 1;
}

std::string mode_name(Mode mode) {
  switch (mode) {
    case Mode::L: return "L";
    case Mode::RGB: return "RGB";
    case Mode::RGBA: return "RGBA";
    case Mode::CMYK: return "CMYK";
  }
  return "L";
}

std::optional<Mode> mode_from_name(const std::string& name) {
  if (name == "L") return Mode::L;
  if (name == "RGB") return Mode::RGB;
  if (name == "RGBA") return Mode::RGBA;
  if (name == "CMYK") return Mode::CMYK;
  return std::nullopt;
}

void require_colour_mode(Mode mode, const std::string& operation) {
  if (mode == Mode::CMYK)
    throw ImageError(operation + " works on L, RGB and RGBA pictures, not on CMYK inks");
}

namespace {

/// Asks for transparent huge pages under a large buffer before it is first touched. On
/// virtual machines the first touch of each 4 KB page can cost more than the work done on
/// it (about 4 ms per MB here); 2 MB pages cut those faults 512-fold. Advisory only: where
/// the system offers no huge pages nothing changes.
void advise_huge_pages(std::uint8_t* data, std::size_t bytes) {
#ifdef __linux__
  constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
  if (bytes < 4 * huge) return;
  const auto address = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (address + huge - 1) & ~(huge - 1);
  const std::uintptr_t end = (address + bytes) & ~(huge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

std::unique_ptr<std::uint8_t[]> allocate(int width, int height, Mode mode, bool zero, std::size_t slack = 0) {
  if (width < 0 || height < 0)
    throw ImageError("Invalid image size " + std::to_string(width) + " x " +
                     std::to_string(height));
  const auto bytes = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) *
                     static_cast<unsigned long long>(bands(mode));
  if (bytes == 0) return nullptr;
  // More than the computer's memory could never be held; the system would grant it
  // lazily and stop the program half way through filling it.
  if (bytes > std::numeric_limits<std::size_t>::max() / 2 - slack || bytes > physical_memory_bytes())
    throw ImageError("An image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels needs " +
                     gigabytes_text(static_cast<double>(bytes)) + " of memory, more than this computer has");
  try {
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(bytes + slack);
    advise_huge_pages(data.get(), bytes + slack);
    if (zero) std::memset(data.get(), 0, bytes);
    return data;
  } catch (const std::bad_alloc&) {
    throw ImageError("Not enough memory for an image of " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels");
  }
}

}  // namespace

Image::Image(int width, int height, Mode mode)
    : m_width(width), m_height(height), m_mode(mode), m_pixels(allocate(width, height, mode, true)) {}

Image::Image(int width, int height, Mode mode, Colour colour)
    : m_width(width), m_height(height), m_mode(mode), m_pixels(allocate(width, height, mode, false)) {
  fill(colour);
}

Image Image::uninitialized(int width, int height, Mode mode) { return uninitialized(width, height, mode, 0); }

Image Image::uninitialized(int width, int height, Mode mode, std::size_t slack) {
  Image image;
  image.m_pixels = allocate(width, height, mode, false, slack);
  image.m_width = width;
  image.m_height = height;
  image.m_mode = mode;
  return image;
}

Image::Image(Image&& other) noexcept
    : m_width(std::exchange(other.m_width, 0)),
      m_height(std::exchange(other.m_height, 0)),
      m_mode(other.m_mode),
      m_pixels(std::move(other.m_pixels)) {}

Image& Image::operator=(Image&& other) noexcept {
  if (this != &other) {
    m_width = std::exchange(other.m_width, 0);
    m_height = std::exchange(other.m_height, 0);
    m_mode = other.m_mode;
    m_pixels = std::move(other.m_pixels);
  }
  return *this;
}

Image Image::copy() const {
  Image out = uninitialized(m_width, m_height, m_mode);
  if (byte_size() > 0) std::memcpy(out.data(), data(), byte_size());
  return out;
}

Image Image::share() const {
  Image out;
  out.m_width = m_width;
  out.m_height = m_height;
  out.m_mode = m_mode;
  out.m_pixels = m_pixels;
  return out;
}

void Image::detach() {
  // The shared pixels stay as they are for the other images; only this one moves to a copy.
  *this = copy();
}

void Image::fill(Colour colour) {
  const int nb = bands();
  if (empty()) return;
  // Fill the first row, then copy it down.
  std::uint8_t* first = row(0);
  for (int x = 0; x < m_width; ++x)
    std::memcpy(first + static_cast<std::size_t>(x) * nb, colour.data(), nb);
  for (int y = 1; y < m_height; ++y) std::memcpy(row(y), first, stride());
}

bool Image::operator==(const Image& other) const {
  if (m_width != other.m_width || m_height != other.m_height || m_mode != other.m_mode)
    return false;
  return byte_size() == 0 || std::memcmp(data(), other.data(), byte_size()) == 0;
}

Sequence copy_sequence(const Sequence& sequence) {
  // Most of a copy's time is the first touch of its new pages, so the views are copied on
  // every core.
  Sequence out(sequence.size());
  parallel_for_each(0, static_cast<std::ptrdiff_t>(sequence.size()),
                    [&](std::ptrdiff_t i) { out[static_cast<std::size_t>(i)] = sequence[static_cast<std::size_t>(i)].copy(); });
  return out;
}

Sequence share_sequence(const Sequence& sequence) {
  Sequence out;
  out.reserve(sequence.size());
  for (const Image& image : sequence) out.push_back(image.share());
  return out;
}

std::unique_ptr<std::uint8_t[]> large_buffer(std::size_t bytes) {
  try {
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    advise_huge_pages(data.get(), bytes);
    return data;
  } catch (const std::bad_alloc&) {
    throw ImageError("Not enough memory for " + std::to_string(bytes / 1000000) + " MB of image data");
  }
}

}  // namespace imaging
