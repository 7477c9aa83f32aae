#!/usr/bin/env python3
"""The kit as a user gets it: installed with cmake --install, and as the
Debian package cpack makes.  Each check is one CTest test; a check whose
consumer (man, dpkg-deb, lintian, mtools, a second compiler) is missing
exits with SKIP and says so.

  install_checks.py --build DIR --source DIR --work DIR [options] CHECK
"""

import argparse
import gzip
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SKIP = 77
PREFIX = "/opt/tunevid-kit"  # the fresh prefix of the staged install

# What an install holds, relative to the prefix: the mode of a file or the
# target of a symbolic link, and the piece of the build it depends on (None:
# always there).
INSTALLED = [
    ("bin/tunevid", 0o755, None),
    ("bin/tunevid-floppy", 0o755, "floppy-command"),
    ("share/man/man1/tunevid.1.gz", 0o644, None),
    ("share/man/man1/tunevid-floppy.1.gz", "tunevid.1.gz", "floppy-command"),
    ("share/tunevid-kit/dos/HWPOKE.EXE", 0o644, None),
    ("share/tunevid-kit/dos/QUIETCON.EXE", 0o644, None),
    ("share/tunevid-kit/dos/tunevid-kit.img", 0o644, "floppy-image"),
    ("share/doc/tunevid-kit/README.md", 0o644, None),
]
# What the package adds for Debian.
PACKAGE_ONLY = [
    ("share/doc/tunevid-kit/copyright", 0o644, None),
    ("share/doc/tunevid-kit/changelog.gz", 0o644, None),
    ("share/lintian/overrides/tunevid-kit", 0o644, "release"),
]
# Installed file -> the build's file it must be a copy of.
BUILT_COPIES = {
    "share/tunevid-kit/dos/HWPOKE.EXE": "bin/hwpoke.exe",
    "share/tunevid-kit/dos/QUIETCON.EXE": "bin/quietcon.exe",
    "share/tunevid-kit/dos/tunevid-kit.img": "bin/tunevid-kit.img",
}

PRESET_ARGS = ["/vga", "640x480"]
PRESET_LINE = ("tunevid1 = pc_31.5_640x480 vbeline(0 25.1752 640 656 752 800 480 490 492 525"
               " -hsync -vsync) # H 31469 [Hz], V 59.941 [Hz]\n")


class Skip(Exception):
    pass


def fail(message):
    sys.exit(f"FAIL: {message}")


def need(tool, package):
    path = shutil.which(tool) or shutil.which(tool, path="/usr/sbin:/sbin")
    if not path:
        raise Skip(f"{tool} (Debian package {package}) is not installed")
    return path


def run(argv, env=None, cwd=None):
    result = subprocess.run(argv, capture_output=True, text=True, env=env, cwd=cwd)
    if result.returncode != 0:
        fail(f"{' '.join(map(str, argv))} ended with status {result.returncode}\n"
             f"{result.stdout}{result.stderr}")
    return result


def expected(table, pieces):
    return {path: mode for path, mode, piece in table if piece is None or piece in pieces}


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    path.mkdir(parents=True)
    return path


def files_under(root):
    """Every file below root: relative path -> permission bits, or the
    target of a symbolic link."""
    found = {}
    for entry in sorted(root.rglob("*")):
        info = entry.lstat()
        if stat.S_ISDIR(info.st_mode):
            if stat.S_IMODE(info.st_mode) != 0o755:
                fail(f"directory {entry.relative_to(root)} has mode {stat.S_IMODE(info.st_mode):o}, not 755")
        elif stat.S_ISLNK(info.st_mode):
            found[str(entry.relative_to(root))] = os.readlink(entry)
        elif not stat.S_ISREG(info.st_mode):
            fail(f"{entry.relative_to(root)} is not a regular file")
        else:
            found[str(entry.relative_to(root))] = stat.S_IMODE(info.st_mode)
    return found


