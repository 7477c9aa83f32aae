// Every tunevid command line README.md shows, in its code blocks and its
// inline code, runs as shown: it exits 0, or 1 where README shows an error
// line or says it is refused, and where a "$ tunevid ..." line of a code
// block has lines below it, they are exactly what it prints (standard
// output, then standard error). A command is cut at a shell redirection, a
// pipe or a list operator, as a shell would run it.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tunevid_main.h"
#include "in_process.h"

namespace {

// Commands that need what a unit test cannot give them; every command that
// names one of these options is read but not run.
const struct {
    const char* option;
    const char* why;
} cannot_run[] = {
    {"/switch", "it sets a mode on a display and waits for keys"},
    {"/games", "it reads a machine list from a file or from another program"},
};

// Commands README shows without their output and says are refused: each
// ends with status 1. Listed by their arguments as shown, with README's
// words for it.
const struct {
    const char* command;
    const char* readme_says;
} refused[] = {
    {"tunevid /atari_standard /c /v 60 /hmin 15.5 /hmax 16 384x224", "names the size rather than print"},
};

// A line README shows below a command that means the run failed (its "Exit
// status" paragraph names them); every other line is output or a note of a
// run with status 0.
const char* const failure_lines[] = {
    "Unknow option",       "No clock contrains", "Invalid ",         "/output needs",
    "No horizontal format", "No vertical format", "No mode for ",    "Not for ",
    "No size for the EDID", "No mode fits in an EDID", "EDID not written", "Output not written",
};

enum class Goes { terminal, file, pipe };

struct Shown {
    int line = 0;            // README's line that shows it
    std::string text;        // from "tunevid" to where the shell would end it
    std::vector<std::string> args;
    bool piped = false;        // | another program
    Goes out = Goes::terminal;  // where standard output goes
    Goes err = Goes::terminal;  // and standard error
    std::string problem;       // why it cannot be read as a shell would
    bool typed = false;        // a line of a code block, typed at a terminal
    bool listing = false;      // a "$ " line: the lines below it are its output
    std::string output;        // those lines, each ended by a newline
};

struct Found {
    std::vector<Shown> commands;
    std::vector<std::string> forms;  // synopses with placeholders: [options], ARGS, FILE
};

bool word_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// A word that stands for something: [options], ARGS, FILE, WIDTHxHEIGHT, ...
bool placeholder(const std::string& word)
{
    if (word.empty() || word[0] == '[' || word.find("...") != std::string::npos)
        return true;
    int upper = 0;
    for (char c : word) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return false;
        upper += std::isupper(static_cast<unsigned char>(c)) != 0;
    }
    return upper >= 2 && std::isupper(static_cast<unsigned char>(word[0]));
}

