#!/usr/bin/env bash
# The real program on a termination request (SIGTERM, as at log-off) while the about box of the
# start is up: it ends normally, with exit code 0, instead of being killed by the signal.
# Usage: termine.sh VENDRISA
set -uo pipefail
programma=$1
casa=$(mktemp -d)
trap 'rm -rf "$casa"' EXIT
mkdir -p "$casa"/{config,data,cache,state,runtime}
chmod 700 "$casa/runtime"
HOME=$casa XDG_CONFIG_HOME=$casa/config XDG_DATA_HOME=$casa/data XDG_CACHE_HOME=$casa/cache \
    XDG_STATE_HOME=$casa/state XDG_RUNTIME_DIR=$casa/runtime QT_QPA_PLATFORM=offscreen \
    "$programma" &
pid=$!
# Ready when the program catches SIGTERM (bit 15 of SigCgt); 20 s at most.
pronto=0
for _ in $(seq 400); do
    maschera=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null) || break
    if [ -n "$maschera" ] && (( (16#$maschera >> 14) & 1 )); then
        pronto=1
        break
    fi
    sleep 0.05
done
if [ "$pronto" != 1 ]; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "vendrisa non intercetta SIGTERM: la richiesta di terminare lo ucciderebbe"
    exit 1
fi
kill -TERM "$pid"
wait "$pid"
codice=$?
if [ "$codice" != 0 ]; then
    echo "vendrisa, alla richiesta di terminare, è finito con il codice $codice invece di 0"
    exit 1
fi
