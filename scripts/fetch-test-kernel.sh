#!/usr/bin/env bash
# scripts/fetch-test-kernel.sh DIR: the Linux kernel the kernel tests boot
# under QEMU, without installing it on this machine. Debian's image package
# that the metapackage linux-image-amd64 depends on is fetched with
# `apt-get download` and unpacked into DIR/root with `dpkg-deb -x`, and its
# modules.dep made with depmod, as installing the package would. Prints
# DIR/root, which configure takes as -DKERNEL_TEST_ROOT=. A second run for
# the same package and version keeps what is there.
set -euo pipefail
prog=fetch-test-kernel
[ $# -eq 1 ] || { echo "usage: $prog DIR" >&2; exit 2; }
dir=$1

package=$(apt-cache depends linux-image-amd64 2>/dev/null |
            awk '$1 == "Depends:" && $2 ~ /^linux-image-[0-9]/ { print $2; exit }')
if [ -z "$package" ]; then
  echo "$prog: apt-cache names no kernel image package that linux-image-amd64 depends on" >&2
  exit 1
fi
version=$(apt-cache show --no-all-versions "$package" | awk '$1 == "Version:" { print $2; exit }')
release=${package#linux-image-}  # the kernel's own version: boot/vmlinuz-RELEASE
root=$dir/root
stamp="$package $version"
if [ -f "$root/.package" ] && [ "$(cat "$root/.package")" = "$stamp" ]; then
  echo "$root"
  exit 0
fi

# The new tree is made beside the old one, which stays until it is done.
rm -rf "$dir/download" "$dir/unpacked"
mkdir -p "$dir/download"
# Run as root, apt would hand the download to its own user, who may not
# write here.
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(-o APT::Sandbox::User=root)
(cd "$dir/download" && apt-get download -qq "${sandbox[@]}" "$package=$version") >&2
dpkg-deb -x "$dir/download/"*.deb "$dir/unpacked"
depmod=$(command -v depmod || echo /sbin/depmod)
"$depmod" -b "$dir/unpacked" "$release"
echo "$stamp" > "$dir/unpacked/.package"
rm -rf "$root" "$dir/download"
mv "$dir/unpacked" "$root"
echo "$root"