// The words of a command as a POSIX shell splits them, up to a pipe, a list
// operator, a comment or the end; redirections are noted, not kept.
// Returns whether a placeholder was among the words.
bool read_words(const std::string& text, Shown& shown)
{
    bool form = false;
    std::size_t i = 0;
    shown.text = text;
    std::vector<std::pair<char, std::string>> redirections;  // descriptor, to "FILE", "&1" or "&2"
    const auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    while (true) {
        while (at(i) == ' ' || at(i) == '\t' || at(i) == '\n')
            ++i;
        const char c = at(i);
        if (c == '\0' || c == '#' || c == ';' || c == '&' || c == ')')
            break;
        if (c == '|') {
            shown.piped = at(i + 1) != '|';
            break;
        }
        // A redirection: [fd]>FILE, [fd]>>FILE, [fd]>&fd, <FILE.
        std::size_t k = i;
        while (std::isdigit(static_cast<unsigned char>(at(k))))
            ++k;
        if (at(k) == '>' || (k == i && at(k) == '<')) {
            const std::string fd = k > i ? text.substr(i, k - i) : at(k) == '<' ? "0" : "1";
            const bool input = at(k) == '<';
            ++k;
            if (at(k) == '>')
                ++k;
            std::string to;
            if (at(k) == '&') {
                to = std::string("&") + at(k + 1);
                k += 2;
            } else {
                while (at(k) == ' ' || at(k) == '\t')
                    ++k;
                const std::size_t end = k;
                while (at(k) != '\0' && !std::isspace(static_cast<unsigned char>(at(k))) &&
                       std::string("|&;<>()").find(at(k)) == std::string::npos)
                    ++k;
                if (k == end)
                    shown.problem = "a redirection without a file";
                to = "FILE";
            }
            if (!input && fd != "1" && fd != "2")
                shown.problem = "a redirection of descriptor " + fd;
            else if (!input && to != "FILE" && to != "&1" && to != "&2")
                shown.problem = "a redirection the test does not follow: " + text.substr(i, k - i);
            else if (!input)
                redirections.emplace_back(fd[0], to);
            i = k;
            continue;
        }
        std::string word;
        bool quoted = false;
        while (true) {
            const char d = at(i);
            if (d == '\0' || std::isspace(static_cast<unsigned char>(d)) ||
                std::string("|&;<>()").find(d) != std::string::npos)
                break;
            if (d == '\'') {
                const std::size_t close = text.find('\'', i + 1);
                if (close == std::string::npos) {
                    shown.problem = "a quote that does not close";
                    return form;
                }
                word += text.substr(i + 1, close - i - 1);
                quoted = true;
                i = close + 1;
            } else if (d == '"') {
                ++i;
                while (at(i) != '"') {
                    if (at(i) == '\0') {
                        shown.problem = "a quote that does not close";
                        return form;
                    }
                    if (at(i) == '$' || at(i) == '`')
                        shown.problem = "a shell expansion";
                    if (at(i) == '\\' && std::string("\"\\$`").find(at(i + 1)) != std::string::npos)
                        ++i;
                    word += text[i++];
                }
                quoted = true;
                ++i;
            } else if (d == '\\') {
                if (at(i + 1) != '\0')
                    word += text[i + 1];
                i += 2;
            } else {
                if (d == '$' || d == '`' || d == '*')
                    shown.problem = std::string("a shell expansion (") + d + ")";
                word += d;
                ++i;
            }
        }
        if (!quoted && placeholder(word))
            form = true;
        shown.args.push_back(word);
    }
    shown.text = text.substr(0, i);
    // The pipe first, then the redirections from left to right.
    shown.out = shown.piped ? Goes::pipe : Goes::terminal;
    for (const auto& [fd, to] : redirections) {
        Goes& goes = fd == '1' ? shown.out : shown.err;
        goes = to == "FILE" ? Goes::file : to == "&1" ? shown.out : shown.err;
    }
    return form;
}

// Every "tunevid" (or a path ending in /tunevid) where a shell would start a
// command: at the start, after "&&", "||", "|", ";", "(" or an opening quote
// ("cmd /c "tunevid ..."", whose command ends at the closing one), also with
// sudo or assignments in between.
void find_commands(const std::string& text, int line, Found& found, std::vector<Shown>* out = nullptr)
{
    static const std::string name = "tunevid";
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if (end < text.size() && (word_char(text[end]) || text[end] == '/'))
            continue;
        std::size_t start = at;
        if (start > 0 && text[start - 1] == '/')
            while (start > 0 && !std::isspace(static_cast<unsigned char>(text[start - 1])) &&
                   std::string("|&;(\"'").find(text[start - 1]) == std::string::npos)
                --start;
        else if (start > 0 && word_char(text[start - 1]))
            continue;
        // Before it, blanks, and words that leave the command where it is:
        // sudo, and assignments (DISPLAY=:0).
        std::size_t before = start;
        while (true) {
            while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t'))
                --before;
            std::size_t word = before;
            while (word > 0 && !std::isspace(static_cast<unsigned char>(text[word - 1])))
                --word;
            const std::string last = text.substr(word, before - word);
            const std::size_t equals = last.find('=');
            bool assignment = equals != std::string::npos && equals > 0 &&
                              !std::isdigit(static_cast<unsigned char>(last[0]));
            for (std::size_t k = 0; assignment && k < equals; ++k)
                assignment = std::isalnum(static_cast<unsigned char>(last[k])) || last[k] == '_';
            if (word == before || (last != "sudo" && !assignment))
                break;
            before = word;
        }
        const std::string prefix = text.substr(0, before);
        const auto ends_with = [&](const char* s) {
            const std::string tail(s);
            return prefix.size() >= tail.size() && prefix.compare(prefix.size() - tail.size(), tail.size(), tail) == 0;
        };
        std::string rest = text.substr(end);
        if (!prefix.empty() && (ends_with("\"") || ends_with("'")) && before == start) {
            const std::size_t close = rest.find(prefix.back());
            if (close != std::string::npos)
                rest = rest.substr(0, close);
        } else if (!prefix.empty() && !ends_with("&&") && !ends_with("||") && !ends_with("|") &&
                   !ends_with(";") && !ends_with("(")) {
            continue;
        }
        Shown shown;
        shown.line = line;
        const bool form = read_words(rest, shown);
        const std::size_t first = shown.text.find_first_not_of(" \t\n");
        const std::size_t last = shown.text.find_last_not_of(" \t\n");
        shown.text = text.substr(start, end - start) +
                     (first == std::string::npos ? "" : " " + shown.text.substr(first, last - first + 1));
        // "tunevid" alone, the program's name, is no command unless typed
        // as one on a "$ " line.
        if (form)
            found.forms.push_back(shown.text);
        else if (shown.args.empty() && shown.problem.empty() && !out)
            continue;
        else
            (out ? *out : found.commands).push_back(shown);
    }
}

