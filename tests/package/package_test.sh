#!/usr/bin/env bash
# The Debian package as a user receives it: built by scripts/package, unpacked into a scratch
# root with dpkg-deb -x, and checked there; and, without the package, what the build tree
# installs.
#
#   package_test.sh CHECK SOURCE_DIR BUILD_DIR WORK_DIR VERSION DATE APP_ID ICON_SIZES [REPLAY]
#
# VERSION and DATE are the release's (project() and QUOR_RELEASE_DATE). CHECK is one of
#   one-version   NEWS.md, debian/changelog, the manual pages, the metainfo and the --version
#              of both programs (REPLAY and quor-appgen beside it) give VERSION, and those that
#              give a date DATE
#   texts      the build tree's desktop entry, metainfo and manual pages pass their validators
#   build      make the package into WORK_DIR with the umask 077 and unpack it into
#              WORK_DIR/root (the checks below need this first)
#   reproducible  the same package once more from a second clone of the source in another
#              directory, with the umask 022, which must give the same bytes
#   lint       lintian on the .changes, with --pedantic; appstreamcli on the unpacked tree
#   layout     every file where the desktop and the system expect it, one version everywhere,
#              hardened binaries that name nothing of this machine; an icon of each of the
#              ICON_SIZES ("16 22 ...") in pixels
#   installed  the installed programs run from a copy of the root with the source and build
#              trees hidden: -h, --help, --version, and a saved application byte for byte as
#              the build tree's replay tool (REPLAY) saves it; and cmake --install of the build
#              tree into another prefix, whose manual page names the documents there
# A check whose tools are not installed says so and exits with 77, which ctest counts as
# skipped.
set -euo pipefail

check=$1 source_dir=$2 build_dir=$3 work=$4 version=$5 release_date=$6 app_id=$7 icon_sizes=$8
replay=${9:-}
root=$work/root
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

expect_equal() {  # what, got, wanted
  [ "$2" = "$3" ] || fail "$1: got '$2', wanted '$3'"
}

# Width, height and colour type of a PNG, from its header.
png_header() {
  od -An -tu1 -j16 -N10 "$1" | awk '{ printf "%d %d %d\n", ($1*2^24)+($2*2^16)+($3*2^8)+$4, ($5*2^24)+($6*2^16)+($7*2^8)+$8, $10 }'
}

# The value of KEY in the [Desktop Entry] group of a desktop file.
desktop_key() {
  sed -n "/^\[Desktop Entry\]/,/^\[/{s/^$2=//p}" "$1"
}

package_file() {
  ls "$work"/quor-appgen_*.deb
}

# Exits as skipped, with the reason, when one of the programs named is not installed.
needs() {  # program...
  local missing=()
  for program; do command -v "$program" >/dev/null || missing+=("$program"); done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "skipped: ${missing[*]} not installed (scripts/install-deps --for-tests installs them)"
    exit 77
  fi
}

# The version of the newest entry of a Debian changelog, and its upstream part.
changelog_version() {
  sed -n '1s/^[a-z0-9.+-]* (\([^)]*\)).*/\1/p' "$1"
}
upstream_version() {
  local upstream=${1#*:}
  echo "${upstream%-*}"
}

case $check in
one-version)
  debian_version=$(changelog_version "$source_dir/debian/changelog")
  expect_equal "debian/changelog's upstream version" "$(upstream_version "$debian_version")" \
    "$version"
  expect_equal "NEWS.md's newest release" "$(grep -m1 '^## ' "$source_dir/NEWS.md")" \
    "## $version ($release_date)"
  for page in quor-appgen.1 quor-appgen-replay.1; do
    header=$(grep '^\.TH' "$build_dir/packaging/man/$page")
    grep -q " \"$release_date\" \"quor-appgen $version\" " <<<"$header" ||
      fail "$page: header '$header' lacks the date $release_date or the version $version"
  done
  metainfo=$build_dir/packaging/$app_id.metainfo.xml
  expect_equal "metainfo's newest release" "$(grep -m1 -o '<release [^>]*>' "$metainfo")" \
    "<release version=\"$version\" date=\"$release_date\">"
  expect_equal "quor-appgen-replay --version" "$("$replay" --version)" \
    "quor-appgen-replay $version"
  window=$(dirname "$replay")/quor-appgen
  if [ -x "$window" ]; then
    expect_equal "quor-appgen --version" "$("$window" --version)" "quor-appgen $version"
  fi
  ;;

