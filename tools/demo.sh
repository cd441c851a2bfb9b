#!/usr/bin/env bash
# Sets up a fresh machine and runs the explorer on a demo vault.
# Installs the packages, builds in build/ what the program needs (the program
# Halvaran, the servers it loads, the vault client's components and the
# administration tool; not the tests), makes a private machine state under
# build/demo-machine, registers the servers into it, creates the demo vault
# there (once) and starts the program there in a window. Without a display it
# says how to start it and ends after the set-up.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
bash "$here/tools/install-deps.sh"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Halvaran brings the servers and components it loads with it.
cmake --build "$build" -j "$(nproc)" --target Halvaran vaultadmin
export PLATFORM_STATE_ROOT="$build/demo-machine"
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
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "The demo vault is ready, but there is no display (neither DISPLAY nor WAYLAND_DISPLAY) to show the explorer on."
  echo "Start it in a virtual display with:"
  echo "  PLATFORM_STATE_ROOT='$PLATFORM_STATE_ROOT' xvfb-run -a '$build/bin/Halvaran'"
  exit 0
fi
exec "$build/bin/Halvaran" "$@"
