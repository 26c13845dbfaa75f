// SPDX-License-Identifier: GPL-3.0-or-later
// Median-cut palette. Written here because no library among our dependencies offers an
// adaptive palette with exact colours kept for small palettes and without dithering.
#include "imaging/ops/quantize.h"

#include <algorithm>
#include <memory>
#include <string>

#include "imaging/errors.h"
#include "imaging/parallel.h"

namespace imaging {

namespace {

using Key = std::uint32_t;  // 0xRRGGBB

struct ColourCount {
  Key key;
  std::uint64_t count;
};

struct ColourBox {
  std::size_t begin;
  std::size_t end;
  std::uint64_t pixels;
};

constexpr int channel(Key key, int c) { return static_cast<int>((key >> (16 - 8 * c)) & 255); }

Key key_of(const std::uint8_t* p, int bands) {
  if (bands == 1) return Key{p[0]} * 0x010101u;
  return Key{p[0]} << 16 | Key{p[1]} << 8 | Key{p[2]};
}

bool transparent(const std::uint8_t* p, int bands) { return bands == 4 && p[3] < 128; }

// Least-significant-digit radix sort of 24-bit keys: linear time for big prints.
void radix_sort(std::vector<Key>& keys) {
  std::vector<Key> buffer(keys.size());
  for (int shift = 0; shift < 24; shift += 8) {
    std::size_t offsets[257] = {};
    for (Key k : keys) ++offsets[((k >> shift) & 255) + 1];
    for (int i = 0; i < 256; ++i) offsets[i + 1] += offsets[i];
    for (Key k : keys) buffer[offsets[(k >> shift) & 255]++] = k;
    keys.swap(buffer);
  }
}

std::vector<ColourCount> distinct_colours(const Image& image) {
  const int bands = image.bands();
  std::vector<Key> keys;
  keys.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* p = image.row(y);
    for (int x = 0; x < image.width(); ++x, p += bands)
      if (!transparent(p, bands)) keys.push_back(key_of(p, bands));
  }
  radix_sort(keys);
  std::vector<ColourCount> colours;
  for (Key k : keys) {
    if (colours.empty() || colours.back().key != k)
      colours.push_back({k, 1});
    else
      ++colours.back().count;
  }
  return colours;
}

// Splits boxes until there are `target` of them or none can be split. A box is cut across
// its widest channel at the first colour, in the order (channel value, colour), at which
// the running pixel count reaches half of the box, keeping both halves non-empty. Colours
// stay in colour order inside every box, so the cut needs no sort: a histogram of the
// channel finds the cut, and a stable partition makes the two halves (linear per split).
std::vector<ColourBox> median_cut(std::vector<ColourCount>& colours, std::size_t target) {
  std::uint64_t total = 0;
  for (const auto& c : colours) total += c.count;
  std::vector<ColourBox> boxes{{0, colours.size(), total}};
  std::vector<ColourCount> right;
  while (boxes.size() < target) {
    std::size_t pick = boxes.size();
    for (std::size_t i = 0; i < boxes.size(); ++i)
      if (boxes[i].end - boxes[i].begin > 1 && (pick == boxes.size() || boxes[i].pixels > boxes[pick].pixels)) pick = i;
    if (pick == boxes.size()) break;
    const ColourBox box = boxes[pick];
    const auto first = colours.begin() + static_cast<std::ptrdiff_t>(box.begin);
    const auto last = colours.begin() + static_cast<std::ptrdiff_t>(box.end);
    int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    for (auto it = first; it != last; ++it)
      for (int c = 0; c < 3; ++c) {
        low[c] = std::min(low[c], channel(it->key, c));
        high[c] = std::max(high[c], channel(it->key, c));
      }
    int widest = 0;
    for (int c = 1; c < 3; ++c)
      if (high[c] - low[c] > high[widest] - low[widest]) widest = c;

    // How many colours go left: up to the one at which the running count reaches half.
    std::uint64_t pixels_at[256] = {};
    std::size_t colours_at[256] = {};
    for (auto it = first; it != last; ++it) {
      const int v = channel(it->key, widest);
      pixels_at[v] += it->count;
      ++colours_at[v];
    }
    std::uint64_t running = 0;
    std::size_t before = 0;  // colours in the values below v
    int v = 0;
    while ((running + pixels_at[v]) * 2 < box.pixels) {
      running += pixels_at[v];
      before += colours_at[v];
      ++v;
    }
    std::size_t in_value = 0;  // colours of value v that go left, in colour order
    for (auto it = first; it != last; ++it) {
      if (channel(it->key, widest) != v) continue;
      running += it->count;
      ++in_value;
      if (running * 2 >= box.pixels) break;
    }
    const std::size_t size = box.end - box.begin;
    const std::size_t left_count = std::clamp<std::size_t>(before + in_value, 1, size - 1);
    // The left half: the first left_count colours in (value, colour) order.
    int cut_value = 0;
    std::size_t below = 0;
    while (below + colours_at[cut_value] < left_count) below += colours_at[cut_value++];
    std::size_t take = left_count - below;  // colours of cut_value that go left
    right.clear();
    auto out = first;
    std::uint64_t left_pixels = 0;
    for (auto it = first; it != last; ++it) {
      const int value = channel(it->key, widest);
      const bool left = value < cut_value || (value == cut_value && take > 0 && take--);
      if (left) {
        left_pixels += it->count;
        *out++ = *it;
      } else {
        right.push_back(*it);
      }
    }
    std::copy(right.begin(), right.end(), out);
    const std::size_t split = box.begin + left_count;
    boxes[pick] = {box.begin, split, left_pixels};
    boxes.push_back({split, box.end, box.pixels - left_pixels});
  }
  return boxes;
}

}  // namespace

