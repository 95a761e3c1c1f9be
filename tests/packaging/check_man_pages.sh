#!/usr/bin/env bash
# The generated manual pages keep every character of what they are made from: a page written
# under a locale that cannot hold the help's characters shows them as runs of "?". Each run of
# "?" in a page must also be in the program's --help or its include file.
# usage: check_man_pages.sh MAN_DIR INCLUDE_DIR PROGRAM_PATH...
set -euo pipefail
export LC_ALL=C.UTF-8
man_dir=${1:?usage: check_man_pages.sh MAN_DIR INCLUDE_DIR PROGRAM_PATH...}
include_dir=${2:?}
shift 2

failures=0
checked=0
for program in "$@"; do
    name=$(basename "$program")
    page="$man_dir/$name.1.gz"
    if [ ! -f "$page" ]; then
        echo "skipped: $page was not made (help2man missing)"
        exit 77
    fi
    source=$( (QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
        "$program" --help 2>&1 || true; cat "$include_dir/$name.h2m") )
    while IFS= read -r run; do
        [ -n "$run" ] || continue
        if ! grep -qF -- "$run" <<<"$source"; then
            echo "FAIL: $name.1 has \"$run\" where its source has none:"
            zcat "$page" | grep -nF -- "$run" | head -5
            failures=$((failures + 1))
        fi
    done < <(zcat "$page" | grep -o '??*' | grep '??' | sort -u)
    # The page's text must hold the help's Chinese at all, not only be free of "?".
    if grep -qP '[\x{4e00}-\x{9fff}]' <<<"$source" && ! zcat "$page" | grep -qP '[\x{4e00}-\x{9fff}]'; then
        echo "FAIL: $name.1 lost the Chinese of its help"
        failures=$((failures + 1))
    fi
    checked=$((checked + 1))
done
echo "$checked pages checked, $failures failures"
[ "$failures" -eq 0 ]
