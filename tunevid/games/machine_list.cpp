// The list through expat, a piece at a time: the machine element being read
// is the only state, and each one is handed over as it ends.
#include "games/machine_list.h"

#include <expat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// Large enough that the reads cost nothing beside the parse, small enough
// to stay in the cache.
constexpr int PIECE = 256 * 1024;

// The depth of each element the reader looks at: <mame>, its machines, and
// their displays.
enum Depth : int { ROOT = 1, MACHINE = 2, DISPLAY = 3 };

struct ListReader {
    XML_Parser parser = nullptr;
    const MachineHandler* on_machine = nullptr;
    int depth = 0;
    bool in_machine = false;  // a machine that runs on its own is being read
    ListedMachine machine;
    bool raster_seen = false;  // some machine so far has a raster screen
    std::optional<std::string> stopped;  // why a handler stopped the parse
    std::uint64_t bytes = 0;  // read so far
    bool ends_in_newline = false;  // the last byte read is one
};

std::string_view attribute(const XML_Char** atts, std::string_view name)
{
    for (; *atts; atts += 2)
        if (name == atts[0])
            return atts[1];
    return {};
}

// A whole positive number that a signed 32-bit value holds; 0 for anything else.
std::uint32_t whole(std::string_view text)
{
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > 0x7fffffffu)
        return 0;
    return value;
}

// A positive finite number; 0 for anything else.
double rate(std::string_view text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0)
        return 0;
    return value;
}

void start_machine(ListReader& r, const XML_Char** atts)
{
    // The list writes these three for every machine, defaulted by its DTD.
    r.in_machine = attribute(atts, "runnable") != "no" && attribute(atts, "isdevice") != "yes" &&
                   attribute(atts, "ismechanical") != "yes";
    if (!r.in_machine)
        return;
    r.machine.name = attribute(atts, "name");
    r.machine.line = XML_GetCurrentLineNumber(r.parser);
    r.machine.raster_screens = 0;
    r.machine.screen = RasterScreen{};
}

void add_display(ListReader& r, const XML_Char** atts)
{
    if (attribute(atts, "type") != "raster")
        return;
    if (r.machine.raster_screens++ > 0)
        return;
    r.machine.screen = RasterScreen{
        .width = whole(attribute(atts, "width")),
        .height = whole(attribute(atts, "height")),
        .refresh = rate(attribute(atts, "refresh")),
        .rotate = whole(attribute(atts, "rotate")),
    };
}

void XMLCALL element_start(void* data, const XML_Char* name, const XML_Char** atts)
{
    ListReader& r = *static_cast<ListReader*>(data);
    ++r.depth;
    if (r.depth == ROOT && std::strcmp(name, "mame") != 0) {
        r.stopped = "its root element is <" + std::string(name) + ">, not <mame>";
        XML_StopParser(r.parser, XML_FALSE);
    } else if (r.depth == MACHINE && std::strcmp(name, "machine") == 0) {
        start_machine(r, atts);
    } else if (r.depth == DISPLAY && r.in_machine && std::strcmp(name, "display") == 0) {
        add_display(r, atts);
    }
}

void XMLCALL element_end(void* data, const XML_Char*)
{
    ListReader& r = *static_cast<ListReader*>(data);
    if (r.depth-- == MACHINE && r.in_machine) {
        r.in_machine = false;
        r.raster_seen = r.raster_seen || r.machine.raster_screens > 0;
        (*r.on_machine)(r.machine);
    }
}

// What expat says when the bytes end before the document does.
bool ended_early(XML_Error code)
{
    return code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN || code == XML_ERROR_PARTIAL_CHAR ||
           code == XML_ERROR_UNCLOSED_CDATA_SECTION;
}

// The line where reading stopped: at the end of a list whose last line is
// whole, that line rather than the empty one after it.
std::uint64_t line(const ListReader& r)
{
    const std::uint64_t at = XML_GetCurrentLineNumber(r.parser);
    const XML_Index byte = XML_GetCurrentByteIndex(r.parser);
    const bool at_end = byte >= 0 && static_cast<std::uint64_t>(byte) == r.bytes;
    return at_end && r.ends_in_newline && at > 1 ? at - 1 : at;
}

MachineListError invalid(const ListReader& r, std::string reason)
{
    return {MachineListError::Kind::invalid, line(r), std::move(reason)};
}

// Why the parse of the piece ending the list (or of any other) failed.
MachineListError parse_error(const ListReader& r, bool final)
{
    const XML_Error code = XML_GetErrorCode(r.parser);
    if (code == XML_ERROR_ABORTED && r.stopped)
        return invalid(r, *r.stopped);
    if (final && r.bytes == 0)
        return invalid(r, "it is empty");
    if (final && ended_early(code))
        return invalid(r, r.depth > 0 ? "it ends before </mame>: cut short" : "it ends before its first element");
    return invalid(r, XML_ErrorString(code));
}

struct ParserFree {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

struct FileClose {
    void operator()(const int* fd) const { close(*fd); }
};

std::optional<MachineListError> read_list(int fd, const MachineHandler& on_machine)
{
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser)
        return MachineListError{MachineListError::Kind::not_read, 0, std::strerror(ENOMEM)};
    ListReader r;
    r.parser = parser.get();
    r.on_machine = &on_machine;
    XML_SetUserData(r.parser, &r);
    XML_SetElementHandler(r.parser, element_start, element_end);
    for (bool final = false; !final;) {
        auto* piece = static_cast<char*>(XML_GetBuffer(r.parser, PIECE));
        if (!piece)
            return MachineListError{MachineListError::Kind::not_read, line(r), std::strerror(ENOMEM)};
        ssize_t n;
        do
            n = read(fd, piece, PIECE);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return MachineListError{MachineListError::Kind::not_read, r.bytes > 0 ? line(r) : 0,
                                    std::strerror(errno)};
        final = n == 0;
        if (n > 0) {
            r.bytes += static_cast<std::uint64_t>(n);
            r.ends_in_newline = piece[n - 1] == '\n';
        }
        if (XML_ParseBuffer(r.parser, static_cast<int>(n), final) != XML_STATUS_OK)
            return parse_error(r, final);
    }
    if (!r.raster_seen)
        return invalid(r, "no machine in it has a raster screen");
    return std::nullopt;
}

}  // namespace

std::optional<MachineListError> read_machine_list(const std::string& path, int standard_input,
                                                  const MachineHandler& on_machine)
{
    if (path == "-")
        return read_list(standard_input, on_machine);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return MachineListError{MachineListError::Kind::not_read, 0, std::strerror(errno)};
    const std::unique_ptr<const int, FileClose> closing(&fd);
    return read_list(fd, on_machine);
}
