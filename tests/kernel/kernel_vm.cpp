#include "kernel_vm.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "support/child_process.h"
#include "support/file_bytes.h"

namespace kernel_consumer {

namespace {

namespace fs = std::filesystem;

// The console lines the init script prints all begin with it.
const std::string marker = "@@tunevid ";

// Long enough for TCG on a loaded 2-core machine; a run takes seconds.
constexpr std::chrono::seconds qemu_deadline{300};

// The transport and the GPU driver; their dependencies come from modules.dep.
const std::vector<std::string> needed_modules = {"virtio_pci", "virtio_gpu"};

// For each EDID in turn: make it the EDID firmware, re-bind virtio-gpu (it
// reads its connector's EDID only when it binds), wait for the parse and
// print the trace of it. drm_mode_detailed(), which turns a detailed timing
// into a mode, is inlined into do_detailed_mode() in Debian's 6.1 (it is
// not in /proc/kallsyms); the mode it makes is read where it ends, at its
// call of drm_mode_set_name(), inside a do_detailed_mode() call: after the
// interlace and sync handling, before the CEA clock snap that may move the
// clock up to 5 kHz. A parse is one drm_add_edid_modes() call; the last
// eight bytes of the block it gets tell whether it is the EDID given (the
// driver falls back on the device's own when the kernel refuses a file).
// struct drm_display_mode in 6.1 begins: int clock (kHz); u16 hdisplay,
// hsync_start, hsync_end, htotal, hskew, vdisplay, vsync_start, vsync_end,
// vtotal, vscan; u32 flags. The script goes on from init_script_start.
const char* const init_script = R"(mount -t tracefs tracefs /sys/kernel/tracing
t=/sys/kernel/tracing
for p in 'p:tunevid/edid drm_add_edid_modes tail=+120($arg2):x64' 'r:tunevid/edid_done drm_add_edid_modes' \
    'p:tunevid/dtd do_detailed_mode' 'r:tunevid/dtd_done do_detailed_mode' \
    'p:tunevid/mode drm_mode_set_name clock=+0($arg1):s32 hdisplay=+4($arg1):u16 hsync_start=+6($arg1):u16 hsync_end=+8($arg1):u16 htotal=+10($arg1):u16 vdisplay=+14($arg1):u16 vsync_start=+16($arg1):u16 vsync_end=+18($arg1):u16 vtotal=+20($arg1):u16 flags=+24($arg1):x32'; do
  echo "$p" >> $t/kprobe_events || fail "cannot probe: $p"
done
echo 1 > $t/events/tunevid/enable
driver=/sys/bus/virtio/drivers/virtio_gpu
device=$(ls $driver | grep '^virtio[0-9]')
[ -n "$device" ] || fail "virtio-gpu has no device"
i=0
while [ $i -lt @COUNT@ ]; do
  echo edid/tunevid-$i.bin > /sys/module/drm/parameters/edid_firmware
  echo > $t/trace
  dmesg -c > /dev/null
  echo $device > $driver/unbind
  echo $device > $driver/bind || fail "cannot bind virtio-gpu again"
  n=0
  until grep -q ' edid_done:' $t/trace || [ $n -ge 1000 ]; do
    usleep 10000
    n=$((n + 1))
  done
  grep -v '^#' $t/trace | sed "s/^/@@tunevid $i /"
  dmesg | grep -i edid | sed "s/^/@@tunevid $i log: /"
  i=$((i + 1))
done
say done
poweroff -f
)";

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

std::string edid_name(std::size_t index)
{
    return "tunevid-" + std::to_string(index) + ".bin";
}

// The EDIDs and the init script, on top of the base.
std::string build_initramfs(Initramfs& archive, const VmBase& base, const std::vector<std::string>& edids)
{
    for (const char* d : {"lib/firmware", "lib/firmware/edid"})
        archive.directory(d);
    for (std::size_t i = 0; i < edids.size(); ++i)
        archive.file("lib/firmware/edid/" + edid_name(i), edids[i]);
    const std::string script = init_script_start(base) + replaced(init_script, "@COUNT@", std::to_string(edids.size()));
    archive.file("init", script, 0755);
    return archive.finish();
}

// One line of the trace: its event name and NAME=VALUE fields.
struct TraceLine {
    std::string event;
    std::map<std::string, std::string> fields;
};

TraceLine read_trace_line(const std::string& line)
{
    static const std::set<std::string> events = {"edid:", "edid_done:", "dtd:", "dtd_done:", "mode:"};
    TraceLine t;
    std::istringstream words(line);
    for (std::string w; words >> w;) {
        if (t.event.empty() && events.count(w)) {
            t.event = w.substr(0, w.size() - 1);
        } else if (const std::size_t eq = w.find('='); !t.event.empty() && eq != std::string::npos) {
            t.fields[w.substr(0, eq)] = w.substr(eq + 1);
        }
    }
    return t;
}

std::optional<ParsedMode> read_mode(const std::map<std::string, std::string>& fields)
{
    static const char* const h_names[] = {"hdisplay", "hsync_start", "hsync_end", "htotal"};
    static const char* const v_names[] = {"vdisplay", "vsync_start", "vsync_end", "vtotal"};
    try {
        ParsedMode m;
        m.clock_khz = std::stoi(fields.at("clock"));
        for (int i = 0; i < 4; ++i) {
            m.h[i] = std::stoll(fields.at(h_names[i]));
            m.v[i] = std::stoll(fields.at(v_names[i]));
        }
        m.flags = static_cast<unsigned>(std::stoul(fields.at("flags"), nullptr, 16));
        return m;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// What any detailed mode of the kernel's satisfies; a mode that does not
// was read from the wrong offsets.
bool plausible(const ParsedMode& m)
{
    const auto ordered = [](const std::array<long long, 4>& a) {
        return 0 < a[0] && a[0] <= a[1] && a[1] <= a[2] && a[2] <= a[3];
    };
    const unsigned h = m.flags & (phsync | nhsync), v = m.flags & (pvsync | nvsync);
    return m.clock_khz > 0 && ordered(m.h) && ordered(m.v) && (h == phsync || h == nhsync) &&
           (v == pvsync || v == nvsync);
}

// The modes of the first whole parse of one EDID in its trace: those made
// inside a do_detailed_mode() call, in order.
struct ParseReader {
    std::string tail;  // the EDID's bytes 120 to 127 as the trace prints them
    std::vector<ParsedMode> modes;
    std::optional<ParsedMode> in_descriptor;
    bool started = false, inside_descriptor = false, complete = false;
    std::string problem, other_edid;

    void take(const std::string& line)
    {
        if (complete)
            return;
        const TraceLine t = read_trace_line(line);
        if (t.event == "edid") {
            modes.clear();
            const auto found = t.fields.find("tail");
            started = found != t.fields.end() && found->second == tail;
            if (!started)
                other_edid = "the kernel parsed another EDID (bytes 120 to 127: " +
                             (found == t.fields.end() ? "?" : found->second) + ", not " + tail +
                             "): it did not take this one\n";
        }
        if (!started)
            return;
        if (t.event == "dtd") {
            inside_descriptor = true;
            in_descriptor.reset();
        } else if (t.event == "mode" && inside_descriptor) {
            in_descriptor = read_mode(t.fields);
            if (!in_descriptor)
                problem += "unreadable trace line: " + line + "\n";
            else if (!plausible(*in_descriptor))
                problem += "a mode that no EDID gives (is struct drm_display_mode laid out as assumed?): " + line +
                           "\n";
        } else if (t.event == "dtd_done") {
            if (in_descriptor)
                modes.push_back(*in_descriptor);
            inside_descriptor = false;
            in_descriptor.reset();
        } else if (t.event == "edid_done") {
            complete = true;
        }
    }
};

// How the trace prints a u64 fetched with x64: 0x and lower-case hex digits.
std::string tail_as_traced(const std::string& edid)
{
    char text[19];
    std::snprintf(text, sizeof text, "0x%llx",
                  static_cast<unsigned long long>(edid.size() >= 128 ? little_endian(edid, 120, 8) : 0));
    return text;
}

void read_console(const std::string& console, const std::vector<std::string>& edids, EdidReading& reading)
{
    const std::size_t count = edids.size();
    std::vector<ParseReader> readers(count);
    for (std::size_t i = 0; i < count; ++i)
        readers[i].tail = tail_as_traced(edids[i]);
    bool done = false;
    std::istringstream lines(console);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, marker.size(), marker) != 0)
            continue;
        const std::string rest = line.substr(marker.size());
        if (rest == "done") {
            done = true;
            continue;
        }
        if (rest.compare(0, 6, "error:") == 0) {
            reading.problem += "the init script says: " + rest + "\n";
            continue;
        }
        std::size_t used = 0;
        std::size_t index = count;
        try {
            index = std::stoul(rest, &used);
        } catch (const std::exception&) {
        }
        if (index < count && rest.compare(used, 6, " log: ") != 0)
            readers[index].take(rest.substr(used));
    }
    reading.answers.assign(count, {});
    for (std::size_t i = 0; i < count; ++i) {
        reading.problem += readers[i].problem;
        if (readers[i].complete)
            reading.answers[i].modes = readers[i].modes;
        else
            reading.answers[i].why_none = readers[i].other_edid;
    }
    if (!done)
        reading.problem += "the init script did not get to its end\n";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ParsedMode& m)
{
    out << m.clock_khz << " kHz";
    for (int x : m.h)
        out << ' ' << x;
    for (int x : m.v)
        out << ' ' << x;
    out << (m.flags & phsync ? " +hsync" : "") << (m.flags & nhsync ? " -hsync" : "")
        << (m.flags & pvsync ? " +vsync" : "") << (m.flags & nvsync ? " -vsync" : "")
        << (m.flags & interlace ? " interlace" : "") << (m.flags & dblscan ? " doublescan" : "");
    if (m.flags & ~timing_flags)
        out << " (flags 0x" << std::hex << m.flags << std::dec << ")";
    return out;
}

