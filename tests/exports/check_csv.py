#!/usr/bin/env python3
"""kalvoria-cli --csv read back with Python's csv module.

The header, a name with a comma, a quote and a line break quoted as RFC 4180 says, CR LF and the
byte-order mark; each number read back prints as the report's 15 digits, and positions and charges
are the very doubles of the LAMMPS export (17 digits). Usage: check_csv.py KALVORIA_CLI."""

import csv
import io
import os
import re
import subprocess
import sys
import tempfile

cli = sys.argv[1]
NAME = 'Na, "A"\nion'
FORCE_HEADER = ["序号", "名字", "x(m)", "y(m)", "z(m)", "q(C)", "Fx(N)", "Fy(N)", "Fz(N)", "F(N)"]
ENERGY_HEADER = ["序号", "名字", "x(m)", "y(m)", "z(m)", "q(C)", "U(J)", "Ug(J)"]
SHAPE = ["--a", "2.82E-10", "--b", "3.1E-10", "--c", "2.9E-10", "--q", "1.6E-19", "--m", "3.8E-26",
         "--name", NAME, "--cells", "2", "2", "1", "--charges", "alternating"]
failures = 0


def fail(message):
    global failures
    failures += 1
    print("FAIL:", message)


def float_to_str(v):
    """The report's number text: 15 significant digits, exponent without + and leading zeros."""
    if v == 0:
        return "0"
    text = "%.15g" % v
    m = re.match(r"(.*)e([-+])0*(\d+)$", text)
    if m:
        text = m.group(1) + "E" + ("-" if m.group(2) == "-" else "") + m.group(3)
    return text


def run(args):
    return subprocess.run([cli] + args, capture_output=True, check=False)


def lammps_atoms(path):
    text = open(path, encoding="utf-8").read()
    atoms = text.split("Atoms # charge")[1].strip().splitlines()
    result = {}
    for line in atoms:
        fields = line.split()
        if len(fields) < 6 or not fields[0].isdigit():
            break
        result[int(fields[0]) - 1] = [float(f) for f in fields[3:6]] + [float(fields[2])]
    return result


with tempfile.TemporaryDirectory() as work:
    data = os.path.join(work, "crystal.data")
    for command, header, labels in [("all-fq", FORCE_HEADER, ["X轴的电磁力", "Y轴的电磁力", "Z轴的电磁力", "电磁力的总值"]),
                                    ("all-fg", FORCE_HEADER, ["X轴的引力", "Y轴的引力", "Z轴的引力", "引力的总值"]),
                                    ("all-energy", ENERGY_HEADER, ["电势能U", "引力势能Ug"])]:
        out = os.path.join(work, command + ".csv")
        r = run(SHAPE + ["--csv", out, "lattice", "size-fq", "18", "size-fg", "18", command, "export-lammps", data])
        if r.returncode != 0:
            fail(f"{command}: status {r.returncode}: {r.stderr.decode()}")
            continue
        raw = open(out, "rb").read()
        if not raw.startswith(b"\xef\xbb\xbf"):
            fail(f"{command}: no UTF-8 byte-order mark")
        # Every record ends in CR LF; the only bare LF is the one inside the quoted name.
        if raw.replace(b"\r\n", b"").count(b"\n") != 18 or not raw.endswith(b"\r\n"):
            fail(f"{command}: records do not end with CR LF")
        rows = list(csv.reader(io.StringIO(raw.decode("utf-8-sig"), newline="")))
        if rows[0] != header:
            fail(f"{command}: header {rows[0]}")
        if len(rows) != 19:
            fail(f"{command}: {len(rows) - 1} rows for 18 particles")
            continue
        log = r.stdout.decode("utf-8")
        printed = [[re.search(lab + r"[^:]*:(\S+)", b).group(1) for lab in labels]
                   for b in log.split("**************************************")[-18:]]
        atoms = lammps_atoms(data)
        for i, row in enumerate(rows[1:]):
            if row[0] != str(i) or row[1] != NAME:
                fail(f"{command}: row {i} starts {row[:2]!r}")
            for field in row[2:]:
                v = float(field)
                # 17 significant digits: the text read back and written again is the same text.
                if "%.17g" % v != field and not (v == 0 and field == "0"):
                    fail(f"{command}: row {i}: {field} does not read back to itself")
            if [float(f) for f in row[2:6]] != atoms[i]:
                fail(f"{command}: row {i}: position and charge {row[2:6]} are not the exported {atoms[i]}")
            got = [float_to_str(float(f)) for f in row[6:]]
            if got != printed[i]:
                fail(f"{command}: row {i}: {got} against the report's {printed[i]}")

    # Without an all-particle command: a message and status 1, no file.
    out = os.path.join(work, "none.csv")
    r = run(["--csv", out, "lattice", "energy", "0"])
    if r.returncode != 1 or "结果表" not in r.stderr.decode() or os.path.exists(out):
        fail(f"no table: status {r.returncode}, {r.stderr.decode()!r}")
    # A folder that does not exist: the record files' error, status 1.
    r = run(["--csv", os.path.join(work, "missing", "x.csv"), "lattice", "size-fq", "8", "all-fq"])
    if r.returncode != 1 or "Cannot create file" not in r.stderr.decode():
        fail(f"unwritable path: status {r.returncode}, {r.stderr.decode()!r}")

print("FAIL" if failures else "OK")
sys.exit(1 if failures else 0)
