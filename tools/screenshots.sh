#!/usr/bin/env bash
# Makes the README's pictures (docs/images/readme-*.png) from the real program,
# so that they show what it does today: a fresh screenshot machine with the
# demo vault (<build>/screenshot-machine, made anew each run by
# tools/demo-setup.sh), the program on a virtual display (no window manager:
# the windows have no frames), driven with xdotool as a user drives it (the
# keyboard wherever the program takes it) and grabbed with ImageMagick's
# `import`.
#
#   bash tools/screenshots.sh                  # every picture
#   bash tools/screenshots.sh login check-in   # only these steps, in this order
#
# BUILD_DIR selects the build (default build/). The steps: login, check-in,
# main, context-menu; each expects those before it in this list to have run
# ("login" is put first when it is not asked for).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${BUILD_DIR:-$here/build}")"
images="$here/docs/images"
screen_width=1280
screen_height=800

# Ends the build's programs that run on the machine folder $1 (those the
# explorer started for itself), each by its id.
end_machine_processes() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid="${environ#/proc/}"
    pid="${pid%/environ}"
    case "$(readlink "/proc/$pid/exe" 2>/dev/null)" in
      "$build"/bin/*) ;;
      *) continue ;;
    esac
    if tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "PLATFORM_STATE_ROOT=$1"; then
      kill "$pid" 2>/dev/null || true
    fi
  done
}

# The folder in memory that holds the named objects (mutexes, mappings, the
# program's single-instance socket) of the machine folder $1 for this user:
# /dev/shm's "zentraviko-kernel-", the FNV-1a hash of the folder's path and
# the user id.
kernel_namespace() {
  python3 -c 'import os, sys
h = 1469598103934665603
for c in sys.argv[1].encode():
    h = ((h ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
print("/dev/shm/zentraviko-kernel-%016x-%d" % (h, os.geteuid()))' "$1"
}

# ---- outside the virtual display: packages, machine, then start it ---------
if [ -z "${SCREENSHOTS_DISPLAY_READY:-}" ]; then
  # xdotool drives the program, imagemagick grabs (import); xvfb comes with
  # tools/install-deps.sh.
  missing=()
  for p in xdotool imagemagick; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  # The same vault every run: the machine is made anew, and the processes a
  # previous run's program left on it (the server program that holds the
  # session's logins stays after the explorer) end first, or the new run
  # would find itself logged in already.
  end_machine_processes "$build/screenshot-machine"
  rm -rf "$build/screenshot-machine" "$(kernel_namespace "$build/screenshot-machine")"
  machine="$(DEMO_MACHINE="$build/screenshot-machine" BUILD_DIR="$build" bash "$here/tools/demo-setup.sh")"
  export SCREENSHOTS_DISPLAY_READY=1 PLATFORM_STATE_ROOT="$machine" BUILD_DIR="$build"
  exec xvfb-run -a -s "-screen 0 ${screen_width}x${screen_height}x24" bash "${BASH_SOURCE[0]}" "$@"
fi

# ---- inside the virtual display ---------------------------------------------
mkdir -p "$images"
work="$(mktemp -d)"
pids=()
finish() {
  local pid tries
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || continue
    # A program held in a modal dialog may not end at once.
    for tries in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -KILL "$pid" 2>/dev/null || true
  done
  end_machine_processes "$PLATFORM_STATE_ROOT"
  rm -rf "$work"
}
trap finish EXIT

fail() {
  echo "screenshots: $*" >&2
  import -window root "$work/failed.png" 2>/dev/null && cp "$work/failed.png" "$build/screenshots-failed.png" &&
    echo "screenshots: the screen at the failure is $build/screenshots-failed.png" >&2
  exit 1
}

# The whole screen into $1. A grab now and then never answers while a menu
# holds the pointer: it is given up after a while.
snap() { timeout 10 import -window root "$1"; }

# Waits until the screen stops changing: four grabs in a row, a moment
# apart, that are the same (rows load, bars follow the selection, menus open
# and dialogs paint at their own pace) but for a few pixels: a text field's
# blinking cursor.
settle() {
  local same=0 tries=0 changed
  snap "$work/previous.png" || true
  while ((tries < 150)); do
    sleep 0.15
    tries=$((tries + 1))
    snap "$work/current.png" || continue
    changed="$(compare -metric AE "$work/previous.png" "$work/current.png" null: 2>&1 || true)"
    if [ "${changed%% *}" -lt 40 ] 2>/dev/null; then
      ((++same < 3)) || return 0
    else
      same=0
    fi
    mv "$work/current.png" "$work/previous.png"
  done
  fail "the screen did not settle"
}

# The window with this exact title, once it is shown.
window_named() {
  timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -1 || fail "no window \"$1\""
}

# Waits until no window with this exact title is shown.
window_gone() {
  local tries=0
  while xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
    ((++tries < 200)) || fail "the window \"$1\" stays open"
    sleep 0.1
  done
}

# Grabs a window and whatever lies over it (menus, dialogs) into
# docs/images/<name>.png. There is no window manager, so no window has a
# frame: a thin border marks the picture's edge.
grab() {
  local window="$1" name="$2"
  settle
  local tries=0
  until timeout 10 import -screen -window "$window" "$work/grab.png"; do
    ((++tries < 3)) || fail "cannot grab the window for $name"
  done
  # Without the time stamps, a run that sees the same pixels writes the same file.
  convert "$work/grab.png" -bordercolor '#8c8c8c' -border 1 -strip -define png:exclude-chunks=date,time "$images/$name.png"
  echo "screenshots: docs/images/$name.png" >&2
}

keys() { xdotool key --clearmodifiers --delay 60 "$@"; }

# ITM-00010's row in the action pane once the assemblies are open (the third
# row; ITM-00220 is the second), and its context menu's entries, counted
# from where the right button was pressed on the row: the menu opens there.
pane_x=420
pane_row_y=125
pane_row_above_y=107
menu_check_out_dy=100
menu_check_in_dy=122
menu_change_state_dy=210
submenu_dx=260 # the first entry of a submenu, right of the menu
click_at() {
  xdotool mousemove --window "$main" "$1" "$2" click 1
  xdotool mousemove --window "$main" 700 600 # away, so nothing stays hot
  settle
}

# Chooses an entry of ITM-00010's context menu in the action pane.
item_menu() {
  xdotool mousemove --window "$main" "$pane_x" "$pane_row_y" click 3
  settle
  xdotool mousemove --window "$main" $((pane_x + 60)) $((pane_row_y + $1))
  settle
  xdotool click 1
}

start_program() {
  "$build/bin/Halvaran" >"$work/halvaran.log" 2>&1 &
  pids+=($!)
  main="$(window_named '.* - Halvaran')"
  settle
  xdotool windowsize "$main" 1180 720 windowmove "$main" 0 0
  xdotool windowfocus --sync "$main"
  settle
}

# The login dialog, reached as a user reaches it: opening the vault's row.
step_login() {
  keys Down # the vault's row, "Demo"
  keys Right
  local dialog
  dialog="$(window_named 'Log In')"
  xdotool type --delay 40 admin
  keys Tab
  xdotool type --delay 40 admin
  grab "$dialog" readme-login
  keys Return
  window_gone 'Log In'
  settle
  # The assemblies opened, their first item (ITM-00010) selected, for the
  # steps that follow.
  keys Down Right
  settle
  keys Down
  settle
}

# The main frame: the folder tree opened at the assemblies with an assembly
# item selected; the action pane lists the folder's items, the item opened to
# its links (the items of its bill of materials, its file, its BOM) with their
# versions and states, its file (checked in by the step before, so here in
# the working folder) selected and shown by the card preview. The action pane
# takes its focus from a click, the rest from the keyboard.
step_main() {
  # A click on the row above, then down: a click on the selected row itself
  # would start renaming it.
  click_at "$pane_x" "$pane_row_above_y"
  keys Down
  settle
  keys Right # opened: the items of its BOM, its file and its BOM
  settle
  keys Down Down Down Down Down # its file, A-00010.zvkasm
  settle
  grab "$main" readme-main-frame
}

# The check-in: the item checked out by the administrator with Check Out, its
# file changed, then Check In, whose confirmation takes a comment.
step_check_in() {
  item_menu "$menu_check_out_dy"
  window_named 'Check Out' >/dev/null
  settle
  keys Return
  window_gone 'Check Out'
  settle
  # A change to the checked-out assembly file, which the check-in stores as
  # its next version.
  printf 'shaft seat widened\n' >>"$PLATFORM_STATE_ROOT/vaults/demo-view/Projects/Conveyor/Assemblies/A-00010.zvkasm"
  item_menu "$menu_check_in_dy"
  local dialog
  dialog="$(window_named 'Unlock')"
  xdotool type --delay 20 "Shaft seat widened to 52 mm"
  grab "$dialog" readme-check-in
  keys Return
  window_gone 'Unlock'
  settle
}

# The context menu of an item, ITM-00010's row in the action pane clicked with
# the right button (the views open their menus on the right button only),
# with its Change State list open: the transitions its state allows (Work in
# Progress: "Submit for Review"). The first is then chosen and confirmed.
step_context_menu() {
  xdotool mousemove --window "$main" "$pane_x" "$pane_row_y" click 3
  settle
  xdotool mousemove --window "$main" $((pane_x + 60)) $((pane_row_y + menu_change_state_dy))
  settle
  grab "$main" readme-context-menu
  xdotool mousemove --window "$main" $((pane_x + submenu_dx)) $((pane_row_y + menu_change_state_dy))
  settle
  xdotool click 1
  window_named 'Change State' >/dev/null
  settle
  keys Return
  window_gone 'Change State'
  settle
}

steps=("$@")
((${#steps[@]})) || steps=(login check-in main context-menu)
[ "${steps[0]}" = login ] || steps=(login "${steps[@]}")
start_program
for step in "${steps[@]}"; do
  case "$step" in
    login) step_login ;;
    main) step_main ;;
    context-menu) step_context_menu ;;
    check-in) step_check_in ;;
    *) fail "unknown step \"$step\"" ;;
  esac
done
