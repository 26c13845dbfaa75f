// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/colour/colour_transform.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "imaging/errors.h"
#include "imaging/io/codec_detail.h"
#include "imaging/parallel.h"

namespace imaging {

namespace {

constexpr std::size_t header_size = 128;

/// A LittleCMS context whose messages are kept for the exception that follows them, so
/// that several transforms may be built at once and nothing reaches a global handler.
class Context {
 public:
  // LittleCMS keeps `this` as its user data and hands it back to on_error, so the object must stay
  // at one address; hence no copies.
  Context() : m_context(cmsCreateContext(nullptr, this)) {
    if (!m_context) throw ImageError("LittleCMS could not start (out of memory)");
    cmsSetLogErrorHandlerTHR(m_context, &Context::on_error);
  }
  ~Context() { cmsDeleteContext(m_context); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  cmsContext get() const { return m_context; }
  /// The first message LittleCMS reported, or `fallback` when it reported none.
  std::string message(const std::string& fallback) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_message.empty() ? fallback : m_message;
  }

 private:
  // A static function, as LittleCMS takes a plain function pointer; the user data leads back to
  // the object. Only the first message is kept, so later ones cannot replace it.
  static void on_error(cmsContext context, cmsUInt32Number, const char* text) {
    auto* self = static_cast<Context*>(cmsGetContextUserData(context));
    if (!self || !text) return;
    const std::lock_guard<std::mutex> lock(self->m_mutex);
    if (self->m_message.empty()) self->m_message = text;
  }

