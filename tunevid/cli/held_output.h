// Output held back until a run knows it succeeds: a game list is read as
// its modes are written, and a list found cut short at its end must leave
// nothing on standard output.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

class HeldOutput {
public:
    HeldOutput() = default;
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;

    // Stand-ins for standard output and error.
    std::ostream& out() { return out_; }
    std::ostream& err() { return err_; }

    // What was held, in the order it came: out is flushed wherever err takes
    // over, as the writer does, so a terminal shows each line in its place.
    // Nothing more goes to err once out has failed.
    void release(std::ostream& out, std::ostream& err) const;

private:
    struct Piece {
        bool to_err;
        std::string text;
    };

    // Appends to the pieces; a new piece where the other stream wrote last.
    class Buffer : public std::streambuf {
    public:
        Buffer(std::vector<Piece>& pieces, bool to_err) : pieces_(&pieces), to_err_(to_err) {}

    protected:
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int_type overflow(int_type c) override;

    private:
        std::string& last();
        std::vector<Piece>* pieces_;
        bool to_err_;
    };

    std::vector<Piece> pieces_;
    Buffer out_buffer_{pieces_, false};
    Buffer err_buffer_{pieces_, true};
    std::ostream out_{&out_buffer_};
    std::ostream err_{&err_buffer_};
};
