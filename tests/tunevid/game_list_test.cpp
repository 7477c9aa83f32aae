// A MAME machine list read as a stream: what the reader hands over machine
// by machine, a list cut short anywhere (nothing but the error line), and a
// game list's notes kept in their place among its modes.
#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/tunevid_main.h"
#include "games/machine_list.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

// A list in MAME's form, its DTD (defaulting runnable, isdevice,
// ismechanical) and machines of every kind the reader tells apart; the
// consumer tests read it too.
const std::string list = test_support::read_bytes(std::string(SOURCE_DIR) + "/tests/tunevid/games/machines.xml");

// The list in a file, read by name or as standard input.
struct ListFile {
    test_support::TempDir dir;
    std::filesystem::path path;

    explicit ListFile(const std::string& bytes) : path(dir / "list.xml") { test_support::write_bytes(path, bytes); }
};

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// args with "LIST" standing for the list's path, or "-" with the list on
// standard input.
Outcome run(std::vector<std::string> args, const std::string& bytes)
{
    const ListFile file(bytes);
    for (std::string& arg : args)
        if (arg == "LIST")
            arg = file.path.string();
    args.insert(args.begin(), "tunevid");
    const int in = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    std::ostringstream out, err;
    const int status = tunevid_main(args, out, err, false, nullptr, in);
    close(in);
    return {status, out.str(), err.str()};
}

TEST(MachineList, HandsOverTheMachinesThatRunWithTheirFirstRasterScreen)
{
    const ListFile file(list);
    std::vector<ListedMachine> machines;
    const auto error = read_machine_list(file.path.string(), -1,
                                         [&](const ListedMachine& m) { machines.push_back(m); });
    ASSERT_FALSE(error) << error->reason;
    std::vector<std::string> names;
    for (const ListedMachine& m : machines)
        names.push_back(m.name);
    EXPECT_THAT(names, testing::ElementsAre("pacman", "100lions", "fnf", "netmerc", "punchout", "sf2"));

    const ListedMachine& pacman = machines[0];
    EXPECT_EQ(pacman.raster_screens, 1u);
    EXPECT_EQ(pacman.line, 15u);
    EXPECT_EQ(pacman.screen.width, 288u);
    EXPECT_EQ(pacman.screen.height, 224u);
    EXPECT_DOUBLE_EQ(pacman.screen.refresh, 60.606061);
    EXPECT_EQ(pacman.screen.rotate, 90u);
    // The LCD beside it is no raster screen.
    EXPECT_EQ(machines[3].raster_screens, 1u);
    EXPECT_EQ(machines[3].screen.height, 384u);
    // Of two screens the first is given.
    EXPECT_EQ(machines[4].raster_screens, 2u);
    EXPECT_EQ(machines[4].screen.height, 224u);
    // A display of a device inside the machine is not the machine's.
    EXPECT_EQ(machines[5].raster_screens, 1u);
    EXPECT_EQ(machines[5].screen.width, 384u);
}

TEST(MachineList, ValuesThatAreNoNumbersAreZero)
{
    const std::pair<std::string, RasterScreen> table[] = {
        {R"(width="320" height="240" refresh="60" rotate="270")", {320, 240, 60, 270}},
        {R"(height="240" refresh="60")", {0, 240, 60, 0}},
        {R"(width="320.5" height="-240" refresh="sixty")", {0, 0, 0, 0}},
        {R"(width="2147483648" height="2147483647" refresh="0")", {0, 2147483647, 0, 0}},
        {R"(width=" 320" height="240 " refresh="-60" rotate="x")", {0, 0, 0, 0}},
        {R"(width="0x140" height="1e3" refresh="1e999")", {0, 0, 0, 0}},
        {R"(width="320" height="240" refresh="5.9185606e1")", {320, 240, 59.185606, 0}},
    };
    for (const auto& [attributes, expected] : table) {
        const ListFile file("<mame><machine name=\"m\"><display type=\"raster\" " + attributes + "/></machine></mame>");
        RasterScreen screen;
        const auto error = read_machine_list(file.path.string(), -1, [&](const ListedMachine& m) { screen = m.screen; });
        ASSERT_FALSE(error) << error->reason;
        EXPECT_EQ(screen.width, expected.width) << attributes;
        EXPECT_EQ(screen.height, expected.height) << attributes;
        EXPECT_DOUBLE_EQ(screen.refresh, expected.refresh) << attributes;
        EXPECT_EQ(screen.rotate, expected.rotate) << attributes;
    }
}

