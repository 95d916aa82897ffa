#!/usr/bin/env bash
# The Debian package as a user gets it: built with CPack, installed into a scratch root
# (or with apt-get), checked with the Debian tools, and its programs run from there.
set -euo pipefail

usage() {
  cat <<'TEXT'
Usage: check_package.sh --build DIR [--apt]

Builds the Debian package of the build folder DIR with cpack, unpacks it into a scratch
root with dpkg-deb -x (with --apt: installs it with apt-get, as root, and removes it
afterwards) and checks what was installed:
  - lintian finds no error in the package;
  - the desktop entry passes desktop-file-validate and has the action "Play against
    the computer", which starts the entry's program with --computer; the AppStream
    metadata passes appstreamcli validate --no-net; every icon size is there at its size;
  - every installed program has a manual page that groff -ww and man -l show without
    a warning, and answers --version with its name and the package's version; the game
    and keth-engine, which plays for the computer, are among them;
  - the binaries name no folder of the build or the sources;
  - keth-mail's systemd user timer and service are installed, start the installed
    keth-mail check --notify and pass systemd-analyze verify where it is there;
  - keth-cfg show works on a new drive, and a headless game started from the installed
    files draws the same screen as the build's own run (the build's
    packaging/screenshot.keys played at the clock in packaging/screenshot.clock);
  - where Xvfb is there, the desktop entry's command opens the game in a window that
    draws that same screen.

Exit status: 0 every check passed, 1 a check failed, 2 wrong command line or a missing
tool (scripts/install-deps.sh installs them).
TEXT
}

build="" apt=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="${2:-}"; shift 2 || { usage >&2; exit 2; } ;;
    --apt) apt=1; shift ;;
    --help|-h) usage; exit 0 ;;
    *) echo "check_package.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
if [ -z "$build" ]; then usage >&2; exit 2; fi
if [ ! -f "$build/CPackConfig.cmake" ] || [ ! -f "$build/packaging/screenshot.clock" ]; then
  echo "check_package.sh: $build is not a built build folder of the project" >&2
  exit 2
fi
build=$(cd "$build" && pwd)
clock=$(cat "$build/packaging/screenshot.clock")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli groff man gzip; do
  if ! command -v "$tool" >/dev/null; then
    echo "check_package.sh: $tool is missing; scripts/install-deps.sh installs it" >&2
    exit 2
  fi
done

