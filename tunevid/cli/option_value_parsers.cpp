// Value grammars: clocks and limits by a fixed number grammar, formats and
// sizes by formatted extraction, the geometry by whole-text grammars that
// take nothing else.
#include "cli/option_value_parsers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

#include "output/line_text.h"

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns i itself when no digit stands there, which is how callers tell an absent number part
// from a present one.
std::size_t skip_digits(const std::string& text, std::size_t i)
{
    while (i < text.size() && is_digit(text[i]))
        ++i;
    return i;
}

}  // namespace

// Reads the longest number at the start and ignores what follows it: "31.5kHz" is 31.5. Text
// without a number gives 0, so a caller can't tell it from a written 0.
double parse_clock_value(const std::string& text)
{
    // Only this grammar is read, so hexadecimal, inf and nan texts are 0 and
    // the conversion below sees nothing but a plain decimal number.
    std::size_t i = 0;
    // The cast keeps characters above 127 from reaching isspace as negative values, for which it
    // is undefined.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t int_end = skip_digits(text, i);
    std::size_t end = int_end;
    // Digits on either side of the point are enough: "5." and ".5" are numbers, a lone "." or "+"
    // is not.
    bool digits = int_end > i;
    if (end < text.size() && text[end] == '.') {
        const std::size_t frac_end = skip_digits(text, end + 1);
        digits = digits || frac_end > end + 1;
        end = frac_end;
    }
    if (!digits)
        return 0.0;
    // An exponent counts only with digits after it. In "31e" or "31e+" the end stays before the e,
    // and the value is 31.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        const std::size_t exp_end = skip_digits(text, e);
        if (exp_end > e)
            end = exp_end;
    }
    const std::string number = text.substr(start, end - start);
    // A huge exponent such as "1e999" overflows to infinity here, so callers that need a finite
    // value must test for it, as parse_size does.
    return std::strtod(number.c_str(), nullptr);
}

std::optional<AxisFormat> parse_format(const std::string& text, std::string& error)
{
    std::istringstream in(text);
    double part[4];
    char separator[3];
    bool read = static_cast<bool>(in >> part[0]);
    // Extraction skips blanks, so "640, 16, 96, 48" is read too, and text after the fourth number
    // is not looked at.
    for (int i = 0; read && i < 3; ++i)
        read = static_cast<bool>(in >> separator[i] >> part[i + 1]);
    if (!read) {
        error = "Invalid format " + text;
        return std::nullopt;
    }
    // Separators are judged only once all four numbers are read: "640;16" is an invalid format,
    // "640;16,96,48" an invalid separator.
    for (char c : separator)
        if (c != ',') {
            error = "Invalid separator ";
            return std::nullopt;
        }
    // Negative parts or an empty visible span describe no monitor, and a sum
    // that is not a positive finite number cannot be normalised.
    const double sum = ((part[0] + part[1]) + part[2]) + part[3];
    // Each part may be finite and the sum still not: four parts of 1e308 add up to infinity. Only
    // the visible part must be above 0; the others may be 0.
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
    // A separator error is given only if a separator was read. "640" alone fails the extraction
    // and falls to the size error below, as does a number too large for int.
    if (in >> width >> separator && separator != 'x') {
        error = std::string("Invalid separator ") + separator;
        return std::nullopt;
    }
    if (!in || !(in >> height) || width <= 0 || height <= 0) {
        error = "Invalid size " + text;
        return std::nullopt;
    }
    DisplaySize size{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), std::nullopt};
    // "@" and a number ask for a refresh; any other text after the height is
    // ignored, as it always was.
    if (in.peek() == '@') {
        const std::string rest = text.substr(static_cast<std::size_t>(in.tellg()) + 1);
        // A sign counts as the start of a number, so "@-60" is refused below, while "@abc" is
        // ignored and leaves the size without a refresh.
        if (!rest.empty() && (is_digit(rest[0]) || rest[0] == '.' || rest[0] == '+' || rest[0] == '-')) {
            const double hz = parse_clock_value(rest);
            if (!(hz > 0) || !std::isfinite(hz)) {
                error = "Invalid refresh " + text;
                return std::nullopt;
            }
            size.refresh = hz;
        }
    }
    return size;
}