texts)
  needs desktop-file-validate appstreamcli groff man
  out=$(desktop-file-validate "$source_dir/packaging/$app_id.desktop" 2>&1) ||
    fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate says: $out"
  out=$(appstreamcli validate --no-net --pedantic --no-color \
    "$build_dir/packaging/$app_id.metainfo.xml" 2>&1) || fail "appstreamcli validate: $out"

  man_warnings=$(mktemp "${TMPDIR:-/tmp}/quor-package-test-XXXXXX")
  trap 'rm -f "$man_warnings"' EXIT
  for page in "$build_dir"/packaging/man/quor-appgen-replay.1 \
    "$build_dir"/packaging/man/quor-appgen.1; do
    out=$(groff -ww -z -man "$page" 2>&1) || fail "groff on $page: $out"
    [ -z "$out" ] || fail "groff warns on $(basename "$page"): $out"
    # The text for the sections below, the warnings apart.
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$man_warnings") ||
      fail "man -l $page fails: $(cat "$man_warnings")"
    out=$(cat "$man_warnings")
    [ -z "$out" ] || fail "man -l warns on $(basename "$page"): $out"
    # Every section a reader looks for is there.
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
      grep -q "^$section" <<<"$text" || fail "$(basename "$page") has no $section section"
    done
  done
  ;;

build)
  needs dpkg-buildpackage dh
  # A builder's umask must not reach the package's modes.
  (umask 077 && "$source_dir/scripts/package" "$work" >/dev/null)
  deb=$(package_file)
  debian_version=$(changelog_version "$source_dir/debian/changelog")
  expect_equal "package file" "$(basename "$deb")" \
    "quor-appgen_${debian_version}_$(dpkg --print-architecture).deb"
  rm -rf "$root"
  dpkg-deb -x "$deb" "$root"
  ;;

