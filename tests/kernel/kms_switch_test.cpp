// /switch on KMS in Debian's kernel under QEMU, one boot for every case:
// virtio-gpu, debugfs, and a client of the device of its own (kms_client
// hold) that sets a mode first and stays, so that the console never takes
// the CRTC back by itself and every ending must give that client's mode and
// framebuffer back. The CRTC's mode in /sys/kernel/debug/dri/0/state is
// held against /modeline's line of the same command line; a QEMU
// screendump of the test screen shows its border.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "../xorg/mode_entry.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "vm_image.h"

namespace kernel_consumer {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xorg_consumers::ModeEntry;

// Kernel messages share the serial console, so each line meant for the host starts with this. The
// trailing space belongs to it: what follows is the case's name at once.
const std::string marker = "@@tunevid ";
// Handed to base_initramfs for the guest. virtio_gpu is the driver behind the /dev/dri/card0 that
// kms_client opens and the debugfs state file the script reads.
const std::vector<std::string> needed_modules = {"virtio_pci", "virtio_gpu"};
// One budget for the whole boot and all its cases. A single wait in the script may last 3000 x 10
// ms = 30 s, so about ten that run out would use it up.
constexpr auto qemu_deadline = 300s;

// The cases, in the order they run. Each says "@@tunevid CASE KEY VALUE":
// the CRTC's mode line and the primary plane's framebuffer at each point
// (LABEL-mode, LABEL-fb; "after" once tunevid has ended), tunevid's status
// and its output and error lines. The script goes on from init_script_start.
const char* const init_script = R"script(export LD_LIBRARY_PATH=@LIBRARY_PATH@
mount -t devtmpfs dev /dev
mount -t debugfs debugfs /sys/kernel/debug
# What each case writes and reads.
d=/cases
state=/sys/kernel/debug/dri/0/state
# Every wait below is bounded: 3000 tries 10 ms apart.
n=0; until [ -e $state ] || [ $n -ge 3000 ]; do usleep 10000; n=$((n+1)); done
[ -e $state ] || fail "no $state"
crtc_mode() { grep -m1 'mode: "' $state | sed 's/^[[:space:]]*//'; }
plane_fb() { grep -m1 'fb=' $state | sed 's/^[[:space:]]*//'; }
report() { say "$1 $2-mode $(crtc_mode)"; say "$1 $2-fb $(plane_fb)"; }
wait_name() { n=0; until crtc_mode | grep -q "\"$1\""; do [ $n -ge 3000 ] && return; usleep 10000; n=$((n+1)); done; }
wait_other() { n=0; while [ "$(crtc_mode)" = "$1" ]; do [ $n -ge 3000 ] && return; usleep 10000; n=$((n+1)); done; }
ended() {
  say "$1 status $2"
  sed "s/^/@@tunevid $1 out /" $d/out
  sed "s/^/@@tunevid $1 err /" $d/err
  report $1 after
}
# The test screen in the background, its keys written to descriptor 3.
start() {
  name=$1; out=$2; shift 2
  rm -f $d/in; mkfifo $d/in; : > $d/out
  tunevid "$@" < $d/in > $out 2> $d/err &
  pid=$!
  exec 3> $d/in
}
finish() { wait $pid; status=$?; exec 3>&-; ended $name $status; }
key() { last=$(crtc_mode); printf "$2" >&3; wait_other "$last"; report $name $1; }

kms_client hold > $d/holder 2>&1 &
holder=$!
wait_name holder_800x600
cat $d/holder
report holder now

for c in "pal /pal 720x576" "arcade /arcade_15 320x240" "doublescan /vga 320x240"; do
  set -- $c
  tunevid $2 /switch $3 -- grep -m1 'mode: "' $state > $d/out 2> $d/err
  ended $1 $?
done

# COM2 open before the host is told: a line that reaches a closed port is lost.
exec 4< /dev/ttyS1
start screen $d/out /vga /switch 640x480
wait_name pc_31.5_640x480
report screen shown
say screen ready
read -r go <&4
exec 4<&-
say screen go-line $go
printf q >&3
finish

start keys $d/out /vga /switch 640x480
wait_name pc_31.5_640x480
report keys 0
key 1 '\033[C'
key 2 '\033[B'
key 3 '+'
printf '\n' >&3
finish

for e in q eof INT TERM HUP; do
  start end_$e $d/out /arcade_15 /switch 320x240
  wait_name arcade_15_320x240
  case $e in
    q) printf q >&3 ;;
    eof) exec 3>&- ;;
    *) kill -$e $pid ;;
  esac
  finish
