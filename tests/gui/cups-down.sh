#!/usr/bin/env bash
# Stops the scheduler that cups-up.sh started, if it started one.
pidfile=${1:?pid file}
if [ -s "$pidfile" ]; then
  kill "$(cat "$pidfile")" 2>/dev/null || true
  rm -f "$pidfile"
fi
exit 0
