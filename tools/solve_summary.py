#!/usr/bin/env python3
"""The outcome of a reactor solve at a glance.

Reads the variable listing `kolv solve` writes on stdout (position, name,
value, bounds, unit, CONST|CALC per line) and, optionally, its log on
stderr, and prints the reactor block's inlet and outlet conditions, the
conversion of every fed species and the Newton iterations.  From the log
it repeats, as they stand, the block's lines that say where its settings
came from (and which of their values, and of the type string's integers,
it passed over) and the grid it used, first, the block's mass closure (its
outlet against its inlet, as the solution carries them) after the species,
and every warning, last but the verdict.

A fed species that the reactor's settings exclude is not carried: its feed
is dropped at the inlet, so its outlet of 0 is no conversion.  The listing
tells which species the block carries: it declares an outlet spline value
(lumping mode) or isomer shares (fragment mode) for each of them and for
no other species.  A fed species whose core hands its feed to no carried
species (lumping mode) is dropped as well: the march names it in the log.
"""
import argparse
import sys


def read_listing(path, block):
    """The values of the block's variables by their names after the block's."""
    prefix = block.upper() + "."
    values = {}
    with open(path, encoding="ascii", errors="replace") as listing:
        for line in listing:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 3 or not fields[1].upper().startswith(prefix):
                continue
            values[fields[1][len(prefix):].upper()] = float(fields[2])
    return values


def carried(values, species):
    """Whether the block carries a port species (see the module's text)."""
    if "INLET_TOTAL_WT_LUMP" in values:
        return f"OUTLET_WT_SPLINE_{species}" in values
    return any(name.startswith(f"ISOMERDIST_{species}_[") for name in values)


def unhanded_feed(path):
    """The fed species whose feed the lumping hands to no carried species,
    as the march names them in the log (the first few of many)."""
    marker = "fed but handed to no carried species"
    names = set()
    with open(path, encoding="ascii", errors="replace") as log:
        for line in log:
            if marker not in line or "dropped from the feed: " not in line:
                continue
            listed = line.split("dropped from the feed: ", 1)[1].split(";", 1)[0]
            for item in listed.split(", "):
                words = item.split()
                if words and words[0] != "and":
                    names.add(words[0].upper())
    return names


def settings_and_warnings(path, block):
    """The block's settings and grid lines, its mass closure lines, and
    every warning line of the log, each as it stands."""
    prefix = f"kolv: {block}: "
    settings, masses, warnings = [], [], []
    with open(path, encoding="ascii", errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            if not line.startswith("kolv: "):
                continue
            if "warning" in line:
                warnings.append(line)
            elif line.upper().startswith(prefix.upper()):
                said = line[len(prefix):]
                if said.startswith(("built-in settings", "settings from ", "KZRXRCfg.dat: ", "type string: ", "grid: ")):
                    settings.append(line)
                elif said.startswith("mass: "):
                    masses.append(line)
    return settings, masses, warnings


def newton_summary(path):
    """The last Newton iteration and the closing line of the log."""
    iterations, verdict = None, None
    with open(path, encoding="ascii", errors="replace") as log:
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "newton" and len(fields) > 1 and fields[1].isdigit():
                iterations = int(fields[1])
            elif line.startswith("kolv: converged") or line.startswith("kolv: not converged"):
                verdict = line[len("kolv: "):].strip()
    return iterations, verdict


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("listing", help="the variable listing of kolv solve")
    parser.add_argument("--log", help="the log kolv solve wrote on stderr")
    parser.add_argument("--block", default="RXR", help="the reactor block's name (default RXR)")
    args = parser.parse_args(argv)

    v = read_listing(args.listing, args.block)
    if "OUTLET_MOLES" not in v:
        print(f"no variables of block {args.block} in {args.listing}", file=sys.stderr)
        return 2
    settings, masses, warnings = settings_and_warnings(args.log, args.block) if args.log else ([], [], [])
    for line in settings:
        print(line)
    if settings:
        print()
    fin, fout = v["INLET_MOLES"], v["OUTLET_MOLES"]
    print(f"temperature  {v['INLET_TEMP']:10.2f} K   -> {v['OUTLET_TEMP']:10.2f} K")
    print(f"pressure     {v['INLET_PRES']:10.1f} Pa  -> {v['OUTLET_PRES']:10.1f} Pa")
    print(f"molar flow   {fin:10.4g} kmol/s -> {fout:10.4g} kmol/s")
    print()
    unhanded = unhanded_feed(args.log) if args.log else set()
    print(f"{'species':<24} {'in, kmol/s':>12} {'out, kmol/s':>12} {'conversion':>11}")
    for name, y in v.items():
        if not name.startswith("INLET_") or y <= 0.0:
            continue
        species = name[len("INLET_"):]
        # The stream's flow, temperature, pressure and the inlet lumps are
        # no species.
        if species in ("MOLES", "TEMP", "PRES") or "LUMP" in species or f"OUTLET_{species}" not in v:
            continue
        flowIn, flowOut = fin * y, fout * v[f"OUTLET_{species}"]
        if species in unhanded:
            print(f"{species:<24} {flowIn:12.4e} {flowOut:12.4e} {'dropped':>11}")
        elif carried(v, species):
            print(f"{species:<24} {flowIn:12.4e} {flowOut:12.4e} {1.0 - flowOut / flowIn:11.2%}")
        else:
            print(f"{species:<24} {flowIn:12.4e} {flowOut:12.4e} {'not carried':>11}")
    if masses:
        print()
        for line in masses:
            print(line)
    if warnings:
        print()
        for line in warnings:
            print(line)
    if args.log:
        iterations, verdict = newton_summary(args.log)
        print()
        if verdict:
            print(f"Newton: {verdict}")
        else:
            print("Newton: no verdict in the log" + (f" (iteration {iterations} last)" if iterations is not None else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