def compare_listing(found, wanted, where):
    missing = sorted(set(wanted) - set(found))
    extra = sorted(set(found) - set(wanted))
    if missing or extra:
        fail(f"{where}: missing {missing}, not expected {extra}")
    def shown(mode):
        return f"a link to {mode}" if isinstance(mode, str) else f"mode {mode:o}"
    for path, mode in sorted(wanted.items()):
        if found[path] != mode:
            fail(f"{where}: {path} has {shown(found[path])}, not {shown(mode)}")


def check_copies(root, build, pieces):
    for installed, built in BUILT_COPIES.items():
        if installed in expected(INSTALLED, pieces):
            if (root / installed).read_bytes() != (build / built).read_bytes():
                fail(f"{installed} is not the build's {built}")


def check_preset_run(tunevid):
    result = subprocess.run([tunevid, *PRESET_ARGS], capture_output=True, text=True)
    if (result.returncode, result.stdout, result.stderr) != (0, PRESET_LINE, ""):
        fail(f"{tunevid} {' '.join(PRESET_ARGS)}: status {result.returncode}\n"
             f"stdout: {result.stdout!r}\nstderr: {result.stderr!r}\nwanted: {PRESET_LINE!r}")


def render_man_page(page):
    """The page as man shows it; any groff or man warning fails."""
    man = need("man", "man-db")
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    result = subprocess.run([man, "--warnings", "-l", str(page)], capture_output=True, text=True, env=env)
    if result.returncode != 0 or result.stderr:
        fail(f"man --warnings -l {page}: status {result.returncode}\n{result.stderr}")
    for heading in ("NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "EXAMPLES", "DOS TOOLS"):
        if f"\n{heading}\n" not in result.stdout:
            fail(f"{page}: no section {heading} in\n{result.stdout}")
    return result.stdout


# --- the install ---

def stage(args, pieces):
    """cmake --install into a fresh prefix below a fresh DESTDIR."""
    root = fresh(args.work / "staged")
    env = dict(os.environ, DESTDIR=str(root))
    run([args.cmake, "--install", str(args.build), "--prefix", PREFIX], env=env)


def staged_prefix(args):
    prefix = args.work / "staged" / PREFIX.lstrip("/")
    if not prefix.is_dir():
        fail(f"no staged install at {prefix}: the install.stage test did not run")
    return prefix


def installed_files(args, pieces):
    prefix = staged_prefix(args)
    if set(os.listdir(args.work / "staged")) != {PREFIX.split("/")[1]}:
        fail(f"the install wrote outside the prefix {PREFIX}: {os.listdir(args.work / 'staged')}")
    compare_listing(files_under(prefix), expected(INSTALLED, pieces), "cmake --install")
    check_copies(prefix, args.build, pieces)
    if (prefix / "share/doc/tunevid-kit/README.md").read_bytes() != (args.source / "README.md").read_bytes():
        fail("the installed README.md is not the source's")


# The libraries an optimised tunevid may need at start: the C library alone
# (with the dynamic loader).
# /switch loads libdrm, libX11 and libXrandr itself, so that tunevid starts
# and computes on a machine without them.
RELEASE_NEEDED = {"libc.so.6", "libm.so.6"}


def check_needed(tunevid, pieces):
    readelf = need("readelf", "binutils")
    dynamic = run([readelf, "--dynamic", "--wide", tunevid]).stdout
    needed = {line.split("[", 1)[1].split("]", 1)[0] for line in dynamic.splitlines() if "(NEEDED)" in line}
    # and the dynamic loader, by its name on this architecture
    if "release" in pieces and {n for n in needed if not n.startswith("ld-linux")} != RELEASE_NEEDED:
        fail(f"{tunevid} needs {sorted(needed)}, not {sorted(RELEASE_NEEDED)}")
    loaded = {"libdrm.so.2", "libX11.so.6", "libXrandr.so.2"} & needed
    if loaded:
        fail(f"{tunevid} is linked against {sorted(loaded)}: /switch must load them when it runs")


def installed_run(args, pieces):
    tunevid = staged_prefix(args) / "bin/tunevid"
    check_preset_run(tunevid)
    check_needed(tunevid, pieces)


def installed_man(args, pieces):
    text = render_man_page(staged_prefix(args) / "share/man/man1/tunevid.1.gz")
    if "tunevid /vga /modeline 640x480" not in text:
        fail("the installed page lacks its modeline example")


def installed_floppy(args, pieces):
    """The installed command finds the installed DOS files on its own."""
    if "floppy-command" not in pieces or "floppy-image" not in pieces:
        raise Skip("this build has no floppy command or no floppy image")
    mdir = need("mdir", "mtools")
    mcopy = need("mcopy", "mtools")
    prefix = staged_prefix(args)
    with tempfile.TemporaryDirectory() as tmp:
        # The kit's image with a stand-in DOS kernel file counts as a boot floppy.
        boot, kernel, out = Path(tmp) / "boot.img", Path(tmp) / "KERNEL.SYS", Path(tmp) / "out.img"
        shutil.copyfile(prefix / "share/tunevid-kit/dos/tunevid-kit.img", boot)
        kernel.write_bytes(b"a stand-in kernel")
        run([mcopy, "-i", boot, kernel, "::/KERNEL.SYS"])
        run([prefix / "bin/tunevid-floppy", boot, out, "DEVICE=A:\\QUIETCON.EXE"])
        listing = run([mdir, "-b", "-i", out, "::/"]).stdout
        for name in ("HWPOKE.EXE", "QUIETCON.EXE", "CONFIG.SYS"):
            if f"::/{name}" not in listing:
                fail(f"{name} is not on the floppy the installed tunevid-floppy wrote:\n{listing}")


# --- the man page, as written ---

def man_page(args, pieces):
    """The source page renders without a warning, is the page of this
    version, names every option --help lists (the usage text without
    arguments predates most of them), and tunevid knows every option it
    names."""
    text = render_man_page(args.source / "man/tunevid.1")
    if f"tunevid-kit {args.version}" not in text.splitlines()[-1]:
        fail(f"the page's footer names another version than {args.version}: {text.splitlines()[-1]!r}")
    tunevid = args.build / "bin/tunevid"
    usage = subprocess.run([tunevid, "--help"], capture_output=True, text=True).stdout
    words = {word.strip(",.;:()") for word in text.split()}
    documented = {word for word in words
                  if word.startswith("/") and word[1:2].isalpha() and word[1:].replace("_", "").isalnum()}
    usage_options = {line.split()[0] for line in usage.splitlines() if line.startswith("\t/")}
    if not usage_options or usage_options - documented:
        fail(f"options of --help the page does not name: {sorted(usage_options - documented)}")
    for option in sorted(documented):
        result = subprocess.run([tunevid, "/vga", option, "1", "640x480"], capture_output=True, text=True)
        if result.stderr.startswith("Unknow option"):
            fail(f"the page documents {option}, which tunevid does not know: {result.stderr.strip()}")


# --- the package ---

def package(args, pieces):
    """cpack -G DEB, as a user runs it in the build tree, into a fresh directory."""
    out = fresh(args.work / "package")
    run([args.cpack, "-G", "DEB", "--config", str(args.build / "CPackConfig.cmake"), "-B", str(out)],
        cwd=args.build)
    debs = list(out.glob("*.deb"))
    if len(debs) != 1:
        fail(f"cpack made {[d.name for d in debs]}, not one package")


def the_package(args):
    debs = list((args.work / "package").glob("*.deb"))
    if len(debs) != 1:
        fail("no package: the install.package test did not run")
    return debs[0]


def package_contents(args, pieces):
    dpkg_deb = need("dpkg-deb", "dpkg")
    deb = the_package(args)
    arch = run([need("dpkg", "dpkg"), "--print-architecture"]).stdout.strip()
    if deb.name != f"tunevid-kit_{args.version}_{arch}.deb":
        fail(f"package file {deb.name}")
    fields = {name: run([dpkg_deb, "-f", deb, name]).stdout.strip()
              for name in ("Package", "Version", "Section", "Depends", "Maintainer", "Description")}
    wanted = {"Package": "tunevid-kit", "Version": args.version, "Section": "utils"}
    for name, value in wanted.items():
        if fields[name] != value:
            fail(f"control field {name}: {fields[name]!r}, not {value!r}")
    depends = [d.strip().split()[0] for d in fields["Depends"].split(",")]
    if "mtools" not in depends or ("release" in pieces and sorted(depends) != ["libc6", "mtools"]):
        fail(f"Depends: {fields['Depends']!r}")
    recommends = run([dpkg_deb, "-f", deb, "Recommends"]).stdout.strip()
    if recommends != ("libdrm2, libx11-6, libxrandr2" if "switch" in pieces else ""):
        fail(f"Recommends: {recommends!r}")
    if "@" not in fields["Maintainer"] or len(fields["Description"].splitlines()) < 4:
        fail(f"Maintainer {fields['Maintainer']!r}, Description {fields['Description']!r}")

    found = {}
    for line in run([dpkg_deb, "--contents", deb]).stdout.splitlines():
        perms, owner, _size, _date, _time, path = line.split(None, 5)
        if owner != "root/root":
            fail(f"{path} is owned by {owner}")
        if perms.startswith("d"):
            if perms != "drwxr-xr-x":
                fail(f"directory {path} has {perms}")
            continue
        if not path.startswith("./usr/"):
            fail(f"{path} is not under /usr")
        if perms.startswith("l"):
            path, target = path.split(" -> ")
            found[path[len("./usr/"):]] = target
            continue
        if not perms.startswith("-"):
            fail(f"{path} is not a regular file: {perms}")
        found[path[len("./usr/"):]] = sum(1 << (8 - i) for i, c in enumerate(perms[1:10]) if c != "-")
    compare_listing(found, {**expected(INSTALLED, pieces), **expected(PACKAGE_ONLY, pieces)}, "the package")


def package_run(args, pieces):
    dpkg_deb = need("dpkg-deb", "dpkg")
    with tempfile.TemporaryDirectory() as tmp:
        run([dpkg_deb, "-x", the_package(args), tmp])
        usr = Path(tmp) / "usr"
        check_preset_run(usr / "bin/tunevid")
        check_needed(usr / "bin/tunevid", pieces)
        check_copies(usr, args.build, pieces)
        changelog = gzip.decompress((usr / "share/doc/tunevid-kit/changelog.gz").read_bytes()).decode()
        if not changelog.startswith(f"tunevid-kit ({args.version}) "):
            fail(f"the changelog's first entry is not this version:\n{changelog}")


def lintian(args, pieces):
    lintian_path = need("lintian", "lintian")
    result = subprocess.run([lintian_path, "--fail-on", "none", "--display-info", "--show-overrides",
                             the_package(args)], capture_output=True, text=True)
    print(result.stdout, result.stderr, sep="", end="")
    errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
    if result.returncode != 0 or errors:
        fail(f"lintian reports errors (status {result.returncode}):\n" + "\n".join(errors))


# --- build hygiene ---

def dos_images_other_compiler(args, pieces):
    """A build configured with the other host compiler (CXX=...) builds the
    DOS images byte for byte as this build did."""
    need(args.other_cxx, "clang" if "clang" in args.other_cxx else "g++")
    images = ["hwpoke.exe", "quietcon.exe"] + (["tunevid-kit.img"] if "floppy-image" in pieces else [])
    targets = ["hwpoke", "quietcon"] + (["floppy_image"] if "floppy-image" in pieces else [])
    with tempfile.TemporaryDirectory(dir=args.work) as tmp:
        env = dict(os.environ, CXX=args.other_cxx)
        run([args.cmake, "-S", str(args.source), "-B", tmp, "-DBUILD_TESTING=OFF"], env=env)
        run([args.cmake, "--build", tmp, "--target", *targets])
        for image in images:
            if (Path(tmp) / "bin" / image).read_bytes() != (args.build / "bin" / image).read_bytes():
                fail(f"{image} differs between this build and one configured with CXX={args.other_cxx}")


# --- reproducible builds ---

# The cache entries that choose what a build makes of the source; a second
# build configured with them makes the same files.
BUILD_CHOICES = ["CMAKE_BUILD_TYPE", "SANITIZE", "CMAKE_C_COMPILER", "CMAKE_CXX_COMPILER", "DOS_IMAGE_CXX",
                 "CMAKE_C_FLAGS", "CMAKE_CXX_FLAGS", "CMAKE_EXE_LINKER_FLAGS"]


def cache_entries(build):
    entries = {}
    for line in (build / "CMakeCache.txt").read_text().splitlines():
        if line and not line.startswith(("#", "//")) and "=" in line and ":" in line.split("=", 1)[0]:
            key, value = line.split("=", 1)
            entries[key.split(":", 1)[0]] = value
    return entries


def parallel_jobs():
    return os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)