reproducible)
  deb=$(package_file)
  # Another directory, at another depth, and the working tree's changes too, so that the check
  # holds while they are being made.
  second=$work/elsewhere/a-second-clone
  rm -rf "$work/elsewhere"
  mkdir -p "$work/elsewhere"
  if [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = \
    "$(cd "$source_dir" && pwd -P)" ]; then
    git clone --quiet "$source_dir" "$second"
    git -C "$source_dir" diff HEAD --binary | (cd "$second" && git apply --allow-empty)
  else
    # The tree as it is, without its build trees: this one's among them, wherever it lies.
    exclude=(--exclude=./build --exclude='./build-*' --exclude='./obj-*' --exclude=node_modules)
    case $build_dir in "$source_dir"/*) exclude+=("--exclude=./${build_dir#"$source_dir"/}") ;; esac
    mkdir "$second"
    (cd "$source_dir" && tar -c "${exclude[@]}" .) | (cd "$second" && tar -x)
  fi
  (umask 022 && "$second/scripts/package" "$work/elsewhere/package" >/dev/null)
  cmp "$deb" "$work/elsewhere/package/$(basename "$deb")" ||
    fail "two builds of the same source differ: $(sha256sum "$deb" "$work/elsewhere/package/"*.deb)"
  rm -rf "$work/elsewhere"
  ;;

lint)
  needs lintian appstreamcli
  changes=$(ls "$work"/quor-appgen_*.changes)
  # Errors, warnings, and the pedantic and informational tags too: none is expected but the
  # one every first upload without a bug to close has.
  lint_status=0
  lint_out=$(lintian --pedantic --display-info --fail-on error,warning \
    --suppress-tags initial-upload-closes-no-bugs "$changes" 2>&1) || lint_status=$?
  lint_out=$(grep -v '^running with root privileges' <<<"$lint_out" || true)
  if [ -n "$lint_out" ]; then fail "lintian says:"$'\n'"$lint_out"; fi
  [ "$lint_status" -eq 0 ] || fail "lintian exits with failure"

  # The tree as a whole: the metainfo's desktop entry and its icons are found in it.
  out=$(appstreamcli validate-tree --no-net --no-color "$root" 2>&1) ||
    fail "appstreamcli validate-tree: $out"
  ;;

layout)
  deb=$(package_file)
  expect_equal "Package" "$(dpkg-deb -f "$deb" Package)" quor-appgen
  expect_equal "Version" "$(upstream_version "$(dpkg-deb -f "$deb" Version)")" "$version"
  expect_equal "Section" "$(dpkg-deb -f "$deb" Section)" utils
  expect_equal "Priority" "$(dpkg-deb -f "$deb" Priority)" optional
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libsdl2-2.0-0 libpng16-16 libstdc++6; do
    grep -q "\b$library (>= " <<<"$depends" || fail "Depends lacks $library: $depends"
  done
  [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"
  # The long description is the metainfo's text, as description.txt has it.
  expect_equal "Description" "$(dpkg-deb -f "$deb" Description | tail -n +2)" \
    "$(sed -e 's/^$/./' -e 's/^/ /' "$source_dir/packaging/description.txt")"
  [ -n "$(dpkg-deb -f "$deb" Homepage)" ] || fail "no Homepage"

  # The desktop entry: its program and its icon resolve inside the root.
  desktop=$root/usr/share/applications/$app_id.desktop
  [ -f "$desktop" ] || fail "no desktop entry $desktop"
  expect_equal "Terminal" "$(desktop_key "$desktop" Terminal)" false
  exec_program=$(desktop_key "$desktop" Exec | awk '{ print $1 }')
  [ -x "$root/usr/bin/$exec_program" ] || fail "Exec=$exec_program is not in usr/bin"
  icon=$(desktop_key "$desktop" Icon)
  for size in $icon_sizes; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
    if [ -f "$png" ]; then
      expect_equal "$(basename "$(dirname "$(dirname "$png")")") icon" "$(png_header "$png")" \
        "$size $size 6"
    else
      fail "no $size pixel icon for Icon=$icon"
    fi
  done

  # The metainfo names this desktop entry, this version and the icon's program.
  metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
  grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $app_id.desktop"
  grep -q "<release version=\"$version\" date=\"$release_date\"" "$metainfo" ||
    fail "metainfo's release is not $version of $release_date"

  # The manual pages, the changelogs and the copyright file, with the same version and date.
  for page in man1/quor-appgen-replay.1 man1/quor-appgen.1; do
    header=$(zcat "$root/usr/share/man/$page.gz" | grep '^\.TH')
    grep -q "\"$release_date\" \"quor-appgen $version\"" <<<"$header" ||
      fail "$page: header '$header' lacks the date $release_date or version $version"
  done
  doc=$root/usr/share/doc/quor-appgen
  expect_equal "the Debian changelog's version" \
    "$(zcat "$doc/changelog.Debian.gz" | dpkg-parsechangelog -l - -S Version)" \
    "$(dpkg-deb -f "$deb" Version)"
  # The upstream changelog is NEWS.md, whose newest release is this one.
  expect_equal "the upstream changelog's newest release" \
    "$(zcat "$doc/changelog.gz" | grep -m1 '^## ')" "## $version ($release_date)"
  cmp -s "$doc/copyright" "$source_dir/debian/copyright" ||
    fail "the copyright file is not debian/copyright"
  for file in README.md.gz docs/faults.md.gz docs/title-screen.png docs/form-page.png; do
    [ -f "$doc/$file" ] || fail "no $file under the doc directory"
  done
  # Documents over 4 kB go compressed, as dh_compress leaves them, but the copyright file and
  # pictures.
  uncompressed=$(find "$doc" -type f -size +4k ! -name '*.gz' ! -name copyright ! -name '*.png')
  [ -z "$uncompressed" ] || fail "not compressed: $uncompressed"
  # The manual page names the documents where they are.
  named=$(zcat "$root/usr/share/man/man1/quor-appgen.1.gz" | sed -n 's|^\.I \(/.*/README[^ ]*\)$|\1|p')
  [ -n "$named" ] && [ -f "$root$named" ] || fail "the manual page names '$named', which is not there"

  # One meaning throughout: a utility, in Debian's section, the manual's and the desktop's.
  expect_equal "desktop category" "$(desktop_key "$desktop" Categories)" "Utility;"

  # The modes and owners whatever the builder's umask, which was 077.
  modes=$(dpkg-deb -c "$deb" | awk '{ print $1, $2 }' | sort -u | tr '\n' ',')
  expect_equal "modes and owners" "$modes" \
    "-rw-r--r-- root/root,-rwxr-xr-x root/root,drwxr-xr-x root/root,"
  # Binaries: hardened, stripped, and looking nowhere but in the system for libraries.
  for program in quor-appgen quor-appgen-replay; do
    binary=$root/usr/bin/$program
    dynamic=$(readelf -dW "$binary")
    ! grep -qE 'RPATH|RUNPATH' <<<"$dynamic" || fail "$program has a RUNPATH or RPATH"
    grep -q 'BIND_NOW' <<<"$dynamic" || fail "$program is not linked with -z now"
    grep -q 'PIE' <<<"$dynamic" || fail "$program is not a PIE"
    readelf -lW "$binary" | grep -q GNU_RELRO || fail "$program has no RELRO"
    symbols=$(nm -D "$binary")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
    grep -qE '__[a-z]+_chk@' <<<"$symbols" || fail "$program has no fortified calls"
    ! readelf -SW "$binary" | grep -qE '\.symtab|\.debug_|\.comment' ||
      fail "$program is not stripped"
  done

  # Nothing installed names the tree it was built from.
  for tree in "$source_dir" "$build_dir" "$work"; do
    named=$(grep -rlF "$tree" "$root" || true)
    [ -z "$named" ] || fail "these installed files name $tree: $named"
  done
  ;;

