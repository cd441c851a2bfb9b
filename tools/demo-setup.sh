#!/usr/bin/env bash
# Sets up the demo machine and prints its folder: installs the packages,
# builds in build/ (BUILD_DIR to choose another) what the program needs (the
# program Halvaran, the servers it loads, the vault client's components and
# the administration tool; not the tests), makes a private machine state under
# <build>/demo-machine, registers the servers into it and creates the demo vault
# there (once); DEMO_MACHINE names another folder for the machine. Used by
# tools/demo.sh and tools/screenshots.sh; its progress goes to standard error,
# the machine's folder alone to standard output.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
{
bash "$here/tools/install-deps.sh"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Halvaran brings the servers and components it loads with it.
cmake --build "$build" -j "$(nproc)" --target Halvaran vaultadmin
export PLATFORM_STATE_ROOT="${DEMO_MACHINE:-$build/demo-machine}"
mkdir -p "$PLATFORM_STATE_ROOT"
bash "$here/tools/setup-machine.sh" "$build"
# The demo vault, made once into the demo machine (database and archive in
# vaults/server, view folder vaults/demo-view) and filled with the demo content.
# A later run finds it registered and keeps it as it is.
vaults="$PLATFORM_STATE_ROOT/vaults"
listed="$("$build/bin/vaultadmin" list)"
if ! grep -q '^Demo ' <<<"$listed"; then
  # The administrator's password goes on standard input, never on the command line.
  printf '%s\n' admin | "$build/bin/vaultadmin" create Demo --server "$vaults/server" --view "$vaults/demo-view" --admin-password
  "$build/bin/vaultadmin" seed-demo Demo
  # The gearbox's documentation, for the preview: a drawing sheet and a
  # picture (drawn by vaultclient/admin/demo/draw_demo_documents.py).
  for document in "GB-1000 Gearbox.pdf" "GB-1000 Gearbox.png"; do
    "$build/bin/vaultadmin" import Demo "$here/vaultclient/admin/demo/$document" '\Projects\Gearbox\Documentation\'
  done
fi
} >&2
echo "$PLATFORM_STATE_ROOT"
