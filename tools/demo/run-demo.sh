#!/usr/bin/env bash
# The Orvane demo: a sample meet on a throwaway MariaDB server, new scores
# queued every few seconds, and Orvane writing the board to a text file.
#
#   tools/demo/run-demo.sh
#
# On a fresh Debian 12 machine it installs what it needs (apt-get, as root or
# through sudo), builds the project, starts the throwaway MariaDB server on
# 127.0.0.1, creates and fills the meet database "Tallyra" with meetdb,
# registers that server as "Demo" in a settings folder of the demo's own
# (XDG_CONFIG_HOME), chooses "File Output" and starts orvane:
#  - on your display when there is one: click "Start" and watch the board
#    file; the demo ends when you close the window;
#  - otherwise under Xvfb: the demo clicks "Start" itself, lets scores flow
#    for ORVANE_DEMO_SECONDS (default 40), saves a screenshot and prints the
#    board.
# Everything it started is stopped when it ends. All traffic stays on
# 127.0.0.1: the board's UDP link points there and nothing is broadcast.
#
# Environment: ORVANE_DEMO_DIR (default /tmp/orvane-demo; keep it short, it
# holds the server's socket), ORVANE_DEMO_BUILD (default <repo>/build),
# ORVANE_DEMO_SECONDS, ORVANE_DEMO_HEADLESS=1 (use Xvfb even with a display).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
DEMO=${ORVANE_DEMO_DIR:-/tmp/orvane-demo}
BUILD=${ORVANE_DEMO_BUILD:-$ROOT/build}
RUN_SECONDS=${ORVANE_DEMO_SECONDS:-40}
SCORE_EVERY=4

say() { printf '\033[1m== %s\033[0m\n' "$*"; }
die() { echo "run-demo: $*" >&2; exit 1; }

headless=0
if [[ -n "${ORVANE_DEMO_HEADLESS:-}" || -z "${DISPLAY:-}" ]]; then headless=1; fi

# ---- Packages ------------------------------------------------------------------
packages=(build-essential cmake libgtest-dev libgmock-dev qt6-base-dev libqt6sql6-mysql libqt6sql6-sqlite libsqlite3-dev libmariadb-dev
  mariadb-server mariadb-client)
if ((headless)); then packages+=(xvfb xauth x11-utils imagemagick xdotool); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  say "Installing ${missing[*]}"
  as_root=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || die "need root or sudo to install: ${missing[*]}"
    as_root=(sudo)
  fi
  "${as_root[@]}" apt-get update
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
export PATH="$PATH:/usr/sbin"

# ---- Build ---------------------------------------------------------------------------
say "Building in $BUILD"
cmake -S "$ROOT" -B "$BUILD" >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target orvane meetdb
ORVANE="$BUILD/src/orvane"
MEETDB="$BUILD/tools/meetdb/meetdb"
[[ -x "$ORVANE" && -x "$MEETDB" ]] || die "build did not produce orvane and meetdb"