std::size_t indent_of(const std::string& line)
{
    return line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' ');
}

// A shell line and the lines that continue it (a backslash at the end).
std::string joined_line(const std::vector<std::string>& lines, std::size_t& i)
{
    std::string text = lines[i];
    while (!text.empty() && text.back() == '\\' && i + 1 < lines.size()) {
        text.pop_back();
        text += " " + lines[++i];
    }
    return text;
}

void read_code_block(const std::vector<std::string>& lines, int first_line, Found& found)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int line = first_line + static_cast<int>(i);
        if (lines[i].rfind("$ ", 0) != 0) {
            std::vector<Shown> here;
            find_commands(joined_line(lines, i), line, found, &here);
            for (Shown& shown : here) {
                shown.typed = true;
                found.commands.push_back(shown);
            }
            continue;
        }
        std::vector<Shown> here;
        const std::string command = joined_line(lines, i).substr(2);
        find_commands(command, line, found, &here);
        std::string output;
        while (i + 1 < lines.size() && lines[i + 1].rfind("$ ", 0) != 0)
            output += lines[++i] + "\n";
        // The lines below belong to the whole line: they are the command's
        // output when the line is that one command alone.
        for (Shown& shown : here) {
            shown.typed = true;
            shown.listing = here.size() == 1 && shown.text == command && !shown.piped;
            if (shown.listing)
                shown.output = output;
            found.commands.push_back(shown);
        }
    }
}

// The inline code of one paragraph (its lines from first_line on): a span
// may go on over a line break, which is a blank in it. In a table row, "\|"
// in a span is a "|".
void read_paragraph(const std::vector<std::string>& lines, int first_line, Found& found)
{
    std::string text;
    std::vector<int> line_of;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (line.rfind('|', 0) == 0)
            for (std::size_t at = line.find("\\|"); at != std::string::npos; at = line.find("\\|", at))
                line.erase(at, 1);
        text += line + " ";
        line_of.resize(text.size(), first_line + static_cast<int>(i));
    }
    std::size_t i = 0;
    while ((i = text.find('`', i)) != std::string::npos) {
        std::size_t run = text.find_first_not_of('`', i);
        if (run == std::string::npos)
            break;
        const std::string ticks = text.substr(i, run - i);
        std::size_t close = text.find(ticks, run);
        while (close != std::string::npos && close + ticks.size() < text.size() && text[close + ticks.size()] == '`')
            close = text.find(ticks, text.find_first_not_of('`', close));
        if (close == std::string::npos)
            break;
        find_commands(text.substr(run, close - run), line_of[i], found);
        i = close + ticks.size();
    }
}

Found shown_commands(const std::string& markdown)
{
    Found found;
    const std::vector<std::string> lines = tunevid_tests::lines_of(markdown);
    std::vector<std::string> paragraph;
    int paragraph_line = 0;
    const auto end_paragraph = [&] {
        if (!paragraph.empty())
            read_paragraph(paragraph, paragraph_line, found);
        paragraph.clear();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t indent = indent_of(line);
        if (line.compare(indent, 3, "```") == 0) {
            end_paragraph();
            std::vector<std::string> block;
            const int first = static_cast<int>(i) + 2;
            while (++i < lines.size() && lines[i].compare(indent_of(lines[i]), 3, "```") != 0)
                block.push_back(lines[i].substr(std::min(indent, indent_of(lines[i]))));
            read_code_block(block, first, found);
            continue;
        }
        // A blank line, a heading, a table row and a list item each end a
        // paragraph; a table row is one of its own.
        const bool starts_block = line.compare(indent, 1, "#") == 0 || line.compare(indent, 1, "|") == 0 ||
                                  line.compare(indent, 2, "- ") == 0;
        if (indent == line.size() || starts_block)
            end_paragraph();
        if (indent == line.size())
            continue;
        if (paragraph.empty())
            paragraph_line = static_cast<int>(i) + 1;
        paragraph.push_back(line);
        if (line.compare(indent, 1, "|") == 0 || line.compare(indent, 1, "#") == 0)
            end_paragraph();
    }
    end_paragraph();
    return found;
}

