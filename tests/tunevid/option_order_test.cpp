// The option walk where one option meets another: the syntax options in
// both orders, whose last one wins while an internal one keeps its part of
// the report, and /super taking the next argument as its width or not.
#include <gtest/gtest.h>

#include <vector>

#include "cli/command_line.h"

namespace {

struct SyntaxOption {
    std::string name;
    const LineSyntax* syntax;
};

std::vector<SyntaxOption> syntax_options()
{
    std::vector<SyntaxOption> options{{"internal_vga", &internal_syntax()}, {"internal_vbe", &internal_syntax()}};
    for (const LineSyntax& syntax : optional_syntaxes())
        options.push_back({std::string(syntax.option), &syntax});
    return options;
}

TEST(OptionOrder, TheLastSyntaxOptionWinsAndInternalPartsStay)
{
    for (const SyntaxOption& first : syntax_options())
        for (const SyntaxOption& second : syntax_options()) {
            const std::vector<std::string> args{"tunevid", "/vga", "/" + first.name, "/" + second.name};
            CommandLine cl;
            EXPECT_EQ(read_command_line(args, cl), std::nullopt);
            const std::string what = first.name + " then " + second.name;
            EXPECT_EQ(cl.syntax, second.syntax) << what;
            EXPECT_EQ(cl.internal_vga, first.name == "internal_vga" || second.name == "internal_vga") << what;
            EXPECT_EQ(cl.internal_vbe, first.name == "internal_vbe" || second.name == "internal_vbe") << what;
        }
}

TEST(OptionOrder, SuperTakesAWidthOf8To16384DigitsOnly)
{
    const std::pair<const char*, std::uint32_t> table[] = {
        {"8", 8}, {"16384", 16384}, {"07", 0}, {"16385", 0}, {"016384", 0}, {"640x480", 0},
    };
    for (const auto& [next, width] : table) {
        CommandLine cl;
        read_command_line({"tunevid", "/vga", "/super", next}, cl);
        EXPECT_EQ(cl.monitor.super_width, width) << next;
        EXPECT_EQ(cl.sizes.size(), width ? 0u : 1u) << next;
    }
}

}  // namespace
