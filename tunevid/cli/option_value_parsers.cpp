// Value grammars: clocks and limits by a fixed number grammar, formats and
// sizes by formatted extraction.
#include "cli/option_value_parsers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t skip_digits(const std::string& text, std::size_t i)
{
    while (i < text.size() && is_digit(text[i]))
        ++i;
    return i;
}

}  // namespace

double parse_clock_value(const std::string& text)
{
    // Only this grammar is read, so hexadecimal, inf and nan texts are 0 and
    // the conversion below sees nothing but a plain decimal number.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t int_end = skip_digits(text, i);
    std::size_t end = int_end;
    bool digits = int_end > i;
    if (end < text.size() && text[end] == '.') {
        const std::size_t frac_end = skip_digits(text, end + 1);
        digits = digits || frac_end > end + 1;
        end = frac_end;
    }
    if (!digits)
        return 0.0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        const std::size_t exp_end = skip_digits(text, e);
        if (exp_end > e)
            end = exp_end;
    }
    const std::string number = text.substr(start, end - start);
    return std::strtod(number.c_str(), nullptr);
}

std::optional<AxisFormat> parse_format(const std::string& text, std::string& error)
{
    std::istringstream in(text);
    double part[4];
    char separator[3];
    bool read = static_cast<bool>(in >> part[0]);
    for (int i = 0; read && i < 3; ++i)
        read = static_cast<bool>(in >> separator[i] >> part[i + 1]);
    if (!read) {
        error = "Invalid format " + text;
        return std::nullopt;
    }
    for (char c : separator)
        if (c != ',') {
            error = "Invalid separator ";
            return std::nullopt;
        }
    // Negative parts or an empty visible span describe no monitor, and a sum
    // that is not a positive finite number cannot be normalised.
    const double sum = ((part[0] + part[1]) + part[2]) + part[3];
    if (part[0] <= 0 || part[1] < 0 || part[2] < 0 || part[3] < 0 || !(sum > 0) || !std::isfinite(sum)) {
        error = "Invalid format " + text;
        return std::nullopt;
    }
    return AxisFormat(part[0], part[1], part[2], part[3]);
}

std::optional<DisplaySize> parse_size(const std::string& text, std::string& error)
{
    std::istringstream in(text);
    int width = 0;
    int height = 0;
    char separator = 0;
    if (in >> width >> separator && separator != 'x') {
        error = std::string("Invalid separator ") + separator;
        return std::nullopt;
    }
    if (!in || !(in >> height) || width <= 0 || height <= 0) {
        error = "Invalid size " + text;
        return std::nullopt;
    }
    return DisplaySize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}
