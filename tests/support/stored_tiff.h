// SPDX-License-Identifier: GPL-3.0-or-later
// Crafted TIFF files for reader tests: the same samples stored in any layout libtiff
// writes (strips or 16 × 16 tiles, one plane or one per sample, 1 to 16 bits, any
// compression and orientation), chunk by chunk, so that a test can compare layouts.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

namespace test_support {

struct StoredTiff {
  std::uint32_t width = 37;  // not a multiple of the tile size, so edge tiles are partial
  std::uint32_t height = 23;
  std::uint16_t bits = 8;
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  std::uint16_t samples = 1;  // per pixel, extra samples included
  std::uint16_t extra = 0;    // EXTRASAMPLE_* of the last sample, when samples exceed the colours
  bool separate = false;      // one plane per sample
  bool tiled = false;         // 16 × 16 tiles, else strips of 5 rows
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  std::uint16_t compression = COMPRESSION_NONE;
  std::function<void(TIFF*)> fields;  // anything else to set before the data
};

/// Writes `spec` with sample s of pixel (x, y) = value(x, y, s), which must fit the bits.
inline void write_stored_tiff(const std::filesystem::path& path, const StoredTiff& spec,
                              const std::function<unsigned(std::uint32_t x, std::uint32_t y, int s)>& value) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) throw std::runtime_error("libtiff cannot write " + path.string());
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, spec.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, spec.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, spec.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, spec.orientation);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, spec.compression);
  if (spec.extra) {
    const std::uint16_t kinds[] = {spec.extra};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, kinds);
  }
  const std::uint32_t chunk_width = spec.tiled ? 16 : spec.width;
  const std::uint32_t chunk_rows = spec.tiled ? 16 : 5;
  if (spec.tiled) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, chunk_width);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, chunk_rows);
  } else {
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, chunk_rows);
  }
  if (spec.fields) spec.fields(tiff);
  const int planes = spec.separate ? spec.samples : 1;
  const int chunk_samples = spec.separate ? 1 : spec.samples;
  const std::size_t row_bits = static_cast<std::size_t>(chunk_width) * chunk_samples * spec.bits;
  const std::size_t row_bytes = (row_bits + 7) / 8;
  for (int plane = 0; plane < planes; ++plane)
    for (std::uint32_t y0 = 0; y0 < spec.height; y0 += chunk_rows)
      for (std::uint32_t x0 = 0; x0 < spec.width; x0 += chunk_width) {
        const std::uint32_t rows = spec.tiled ? chunk_rows : std::min(chunk_rows, spec.height - y0);
        std::vector<std::uint8_t> chunk(row_bytes * rows, 0);
        for (std::uint32_t r = 0; r < rows; ++r)
          for (std::uint32_t c = 0; c < chunk_width; ++c)
            for (int t = 0; t < chunk_samples; ++t) {
              const std::uint32_t x = x0 + c, y = y0 + r;
              if (x >= spec.width || y >= spec.height) continue;
              const unsigned v = value(x, y, spec.separate ? plane : t);
              const std::size_t at = static_cast<std::size_t>(c) * chunk_samples + t;
              std::uint8_t* row = chunk.data() + row_bytes * r;
              if (spec.bits == 16) {
                const auto v16 = static_cast<std::uint16_t>(v);
                std::memcpy(row + at * 2, &v16, 2);
              } else if (spec.bits == 8) {
                row[at] = static_cast<std::uint8_t>(v);
              } else {
                const std::size_t bit = at * spec.bits;
                row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - spec.bits - bit % 8));
              }
            }
        const auto sample = static_cast<std::uint16_t>(plane);
        const tmsize_t size = static_cast<tmsize_t>(chunk.size());
        const tmsize_t written =
            spec.tiled ? TIFFWriteEncodedTile(tiff, TIFFComputeTile(tiff, x0, y0, 0, sample), chunk.data(), size)
                       : TIFFWriteEncodedStrip(tiff, TIFFComputeStrip(tiff, y0, sample), chunk.data(), size);
        if (written < 0) {
          TIFFClose(tiff);
          throw std::runtime_error("libtiff cannot write a chunk of " + path.string());
        }
      }
  TIFFClose(tiff);
}

}  // namespace test_support
