// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzz_targets.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/image_text.h"
#include "imaging/ops/ops.h"
#include "imaging/resample/resample.h"
#include "lenticular/calibration/pitch_pattern.h"
#include "lenticular/imageedit/keystone.h"
#include "lenticular/imageedit/reference_data.h"
#include "lenticular/interlace/interlace_form.h"
#include "lenticular/seqedit/compact.h"
#include "lenticular/seqedit/interpolate_time.h"
#include "lenticular/seqedit/resume_file.h"
#include "lenticular/sequence/sequence_files.h"
#include "lenticular/settings/form_model.h"
#include "lenticular/settings/paths_file.h"
#include "lenticular/settings/preferences.h"
#include "lenticular/settings/settings_error.h"
#include "lenticular/settings/settings_file.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

/// The input as a file of the given name in this process's own folder: the readers take
/// paths, as the program hands them what the user chose.
class InputFile {
 public:
  // The whole input goes to disk here, before any reader runs. Each target passes a fixed name, so
  // an input replaces the one before it (trunc), and a shorter input leaves no tail of a longer
  // one.
  InputFile(const std::uint8_t* data, std::size_t size, const std::string& name) : m_path(folder() / name) {
    // The stream is local to the constructor, so it is flushed and closed on return; a reader that
    // then opens path() finds all the bytes.
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const fs::path& path() const { return m_path; }

 private:
  // Made once, on first use. The process id in the name keeps fuzzers running side by side from
  // overwriting each other's input, as they all use the same file names.
  static const fs::path& folder() {
    static const fs::path made = [] {
      const fs::path dir = fs::temp_directory_path() / ("korvane-fuzz-" + std::to_string(::getpid()));
      fs::create_directories(dir);
      return dir;
    }();
    return made;
  }
  fs::path m_path;
};

/// Runs `read`; the reader's own refusals are expected outcomes.
template <class Read>
void refused_or_read(Read&& read) {
  // The try covers one call of `read`, so a refusal ends only that lambda and the caller goes on
  // to its next reader.
  try {
    read();
  } catch (const imaging::ImageError&) {
  } catch (const lenticular::SequenceError&) {
  } catch (const lenticular::SettingsFileError&) {
  } catch (const lenticular::RegisterError&) {
  }
}

// One file, written once, goes through the readers in turn. Each has its own refused_or_read, so
// bytes whose pixels are refused still reach the text reader.
void read_picture(const std::uint8_t* data, std::size_t size, const char* name, bool animation) {
  InputFile file(data, size, name);
  refused_or_read([&] { imaging::read_image_info(file.path()); });
  refused_or_read([&] { imaging::read_image(file.path()); });
  refused_or_read([&] { imaging::read_image_text(file.path()); });
  if (animation) refused_or_read([&] { imaging::read_animation(file.path()); });
}

void png(const std::uint8_t* data, std::size_t size) { read_picture(data, size, "view1.png", false); }
void jpeg(const std::uint8_t* data, std::size_t size) { read_picture(data, size, "view1.jpg", false); }
void tiff(const std::uint8_t* data, std::size_t size) { read_picture(data, size, "view1.tif", false); }
void gif(const std::uint8_t* data, std::size_t size) { read_picture(data, size, "view1.gif", true); }

/// Forms whose files a user opens, in both length units.
std::vector<lenticular::FormTable> settings_forms() {
  // Used both by the settings target and by settings_seeds, so the seeds carry the very labels the
  // target matches. A form added here gets both.
  return {lenticular::interlace_table("", false), lenticular::interlace_table("", true),
          lenticular::pitch_pattern_table(), lenticular::compact_table("", false), lenticular::keystone_table()};
}

// A settings file is read, matched against a form and converted as a submit does.
void settings(const std::uint8_t* data, std::size_t size) {
  InputFile file(data, size, "settings.txt");
  refused_or_read([&] { lenticular::read_settings_file(file.path()); });
  // The tables do not depend on the input, so they are built at the first one and kept; later
  // inputs pay only for the reading. A refusal under one form does not stop the loop from trying
  // the others.
  static const std::vector<lenticular::FormTable> forms = settings_forms();
  for (const lenticular::FormTable& form : forms)
    refused_or_read([&] { lenticular::read_converted_settings(form, file.path()); });
}

void preferences(const std::uint8_t* data, std::size_t size) {
  InputFile file(data, size, "preferences.txt");
  // The filter is looked up only when the file loads; a refusal from either step counts as an
  // expected outcome.
  refused_or_read([&] { lenticular::resize_filter(lenticular::load_preferences(file.path())); });
}

void paths(const std::uint8_t* data, std::size_t size) {
  InputFile file(data, size, "Korvane 10_paths.txt");
  refused_or_read([&] { lenticular::openpaths({{"in", ""}, {"out", ""}}, file.path()); });
}

// The input is a resume file without its closing checksum, which is added here, so that
// mutations reach the items instead of all failing the checksum. A job read is planned as
// a resumed run plans it.
void resume(const std::uint8_t* data, std::size_t size) {
  // A copy, because the fuzzer's bytes are const and eight more must follow them.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::uint64_t sum = lenticular::resume_checksum(bytes);
  // Appends the sum lowest byte first: 0x0102030405060708 goes in as 08 07 06 05 04 03 02 01. The
  // sum must be taken before this loop, over the input alone. resume_seeds cuts off the same eight
  // bytes.
  for (int i = 0; i < 8; ++i, sum >>= 8) bytes.push_back(static_cast<char>(sum & 0xff));
  InputFile file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), lenticular::resume_file_name);
  refused_or_read([&] {
    const lenticular::InterpolationJob job = lenticular::read_resume_file(file.path());
    lenticular::intro_text(job, true);
  });
}

