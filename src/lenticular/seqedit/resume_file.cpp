// SPDX-License-Identifier: GPL-3.0-or-later
// The format is our own because a job holds what no image or settings format carries
// together: images of any mode, real-valued flows and the job's numbers, read back
// bit for bit.
#include "lenticular/seqedit/resume_file.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/output_file.h"
#include "imaging/io/staged_files.h"
#include "imaging/io/temp_file.h"
#include "lenticular/sequence/sequence_files.h"
#include "lenticular/sequence/sequence_names.h"

namespace fs = std::filesystem;

namespace lenticular {

namespace {

// Stores an interpolation job in one binary file and reads it back. Writer and Reader handle the
// same little-endian fields and feed the same Checksum, so read_resume_file must take the fields
// in exactly the order staged_resume_file writes them. A save goes to a temporary file first and
// is moved into place when complete, either alone or committed together with the frames. Reading
// measures stored lengths against the bytes left before allocating, then compares the checksum,
// then checks the job's values.
constexpr char magic[8] = {'K', 'V', 'R', 'E', 'S', 'U', 'M', 'E'};
constexpr bool little_endian = std::endian::native == std::endian::little;

/// A 64-bit checksum that does not depend on how the bytes are split into calls, so the
/// writer and the reader may feed it in different pieces.
class Checksum {
 public:
  // Completes a word left over from the last call, then takes whole words straight from the data,
  // then keeps the rest pending. Adding 3 bytes and then 13 fills the pending word with 5 and
  // mixes the other 8 directly, the same two words as one call with 16. The direct path must run
  // only with nothing pending, or the words would be cut at other places.
  void add(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0 && m_pending_bytes > 0) push_byte(*p++), --size;
    for (; size >= 8; p += 8, size -= 8) mix(load(p));
    while (size > 0) push_byte(*p++), --size;
  }
  // Works on a copy of the hash, so it may be called at any point and more bytes added afterwards.
  // The length goes in last because a pending word is padded with zeros: the single byte 1 and the
  // bytes 1, 0 give the same word and differ only in length.
  std::uint64_t value() const {
    std::uint64_t h = m_hash;
    if (m_pending_bytes > 0) h = mixed(h, m_pending);
    return mixed(h, m_length);
  }

