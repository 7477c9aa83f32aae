// The held pieces of both streams, in one list.
#include "cli/held_output.h"

std::string& HeldOutput::Buffer::last()
{
    if (pieces_->empty() || pieces_->back().to_err != to_err_)
        pieces_->push_back({to_err_, {}});
    return pieces_->back().text;
}

std::streamsize HeldOutput::Buffer::xsputn(const char* s, std::streamsize n)
{
    last().append(s, static_cast<std::size_t>(n));
    return n;
}

HeldOutput::Buffer::int_type HeldOutput::Buffer::overflow(int_type c)
{
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        last().push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

void HeldOutput::release(std::ostream& out, std::ostream& err) const
{
    for (const Piece& piece : pieces_) {
        if (piece.to_err) {
            // Output that does not arrive ends the run with the one line
            // that says so.
            if (!out.flush())
                return;
            err << piece.text << std::flush;
        } else {
            out << piece.text;
        }
    }
}