  cmsContext m_context;
  // Guards `m_message`, since threads sharing one context may report errors at the same time.
  mutable std::mutex m_mutex;
  std::string m_message;
};

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

// The handle must be closed before its context is deleted, so callers declare the context first
// and let reverse destruction order do the rest.
ProfileHandle open_profile(const Context& context, const IccProfile& profile) {
  ProfileHandle handle(cmsOpenProfileFromMemTHR(context.get(), profile.bytes.data(),
                                                static_cast<cmsUInt32Number>(profile.bytes.size())));
  if (!handle)
    throw ImageError("The colour profile \"" + profile_name(profile) +
                     "\" cannot be used: " + context.message("it is not an ICC profile LittleCMS can read"));
  return handle;
}

// RGBA marks the fourth sample as an extra channel, which LittleCMS leaves out of the colour
// calculation. The return after the switch covers values outside the enumeration.
cmsUInt32Number pixel_type(Mode mode) {
  switch (mode) {
    case Mode::L: return TYPE_GRAY_8;
    case Mode::RGB: return TYPE_RGB_8;
    case Mode::RGBA: return TYPE_RGBA_8;
    case Mode::CMYK: return TYPE_CMYK_8;
  }
  return TYPE_RGB_8;
}

cmsUInt32Number lcms_intent(RenderingIntent intent) {
  switch (intent) {
    case RenderingIntent::Perceptual: return INTENT_PERCEPTUAL;
    case RenderingIntent::RelativeColorimetric: return INTENT_RELATIVE_COLORIMETRIC;
    case RenderingIntent::Saturation: return INTENT_SATURATION;
    case RenderingIntent::AbsoluteColorimetric: return INTENT_ABSOLUTE_COLORIMETRIC;
  }
  return INTENT_RELATIVE_COLORIMETRIC;
}

/// The colour space of a mode's pixels, for matching against a profile's (RGBA is RGB).
Mode colour_of(Mode mode) { return mode == Mode::RGBA ? Mode::RGB : mode; }

/// Puts a dateTimeNumber (six big-endian 16-bit numbers) at `at`.
void put_date(std::vector<std::uint8_t>& bytes, std::size_t at, const std::array<std::uint16_t, 6>& date) {
  for (std::size_t i = 0; i < date.size(); ++i) {
    // High byte first: the year 2000 is 0x07D0 and is stored as 0x07, 0xD0. The caller makes sure
    // that 12 bytes follow `at`.
    bytes[at + 2 * i] = static_cast<std::uint8_t>(date[i] >> 8);
    bytes[at + 2 * i + 1] = static_cast<std::uint8_t>(date[i] & 0xff);
  }
}

}  // namespace

// The destructor body deletes the transform before the `context` member is destroyed, as the
// transform belongs to that context. Held by pointer, the engine keeps its address when a
// ColourTransform is moved, which the context's user data relies on.
struct ColourTransform::Engine {
  Context context;
  cmsHTRANSFORM transform = nullptr;
  ~Engine() {
    if (transform) cmsDeleteTransform(transform);
  }
};

std::string intent_name(RenderingIntent intent) {
  switch (intent) {
    case RenderingIntent::Perceptual: return "perceptual";
    case RenderingIntent::RelativeColorimetric: return "relative";
    case RenderingIntent::Saturation: return "saturation";
    case RenderingIntent::AbsoluteColorimetric: return "absolute";
  }
  return "relative";
}

// Compares against intent_name itself, so the spellings live in one place. The match is exact,
// including case.
std::optional<RenderingIntent> intent_from_name(const std::string& name) {
  for (const RenderingIntent intent : {RenderingIntent::Perceptual, RenderingIntent::RelativeColorimetric,
                                       RenderingIntent::Saturation, RenderingIntent::AbsoluteColorimetric})
    if (intent_name(intent) == name) return intent;
  return std::nullopt;
}

// RGBA is not tried, so an RGB profile always yields RGB; the ColourTransform constructor brings
// alpha back in where it applies.
std::optional<Mode> profile_mode(const IccProfile& profile) {
  for (const Mode mode : {Mode::L, Mode::RGB, Mode::CMYK})
    if (profile_fits(profile, mode)) return mode;
  return std::nullopt;
}

std::string colour_space_name(Mode mode) {
  switch (mode) {
    case Mode::L: return "grey";
    case Mode::RGB:
    case Mode::RGBA: return "RGB";
    case Mode::CMYK: return "CMYK";
  }
  return "RGB";
}

IccProfile srgb_profile() {
  const Context context;
  const ProfileHandle srgb(cmsCreate_sRGBProfileTHR(context.get()));
  cmsUInt32Number size = 0;
  // The first call, with a null buffer, only asks for the size; the second writes the bytes.
  // Requiring a full header guarantees room for the date set below.
  if (!srgb || !cmsSaveProfileToMem(srgb.get(), nullptr, &size) || size < header_size)
    throw ImageError("LittleCMS could not make the sRGB profile: " + context.message("out of memory"));
  IccProfile profile;
  profile.bytes.resize(size);
  if (!cmsSaveProfileToMem(srgb.get(), profile.bytes.data(), &size))
    throw ImageError("LittleCMS could not make the sRGB profile: " + context.message("out of memory"));
  // LittleCMS stamps the time of making; one fixed date keeps the bytes the same in every run.
  put_date(profile.bytes, 24, {2000, 1, 1, 0, 0, 0});
  return profile;
}

IccProfile read_icc_profile(const std::filesystem::path& path) {
  // A profile is at most a few megabytes; anything far larger is no profile.
  constexpr std::uintmax_t largest = 64u << 20;
  const detail::FilePtr file = detail::open_input(path);
  std::error_code error;
  // The size is checked before the buffer is allocated, so a huge file costs no memory. The upper
  // limit also keeps the later cast to 32 bits exact.
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) detail::fail_read(path, error.message());
  if (size < header_size) detail::fail_read(path, "not an ICC profile (too short for its header)");
  if (size > largest) detail::fail_read(path, "not an ICC profile (larger than 64 MB)");
  IccProfile profile;
  profile.bytes.resize(static_cast<std::size_t>(size));
  if (std::fread(profile.bytes.data(), 1, profile.bytes.size(), file.get()) != profile.bytes.size())
    detail::fail_read(path, detail::errno_text(errno));
  // Every ICC header carries this signature at bytes 36 to 39, which the minimum size puts inside
  // the buffer. Checking it first gives a plainer message than LittleCMS's own.
  if (std::memcmp(profile.bytes.data() + 36, "acsp", 4) != 0)
    detail::fail_read(path, "not an ICC profile (no 'acsp' signature)");
  const Context context;
  // The profile is opened only as a test and the temporary handle closes it at once; the caller
  // gets the raw bytes.
  if (!ProfileHandle(cmsOpenProfileFromMemTHR(context.get(), profile.bytes.data(),
                                              static_cast<cmsUInt32Number>(profile.bytes.size()))))
    detail::fail_read(path, "a damaged ICC profile (" + context.message("LittleCMS cannot read it") + ")");
  return profile;
}

