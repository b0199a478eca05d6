#!/usr/bin/env bash
# Makes docs/screenshot.png: the program on its demo board, in a real window under Xvfb.
#
#   scripts/screenshot.sh [VXAPP]      (default build/release/bin/vxapp; `make run` builds it)
set -euo pipefail
XNAME=screenshot
APP="${1:-}"
# shellcheck source=scripts/xdriver.sh
source "$(dirname "$0")/xdriver.sh"

step "start on the demo board"
start_app --demo="$ROOT/resources/demo"
MAIN="$(wait_window "^Lumora - ")"
wait_idle
mkdir -p "$ROOT/docs"
scrot -o "$ROOT/docs/screenshot.png" || fail "scrot could not take the screenshot"

step "File > Exit"
keys "$MAIN" alt+f x
wait_exit
echo "$XNAME: wrote docs/screenshot.png"