void reference(const std::uint8_t* data, std::size_t size) {
  InputFile file(data, size, lenticular::reference_file_name);
  refused_or_read([&] { lenticular::read_reference_data(file.path()); });
}

void points(const std::uint8_t* data, std::size_t size) {
  InputFile file(data, size, "view1.txt");
  refused_or_read([&] { lenticular::read_point_file(file.path()); });
}

// Seeds --------------------------------------------------------------------------------

void write_text(const fs::path& file, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the file is complete on return; an
  // existing file is replaced.
  std::ofstream(file, std::ios::binary) << text;
}

/// The small PNG fixtures, in a fixed order.
std::vector<fs::path> fixture_images(const fs::path& fixtures) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(fixtures))
    if (entry.is_regular_file() && entry.path().extension() == ".png" && entry.file_size() < 16384)
      found.push_back(entry.path());
  // Directory iteration has no specified order. Sorting before the cut to 24 makes the same
  // fixtures win on every run; cutting first would keep an arbitrary set.
  std::sort(found.begin(), found.end());
  if (found.size() > 24) found.resize(24);
  return found;
}

int image_seeds(const fs::path& fixtures, const fs::path& folder, const std::string& extension) {
  int count = 0;
  for (const fs::path& png : fixture_images(fixtures)) {
    // count goes up here, so the first picture is written as seed0 while count already stands at 1
    // for the rest of the pass.
    const fs::path out = folder / ("seed" + std::to_string(count++) + extension);
    if (extension == ".png") {
      // PNG fixtures are copied byte for byte, not decoded and written again, so whatever their
      // files hold beside the pixels stays in the seed. Without overwrite_existing a second run
      // into the same folder would throw.
      fs::copy_file(png, out, fs::copy_options::overwrite_existing);
      continue;
    }
    const imaging::ImageFile image = imaging::read_image(png);
    // JPEG has no alpha channel, so a fixture with one must lose it to be written.
    imaging::write_image(out, image.image, image.resolution, {.drop_alpha = true});
    // True for the first fixture only (see the increment above): one animation is enough to lead
    // the fuzzer into read_animation.
    if (extension == ".gif" && count == 1) {
      std::vector<imaging::Image> frames;
      frames.push_back(image.image.copy());
      frames.push_back(imaging::convert(image.image, imaging::Mode::L));
      // Going to grey and back gives a second frame that differs from a coloured first one yet has
      // the same mode.
      frames.back() = imaging::convert(frames.back(), image.image.mode());
      imaging::write_animation(folder / "animation.gif", frames, 100, 0);
    }
  }
  return count;
}

/// Every form's lines with its defaults (numbers where a field has none).
std::string form_text(const lenticular::FormTable& form) {
  std::vector<lenticular::SettingsLine> lines;
  for (const lenticular::Field& field : form.fields) {
    const std::string value = lenticular::value_text(field.default_value);
    // A text field may stay empty, but any other type without a default gets "10", so that the
    // seed has a value to convert there.
    lines.push_back({field.label, value.empty() && field.type != "text" ? "10" : value});
  }
  for (const lenticular::RadioGroup& group : form.groups)
    lines.push_back({group.name, lenticular::value_text(group.default_value)});
  return lenticular::settings_text(lines);
}

