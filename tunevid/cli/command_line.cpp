// The option walk: presets, value options, flags and syntax options, in
// argument order, until the first size.
#include "cli/command_line.h"

#include <string_view>

#include "cli/option_value_parsers.h"
#include "cli/presets.h"
#include "cli/range_presets.h"

namespace {

// "-name" or "/name", the name compared without regard to ASCII case.
bool is_option(const std::string& arg, std::string_view name)
{
    if (arg.size() != name.size() + 1 || (arg[0] != '-' && arg[0] != '/'))
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = arg[i + 1];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i])
            return false;
    }
    return true;
}

void apply_preset(const Preset& preset, CommandLine& cl)
{
    Monitor& m = cl.monitor;
    m.request.set_horz(preset.horz);
    m.request.set_vert(preset.vert);
    cl.horz_set = cl.vert_set = true;
    if (preset.horz_clock != 0)
        m.request.set_horz_clock(preset.horz_clock);
    if (preset.vert_clock != 0)
        m.request.set_vert_clock(preset.vert_clock);
    if (preset.sync_vga)
        m.sync = SyncRule::vga;
    if (preset.horz_clock_min != 0)
        m.limits.horz_clock_min = preset.horz_clock_min;
    m.prefix = preset.prefix;
}

// A range preset replaces the monitor's ranges; the first range's formats
// stand for the monitor where one format is shown.
void apply_range_preset(const RangePreset& preset, CommandLine& cl)
{
    Monitor& m = cl.monitor;
    m.ranges = preset_ranges(preset);
    m.request.set_horz(range_horizontal_format(m.ranges.front()));
    m.request.set_vert(range_vertical_format(m.ranges.front()));
    cl.horz_set = cl.vert_set = true;
    m.prefix = preset.name;
}

// The last syntax option wins; an internal option keeps restricting the
// report to its part whatever syntax a later option chooses.
void choose_internal(CommandLine& cl, bool& part)
{
    part = true;
    cl.syntax = &internal_syntax();
}

// The options without a value besides the presets and syntaxes.
struct Flag {
    std::string_view name;
    void (*apply)(CommandLine& cl);
};
constexpr Flag FLAGS[] = {
    {"c", [](CommandLine& cl) { cl.monitor.request.clear_given(); }},
    {"sync_vga", [](CommandLine& cl) { cl.monitor.sync = SyncRule::vga; }},
    {"internal_vga", [](CommandLine& cl) { choose_internal(cl, cl.internal_vga); }},
    {"internal_vbe", [](CommandLine& cl) { choose_internal(cl, cl.internal_vbe); }},
    {"horizontal", [](CommandLine& cl) { cl.horizontal = true; }},
};

// An option without a value. False when arg is none of them.
bool apply_flag(const std::string& arg, CommandLine& cl)
{
    for (const Preset& preset : presets())
        if (is_option(arg, preset.name)) {
            apply_preset(preset, cl);
            return true;
        }
    for (const RangePreset& preset : range_presets())
        if (is_option(arg, preset.name)) {
            apply_range_preset(preset, cl);
            return true;
        }
    for (const LineSyntax& syntax : optional_syntaxes())
        if (is_option(arg, syntax.option)) {
            cl.syntax = &syntax;
            return true;
        }
    for (const Flag& flag : FLAGS)
        if (is_option(arg, flag.name)) {
            flag.apply(cl);
            return true;
        }
    return false;
}

enum class ValueOption { none, fh, fv, p, h, v, pmin, hmin, hmax, vmin, vmax, range, output, shift, hsize, games };

constexpr std::pair<std::string_view, ValueOption> VALUE_OPTIONS[] = {
    {"fh", ValueOption::fh},     {"fv", ValueOption::fv},     {"p", ValueOption::p},
    {"h", ValueOption::h},       {"v", ValueOption::v},       {"pmin", ValueOption::pmin},
    {"hmin", ValueOption::hmin}, {"vmin", ValueOption::vmin}, {"vmax", ValueOption::vmax},
    {"hmax", ValueOption::hmax}, {"range", ValueOption::range}, {"output", ValueOption::output},
    {"shift", ValueOption::shift}, {"hsize", ValueOption::hsize}, {"games", ValueOption::games},
};