// The last line of text: the one its last byte is on.
std::string last_line(const std::string& text)
{
    const auto newlines = std::count(text.begin(), text.end(), '\n');
    return std::to_string(!text.empty() && text.back() == '\n' ? newlines : newlines + 1);
}

// Wherever a list ends early, the machines read before it are solved but
// none is printed: the one line names the list and the last line read.
TEST(GameList, CutShortAnywhereLeavesOnlyTheError)
{
    const std::pair<std::string, std::string> cuts[] = {
        {"<?xml vers", "it ends before its first element"},
        {"<!ATTLIST machine isdevice", "it ends before its first element"},
        {"<mame build=", "it ends before its first element"},
        {"<mame build=\"0.251 (unknown)\">", "it ends before </mame>: cut short"},
        {"<machine name=\"fnf\">", "it ends before </mame>: cut short"},
        {"width=\"496\" height=\"38", "it ends before </mame>: cut short"},
        {"</machine>\n\t<machine name=\"z80\"", "it ends before </mame>: cut short"},
        {"Two Minute Drill</description>\n", "it ends before </mame>: cut short"},
        {"</mame", "it ends before </mame>: cut short"},
    };
    for (const auto& [cut_after, why] : cuts) {
        const std::size_t at = list.find(cut_after);
        ASSERT_NE(at, std::string::npos) << cut_after;
        const std::string cut = list.substr(0, at + cut_after.size());
        for (const bool named : {false, true}) {
            const Outcome r = run({"/arcade_15", "/games", named ? "LIST" : "-", "/modeline"}, cut);
            const std::string list_name = named ? "list.xml" : "standard input";
            EXPECT_EQ(r.status, 1) << cut_after;
            EXPECT_EQ(r.out, "") << cut_after;
            EXPECT_THAT(r.err, testing::MatchesRegex("Invalid game list (.*/)?" + list_name + ": line " + last_line(cut) +
                                                     ": " + why + "\n"))
                << cut_after;
        }
    }
    // The whole list is read to its end.
    const Outcome whole = run({"/arcade_15", "/games", "-", "/modeline"}, list);
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_THAT(whole.err, testing::EndsWith("\n5 games: 3 modes, 2 not shown, 1 machine without one raster screen\n"));
}

TEST(GameList, WhatCannotBeReadIsNamedWithTheSystemsReason)
{
    test_support::TempDir dir;
    const Outcome directory = run({"/arcade_15", "/games", dir.path().string()}, "");
    EXPECT_EQ(directory.status, 1);
    EXPECT_EQ(directory.out, "");
    EXPECT_EQ(directory.err, "Game list " + dir.path().string() + " not read: Is a directory\n");

    // Without a standard input (the browser page's and the fuzzer's run).
    std::ostringstream out, err;
    EXPECT_EQ(tunevid_main({"tunevid", "/arcade_15", "/games", "-"}, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "Game list standard input not read: Bad file descriptor\n");
}

// Held until the list has been read, the output still comes in the order
// it was written: a terminal showing both streams shows each note after
// the modes before it.
TEST(GameList, NotesKeepTheirPlaceAmongTheModes)
{
    const ListFile file(list);
    const int in = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    std::ostringstream both;
    EXPECT_EQ(tunevid_main({"tunevid", "/arcade_15", "/games", "-", "/modeline"}, both, both, false, nullptr, in), 0);
    close(in);
    EXPECT_THAT(both.str(), testing::MatchesRegex("Modeline \"pacman\" [^\n]*\n"
                                                  "Modeline \"100lions\" [^\n]*\n"
                                                  "Not shown: fnf: [^\n]*\n"
                                                  "Not shown: netmerc: [^\n]*\n"
                                                  "Modeline \"sf2\" [^\n]*\n"
                                                  "5 games: [^\n]*\n"));
}

}  // namespace
