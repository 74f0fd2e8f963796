#pragma once

#include <string>

// Number texts that the program itself writes (filter graphs, value labels, result cells).
// None of them depends on the locale.

// The shortest text that reads back to exactly `value`, in positional notation for 0 and for
// magnitudes in [1e-4, 1e16) ("0.0", "5.0", "0.0001"), otherwise as "5e-06" or "1e+16";
// "-0.0", "inf", "-inf" and "nan" for the special values.
std::string shortest_real_text(double value);

// Decimal digits, with "-" before a negative value.
std::string integer_text(long long value);

// Exactly `decimals` digits after the point (none and no point for 0), rounded from the exact
// value of the double with ties to even; "-" before negative values, negative zero included.
std::string fixed_text(double value, int decimals);

// As fixed_text, but the sign is always written: "+" for positive values and positive zero.
std::string signed_fixed_text(double value, int decimals);

// Decimal digits with "," between each group of three counted from the right: "950", "12,345",
// "-1,234,567".
std::string grouped_integer_text(long long value);