EdidReading read_edids(const KernelFiles& files, const std::vector<std::string>& edids,
                       const std::filesystem::path& directory)
{
    EdidReading reading;
    Initramfs archive;
    const VmBase base = base_initramfs(files, needed_modules, archive);
    reading.skip = base.skip;
    if (!reading.skip.empty())
        return reading;

    const fs::path initramfs = directory / "initramfs.cpio";
    test_support::write_bytes(initramfs, build_initramfs(archive, base, edids));
    // TCG: KVM in a nested VM can hang with nothing on the console after
    // the kernel's setup code, and a boot takes only seconds without it.
    const std::vector<std::string> argv = {files.qemu.string(), "-accel", "tcg", "-m", "256", "-nodefaults",
                                           "-no-reboot", "-display", "none", "-serial", "stdio",
                                           "-device", "virtio-vga,edid=on", "-kernel", files.image.string(),
                                           "-initrd", initramfs.string(), "-append",
                                           "console=ttyS0 panic=-1"};
    test_support::ChildOptions options;
    options.timeout = qemu_deadline;
    const test_support::ChildResult qemu = test_support::run_child(argv, options);
    reading.console = qemu.out;
    reading.qemu_err = qemu.err;
    test_support::write_bytes(directory / "console.txt", qemu.out);
    // The kernel prints from its first moments: a console left empty means
    // QEMU did not get that far.
    if (qemu.status == -1 || (!qemu.timed_out && qemu.status != 0 && qemu.out.empty())) {
        reading.skip = "QEMU could not start: " + test_support::describe(argv, qemu);
        return reading;
    }
    if (qemu.timed_out)
        reading.problem += "QEMU did not end within " + std::to_string(qemu_deadline.count()) + " s\n";
    else if (qemu.status != 0)
        reading.problem += "QEMU ended with status " + std::to_string(qemu.status) + ": " + qemu.err + "\n";
    read_console(qemu.out, edids, reading);
    return reading;
}

std::string console_for(const std::string& console, std::size_t index)
{
    std::string kept;
    const std::string own = marker + std::to_string(index) + " ";
    std::istringstream lines(console);
    for (std::string line; std::getline(lines, line);) {
        const bool other_answer = line.compare(0, marker.size(), marker) == 0 && line.size() > marker.size() &&
                                  std::isdigit(static_cast<unsigned char>(line[marker.size()])) &&
                                  line.compare(0, own.size(), own) != 0;
        if (!other_answer)
            kept += line + "\n";
    }
    return kept;
}

}  // namespace kernel_consumer
