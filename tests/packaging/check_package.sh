#!/usr/bin/env bash
# Packs the build folder under test (CPack, as `--target package` does) and checks the Debian
# package without installing it: its file list, its control fields, and the programs run from
# an unpacked copy. Exit 77 (skipped) only when dpkg-deb is missing.
set -euo pipefail
build=${1:?usage: check_package.sh BUILD_DIR}

if ! command -v dpkg-deb >/dev/null; then
    echo "skipped: dpkg-deb is missing (Debian's dpkg package)"
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# gzip rather than xz: the same package, made in a fraction of the time.
if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" \
    -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    echo "FAIL: cpack could not make the package"
    exit 1
fi
debs=("$scratch"/out/ledsign_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    ls -l "$scratch/out"
    echo "FAIL: expected one ledsign_VERSION_ARCH.deb"
    exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Every file a user needs, where Debian looks for it.
dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$scratch/contents"
expected=(
    /usr/bin/ledsign
    /usr/bin/ledsign-cli
    /usr/bin/ledcard-sim
    /usr/bin/ledsign-agent
    /usr/lib/systemd/system/ledsign-agent.service
    /usr/share/applications/ledsign.desktop
    /usr/share/icons/hicolor/scalable/apps/ledsign.svg
    /usr/share/man/man1/ledsign.1.gz
    /usr/share/man/man1/ledsign-cli.1.gz
    /usr/share/man/man1/ledcard-sim.1.gz
    /usr/share/man/man1/ledsign-agent.1.gz
    /usr/share/bash-completion/completions/ledsign-cli
    /usr/share/doc/ledsign/README.md
    /usr/share/ledsign/templates/01-greeting-clock.pro
    /usr/share/ledsign/examples/demo.pro
)
# Translations are packed when the build made any.
while IFS= read -r qm; do
    expected+=("/usr/share/ledsign/translations/$(basename "$qm")")
done < <(find "$build" -name '*.qm' -not -path '*/_CPack_Packages/*' -not -path '*/CMakeFiles/*')
for path in "${expected[@]}"; do
    grep -qxF "$path" "$scratch/contents" || fail "$path is not in the package"
done
if grep -v '^/usr/' "$scratch/contents" | grep -v '^/$' | grep -q .; then
    fail "files outside /usr: $(grep -v '^/usr/' "$scratch/contents" | grep -v '^/$' | tr '\n' ' ')"
fi
if grep -q '^/usr/local/' "$scratch/contents"; then
    fail "files under /usr/local"
fi

# Control fields: the libraries found by dpkg-shlibdeps and the fonts the text is drawn with.
for field in Package Version Architecture Maintainer Description Depends; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "control field $field is empty"
done
[ "$(dpkg-deb -f "$deb" Package)" = ledsign ] || fail "package name is not ledsign"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libc6 libqt6widgets6 libqt6gui6 libqt6svg6 libpugixml1v5 libmosquitto1 \
    fonts-arphic-uming fonts-wqy-zenhei; do
    grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed"
done

# The programs as unpacked: they run, and say the package's version. (Leaks are the other
# suites' business; a sanitizer build's report would only hide what this checks.)
export ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)
out=$("$root/usr/bin/ledsign-cli" --version) || fail "ledsign-cli --version failed"
[ "$out" = "ledsign-cli $version" ] || fail "ledsign-cli --version said \"$out\", not $version"
out=$("$root/usr/bin/ledcard-sim" --help) || fail "ledcard-sim --help failed"
grep -q -- '--pace' <<<"$out" || fail "ledcard-sim --help does not list --pace"
out=$("$root/usr/bin/ledsign-agent" --version) || fail "ledsign-agent --version failed"
[ "$out" = "ledsign-agent $version" ] || fail "ledsign-agent --version said \"$out\", not $version"
for program in ledsign ledsign-cli ledcard-sim ledsign-agent; do
    file "$root/usr/bin/$program" | grep -q 'not stripped' && fail "$program is not stripped"
    [ -x "$root/usr/bin/$program" ] || fail "$program is not executable"
done

# Manual pages: made from each program's help, with the sections added by hand.
page() { gzip -dc "$root/usr/share/man/man1/$1.1.gz"; }
page ledsign-cli | grep -q 'sync\\-time' || fail "ledsign-cli(1) does not list sync-time"
page ledcard-sim | grep -q 'pace' || fail "ledcard-sim(1) does not list --pace"
page ledsign | grep -q '^\.SH FILES' || fail "ledsign(1) has no FILES section"
page ledsign | grep -qF "ledsign $version" || fail "ledsign(1) does not carry the version"
for program in ledsign ledsign-cli ledcard-sim ledsign-agent; do
    page "$program" | grep -q "^\.TH \"\\?${program^^}" || fail "$program(1) has no title line"
done

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/ledsign.desktop" ||
        fail "the desktop entry does not validate"
fi

# The agent's service: an unprivileged user of its own with the serial ports, the hardening on,
# and a program and configuration path that exist where the package puts them.
unit="$root/usr/lib/systemd/system/ledsign-agent.service"
for line in DynamicUser=yes SupplementaryGroups=dialout NoNewPrivileges=yes ProtectSystem=strict \
    ProtectHome=yes 'ExecStart=/usr/bin/ledsign-agent --config /etc/ledsign/agent.toml'; do
    grep -qxF "$line" "$unit" || fail "ledsign-agent.service lacks $line"
done
page ledsign-agent | grep -q 'agent.toml' || fail "ledsign-agent(1) does not name its configuration"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package checks passed"