def first_difference(first, second):
    """None when the two files hold the same bytes, else where they part."""
    a, b = first.read_bytes(), second.read_bytes()
    if a == b:
        return None
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    return f"{len(a)} and {len(b)} bytes, first different at byte {at}"


def compare_builds(pairs):
    """Fails naming every pair of files (this build's, the second's) that differ."""
    differences = [f"{first} and {second}: {why}" for first, second in pairs
                   if (why := first_difference(first, second))]
    if differences:
        fail("two builds of one commit differ:\n" + "\n".join(differences))


def second_build(args, name, configure):
    """A fresh build tree of the same source in another directory, configured
    with `configure`, built whole; the time it took is printed."""
    tree = fresh(args.work / "reproduce" / name)
    started = time.monotonic()
    run([args.cmake, "-S", str(args.source), "-B", str(tree), *configure])
    run([args.cmake, "--build", str(tree), "--parallel", parallel_jobs()])
    print(f"{name}: configured and built in {time.monotonic() - started:.1f} s, in {tree}")
    return tree


def reproducible(args, pieces):
    """A second build of this source, in another directory and later, makes
    the same programs, DOS images, floppy image and Debian package, byte for
    byte, as this build and the install.package test did."""
    first = the_package(args)
    cache = cache_entries(args.build)
    tree = second_build(args, "native", ["-DBUILD_TESTING=OFF"] +
                        [f"-D{key}={cache[key]}" for key in BUILD_CHOICES if key in cache])
    out = fresh(args.work / "reproduce" / "package")
    run([args.cpack, "-G", "DEB", "--config", str(tree / "CPackConfig.cmake"), "-B", str(out)], cwd=tree)
    files = ["bin/tunevid", "bin/hwpoke.exe", "bin/quietcon.exe"]
    if "floppy-image" in pieces:
        files.append("bin/tunevid-kit.img")
    compare_builds([(args.build / f, tree / f) for f in files] + [(first, out / first.name)])


