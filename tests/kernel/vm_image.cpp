/*
 * Gathers what a test VM boots from: checks the host's files, orders the kernel modules, fills the
 * initramfs and writes the opening of its init script. base_initramfs drives the rest, and each
 * check reports a failure as text, with an empty string meaning success. The first reason found
 * ends up in VmBase::skip, and the archive stays untouched until the checks and the module
 * ordering have passed. The module list it returns must reach init_script_start in the same order,
 * because the script loads modules one by one.
 */
#include "vm_image.h"

#include <unistd.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "support/file_bytes.h"

namespace kernel_consumer {

namespace fs = std::filesystem;

namespace {

// "kernel/drivers/gpu/drm/virtio/virtio-gpu.ko" names virtio_gpu.
std::string module_name(const std::string& path)
{
    std::string name = fs::path(path).filename().string();
    // Cutting at the first ".ko" also drops a compression suffix: "virtio-ring.ko.xz" becomes
    // virtio_ring.
    name = name.substr(0, name.find(".ko"));
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

}  // namespace

std::string why_unusable(const KernelFiles& files)
{
    if (files.qemu.empty() || access(files.qemu.c_str(), X_OK) != 0)
        return "qemu-system-x86_64 not found (Debian package qemu-system-x86)";
    if (files.image.empty() || access(files.image.c_str(), R_OK) != 0)
        return "no readable kernel image " + files.image.string() + " (Debian package linux-image-amd64)";
    // An empty modules path would otherwise turn into a plain "modules.dep", looked up in the
    // working directory.
    if (files.modules.empty() || access((files.modules / "modules.dep").c_str(), R_OK) != 0)
        return "no modules.dep for the kernel image " + files.image.string();
    if (files.busybox.empty() || access(files.busybox.c_str(), R_OK) != 0)
        return "busybox not found (Debian package busybox-static)";
    return "";
}

std::vector<std::string> load_order(const fs::path& modules, const std::vector<std::string>& needed,
                                    std::string& why)
{
    // Keys are normalized by module_name, but entries of `needed` are looked up as given, so they
    // must be spelled with underscores. The path stays as written, since the file is later read by
    // it.
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> table;  // name: path, dependencies
    std::istringstream lines(test_support::read_bytes(modules / "modules.dep"));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::vector<std::string> dependencies;
        std::istringstream words(line.substr(colon + 1));
        for (std::string w; words >> w;)
            dependencies.push_back(module_name(w));
        table[module_name(line.substr(0, colon))] = {line.substr(0, colon), dependencies};
    }
    std::vector<std::string> order;
    std::set<std::string> placed;
    // Depth-first: a module is appended only after its dependencies. With "a.ko: b.ko c.ko",
    // asking for a gives b, c, a.
    std::function<bool(const std::string&)> place = [&](const std::string& name) {
        if (placed.count(name))
            return true;
        const auto found = table.find(name);
        if (found == table.end()) {
            why = "no module " + name + " in " + (modules / "modules.dep").string();
            return false;
        }
        // Marked before the recursion, so a shared dependency is listed once and a cycle cannot
        // recurse for ever.
        placed.insert(name);
        for (const std::string& d : found->second.second)
            if (!place(d))
                return false;
        order.push_back(found->second.first);
        return true;
    };
    for (const std::string& name : needed)
        if (!place(name))
            return {};
    return order;
}

// Starts at the highest byte and shifts down to the lowest: bytes 34 12 (hex) give 0x12, then
// 0x1234. The caller must keep at + size within bytes, as nothing here checks it.
std::uint64_t little_endian(const std::string& bytes, std::size_t at, int size)
{
    std::uint64_t value = 0;
    // Without the cast, a byte of 0x80 or more could sign-extend and set all the higher bits.
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    return value;
}

std::string why_not_static(const std::string& elf)
{
    // 64 bytes is the whole ELF64 header, so the fixed offsets read below exist. The literal is
    // split because "\x7fE" would take the E as another hex digit.
    if (elf.size() < 64 || elf.compare(0, 4, "\x7f" "ELF") != 0 || elf[4] != 2 || elf[5] != 1)
        return "is not a 64-bit little-endian ELF program";
    const std::uint64_t table = little_endian(elf, 0x20, 8);
    const std::uint64_t entry_size = little_endian(elf, 0x36, 2), entries = little_endian(elf, 0x38, 2);
    if (table + entries * entry_size > elf.size())
        return "has a broken program header table";
    for (std::uint64_t i = 0; i < entries; ++i)
        if (little_endian(elf, std::size_t(table + i * entry_size), 4) == 3)  // PT_INTERP
            return "is linked dynamically (Debian package busybox-static has the static one)";
    return "";
}

VmBase base_initramfs(const KernelFiles& files, const std::vector<std::string>& needed, Initramfs& archive)
{
    VmBase base;
    base.skip = why_unusable(files);
    if (!base.skip.empty())
        return base;
    const std::string busybox = test_support::read_bytes(files.busybox);
    if (const std::string why = why_not_static(busybox); !why.empty()) {
        base.skip = files.busybox.string() + " " + why;
        return base;
    }
    // load_order writes its reason straight into skip, which is still empty here, so a non-empty
    // skip afterwards means it failed.
    const std::vector<std::string> modules = load_order(files.modules, needed, base.skip);
    if (!base.skip.empty())
        return base;
    // Parents come before what they hold, since the kernel's unpacker does not create missing
    // directories.
    for (const char* d : BASE_DIRECTORIES)
        archive.directory(d);
    archive.character_device("dev/console", 5, 1);
    archive.file("bin/busybox", busybox, 0755);
    for (const std::string& m : modules) {
        const std::string name = fs::path(m).filename().string();
        // The kernel/... subdirectories are dropped, so the script can find each module by file
        // name alone.
        archive.file("lib/modules/" + name, test_support::read_bytes(files.modules / m));
        base.modules += (base.modules.empty() ? "" : " ") + name;
    }
    return base;
}

std::string init_script_start(const VmBase& base)
{
    // Busybox is called by its full path until its commands are installed and PATH is set, and
    // /proc must be mounted before printk is written. insmod resolves no dependencies, hence the
    // load order. The unquoted list splits at blanks.
    return "#!/bin/busybox sh\n"
           "/bin/busybox --install -s /bin\n"
           "export PATH=/bin\n"
           "mount -t proc proc /proc\n"
           "mount -t sysfs sysfs /sys\n"
           "echo 1 > /proc/sys/kernel/printk\n"
           "say() { echo \"@@tunevid $*\"; }\n"
           "fail() {\n"
           "  say \"error: $*\"\n"
           "  dmesg | tail -n 40 | sed 's/^/@@tunevid dmesg: /'\n"
           "  poweroff -f\n"
           "}\n"
           "for m in " + base.modules + "; do\n"
           "  insmod /lib/modules/$m || fail \"cannot load $m\"\n"
           "done\n";
}

}  // namespace kernel_consumer