PaletteImage quantize_median_cut(const Image& image, int max_colours) {
  if (image.empty()) throw ImageError("Cannot reduce an empty image to a palette");
  if (max_colours < 1 || max_colours > 256 || (image.mode() == Mode::RGBA && max_colours < 2))
    throw ImageError("A palette holds 1 to 256 colours, not " + std::to_string(max_colours));

  PaletteImage result;
  result.width = image.width();
  result.height = image.height();
  const int bands = image.bands();
  bool any_transparent = false;
  if (image.mode() == Mode::RGBA)
    for (std::size_t i = 3; i < image.byte_size() && !any_transparent; i += 4) any_transparent = image.data()[i] < 128;
  const std::size_t room = static_cast<std::size_t>(max_colours) - (any_transparent ? 1 : 0);

  std::vector<ColourCount> colours = distinct_colours(image);
  // The palette index of every colour present, by colour: one direct table instead of a
  // search per pixel. Left uninitialised; only the entries of colours present are written,
  // and only those are read.
  const std::unique_ptr<std::uint8_t[]> index_of(new std::uint8_t[std::size_t{1} << 24]);
  if (colours.size() <= room) {
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const Key k = colours[i].key;
      result.palette.push_back({static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 8), static_cast<std::uint8_t>(k)});
      index_of[k] = static_cast<std::uint8_t>(i);
    }
  } else {
    const std::vector<ColourBox> boxes = median_cut(colours, room);
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      std::uint64_t sum[3] = {0, 0, 0};
      for (std::size_t j = boxes[b].begin; j < boxes[b].end; ++j) {
        for (int c = 0; c < 3; ++c) sum[c] += static_cast<std::uint64_t>(channel(colours[j].key, c)) * colours[j].count;
        index_of[colours[j].key] = static_cast<std::uint8_t>(b);
      }
      const std::uint64_t n = boxes[b].pixels;
      result.palette.push_back({static_cast<std::uint8_t>((sum[0] + n / 2) / n), static_cast<std::uint8_t>((sum[1] + n / 2) / n),
                                static_cast<std::uint8_t>((sum[2] + n / 2) / n)});
    }
  }
  if (any_transparent) {
    result.transparent_index = static_cast<int>(result.palette.size());
    result.palette.push_back({0, 0, 0});
  }

  result.indices.resize(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
  const auto transparent_entry = static_cast<std::uint8_t>(std::max(result.transparent_index, 0));
  parallel_for(0, image.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) {
      const std::uint8_t* p = image.row(static_cast<int>(y));
      std::uint8_t* out = result.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width());
      for (int x = 0; x < image.width(); ++x, p += bands)
        out[x] = transparent(p, bands) ? transparent_entry : index_of[key_of(p, bands)];
    }
  }, 16);
  return result;
}

Image expand_palette(const PaletteImage& image) {
  const bool alpha = image.transparent_index >= 0;
  Image out = Image::uninitialized(image.width, image.height, alpha ? Mode::RGBA : Mode::RGB);
  const int bands = out.bands();
  parallel_for(0, image.height, [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) {
      const std::uint8_t* index = image.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
      std::uint8_t* p = out.row(static_cast<int>(y));
      for (int x = 0; x < image.width; ++x, p += bands) {
        const auto& colour = image.palette[index[x]];
        p[0] = colour[0];
        p[1] = colour[1];
        p[2] = colour[2];
        if (alpha) p[3] = index[x] == image.transparent_index ? 0 : 255;
      }
    }
  }, 16);
  return out;
}

}  // namespace imaging