done

start full /dev/full /vga /switch 640x480
wait_name pc_31.5_640x480
printf '\n' >&3
finish

tunevid /arcade_15 /switch 320x240 -- kms_client master > $d/out 2> $d/err
ended master $?

: > $d/out
tunevid /vga /switch 640x480 -- sleep 60 > $d/out 2> $d/err &
pid=$!; name=command_term
wait_name pc_31.5_640x480
kill -TERM $pid
finish

tunevid /vga /output Virtual-1 /switch 640x480 -- grep -m1 'mode: "' $state > $d/out 2> $d/err
ended output $?
tunevid /vga /output VGA-9 /switch 640x480 < /dev/null > $d/out 2> $d/err
ended output_unknown $?
tunevid /vga /switch 9000x300 < /dev/null > $d/out 2> $d/err
ended refused $?
DISPLAY=:0 tunevid /vga /switch 640x480 -- grep -m1 'mode: "' $state > $d/out 2> $d/err
ended without_x $?

start safety $d/out /vga /switch 640x480
wait_name pc_31.5_640x480
report safety shown
finish

kill $holder
say done
poweroff -f
)script";

// Replaces the first occurrence only, and `from` must be in `text`: otherwise find gives npos and
// replace throws std::out_of_range. The script has its placeholder once.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

// The libraries `programs` load, and the loader, as ldd finds them here:
// the guest gets each at the same path.
std::set<fs::path> shared_libraries(const std::vector<fs::path>& programs, std::string& why)
{
    std::set<fs::path> found;
    for (const fs::path& program : programs) {
        const test_support::ChildResult r = test_support::run_child({"ldd", program.string()}, {.timeout = 60s});
        if (r.status != 0) {
            // ldd also fails on a static program, so only dynamic ones may be passed in. The
            // caller tells failure by `why` being filled, not by the empty set.
            why = test_support::describe({"ldd", program.string()}, r);
            return {};
        }
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            // Two shapes of ldd line count: "libc.so.6 => /lib/libc.so.6 (0x...)", where the third
            // word is the path, and the loader's "/lib64/ld-linux-x86-64.so.2 (0x...)", where the
            // first is. The kernel's linux-vdso.so.1 has neither an arrow nor a leading slash and
            // is left out, as it is no file.
            std::istringstream words(line);
            std::string first, arrow, path;
            words >> first >> arrow >> path;
            if (arrow == "=>" && !path.empty() && path[0] == '/')
                found.insert(path);
            else if (!first.empty() && first[0] == '/')
                found.insert(first);
        }
    }
    return found;
}

// What the one boot left behind, filled by boot() and only read by the tests. `skip` means the VM
// could not run here and the tests are skipped; `problem` means it ran but went wrong, and then
// every test fails in SetUp.
struct Guest {
    std::string skip;
    std::string problem;
    std::string console;
    // case -> key -> values in order
    std::map<std::string, std::multimap<std::string, std::string>> cases;
    std::string screendump;  // the PPM's bytes
};

// The guest's lines by case and key.
void read_console(Guest& g)
{
    std::istringstream lines(g.console);
    for (std::string line; std::getline(lines, line);) {
        // A terminal line ends in CR LF on the serial port. With the CR left on, no value would
        // compare equal to the text a test expects.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, marker.size(), marker) != 0)
            continue;
        // "@@tunevid screen go-line go" gives the name "screen", the key "go-line" and the value
        // "go". Only the one separating space is taken off the value, so indentation in a
        // program's own output survives. "@@tunevid done" has an empty key and value.
        std::istringstream words(line.substr(marker.size()));
        std::string name, key, value;
        words >> name >> key;
        std::getline(words, value);
        if (!value.empty() && value[0] == ' ')
            value.erase(0, 1);
        // These two names are reports of trouble, not cases. The line goes whole into `problem`,
        // and is filed below like the others too.
        if (name == "error:" || name == "dmesg:")
            g.problem += line + "\n";
        // A multimap keeps equal keys in the order they were inserted, so the several "out" lines
        // of one case come back in the order they were printed.
        g.cases[name].emplace(key, value);
    }
    // The script says "done" just before it powers off. QEMU's status alone would not show an
    // early end: with panic=-1 and -no-reboot a kernel panic also ends QEMU, without a failing
    // status.
    if (!g.cases.count("done"))
        g.problem += "the init script did not get to its end\n";
}

