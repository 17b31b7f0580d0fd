#!/usr/bin/env bash
# Whole-program memory and CPU of the real `orvane`, two builds side by side.
#
#   tools/window_bench/measure.sh [options] BUILD_A BUILD_B
#
# BUILD_A and BUILD_B are build folders (holding src/orvane) or orvane
# binaries, e.g. a Release build of an older commit and one of the newest:
#
#   git worktree add --detach /tmp/old <commit>
#   cmake -S /tmp/old -B /tmp/old/build -DCMAKE_BUILD_TYPE=Release && cmake --build /tmp/old/build -j4
#   tools/window_bench/measure.sh /tmp/old/build build
#
# What it measures, for each build in turn (A, B, A, B ... on the same data):
#   1. Resident memory (VmRSS of /proc/PID/status) of the program once its
#      main window has settled, before "Start", and once it has settled after
#      the main window's "Start" (peak VmHWM beside it); first with a meet
#      database holding one meet of 2,000 gymnasts, then with five such meets
#      stored (the program's meet stays the first one), to show whether memory
#      stays flat as meets are stored.
#   2. CPU of the program (utime + stime of /proc/PID/stat, in % of one core)
#      over IDLE_SECONDS after "Start" with nothing else to do, then over
#      CYCLE_SECONDS while the "Results" window cycles three queued result
#      screens of the 2,000-gymnast meet (the first event, the all-around and
#      the team ranking, 8 places each, so most 5-second steps build a new
#      screen; one with ties at 8th place takes a second page) onto leader
#      board 1, checked in the board file the program writes; resident memory
#      at the first screen and after the cycling too.
#
# Every gymnast row is filled as at the end of a meet (names, level, session,
# gym, team ids, all judges' scores, finals, start values, B scores, flags,
# orders, times). The rows are made with SQL on a throwaway MariaDB server
# (tools/testdb/testdb.sh) after `meetdb sample`.
#
# Everything runs inside a private network namespace (`unshare -n`, so as
# root): the database server, the program's fixed ports, its UDP board output
# and its discovery all stay on that namespace's own 127.0.0.1; nothing is
# sent anywhere else. The program runs under Xvfb (1366x768) and is driven
# with xdotool; buttons and fields are found by their labels in screenshots
# (locate.py), so windows laid out differently by other commits work too.
# Screenshots of each step are kept in the work folder.
#
# Options (or environment variables):
#   --idle=S     IDLE_SECONDS, CPU sample after Start without results (60)
#   --cycle=S    CYCLE_SECONDS, CPU sample while the results cycle (90)
#   --work=DIR   WORK, work folder, kept afterwards (/tmp/window_bench)
#   --meetdb=P   the meetdb tool (default: next to BUILD_B, else ./build)
#   --no-cpu     memory only
#   --one-meet   skip the runs with five meets stored (step 1's second half)
#   --perf       also record where the CPU goes (`perf record -g`, DWARF call
#                graphs) over both CPU samples, into WORK/LABEL-idle.perf and
#                WORK/LABEL-cycle.perf (`perf report -i FILE`); the recorder
#                costs the program some CPU, so compare such runs only with
#                each other
# Needs: xvfb, xauth, xdotool, x11-utils, imagemagick, iproute2, mariadb-server.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
IDLE_SECONDS=${IDLE_SECONDS:-60}
CYCLE_SECONDS=${CYCLE_SECONDS:-90}
WORK=${WORK:-/tmp/window_bench}
MEETDB=${MEETDB:-}
DO_CPU=${DO_CPU:-1}
DO_PERF=${DO_PERF:-0}
PHASES=${PHASES:-one many}
GYMNASTS=2000
MEETS_MANY=5

args=()
for a in "$@"; do
  case "$a" in
    --idle=*) IDLE_SECONDS=${a#*=} ;;
    --cycle=*) CYCLE_SECONDS=${a#*=} ;;
    --work=*) WORK=${a#*=} ;;
    --meetdb=*) MEETDB=${a#*=} ;;
    --no-cpu) DO_CPU=0 ;;
    --perf) DO_PERF=1 ;;
    --one-meet) PHASES=one ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) args+=("$a") ;;
  esac
