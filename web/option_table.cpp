// The options as the page's form reads them: every name of option_names(),
// what it takes after it, and how --help presents it, so that an option
// added to tunevid appears on the page with no change there.
#include "option_table.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bounds_record.h"
#include "cli/command_line.h"
#include "cli/help.h"
#include "cli/presets.h"
#include "cli/range_presets.h"
#include "output/line_syntax.h"

namespace {

using emscripten::val;

// One option's entry in the help text: the section it is listed under, the
// word after its name when it takes one (CLOCK, A,F,S,B), and its text with
// the indented lines that go on with it.
struct HelpEntry {
    std::string section;
    std::string metavar;
    std::string text;
};

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// The entry whose line begins with the name, as --help spells it: a tab,
// the name, then a blank or a comma ("--help, -h, /?").
HelpEntry help_entry(const std::vector<std::string>& help, const std::string& name, bool takes_word)
{
    HelpEntry entry;
    std::string section;
    for (std::size_t i = 0; i < help.size(); ++i) {
        const std::string& line = help[i];
        if (!line.empty() && line[0] != '\t' && line.back() == ':')
            section = line.substr(0, line.size() - 1);
        if (line.compare(0, name.size() + 1, "\t" + name) != 0 || line.size() <= name.size() + 1 ||
            (line[name.size() + 1] != ' ' && line[name.size() + 1] != ','))
            continue;
        std::string_view rest = std::string_view(line).substr(name.size() + 1);
        if (takes_word) {
            const auto start = rest.find_first_not_of(' ');
            const auto end = rest.find(' ', start);
            entry.metavar = std::string(rest.substr(start, end - start));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        }
        // "--help, -h, /?  Show this text": the other spellings are no text.
        if (rest.starts_with(','))
            rest = rest.substr(std::min(rest.size(), rest.find("  ")));
        entry.section = section;
        entry.text = trimmed(rest);
        for (std::size_t j = i + 1; j < help.size() && help[j].compare(0, 2, "\t\t") == 0; ++j)
            entry.text += " " + trimmed(help[j]);
        break;
    }
    return entry;
}

const char* argument_name(OptionArgument argument)
{
    switch (argument) {
    case OptionArgument::value: return "value";
    case OptionArgument::width: return "width";
    case OptionArgument::none: break;
    }
    return "none";
}

template <typename Entry, typename Name>
const Entry* named(std::span<const Entry> table, const std::string& option, Name name_of)
{
    for (const Entry& entry : table)
        if ("/" + std::string(name_of(entry)) == option)
            return &entry;
    return nullptr;
}

}  // namespace

val option_table()
{
    std::ostringstream text;
    write_help(text);
    const std::vector<std::string> help = lines_of(text.str());
    auto table = val::array();
    for (const std::string& name : option_names()) {
        const OptionArgument argument = option_argument(name);
        const HelpEntry entry = help_entry(help, name, argument != OptionArgument::none);
        auto record = val::object();
        record.set("name", name);
        record.set("argument", argument_name(argument));
        record.set("section", entry.section);
        record.set("metavar", entry.metavar);
        record.set("help", entry.text);
        // What kind of option it is, from the table that holds it.
        std::string kind = "option";
        if (const Preset* preset = named(presets(), name, [](const Preset& p) { return p.name; })) {
            kind = "preset";
            auto clocks = val::object();
            clocks.set("horz", preset->horz_clock);
            clocks.set("vert", preset->vert_clock);
            clocks.set("horzMin", preset->horz_clock_min);
            clocks.set("syncVga", preset->sync_vga);
            record.set("clocks", clocks);
        } else if (const RangePreset* preset =
                       named(range_presets(), name, [](const RangePreset& p) { return p.name; })) {
            kind = "rangePreset";
            record.set("help", std::string(preset->description));
            auto ranges = val::array();
            for (const MonitorRange& range : preset_ranges(*preset))
                ranges.call<void>("push", bounds_record(range.bounds));
            record.set("ranges", ranges);
        } else if (named(optional_syntaxes(), name, [](const LineSyntax& s) { return s.option; }) ||
                   entry.section.starts_with("Syntaxes")) {
            kind = "syntax";
        }
        record.set("kind", kind);
        table.call<void>("push", record);
    }
    return table;
}