// One HMP command on the monitor's socket; what it answered before the
// next prompt.
std::string monitor(const fs::path& socket_path, const std::string& command)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array (108 bytes on Linux), so the socket's directory needs a
    // short path: snprintf cuts a longer one to fit, terminator included.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            close(fd);
        // The failure is returned as if it were the monitor's answer, and so ends up in the "no
        // screendump" message.
        return "cannot connect to " + socket_path.string();
    }
    std::string answer;
    const auto until_prompt = [&] {
        // The search starts where this wait began. From the start of `answer`, the prompt already
        // read before the command would end the second wait at once. Searching the collected text
        // rather than the buffer also finds a prompt split over two reads. End of file or a read
        // error ends the wait.
        const std::size_t from = answer.size();
        char buffer[4096];
        for (ssize_t n; answer.find("(qemu) ", from) == std::string::npos &&
                        (n = read(fd, buffer, sizeof buffer)) > 0;)
            answer.append(buffer, std::size_t(n));
    };
    // The greeting and the first prompt have to be read off before the command is sent, so that
    // the next prompt is the one that follows the command.
    until_prompt();
    if (!command.empty()) {
        // The result is not looked at: if the command did not get through, the missing screendump
        // file tells boot().
        [[maybe_unused]] const ssize_t n = write(fd, command.data(), command.size());
        until_prompt();
    }
    close(fd);
    return answer;
}

// Opens a connection for this one line and closes it again. Failures are silent because boot()
// repeats the line until the guest reports it; QEMU's server socket takes a new client after each
// close.
void send_line(const fs::path& socket_path, const std::string& line)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        [[maybe_unused]] const ssize_t n = write(fd, line.data(), line.size());
    }
    if (fd >= 0)
        close(fd);
}