done
if [[ ${#args[@]} -ne 2 ]]; then
  echo "usage: $0 [options] BUILD_A BUILD_B   (see --help)" >&2
  exit 2
fi

binary_of() {
  local p=$1
  if [[ -d "$p" ]]; then p="$p/src/orvane"; fi
  [[ -x "$p" ]] || { echo "no orvane binary at $p" >&2; exit 2; }
  (cd "$(dirname "$p")" && echo "$(pwd)/$(basename "$p")")
}

# ---------------------------------------------------------------- outer part
if [[ -z "${WINDOW_BENCH_IN_NS:-}" ]]; then
  BIN_A=$(binary_of "${args[0]}")
  BIN_B=$(binary_of "${args[1]}")
  if [[ -z "$MEETDB" ]]; then
    for c in "$(dirname "$(dirname "$BIN_B")")/tools/meetdb/meetdb" "$ROOT/build/tools/meetdb/meetdb"; do
      [[ -x "$c" ]] && { MEETDB=$c; break; }
    done
  fi
  [[ -x "$MEETDB" ]] || { echo "meetdb not found; give --meetdb=PATH" >&2; exit 2; }
  tools=(xvfb-run xauth xdotool xwininfo import unshare ip mariadb)
  [[ "$DO_PERF" == 1 ]] && tools+=(perf)
  for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
  done
  rm -rf "$WORK"
  mkdir -p "$WORK"
  export WINDOW_BENCH_IN_NS=1 BIN_A BIN_B MEETDB WORK IDLE_SECONDS CYCLE_SECONDS DO_CPU DO_PERF PHASES
  exec unshare -n "$0" "${args[@]}"
fi

# ------------------------------------------------- inside the private namespace
ip link set lo up
DB=$WORK/db
CNF=$DB/client.cnf
RESULTS=$WORK/results.txt
: >"$RESULTS"
log() { echo "[$(date +%T)] $*" >&2; }

cleanup() {
  stop_x
  bash "$ROOT/tools/testdb/testdb.sh" stop "$DB" >/dev/null 2>&1 || true
}
trap cleanup EXIT

for try in 1 2 3; do
  bash "$ROOT/tools/testdb/testdb.sh" start "$DB" >/dev/null && [[ -f "$CNF" ]] && break
  log "database start failed, retrying"
  sleep 2
done
[[ -f "$CNF" ]] || { echo "no throwaway MariaDB (see $DB)" >&2; exit 1; }
PORT=$(cat "$DB/port")
sql() { mariadb --defaults-file="$CNF" Tallyra "$@"; }

"$MEETDB" --defaults-file="$CNF" create --replace >/dev/null
"$MEETDB" --defaults-file="$CNF" sample >/dev/null

# One column expression per Gymnasts column, by name and type; `s.seq` runs
# 1..count and numbers the rows. Finals vary per gymnast and event (ties
# occur, as at a real meet); judges' scores sit around the final.
gymnast_select() { # MEET FIRSTNUM COUNT
  local meet=$1 first=$2 count=$3
  sql -N -e "SELECT COLUMN_NAME, DATA_TYPE, COALESCE(CHARACTER_MAXIMUM_LENGTH, 0) FROM information_schema.COLUMNS
             WHERE TABLE_SCHEMA = 'Tallyra' AND TABLE_NAME = 'Gymnasts' ORDER BY ORDINAL_POSITION" |
    awk -F'\t' -v meet="$meet" -v first="$first" -v count="$count" '
      function final(e) { return "ROUND(8.3 + 0.05 * ((s.seq * 7 + " e " * 13 + s.seq DIV 32) % 32) + 0.001 * ((s.seq * 3 + " e ") % 50), 3)" }
      BEGIN {
        firsts = "\x27Emma\x27,\x27Olivia\x27,\x27Ava\x27,\x27Sophia\x27,\x27Mia\x27,\x27Harper\x27,\x27Ella\x27,\x27Grace\x27,\x27Chloe\x27,\x27Lily\x27,\x27Nora\x27,\x27Aria\x27,\x27Ruby\x27,\x27Ivy\x27,\x27Maya\x27,\x27Leah\x27,\x27Sadie\x27,\x27Clara\x27,\x27Hazel\x27,\x27Alice\x27,\x27Elise\x27,\x27Jade\x27,\x27Paige\x27,\x27Quinn\x27,\x27Reese\x27,\x27Stella\x27,\x27Tessa\x27,\x27Vera\x27,\x27Willa\x27,\x27Zoe\x27"
        lasts = "\x27Anderson\x27,\x27Brooks\x27,\x27Carter\x27,\x27Diaz\x27,\x27Evans\x27,\x27Foster\x27,\x27Garcia\x27,\x27Hughes\x27,\x27Ito\x27,\x27Jensen\x27,\x27Keller\x27,\x27Lopez\x27,\x27Moreau\x27,\x27Nguyen\x27,\x27OBrien\x27,\x27Patel\x27,\x27Quinlan\x27,\x27Reyes\x27,\x27Schmidt\x27,\x27Turner\x27,\x27Underwood\x27,\x27Vargas\x27,\x27Walsh\x27,\x27Xu\x27,\x27Young\x27,\x27Zimmer\x27,\x27Baker\x27,\x27Cole\x27,\x27Dunn\x27,\x27Ellis\x27"
        lastExpr = "ELT(1 + (s.seq * 7 + s.seq DIV 30) % 30, " lasts ")"
      }
      {
        n = $1; t = $2; len = $3; e = ""
        if (n == "MeetID") e = meet
        else if (n == "Num") e = "(" first " - 1 + s.seq)"
        else if (n == "First_Name") e = "ELT(1 + s.seq % 30, " firsts ")"
        else if (n == "Last_Name" || n == "Phonetic") e = lastExpr
        else if (n == "Level") e = "ELT(1 + (s.seq DIV 2) % 4, \x274\x27, \x275\x27, \x276\x27, \x277\x27)"
        else if (n == "Birthday") e = "DATE_ADD(\x272009-01-01\x27, INTERVAL (s.seq * 37) % 3000 DAY)"
        else if (n == "USAG") e = "CAST(500000 + s.seq * 37 AS CHAR)"
        else if (n == "Session") e = "\x271\x27"
        else if (n == "Gym") e = "(1 + s.seq % 40)"
        else if (n == "Team1") e = "ELT(1 + s.seq % 3, \x27A\x27, \x27B\x27, \x27C\x27)"
        else if (n == "Team2" || n == "Team3") e = "\x27X\x27"
        else if (n == "TSize") e = "\x27AM\x27"
        else if (n == "Scratched" || n == "MSOUpdate" || n == "TwoAttempts") e = "0"
        else if (n == "Events") e = "1"
        else if (n == "USCitizen" || n == "USAGVerified") e = "1"
        else if (n == "Squad") e = "ELT(1 + s.seq % 4, \x27A\x27, \x27B\x27, \x27C\x27, \x27D\x27)"
        else if (n == "Order" || n ~ /^E[1-7]Order$/) e = "(1 + s.seq DIV 4)"
        else if (n == "Hometown") e = "CONCAT(\x27Springfield \x27, s.seq % 97)"
        else if (n == "Country") e = "\x27USA\x27"
        else if (n == "State") e = "\x27IL\x27"
        else if (n == "Flight") e = "\x27A\x27"
        else if (n == "AltID") e = "CONCAT(\x27ALT\x27, s.seq)"
        else if (n ~ /^E[1-7]S[1-7]$/) { ev = substr(n, 2, 1); j = substr(n, 4, 1)
          e = "ROUND(" final(ev) " + 0.05 * ((s.seq + " j ") % 5) - 0.1, 3)" }
        else if (n ~ /^E[1-7](Adj|DBonus|EBonus)$/ || n == "AAAdj") e = "0"
        else if (n ~ /^E[1-6]Final$/) e = final(substr(n, 2, 1))
        else if (n == "E7AAFinal") e = final(7)
        else if (n == "AA") e = "ROUND(" final(1) " + " final(2) " + " final(3) " + " final(4) ", 3)"
        else if (n ~ /^E[1-6]Flag$/ || n == "AAFlag") e = "1"
        else if (n ~ /^E[1-7]Start$/) e = "10"
        else if (n ~ /^E[1-7]BScore$/) e = "ROUND(" final(substr(n, 2, 1)) " - 0.5, 3)"
        else if (n ~ /^E[1-7](Hold|Cover)$/) e = "0"
        else if (n ~ /^E[1-7]Status$/) e = "\x27Done\x27"
        else if (t == "datetime") e = "TIMESTAMPADD(SECOND, s.seq * 7, \x272026-03-01 09:00:00\x27)"
        else if (t == "date") e = "\x272026-03-01\x27"
        else if (t == "float" || t == "double") e = "0"
        else if (t ~ /int$/) e = "1"
        else if (t == "varchar" || t == "char") e = "LEFT(CONCAT(\x27T\x27, s.seq), " len ")"
        else e = "NULL"
        cols = cols (cols == "" ? "" : ", ") "`" n "`"
        exprs = exprs (exprs == "" ? "" : ", ") e
      }
      END { printf "INSERT INTO Gymnasts (%s) SELECT %s FROM seq_1_to_%d AS s;\n", cols, exprs, count }'
}

# The sample meet (MeetID 1) holds 44 gymnasts; fill it up to 2,000 in its
# women's group, session 1, with 40 clubs attending.
sql -e "INSERT INTO Gyms (GymID, \`Official Name\`, \`Short Name\`, City, State, ClubNum, Women, Men, MyGym)
          SELECT seq, CONCAT('Gymnastics Club ', seq), CONCAT('Club ', seq), 'Springfield', 'IL', CONCAT('C', 1000 + seq), 1, 0, 0
          FROM seq_6_to_40;
        INSERT INTO Attend (MeetID, GymID, Short_Name, Reg_Rcvd) SELECT 1, seq, CONCAT('Club ', seq), 1 FROM seq_6_to_40;"
gymnast_select 1 1001 $((GYMNASTS - 44)) | sql
sql -N -e "SELECT COUNT(*) FROM Gymnasts WHERE MeetID = 1" >"$WORK/meet1-count"
log "meet 1 holds $(cat "$WORK/meet1-count") gymnasts"

add_meets() { # meets 2..MEETS_MANY with 2,000 gymnasts each
  local m
  sql -e "INSERT INTO Meets (MeetID, Name, City, State, Start_Date, End_Date, UseAgeDiv, Def_EventID, ScoreMethod, NCAAMode)
            SELECT seq, CONCAT('Stored Meet ', seq), 'Riverton', 'IL', '2025-01-10', '2025-01-11', 0, 1, 0, 0
            FROM seq_3_to_$MEETS_MANY;"
  for ((m = 2; m <= MEETS_MANY; m++)); do
    sql -e "INSERT INTO Attend (MeetID, GymID, Short_Name, Reg_Rcvd) SELECT $m, seq, CONCAT('Club ', seq), 1 FROM seq_1_to_40;"
    gymnast_select "$m" 1 "$GYMNASTS" | sql
  done
  log "gymnasts per meet: $(sql -N -e 'SELECT GROUP_CONCAT(CONCAT(MeetID, ":", n)) FROM (SELECT MeetID, COUNT(*) n FROM Gymnasts GROUP BY MeetID) c')"
}

export XDG_CONFIG_HOME=$WORK/config
mkdir -p "$XDG_CONFIG_HOME/Halvorn" "$WORK/out"
BOARD=$WORK/out/board.txt
printf 'TallyraServerName=Demo\n\n[Servers]\nNumServers=1\n\n[Servers\\Server1]\nName=Demo\nIP=127.0.0.1\nHost=\nLocation=Local PC\n' \
  >"$XDG_CONFIG_HOME/Halvorn/Tallyra.conf"

write_settings() { # fresh settings before every run, so runs do not differ by what a run left behind
  printf "[MeetServer]\nPort=$PORT\nOptionFile=$CNF\nOptionGroup=client\nDiscoveryAddress=127.0.0.1\n\n[Options]\nUseFile=1\nOutputFileName=$BOARD\nCOMPort=UDP\nIPAddr=127.0.0.1\nUDPPort=12345\n" \
    >"$XDG_CONFIG_HOME/Halvorn/Orvane.conf"
}

# ------------------------------------------------------------------- X server
# A fresh Xvfb for every run of the program (display numbers from 300 on,
# away from those xvfb-run picks).
XAUTH=$WORK/xauth
start_x() {
  local d i
  stop_x
  : >"$XAUTH"
  for d in $(seq 300 399); do
    [[ -e /tmp/.X$d-lock || -e /tmp/.X11-unix/X$d ]] && continue
    xauth -f "$XAUTH" add ":$d" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" 2>/dev/null
    Xvfb ":$d" -screen 0 1366x768x24 -auth "$XAUTH" -nolisten tcp >>"$WORK/xvfb.log" 2>&1 &
    XPID=$!
    for i in $(seq 50); do
      DISPLAY=":$d" XAUTHORITY=$XAUTH xdpyinfo >/dev/null 2>&1 && break
      kill -0 $XPID 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 $XPID 2>/dev/null; then export DISPLAY=":$d" XAUTHORITY=$XAUTH; return 0; fi
    XPID=
  done
  echo "no Xvfb" >&2
  return 1
}
stop_x() {
  if [[ -n "${XPID:-}" ]]; then kill "$XPID" 2>/dev/null || true; wait "$XPID" 2>/dev/null || true; fi
  XPID=
}

# ---------------------------------------------------------------- helpers
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
hwm_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; } # utime + stime (fields 14, 15)
TICKS=$(getconf CLK_TCK)

# With --perf: records PID's CPU into FILE until perf_stop.
PERF_PID=
perf_start() { # PID FILE
  [[ "$DO_PERF" == 1 ]] || return 0
  perf record -q -F 4999 --call-graph dwarf,16384 -p "$1" -o "$2" >>"$WORK/perf.log" 2>&1 &
  PERF_PID=$!
}
perf_stop() {
  [[ -n "$PERF_PID" ]] || return 0
  kill -INT "$PERF_PID" 2>/dev/null || true
  wait "$PERF_PID" 2>/dev/null || true
  PERF_PID=
}

# Waits (up to 60 s) until the resident size changed by less than 1% over 3 s.
settle() {
  local pid=$1 prev cur i
  prev=$(rss_kb "$pid")
  for i in $(seq 20); do
    sleep 3
    cur=$(rss_kb "$pid")
    if (( (cur > prev ? cur - prev : prev - cur) * 100 < cur )); then break; fi
    prev=$cur
  done
}

wait_window() { # NAME-REGEX -> window id
  local id="" i
  for i in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

origin() { # WINDOW -> "X Y" of its upper-left corner on the screen
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}'
}

LOCATE="python3 $HERE/locate.py"

# Finds LABEL on the screen inside WINDOW and prints "CX CY LEFT TOP RIGHT
# BOTTOM" of it; waits (up to 30 s) until the label shows.
find_label() { # WINDOW LABEL
  local o g i
  for i in $(seq 60); do
    o=($(origin "$1"))
    g=($(xwininfo -id "$1" | awk '/^  Width:/ {w = $NF} /^  Height:/ {h = $NF} END {print w, h}'))
    import -window root "$WORK/find.png"
    if $LOCATE "$WORK/find.png" "$2" "${o[0]}" "${o[1]}" "${g[0]}" "${g[1]}"; then return 0; fi
    sleep 0.5
  done
  echo "label '$2' not found" >&2
  return 1
}

click_at() { xdotool mousemove "$1" "$2" click 1; }

red_pixels() { import -window root "$WORK/red.png"; $LOCATE --count-red "$WORK/red.png"; }

shot() { import -window root "$WORK/$1.png"; }

# The titles of the queued screens as the board file holds them (the event
# screen's title, 20 characters, is followed by the event's name).
SCREEN_TITLES='Event Results for: +[A-Z]|Team Results'

# ---------------------------------------------------------------- one run
# run LABEL BINARY PHASE
run() {
  local label=$1 bin=$2 phase=$3 pid main res o i c0 c1 t0 t1 rss_before rss_after hwm_after
  write_settings
  rm -f "$BOARD"
  start_x
  (cd "$WORK" && exec "$bin" >"$WORK/$label-$phase.log" 2>&1) &
  pid=$!
  main=$(wait_window '^Orvane') || { echo "$label: no main window" >&2; end_program $pid; return 1; }
  settle $pid
  rss_before=$(rss_kb $pid)
  shot "$label-$phase-1-before-start"

  # "Start" of the main window; the red "Stopped" box beside it goes.
  local red0 red1 f
  red0=$(red_pixels)
  f=($(find_label "$main" Start)) || { end_program $pid; return 1; }
  click_at "${f[0]}" "${f[1]}"
  for i in $(seq 100); do
    red1=$(red_pixels)
    (( red1 < red0 )) && break
    sleep 0.3
  done
  (( red1 < red0 )) || echo "$label: the main window did not start" >&2
  settle $pid
  sleep 5
  settle $pid
  rss_after=$(rss_kb $pid)
  hwm_after=$(hwm_kb $pid)
  shot "$label-$phase-2-after-start"
  echo "$label $phase rss_before $rss_before" >>"$RESULTS"
  echo "$label $phase rss_after $rss_after" >>"$RESULTS"
  echo "$label $phase hwm_after $hwm_after" >>"$RESULTS"
  log "$label $phase: RSS before Start $((rss_before / 1024)) MB, after $((rss_after / 1024)) MB (peak $((hwm_after / 1024)) MB)"

  if [[ "$phase" == one && "$DO_CPU" == 1 ]]; then
    perf_start $pid "$WORK/$label-idle.perf"
    c0=$(cpu_ticks $pid); t0=$(date +%s.%N)
    sleep "$IDLE_SECONDS"
    c1=$(cpu_ticks $pid); t1=$(date +%s.%N)
    perf_stop
    echo "$label $phase cpu_idle $(echo "($c1 - $c0) / $TICKS / ($t1 - $t0) * 100" | bc -l)" >>"$RESULTS"

    # The results window: queue the first event, AA and Team, 8 places each.
    f=($(find_label "$main" Results)) || { end_program $pid; return 1; }
    click_at "${f[0]}" "${f[1]}"
    res=$(wait_window '^Display Results') || { echo "$label: no results window" >&2; end_program $pid; return 1; }
    f=($(find_label "$res" Start)) || { end_program $pid; return 1; }
    shot "$label-$phase-3-results-open"
    f=($(find_label "$res" "Places to show:"))
    click_at $((f[4] + 32)) "${f[1]}"; xdotool key ctrl+a type 8
    local add event
    add=($(find_label "$res" Add))
    event=($(find_label "$res" "Event:"))
    click_at "${add[0]}" "${add[1]}" # the group's first event is selected
    sleep 0.5
    click_at $((event[4] + 60)) "${event[1]}"; sleep 1; xdotool key End Up Return; sleep 0.5 # AA
    click_at "${add[0]}" "${add[1]}"
    sleep 0.5
    click_at $((event[4] + 60)) "${event[1]}"; sleep 1; xdotool key End Return; sleep 0.5 # Team
    click_at "${add[0]}" "${add[1]}"
    sleep 0.5
    shot "$label-$phase-4-queued"
    f=($(find_label "$res" Start))
    click_at "${f[0]}" "${f[1]}"
    # The first screen reaches the board one interval after Start.
    for i in $(seq 300); do
      grep -aqE "$SCREEN_TITLES" "$BOARD" 2>/dev/null && break
      sleep 0.2
    done
    shot "$label-$phase-5-cycling"
    echo "$label $phase rss_cycle_start $(rss_kb $pid)" >>"$RESULTS"
    perf_start $pid "$WORK/$label-cycle.perf"
    c0=$(cpu_ticks $pid); t0=$(date +%s.%N)
    local seen="" end=$((SECONDS + CYCLE_SECONDS)) title
    while (( SECONDS < end )); do
      for kind in event AA team; do
        [[ "$seen" == *"[$kind]"* ]] && continue
        case $kind in
          event) title='Event Results for: +([B-Z]|A[^L])' ;;
          AA) title='Event Results for: +ALL-AROUND' ;;
          team) title='Team Results' ;;
        esac
        grep -aqE "$title" "$BOARD" 2>/dev/null && seen="$seen[$kind]"
      done
      sleep 1
    done
    c1=$(cpu_ticks $pid); t1=$(date +%s.%N)
    perf_stop
    shot "$label-$phase-6-after-cycling"
    cp "$BOARD" "$WORK/$label-$phase-board.txt" 2>/dev/null || true
    echo "$label $phase cpu_cycle $(echo "($c1 - $c0) / $TICKS / ($t1 - $t0) * 100" | bc -l)" >>"$RESULTS"
    echo "$label $phase rss_cycle $(rss_kb $pid)" >>"$RESULTS"
    echo "$label $phase screens_seen ${seen:-none}" >>"$RESULTS"
    log "$label $phase: screens seen on the board: ${seen:-none}"
  fi
  if ! kill -0 $pid 2>/dev/null; then echo "$label: the program ended during the run" >&2; return 1; fi
  end_program $pid
}

