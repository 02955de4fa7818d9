# Running the built application from a script as a user would: a private dummy JACK server and
# Xvfb, an isolated home, and the window driven with xdotool. Sourced; the caller sets work (a
# folder for the logs and the home) and its pids array gets each process started.

# Stops the script, showing the end of every log.
fail() { echo "FAIL: $*"; for f in "$work"/*.log; do echo "--- $f"; tail -n 20 "$f"; done; exit 1; }

# Clients reach only the server named NAME, and never start one themselves.
use_private_jack() { # NAME
  export JACK_DEFAULT_SERVER="$1"
  export JACK_NO_START_SERVER=1
  export JACK_NO_AUDIO_RESERVATION=1
}

# Starts jackd at 48 kHz with PERIOD frames as jackd_pid; true once clients can reach it.
start_jackd() { # PERIOD
  jackd --no-realtime -t 5000 -d dummy -r 48000 -p "$1" >>"$work/jackd.log" 2>&1 &
  jackd_pid=$!
  pids+=("$jackd_pid")
  for _ in $(seq 100); do
    jack_lsp >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Starts Xvfb (with ARGS) as xvfb_pid and sets display (":N"); false when it does not come up.
start_xvfb() { # [ARGS...]
  Xvfb -displayfd 5 -nolisten tcp "$@" 5>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || return 1
  display=":$(head -n1 "$work/display")"
}

# Starts APP as app_pid on the private servers with a home of its own under work, whose
# settings pick JACK at 48 kHz with PERIOD frames, followed by the LINES given.
start_app() { # APP PERIOD [LINES...]
  local app=$1 period=$2
  shift 2
  mkdir -p "$work/config/orvelle" "$work/data" "$work/runtime" "$work/home"
  chmod 700 "$work/runtime"
  {
    printf '%s\n' "[audio]" "driver = 1" "input_device = system" "output_device = system" "sample_rate = 48000" \
      "buffer_size = $period"
    [ $# -gt 0 ] && printf '%s\n' "" "$@"
  } >"$work/config/orvelle/settings.ini"
  env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/config" LOCALAPPDATA="$work/data" \
    XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$display" JACK_DEFAULT_SERVER="$JACK_DEFAULT_SERVER" \
    JACK_NO_START_SERVER=1 NO_AT_BRIDGE=1 ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/../system_leaks.supp" "$app" >"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
}

# Waits for the application's window; sets wid and top, the editor's top in the window (below
# its menu bar).
find_window() {
  wid=""
  for _ in $(seq 150); do
    wid=$(DISPLAY="$display" xdotool search --onlyvisible --name '^OrvelleApp$' 2>/dev/null | head -n1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no application window"
  local WIDTH=0 HEIGHT=0 X Y SCREEN WINDOW
  eval "$(DISPLAY="$display" xdotool getwindowgeometry --shell "$wid")"
  top=$((HEIGHT - 640))
}

# A click at X, Y in the editor.
click() { # X Y
  DISPLAY="$display" xdotool mousemove --window "$wid" "$1" $((top + $2)) click 1
}

# Opens the menu at X, Y in the editor, presses KEYS there and waits until it has closed.
choose_in_menu() { # X Y KEYS...
  visible() { DISPLAY="$display" xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l; }
  local x=$1 y=$2 before
  shift 2
  before=$(visible)
  click "$x" "$y"
  for _ in $(seq 100); do
    [ "$(visible)" -gt "$before" ] && break
    sleep 0.1
  done
  [ "$(visible)" -gt "$before" ] || fail "the menu at $x, $y did not open"
  sleep 0.3
  DISPLAY="$display" xdotool key --delay 60 "$@"
  for _ in $(seq 100); do
    [ "$(visible)" -le "$before" ] && break
    sleep 0.1
  done
  [ "$(visible)" -le "$before" ] || fail "the menu at $x, $y did not close"
}

# Ends a process with SIGTERM; false when it is still there after ten seconds.
terminate() { # PID
  kill -TERM "$1"
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