// Packs the initramfs, starts QEMU, takes the screendump while the "screen" case waits for it,
// lets the guest run to its end and sorts its console into cases. With `skip` set it returns early
// and the rest of the result means nothing.
Guest boot(const fs::path& dir)
{
    Guest g;
    const KernelFiles files{KERNEL_TEST_QEMU, KERNEL_TEST_IMAGE, KERNEL_TEST_MODULES, KERNEL_TEST_BUSYBOX};
    Initramfs archive;
    const VmBase base = base_initramfs(files, needed_modules, archive);
    g.skip = base.skip;
    if (!g.skip.empty())
        return g;
    // kms_client is static and has no libraries to ask for. libdrm is asked about as well, since
    // tunevid's own ldd output does not lead to what libdrm needs; ldd does not list the file it
    // is given, hence the insert below.
    std::set<fs::path> libraries = shared_libraries({TUNEVID_PATH, KMS_TEST_LIBDRM}, g.skip);
    if (!g.skip.empty())
        return g;
    libraries.insert(KMS_TEST_LIBDRM);  // loaded by tunevid, not linked

    // Directories the archive has, seeded with the base ones so that none is added twice.
    std::set<fs::path> made(std::begin(BASE_DIRECTORIES), std::end(BASE_DIRECTORIES));
    // Adds the missing parents of a file from the top down, because the kernel does not create
    // them when it unpacks an initramfs. For /usr/lib/a/b.so the steps are usr, usr/lib and
    // usr/lib/a; relative_path drops the leading slash, parent_path the file's name.
    const auto directories = [&](const fs::path& path) {
        fs::path at;
        for (const fs::path& part : path.parent_path().relative_path()) {
            at /= part;
            if (made.insert(at).second)
                archive.directory(at.string());
        }
    };
    // The "x" stands for a file and is dropped by parent_path: only the directory itself is made,
    // where the script puts its fifo and its output files.
    directories("/cases/x");
    archive.file("bin/tunevid", test_support::read_bytes(TUNEVID_PATH), 0755);
    archive.file("bin/kms_client", test_support::read_bytes(KMS_CLIENT_PATH), 0755);
    std::set<std::string> library_dirs;
    for (const fs::path& library : libraries) {
        directories(library);
        // The bytes are read through any symlink, so the guest gets a plain file under the very
        // path ldd gave.
        archive.file(library.relative_path().string(), test_support::read_bytes(library), 0755);
        library_dirs.insert(library.parent_path().string());
    }
    // Joined with colons for LD_LIBRARY_PATH, so that the guest's loader also looks in directories
    // outside its defaults.
    std::string path;
    for (const std::string& d : library_dirs)
        path += (path.empty() ? "" : ":") + d;
    // The kernel runs /init itself, so it must be executable. The common start comes first because
    // the script relies on helpers such as `say` and `fail` that it does not define.
    archive.file("init", init_script_start(base) + replaced(init_script, "@LIBRARY_PATH@", path), 0755);
    const fs::path initramfs = dir / "initramfs.cpio";
    test_support::write_bytes(initramfs, archive.finish());

    const fs::path control = dir / "control.sock", monitor_socket = dir / "monitor.sock";
    const fs::path shot = dir / "screen.ppm";
    // TCG, as for the EDID boot. COM2 carries the host's go-ahead to the
    // guest, the monitor socket the screendump.
    const std::vector<std::string> argv = {
        files.qemu.string(), "-accel", "tcg", "-m", "512", "-nodefaults", "-no-reboot", "-display", "none",
        "-serial", "stdio", "-serial", "unix:" + control.string() + ",server=on,wait=off",
        "-monitor", "unix:" + monitor_socket.string() + ",server=on,wait=off",
        "-device", "virtio-vga", "-kernel", files.image.string(), "-initrd", initramfs.string(),
        "-append", "console=ttyS0 panic=-1"};
    test_support::Child qemu(argv);
    if (!qemu.started()) {
        g.skip = "QEMU could not start: " + qemu.start_error();
        return g;
    }
    const auto deadline = std::chrono::steady_clock::now() + qemu_deadline;
    // What remains of the one deadline, for each wait in turn. It goes negative once the deadline
    // has passed, which the loop below checks for.
    const auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    };
    const std::string ready = marker + "screen ready";
    // The guest says this only after it has opened COM2 and the test screen's mode is up, so the
    // picture cannot be taken too early. If the line never comes, nothing is sent and the wait for
    // QEMU's end decides what went wrong.
    if (qemu.wait_until([&] { return qemu.out().find(ready) != std::string::npos; }, left())) {
        const std::string answer = monitor(monitor_socket, "screendump " + shot.string() + "\n");
        // The file decides, not the monitor's answer, which holds the greeting and prompts even on
        // success.
        if (fs::exists(shot))
            g.screendump = test_support::read_bytes(shot);
        else
            g.problem += "no screendump: the monitor said " + answer + "\n";
        // Sent again until the guest says it read it: on a loaded machine a
        // line can reach the port before the guest reads it, or be cut
        // short by the close.
        const std::string read_go = marker + "screen go-line";
        const auto guest_read_it = [&] { return qemu.out().find(read_go) != std::string::npos; };
        for (;;) {
            send_line(control, "go\n");
            // Two seconds between tries, or less near the deadline: with 700 ms left the wait is
            // 700 ms. The interval is well inside the 15 s after which tunevid gives up a screen
            // that got no key, since the guest presses q only once it has the line.
            const std::chrono::milliseconds chunk = std::min(left(), std::chrono::milliseconds(2000));
            // Three ways out: no time left, the line read, or QEMU already ended, after which
            // nobody would ever answer.
            if (chunk <= std::chrono::milliseconds(0) || qemu.wait_until(guest_read_it, chunk) || qemu.status())
                break;
        }
    }
    // The guest powers itself off, so a normal run ends here without being stopped.
    const std::optional<int> status = qemu.wait(left());
    g.console = qemu.out();
    // Written before the outcome is judged, so that the directory holds the console after a
    // timeout or a bad exit too.
    test_support::write_bytes(dir / "console.txt", g.console);
    if (!status) {
        qemu.stop(0ms);
        g.problem += "QEMU did not end within " + std::to_string(qemu_deadline.count()) + " s\n";
    } else if (*status != 0 && g.console.empty()) {
        // A failing status with nothing on the console means the guest never got going, which is a
        // matter of this machine and skips the tests. Once there is any console output, the same
        // status counts as a problem.
        g.skip = "QEMU could not start: " + qemu.err();
        return g;
    } else if (*status != 0) {
        g.problem += "QEMU ended with status " + std::to_string(*status) + ": " + qemu.err() + "\n";
    }
    // Comes last, as it needs the complete console and appends to whatever `problem` already
    // holds.
    read_console(g);
    return g;
}