 private:
  // Starts at the highest byte so that p[0] ends up lowest, on any host. This must agree with
  // push_byte, which places the first byte lowest too: bytes 1, 2 and six zeros make 0x0201 either
  // way.
  static std::uint64_t load(const std::uint8_t* p) {
    std::uint64_t w = 0;
    for (int i = 7; i >= 0; --i) w = (w << 8) | p[i];
    return w;
  }
  static std::uint64_t mixed(std::uint64_t h, std::uint64_t w) {
    h ^= w;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
  }
  void mix(std::uint64_t w) {
    m_hash = mixed(m_hash, w);
    m_length += 8;
  }
  // The byte's place follows from how many are pending: the third is shifted by 16 bits. It is
  // ORed in, so m_pending has to be cleared after each full word.
  void push_byte(std::uint8_t b) {
    m_pending |= static_cast<std::uint64_t>(b) << (8 * m_pending_bytes);
    ++m_length;
    if (++m_pending_bytes == 8) {
      m_hash = mixed(m_hash, m_pending);
      m_pending = 0;
      m_pending_bytes = 0;
    }
  }
  std::uint64_t m_hash = 0xcbf29ce484222325ull;
  std::uint64_t m_pending = 0;
  // From 0 to 7 between calls; push_byte empties the word as soon as it reaches 8.
  int m_pending_bytes = 0;
  // Total bytes added, counted by push_byte one at a time and by mix in eights.
  std::uint64_t m_length = 0;
};

/// Turns a value into (or back from) its little-endian byte order.
template <class T>
void to_little(T& value) {
  // Reversing twice restores the value, so one function serves both writing and reading.
  if constexpr (!little_endian) {
    auto* b = reinterpret_cast<unsigned char*>(&value);
    std::reverse(b, b + sizeof value);
  }
}

// Every field passes through bytes(), which keeps the checksum in step with what is written. Only
// the checksum itself goes around it.
class Writer {
 public:
  explicit Writer(const fs::path& path) : m_file(std::make_unique<imaging::detail::TempFile>(path)) {}
  void bytes(const void* data, std::size_t size) {
    m_sum.add(data, size);
    m_file->write(data, size);
  }
  void u8(std::uint8_t v) { bytes(&v, 1); }
  void u32(std::uint32_t v) {
    to_little(v);
    bytes(&v, 4);
  }
  // Storing the bit pattern rather than a decimal text keeps every double exact, negative zero
  // included.
  void f64(double value) {
    auto v = std::bit_cast<std::uint64_t>(value);
    to_little(v);
    bytes(&v, 8);
  }
  void text(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size()));
    bytes(s.data(), s.size());
  }
  void floats(const std::vector<float>& values) {
    // The samples already lie in file order on a little-endian host, so the whole vector goes out
    // in one write; otherwise each is turned separately into the same bytes.
    if constexpr (little_endian) {
      bytes(values.data(), values.size() * sizeof(float));
    } else {
      for (float f : values) {
        auto v = std::bit_cast<std::uint32_t>(f);
        to_little(v);
        bytes(&v, 4);
      }
    }
  }
  /// Ends the file with its checksum and closes it; the caller moves it into place.
  std::unique_ptr<imaging::detail::TempFile> finish() {
    // Written straight to the file, since the sum cannot cover itself. The writer gives up its
    // file here and cannot be used afterwards.
    std::uint64_t sum = m_sum.value();
    to_little(sum);
    m_file->write(&sum, 8);
    m_file->close();
    return std::move(m_file);
  }

 private:
  std::unique_ptr<imaging::detail::TempFile> m_file;
  Checksum m_sum;
};

// These numbers are part of the file format: read_images maps 0, 1 and 2 back to the same modes,
// so changing one would misread files already saved.
std::uint8_t mode_code(imaging::Mode mode) {
  switch (mode) {
    case imaging::Mode::L: return 0;
    case imaging::Mode::RGB: return 1;
    case imaging::Mode::RGBA: return 2;
    case imaging::Mode::CMYK: break;  // views are never CMYK: readers deliver RGB
  }
  throw SequenceError("Error", "CMYK views cannot be kept in a resume file");
  return 0;
}

// Counts are stored in 32 bits. Without the check, 4294967296 items would be written as 0.
std::uint32_t count32(std::size_t n, const char* what) {
  if (n > std::numeric_limits<std::uint32_t>::max())
    throw SequenceError("Error", std::string("Too many ") + what + " to store in a resume file");
  return static_cast<std::uint32_t>(n);
}

// Each image is a nine-byte header (two 4-byte sides and the mode) followed by its samples as one
// block. The nine is also relied on by read_images and resume_file_size.
void write_images(Writer& out, const imaging::Sequence& images) {
  out.u32(count32(images.size(), "images"));
  for (const imaging::Image& image : images) {
    out.u32(static_cast<std::uint32_t>(image.width()));
    out.u32(static_cast<std::uint32_t>(image.height()));
    out.u8(mode_code(image.mode()));
    out.bytes(image.data(), image.byte_size());
  }
}

// No sample count is stored. The reader derives it as width × height × channels, so v and u must
// each hold exactly that many values, v first.
void write_flow(Writer& out, const imaging::FlowField& flow) {
  out.u32(static_cast<std::uint32_t>(flow.width));
  out.u32(static_cast<std::uint32_t>(flow.height));
  out.u32(static_cast<std::uint32_t>(flow.channels));
  out.floats(flow.v);
  out.floats(flow.u);
}

