#!/usr/bin/env bash
# Starts the CUPS scheduler (unless one runs already) with a virtual PDF printer
# named PDF as the server-wide default. Writes the PID of a scheduler it started
# to $1, so that cups-down.sh stops only what this script started.
set -euo pipefail
pidfile=${1:?pid file}
rm -f "$pidfile"

if ! lpstat -r 2>/dev/null | grep -q "scheduler is running"; then
  /usr/sbin/cupsd -f </dev/null >/dev/null 2>&1 &
  echo $! >"$pidfile"
  for _ in $(seq 1 100); do
    lpstat -r 2>/dev/null | grep -q "scheduler is running" && break
    sleep 0.1
  done
  lpstat -r | grep -q "scheduler is running" || { echo "cupsd did not start" >&2; exit 1; }
fi

if ! lpstat -p PDF >/dev/null 2>&1; then
  # The pdftocairo renderer keeps the fonts as text, so pdftotext can read the output.
  lpadmin -p PDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd \
    -o TitlePref=1 -o pdftops-renderer-default=pdftocairo
fi
lpadmin -d PDF
lpstat -d