failures=0
step() { echo "== $*"; }
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/keth-package-XXXXXX")
installed_with_apt=0
cleanup() {
  if [ "$installed_with_apt" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y --purge keth >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

step "building the package with cpack"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAILED: cpack"
  exit 1
fi
debs=("$scratch"/package/keth_*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then echo "FAILED: no single package made"; exit 1; fi
deb="${debs[0]}"
version=$(dpkg-deb -f "$deb" Version)
echo "$(basename "$deb"): version $version, section $(dpkg-deb -f "$deb" Section)"
echo "depends: $(dpkg-deb -f "$deb" Depends)"

# The package's own regular files whose paths match a shell pattern, as installed.
dpkg-deb -c "$deb" >"$scratch/contents.txt"
package_files() {
  local mode path
  while read -r mode _ _ _ _ path; do
    # $1 stays unquoted: it is a pattern.
    if [[ "$mode" == -* && "${path#.}" == $1 ]]; then echo "$root${path#.}"; fi
  done <"$scratch/contents.txt"
}

if [ "$apt" = 1 ]; then
  step "installing it with apt-get"
  DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log"; echo "FAILED: apt-get install"; exit 1; }
  installed_with_apt=1
  root=""
else
  step "unpacking it into a scratch root"
  root="$scratch/root"
  dpkg-deb -x "$deb" "$root"
fi

step "lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true
if ! lintian --fail-on error "$deb" >/dev/null 2>&1; then fail "lintian reports errors"; fi

step "desktop entry and AppStream metadata"
mapfile -t desktop_files < <(package_files '/usr/share/applications/*.desktop')
desktop="${desktop_files[0]:-}"
# The values of a key in one group of the desktop entry ("Desktop Entry", or
# "Desktop Action NAME"), one a line.
desktop_key() {
  awk -v group="[$1]" -v key="$2=" '
    /^\[/ { inside = ($0 == group); next }
    inside && index($0, key) == 1 { print substr($0, length(key) + 1) }' "$desktop"
}
if [ "${#desktop_files[@]}" -ne 1 ]; then
  fail "not exactly one desktop entry"
else
  desktop-file-validate "$desktop" || fail "desktop-file-validate $(basename "$desktop")"
  [ "$(desktop_key 'Desktop Entry' Categories)" = 'Game;BoardGame;' ] ||
    fail "the desktop entry's categories"
fi
[ -n "$desktop" ] || { echo "FAILED: the later checks start the game from the desktop entry"; exit 1; }
exec_line=$(desktop_key 'Desktop Entry' Exec)
icon_name=$(desktop_key 'Desktop Entry' Icon)
[ -x "$root$exec_line" ] || fail "the desktop entry starts $exec_line, which is not installed"
# The action that starts a game against the computer.
[[ ";$(desktop_key 'Desktop Entry' Actions)" == *";computer;"* ]] ||
  fail "the desktop entry lists no action computer"
[ "$(desktop_key 'Desktop Action computer' Name)" = 'Play against the computer' ] ||
  fail "the action computer is not named \"Play against the computer\""
computer_exec=$(desktop_key 'Desktop Action computer' Exec)
[ "$computer_exec" = "$exec_line --computer" ] ||
  fail "the action computer starts \"$computer_exec\", not \"$exec_line --computer\""
echo "$(basename "$desktop"): Exec=$exec_line, action computer: Exec=$computer_exec"
mapfile -t metainfo_files < <(package_files '/usr/share/metainfo/*.metainfo.xml')
[ "${#metainfo_files[@]}" -eq 1 ] || fail "not exactly one AppStream metainfo file"
for metainfo in "${metainfo_files[@]}"; do
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $(basename "$metainfo")"
done

step "icons"
for size in 16 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon_name.png"
  if [ ! -f "$icon" ]; then fail "no $size x $size icon"; continue; fi
  # The PNG header: signature, chunk length and type, then width and height.
  read -r -a header < <(od -An -tu1 -j16 -N8 -w8 "$icon")
  width=$(( (header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3] ))
  height=$(( (header[4] << 24) | (header[5] << 16) | (header[6] << 8) | header[7] ))
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "the $size icon is $width x $height"
done

step "programs: manual pages and --version"
# The package's own programs: its files in the games and bin folders.
mapfile -t programs < <(package_files '/usr/games/*'; package_files '/usr/bin/*')
[ "${#programs[@]}" -ge 3 ] || fail "only ${#programs[@]} programs installed"
for required in "$root$exec_line" "$root/usr/bin/keth-engine"; do
  [[ " ${programs[*]} " == *" $required "* ]] ||
    fail "${required#"$root"} is not one of the package's programs"
done
for program in "${programs[@]}"; do
  name=$(basename "$program")
  pages=("$root"/usr/share/man/man[16]/"$name".[16].gz)
  if [ ! -f "${pages[0]}" ]; then
    fail "$name has no manual page"
  else
    warnings=$(zcat "${pages[0]}" | groff -ww -man -z 2>&1)
    [ -z "$warnings" ] || fail "groff -ww on $(basename "${pages[0]}"): $warnings"
    warnings=$(man --warnings -l "${pages[0]}" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $(basename "${pages[0]}"): $warnings"
  fi
  said=$("$program" --version 2>&1) || fail "$name --version exits with $?"
  [ "$said" = "$name $version" ] || fail "$name --version says \"$said\""
  if grep -q -a -F -e "$build" -e "$source_dir" "$program"; then
    fail "$name names the build or source folder"
  fi
  echo "$name: $said, $(basename "${pages[0]}")"
done

step "keth-mail's systemd user timer and service"
units="$root/usr/share/systemd/user"
for unit in keth-mail-check.service keth-mail-check.timer; do
  [ -f "$units/$unit" ] || fail "$unit is not installed in /usr/share/systemd/user"
done
if [ -f "$units/keth-mail-check.service" ]; then
  grep -qx 'ExecStart=/usr/bin/keth-mail check --notify' "$units/keth-mail-check.service" ||
    fail "keth-mail-check.service does not start /usr/bin/keth-mail check --notify"
  grep -qx 'WantedBy=timers.target' "$units/keth-mail-check.timer" ||
    fail "keth-mail-check.timer is not wanted by timers.target"
  # systemd's own check, with the service starting the unpacked program.
  if command -v systemd-analyze >/dev/null; then
    mkdir -p "$scratch/units"
    sed "s|^ExecStart=/usr/bin/|ExecStart=$root/usr/bin/|" "$units/keth-mail-check.service" \
      >"$scratch/units/keth-mail-check.service"
    cp "$units/keth-mail-check.timer" "$scratch/units/"
    verified=$(systemd-analyze verify --man=no "$scratch"/units/keth-mail-check.* 2>&1) ||
      fail "systemd-analyze verify: $verified"
    [ -z "$verified" ] || fail "systemd-analyze verify: $verified"
  fi
  echo "keth-mail-check.timer and keth-mail-check.service"
fi

step "the installed game and keth-cfg on a new drive"
run="$scratch/run"
mkdir -p "$run/home" "$run/screenshot"
player_env=(env -i "PATH=/usr/bin:/bin" "HOME=$run/home" "LANG=C.UTF-8")
if (cd "$run" && "${player_env[@]}" "$root/usr/bin/keth-cfg" show >"$run/cfg.txt" 2>&1); then
  grep -q ELEANOR "$run/cfg.txt" || fail "keth-cfg show on a new drive lists no sample player"
  sed -n 1p "$run/cfg.txt"
else
  cat "$run/cfg.txt"
  fail "keth-cfg show on a new drive"
fi
reference="$build/packaging/screenshot/screen.png"
if (cd "$run" && "${player_env[@]}" KETH_HOST=headless "KETH_CLOCK=$clock" \
      "KETH_KEYS=$build/packaging/screenshot.keys" "$root$exec_line" 2>"$run/game.err"); then
  if cmp -s "$run/screenshot/screen.png" "$reference"; then
    echo "the headless game drew the build's screen"
  else
    fail "the installed game's screen differs from the build's ($reference)"
  fi
else
  cat "$run/game.err"
  fail "the headless game from the installed files"
fi

step "the desktop entry's command in a window under Xvfb"
if ! command -v Xvfb >/dev/null; then
  echo "skipped: no Xvfb"
else
  number=$((300 + $$ % 400))
  while [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
  Xvfb ":$number" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.05; done
  rm -f "$run/screenshot/screen.png"
  if (cd "$run" && "${player_env[@]}" "DISPLAY=:$number" SDL_AUDIODRIVER=dummy \
        "KETH_KEYS=$build/packaging/screenshot.keys" timeout 120 "$root$exec_line" 2>"$run/window.err"); then
    cmp -s "$run/screenshot/screen.png" "$reference" ||
      fail "the window's screen differs from the build's"
    echo "the window drew the build's screen"
  else
    cat "$run/window.err"
    fail "the desktop entry's command in a window"
  fi
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "every check passed"
