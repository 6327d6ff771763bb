#!/usr/bin/env bash
# Runs a command on a virtual X display of its own and returns its exit status.
#
#   run-on-own-display.sh [--screen WxHxDEPTH] COMMAND [ARGUMENT...]
#
# The screen is 1920x1200x24 unless given. Xvfb chooses a free display number
# itself (-displayfd) and reports it once it accepts connections, so servers
# started side by side never share a number. Only holders of the display's
# cookie may connect. The server goes when the command ends, when this script
# is stopped, and (through the parent-death signal) when this script is killed
# outright.
set -uo pipefail

screen=1920x1200x24

usage() {
    sed -n '4s/^# */usage: /p' "$0" >&2
    exit 2
}

while [ $# -gt 0 ]; do
    case "$1" in
        --screen)
            [ $# -ge 2 ] || usage
            screen=$2
            shift 2
            ;;
        --) shift && break ;;
        -*) usage ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || usage
# The command gets this script's input; a closed one reads as empty.
[ -e /dev/stdin ] || exec </dev/null

folder=
server=
command=
# A stop request before the command runs ends the script; later it goes to the command.
# shellcheck disable=SC2317 # called by the traps
on_stop() {
    [ -n "$command" ] || exit 143
    kill -TERM "$command" 2>/dev/null
}
trap on_stop TERM INT HUP
# shellcheck disable=SC2317
stop_server() {
    [ -z "$server" ] || { kill -TERM "$server" 2>/dev/null && wait "$server"; }
    [ -z "$folder" ] || rm -rf "$folder"
}
trap stop_server EXIT

fail() {
    echo "run-on-own-display: $1" >&2
    exit 1
}

# The cookie is written to a file and read back through descriptors this
# script holds open, so nothing is left on disk even when the whole process
# tree is killed (as ctest does on a timeout). The entry has the wildcard
# family (ffff) and no display number, so it matches the display the server
# will choose.
folder=$(mktemp -d "${TMPDIR:-/tmp}/kiv-display.XXXXXX") || fail "cannot make a temporary folder"
: >"$folder/auth"
cookie_protocol=$(printf MIT-MAGIC-COOKIE-1 | od -An -tx1 | tr -d ' \n')
echo "ffff 0000  0000  0012 $cookie_protocol 0010 $(mcookie)" | xauth -q -f "$folder/auth" nmerge - ||
    fail "cannot write the display's cookie"
exec {auth}<"$folder/auth" {log}<>"$folder/server.log"
rm -rf "$folder"
folder=
export XAUTHORITY=/proc/$$/fd/$auth
server_log=/proc/$$/fd/$log

exec {ready}< <(exec setpriv --pdeathsig TERM \
    Xvfb -displayfd 1 -screen 0 "$screen" -nolisten tcp -auth "$XAUTHORITY" </dev/null 2>&"$log")
server=$!

# Generous: a loaded machine starts programs slowly.
display=
IFS= read -r -t 60 display <&"$ready"
exec {ready}<&-
if ! [[ "$display" =~ ^[0-9]+$ ]]; then
    cat "$server_log" >&2
    fail "Xvfb did not start"
fi
export DISPLAY=:$display

# In the background, so that a stop request reaches the command at once.
"$@" <&0 {auth}<&- {log}<&- &
command=$!
wait "$command"
status=$?
# A stop request ends the wait early; the command's own status follows.
while [ $status -gt 128 ] && kill -0 "$command" 2>/dev/null; do
    wait "$command"
    status=$?
done
exit $status
