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

/// The palette entry of every colour present. A few hundred thousand colours (a frame of
/// an animation) go in a small open-addressing table that stays in the cache: a direct
/// table of all 2^24 colours would cost more to touch for every frame than the lookups.
/// Beyond that, where most of the direct table gets touched anyway, it is the direct table.
class ColourIndex {
 public:
  explicit ColourIndex(std::size_t colours) {
    if (colours > (std::size_t{1} << 20)) {
      m_direct.reset(new std::uint8_t[std::size_t{1} << 24]);  // only entries present are written and read
      return;
    }
    while ((std::size_t{1} << m_bits) < 2 * colours) ++m_bits;
    m_keys.assign(std::size_t{1} << m_bits, empty);
    m_entries.resize(m_keys.size());
  }
  void set(Key key, std::uint8_t entry) {
    if (m_direct) {
      m_direct[key] = entry;
      return;
    }
    std::size_t slot = first_slot(key);
    while (m_keys[slot] != empty && m_keys[slot] != key) slot = (slot + 1) & (m_keys.size() - 1);
    m_keys[slot] = key;
    m_entries[slot] = entry;
  }
  /// The entry of a colour that was set.
  std::uint8_t operator[](Key key) const {
    if (m_direct) return m_direct[key];
    std::size_t slot = first_slot(key);
    while (m_keys[slot] != key) slot = (slot + 1) & (m_keys.size() - 1);
    return m_entries[slot];
  }

 private:
  static constexpr Key empty = 0xFFFFFFFFu;  // no colour has it: keys have 24 bits
  std::size_t first_slot(Key key) const { return (key * 0x9E3779B1u) >> (32 - m_bits); }

  int m_bits = 4;
  std::vector<Key> m_keys;
  std::vector<std::uint8_t> m_entries;
  std::unique_ptr<std::uint8_t[]> m_direct;
};

void check_palette_request(const Image& image, int max_colours) {
  if (image.empty()) throw ImageError("Cannot reduce an empty image to a palette");
  require_colour_mode(image.mode(), "A palette");
  if (max_colours < 1 || max_colours > 256 || (image.mode() == Mode::RGBA && max_colours < 2))
    throw ImageError("A palette holds 1 to 256 colours, not " + std::to_string(max_colours));
}

bool has_transparent_pixels(const Image& image) {
  if (image.mode() != Mode::RGBA) return false;
  for (std::size_t i = 3; i < image.byte_size(); i += 4)
    if (image.data()[i] < 128) return true;
  return false;
}

std::array<std::uint8_t, 3> colour_of(Key key) {
  return {static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)};
}

/// The mean of `pixels` pixels whose samples add up to `sum`, rounded (halves up).
std::array<std::uint8_t, 3> mean_colour(const std::uint64_t (&sum)[3], std::uint64_t pixels) {
  return {static_cast<std::uint8_t>((sum[0] + pixels / 2) / pixels), static_cast<std::uint8_t>((sum[1] + pixels / 2) / pixels),
          static_cast<std::uint8_t>((sum[2] + pixels / 2) / pixels)};
}

/// Adds the transparent entry when there are transparent pixels and gives every pixel its
/// entry: the transparent one, or entry_of(colour).
template <class EntryOf>
void assign_entries(const Image& image, bool any_transparent, PaletteImage& result, const EntryOf& entry_of) {
  if (any_transparent) {
    result.transparent_index = static_cast<int>(result.palette.size());
    result.palette.push_back({0, 0, 0});
  }
  result.indices.resize(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
  const auto transparent_entry = static_cast<std::uint8_t>(std::max(result.transparent_index, 0));
  const int bands = image.bands();
  parallel_for(0, image.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) {
      const std::uint8_t* p = image.row(static_cast<int>(y));
      std::uint8_t* out = result.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width());
      for (int x = 0; x < image.width(); ++x, p += bands)
        out[x] = transparent(p, bands) ? transparent_entry : entry_of(key_of(p, bands));
    }
  }, 16);
}

}  // namespace

PaletteImage quantize_median_cut(const Image& image, int max_colours) {
  check_palette_request(image, max_colours);

  PaletteImage result;
  result.width = image.width();
  result.height = image.height();
  const bool any_transparent = has_transparent_pixels(image);
  const std::size_t room = static_cast<std::size_t>(max_colours) - (any_transparent ? 1 : 0);

  std::vector<ColourCount> colours = distinct_colours(image);
  ColourIndex index_of(colours.size());
  if (colours.size() <= room) {
    for (std::size_t i = 0; i < colours.size(); ++i) {
      result.palette.push_back(colour_of(colours[i].key));
      index_of.set(colours[i].key, static_cast<std::uint8_t>(i));
    }
  } else {
    const std::vector<ColourBox> boxes = median_cut(colours, room);
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      std::uint64_t sum[3] = {0, 0, 0};
      for (std::size_t j = boxes[b].begin; j < boxes[b].end; ++j) {
        for (int c = 0; c < 3; ++c) sum[c] += static_cast<std::uint64_t>(channel(colours[j].key, c)) * colours[j].count;
        index_of.set(colours[j].key, static_cast<std::uint8_t>(b));
      }
      result.palette.push_back(mean_colour(sum, boxes[b].pixels));
    }
  }
  assign_entries(image, any_transparent, result, [&](Key key) { return index_of[key]; });
  return result;
}