// Takes a width when one follows.
constexpr std::string_view SUPER = "super";
// Takes the size as its value; a "--" after it starts the program to run.
constexpr std::string_view SWITCH = "switch";
constexpr std::string_view COMMAND_START = "--";
// "--help" (the option "-help" written with '-'), "/?"; and a last -h.
constexpr std::string_view HELP = "-help";
constexpr std::string_view HELP_SIGN = "/?";

ValueOption value_option(const std::string& arg)
{
    for (const auto& [name, option] : VALUE_OPTIONS)
        if (is_option(arg, name))
            return option;
    return ValueOption::none;
}

// A name sh and xrandr read back as it is; control characters would break
// the script's lines and the terminal that shows the error.
std::optional<std::string> check_output(const std::string& name)
{
    if (name.empty())
        return std::string("Invalid output \"\": an X output has a name (xrandr lists them)");
    for (const unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return std::string("Invalid output: its name holds a control character");
    return std::nullopt;
}

// Pixel clocks are given in MHz, line rates in kHz, frame rates in Hz.
std::optional<std::string> apply_value(ValueOption option, const std::string& value, CommandLine& cl)
{
    ModeRequest& request = cl.monitor.request;
    ScanLimits& limits = cl.monitor.limits;
    ScanBounds& narrowed = cl.monitor.narrowed;
    std::string error;
    switch (option) {
    case ValueOption::fh:
    case ValueOption::fv: {
        const auto format = parse_format(value, error);
        if (!format)
            return error;
        if (option == ValueOption::fh) {
            request.set_horz(*format);
            cl.horz_set = true;
        } else {
            request.set_vert(*format);
            cl.vert_set = true;
        }
        break;
    }
    case ValueOption::p: request.set_pixel_clock(parse_clock_value(value) * 1000000); break;
    case ValueOption::h: request.set_horz_clock(parse_clock_value(value) * 1000); break;
    case ValueOption::v: request.set_vert_clock(parse_clock_value(value)); break;
    // The limits also narrow the ranges of a range monitor.
    case ValueOption::pmin: limits.pixel_clock_min = parse_clock_value(value) * 1000000; break;
    case ValueOption::hmin: limits.horz_clock_min = narrowed.h_min = parse_clock_value(value) * 1000; break;
    case ValueOption::vmin: limits.vert_clock_min = narrowed.v_min = parse_clock_value(value); break;
    case ValueOption::vmax: limits.vert_clock_max = narrowed.v_max = parse_clock_value(value); break;
    case ValueOption::hmax: cl.monitor.horz_clock_max = narrowed.h_max = parse_clock_value(value) * 1000; break;
    case ValueOption::range: {
        const auto range = parse_range(value, error);
        if (!range)
            return error;
        if (cl.monitor.ranges.empty()) {
            request.set_horz(range_horizontal_format(*range));
            request.set_vert(range_vertical_format(*range));
            cl.horz_set = cl.vert_set = true;
        }
        cl.monitor.ranges.push_back(*range);
        break;
    }
    case ValueOption::output:
        if (auto error = check_output(value))
            return error;
        cl.output = value;
        break;
    // The geometry belongs to no preset: a preset or /c leaves it as it is.
    case ValueOption::shift: {
        const auto shift = parse_shift(value, error);
        if (!shift)
            return error;
        cl.monitor.geometry.shift_h = shift->shift_h;
        cl.monitor.geometry.shift_v = shift->shift_v;
        cl.monitor.shift_text = value;
        break;
    }
    case ValueOption::hsize: {
        const auto factor = parse_hsize(value, error);
        if (!factor)
            return error;
        cl.monitor.geometry.hsize = *factor;
        cl.monitor.hsize_text = value;
        break;
    }
    case ValueOption::games: cl.games = value; break;
    case ValueOption::none: break;
    }
    return std::nullopt;
}

// Digits only, at least 8 and at most 16384: the widths a card can draw.
bool is_width(const std::string& text)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long width = std::stoul(text);
    return width >= 8 && width <= 16384;
}

}  // namespace

