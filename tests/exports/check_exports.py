#!/usr/bin/env python3
"""The exported lattices in the programs they are for.

LAMMPS runs the help's own recipe on the exported data file, and its per-atom forces must equal
kalvoria-cli's all-particle electric totals to 1e-12 of the largest force; ASE reads the extended
XYZ file back to the data file's positions, charges and masses.
Usage: check_exports.py KALVORIA_CLI HELP_EXPORTS_HTML. Exit 77 (skipped) without lmp or ASE."""

import html
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
E = 1.602176634e-19
U = 1.66053906660e-27

cli, page = sys.argv[1], sys.argv[2]
if shutil.which("lmp") is None:
    print("SKIPPED: LAMMPS (lmp) is not installed; scripts/setup.sh installs it")
    sys.exit(SKIP)
try:
    import ase.io
except ImportError:
    print("SKIPPED: ASE (python3-ase) is not installed; scripts/setup.sh installs it")
    sys.exit(SKIP)

recipe = re.search(r'<pre id="lammps-recipe">(.*?)</pre>', open(page, encoding="utf-8").read(), re.S)
assert recipe, "the help page has no LAMMPS recipe"
recipe = html.unescape(recipe.group(1))
readme = os.path.join(os.path.dirname(os.path.abspath(page)), "..", "README.md")
if recipe not in open(readme, encoding="utf-8").read():
    print("FAIL: the README's LAMMPS recipe is not the help's")
    sys.exit(1)

CASES = {
    "rock salt 2x2x2": ["--a", "2.82E-10", "--b", "2.82E-10", "--c", "2.82E-10", "--q", "1.6E-19",
                        "--m", "3.8E-26", "--name", "钠 离子", "--cells", "2", "2", "2", "--charges", "alternating"],
    "caesium chloride 2x1x3": ["--a", "4.12E-10", "--b", "4.12E-10", "--c", "4.12E-10", "--q", "-1.6E-19",
                               "--cells", "2", "1", "3", "--kind", "body", "--charges", "alternating"],
    "face-centred, same charges, unequal edges": ["--a", "1E-8", "--b", "2E-8", "--c", "1.5E-8",
                                                  "--cells", "2", "2", "1", "--kind", "face"],
}

failures = 0


def fail(message):
    global failures
    failures += 1
    print("FAIL:", message)


def totals(log):
    """The all-particle electric totals as the report prints them, by particle."""
    forces = {}
    for block in log.split("**************************************\r\n")[1:]:
        index = int(re.search(r"计算电磁力元胞力总和的元胞序号:(\d+)", block).group(1))
        forces[index] = [float(re.search(label + r"\(N\):(\S+)", block).group(1))
                         for label in ("X轴的电磁力Fqx", "Y轴的电磁力Fqy", "Z轴的电磁力Fqz")]
    return forces


def data_atoms(text):
    """Atoms of a LAMMPS data file (atom_style charge): id -> (type, q, x, y, z), and masses by type."""
    atoms, masses, section = {}, {}, None
    for line in text.splitlines():
        line = line.split("#")[0].strip()
        if line in ("Atoms", "Masses"):
            section = line
            continue
        if not line or section is None:
            continue
        words = line.split()
        if section == "Masses":
            masses[int(words[0])] = float(words[1])
        else:
            atoms[int(words[0])] = (int(words[1]), *map(float, words[2:6]))
    return atoms, masses


for name, options in CASES.items():
    work = tempfile.mkdtemp(prefix="kalvoria-exports-")
    try:
        run = subprocess.run([cli, *options, "lattice", "size-fq", "100000", "all-fq",
                              "export-lammps", "crystal.data", "export-xyz", "crystal.xyz"],
                             cwd=work, capture_output=True)
        if run.returncode != 0:
            fail(f"{name}: kalvoria-cli exit {run.returncode}: {run.stderr.decode()}")
            continue
        ours = totals(run.stdout.decode("utf-8"))
        data = open(os.path.join(work, "crystal.data"), encoding="utf-8").read()
        atoms, masses = data_atoms(data)
        if sorted(atoms) != [i + 1 for i in range(len(ours))]:
            fail(f"{name}: {len(atoms)} atoms in the data file, {len(ours)} particles in the report")
            continue

        with open(os.path.join(work, "coulomb.in"), "w") as f:
            f.write(recipe)
        lmp = subprocess.run(["lmp", "-in", "coulomb.in", "-log", "none", "-screen", "none"],
                             cwd=work, capture_output=True)
        if lmp.returncode != 0:
            fail(f"{name}: lmp exit {lmp.returncode}: {lmp.stdout.decode()[-2000:]}")
            continue
        dump = open(os.path.join(work, "forces.dump")).read().splitlines()
        start = dump.index(next(line for line in dump if line.startswith("ITEM: ATOMS"))) + 1
        theirs = {int(w[0]) - 1: list(map(float, w[1:4])) for w in (line.split() for line in dump[start:])}
        largest = max(math.hypot(*f) for f in ours.values())
        worst = max(abs(a - b) for i in ours for a, b in zip(ours[i], theirs[i])) / largest
        print(f"{name}: {len(ours)} particles, LAMMPS against Kalvoria: {worst:.2e} of the largest force")
        if not worst <= 1e-12:
            fail(f"{name}: LAMMPS's forces differ by {worst:.3e} of the largest force")

        read = ase.io.read(os.path.join(work, "crystal.xyz"), format="extxyz")
        if len(read) != len(atoms):
            fail(f"{name}: ASE reads {len(read)} atoms")
            continue
        for i in range(len(read)):
            kind, q, x, y, z = atoms[i + 1]
            expected = [x * 1e10, y * 1e10, z * 1e10]
            if any(not math.isclose(a, b, rel_tol=1e-15, abs_tol=1e-300) for a, b in zip(read.positions[i], expected)):
                fail(f"{name}: particle {i} at {list(read.positions[i])} Å, the data file says {expected}")
                break
            if not math.isclose(read.get_initial_charges()[i], q / E, rel_tol=1e-15):
                fail(f"{name}: particle {i} has charge {read.get_initial_charges()[i]} e, not {q / E}")
                break
            # ASE keeps a column named "mass" as it is (its own masses are "masses").
            if not math.isclose(read.arrays["mass"][i], masses[kind] / U, rel_tol=1e-15):
                fail(f"{name}: particle {i} has mass {read.arrays['mass'][i]} u, not {masses[kind] / U}")
                break
        # A name that starts with an element's Chinese name gives its symbol; any other name a dummy atom.
        symbols = set(read.get_chemical_symbols())
        if symbols != ({"Na"} if name.startswith("rock salt") else {"X"}):
            fail(f"{name}: species {sorted(symbols)}")
    finally:
        shutil.rmtree(work, ignore_errors=True)

print("exports checked:", "all agree" if not failures else f"{failures} failures")
sys.exit(1 if failures else 0)
