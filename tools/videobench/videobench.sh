#!/usr/bin/env bash
# Preview benchmark: time from openUrl to the first frame on screen and the CPU share while
# playing, for the tool's player and for gst-launch-1.0 on the same link. A simulated
# camera serves the stream in a site namespace; the player runs in the app namespace on a
# virtual X display. Needs root (namespaces) and a build (./kdc build).
#   tools/videobench/videobench.sh [--runs N] [--seconds S]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BIN="$ROOT/build/bin"
NETNS="$ROOT/tools/netns/kdc-netns"
NAME="kdcvb$$"
"$NETNS" check >/dev/null
"$NETNS" up "$NAME" 192.0.2.0/24 >/dev/null
LOG=$(mktemp)
SIM=""
cleanup() {
  [ -n "$SIM" ] && kill "$SIM" 2>/dev/null && wait "$SIM" 2>/dev/null || true
  "$NETNS" down "$NAME" >/dev/null 2>&1 || true
  rm -f "$LOG"
}
trap cleanup EXIT
"$NETNS" exec-site "$NAME" "$BIN/kvarel-devsim" --iface site0 --network 192.0.2.0/24 --cameras 1 >"$LOG" 2>&1 &
SIM=$!
for _ in $(seq 100); do grep -q '^event ready' "$LOG" && break; sleep 0.1; done
grep -q '^event rtsp-listen' "$LOG" || { cat "$LOG"; echo "videobench: the simulated camera serves no stream" >&2; exit 1; }
# Account "admin" with the empty password; tlJwpbo6 is its digest.
URL='rtsp://192.0.2.100:554/user=admin_password=tlJwpbo6_channel=1_stream=0.sdp?real_stream'
xvfb-run -a -s "-screen 0 1280x1024x24" "$NETNS" exec-app "$NAME" "$BIN/kvarel-videobench" --url "$URL" "$@"