# ---- Everything started from here on is stopped at the end ------------------------------
pids=()
db_started=0
cleanup() {
  set +e
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  if ((db_started)); then bash "$ROOT/tools/testdb/testdb.sh" stop "$DEMO/db" >/dev/null 2>&1; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

rm -rf "$DEMO/config" "$DEMO/board.txt" "$DEMO/screenshot.png"
mkdir -p "$DEMO"

# ---- Meet server with the sample meet ---------------------------------------------------------
say "Starting the throwaway MariaDB server"
db_started=1
bash "$ROOT/tools/testdb/testdb.sh" start "$DEMO/db"
[[ -f "$DEMO/db/unavailable" ]] && die "MariaDB: $(cat "$DEMO/db/unavailable")"
CNF="$DEMO/db/client.cnf"
PORT=$(cat "$DEMO/db/port")
"$MEETDB" --defaults-file="$CNF" create --replace
"$MEETDB" --defaults-file="$CNF" sample

# ---- Settings of the demo's own ----------------------------------------------------------------
export XDG_CONFIG_HOME="$DEMO/config"
mkdir -p "$XDG_CONFIG_HOME/Halvorn"
cat >"$XDG_CONFIG_HOME/Halvorn/Tallyra.conf" <<CONF
TallyraServerName=Demo

[Servers]
NumServers=1

[Servers\\Server1]
Name=Demo
IP=127.0.0.1
Host=
Location=Local PC
CONF
cat >"$XDG_CONFIG_HOME/Halvorn/Orvane.conf" <<CONF
[MeetServer]
Port=$PORT
OptionFile=$CNF
OptionGroup=client
DiscoveryAddress=127.0.0.1

[Options]
UseVireon=0
UseFile=1
OutputFileName=$DEMO/board.txt
STXETX=0
COMPort=UDP
IPAddr=127.0.0.1
UDPPort=12345
Interval=8
IntervalMax=60
CONF

# ---- Scores, as the scoring stations queue them ------------------------------------------------------
# The women of session 1 of the sample meet (meet 1, event group 1, 4 events).
mapfile -t gymnasts < <(mariadb --defaults-file="$CNF" -N -B Tallyra -e \
  "SELECT Num, First_Name, Last_Name, Level FROM Gymnasts WHERE MeetID = 1 AND Session = '1' ORDER BY Num")
((${#gymnasts[@]})) || die "the sample meet has no gymnasts in session 1"
feed_scores() {
  local i=0 num first last level event e d score
  while true; do
    IFS=$'\t' read -r num first last level <<<"${gymnasts[i % ${#gymnasts[@]}]}"
    event=$((i % 4 + 1))
    e=$((800 + RANDOM % 190))
    d=$((50 + RANDOM % 10))
    score=$(awk -v e="$e" -v d="$d" 'BEGIN { printf "%.3f", e / 100 + (d - 50) / 100 }')
    "$MEETDB" --defaults-file="$CNF" score --meet=1 --group=1 --event="$event" --session=1 \
      --num="$num" --first="$first" --last="$last" --level="$level" --score="$score" \
      --start="$(awk -v d="$d" 'BEGIN { printf "%.2f", d / 10 }')" \
      --bscore="$(awk -v e="$e" 'BEGIN { printf "%.3f", e / 100 }')" --adjust=-99 --dbonus=-99 --ebonus=-99 \
      >/dev/null || echo "run-demo: queueing a score failed" >&2
    i=$((i + 1))
    sleep "$SCORE_EVERY"
  done
}

show_board() {
  [[ -s "$DEMO/board.txt" ]] || { echo "(the board file is still empty)"; return; }
  echo "Event slots of the board ($DEMO/board.txt):"
  head -c 486 "$DEMO/board.txt" | fold -w 81 | iconv -f CP1252 -t UTF-8 | sed 's/^/  |/'
  echo
}

# ---- Orvane ----------------------------------------------------------------------------------------------
if ((headless)); then
  n=90
  while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
  say "Starting Xvfb on :$n"
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$DEMO/xvfb.log" 2>&1 &
  pids+=($!)
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

say "Starting orvane (settings in $XDG_CONFIG_HOME)"
"$ORVANE" >"$DEMO/orvane.log" 2>&1 &
orvane_pid=$!
pids+=("$orvane_pid")

feed_scores &
pids+=($!)

if ((headless)); then
  wid=""
  for _ in $(seq 1 100); do
    wid=$(xdotool search --name "Orvane v" 2>/dev/null | head -n1 || true)
    [[ -n "$wid" ]] && break
    kill -0 "$orvane_pid" 2>/dev/null || die "orvane ended early (see $DEMO/orvane.log)"
    sleep 0.2
  done
  [[ -n "$wid" ]] || die "the Orvane window did not appear"
  sleep 1
  # "Start" sits in the ribbon's "Scoring" group.
  xdotool mousemove --window "$wid" "${ORVANE_DEMO_START_X:-395}" "${ORVANE_DEMO_START_Y:-85}" click 1
  say "Scoring started; scores are queued every ${SCORE_EVERY}s for ${RUN_SECONDS}s"
  sleep "$RUN_SECONDS"
  [[ -s "$DEMO/board.txt" ]] || echo "run-demo: the board file stayed empty: \"Start\" was probably missed;" \
    "set ORVANE_DEMO_START_X and ORVANE_DEMO_START_Y to its position in the window" >&2
  import -window root "$DEMO/screenshot.png"
  say "Screenshot: $DEMO/screenshot.png"
  show_board
else
  say "Click \"Start\" in the Orvane window; the board is written to $DEMO/board.txt."
  say "Close the window to end the demo."
  while kill -0 "$orvane_pid" 2>/dev/null; do
    sleep 10
    show_board
  done
fi