end_program() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; stop_x; }

for phase in $PHASES; do
  [[ "$phase" == many ]] && add_meets
  for which in A B; do
    bin=$BIN_A; [[ $which == B ]] && bin=$BIN_B
    run "$which" "$bin" "$phase" || { log "$which $phase failed; once more"; sed -i "/^$which $phase /d" "$RESULTS"; run "$which" "$bin" "$phase"; }
  done
done

# ---------------------------------------------------------------- table
val() { awk -v l="$1" -v p="$2" -v k="$3" '$1 == l && $2 == p && $3 == k {print $4}' "$RESULTS"; }
mb() { local v; v=$(val "$@"); [[ -n "$v" ]] && printf '%.1f MB' "$(echo "$v / 1024" | bc -l)" || echo "-"; }
pc() { local v; v=$(val "$@"); [[ -n "$v" ]] && printf '%.2f %%' "$v" || echo "-"; }
echo
echo "A = $BIN_A"
echo "B = $BIN_B"
echo "meet 1: $(cat "$WORK/meet1-count") gymnasts; 'x5' = five meets of 2,000 stored"
printf '%-44s %14s %14s\n' "" A B
printf '%-44s %14s %14s\n' "RSS before Start, 1 meet" "$(mb A one rss_before)" "$(mb B one rss_before)"
printf '%-44s %14s %14s\n' "RSS after Start, 1 meet" "$(mb A one rss_after)" "$(mb B one rss_after)"
printf '%-44s %14s %14s\n' "  peak (VmHWM) after Start, 1 meet" "$(mb A one hwm_after)" "$(mb B one hwm_after)"
printf '%-44s %14s %14s\n' "RSS before Start, x5" "$(mb A many rss_before)" "$(mb B many rss_before)"
printf '%-44s %14s %14s\n' "RSS after Start, x5" "$(mb A many rss_after)" "$(mb B many rss_after)"
printf '%-44s %14s %14s\n' "  peak (VmHWM) after Start, x5" "$(mb A many hwm_after)" "$(mb B many hwm_after)"
if [[ "$DO_CPU" == 1 ]]; then
  printf '%-44s %14s %14s\n' "CPU idle after Start (${IDLE_SECONDS}s)" "$(pc A one cpu_idle)" "$(pc B one cpu_idle)"
  printf '%-44s %14s %14s\n' "CPU results cycling 5 s (${CYCLE_SECONDS}s)" "$(pc A one cpu_cycle)" "$(pc B one cpu_cycle)"
  printf '%-44s %14s %14s\n' "RSS at first result screen, 1 meet" "$(mb A one rss_cycle_start)" "$(mb B one rss_cycle_start)"
  printf '%-44s %14s %14s\n' "RSS after results cycling, 1 meet" "$(mb A one rss_cycle)" "$(mb B one rss_cycle)"
  echo "screens seen: A $(val A one screens_seen)  B $(val B one screens_seen)"
fi
echo "(screenshots, logs, raw figures: $WORK)"
