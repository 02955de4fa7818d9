#!/usr/bin/env bash
# End to end over JACK: a private dummy JACK server carries audio and MIDI; the application runs
# with driver JACK under its own Xvfb, a probe client sends it one note and records its output,
# aubio measures the pitch, and the application must then quit cleanly with exit code 0.
# Exit 77 (skipped) only when jackd cannot start on this machine.
#
#   jack_end_to_end.sh APP PROBE [SCENARIO]
#
# SCENARIO "note" (the default) plays the default sound; then the probe changes the server's
# period while the note sounds and must hear the instrument again, in tune, within a second, and
# then the server stops: the application must show its error box, once, and still quit cleanly.
# "preset-menu" first chooses the last factory preset, "Deep Bass Drone" (two octaves down),
# from the preset strip's menu as a user would: a click on the strip, then the menu's keys; the
# note must then sound two octaves lower.
# "server-return" plays the note, stops the server (the application must show its error box,
# once, and keep it so while it waits), starts it again under the same name, and within
# $return_deadline s of its return the application's ports must be back, its MIDI input connected
# again, and a note played to it must sound in tune; nobody touches the window.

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
scenario=${3:-note}
note=69
expected_hz=440
new_period=256
return_deadline=5
# The pitch window in cents around the note's own pitch, and the aubio estimator.
case "$scenario" in
  note | server-return) method=mcomb low_cents=-50 high_cents=50 ;;
  # The preset's sympathetic strings sound two octaves down with partials a fourth and a fifth
  # apart; whichever one the estimator follows lies over an octave below the default's 440 Hz.
  preset-menu) method=yinfft low_cents=-3600 high_cents=-1200 ;;
  *) echo "unknown scenario $scenario"; exit 2 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tools/app_session.sh"

work=$(mktemp -d /tmp/orvelle-e2e.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
use_private_jack "orvelle-e2e-$$"

if ! start_jackd 512; then
  echo "SKIP: jackd could not start here"
  tail -n 5 "$work/jackd.log"
  exit 77
fi

start_xvfb || fail "Xvfb did not start"

case "$scenario" in
  note) probe_options=(--period "$new_period" "$work/after.wav") ;;
  preset-menu) probe_options=(--start "$work/start") ;;
  server-return) probe_options=() ;;
esac
"$probe" "$work/out.wav" "$note" "RtApiJack:outport 0" "RtApiJack:outport 1" "${probe_options[@]}" \
  >"$work/probe.log" 2>&1 &
probe_pid=$!
pids+=($probe_pid)
for _ in $(seq 100); do
  grep -q ready "$work/probe.log" && break
  sleep 0.1
done
grep -q ready "$work/probe.log" || fail "probe did not start"

start_app "$app" 512 "[midi]" "input_port = probe:notes"

# The strip sits at (22, 8) in the editor, which fills the window below its menu bar; its menu
# lists one category per factory preset, the last one holding "Deep Bass Drone".
choose_last_factory_preset() {
  for _ in $(seq 300); do
    grep -q connected "$work/probe.log" && break
    sleep 0.1
  done
  grep -q connected "$work/probe.log" || fail "the application's stream never connected"
  find_window
  local downs=()
  for _ in $(seq 16); do downs+=(Down); done
  choose_in_menu 70 20 "${downs[@]}" Right Return
  touch "$work/start"
}
[ "$scenario" = preset-menu ] && choose_last_factory_preset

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
  pitch=$(aubiopitch -i "$work/mono.wav" -p "$method" -u Hz 2>/dev/null |
    awk '$1 < 1.0 && $2 > 50 {print $2}' | sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]}')
  [ -n "$pitch" ] || fail "no pitch found in $2"
  cents=$(awk -v p="$pitch" -v e="$expected_hz" 'BEGIN { printf "%.1f", 1200 * log(p / e) / log(2) }')
  echo "$2, note $note: measured ${pitch} Hz, ${cents} cents from ${expected_hz} Hz, RMS $rms"
  awk -v c="$cents" -v lo="$low_cents" -v hi="$high_cents" 'BEGIN { exit !(c > lo && c < hi) }' ||
    fail "$2: pitch $cents cents from $expected_hz Hz, outside $low_cents .. $high_cents"
}
# The server goes away: the application says so in its window (a box titled "Error"), once,
# however long the server stays away (it is tried again every second meanwhile).
stop_server_expect_one_box() { # SECONDS_AWAY
  terminate "$jackd_pid" || fail "the server did not stop"
  DISPLAY="$display" timeout 10 xdotool search --sync --onlyvisible --name '^Error$' >/dev/null ||
    fail "no error box after the server stopped"
  sleep "$1"
  expect_boxes 1 "while the server is away"
}
expect_boxes() { # COUNT WHEN
  local boxes
  boxes=$(DISPLAY="$display" xdotool search --onlyvisible --name '^Error$' | wc -l)
  [ "$boxes" -eq "$1" ] || fail "$boxes error boxes $2"
}

case "$scenario" in
  note)
    check_pitch "$work/out.wav" "before the period change"
    check_pitch "$work/after.wav" "after the period change"
    stop_server_expect_one_box 1
    ;;
  server-return)
    check_pitch "$work/out.wav" "before the server stopped"
    stop_server_expect_one_box 3
    # The same name takes back the server registry's place of a server that died with clients;
    # one that left cleanly may have had its place taken by another test's server meanwhile.
    logged=$(wc -l <"$work/jackd.log")
    if ! start_jackd 512; then
      if tail -n +"$((logged + 1))" "$work/jackd.log" | grep -q "Too many servers"; then
        echo "SKIP: the machine's JACK server registry filled up while the server was away"
        exit 77
      fi
      fail "the server did not start again"
    fi
    "$probe" "$work/back.wav" "$note" "RtApiJack:outport 0" "RtApiJack:outport 1" --deadline "$return_deadline" \
      >"$work/probe-back.log" 2>&1 &
    probe_pid=$!
    pids+=($probe_pid)
    wait "$probe_pid"
    probe_rc=$?
    grep -E "connected|note sent" "$work/probe-back.log"
    case $probe_rc in
      0) ;;
      5) fail "the note went out more than $return_deadline s after the server came back" ;;
      *) fail "probe exited $probe_rc after the server came back (application ports never back?)" ;;
    esac
    check_pitch "$work/back.wav" "after the server came back"
    expect_boxes 1 "after the server came back"
    ;;
  *) check_pitch "$work/out.wav" "$scenario" ;;
esac

terminate "$app_pid" || fail "application did not quit"
wait "$app_pid"
app_rc=$?
[ "$app_rc" -eq 0 ] || fail "application exited $app_rc"

# A server stopped while its clients hang up can die of a broken pipe before it leaves the
# machine-wide server registry, which has eight places. One more start under the same name
# takes its place back, and a stop without clients leaves it free.
case "$scenario" in
  note) start_jackd 512 && terminate "$jackd_pid" ;;
  server-return) terminate "$jackd_pid" ;;
esac
