// Naming, the duplicate check and numbering, then the syntax's own line.
#include "output/mode_writer.h"

#include <utility>

// A line passes through fixed stages: its name is claimed, the syntax may refuse it, and what
// remains goes to the output script, the collected list or the syntax's writer. finish() comes
// after the last line, because it closes the script and hands over the collected lines with the
// refusal count.
void ModeWriter::write(WriterKind kind, const std::string& prefix, const ScanLine& line, const std::string& suffix)
{
    write_named(name_line(kind, prefix, line, suffix));
}

void ModeWriter::write_named(ModeLine named)
{
    // Claimed before the refusal check, so a repeat of a refused line is neither reported nor
    // counted again.
    if (!names_.insert(named.name).second)
        return;
    if (syntax_->refuse)
        if (const auto why = syntax_->refuse(named)) {
            ++refused_;
            const std::string message = std::string(syntax_->left_out_lead) + ": " + named.name + ": " + *why;
            syntax_->left_out_fails ? fail(message) : note(message);
            return;
        }
    if (script_) {
        // The head waits for the first accepted line; if all are refused, neither head nor end is
        // written.
        if (!first_) {
            script_->start(*out_, output_);
            first_ = named;
        }
        script_->line(*out_, named);
        return;
    }
    if (!syntax_->write) {
        collected_.push_back(std::move(named));
        return;
    }
    // The numbers of the printed lines have no gaps: a repeated name takes none.
    if (syntax_->numbered)
        ++count_;
    // Without numbering, count_ stays 0 and is passed as such.
    syntax_->write(*out_, named, count_);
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
    if (first_)
        script_->end(*out_, output_, *first_);
    if (!syntax_->end)
        return std::nullopt;
    const SyntaxEnd end = syntax_->end(*out_, collected_, refused_, monitor);
    for (const std::string& line : end.left_out)
        note(std::string(syntax_->left_out_lead) + ": " + line);
    return end.error;
}
