#!/usr/bin/env bash
# Saves that fail for real, on the permissions of an ordinary user: a directory the program
# may not write to, with and without an earlier application file in it. Root is not stopped by
# permissions, so as root the program runs as the user nobody.
set -euo pipefail
replay=$1

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"

as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    "$@"
  fi
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# CODER, Esc, save; it fails; try again, it fails again; back to the form; Esc and leave.
cat >"$work/save.script" <<'SCRIPT'
key Down
key Down
key Enter
key Enter
type kim
key Enter
key Esc
key y
key r
key Esc
key Esc
key n
SCRIPT
chmod 644 "$work/save.script"

# 1. A directory the program cannot write to.
mkdir "$work/locked"
chmod 555 "$work/locked"
status=0
(cd "$work/locked" && as_user "$replay" --date 1996-12-02 "$work/save.script") \
  >"$work/out1" 2>"$work/err1" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(grep -c 'could not save CODER.app: Permission denied' "$work/err1")" -eq 2 ] ||
  fail "no reason on standard error: $(cat "$work/err1")"
# 200 ms after the edit, 250 ms with the failed line blank before the retry.
grep -q 'replay: frames=173 waited_ms=450 left=0' "$work/err1" || fail "$(cat "$work/err1")"
[ -z "$(ls -A "$work/locked")" ] || fail "files left behind: $(ls -A "$work/locked")"

# 2. The same, with the applicant's earlier file in it, which the program may write: it must
# come out of the failed save untouched, with no temporary file beside it.
mkdir "$work/earlier"
printf 'the earlier application\r\n' >"$work/earlier/CODER.app"
if [ "$(id -u)" -eq 0 ]; then chown nobody "$work/earlier/CODER.app"; fi
chmod 644 "$work/earlier/CODER.app"
chmod 555 "$work/earlier"
status=0
(cd "$work/earlier" && as_user "$replay" --date 1996-12-02 "$work/save.script") \
  >"$work/out2" 2>"$work/err2" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q 'could not save CODER.app' "$work/err2" || fail "no reason: $(cat "$work/err2")"
[ "$(cat "$work/earlier/CODER.app")" = "$(printf 'the earlier application\r')" ] ||
  fail "the earlier file changed"
[ "$(ls -A "$work/earlier")" = "CODER.app" ] || fail "files left behind: $(ls -A "$work/earlier")"

# 3. Once the directory may be written, the same run saves (its "r" then ends the
# instructions) and the earlier file is replaced.
chmod 755 "$work/earlier"
if [ "$(id -u)" -eq 0 ]; then chown nobody "$work/earlier"; fi
status=0
(cd "$work/earlier" && as_user "$replay" --date 1996-12-02 "$work/save.script") \
  >"$work/out3" 2>"$work/err3" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '^handle         - KIM' "$work/earlier/CODER.app" || fail "not replaced"
[ "$(ls -A "$work/earlier")" = "CODER.app" ] || fail "files left behind: $(ls -A "$work/earlier")"
echo "failed saves keep everything"
