#!/usr/bin/env bash
# How long a program restarted after a lost meet server shows nothing on the
# screen: from its start to the first window it shows (the main window or
# the "Waiting for the Server" box).
#
#   tools/window_bench/restart_startup.sh [BUILD] [RUNS]
#
# BUILD is a build folder holding src/orvane and tools/meetdb/meetdb (default
# ./build); RUNS the number of starts per case (default 5). The settings are
# those the lost-connection path leaves: the chosen server and a fresh note
# that asks to resume scoring. Two cases:
#   up       the server answers at once (a short blip);
#   stopped  the server process is stopped (SIGSTOP): it takes connections
#            but never answers, as a hung server does.
# Each start is timed by polling the X server for a visible window of the
# program every 20 ms; the program is ended after each start.
#
# Everything runs inside a private network namespace (`unshare -n`, so as
# root): the throwaway MariaDB (tools/testdb/testdb.sh), the program's fixed
# ports and its UDP board output stay on that namespace's own 127.0.0.1. The
# program runs under an Xvfb of its own (1366x768), its settings in a folder
# of its own (XDG_CONFIG_HOME). Needs xvfb, xdotool, iproute2, mariadb-server.
set -euo pipefail

if [[ -z "${RESTART_BENCH_IN_NS:-}" ]]; then
  export RESTART_BENCH_IN_NS=1
  exec unshare -n "$0" "$@"
fi
ip link set lo up

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${1:-$ROOT/build}
RUNS=${2:-5}
WORK=${WORK:-/tmp/orv-rst}
ORVANE="$BUILD/src/orvane"
MEETDB="$BUILD/tools/meetdb/meetdb"
[[ -x "$ORVANE" && -x "$MEETDB" ]] || { echo "need $ORVANE and $MEETDB" >&2; exit 2; }
export PATH="$PATH:/usr/sbin"

pids=()
dbpid=""
cleanup() {
  set +e
  [[ -n "$dbpid" ]] && kill -CONT "$dbpid" 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  bash "$ROOT/tools/testdb/testdb.sh" stop "$WORK/db" >/dev/null 2>&1
}
trap cleanup EXIT

rm -rf "$WORK"
mkdir -p "$WORK"
bash "$ROOT/tools/testdb/testdb.sh" start "$WORK/db" >/dev/null
CNF="$WORK/db/client.cnf"
PORT=$(cat "$WORK/db/port")
dbpid=$(cat "$WORK/db/run/mysqld.pid")
"$MEETDB" --defaults-file="$CNF" create --replace >/dev/null
"$MEETDB" --defaults-file="$CNF" sample >/dev/null

n=90
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1366x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$n"
for _ in $(seq 1 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

export XDG_CONFIG_HOME="$WORK/config"
settings() {
  rm -rf "$XDG_CONFIG_HOME"
  mkdir -p "$XDG_CONFIG_HOME/Halvorn"
  cat >"$XDG_CONFIG_HOME/Halvorn/Tallyra.conf" <<CONF
TallyraServerName=Bench

[Servers]
NumServers=1

[Servers\\Server1]
Name=Bench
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
OutputFileName=$WORK/board.txt
COMPort=UDP
IPAddr=127.0.0.1

[Restart]
LostAt=$(date -u +%Y-%m-%dT%H:%M:%SZ)
Server=Bench
ResumeScoring=1
CONF
}

# Milliseconds from the program's start to its first visible window.
time_first_window() {
  settings
  local start now wid="" pid
  start=$(date +%s%N)
  "$ORVANE" >>"$WORK/orvane.log" 2>&1 &
  pid=$!
  while true; do
    wid=$(xdotool search --onlyvisible --pid "$pid" --name "." 2>/dev/null | head -n1 || true)
    [[ -n "$wid" ]] && break
    kill -0 "$pid" 2>/dev/null || { echo "orvane ended early" >&2; return 1; }
    now=$(date +%s%N)
    (((now - start) / 1000000 > 30000)) && { echo "no window within 30 s" >&2; break; }
    sleep 0.02
  done
  now=$(date +%s%N)
  echo "$(((now - start) / 1000000)) ms, first window: $(xdotool getwindowname "$wid" 2>/dev/null || echo none)"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

for case in up stopped; do
  [[ $case == stopped ]] && kill -STOP "$dbpid"
  for run in $(seq 1 "$RUNS"); do
    echo "$case run $run: $(time_first_window)"
  done
  [[ $case == stopped ]] && kill -CONT "$dbpid"
done