/// Reads the file in order, never past what it holds before the checksum.
class Reader {
 public:
  explicit Reader(const fs::path& path) : m_path(path) {
    if (const std::string cause = missing_file_cause(path); !cause.empty()) fail(cause);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) fail(error.message());
    m_file.reset(std::fopen(path.c_str(), "rb"));
    if (!m_file) fail(std::strerror(errno));
    // The shortest size let through is 8 + 4 + 8 = 20 bytes: head, version and checksum.
    if (size < sizeof magic + 4 + 8) fail_not_resume_file();
    // Leaving the last eight bytes out of the count means no field read can run into the checksum.
    m_left = size - 8;
  }

  [[noreturn]] void fail(const std::string& cause) const {
    throw SequenceError("Error", "Cannot resume from " + m_path.string() + ": " + cause);
  }
  [[noreturn]] void fail_not_resume_file() const { fail("it is not an interpolation resume file"); }
  [[noreturn]] void fail_damaged() const { fail("the file is damaged"); }

  // The bytes are added to the sum exactly as they lie in the file, before any caller changes
  // their order, as the writer does. A size of 0 skips the read, because an empty vector may give
  // a null pointer.
  void bytes(void* data, std::size_t size) {
    if (size > m_left) fail("the file is incomplete (truncated)");
    if (size > 0 && std::fread(data, 1, size, m_file.get()) != size) fail("the file could not be read to its end");
    m_left -= size;
    m_sum.add(data, size);
  }
  std::uint8_t u8() {
    std::uint8_t v = 0;
    bytes(&v, 1);
    return v;
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    bytes(&v, 4);
    to_little(v);
    return v;
  }
  double f64() {
    std::uint64_t v = 0;
    bytes(&v, 8);
    to_little(v);
    return std::bit_cast<double>(v);
  }
  std::string text() {
    // The length comes from the file, so it is checked before a string of that size is created.
    const std::uint32_t size = u32();
    need(size);
    std::string s(size, '\0');
    bytes(s.data(), size);
    return s;
  }
  std::vector<float> floats(std::uint64_t count) {
    need(count, 4);
    std::vector<float> values(static_cast<std::size_t>(count));
    bytes(values.data(), values.size() * sizeof(float));
    if constexpr (!little_endian)
      for (float& f : values) {
        auto v = std::bit_cast<std::uint32_t>(f);
        to_little(v);
        f = std::bit_cast<float>(v);
      }
    return values;
  }
  /// Refuses `count` items of `unit` bytes when the file cannot hold them, before
  /// anything is allocated for them.
  void need(std::uint64_t count, std::uint64_t unit = 1) const {
    // Dividing avoids the overflow that count × unit could have. With 20 bytes left and a unit of
    // 9 the limit is 2, so a count of 3 is refused. The unit must not be 0.
    if (count > m_left / unit) fail("the file is incomplete (truncated)");
  }
  // Called after the last field: bytes still left mean the fields did not match the file's length.
  // The values read so far are confirmed against the checksum only here.
  void finish() {
    if (m_left != 0) fail_damaged();
    std::uint64_t stored = 0;
    if (std::fread(&stored, 1, 8, m_file.get()) != 8) fail("the file could not be read to its end");
    to_little(stored);
    if (stored != m_sum.value()) fail_damaged();
  }

 private:
  struct Close {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  fs::path m_path;
  std::unique_ptr<std::FILE, Close> m_file;
  std::uint64_t m_left = 0;
  Checksum m_sum;
};

/// A stored time in seconds. One that is negative, not a number, infinite or beyond a
/// century (a file made by hand or by a fault) is taken as unknown, 0: it must not reach
/// the time estimate, and the job measures the time again as it runs.
double stored_seconds(double seconds) {
  // 3,155,760,000 seconds.
  constexpr double century = 100.0 * 365.25 * 86400.0;
  return std::isfinite(seconds) && seconds >= 0 && seconds <= century ? seconds : 0.0;
}

// A stored value above the largest int would turn negative in the cast, so it is treated as
// damage.
int side(Reader& in) {
  const std::uint32_t v = in.u32();
  if (v > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) in.fail_damaged();
  return static_cast<int>(v);
}

