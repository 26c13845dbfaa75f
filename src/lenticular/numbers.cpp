// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace lenticular {

// Turns numbers into rounded values, integers and display text, and text back into numbers. The
// integer conversions check the range before they cast and throw, while the parsers report
// unusable text as an empty optional. Rounding to a whole number here is the base for round_to_int
// and for rounding to tens or hundreds; rounding to decimals goes through text instead.
double round_half_even(double x) {
  if (!std::isfinite(x)) return x;
  const double down = std::floor(x);
  const double diff = x - down;
  if (diff < 0.5) return down;
  if (diff > 0.5) return down + 1;
  // Exact tie: fmod tells whether the lower neighbour is even, also for negative x. For -2.5, down
  // is -3, which is odd, so the result is -2.
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

double round_half_even(double x, int digits) {
  if (!std::isfinite(x)) return x;
  // Fixed-point text with `digits` decimals is correctly rounded (ties to even on the exact
  // value); reading it back gives the nearest double, which is what we want.
  char buffer[512];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed,
                                       digits < 0 ? 0 : digits);
  // The conversion fails only when the text outgrows the buffer, which takes a couple of hundred
  // decimals or more; x then comes back unchanged.
  if (ec != std::errc()) return x;
  double result = x;
  std::from_chars(buffer, end, result);
  // Negative digits round left of the point and replace the value read back above: 1250 with -2
  // gives 12.5, the tie goes to 12, and the result is 1200.
  if (digits < 0) {
    const double scale = std::pow(10.0, -digits);
    result = round_half_even(x / scale) * scale;
  }
  return result;
}

long long round_to_int(double x) {
  const double r = round_half_even(x);
  // The bounds lie just inside the range of long long, because casting a double outside it is
  // undefined. Writing the test negated makes NaN throw as well.
  if (!(r >= -9.2e18 && r <= 9.2e18)) throw std::out_of_range("number too large");
  return static_cast<long long>(r);
}

long long truncate_to_int(double x) {
  if (!(x >= -9.2e18 && x <= 9.2e18)) throw std::out_of_range("number too large");
  return static_cast<long long>(x);
}

long long floor_div(long long a, long long b) {
  long long q = a / b;
  // Division truncates toward zero, so only an inexact quotient of operands with different signs
  // is one too high: -3 / 2 gives -1 and becomes -2. b must not be zero.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

double snap_whole(double x) {
  const double whole = std::round(x);
  // The tolerance is absolute, whatever the size of x: 2.9999999995 becomes 3, while 2.999 stays.
  // Infinity and NaN fail the comparison and are returned as they are.
  return std::abs(x - whole) < 1e-9 ? whole : x;
}

std::string format_decimal(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  // Shortest round-trip digits in exponent form, then laid out the way people read them.
  char buffer[64];
  // Exponent form separates the digits from the place of the point: 12.35 arrives as 1.235e+01,
  // giving digits 1235 and exponent 1.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
  (void)ec;
  std::string sci(buffer, end);
  const auto e_pos = sci.find('e');
  std::string mantissa = sci.substr(0, e_pos);
  const int exponent = std::atoi(sci.c_str() + e_pos + 1);
  std::string sign;
  if (!mantissa.empty() && mantissa[0] == '-') {
    sign = "-";
    mantissa.erase(0, 1);
  }
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  if (exponent < -4 || exponent >= 16) {
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + exp_text;
  }
  std::string int_part, frac_part;
  if (exponent >= 0) {
    // The integer part needs exponent + 1 digits. 1200 has digits 12 and exponent 3, so two zeros
    // are added; 12.35 is split after its second digit.
    if (static_cast<int>(digits.size()) <= exponent + 1) {
      int_part = digits + std::string(exponent + 1 - digits.size(), '0');
    } else {
      int_part = digits.substr(0, exponent + 1);
      frac_part = digits.substr(exponent + 1);
    }
  } else {
    int_part = "0";
    // Zeros between the point and the first digit: 0.05 has exponent -2 and needs one.
    frac_part = std::string(-exponent - 1, '0') + digits;
  }
  if (frac_part.empty()) frac_part = "0";
  return sign + int_part + "." + frac_part;
}

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Removes one leading "+" or "-"; true when it was "-".
bool take_sign(std::string_view& text) {
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
  const bool negative = text[0] == '-';
  text.remove_prefix(1);
  return negative;
}

}  // namespace

std::optional<long long> parse_whole(std::string_view text) {
  text = trim(text);
  const bool negative = take_sign(text);
  if (text.empty()) return std::nullopt;
  // Catches a second sign, as in "+-5", which from_chars would otherwise read as a negative
  // number.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<double> parse_decimal(std::string_view text) {
  text = trim(text);
  const bool negative = take_sign(text);
  // Only digits, one point and an exponent: this excludes "inf", "nan", hex and "1,5".
  if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  bool digit_seen = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') digit_seen = true;
    else if (c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') return std::nullopt;
  }
  if (!digit_seen) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::general);
  // from_chars stops at the first character that does not fit, so "1.2.3" and "1e" pass the
  // character check but are rejected here because text is left over. "1e999" is rejected as out of
  // range.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return negative ? -value : value;
}

}  // namespace lenticular