// The two loops share one counter: with three fixture files, fixture0 to fixture2 are followed by
// form3 to form7.
int settings_seeds(const fs::path& fixtures, const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fixtures))
    if (entry.is_regular_file() && entry.path().filename() == "settings.txt")
      fs::copy_file(entry.path(), folder / ("fixture" + std::to_string(count++) + ".txt"),
                    fs::copy_options::overwrite_existing);
  for (const lenticular::FormTable& form : settings_forms())
    write_text(folder / ("form" + std::to_string(count++) + ".txt"), form_text(form));
  return count;
}

// Needs at least one PNG under 16384 bytes below `fixtures`, since front() is taken from the list.
// Both views and the single frame are copies of that one picture at 8 by 6.
lenticular::InterpolationJob seed_job(const fs::path& fixtures, bool with_flows) {
  lenticular::InterpolationJob job;
  // Two small views from the first fixture: a large seed would only slow the fuzzer.
  const imaging::Image view = imaging::resize(imaging::read_image(fixture_images(fixtures).front()).image, 8, 6,
                                              imaging::Filter::Bicubic);
  job.views.push_back(view.copy());
  job.views.push_back(view.copy());
  job.frames.push_back(job.views.front().copy());
  job.n_int = 5;
  job.te_flow = 1.5;
  job.te_int = 0.25;
  job.first_out = "/tmp/out/view_0.jpg";
  if (with_flows) {
    // The flows are optional in a job. Both directions take the size and band count of the views
    // they belong to.
    job.flows.emplace();
    job.flows->forward = imaging::FlowField(view.width(), view.height(), view.bands());
    job.flows->backward = imaging::FlowField(view.width(), view.height(), view.bands());
  }
  return job;
}

int resume_seeds(const fs::path& fixtures, const fs::path& folder) {
  int count = 0;
  for (bool with_flows : {false, true}) {
    const fs::path file = folder / "whole.kvr";
    lenticular::write_resume_file(file, seed_job(fixtures, with_flows));
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    // Drops the closing checksum, which the resume target computes and adds itself: a file of 1000
    // bytes becomes a seed of 992. Left in, the old sum would be read as part of the items.
    write_text(folder / ("job" + std::to_string(count++) + ".bin"), bytes.substr(0, bytes.size() - 8));
  }
  return count;
}

// Four points of a slightly uneven quadrilateral, shared by the reference and points seeds.
const lenticular::Measurement seed_points{{{102, 87}, {1890, 95}, {110, 1312}, {1875, 1330}}};

}  // namespace

// The static list lives until the program ends, so pointers from find_target stay valid and
// fuzz_main can keep one. A new target needs an entry here and a branch in write_seeds.
const std::vector<FuzzTarget>& fuzz_targets() {
  static const std::vector<FuzzTarget> targets{
      {"png", png},           {"jpeg", jpeg},       {"tiff", tiff},           {"gif", gif},
      {"settings", settings}, {"preferences", preferences}, {"paths", paths}, {"resume", resume},
      {"reference", reference}, {"points", points}};
  return targets;
}

const FuzzTarget* find_target(const std::string& name) {
  // The loop variable must be a reference: the address returned is that of the list's element, and
  // a copy's would dangle.
  for (const FuzzTarget& target : fuzz_targets())
    if (name == target.name) return &target;
  return nullptr;
}

int write_seeds(const std::string& name, const std::string& fixtures, const std::string& folder_text) {
  const fs::path folder = folder_text;
  fs::create_directories(folder);
  if (name == "png") return image_seeds(fixtures, folder, ".png");
  if (name == "jpeg") return image_seeds(fixtures, folder, ".jpg");
  if (name == "tiff") return image_seeds(fixtures, folder, ".tif");
  if (name == "gif") return image_seeds(fixtures, folder, ".gif");
  if (name == "settings") return settings_seeds(fixtures, folder);
  if (name == "preferences") {
    write_text(folder / "factory.txt", form_text(lenticular::preferences_table("")));
    return 1;
  }
  if (name == "paths") {
    // The keys are the two that the paths target asks openpaths for.
    write_text(folder / "paths.txt", "in?" + fixtures + "\nout?.\n");
    return 1;
  }
  if (name == "resume") return resume_seeds(fixtures, folder);
  if (name == "reference") {
    // Same points as the "points" seed below, but with a picture's path given as well.
    write_text(folder / "ref.txt", lenticular::format_points(seed_points, fs::path(fixtures) / "view1.png"));
    return 1;
  }
  if (name == "points") {
    write_text(folder / "view1.txt", lenticular::format_points(seed_points));
    return 1;
  }
  // A name without a branch yields no seeds, which fuzz_seeds turns into exit status 1. The folder
  // has been created by then.
  return 0;
}

}  // namespace fuzz