imaging::Sequence read_images(Reader& in) {
  const std::uint32_t count = in.u32();
  // Every image takes at least nine bytes of header.
  in.need(count, 9);
  imaging::Sequence images;
  images.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const int width = side(in), height = side(in);
    const std::uint8_t code = in.u8();
    // Has to come before the mode is chosen, because the last branch there takes any other code as
    // RGBA.
    if (code > 2) in.fail_damaged();
    const imaging::Mode mode = code == 0 ? imaging::Mode::L : code == 1 ? imaging::Mode::RGB : imaging::Mode::RGBA;
    // Both sides fit in an int, so their product stays below 2^62 and cannot overflow. The bands
    // are passed as the unit rather than multiplied in.
    in.need(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height),
            static_cast<std::uint64_t>(imaging::bands(mode)));
    imaging::Image image = imaging::Image::uninitialized(width, height, mode);
    in.bytes(image.data(), image.byte_size());
    images.push_back(std::move(image));
  }
  return images;
}

imaging::FlowField read_flow(Reader& in) {
  // The three declarators are initialised from left to right, which keeps the reads in file order.
  const int width = side(in), height = side(in), channels = side(in);
  if (channels < 1 || channels > 4) in.fail_damaged();
  // Each sample takes 4 bytes in v and 4 in u, so two channels need 16 bytes per pixel. Once this
  // passes, the count below cannot overflow either.
  in.need(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height), 8ull * static_cast<std::uint64_t>(channels));
  const std::uint64_t count =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * static_cast<std::uint64_t>(channels);
  imaging::FlowField flow;
  flow.width = width;
  flow.height = height;
  flow.channels = channels;
  flow.v = in.floats(count);
  flow.u = in.floats(count);
  return flow;
}

}  // namespace

// The name is fixed, so jobs whose frames go to the same folder share one resume path.
fs::path resume_file_path(const fs::path& first_out) { return first_out.parent_path() / resume_file_name; }

