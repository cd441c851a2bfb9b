#!/usr/bin/env bash
# Makes the README's pictures (docs/images/readme-*.png) from the real program,
# so that they show what it does today: a fresh screenshot machine with the
# demo vault (<build>/screenshot-machine, made anew each run by
# tools/demo-setup.sh), the program on a virtual display with a small window
# manager for the windows' frames, driven with xdotool as a user drives it
# (the keyboard wherever the program takes it) and grabbed with ImageMagick's
# `import`.
#
#   bash tools/screenshots.sh            # every picture
#   bash tools/screenshots.sh login main # only these steps (in this order)
#
# BUILD_DIR selects the build (default build/). The steps: login, main,
# preview, context-menu, check-in; each after "login" expects the one before
# it to have run (the script puts "login" first when it is not asked for).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
images="$here/docs/images"
screen_width=1280
screen_height=800

# ---- outside the virtual display: packages, machine, then start it ---------
if [ -z "${SCREENSHOTS_DISPLAY_READY:-}" ]; then
  # xdotool drives the program, imagemagick grabs (import) and compares
  # (compare), openbox frames the windows; xvfb comes with tools/install-deps.sh.
  missing=()
  for p in xdotool imagemagick openbox x11-utils; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  # The same vault every run: the machine is made anew.
  rm -rf "$build/screenshot-machine"
  machine="$(DEMO_MACHINE="$build/screenshot-machine" BUILD_DIR="$build" bash "$here/tools/demo-setup.sh")"
  export SCREENSHOTS_DISPLAY_READY=1 PLATFORM_STATE_ROOT="$machine" BUILD_DIR="$build"
  exec xvfb-run -a -s "-screen 0 ${screen_width}x${screen_height}x24" bash "${BASH_SOURCE[0]}" "$@"
fi

# ---- inside the virtual display ---------------------------------------------
mkdir -p "$images"
work="$(mktemp -d)"
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT

fail() {
  echo "screenshots: $*" >&2
  import -window root "$work/failed.png" 2>/dev/null && cp "$work/failed.png" "$build/screenshots-failed.png" &&
    echo "screenshots: the screen at the failure is $build/screenshots-failed.png" >&2
  exit 1
}

# Waits until the screen stops changing: two grabs a moment apart that are the
# same (rows load, menus open and dialogs paint at their own pace).
settle() {
  local previous="" current tries=0
  while ((tries < 100)); do
    current="$(import -window root rgb:- | md5sum)"
    [ "$current" = "$previous" ] && return 0
    previous="$current"
    tries=$((tries + 1))
    sleep 0.15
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

# Grabs a window with its frame, and whatever lies over it (menus, dialogs),
# into docs/images/<name>.png.
grab() {
  local window="$1" name="$2"
  settle
  import -screen -frame -window "$window" "$images/$name.png"
  echo "screenshots: docs/images/$name.png" >&2
}

keys() { xdotool key --clearmodifiers --delay 60 "$@"; }

# The item-command bar's buttons, by their place on the bar: the bar shows
# the commands the selection allows, in a fixed order, so for an assembly item
# of the demo vault as the administrator sees it these are where they stand.
# (The bar has no keys of its own.)
bar_y=37
check_out_x=247 # an item not checked out
check_in_x=218  # an item checked out by the user
click_bar() {
  xdotool mousemove --window "$main" "$1" "$bar_y" click 1
  xdotool mousemove --window "$main" 700 400 # away, so no button stays hot
}

# Moves the selection off the row and back, which shows the bar for the
# row's present state (after a check-out, for example).
reselect() {
  keys Down
  settle
  keys Up
  settle
}

start_program() {
  openbox --config-file /dev/null >/dev/null 2>&1 &
  pids+=($!)
  # The window manager is up when it names itself on the root window.
  local tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    ((++tries < 100)) || fail "the window manager did not start"
    sleep 0.1
  done
  "$build/bin/Halvaran" >"$work/halvaran.log" 2>&1 &
  pids+=($!)
  main="$(window_named '.* - Halvaran')"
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
}

# The main frame: the folder tree opened at the assemblies, an assembly item
# selected and the action pane listing its links with versions and states.
step_main() {
  keys Down Right # "Assemblies", opened
  settle
  keys Down # its first item, ITM-00010
  settle
  keys Right # opened: its files and the items of its BOM
  settle
  grab "$main" readme-main-frame
}

# The card preview of the gearbox's drawing sheet.
step_preview() {
  fail "the preview step is not written yet"
}

# The context menu of the selected item.
step_context_menu() {
  keys Menu
  settle
  grab "$main" readme-context-menu
  keys Escape
  settle
}

# The check-in: the item checked out by the administrator with Check Out,
# then Check In, whose confirmation takes a comment.
step_check_in() {
  click_bar "$check_out_x"
  window_named 'Check Out' >/dev/null
  settle
  keys Return
  window_gone 'Check Out'
  settle
  reselect
  click_bar "$check_in_x"
  local dialog
  dialog="$(window_named 'Unlock')"
  xdotool type --delay 20 "Bearing seat widened to 52 mm"
  grab "$main" readme-check-in
  keys Return
  window_gone 'Unlock'
  settle
}

steps=("$@")
((${#steps[@]})) || steps=(login main preview context-menu check-in)
[ "${steps[0]}" = login ] || steps=(login "${steps[@]}")
start_program
for step in "${steps[@]}"; do
  case "$step" in
    login) step_login ;;
    main) step_main ;;
    preview) step_preview ;;
    context-menu) step_context_menu ;;
    check-in) step_check_in ;;
    *) fail "unknown step \"$step\"" ;;
  esac
done
