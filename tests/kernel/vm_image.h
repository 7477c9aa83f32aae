// What a test that boots the kernel under QEMU builds its VM from: the
// files it needs from this machine, the modules in the order they load, a
// check that a program runs without libraries, and the initramfs archive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kernel_consumer {

// What the VM needs from this machine.
struct KernelFiles {
    std::filesystem::path qemu;     // qemu-system-x86_64
    std::filesystem::path image;    // the kernel image
    std::filesystem::path modules;  // its /lib/modules/VERSION
    std::filesystem::path busybox;  // a statically linked busybox
};

// Why the VM cannot run here (a file missing or unreadable); empty when it can.
std::string why_unusable(const KernelFiles& files);

// The module files (relative to the modules directory) that `needed`
// ("virtio_gpu") and what they depend on make, in an order each can load
// in: every one after what it depends on. Empty `why` on success.
std::vector<std::string> load_order(const std::filesystem::path& modules, const std::vector<std::string>& needed,
                                    std::string& why);

std::uint64_t little_endian(const std::string& bytes, std::size_t at, int size);

// The initramfs has no libraries unless a test puts them there: why a
// program (busybox) has a program interpreter, or is no program; empty
// for a static one.
std::string why_not_static(const std::string& elf);

// An archive in the kernel's initramfs format ("newc" cpio).
class Initramfs {
public:
    void directory(const std::string& name) { entry(name, 040755, "", 0, 0); }
    void file(const std::string& name, const std::string& bytes, unsigned mode = 0644)
    {
        entry(name, 0100000 | mode, bytes, 0, 0);
    }
    void character_device(const std::string& name, unsigned major, unsigned minor)
    {
        entry(name, 020600, "", major, minor);
    }
    std::string finish()
    {
        entry("TRAILER!!!", 0, "", 0, 0);
        return std::move(bytes_);
    }

private:
    void entry(const std::string& name, unsigned mode, const std::string& body, unsigned major, unsigned minor)
    {
        const unsigned fields[] = {next_inode_++, mode, 0, 0, (mode & 040000) ? 2u : 1u, 0,
                                   static_cast<unsigned>(body.size()), 0, 0, major, minor,
                                   static_cast<unsigned>(name.size() + 1), 0};
        bytes_ += "070701";
        for (unsigned f : fields) {
            char hex[9];
            std::snprintf(hex, sizeof hex, "%08X", f);
            bytes_ += hex;
        }
        bytes_ += name;
        bytes_ += '\0';
        pad();
        bytes_ += body;
        pad();
    }
    void pad() { bytes_.append((4 - bytes_.size() % 4) % 4, '\0'); }

    std::string bytes_;
    unsigned next_inode_ = 1;
};

// What every boot's initramfs holds: busybox (static), /dev/console, the
// modules of `needed` and their dependencies, in BASE_DIRECTORIES.
constexpr const char* BASE_DIRECTORIES[] = {"bin", "dev", "proc", "sys", "lib", "lib/modules"};
struct VmBase {
    std::string skip;     // why the VM cannot run here; empty when it can
    std::string modules;  // the module files in /lib/modules in load order, blank-separated
};
VmBase base_initramfs(const KernelFiles& files, const std::vector<std::string>& needed, Initramfs& archive);

// How every boot's init script begins: busybox's commands on PATH, /proc
// and /sys, only emergencies on the console (it carries the answers line by
// line), `say` (a line for the host) and `fail` (the reason and the
// kernel's last words, then off), and the base's modules loaded.
std::string init_script_start(const VmBase& base);

}  // namespace kernel_consumer
