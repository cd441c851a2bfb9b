#!/usr/bin/env bash
# Sets up a fresh machine and runs the explorer on a demo vault: the set-up of
# tools/demo-setup.sh (packages, build in build/, a private machine state under
# build/demo-machine with the demo vault), then the program in a window. Without
# a display it says how to start it and ends after the set-up.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
export PLATFORM_STATE_ROOT
PLATFORM_STATE_ROOT="$(BUILD_DIR="$build" bash "$here/tools/demo-setup.sh")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "The demo vault is ready, but there is no display (neither DISPLAY nor WAYLAND_DISPLAY) to show the explorer on."
  echo "Start it in a virtual display with:"
  echo "  PLATFORM_STATE_ROOT='$PLATFORM_STATE_ROOT' xvfb-run -a '$build/bin/Halvaran'"
  exit 0
fi
exec "$build/bin/Halvaran" "$@"