// `mode: "NAME": VREFRESH CLOCK HD HSS HSE HT VD VSS VSE VT 0xTYPE 0xFLAGS`
struct CrtcMode {
    // The refresh rate and the type in the kernel's line are not kept, since a Modeline does not
    // give them to compare with.
    std::string name;
    long long clock_khz = 0;
    std::array<long long, 4> h{}, v{};
    unsigned flags = 0;
    // Compares every field, the name and all the flag bits included, so an unexpected extra flag
    // makes two modes differ.
    bool operator==(const CrtcMode&) const = default;
};
std::ostream& operator<<(std::ostream& out, const CrtcMode& m)
{
    out << '"' << m.name << "\" " << m.clock_khz << " kHz";
    for (long long x : m.h)
        out << ' ' << x;
    for (long long x : m.v)
        out << ' ' << x;
    // std::hex stays set on a stream, so it is undone for whatever is printed next.
    return out << " flags 0x" << std::hex << m.flags << std::dec;
}

std::optional<CrtcMode> read_crtc_mode(const std::string& line)
{
    // 7 is the length of `mode: "`. In `mode: "pc_31.5_640x480": 60 ...` the quote closing the
    // name is at 22, so the name is 22 - 0 - 7 = 15 characters and the numbers start at 24. If the
    // opening is not found, open + 7 wraps round to a small number; the result is not used,
    // because `open` is tested as well.
    const std::size_t open = line.find("mode: \""), close = line.find("\":", open + 7);
    if (open == std::string::npos || close == std::string::npos)
        return std::nullopt;
    CrtcMode m;
    m.name = line.substr(open + 7, close - open - 7);
    std::istringstream in(line.substr(close + 2));
    // Read only to get past them to the fields that are compared.
    long long vrefresh = 0;
    std::string type, flags;
    if (!(in >> vrefresh >> m.clock_khz >> m.h[0] >> m.h[1] >> m.h[2] >> m.h[3] >> m.v[0] >> m.v[1] >> m.v[2] >>
          m.v[3] >> type >> flags))
        return std::nullopt;
    // Base 16 accepts the 0x prefix.
    m.flags = static_cast<unsigned>(std::stoul(flags, nullptr, 16));
    return m;
}

// The kernel's DRM_MODE_FLAG_* bits of a /modeline line.
constexpr unsigned PHSYNC = 0x1, NHSYNC = 0x2, PVSYNC = 0x4, NVSYNC = 0x8, INTERLACE = 0x10, DBLSCAN = 0x20;

// What the CRTC must show for `tunevid ARGS /modeline SIZE`.
CrtcMode expected_mode(std::vector<std::string> args)
{
    args.insert(args.begin(), TUNEVID_PATH);
    // The size must be the last argument: {"/pal", "720x576"} becomes tunevid /pal /modeline
    // 720x576. The program's path has gone in already.
    args.insert(args.end() - 1, "/modeline");
    const test_support::ChildResult r = test_support::run_child(args, {.timeout = 60s});
    const auto lines = xorg_consumers::lines_of(r.out);
    const auto m = lines.empty() ? std::nullopt
                                 : xorg_consumers::parse_mode_line(lines.front(), xorg_consumers::LineSyntax::modeline);
    // Thrown rather than asserted because the function returns a value; GoogleTest reports the
    // exception as a failure of the test.
    if (!m)
        throw std::runtime_error("no Modeline from " + test_support::describe(args, r));
    // The Modeline's clock is in MHz and the kernel's in kHz: "25.175" becomes 25175, rounded
    // because the product may fall just short of the whole number. Each sync always gives one bit
    // of its pair, so a negative polarity is a set bit too: both negative and interlaced is 0x2 |
    // 0x8 | 0x10 = 0x1a.
    return CrtcMode{m->name, std::llround(std::stod(m->clock) * 1000), m->h, m->v,
                    (m->hsync_positive ? PHSYNC : NHSYNC) | (m->vsync_positive ? PVSYNC : NVSYNC) |
                        (m->interlace ? INTERLACE : 0) | (m->doublescan ? DBLSCAN : 0)};
}

