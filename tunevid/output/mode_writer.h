// The output object of a run: names every line, prints each name at most
// once, numbers the lines it prints, and states them in the run's syntax
// (a doublescan line with its lines drawn twice where the syntax's reader
// has no flag for it), or collects them for a syntax that writes all of
// them at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "output/edid_block.h"
#include "output/line_syntax.h"
#include "output/mode_line.h"

class ModeWriter {
public:
    // Lines go to out; the lines that name what was left out go to err, each
    // after out is flushed, so that a terminal shows them where they belong.
    // With an output named (one the syntax can write for), the lines are the
    // steps of the syntax's script for it.
    ModeWriter(std::ostream& out, std::ostream& err, const LineSyntax& syntax, OutputMonitor output = {})
        : out_(&out), err_(&err), syntax_(&syntax), output_(std::move(output)),
          script_(output_.output.empty() ? nullptr : syntax.output_script)
    {
    }

    // Nothing is written when the line's name was written before in this run.
    void write(WriterKind kind, const std::string& prefix, const ScanLine& line, const std::string& suffix = {});
    // A line named already (name_line on another line of the same mode).
    void write_named(ModeLine line);

    // One line on err for something the run leaves out; a failure ends the
    // run with status 1, a note does not.
    void fail(const std::string& message);
    void note(const std::string& message);
    // A note on the whole run, given once however many lines it concerns.
    void note_once(const std::string& message);

    // After the last line: a collecting syntax writes its output now. The
    // error line when it has nothing it can write.
    std::optional<std::string> finish(const EdidMonitor& monitor);

    bool failed() const { return failed_; }
    // The lines a collecting syntax holds, in the order written.
    const std::vector<ModeLine>& collected() const { return collected_; }
    const LineSyntax& syntax() const { return *syntax_; }
    std::ostream& out() const { return *out_; }

private:
    // A line the syntax cannot state, named with why.
    void leave_out(const std::string& name, const std::string& why);

    std::ostream* out_;
    std::ostream* err_;
    const LineSyntax* syntax_;
    OutputMonitor output_;
    const OutputScript* script_;
    std::vector<ModeLine> script_lines_;  // the lines a script wrote
    std::int32_t count_ = 0;
    std::set<std::string> names_;
    std::set<std::string> noted_;
    std::vector<ModeLine> collected_;
    std::size_t refused_ = 0;
    bool failed_ = false;
};
