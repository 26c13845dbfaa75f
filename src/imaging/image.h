// SPDX-License-Identifier: GPL-3.0-or-later
// Image: 8-bit interleaved samples in one contiguous buffer, in mode L, RGB or RGBA, or
// CMYK for a print made for a press.
//
// Rules shared by the image library:
// - Coordinates are (x = column, y = row), origin top-left. Boxes are (left, top, right,
//   bottom) with right and bottom excluded.
// - An image created without a colour is all zeros. "Black" and "White" are 0 and 255 in
//   every band, opaque in RGBA.
// - Images move cheaply and copy only on request (`copy()`), so a full print is never
//   duplicated by accident.
// - `share()` gives a second image over the same pixels, for keeping two sequences that are
//   equal when made (the imported views and the active sequence, the Undo snapshot). Any
//   non-const access to the pixels of a shared image first gives that image its own copy;
//   const access never copies. Threads: shared pixels are never written, so sharing images
//   may be read, shared, copied and destroyed on any threads; but one image whose pixels are
//   shared must not be written from two threads at once before it owns its pixels, because
//   that first write is what replaces its buffer. Write it once from one thread (a call to
//   data() will do) before handing its rows to a parallel kernel.
// - Errors throw ImageError (errors.h) with a message a user can read.
// - CMYK is an output mode, not an editing one: four ink amounts a pixel (0 no ink, 255
//   full ink) in the colour space of a press's ICC profile, made only by converting a
//   finished print (colour/colour_transform.h) and taken only by what moves or resamples
//   samples band by band (crop, paste, fill, mirror, resize, the interlace kernels, the row
//   sinks) and by the TIFF and JPEG writers. Readers deliver CMYK files as RGB, so no view
//   and no editing tool ever sees CMYK, and operations that read colours (mode conversion,
//   brightness and contrast, palettes, the screen) refuse it. Making CMYK an editing mode
//   would have every tool interpret inks, which none needs: a print is converted once,
//   after calibration, on its way to the file.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace imaging {

enum class Mode { L, RGB, RGBA, CMYK };

/// Number of 8-bit samples per pixel: 1, 3 or 4.
int bands(Mode mode);
/// "L", "RGB", "RGBA" or "CMYK".
std::string mode_name(Mode mode);
/// Inverse of mode_name; empty for any other text.
std::optional<Mode> mode_from_name(const std::string& name);
/// Throws ImageError "<operation> works on L, RGB and RGBA pictures, not on CMYK inks" for
/// CMYK, which only colour conversion through ICC profiles reads.
void require_colour_mode(Mode mode, const std::string& operation);

/// Resolution of an image file in dots per inch, horizontal and vertical independent.
struct Resolution {
  double x_dpi = 0;
  double y_dpi = 0;
  bool operator==(const Resolution&) const = default;
};

/// A colour as up to four samples; only the first bands(mode) are used.
using Colour = std::array<std::uint8_t, 4>;
inline constexpr Colour black{0, 0, 0, 255};
inline constexpr Colour white{255, 255, 255, 255};

/// Crop box: columns left..right-1, rows top..bottom-1.
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Box&) const = default;
};

class Image {
 public:
  /// An empty 0 × 0 image (mode L).
  Image() = default;
  /// A width × height image of the given mode, all zeros. Throws ImageError for negative
  /// sizes or when the buffer cannot be allocated.
  Image(int width, int height, Mode mode);
  /// A width × height image filled with `colour` (Black and White are opaque in RGBA).
  Image(int width, int height, Mode mode, Colour colour);
  /// Like the constructor but leaves the samples uninitialised: for kernels that write
  /// every sample anyway.
  static Image uninitialized(int width, int height, Mode mode);
  /// The same with `slack` more writable bytes after the last row: room for a decoder that
  /// builds the pixels in place from rows stored a little longer (PNG's filter bytes).
  static Image uninitialized(int width, int height, Mode mode, std::size_t slack);

  Image(Image&& other) noexcept;
  Image& operator=(Image&& other) noexcept;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image() = default;

  /// An independent copy of the pixels.
  Image copy() const;
  /// An image over the same pixels, without copying them; the first write to either one
  /// gives that one its own copy.
  Image share() const;
  /// Whether another image shares these pixels.
  bool shares_pixels() const { return m_pixels.use_count() > 1; }

  int width() const { return m_width; }
  int height() const { return m_height; }
  Mode mode() const { return m_mode; }
  int bands() const { return imaging::bands(m_mode); }
  bool empty() const { return m_width == 0 || m_height == 0; }
  /// Samples per row (width × bands).
  std::size_t stride() const { return static_cast<std::size_t>(m_width) * bands(); }
  std::size_t byte_size() const { return stride() * static_cast<std::size_t>(m_height); }

  /// The samples, to be written: the image gets its own pixels first if they are shared.
  std::uint8_t* data() {
    own_pixels();
    return m_pixels.get();
  }
  const std::uint8_t* data() const { return m_pixels.get(); }
  std::uint8_t* row(int y) { return data() + stride() * static_cast<std::size_t>(y); }
  const std::uint8_t* row(int y) const { return data() + stride() * static_cast<std::size_t>(y); }
  std::uint8_t* pixel(int x, int y) { return row(y) + static_cast<std::size_t>(x) * bands(); }
  const std::uint8_t* pixel(int x, int y) const {
    return row(y) + static_cast<std::size_t>(x) * bands();
  }
  /// Sample `band` of pixel (x, y); no bounds check beyond debug asserts.
  std::uint8_t& at(int x, int y, int band = 0) { return pixel(x, y)[band]; }
  std::uint8_t at(int x, int y, int band = 0) const { return pixel(x, y)[band]; }

  /// Fills every pixel with `colour` (into pixels of its own, when they were shared).
  void fill(Colour colour);

  /// Same size, mode and samples.
  bool operator==(const Image& other) const;

 private:
  /// The one check on every write: a single load of the owner count, and a copy only when
  /// the pixels are shared. The count is read without ordering, so the fence orders this
  /// image's writes after the reads of a share that another thread has just let go.
  void own_pixels() {
    if (m_pixels.use_count() > 1) [[unlikely]]
      detach();
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  void detach();

  int m_width = 0;
  int m_height = 0;
  Mode m_mode = Mode::L;
  std::shared_ptr<std::uint8_t[]> m_pixels;
};

/// A list of views, in stored order.
using Sequence = std::vector<Image>;

/// An independent copy of every image of a sequence.
Sequence copy_sequence(const Sequence& sequence);
/// Every image of a sequence shared (see Image::share()): equal pixels, no new buffers.
Sequence share_sequence(const Sequence& sequence);

/// `bytes` uninitialised bytes for large working data (a file's compressed pixels), backed
/// by huge pages where the system offers them, as image buffers are. Throws ImageError
/// when the memory cannot be had.
std::unique_ptr<std::uint8_t[]> large_buffer(std::size_t bytes);

}  // namespace imaging