std::string file_text(const std::string& path)
{
    std::ifstream in(std::string(SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Options start with "/" or "-", in any case.
const char* why_not_run(const Shown& shown)
{
    for (const std::string& arg : shown.args)
        for (const auto& c : cannot_run)
            if (!arg.empty() && (arg[0] == '/' || arg[0] == '-') && lower(arg.substr(1)) == c.option + 1)
                return c.why;
    return nullptr;
}

std::string joined(const std::vector<std::string>& args)
{
    std::string text = "tunevid";
    for (const std::string& arg : args)
        text += " " + arg;
    return text;
}

bool shows_failure(const std::string& output)
{
    for (const std::string& line : tunevid_tests::lines_of(output))
        for (const char* start : failure_lines)
            if (line.rfind(start, 0) == 0)
                return true;
    return false;
}

TEST(ReadmeCommands, EveryCommandRunsAsShown)
{
    const Found found = shown_commands(file_text("README.md"));
    std::set<std::string> refused_seen;
    int listings = 0;
    for (const Shown& shown : found.commands) {
        const std::string where = "README.md:" + std::to_string(shown.line) + ": `" + shown.text + "`";
        if (!shown.problem.empty()) {
            ADD_FAILURE() << where << ": " << shown.problem << "; show a command a shell runs as it stands";
            continue;
        }
        if (why_not_run(shown))
            continue;
        std::vector<std::string> argv{"tunevid"};
        argv.insert(argv.end(), shown.args.begin(), shown.args.end());
        std::ostringstream out, err;
        // Inline code names a command line; a code block's is typed at a
        // terminal, which takes no EDID.
        const int status = tunevid_main(argv, out, err, shown.typed && shown.out == Goes::terminal);

        std::string printed;
        if (shown.out == Goes::terminal)
            printed += out.str();
        if (shown.err == Goes::terminal)
            printed += err.str();
        if (err.str().rfind("Unknow option", 0) == 0 && !(shown.listing && printed == shown.output)) {
            ADD_FAILURE() << where << ": names an option this tunevid does not know: " << err.str();
            continue;
        }
        int expected = 0;
        std::string because = "README shows no error for it";
        for (const auto& r : refused)
            if (joined(shown.args) == r.command) {
                refused_seen.insert(r.command);
                expected = 1;
                because = std::string("README says it ") + r.readme_says;
            }
        if (shown.listing) {
            ++listings;
            EXPECT_EQ(printed, shown.output) << where << ": prints other lines than README shows below it";
            if (shows_failure(shown.output)) {
                expected = 1;
                because = "README shows an error line below it";
            }
        }
        EXPECT_EQ(status, expected) << where << ": exits " << status << " (" << because << "); standard error:\n"
                                    << err.str();
    }
    for (const auto& r : refused)
        EXPECT_TRUE(refused_seen.count(r.command)) << r.command << " is listed as refused, but README does not show it";
    // The reading itself found what README is made of.
    EXPECT_GT(found.commands.size(), 20u);
    EXPECT_GT(listings, 5);
}

// What the reading takes for a command, and what not.
TEST(ReadmeCommands, WhatCountsAsACommand)
{
    const std::string markdown =
        "Run `tunevid /vga\n"
        "640x480` or `tunevid /pal 768x576 > pal.txt`, not `tunevid.exe /vga` or `tunevid-floppy a b`\n"
        "or `cmake --target tunevid -j` or `tests/tunevid/x` or `bench/x.py build/bin/tunevid 10`.\n"
        "\n"
        "| option | example |\n"
        "| `/x` | `mame -listxml \\| tunevid /arcade_15 /games - /modeline` |\n"
        "\n"
        "- `tunevid [options] [WIDTHxHEIGHT ...]` and `tunevid ARGS > file` are forms.\n"
        "\n"
        "  ```\n"
        "  $ tunevid /vga /modeline 640x480\n"
        "  Modeline \"x\"\n"
        "  second line\n"
        "  $ tunevid /pal /edid 720x576 2>/dev/null | xxd\n"
        "  ```\n"
        "\n"
        "```sh\n"
        "cmake -S . && build/bin/tunevid /vga 640x480 # a comment\n"
        "tunevid /range \"15625-16200, 49.50\" 'a b' c\\ d \\\n"
        "    320x240 2>&1 && sh x\n"
        "cmd /c \"tunevid /pal 768x576 > pal.bin\"\n"
        "DISPLAY=:0 sudo tunevid /vga 640x480 && echo tunevid /x && a=b tunevid /y\n"
        "```\n";
    const Found found = shown_commands(markdown);
    std::vector<std::string> texts;
    for (const Shown& s : found.commands)
        texts.push_back(std::to_string(s.line) + " " + s.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "1 tunevid /vga 640x480",
                         "2 tunevid /pal 768x576 > pal.txt",
                         "6 tunevid /arcade_15 /games - /modeline",
                         "11 tunevid /vga /modeline 640x480",
                         "14 tunevid /pal /edid 720x576 2>/dev/null",
                         "18 build/bin/tunevid /vga 640x480",
                         "19 tunevid /range \"15625-16200, 49.50\" 'a b' c\\ d      320x240 2>&1",
                         "21 tunevid /pal 768x576 > pal.bin",
                         "22 tunevid /vga 640x480",
                         "22 tunevid /y",
                     }));
    EXPECT_EQ(found.forms, (std::vector<std::string>{"tunevid [options] [WIDTHxHEIGHT ...]", "tunevid ARGS > file"}));
    ASSERT_EQ(found.commands.size(), 10u);
    const Shown& listed = found.commands[3];
    EXPECT_TRUE(listed.listing);
    EXPECT_EQ(listed.args, (std::vector<std::string>{"/vga", "/modeline", "640x480"}));
    EXPECT_EQ(listed.output, "Modeline \"x\"\nsecond line\n");
    const Shown& piped = found.commands[4];
    EXPECT_FALSE(piped.listing);
    EXPECT_TRUE(piped.piped && piped.out == Goes::pipe && piped.err == Goes::file);
    EXPECT_TRUE(found.commands[1].out == Goes::file && !found.commands[1].typed);
    EXPECT_TRUE(listed.typed && found.commands[5].typed && !found.commands[5].listing);
    const Shown& quoted = found.commands[6];
    EXPECT_EQ(quoted.args, (std::vector<std::string>{"/range", "15625-16200, 49.50", "a b", "c d", "320x240"}));
    EXPECT_TRUE(quoted.out == Goes::terminal && quoted.err == Goes::terminal && quoted.problem.empty());
    EXPECT_EQ(found.commands[7].args, (std::vector<std::string>{"/pal", "768x576"}));
    EXPECT_EQ(found.commands[7].out, Goes::file);
    EXPECT_STREQ(why_not_run(found.commands[2]), cannot_run[1].why);
    EXPECT_EQ(why_not_run(found.commands[0]), nullptr);
}

// Where a shell sends the two streams: the pipe first, then each
// redirection from left to right.
TEST(ReadmeCommands, WhereTheOutputGoes)
{
    const Goes terminal = Goes::terminal, file = Goes::file, pipe = Goes::pipe;
    const struct {
        const char* line;
        Goes out, err;
    } table[] = {
        {"tunevid /vga", terminal, terminal},          {"tunevid /vga > f", file, terminal},
        {"tunevid /vga 2> f", terminal, file},         {"tunevid /vga >f 2>&1", file, file},
        {"tunevid /vga 2>&1 > f", file, terminal},     {"tunevid /vga | sh", pipe, terminal},
        {"tunevid /vga 2>&1 | sh", pipe, pipe},        {"tunevid /vga >> f 1>&2", terminal, terminal},
        {"tunevid /vga 2>/dev/null >x && sh x", file, file},
    };
    for (const auto& t : table) {
        const Found found = shown_commands(std::string("```\n") + t.line + "\n```\n");
        ASSERT_EQ(found.commands.size(), 1u) << t.line;
        EXPECT_EQ(found.commands[0].out, t.out) << t.line;
        EXPECT_EQ(found.commands[0].err, t.err) << t.line;
        EXPECT_EQ(found.commands[0].args, std::vector<std::string>{"/vga"}) << t.line;
    }
}

TEST(ReadmeCommands, WhatAShellWouldNotRunAsShown)
{
    const Found found = shown_commands(
        "`tunevid /pal \"768x576` `tunevid $SIZE` `tunevid /vga *` `tunevid /vga 3>x` `tunevid /vga >&3` "
        "`tunevid /vga >`\n");
    ASSERT_EQ(found.commands.size(), 6u);
    for (const Shown& s : found.commands)
        EXPECT_NE(s.problem, "") << s.text;
}

}  // namespace
