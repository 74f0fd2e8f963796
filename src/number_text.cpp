/*
 * Turns numbers into text without regard to the locale, using std::to_chars. Reals come out either
 * with the fewest digits that read back as the same double or with a fixed number of decimals, and
 * integers come out plain or with commas between thousands. The signed and grouped forms build on
 * the fixed and plain ones.
 */
#include "number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

// NaN prints without a sign whatever its sign bit says.
constexpr std::string_view nan_text = "nan";

} // namespace

// Takes the digits and exponent from the scientific form and sets the decimal point itself. Plain
// notation covers exponents -4 to 15: 0.0001 stays as it is, 0.00001 gives 1e-05, and 1e16 gives
// 1e+16. Whole values keep a ".0", and negative zero gives -0.0.
std::string shortest_real_text(double value)
{
    if (std::isnan(value))
        return std::string(nan_text);
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";

    // Scientific notation gives the shortest round-trip digits and the decimal exponent,
    // e.g. "-1.2345e-05"; exponents are written with at least two digits, as we need.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific);
    const std::string_view scientific(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));

    const std::size_t e_pos = scientific.find('e');
    // Copied into a string because atoi needs a terminating null, which the view lacks.
    const int exponent = std::atoi(std::string(scientific.substr(e_pos + 1)).c_str());
    const bool use_exponent = value != 0.0 && (exponent < -4 || exponent >= 16);
    if (use_exponent)
        return std::string(scientific);

    const bool negative = scientific.front() == '-';
    std::string digits;
    for (const char c : scientific.substr(negative ? 1 : 0, e_pos - (negative ? 1 : 0)))
        if (c != '.')
            digits.push_back(c);

    std::string text = negative ? "-" : "";
    if (exponent < 0) {
        text += "0.";
        // 0.0012 arrives as 1.2e-03: two zeros, then the digits 12.
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += digits;
        return text;
    }
    const auto int_digits = static_cast<std::size_t>(exponent) + 1;
    // 1500 has digits 15 and four integer places, so two zeros are added before ".0"; 123.45 has
    // more digits than its three places and is split after them.
    if (digits.size() <= int_digits) {
        text += digits;
        text.append(int_digits - digits.size(), '0');
        text += ".0";
    } else {
        text.append(digits, 0, int_digits);
        text += '.';
        text.append(digits, int_digits);
    }
    return text;
}

std::string integer_text(long long value)
{
    // The longest value takes 20 characters with its sign. No terminator is written, so the end
    // comes from result.ptr.
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// Rounds the stored binary value, so 2.675 with two decimals gives 2.67. A negative count of
// decimals acts as 0, and infinities give inf or -inf.
std::string fixed_text(double value, int decimals)
{
    if (std::isnan(value))
        return std::string(nan_text);
    if (decimals < 0)
        decimals = 0;
    // The largest double has 309 integer digits.
    std::string text(static_cast<std::size_t>(decimals) + 320, '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::fixed, decimals);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    return text;
}

// Anything without a minus gets a plus, so zero gives +0.00 with two decimals and NaN gives +nan.
std::string signed_fixed_text(double value, int decimals)
{
    std::string text = fixed_text(value, decimals);
    if (text.front() != '-')
        text.insert(text.begin(), '+');
    return text;
}

std::string grouped_integer_text(long long value)
{
    const std::string digits = integer_text(value);
    const std::size_t first_digit = digits.front() == '-' ? 1 : 0;
    std::string text(digits, 0, first_digit);
    const std::size_t count = digits.size() - first_digit;
    for (std::size_t i = 0; i < count; ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one before
        // the 2 and one before the 5. The test on i keeps 123456 from starting with a comma.
        if (i > 0 && (count - i) % 3 == 0)
            text += ',';
        text += digits[first_digit + i];
    }
    return text;
}
