// Naming, the duplicate check and numbering, then the syntax's own line.
#include "output/mode_writer.h"

#include <utility>

#include "timing/lines_drawn_twice.h"

void ModeWriter::write(WriterKind kind, const std::string& prefix, const ScanLine& line, const std::string& suffix)
{
    write_named(name_line(kind, prefix, line, suffix));
}

void ModeWriter::write_named(ModeLine named)
{
    if (!names_.insert(named.name).second)
        return;
    // The name says the picture must be drawn with its lines doubled; it
    // is checked as every name is.
    std::optional<std::string> drawn_twice;
    if (named.doublescan && syntax_->doublescan_drawn_twice) {
        const auto progressive = lines_drawn_twice(named);
        if (!progressive) {
            leave_out(named.name, "twice its lines are past what 32 bits count");
            return;
        }
        drawn_twice = named.name + ": written as " + std::to_string(progressive->timing.h_display) + "x" +
                      std::to_string(progressive->timing.v_display) + ", each line drawn twice";
        static_cast<ScanLine&>(named) = *progressive;
        named.name += "_x2";
        if (!names_.insert(named.name).second)
            return;
    }
    if (syntax_->refuse)
        if (const auto why = syntax_->refuse(named)) {
            leave_out(named.name, *why);
            return;
        }
    if (drawn_twice)
        note(*drawn_twice);
    if (script_) {
        if (script_lines_.empty())
            script_->start(*out_, output_);
        script_->line(*out_, named);
        script_lines_.push_back(std::move(named));
        return;
    }
    if (!syntax_->write) {
        collected_.push_back(std::move(named));
        return;
    }
    // The numbers of the printed lines have no gaps: a repeated name takes none.
    ++count_;
    syntax_->write(*out_, named, count_);
}

void ModeWriter::leave_out(const std::string& name, const std::string& why)
{
    ++refused_;
    const std::string message = std::string(syntax_->left_out_lead) + ": " + name + ": " + why;
    syntax_->left_out_fails ? fail(message) : note(message);
}

void ModeWriter::note(const std::string& message)
{
    out_->flush();
    *err_ << message << '\n' << std::flush;
}

void ModeWriter::note_once(const std::string& message)
{
    if (noted_.insert(message).second)
        note(message);
}

void ModeWriter::fail(const std::string& message)
{
    failed_ = true;
    note(message);
}

std::optional<std::string> ModeWriter::finish(const EdidMonitor& monitor)
{
    if (!script_lines_.empty())
        script_->end(*out_, output_, script_lines_);
    if (!syntax_->end)
        return std::nullopt;
    const SyntaxEnd end = syntax_->end(*out_, collected_, refused_, monitor);
    for (const std::string& line : end.left_out)
        note(std::string(syntax_->left_out_lead) + ": " + line);
    return end.error;
}