// The guest runs once for the whole suite and the tests only look at what it recorded, so they do
// not depend on each other's order. A new case needs both a part in the script and a test that
// reads it under the same name.
class KmsSwitch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The directory has to exist before the boot, which puts the initramfs, the sockets, the
        // console and the screendump in it.
        dir.emplace();
        guest = boot(dir->path());
    }
    static void TearDownTestSuite()
    {
        // A failed case keeps the directory (console, screendump) for a look:
        // the directory keeps itself where a failure is its own.
        if (::testing::UnitTest::GetInstance()->failed_test_count() > 0)
            ADD_FAILURE() << "the guest's console and screendump are kept";
        // Has to follow the failure added above: the directory decides on keeping itself when it
        // is destroyed.
        dir.reset();
    }
    void SetUp() override
    {
        // Checked first, because a skipped run has no console and no cases for the assertions
        // below.
        if (!guest.skip.empty())
            GTEST_SKIP() << guest.skip;
        ASSERT_EQ(guest.problem, "") << guest.console;
        ASSERT_TRUE(guest.cases.count("holder")) << guest.console;
        holder_mode = one("holder", "now-mode");
        holder_fb = one("holder", "now-fb");
        // Makes sure the baseline is the holder's mode. Had wait_name run out, the line recorded
        // could be some other mode, and every "given back" check would compare against that.
        ASSERT_NE(holder_mode.find("\"holder_800x600\""), std::string::npos) << guest.console;
    }

    static std::vector<std::string> all(const std::string& name, const std::string& key)
    {
        std::vector<std::string> values;
        // A case that never reported gives an empty list; without the count, at() would throw.
        if (guest.cases.count(name))
            for (auto [at, end] = guest.cases.at(name).equal_range(key); at != end; ++at)
                values.push_back(at->second);
        return values;
    }
    static std::string one(const std::string& name, const std::string& key)
    {
        const auto values = all(name, key);
        // For keys that occur exactly once per case. None or several is a failure, but the test
        // goes on with the first value or an empty string.
        EXPECT_EQ(values.size(), 1u) << name << " " << key << "\n" << guest.console;
        return values.empty() ? "" : values.front();
    }
    // Puts together again the output that the script's sed sent line by line. Each line gets a
    // newline, so whether the program ended its last line with one cannot be seen here; no output
    // gives an empty string.
    static std::string text(const std::string& name, const std::string& key)
    {
        std::string joined;
        for (const std::string& line : all(name, key))
            joined += line + "\n";
        return joined;
    }
    static std::optional<CrtcMode> mode_of(const std::string& name, const std::string& key)
    {
        // An unreadable line gives nullopt, which is unequal to any mode, so the comparison in the
        // test fails.
        return read_crtc_mode(one(name, key));
    }
    // The holder's mode and framebuffer, as before the case.
    void expect_given_back(const std::string& name)
    {
        // The kernel's raw lines are compared, so the refresh rate and type count here as well.
        // The framebuffer line shows that the holder's picture is back, not just its timing.
        EXPECT_EQ(one(name, "after-mode"), holder_mode) << name;
        EXPECT_EQ(one(name, "after-fb"), holder_fb) << name;
    }
    void expect_status(const std::string& name, int status)
    {
        EXPECT_EQ(one(name, "status"), std::to_string(status)) << name << ": " << text(name, "err");
    }

    static inline std::optional<test_support::TempDir> dir;
    static inline Guest guest;
    // Per test, unlike the two above: SetUp reads them afresh from the shared result.
    std::string holder_mode, holder_fb;
};