def reproducible_windows(args, pieces):
    """tunevid.exe cross-built again in another directory is the same file."""
    if not args.windows_exe:
        raise Skip("no tunevid.exe named (configure with -DWINDOWS_TUNEVID_EXE=)")
    need("x86_64-w64-mingw32-g++", "g++-mingw-w64-x86-64")
    tree = second_build(args, "windows",
                        [f"-DCMAKE_TOOLCHAIN_FILE={args.source / 'cmake/mingw-w64.cmake'}"])
    compare_builds([(args.windows_exe, tree / "bin/tunevid.exe")])


CHECKS = {
    "stage": stage,
    "installed-files": installed_files,
    "installed-run": installed_run,
    "installed-man": installed_man,
    "installed-floppy": installed_floppy,
    "man-page": man_page,
    "package": package,
    "package-contents": package_contents,
    "package-run": package_run,
    "lintian": lintian,
    "dos-images-other-compiler": dos_images_other_compiler,
    "reproducible": reproducible,
    "reproducible-windows": reproducible_windows,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--version", default="")
    parser.add_argument("--other-cxx", default="clang++")
    parser.add_argument("--windows-exe", type=Path, help="tunevid.exe, cross-built")
    parser.add_argument("--with", dest="pieces", action="append", default=[],
                        choices=["floppy-command", "floppy-image", "release", "switch"])
    parser.add_argument("check", choices=sorted(CHECKS))
    args = parser.parse_args()
    args.work.mkdir(parents=True, exist_ok=True)
    try:
        CHECKS[args.check](args, set(args.pieces))
    except Skip as why:
        print(f"SKIP: {why}")
        sys.exit(SKIP)


if __name__ == "__main__":
    main()
