// Every option the command line takes is named by --help, the man page and
// the README, and every option --help and the man page name is one it
// takes: a new option cannot stay undocumented.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "cli/command_line.h"
#include "cli/help.h"

namespace {

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string file_text(const std::string& path)
{
    std::ifstream in(std::string(SOURCE_DIR) + "/" + path);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

bool word_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The words that look like options: /name (a letter first; a path such
// as /usr/share goes on with a slash and is none), --help and /?, in any
// case. roff's font changes and \- are undone first.
std::set<std::string> named_options(const std::string& source)
{
    std::string text;
    for (std::size_t i = 0; i < source.size(); ++i)
        if (source.compare(i, 2, "\\-") == 0) {
            text += '-';
            ++i;
        } else if (source.compare(i, 2, "\\f") == 0 && i + 2 < source.size()) {
            text += ' ';
            i += 2;
        } else {
            text += source[i];
        }
    const auto joined = [](char c) { return word_char(c) || c == '/' || c == '-'; };
    std::set<std::string> names;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && (joined(text[i - 1]) || text[i - 1] == '.'))
            continue;
        std::size_t end = i;
        if (text.compare(i, 6, "--help") == 0 || text.compare(i, 2, "/?") == 0)
            end = i + (text[i] == '-' ? 6 : 2);
        else if (text[i] == '/' && i + 1 < text.size() && word_char(text[i + 1]) &&
                 (text[i + 1] < '0' || text[i + 1] > '9'))
            for (end = i + 1; end < text.size() && word_char(text[end]);)
                ++end;
        if (end > i && (end == text.size() || !joined(text[end])))
            names.insert(lower(text.substr(i, end - i)));
    }
    return names;
}

std::set<std::string> missing(const std::set<std::string>& wanted, const std::set<std::string>& present)
{
    std::set<std::string> left;
    std::set_difference(wanted.begin(), wanted.end(), present.begin(), present.end(),
                        std::inserter(left, left.end()));
    return left;
}

std::string listed(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += " " + name;
    return text;
}

TEST(OptionNames, EveryOptionIsDocumentedAndEveryDocumentedOneTaken)
{
    std::set<std::string> taken;
    for (const std::string& name : option_names())
        taken.insert(lower(name));
    ASSERT_TRUE(taken.count("/vga") && taken.count("/output") && taken.count("--help")) << listed(taken);

    std::ostringstream help;
    write_help(help);
    const struct {
        const char* where;
        std::set<std::string> names;
        bool only_options;  // every such word there is an option
    } documents[] = {
        {"--help", named_options(help.str()), true},
        {"man/tunevid.1", named_options(file_text("man/tunevid.1")), true},
        // It names directories such as /usr too.
        {"README.md", named_options(file_text("README.md")), false},
    };
    for (const auto& d : documents) {
        EXPECT_EQ(listed(missing(taken, d.names)), "") << d.where << " does not name these options";
        if (d.only_options) {
            EXPECT_EQ(listed(missing(d.names, taken)), "") << d.where << " names these, which are no options";
        }
    }
}

// What option_argument says an option takes is what the walk takes after
// it: a value option eats the next argument whatever it is and is no option
// as the last one, /super eats a width and nothing else, the rest nothing.
TEST(OptionNames, WhatEachOptionTakesIsWhatTheWalkTakes)
{
    const auto error_of = [](std::vector<std::string> args) {
        args.insert(args.begin(), {"tunevid", "/vga"});
        CommandLine command_line;
        return read_command_line(args, command_line).value_or("");
    };
    for (const std::string& name : option_names()) {
        if (lower(name) == "--help" || name == "/?")
            continue;
        const OptionArgument argument = option_argument(name);
        const bool value = argument == OptionArgument::value;
        EXPECT_EQ(error_of({name}) == "Unknow option " + name, value) << name;
        EXPECT_EQ(error_of({name, "/nothing"}) == "Unknow option /nothing", !value) << name;
        // A width the walk would otherwise take as the first size.
        // (/switch takes its value as the one size.)
        // The sizes are a view into the arguments, which must outlive it.
        const std::vector<std::string> args{"tunevid", "/vga", name, "640", "/pal"};
        CommandLine command_line;
        read_command_line(args, command_line);
        if (lower(name) == "/switch")
            EXPECT_EQ(std::vector<std::string>(command_line.sizes.begin(), command_line.sizes.end()),
                      std::vector<std::string>{"640"});
        else
            EXPECT_EQ(command_line.sizes.empty(), argument != OptionArgument::none) << name;
    }
    EXPECT_EQ(option_argument("/FH"), OptionArgument::value);
    EXPECT_EQ(option_argument("-super"), OptionArgument::width);
    EXPECT_EQ(option_argument("/modeline"), OptionArgument::none);
    EXPECT_EQ(option_argument("fh"), OptionArgument::none);
}

// The check itself: what it takes for an option, and what not.
TEST(OptionNames, TheWordsThatLookLikeOptions)
{
    EXPECT_EQ(named_options(R"(.BR /vga ", " \-\-help \fB/PAL\fR, (/h) /? and /xrandr.)"),
              (std::set<std::string>{"/vga", "--help", "/pal", "/h", "/?", "/xrandr"}));
    EXPECT_EQ(named_options("/usr/share/nodejs a/b 1/2 `/dev/full` /9x -help"), std::set<std::string>{});
}

}  // namespace