TEST_F(KmsSwitch, AProgramRunInTheModeSeesItAsModelinePrintsIt)
{
    const std::pair<const char*, std::vector<std::string>> table[] = {
        {"pal", {"/pal", "720x576"}},             // interlaced
        {"arcade", {"/arcade_15", "320x240"}},    // 6.7 MHz
        {"doublescan", {"/vga", "320x240"}},      // doublescan
        {"output", {"/vga", "640x480"}},          // on the connector named
        {"without_x", {"/vga", "640x480"}},       // DISPLAY set, no libX11 in the guest
    };
    for (const auto& [name, args] : table) {
        expect_status(name, 0);
        // The text is what grep, run by tunevid while the mode was set, printed from the kernel's
        // state file.
        const auto seen = read_crtc_mode(text(name, "out"));
        // An assertion, since the value is dereferenced next; it ends the test, and the rows after
        // it are not looked at.
        ASSERT_TRUE(seen) << name << ": " << text(name, "out") << text(name, "err");
        EXPECT_EQ(*seen, expected_mode(args)) << name;
        expect_given_back(name);
    }
    // The table would still pass if both sides lacked the flag. These two lines make sure the rows
    // really cover an interlaced and a doublescan mode.
    EXPECT_EQ(expected_mode({"/pal", "720x576"}).flags & INTERLACE, INTERLACE);
    EXPECT_EQ(expected_mode({"/vga", "320x240"}).flags & DBLSCAN, DBLSCAN);
}

TEST_F(KmsSwitch, TheTestScreenShowsItsBorder)
{
    EXPECT_EQ(mode_of("screen", "shown-mode"), expected_mode({"/vga", "640x480"}));
    // The screen stayed until the host had its screendump.
    EXPECT_EQ(one("screen", "go-line"), "go");
    expect_status("screen", 0);
    EXPECT_EQ(text("screen", "out"), "");
    expect_given_back("screen");
    // The screendump: P6, the CRTC's size, 8 bits a channel.
    const std::string& ppm = guest.screendump;
    std::istringstream header(ppm);
    std::string magic;
    unsigned width = 0, height = 0, max = 0;
    header >> magic >> width >> height >> max;
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 480u);
    ASSERT_EQ(max, 255u);
    // After the last number the stream stands on the single whitespace byte that ends the header.
    // For "P6", "640 480" and "255" on lines of their own that is offset 14, so the pixels start
    // at 15.
    const std::size_t start = std::size_t(header.tellg()) + 1;
    // 640 x 480 x 3 = 921600 bytes of pixels after the header. The exact size also keeps every
    // index in `rgb` below within the string.
    ASSERT_EQ(ppm.size(), start + std::size_t{width} * height * 3);
    const auto rgb = [&](unsigned x, unsigned y) {
        const std::size_t i = start + (std::size_t{y} * width + x) * 3;
        // Gives 0xRRGGBB. Without the cast to unsigned char, a byte of 0xff could be negative and
        // spread ones over the upper bits.
        return unsigned(static_cast<unsigned char>(ppm[i])) << 16 | unsigned(static_cast<unsigned char>(ppm[i + 1])) << 8 |
               unsigned(static_cast<unsigned char>(ppm[i + 2]));
    };
    for (unsigned x = 0; x < width; ++x) {
        ASSERT_EQ(rgb(x, 0), 0xffffffu) << x << ",0";
        ASSERT_EQ(rgb(x, height - 1), 0xffffffu) << x << "," << height - 1;
        // The first and last pixel of row 1 belong to the white side borders. Between them the row
        // must be black, which shows that the top border is one pixel thick.
        if (x > 0 && x + 1 < width) {
            ASSERT_EQ(rgb(x, 1), 0u) << x << ",1";
        }
    }
    for (unsigned y = 0; y < height; ++y) {
        ASSERT_EQ(rgb(0, y), 0xffffffu) << "0," << y;
        ASSERT_EQ(rgb(width - 1, y), 0xffffffu) << width - 1 << "," << y;
        // The same for column 1, leaving out its ends in the top and bottom borders.
        if (y > 0 && y + 1 < height) {
            ASSERT_EQ(rgb(1, y), 0u) << "1," << y;
        }
    }
}

