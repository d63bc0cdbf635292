#!/usr/bin/env bash
# Quick start (a): install what is missing, build, start the program on the
# embedded SQLite database (created with demo data on first run).
# Arguments go to the program (for example --tour DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ] && [[ " $* " != *" --tour "* && " $* " != *" --tour="* ]]; then
  echo "The program needs a desktop session (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  echo "Run this from a graphical session, or save a picture of every window with: scripts/run.sh --tour DIR" >&2
  exit 1
fi
scripts/deps.sh
source scripts/build.sh
hanlin_build hanlin hanlin-admin
exec build/src/hanlin "$@"
