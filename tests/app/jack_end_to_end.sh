#!/usr/bin/env bash
# End to end over JACK: a private dummy JACK server carries audio and MIDI; the application runs
# with driver JACK under its own Xvfb, a probe client sends it one note and records its output,
# aubio measures the pitch. The probe then changes the server's period while the note sounds and
# must hear the instrument again, in tune, within a second. Then the server stops: the
# application must show its error box, once, and must still quit cleanly with exit code 0.
# Exit 77 (skipped) only when jackd cannot start on this machine.
#
#   jack_end_to_end.sh APP PROBE

set -u

# A dummy JACK server shares the machine with whatever else runs; a run that loses its note to
# an overrun is tried again, and only three failures in a row fail the test.
if [ -z "${ORVELLE_E2E_ATTEMPT:-}" ]; then
  for attempt in 1 2 3; do
    ORVELLE_E2E_ATTEMPT=$attempt bash "$0" "$@"
    rc=$?
    if [ "$rc" -eq 0 ] || [ "$rc" -eq 77 ]; then
      exit "$rc"
    fi
    echo "attempt $attempt failed"
  done
  exit 1
fi

app=$1
probe=$2
note=69
expected_hz=440
new_period=256
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d /tmp/orvelle-e2e.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.log; do echo "--- $f"; tail -n 20 "$f"; done; exit 1; }

export JACK_DEFAULT_SERVER="orvelle-e2e-$$"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1

jackd --no-realtime -t 5000 -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
pids+=($jackd_pid)
for _ in $(seq 100); do
  jack_lsp >/dev/null 2>&1 && break
  sleep 0.1
done
if ! jack_lsp >/dev/null 2>&1; then
  echo "SKIP: jackd could not start here"
  tail -n 5 "$work/jackd.log"
  exit 77
fi

Xvfb -displayfd 5 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(head -n1 "$work/display")"

mkdir -p "$work/config/orvelle" "$work/data" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
cat >"$work/config/orvelle/settings.ini" <<INI
[audio]
driver = 1
input_device = system
output_device = system
sample_rate = 48000
buffer_size = 512

[midi]
input_port = probe:notes
INI

"$probe" "$work/out.wav" "$note" "RtApiJack:outport 0" "RtApiJack:outport 1" "$new_period" "$work/after.wav" \
  >"$work/probe.log" 2>&1 &
probe_pid=$!
pids+=($probe_pid)
for _ in $(seq 100); do
  grep -q ready "$work/probe.log" && break
  sleep 0.1
done
grep -q ready "$work/probe.log" || fail "probe did not start"

env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/config" LOCALAPPDATA="$work/data" \
  XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$display" JACK_DEFAULT_SERVER="$JACK_DEFAULT_SERVER" \
  JACK_NO_START_SERVER=1 NO_AT_BRIDGE=1 ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
  LSAN_OPTIONS="suppressions=$here/system_leaks.supp" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

wait "$probe_pid"
probe_rc=$?
grep "heard" "$work/probe.log"
case $probe_rc in
  0) ;;
  4) fail "the instrument was not heard again within a second of the period change" ;;
  *) fail "probe exited $probe_rc (application ports never appeared?)" ;;
esac

# Median of the voiced pitch estimates over the first second. The default Modal model rings with
# inharmonic, bell-like partials; the harmonic-comb estimator finds its fundamental where the
# autocorrelation ones lock onto a partial ratio.
check_pitch() { # WAV LABEL
  sox "$1" -b 16 -c 1 "$work/mono.wav" 2>"$work/sox.log" || fail "sox could not read $2"
  rms=$(sox "$work/mono.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
  awk -v r="$rms" 'BEGIN { exit !(r > 0.001) }' || fail "$2 is silent (RMS $rms)"
  pitch=$(aubiopitch -i "$work/mono.wav" -p mcomb -u Hz 2>/dev/null |
    awk '$1 < 1.0 && $2 > 50 {print $2}' | sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]}')
  [ -n "$pitch" ] || fail "no pitch found in $2"
  cents=$(awk -v p="$pitch" -v e="$expected_hz" 'BEGIN { printf "%.1f", 1200 * log(p / e) / log(2) }')
  echo "$2, note $note: measured ${pitch} Hz, expected ${expected_hz} Hz (${cents} cents), RMS $rms"
  awk -v c="$cents" 'BEGIN { exit !(c > -50 && c < 50) }' || fail "$2: pitch off by $cents cents"
}
check_pitch "$work/out.wav" "before the period change"
check_pitch "$work/after.wav" "after the period change"

# The server goes away: the application says so in its window (a box titled "Error").
kill -TERM "$jackd_pid"
for _ in $(seq 100); do
  kill -0 "$jackd_pid" 2>/dev/null || break
  sleep 0.1
done
DISPLAY="$display" timeout 10 xdotool search --sync --onlyvisible --name '^Error$' >/dev/null ||
  fail "no error box after the server stopped"
# Told once: no second box follows.
sleep 1
boxes=$(DISPLAY="$display" xdotool search --onlyvisible --name '^Error$' | wc -l)
[ "$boxes" -eq 1 ] || fail "$boxes error boxes after the server stopped"

kill -TERM "$app_pid"
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "application did not quit"
wait "$app_pid"
app_rc=$?
[ "$app_rc" -eq 0 ] || fail "application exited $app_rc"
