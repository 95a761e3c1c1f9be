#!/bin/bash
# Memory of the real editor over File→Open, as an operator does it: under Xvfb (no window
# manager: the keyboard goes to the window under the pointer), 打开 clicked on the toolbar,
# the path typed into the file dialog, Enter, then Enter on "打开成功", alternating two
# shipped examples; the resident size is printed every 25 opens. Needs xvfb-run and xdotool.
#   bench/open_memory_drive.sh build/bench/src/ui/ledsign [opens]
# Figures are in bench/open_memory_bench.cpp.
set -eu
if [[ "${1:-}" != --inside ]]; then
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" --inside "$(realpath "$1")" "${2:-300}"
fi
editor=$2
opens=$3
examples=$(dirname "$(realpath "$0")")/../examples
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp "$examples/effects.pro" "$examples/clocks.pro" "$home/"
HOME=$home QT_QPA_PLATFORM=xcb "$editor" >/dev/null 2>&1 &
editor_pid=$!
sleep 6  # started; the first open also answers the start-up's "未找到控制卡" box
resident() { awk '/VmRSS/ {print $2}' "/proc/$editor_pid/status"; }
echo "start: $(resident) kB"
for ((i = 0; i < opens; i++)); do
    if ((i % 2)); then project=$home/clocks.pro; else project=$home/effects.pro; fi
    xdotool mousemove 829 500 click 1  # 打开 on the toolbar of the window at its usual place
    sleep 0.4
    for window in $(xdotool search --onlyvisible --pid "$editor_pid"); do
        name=$(xdotool getwindowname "$window")
        [[ -n "$name" && "$name" != LED* && "$name" != 预览 ]] && dialog=$window
    done
    xdotool mousemove --window "${dialog:-0}" 100 100 2>/dev/null || true
    xdotool type --delay 0 "$project"
    xdotool key Return
    sleep 0.4
    xdotool key Return
    sleep 0.2
    if ((i % 25 == 0)); then echo "open $i: $(resident) kB"; fi
done
echo "end: $(resident) kB"
kill "$editor_pid"
