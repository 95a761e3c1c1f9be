#!/usr/bin/env bash
# Runs the ledsign-cli bash completion as bash does for a table of command lines and checks
# the words it offers. Exit 77 (skipped) only when bash-completion is not installed.
set -uo pipefail
script=${1:?usage: check_completion.sh COMPLETION_SCRIPT}

framework=/usr/share/bash-completion/bash_completion
if [ ! -r "$framework" ]; then
    echo "skipped: $framework is missing (Debian's bash-completion package)"
    exit 77
fi
# shellcheck disable=SC1090
source "$framework"
# shellcheck disable=SC1090
source "$script"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir frames
touch demo.pro notes.txt show.gif

failures=0
# Completes LINE (the cursor at its end) and compares the sorted offers with EXPECTED.
check() {
    local line=$1 expected=$2
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _ledsign_cli ledsign-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed 's|/$||' | sort | tr '\n' ' ' | sed 's/ $//')
    if [ "$got" != "$expected" ]; then
        echo "FAIL: \"$line\" offered \"$got\", expected \"$expected\""
        failures=$((failures + 1))
    fi
}

check "ledsign-cli " "--help --lang --version compile info password ports power preview probe render reset schedule send set-text sync-time"
check "ledsign-cli s" "schedule send set-text sync-time"
check "ledsign-cli send " "demo.pro frames"  # folders too, to walk into
check "ledsign-cli send demo.pro --" "--all --baud --card --port"
check "ledsign-cli send demo.pro --baud " "115200 28800 57600 9600"
check "ledsign-cli compile demo.pro --card KV-M" "KV-M1 KV-M2"
check "ledsign-cli compile demo.pro -o " "frames"
check "ledsign-cli compile demo.pro --data-reversed " "0 1"
check "ledsign-cli preview demo.pro -o " "frames show.gif"
check "ledsign-cli preview demo.pro --f" "--frames"
check "ledsign-cli render demo.pro --" "--card --data-reversed --output --scale --time"
check "ledsign-cli info demo.pro --" "--json"
check "ledsign-cli power " "off on"
check "ledsign-cli reset --" "--baud --port"
check "ledsign-cli schedule --o" "--off --on"
check "ledsign-cli probe --" "--port"
check "ledsign-cli ports " ""
check "ledsign-cli --lang " "en zh"
check "ledsign-cli --lang en s" "schedule send set-text sync-time"
check "ledsign-cli set-text demo.pro --r" "--rtf"
check "ledsign-cli --lang en power " "off on"

if [ "$failures" -ne 0 ]; then
    echo "$failures completion(s) wrong"
    exit 1
fi
echo "completion checks passed"
