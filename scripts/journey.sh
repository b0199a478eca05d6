#!/usr/bin/env bash
# The user's journey through the real program: start -> import -> key shortcuts -> print to PDF
# -> save -> exit -> restart. Fails on a crash, a hang or a missing file.
#
#   scripts/journey.sh [VXAPP]      (default build/release/bin/vxapp)
#
# JOURNEY_OUT keeps each step's screenshot there (default: a temporary folder, kept on failure);
# JOURNEY_BOUND is the seconds any one wait may take (default 60: a sanitizer build on two loaded
# cores).
set -euo pipefail
XNAME=journey
APP="${1:-}"
XOUT="${JOURNEY_OUT:-}"
XBOUND="${JOURNEY_BOUND:-60}"
# shellcheck source=scripts/xdriver.sh
source "$(dirname "$0")/xdriver.sh"

DEMO="$ROOT/resources/demo"
JOB="$WORK/journey.vwk"
PDF="$HOME/print.pdf"

# The files the user works with sit in the home folder, where the file dialogs start.
cp "$DEMO/LimeSDR-QPCIe_1v2.GTL" "$DEMO/LimeSDR-QPCIe_1v2-RoundHoles.TXT" "$HOME/"

main_window() { wait_window "^Lumora - $1"; }

# A file dialog takes the absolute path typed into its name field.
choose_file() {
  local dialog="$1" path="$2" win
  win="$(wait_window "^$dialog\$")"
  keys "$win" ctrl+a
  type_text "$path"
  xdotool key Return
  # The name field's completer may take the first Return for itself.
  local end=$((SECONDS + 5))
  while [ $SECONDS -lt $end ] && [ -n "$(xdotool search --onlyvisible --name "^$dialog\$" 2>/dev/null || true)" ]; do
    xdotool sleep 0.2
    [ -n "$(xdotool search --onlyvisible --name "^$dialog\$" 2>/dev/null || true)" ] && xdotool key Return
  done
  wait_gone "^$dialog\$"
}

step "start on a new job"
start_app
MAIN="$(main_window "VWK")"
shot start

step "File > Import of a Gerber layer (Alt+F, I)"
keys "$MAIN" alt+f i
choose_file "Import" "$HOME/LimeSDR-QPCIe_1v2.GTL"
win="$(wait_window "^Import - File Type Confirmation\$")"
keys "$win" Return
win="$(wait_window "^File Import Results\$")"
shot import-results
keys "$win" Return
wait_gone "^File Import Results\$"
shot imported

step "keys: Ctrl+U opens Units, Escape closes it"
keys "$MAIN" ctrl+u
win="$(wait_window "^Units\$")"
keys "$win" Escape
wait_gone "^Units\$"

step "print to a PDF file (Ctrl+P)"
keys "$MAIN" ctrl+p
win="$(wait_window "^Print Setup\$")"
shot print-setup
keys "$win" Return
win="$(wait_window "^Print\$")"
shot print-dialog
# With no printer installed the dialog offers "Print to File (PDF)", writing print.pdf in the
# home folder.
keys "$win" Return
wait_gone "^Print\$"
wait_file "$PDF"
head -c 5 "$PDF" | grep -q '%PDF-' || fail "$PDF is not a PDF file"

step "Save As (F12)"
keys "$MAIN" F12
choose_file "Save As" "$JOB"
wait_file "$JOB"
MAIN="$(main_window "journey.vwk")"
shot saved

step "File > Exit (Alt+F, X)"
keys "$MAIN" alt+f x
wait_exit

step "start again on the saved job"
start_app "$JOB"
MAIN="$(main_window "journey.vwk")"
shot restarted

step "File > Exit again"
keys "$MAIN" alt+f x
wait_exit

echo "journey: passed ($step_no steps)"