namespace {

// One decimal number, the whole of the text but for blanks around it.
std::optional<double> strict_number(const std::string& raw)
{
    const auto first = raw.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const std::string text = raw.substr(first, raw.find_last_not_of(" \t") - first + 1);
    // strtod would also take hexadecimal, inf and nan.
    if (text.find_first_not_of("0123456789.eE+-") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be used up, which refuses "1-2", "1.2.3" and "1e", all made of allowed
    // characters. The second test refuses overflow such as "1e999".
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Empty parts are kept, so n separators give n + 1 parts and an empty text gives one. The field
// counts in parse_range rely on this.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text)
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    return parts;
}

// The upper limit is 2^32 - 1. It must be tested before the casts in parse_range, because
// converting a double outside the target type is undefined.
bool whole(double value)
{
    return value >= 0 && value <= 4294967295.0 && value == std::floor(value);
}

}  // namespace

std::optional<MonitorRange> parse_range(const std::string& text, std::string& error)
{
    const auto fail = [&](const char* why) -> std::optional<MonitorRange> {
        error = "Invalid range " + text + ": " + why;
        return std::nullopt;
    };
    const std::vector<std::string> fields = split(text, ',');
    if (fields.size() != 14)
        return fail("expected HFREQMIN-HFREQMAX, VFREQMIN-VFREQMAX, HFP, HSYNC, HBP, VFP, VSYNC, VBP, "
                    "HSYNCPOL, VSYNCPOL, PROGMIN, PROGMAX, INTMIN, INTMAX");
    // Fourteen fields make 16 values, as the first two hold a pair each: 2 x 2 + 12. The part
    // count is checked for each field before its values are stored, so n can't pass the end.
    double value[16];
    int n = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Only the rate fields are split at "-". The others stay whole, so a porch of "-2" is read
        // as a number and refused with its own message.
        const std::vector<std::string> parts = i < 2 ? split(fields[i], '-') : std::vector<std::string>{fields[i]};
        if (parts.size() != (i < 2 ? 2u : 1u))
            return fail(i == 0 ? "the line rates are not MIN-MAX" : "the frame rates are not MIN-MAX");
        for (const std::string& part : parts) {
            const auto number = strict_number(part);
            if (!number)
                return fail("a field is not a number");
            value[n++] = *number;
        }
    }
    MonitorRange r{};
    ScanBounds& b = r.bounds;
    b.h_min = value[0];
    b.h_max = value[1];
    b.v_min = value[2];
    b.v_max = value[3];
    r.h_front = value[4];
    r.h_sync = value[5];
    r.h_back = value[6];
    r.v_front = value[7];
    r.v_sync = value[8];
    r.v_back = value[9];
    // Written as a negated condition on the lower end and the order, this also proves the maximum
    // above 0, which the divisions below need.
    if (!(b.h_min > 0 && b.h_min <= b.h_max))
        return fail("the line rates are not a range above 0");
    if (!(b.v_min > 0 && b.v_min <= b.v_max))
        return fail("the frame rates are not a range above 0");
    if (r.h_front < 0 || r.h_back < 0 || r.v_front < 0 || r.v_back < 0 || !(r.h_sync > 0) || !(r.v_sync > 0))
        return fail("a porch is negative or a sync is not longer than 0");
    // Times are in microseconds and the highest rate has the shortest line, so passing there
    // covers the range: at 16000 Hz a line is 62.5 us, and 2 + 4.7 + 8 = 14.7 us fits.
    if (!((r.h_front + r.h_sync) + r.h_back < 1e6 / b.h_max))
        return fail("porches and sync take the whole line");
    // The same test in milliseconds: at 60 Hz a frame lasts about 16.67 ms.
    if (!((r.v_front + r.v_sync) + r.v_back < 1e3 / b.v_max))
        return fail("porches and sync take the whole frame");
    if ((value[10] != 0 && value[10] != 1) || (value[11] != 0 && value[11] != 1))
        return fail("a polarity is not 0 or 1");
    for (int i = 12; i < 16; ++i)
        if (!whole(value[i]))
            return fail("a line count is not a whole number");
    r.hsync_positive = value[10] == 1;
    r.vsync_positive = value[11] == 1;
    b.progressive_min = static_cast<std::uint32_t>(value[12]);
    b.progressive_max = static_cast<std::uint32_t>(value[13]);
    b.interlaced_min = static_cast<std::uint32_t>(value[14]);
    b.interlaced_max = static_cast<std::uint32_t>(value[15]);
    // Equal ends are allowed, so a window may hold a single line count.
    if (b.progressive_min > b.progressive_max || b.interlaced_min > b.interlaced_max)
        return fail("a line window ends before it begins");
    return r;
}

namespace {

// An optional sign and digits, the whole of the text, within 32 bits.
std::optional<std::int32_t> whole_number(std::string_view text)
{
    const bool plus = !text.empty() && text[0] == '+';
    if (plus)
        text.remove_prefix(1);
    // from_chars takes a minus but no plus, hence the plus removed above. Without the second test
    // "+-5" would then pass as -5.
    if (text.empty() || (plus && text[0] == '-'))
        return std::nullopt;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<Geometry> parse_shift(const std::string& text, std::string& error)
{
    const auto comma = text.find(',');
    const std::string_view all(text);
    // Without a comma both halves are empty and the text is refused. A second comma lands in the V
    // half, where "16,-2,3" fails on "-2,3"; blanks fail as well.
    const auto h = comma == std::string::npos ? std::nullopt : whole_number(all.substr(0, comma));
    const auto v = comma == std::string::npos ? std::nullopt : whole_number(all.substr(comma + 1));
    if (!h || !v) {
        error = "Invalid shift " + text + ": expected H,V in pixels and lines";
        return std::nullopt;
    }
    // Only the shift is set here; the other members keep their initial values.
    return Geometry{.shift_h = *h, .shift_v = *v};
}

std::optional<double> parse_hsize(const std::string& text, std::string& error)
{
    // Digits with at most one decimal point: no sign, exponent, inf or nan.
    const bool plain = text.find_first_not_of("0123456789.") == std::string::npos &&
                       text.find_first_of("0123456789") != std::string::npos &&
                       text.find('.') == text.rfind('.');
    // Text outside the grammar becomes 0, which lies below the lowest factor, so one range test
    // and one message serve both kinds of error.
    const double factor = plain ? std::strtod(text.c_str(), nullptr) : 0;
    if (!(factor >= HSIZE_MIN && factor <= HSIZE_MAX)) {
        error = "Invalid hsize " + text + ": expected a number from " + general_text(HSIZE_MIN) + " to " +
                general_text(HSIZE_MAX);
        return std::nullopt;
    }
    return factor;
}