// Both profiles are checked against the pixel modes before LittleCMS sees them, which also fixes
// `m_to`. If anything throws, `m_engine` is already a complete member and frees its context.
ColourTransform::ColourTransform(const IccProfile& source, Mode from, const IccProfile& destination,
                                 RenderingIntent intent, bool black_point_compensation)
    : m_engine(std::make_unique<Engine>()), m_from(from) {
  const std::optional<Mode> source_mode = profile_mode(source);
  // An empty optional equals no mode, so a source of an unsupported colour space is refused here
  // too.
  if (source_mode != colour_of(from))
    throw ImageError("The colour profile \"" + profile_name(source) + "\" does not describe " +
                     colour_space_name(from) + " pixels");
  const std::optional<Mode> destination_mode = profile_mode(destination);
  if (!destination_mode)
    throw ImageError("The colour profile \"" + profile_name(destination) +
                     "\" is not a grey, RGB or CMYK profile, so no picture can be converted to it");
  // RGBA into an RGB profile stays RGBA, RGBA into a CMYK profile becomes CMYK, and RGB into an
  // RGB profile stays RGB.
  m_to = *destination_mode == Mode::RGB && from == Mode::RGBA ? Mode::RGBA : *destination_mode;

  const Context& context = m_engine->context;
  // Both profiles are closed when the constructor ends; a LittleCMS transform does not need them
  // once it is built.
  const ProfileHandle in = open_profile(context, source);
  const ProfileHandle out = open_profile(context, destination);
  cmsUInt32Number flags = cmsFLAGS_NOCACHE;  // no per-call state: one transform for every thread
  if (black_point_compensation) flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
  // Without this flag LittleCMS would not write the alpha samples, and convert() would return
  // whatever its uninitialized image held there. RGBA output implies RGBA input, so both sides
  // have the channel.
  if (m_to == Mode::RGBA) flags |= cmsFLAGS_COPY_ALPHA;
  m_engine->transform = cmsCreateTransformTHR(context.get(), in.get(), pixel_type(from), out.get(),
                                              pixel_type(m_to), lcms_intent(intent), flags);
  if (!m_engine->transform)
    throw ImageError("Cannot convert from \"" + profile_name(source) + "\" to \"" + profile_name(destination) +
                     "\" (" + intent_name(intent) + " intent): " +
                     context.message("LittleCMS cannot link the two profiles"));
}

// The moves and the destructor are defined here because unique_ptr needs the complete Engine to
// delete it, and the header only declares it. A moved-from transform has no engine left and cannot
// convert.
ColourTransform::ColourTransform(ColourTransform&&) noexcept = default;
ColourTransform& ColourTransform::operator=(ColourTransform&&) noexcept = default;
ColourTransform::~ColourTransform() = default;

void ColourTransform::convert_row(const std::uint8_t* in, std::uint8_t* out, int width) const {
  // A width of 0 or less does nothing; cast to unsigned, a negative one would become a huge pixel
  // count.
  if (width > 0) cmsDoTransform(m_engine->transform, in, out, static_cast<cmsUInt32Number>(width));
}

Image ColourTransform::convert(const Image& image) const {
  // The transform reads a fixed number of bytes per pixel, so an image of another mode would be
  // misread or overrun.
  if (image.mode() != m_from)
    throw ImageError("Cannot convert a " + mode_name(image.mode()) + " image with a transform made for " +
                     mode_name(m_from) + " pixels");
  // The pixels need no initial value, since each row is written in full below.
  Image out = Image::uninitialized(image.width(), image.height(), m_to);
  // Parts of at least about 64,000 pixels, so that narrow images are not split finer than pays.
  const std::ptrdiff_t grain = std::max(1, 65536 / std::max(image.width(), 1));
  parallel_for(
      0, image.height(),
      [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
        for (std::ptrdiff_t y = begin; y < end; ++y)
          convert_row(image.row(static_cast<int>(y)), out.row(static_cast<int>(y)), image.width());
      },
      grain);
  return out;
}

}  // namespace imaging