std::optional<std::string> read_command_line(const std::vector<std::string>& args, CommandLine& cl)
{
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool has_value = i + 1 < args.size();
        // Where a short option for help would take a value, it is the clock.
        const bool help = (arg[0] == '-' && is_option(arg, HELP)) || arg == HELP_SIGN ||
                          ((arg == "-h" || arg == "-H") && !has_value);
        if (help) {
            cl.help = true;
            return std::nullopt;
        }
        if (apply_flag(arg, cl))
            continue;
        // /super takes a width when one follows: a number alone, not a size.
        if (is_option(arg, SUPER)) {
            cl.monitor.super_width = 0;
            if (has_value && is_width(args[i + 1]))
                cl.monitor.super_width = static_cast<std::uint32_t>(std::stoul(args[++i]));
            continue;
        }
        if (is_option(arg, SWITCH) && has_value) {
            cl.switch_mode = true;
            cl.sizes = std::span(args).subspan(++i, 1);
            continue;
        }
        if (cl.switch_mode && arg == COMMAND_START) {
            if (!has_value)
                return std::string("No command after --");
            cl.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        // A value option takes the next argument whatever it looks like; as
        // the last argument it is no option at all.
        if (const ValueOption option = value_option(arg); option != ValueOption::none && has_value) {
            if (auto error = apply_value(option, args[++i], cl))
                return error;
            continue;
        }
        if (!arg.empty() && arg[0] >= '0' && arg[0] <= '9') {
            if (cl.switch_mode)
                return "/switch sets the mode of one size, its value: " + arg + " is another";
            cl.sizes = std::span(args).subspan(i);
            break;
        }
        return "Unknow option " + arg;
    }
    // A range monitor chooses its clocks inside its ranges.
    if (cl.monitor.request.given == 0 && cl.monitor.ranges.empty())
        return std::string("No clock contrains");
    // A format no option has set describes nothing to solve or to restate.
    if (!cl.horz_set)
        return std::string("No horizontal format");
    if (!cl.vert_set)
        return std::string("No vertical format");
    if (!cl.output.empty() && !cl.syntax->output_script && !cl.switch_mode)
        return std::string("/output needs /xrandr or /modeline: no other syntax writes for an X output");
    if (cl.games && !cl.sizes.empty())
        return std::string("No size with /games: the games of the list are the sizes");
    if (cl.horizontal && !cl.games)
        return std::string("/horizontal needs /games: only the games of a list stand vertical");
    return std::nullopt;
}

std::vector<std::string> option_names()
{
    std::vector<std::string> names;
    const auto add = [&names](std::string_view name) { names.push_back(std::string("/").append(name)); };
    for (const Preset& preset : presets())
        add(preset.name);
    for (const RangePreset& preset : range_presets())
        add(preset.name);
    for (const LineSyntax& syntax : optional_syntaxes())
        add(syntax.option);
    for (const Flag& flag : FLAGS)
        add(flag.name);
    for (const auto& [name, option] : VALUE_OPTIONS)
        add(name);
    add(SUPER);
    add(SWITCH);
    names.push_back(std::string("-").append(HELP));
    names.emplace_back(HELP_SIGN);
    return names;
}

OptionArgument option_argument(const std::string& name)
{
    if (value_option(name) != ValueOption::none || is_option(name, SWITCH))
        return OptionArgument::value;
    return is_option(name, SUPER) ? OptionArgument::width : OptionArgument::none;
}