namespace {

/// The job written into a closed temporary file beside `path`, to be moved into place.
std::unique_ptr<imaging::detail::TempFile> staged_resume_file(const fs::path& path, const InterpolationJob& job) {
  // The order of the calls is the file format. A field added or moved here needs the same change
  // in read_resume_file and resume_file_size, and a new resume_file_version so that older files
  // are refused instead of misread.
  try {
    Writer out(path);
    out.bytes(magic, sizeof magic);
    out.u32(resume_file_version);
    write_images(out, job.views);
    write_images(out, job.frames);
    out.u8(job.algorithm == InterpolationAlgorithm::bi_directional ? 0 : 1);
    out.u32(static_cast<std::uint32_t>(job.n_int));
    out.f64(job.PAR.value);
    out.u8(job.PAR.whole ? 1 : 0);
    out.text(job.image_format);
    out.text(job.first_out.generic_string());
    out.f64(job.te_flow);
    out.f64(job.te_int);
    const bool forward = job.flows.has_value(), backward = forward && job.flows->backward.has_value();
    // Bit 0 marks a forward flow and bit 1 a backward one. A backward flow is counted only beside
    // a forward one, so the value is 0, 1 or 3.
    out.u8(static_cast<std::uint8_t>((forward ? 1 : 0) | (backward ? 2 : 0)));
    if (forward) write_flow(out, job.flows->forward);
    if (backward) write_flow(out, *job.flows->backward);
    return out.finish();
  } catch (const imaging::ImageIoError& e) {
    throw SequenceError("Error", e.what());
  }
}

/// Bytes the resume file of `job` takes.
std::uint64_t resume_file_size(const InterpolationJob& job) {
  std::uint64_t size = sizeof magic + 4 + 8;  // head, version, checksum
  for (const imaging::Sequence* images : {&job.views, &job.frames}) {
    size += 4;
    for (const imaging::Image& image : *images) size += 9 + image.byte_size();
  }
  // In writing order: algorithm 1, n_int 4, pixel aspect 8 + 1, two texts with 4-byte lengths, two
  // times of 8 each, and the flow flags 1.
  size += 1 + 4 + 9 + 4 + job.image_format.size() + 4 + job.first_out.generic_string().size() + 16 + 1;
  if (job.flows) {
    for (const imaging::FlowField* flow : {&job.flows->forward, job.flows->backward ? &*job.flows->backward : nullptr})
      if (flow) size += 12 + 4 * (flow->v.size() + flow->u.size());
  }
  return size;
}

/// Refuses a save whose frames and resume file could not both fit on the disk, before
/// anything is written.
void check_room_for_partial_save(const InterpolationJob& job, const std::vector<fs::path>& files,
                                 const fs::path& resume) {
  const auto free = imaging::free_disk_bytes(resume);
  // When the free space cannot be found out, the save goes ahead unchecked.
  if (!free) return;
  std::uint64_t needed = resume_file_size(job);
  for (std::size_t i = 0; i < std::min(files.size(), job.frames.size()); ++i) {
    const imaging::Image& frame = job.frames[i];
    needed += imaging::file_size_estimate(files[i], frame.width(), frame.height(), frame.mode());
  }
  // A need exactly equal to the free space is accepted.
  if (needed <= *free) return;
  const auto [needed_text, free_text] = imaging::byte_sizes_text(needed, *free);
  throw SequenceError("Error", "Not enough room on the disk for the " + std::to_string(files.size()) +
                                   " frames and the resume file: they need " + needed_text + " and " + free_text +
                                   " are free");
}

/// Records `first_saved` (made absolute) as the job's first saved frame and its extension
/// as the image format, keeping the former values in the last two arguments; returns the
/// resume file beside it.
fs::path record_first_saved(InterpolationJob& job, const fs::path& first_saved, fs::path& former_first,
                            std::string& former_format) {
  // If no absolute path can be made, the path is kept as given. The job is changed in place, so a
  // caller whose save then fails has to put the former values back.
  std::error_code error;
  fs::path first = fs::absolute(first_saved, error);
  if (error) first = first_saved;
  former_first = std::exchange(job.first_out, first);
  former_format = std::exchange(job.image_format, first.extension().string());
  return resume_file_path(first);
}

}  // namespace

// Staging stands outside the try because it already turns its I/O errors into SequenceError; only
// the move still needs that.
void write_resume_file(const fs::path& path, const InterpolationJob& job) {
  const auto file = staged_resume_file(path, job);
  try {
    file->move_into_place();
  } catch (const imaging::ImageIoError& e) {
    throw SequenceError("Error", e.what());
  }
}

// The job must name its first frame before it is written, since the file stores that name. If
// writing fails, the former values return and the job does not point to a save that never
// happened.
fs::path save_resume_file(InterpolationJob& job, const fs::path& first_saved) {
  fs::path former_first;
  std::string former_format;
  const fs::path resume = record_first_saved(job, first_saved, former_first, former_format);
  try {
    write_resume_file(resume, job);
  } catch (...) {
    job.first_out = std::move(former_first);
    job.image_format = std::move(former_format);
    throw;
  }
  return resume;
}

fs::path save_partial_interpolation(InterpolationJob& job, const std::vector<fs::path>& files, int nom_dpi,
                                    const std::optional<imaging::IccProfile>& profile, imaging::Progress& progress) {
  if (files.empty()) throw SequenceError("Error", "No frame to save");
  fs::path former_first;
  std::string former_format;
  const fs::path resume = record_first_saved(job, files.front(), former_first, former_format);
  try {
    // Runs after record_first_saved because the size of the resume file depends on the path and
    // format just recorded.
    check_room_for_partial_save(job, files, resume);
    imaging::StagedFiles staged;
    stage_sequence(staged, files, job.frames, job.PAR.value, nom_dpi, progress, profile);
    // The resume file joins the frames in one set, and commit is reached only once all of them are
    // staged. An error while staging therefore leaves before anything is committed.
    staged.add_file(staged_resume_file(resume, job));
    staged.commit();
  } catch (const imaging::ImageIoError& e) {
    job.first_out = std::move(former_first);
    job.image_format = std::move(former_format);
    throw SequenceError("Error", e.what());
  } catch (...) {
    // The same restoring as above for errors that need no translation, such as a cancelled save,
    // which pass on with their own type.
    job.first_out = std::move(former_first);
    job.image_format = std::move(former_format);
    throw;
  }
  return resume;
}