TEST_F(KmsSwitch, KeysSetTheModeAgainAndEnterPrintsIt)
{
    // The script sends right, down and plus, and records the mode after each. The changes add up:
    // one step right is /shift 8,0, the step down makes it 8,1, and plus then adds /hsize 1.01.
    // Every recorded mode must equal what a fresh run with those options prints.
    const std::pair<const char*, std::vector<std::string>> steps[] = {
        {"0-mode", {"/vga", "640x480"}},
        {"1-mode", {"/vga", "/shift", "8,0", "640x480"}},
        {"2-mode", {"/vga", "/shift", "8,1", "640x480"}},
        {"3-mode", {"/vga", "/shift", "8,1", "/hsize", "1.01", "640x480"}},
    };
    for (const auto& [key, args] : steps)
        EXPECT_EQ(mode_of("keys", key), expected_mode(args)) << key;
    expect_status("keys", 0);
    const test_support::ChildResult printed =
        test_support::run_child({TUNEVID_PATH, "/vga", "/shift", "8,1", "/hsize", "1.01", "640x480"});
    // Enter must print what the same options print on the host, so the output can be used as a
    // command line's would be.
    EXPECT_EQ(text("keys", "out"), printed.out);
    EXPECT_EQ(text("keys", "err"), "");
    expect_given_back("keys");
}

TEST_F(KmsSwitch, EveryEndingGivesTheOtherClientsModeBack)
{
    // The two endings by input are a success. A signal gives 128 plus its number: INT is 2, TERM
    // 15 and HUP 1.
    const std::pair<const char*, int> endings[] = {
        {"end_q", 0}, {"end_eof", 0}, {"end_INT", 130}, {"end_TERM", 143}, {"end_HUP", 129},
    };
    for (const auto& [name, status] : endings) {
        expect_status(name, status);
        EXPECT_EQ(text(name, "out"), "") << name;
        expect_given_back(name);
    }
    // An error after the switch: Enter with nowhere to print.
    expect_status("full", 1);
    // Writes to /dev/full fail with this error. The script still collects the error lines from the
    // usual file, because only the standard output was redirected.
    EXPECT_EQ(text("full", "err"), "Output not written: No space left on device\n");
    expect_given_back("full");
}

TEST_F(KmsSwitch, AProgramInTheModeMayTakeDrmMaster)
{
    // 7 is what kms_client returns once it has become master, so tunevid is seen to pass on the
    // status of the program it ran.
    expect_status("master", 7);
    const CrtcMode arcade = expected_mode({"/arcade_15", "320x240"});
    // read_console takes off only the marker the script put in front, so the client's own
    // "@@tunevid client" is still part of these lines.
    const std::string out = text("master", "out");
    std::ostringstream seen;
    seen << "@@tunevid client sees \"" << arcade.name << "\" " << arcade.clock_khz;
    for (long long x : arcade.h)
        seen << ' ' << x;
    for (long long x : arcade.v)
        seen << ' ' << x;
    // Looked for as a part of the output: the text built above stops at the vertical total, and
    // the client prints the flags after it.
    EXPECT_NE(out.find(seen.str()), std::string::npos) << out;
    EXPECT_NE(out.find("@@tunevid client master taken"), std::string::npos) << out;
    expect_given_back("master");
    // A signal while a program runs: passed on, the mode back, 128 + 15.
    expect_status("command_term", 143);
    expect_given_back("command_term");
}

TEST_F(KmsSwitch, RefusalsLeaveTheModeAsItWas)
{
    expect_status("output_unknown", 1);
    EXPECT_EQ(text("output_unknown", "err"), "No connector VGA-9: the connectors are Virtual-1\n");
    expect_given_back("output_unknown");
    expect_status("refused", 1);
    // The kernel turns the size down when the framebuffer is made, so the error comes before any
    // mode has been set.
    EXPECT_EQ(text("refused", "err"),
              "Mode not set: pc_31.5_9000x300: framebuffer creation: drmModeAddFB: Invalid argument\n");
    expect_given_back("refused");
}

TEST_F(KmsSwitch, NoKeyWithinTheSafetyWindowGivesTheModeBack)
{
    // Recorded before the wait, this shows that the mode really was up. The script keeps the
    // writing end of the keys' fifo open meanwhile, so it is the time limit and not an end of
    // input that ends tunevid; hence status 1, where end of input gives 0.
    EXPECT_EQ(mode_of("safety", "shown-mode"), expected_mode({"/vga", "640x480"}));
    expect_status("safety", 1);
    EXPECT_EQ(text("safety", "err"), "No key within 15 s of the mode set: the previous mode is back\n");
    expect_given_back("safety");
}

}  // namespace
}  // namespace kernel_consumer
