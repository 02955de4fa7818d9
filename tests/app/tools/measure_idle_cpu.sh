#!/usr/bin/env bash
# Run after make build, from any folder: tests/app/tools/measure_idle_cpu.sh [-a APP] [-s SECONDS] [-r RUNS]
#
# What the running application costs while nobody touches it: the real application under its own
# Xvfb with a private dummy JACK server (48 kHz, 256 frames), first idle in MAIN, then in MOD with
# two slots on an LFO whose previews animate. For each view it reads the CPU time of the
# application, the X server and jackd from /proc/PID/stat over the same interval and prints them
# as percent of one core, then the MOD / MAIN ratios. A measuring tool, not a test: the figures
# depend on the machine and its load, so repeat runs and look at the spread.
#
# APP defaults to build/release/app/orvelle of the checkout holding this script; SECONDS (10) is
# the length of each measurement, RUNS (1) how many MAIN/MOD pairs one application start gives.
# Needs Xvfb, xdotool and jackd (scripts/setup-deps.sh installs them).

set -u

here=$(cd "$(dirname "$0")" && pwd)
. "$here/app_session.sh"
app="$here/../../../build/release/app/orvelle"
seconds=10
runs=1
while getopts "a:s:r:h" opt; do
  case "$opt" in
    a) app=$OPTARG ;;
    s) seconds=$OPTARG ;;
    r) runs=$OPTARG ;;
    *) sed -n '2,13p' "$0"; exit 2 ;;
  esac
done
[ -x "$app" ] || { echo "no application at $app (build it with make build, or pass -a APP)"; exit 2; }
for tool in Xvfb xdotool jackd jack_lsp; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup-deps.sh installs it)"; exit 2; }
done

work=$(mktemp -d /tmp/orvelle-cpu.XXXXXX)
pids=()
app_pid="" xvfb_pid="" jackd_pid=""
# Ends a process, killing it when it does not end; its exit code.
stop() { # PID
  terminate "$1" 2>/dev/null || kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
# The client first, so that the server stops cleanly and leaves the machine-wide registry of
# JACK servers (eight places); a server that died all the same is started and stopped once more
# under its name, which frees its place.
cleanup() {
  [ -n "$app_pid" ] && stop "$app_pid"
  [ -n "$xvfb_pid" ] && stop "$xvfb_pid"
  if [ -n "$jackd_pid" ] && ! stop "$jackd_pid"; then
    start_jackd 256 && stop "$jackd_pid"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
use_private_jack "orvelle-cpu-$$"
start_jackd 256 || fail "jackd did not start"
start_xvfb -screen 0 1280x1024x24 || fail "Xvfb did not start"
start_app "$app" 256
find_window
for _ in $(seq 100); do
  jack_lsp 2>/dev/null | grep -q RtApiJack && break
  sleep 0.1
done
jack_lsp 2>/dev/null | grep -q RtApiJack || fail "the application's stream never reached the server"

wheel_up() { # X Y STEPS, in the editor
  DISPLAY="$display" xdotool mousemove --window "$wid" "$1" $((top + $2)) click --repeat "$3" --delay 30 4
}
# Keeps the pointer off the editor, so no hover state is drawn.
park_pointer() { DISPLAY="$display" xdotool mousemove 0 0; }

ticks() { # PID: user + system CPU time in clock ticks
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}
hz=$(getconf CLK_TCK)
# Sets cpu_app, cpu_x and cpu_jackd: percent of one core over SECONDS.
measure() {
  local a0 x0 j0 t0 a1 x1 j1 t1
  a0=$(ticks "$app_pid") x0=$(ticks "$xvfb_pid") j0=$(ticks "$jackd_pid") t0=$(date +%s.%N)
  sleep "$seconds"
  a1=$(ticks "$app_pid") x1=$(ticks "$xvfb_pid") j1=$(ticks "$jackd_pid") t1=$(date +%s.%N)
  kill -0 "$app_pid" 2>/dev/null || fail "the application ended"
  read -r cpu_app cpu_x cpu_jackd < <(awk -v a="$((a1 - a0))" -v x="$((x1 - x0))" -v j="$((j1 - j0))" \
    -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN { s = (t1 - t0) * hz / 100; printf "%.2f %.2f %.2f\n", a / s, x / s, j / s }')
}

main_tab() { click 700 20; }
mod_tab() { click 814 20; }

# MOD, slots 1 and 2 on an LFO (the second entry of the source menu) at a visible amount; card 1
# grows to 250 pixels, which moves card 2 down to 318.
mod_tab
sleep 0.5
choose_in_menu 176 136 Down Down Return
sleep 0.3
choose_in_menu 176 386 Down Down Return
sleep 0.3
wheel_up 569 128 40
wheel_up 569 378 30
main_tab
park_pointer
sleep 5  # let the start-up and the set-up settle

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at start"
printf '%-5s %8s %8s %8s\n' view app% X% jackd%
results=()
for run in $(seq "$runs"); do
  main_tab; park_pointer; sleep 2
  measure
  printf '%-5s %8s %8s %8s\n' MAIN "$cpu_app" "$cpu_x" "$cpu_jackd"
  results+=("$cpu_app $cpu_x")
  mod_tab; park_pointer; sleep 2
  measure
  printf '%-5s %8s %8s %8s\n' MOD "$cpu_app" "$cpu_x" "$cpu_jackd"
  results[-1]+=" $cpu_app $cpu_x"
  # Without animation the window is never repainted and the X server idles.
  [ "$cpu_x" = 0.00 ] && echo "warning: the X server did nothing in MOD; did the LFO slots start?"
done
echo "machine: load average $(cut -d' ' -f1-3 /proc/loadavg) at end"
printf '%s\n' "${results[@]}" | awk '
  { ma += $1; mx += $2; oa += $3; ox += $4; n++ }
  END {
    printf "mean over %d run(s): MAIN app %.2f %%, X %.2f %%; MOD app %.2f %%, X %.2f %%\n", n, ma/n, mx/n, oa/n, ox/n
    printf "MOD / MAIN: app %.2f, app + X %.2f\n", (ma > 0 ? oa / ma : 0), (ma + mx > 0 ? (oa + ox) / (ma + mx) : 0)
  }'
