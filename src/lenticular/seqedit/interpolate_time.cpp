// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/seqedit/interpolate_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "lenticular/numbers.h"

namespace lenticular {

// Turns counts of work into seconds, and seconds into the texts shown to the user. split breaks a
// duration into units, and duration_text and completion_time_text use it to choose how much detail
// to show. The text functions do not read the clock: the completion time comes in as a std::tm,
// which local_time_after can supply.
double job_seconds(const JobWork& work, double te_flow, double te_int) {
  return static_cast<double>(work.flows) * te_flow + static_cast<double>(work.frames) * te_int;
}

namespace {

// The result takes the sign of b, unlike std::fmod: floor_mod(-1, 60) is 59.
double floor_mod(double a, double b) { return a - b * std::floor(a / b); }

struct Split {
  long long days, hours, minutes, seconds;
};

Split split(double d) {
  // Values follow the field order of Split. For 3725 seconds: 0 days, 1 hour, then 125 seconds
  // past the hour give 2 minutes, and 5 seconds remain. Larger units are truncated; only the
  // seconds are rounded.
  return {truncate_to_int(d / 86400), truncate_to_int(floor_mod(d, 86400) / 3600),
          truncate_to_int(floor_mod(d, 3600) / 60), static_cast<long long>(round_half_even(floor_mod(d, 60)))};
}

std::string two_digits(int n) {
  char text[16];
  // Pads to at least two digits, so 5 becomes 05; the buffer has room for a full 32-bit int with
  // its sign.
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

std::string clock_text(const std::tm& at) {
  return two_digits(at.tm_hour) + ":" + two_digits(at.tm_min) + ":" + two_digits(at.tm_sec);
}

constexpr const char* month_names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

}  // namespace

std::string duration_text(double d) {
  const Split s = split(d);
  if (s.days > 0)
    return std::to_string(s.days) + " days, " + std::to_string(s.hours) + " hours, " + std::to_string(s.minutes) +
           " minutes";
  // Smaller units are dropped once hours appear: 5025 seconds reads "1 hours, 23 minutes", without
  // the remaining 45 seconds.
  if (s.hours > 0) return std::to_string(s.hours) + " hours, " + std::to_string(s.minutes) + " minutes";
  if (s.minutes > 0) return std::to_string(s.minutes) + " minutes, " + std::to_string(s.seconds) + " seconds";
  return std::to_string(s.seconds) + " seconds";
}

std::string completion_time_text(double d, const std::tm& at) {
  const Split s = split(d);
  // tm_mon counts from 0, so December is 11 and indexes the table directly; the clamp keeps an
  // out-of-range month inside it.
  if (s.days > 0) return "by " + std::string(month_names[std::clamp(at.tm_mon, 0, 11)]) + "-" + two_digits(at.tm_mday) + " " + clock_text(at);
  if (s.hours > 0) return "by Day " + two_digits(at.tm_mday) + ", " + clock_text(at);
  return "by " + clock_text(at);
}

std::tm local_time_after(double d) {
  const auto when = std::chrono::system_clock::now() +
                    std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(d));
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  // localtime_r fills the caller's struct, whereas localtime returns a shared static one that
  // another call could overwrite.
  localtime_r(&t, &local);
  return local;
}

std::string fresh_intro_text(double total) {
  return "The time needed for full interpolation is " + duration_text(total) + ". Choose one of the options below:";
}

std::string resumed_intro_text(long long remaining, double total) {
  // Gives plain seconds whatever the length, so two hours reads "7200 seconds", unlike the fresh
  // text with its units.
  return std::to_string(remaining) + " frames remain to be computed. The time needed to complete the interpolation is " +
         std::to_string(round_to_int(total)) + " seconds. Choose one of the options below:";
}

int progress_slider_length(int canvas_width, std::size_t frames, int n_int) {
  // Guards the division below against a zero n_int.
  if (n_int < 1) return 0;
  // The product is formed in double before dividing, so no fraction is lost early: a 400-pixel
  // canvas with 7 of 30 frames gives 93.
  return static_cast<int>(truncate_to_int(static_cast<double>(canvas_width) * static_cast<double>(frames) / n_int));
}

std::string partial_label(long long n) { return " frames out of " + std::to_string(n) + " and continue later"; }

std::string progress_text(std::size_t frames, std::size_t target, bool estimated, double seconds_left,
                          const std::tm& at) {
  // Once the run has made its frames there is nothing left to estimate.
  if (frames >= target) return std::to_string(frames) + " frames computed";
  const std::string completion = "Estimated completion time: " + completion_time_text(seconds_left, at);
  if (!estimated) return completion;
  return std::to_string(frames) + " frames out of " + std::to_string(target) + " computed. " + completion;
}

}  // namespace lenticular