InterpolationJob read_resume_file(const fs::path& path) {
  Reader in(path);
  char head[sizeof magic];
  in.bytes(head, sizeof head);
  // The head is compared before the version, so a file of another kind is reported as such and not
  // as an unknown format number.
  if (std::memcmp(head, magic, sizeof magic) != 0) in.fail_not_resume_file();
  const std::uint32_t version = in.u32();
  if (version != resume_file_version)
    in.fail("it was written by another version of Korvane 10 (resume format " + std::to_string(version) +
            "; this version reads format " + std::to_string(resume_file_version) + ")");
  InterpolationJob job;
  job.views = read_images(in);
  job.frames = read_images(in);
  const std::uint8_t algorithm = in.u8();
  if (algorithm > 1) in.fail_damaged();
  job.algorithm = algorithm == 0 ? InterpolationAlgorithm::bi_directional : InterpolationAlgorithm::unidirectional;
  const std::uint32_t n_int = in.u32();
  if (n_int > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) in.fail_damaged();
  job.n_int = static_cast<int>(n_int);
  job.PAR.value = in.f64();
  job.PAR.whole = in.u8() != 0;
  job.image_format = in.text();
  job.first_out = fs::path(in.text());
  job.te_flow = stored_seconds(in.f64());
  job.te_int = stored_seconds(in.f64());
  const std::uint8_t present = in.u8();
  // A value of 2 would be a backward flow without a forward one, which the writer never produces.
  if (present > 3 || present == 2) in.fail_damaged();
  if (present & 1) {
    job.flows.emplace();
    job.flows->forward = read_flow(in);
    if (present & 2) job.flows->backward = read_flow(in);
  }
  // The checksum is settled before the values are judged, so a flipped bit in the aspect ratio is
  // reported as damage and not as a ratio out of range.
  in.finish();
  if (!pixel_aspect_in_range(job.PAR.value)) {
    char text[40];
    std::snprintf(text, sizeof text, "%g", job.PAR.value);
    in.fail(std::string("its pixel aspect ratio, ") + text + ", is not " + pixel_aspect_range_text());
  }
  // The image format is a file suffix (".jpg"), never a path.
  const std::string& format = job.image_format;
  // The size test comes first, so that format[0] and the range after the dot exist. Allowing only
  // letters and digits there rules out separators: ".jpg" passes, "./a" does not. The prefix
  // "frame" makes a file name out of the suffix for the extension check.
  if (format.size() < 2 || format[0] != '.' ||
      !std::all_of(format.begin() + 1, format.end(), [](unsigned char c) { return std::isalnum(c); }) ||
      !imaging::is_supported_extension("frame" + format))
    in.fail_damaged();
  // Runs last, on a job whose every field has been filled in.
  check_job(job, "Cannot resume from " + path.string());
  return job;
}

// Gives the sum the writer would store for these bytes. For a finished resume file, that is the
// sum of everything but its last eight bytes.
std::uint64_t resume_checksum(std::string_view bytes) {
  Checksum sum;
  sum.add(bytes.data(), bytes.size());
  return sum.value();
}

// Returns an empty string when no frame is recorded or the file is no longer there. The error
// argument makes a failed lookup count as missing instead of throwing. Only the bare name is
// examined: "out/view07.png" is passed on as "view07".
std::string resumed_alpha(const fs::path& first_out) {
  std::error_code error;
  if (first_out.empty() || !fs::is_regular_file(first_out, error)) return {};
  return extract_alpha(first_out.stem().string()).alpha;
}

}  // namespace lenticular
