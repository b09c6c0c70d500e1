#!/usr/bin/env bash
# The window build where a display is named but cannot be opened: a server that is not
# running, with SDL left to choose its driver and with X11 asked for by name. Each time the
# program says so in one line on standard error, ends with status 1, and writes nothing.
# (No display named at all, and SDL's dummy and offscreen drivers, are run by the window
# tests.)
set -euo pipefail
appgen=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A display number with no server behind it.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done

for driver in "" x11; do
  mkdir "$work/run"
  status=0
  (cd "$work/run" && env -u WAYLAND_DISPLAY DISPLAY=":$n" ${driver:+SDL_VIDEODRIVER=$driver} \
    timeout 20 "$appgen" </dev/null >"$work/out" 2>"$work/err") || status=$?
  what="DISPLAY=:$n${driver:+ SDL_VIDEODRIVER=$driver}"
  [ "$status" -eq 1 ] || fail "$what: exit status $status"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line: $(cat "$work/err")"
  grep -q '^quor-appgen: ' "$work/err" || fail "$what: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$what: wrote to standard output"
  [ -z "$(ls -A "$work/run")" ] || fail "$what: left files"
  echo "$what: $(cat "$work/err")"
  rm -rf "$work/run"
done
