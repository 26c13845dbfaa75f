// SPDX-License-Identifier: GPL-3.0-or-later
// Rounding, display and parsing of numbers, kept distinct and named:
// - "rounded" is to nearest with ties to even (2.5 → 2, 3.5 → 4), for whole numbers and
//   for decimals alike (decimals on the exact binary value, as 2.675 → 2.67);
// - "truncated" is toward zero; floor division rounds toward minus infinity;
// - displayed decimals use the shortest form that reads back exactly, with at least one
//   digit after the point (254.0, 12.35).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lenticular {

/// x rounded to the nearest whole number, ties to even.
double round_half_even(double x);
/// x rounded to `digits` decimals, ties to even on the exact binary value.
double round_half_even(double x, int digits);
/// round_half_even(x) as an integer. Throws std::out_of_range when it does not fit.
long long round_to_int(double x);
/// x truncated toward zero, as an integer ("int" in the formulas).
long long truncate_to_int(double x);
/// Floor division of integers (rounds toward minus infinity): floor_div(-3, 2) = -2.
long long floor_div(long long a, long long b);
/// Snaps x to the nearest whole number when it lies within 1e-9 of it, so that a value
/// that is mathematically whole is not truncated one below (254.9999999 → 255).
double snap_whole(double x);

/// Shortest round-trip decimal text with at least one digit after the point: 254.0,
/// 12.35, 0.1; exponent form outside 1e-4 ≤ |x| < 1e16 (1e-05, 1e+16); "inf", "nan".
std::string format_decimal(double x);

/// A whole number: optional sign and decimal digits, surrounding white space allowed.
/// "2.5", "", "1e3" and "+" are not whole numbers.
std::optional<long long> parse_whole(std::string_view text);
/// A finite decimal number: optional sign, digits with an optional point and exponent,
/// surrounding white space allowed. "inf", "nan", "1,5" and "" are not numbers.
std::optional<double> parse_decimal(std::string_view text);

}  // namespace lenticular