installed)
  [ -x "$replay" ] || {
    echo "usage: ... installed ... REPLAY" >&2
    exit 2
  }
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/quor-package-test-XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  cp -a "$root" "$scratch/root"
  mkdir "$scratch/build-tree" "$scratch/installed"
  script=$source_dir/tests/package/save-application.replay
  cp "$script" "$scratch/save-application.replay"

  # The build tree's run, to compare with.
  (cd "$scratch/build-tree" &&
    "$replay" --date 2026-12-21 ../save-application.replay >stdout 2>stderr) ||
    fail "the build tree's replay tool failed: $(cat "$scratch/build-tree/stderr")"

  # The installed programs, with the source and build trees out of sight: under a mount
  # namespace of its own each is covered by an empty file system. Where namespaces are not
  # allowed, they run from another directory only.
  hide=()
  for tree in "$source_dir" "$build_dir"; do hide+=("$(cd "$tree" && pwd)"); done
  cat >"$scratch/run-installed" <<EOF
#!/usr/bin/env bash
set -eu
if [ "\${QUOR_HIDE_TREES:-0}" = 1 ]; then
  for tree in ${hide[*]}; do
    mount -t tmpfs -o size=1m none "\$tree" 2>/dev/null || true
  done
  for tree in ${hide[*]}; do
    if [ -n "\$(ls -A "\$tree" 2>/dev/null)" ]; then echo "cannot hide \$tree" >&2; exit 99; fi
  done
fi
cd "$scratch/installed"
bin=$scratch/root/usr/bin
PATH=\$bin:/usr/bin:/bin
"\$bin/quor-appgen" --version >version.window
"\$bin/quor-appgen" --help >help.window
"\$bin/quor-appgen" -h >short-help.window
"\$bin/quor-appgen-replay" --version >version.replay
"\$bin/quor-appgen-replay" --help >help.replay
"\$bin/quor-appgen-replay" -h >short-help.replay
status=0
quor-appgen-replay --date 2026-12-21 ../save-application.replay >stdout 2>stderr || status=\$?
echo \$status >status
EOF
  chmod +x "$scratch/run-installed"
  if unshare --user --map-root-user --mount true 2>/dev/null; then
    QUOR_HIDE_TREES=1 unshare --user --map-root-user --mount "$scratch/run-installed" ||
      fail "the installed programs could not be run with the trees hidden ($?)"
  else
    echo "note: no user namespaces here; the installed programs run with the trees in sight" >&2
    "$scratch/run-installed" || fail "the installed programs could not be run ($?)"
  fi

  cd "$scratch/installed"
  expect_equal "quor-appgen --version" "$(cat version.window)" "quor-appgen $version"
  expect_equal "quor-appgen-replay --version" "$(cat version.replay)" "quor-appgen-replay $version"
  grep -q '^usage: quor-appgen' help.window || fail "quor-appgen --help: $(cat help.window)"
  grep -q 'Esc' help.window || fail "quor-appgen --help names no keys: $(cat help.window)"
  grep -q '^usage: quor-appgen-replay' help.replay ||
    fail "quor-appgen-replay --help: $(cat help.replay)"
  cmp -s help.window short-help.window || fail "quor-appgen -h is not its --help"
  cmp -s help.replay short-help.replay || fail "quor-appgen-replay -h is not its --help"
  expect_equal "installed replay's status" "$(cat status)" 0
  [ -f TRACKER.app ] || fail "the installed replay tool saved no TRACKER.app: $(cat stderr)"
  cmp -s TRACKER.app ../build-tree/TRACKER.app || fail "TRACKER.app differs from the build tree's"
  cmp -s stdout ../build-tree/stdout || fail "the banner differs from the build tree's"
  cmp -s stderr ../build-tree/stderr || fail "the summary line differs from the build tree's"

  # Without the package: the build tree installed under another prefix, as the README says.
  prefix=$scratch/prefix
  cmake --install "$build_dir" --strip --prefix "$prefix" >/dev/null ||
    fail "cmake --install $build_dir --prefix $prefix fails"
  named=$(zcat "$prefix/share/man/man1/quor-appgen.1.gz" | sed -n 's|^\.I \(/.*/README[^ ]*\)$|\1|p')
  expect_equal "the installed manual page's README" "$named" \
    "$prefix/share/doc/quor-appgen/README.md.gz"
  [ -f "$named" ] || fail "$named was not installed"
  ;;

*)
  echo "unknown check '$check'" >&2
  exit 2
  ;;
esac

[ "$failures" -eq 0 ] || {
  echo "$failures failed" >&2
  exit 1
}