PaletteImage quantize_histogram(const Image& image, int max_colours) {
  check_palette_request(image, max_colours);
  PaletteImage result;
  result.width = image.width();
  result.height = image.height();
  const int bands = image.bands();
  const bool any_transparent = has_transparent_pixels(image);
  const std::size_t room = static_cast<std::size_t>(max_colours) - (any_transparent ? 1 : 0);

  // Cells of 8 × 8 × 8 colours: the pixels counted and summed per cell, and whether a cell
  // holds one colour only (then it is that colour exactly).
  constexpr std::size_t cells = std::size_t{1} << 15;
  auto cell_of = [](Key key) { return static_cast<std::size_t>((key >> 9 & 0x7C00) | (key >> 6 & 0x3E0) | (key >> 3 & 0x1F)); };
  struct Cell {
    std::uint64_t pixels = 0;
    std::uint64_t sum[3] = {0, 0, 0};
    Key first = 0;
    bool mixed = false;
  };
  std::vector<Cell> histogram(cells);
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* p = image.row(y);
    for (int x = 0; x < image.width(); ++x, p += bands) {
      if (transparent(p, bands)) continue;
      const Key key = key_of(p, bands);
      Cell& cell = histogram[cell_of(key)];
      if (cell.pixels == 0) cell.first = key;
      cell.mixed |= cell.first != key;
      ++cell.pixels;
      for (int c = 0; c < 3; ++c) cell.sum[c] += static_cast<std::uint64_t>(channel(key, c));
    }
  }
  // The cells present, in colour order, each as its lowest colour.
  std::vector<ColourCount> present;
  bool exact = true;
  for (std::size_t i = 0; i < cells; ++i)
    if (histogram[i].pixels > 0) {
      present.push_back({static_cast<Key>((i & 0x7C00) << 9 | (i & 0x3E0) << 6 | (i & 0x1F) << 3), histogram[i].pixels});
      exact = exact && !histogram[i].mixed;
    }
  // Few colours that share a cell: the colour-exact reduction keeps them apart.
  if (present.size() <= room && !exact) return quantize_median_cut(image, max_colours);

  std::vector<std::uint8_t> entry_of_cell(cells, 0);
  if (present.size() <= room) {
    // Every colour exactly, in ascending order as the colour-exact reduction lists them.
    std::vector<Key> colours;
    for (const ColourCount& c : present) colours.push_back(histogram[cell_of(c.key)].first);
    std::sort(colours.begin(), colours.end());
    for (std::size_t i = 0; i < colours.size(); ++i) {
      result.palette.push_back(colour_of(colours[i]));
      entry_of_cell[cell_of(colours[i])] = static_cast<std::uint8_t>(i);
    }
  } else {
    const std::vector<ColourBox> boxes = median_cut(present, room);
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      std::uint64_t sum[3] = {0, 0, 0};
      for (std::size_t j = boxes[b].begin; j < boxes[b].end; ++j) {
        const Cell& cell = histogram[cell_of(present[j].key)];
        for (int c = 0; c < 3; ++c) sum[c] += cell.sum[c];
        entry_of_cell[cell_of(present[j].key)] = static_cast<std::uint8_t>(b);
      }
      result.palette.push_back(mean_colour(sum, boxes[b].pixels));
    }
  }
  assign_entries(image, any_transparent, result, [&](Key key) { return entry_of_cell[cell_of(key)]; });
  return result;
}

PaletteImage grey_ramp(const Image& grey) {
  if (grey.empty() || grey.mode() != Mode::L) throw ImageError("Only a grey image has a grey ramp");
  PaletteImage ramp;
  ramp.width = grey.width();
  ramp.height = grey.height();
  ramp.indices.assign(grey.data(), grey.data() + grey.byte_size());
  int top = 0;
  for (std::uint8_t v : ramp.indices) top = std::max<int>(top, v);
  int size = 2;
  while (size <= top) size *= 2;
  for (int i = 0; i < size; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    ramp.palette.push_back({v, v, v});
  }
  return ramp;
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
