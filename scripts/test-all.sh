#!/usr/bin/env bash
# Installs what the build and the tests need, then builds everything twice
# (optimised, and with AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# every test in both builds.  JOBS=N limits the parallel jobs of the builds
# and the test runs (default: the processors, nproc).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
if [[ ! $jobs =~ ^[0-9]+$ ]] || ((10#$jobs < 1)); then
  echo "JOBS=$jobs: give a count of parallel jobs, 1 or more" >&2
  exit 2
fi
# The builds the tests make of their own (the install suite's) take as many.
export JOBS=$jobs CMAKE_BUILD_PARALLEL_LEVEL=$jobs

packages=(cmake g++ binutils make libgtest-dev libx86emu-dev dosbox clang libclang-rt-14-dev mtools dosfstools xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils edid-decode)
# the floppy tests as root: a tmpfs that fills up, loop devices, a mounted ext2
packages+=(mount util-linux e2fsprogs)
# the install and package tests: man page, Debian package, lintian
packages+=(python3 man-db groff-base dpkg-dev file lintian)
# the browser page and its tests: Debian's emscripten, headless Chromium driven by selenium
packages+=(emscripten chromium chromium-driver python3-selenium)
# tunevid.exe: Debian's MinGW-w64 cross compiler, and wine for its tests
packages+=(mingw-w64 wine64)
# the QEMU tests: Debian's kernel booted with a busybox initramfs (the kernel
# itself is unpacked into build/, below: never installed here), and a DOS
# boot on QEMU's own BIOS; depmod makes the unpacked kernel's modules.dep
packages+=(qemu-system-x86 busybox-static kmod)
# /games: expat's static library in tunevid; MAME's machine list, expat's xmlwf
# and /usr/bin/time for its tests and benchmark
packages+=(libexpat1-dev mame expat time)
# /switch: the headers of the display libraries it loads (the libraries come
# with them), xwd and xdotool for its xorg tests
packages+=(libdrm-dev libx11-dev libxrandr-dev x11-apps xdotool)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# The kernel the QEMU kernel tests boot: Debian's image package, fetched and
# unpacked into build/test-kernel once per version, for both builds.  Where it
# cannot be had, they take the newest kernel installed here, if any.
if kernel_root=$(scripts/fetch-test-kernel.sh build/test-kernel); then
  kernel_root=$PWD/$kernel_root
else
  kernel_root=
  echo "no kernel package fetched: the kernel tests look for an installed kernel" >&2
fi

# The browser page, built as the README says; both builds below run its
# browser tests (ctest -L web) on it. Debian's emscripten finds its
# optimizer's modules through NODE_PATH when the node on PATH is not Debian's.
web_node_path=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
NODE_PATH=$web_node_path emcmake cmake -S . -B build/web >/dev/null
NODE_PATH=$web_node_path cmake --build build/web -j "$jobs"

# tunevid.exe, cross-built as the README says (in build/windows here); both
# builds below run its wine tests (ctest -L wine) on it.
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build build/windows --target tunevid -j "$jobs"

for variant in release sanitize; do
  flags=(-DREQUIRE_TEST_TOOLS=ON "-DWEB_PAGE_DIR=$PWD/build/web/web"
         "-DWINDOWS_TUNEVID_EXE=$PWD/build/windows/bin/tunevid.exe" "-DKERNEL_TEST_ROOT=$kernel_root")
  if [ "$variant" = sanitize ]; then
    flags+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON)
  else
    flags+=(-DCMAKE_BUILD_TYPE=Release)
  fi
  cmake -S . -B "build/$variant" "${flags[@]}" >/dev/null
  cmake --build "build/$variant" -j "$jobs"
  ctest --test-dir "build/$variant" --output-on-failure -j "$jobs"
done

# The Debian package, made as the README says (build/release/tunevid-kit_*.deb).
# The install tests above (ctest -L install, in both builds) already made one
# of their own and checked it with dpkg-deb and lintian.
(cd build/release && cpack -G DEB)

# A bounded fuzz campaign on the command line; a longer one is
# scripts/fuzz-tunevid.sh SECONDS RUNS.
scripts/fuzz-tunevid.sh 60 1000000
