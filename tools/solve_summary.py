#!/usr/bin/env python3
"""The outcome of a reactor solve at a glance.

Reads the variable listing `kolv solve` writes on stdout (position, name,
value, bounds, unit, CONST|CALC per line) and, optionally, its log on
stderr, and prints the reactor block's inlet and outlet conditions, the
conversion of every fed species and the Newton iterations.  From the log
it repeats, as they stand, the block's lines that say where its settings
came from (and which of their values, and of the type string's integers,
it passed over), the grid it used and how it took a feed whose fractions
do not sum to 1, first, the block's mass closure (its outlet against its
inlet, as the solution carries them) after the species, and every
warning, last but the verdict.  The inlet flow shown is the one the march
took: the inlet point's, which is the feed's times the sum of its
fractions where the march took them normalised.

A fed species that the reactor's settings exclude is not carried: its feed
is dropped at the inlet, so its outlet of 0 is no conversion.  The listing
tells which species the block carries: it declares an outlet spline value
(lumping mode) or isomer shares (fragment mode) for each of them and for
no other species.  A fed species whose core hands its feed to no carried
species (lumping mode) is dropped as well: the march names it in the log.

A listing cut short (a solve killed while it wrote, a full disk) is
refused, and so is any other listing or log that cannot be read, each with
one line on stderr and exit status 2.  A listing is whole when every line
is a variable's, numbered from 1 on, the last one ends its line, and it
holds the reactor block's last variables: the bed's outlet point (the
point at Z 1) through its viscosity, the last of a point's variables, and
in the fragment mode the outlet's sampled moles of every carried molecule
after it.  With the log, it holds as many CALC variables as the solve had
unknowns.
"""
import argparse
import re
import sys
from collections import Counter


class Refused(Exception):
    """A listing or log the summary cannot stand on, with the reason."""


def point_of(name):
    """(zone, point) of a point variable's name ("Z_[2, 1]"), else None."""
    m = re.search(r"_\[(\d+), ?(\d+)\]$", name)
    return (int(m.group(1)), int(m.group(2))) if m else None


def read_listing(path, block):
    """The values of the block's variables by their names after the block's,
    and the listing's count of CALC variables.  Refuses a listing that is
    not whole (see the module's text)."""
    prefix = block.upper() + "."
    values = {}
    calc = 0
    last = ""
    with open(path, encoding="ascii", errors="replace", newline="") as listing:
        for number, line in enumerate(listing, 1):
            fields = line.rstrip("\n").split("\t")
            if not line.endswith("\n"):
                raise Refused(f"{path}: the listing is cut short: its line {number} ends before its end of line")
            if len(fields) != 7 or fields[0] != str(number) or fields[6] not in ("CONST", "CALC"):
                raise Refused(f"{path}:{number}: not a line of a variable listing as kolv writes it, numbered {number}")
            try:
                value = float(fields[2])
            except ValueError:
                raise Refused(f"{path}:{number}: the value of {fields[1]} is no number: {fields[2]!r}") from None
            calc += fields[6] == "CALC"
            last = fields[1]
            if fields[1].upper().startswith(prefix):
                values[fields[1][len(prefix):].upper()] = value
    if "OUTLET_MOLES" not in values:
        if not last:
            raise Refused(f"{path}: the listing is empty")
        raise Refused(f"no variables of block {block} in {path} (its last line is {last}'s)")

    # The bed's outlet point: the point at Z 1 (the positions start at 1e-10
    # past 0) and, after its Z, the rest of its variables through its
    # viscosity; in the fragment mode the outlet aggregates follow, the
    # sampled moles of every carried molecule last.
    points = [p for p in (point_of(name) for name in values if name.startswith("Z_[")) if p]
    outlet = max(points, default=None)
    cut = f"{path}: the listing is cut short: it ends at {last}"
    if outlet is None or not values.get(f"Z_[{outlet[0]},{outlet[1]}]", 0.0) >= 1.0:
        raise Refused(cut + ", before the bed's outlet point")
    if f"VISCOSITY_[{outlet[0]},{outlet[1]}]" not in values:
        raise Refused(cut + ", within the bed's outlet point")
    if "INLET_TOTAL_WT_LUMP" not in values:
        # Every point that holds isomer shares holds them of every carried
        # molecule (H2 at least), as the outlet's sampled moles do.
        shares = Counter(point_of(name) for name in values if name.startswith("ISOMERDIST_"))
        molecules = max(shares.values(), default=0)
        sampled = sum(1 for name in values if name.startswith("OUTLET_SAMPLED_MOLES_"))
        if molecules == 0 or sampled != molecules:
            raise Refused(cut + f", with the outlet's sampled moles of {sampled} carried molecules of {molecules}")
    return values, calc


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
    """The block's settings, grid and feed normalisation lines, its mass
    closure lines, and every warning line of the log, each as it stands."""
    prefix = f"kolv: {block}: "
    settings, masses, warnings = [], [], []
    said = ("built-in settings", "settings from ", "KZRXRCfg.dat: ", "type string: ", "grid: ",
            "the inlet fractions of the carried species sum to ")
    with open(path, encoding="ascii", errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            if not line.startswith("kolv: "):
                continue
            if "warning" in line:
                warnings.append(line)
            elif line.upper().startswith(prefix.upper()):
                what = line[len(prefix):]
                if what.startswith(said):
                    settings.append(line)
                elif what.startswith("mass: "):
                    masses.append(line)
    return settings, masses, warnings


def newton_summary(path):
    """The last Newton iteration, the closing line of the log and the
    unknowns that line counts (None where it counts none)."""
    iterations, verdict, unknowns = None, None, None
    with open(path, encoding="ascii", errors="replace") as log:
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "newton" and len(fields) > 1 and fields[1].isdigit():
                iterations = int(fields[1])
            elif line.startswith("kolv: converged") or line.startswith("kolv: not converged"):
                verdict = line[len("kolv: "):].strip()
                m = re.search(r", (\d+) unknowns$", verdict)
                unknowns = int(m.group(1)) if m and verdict.startswith("converged") else None
    return iterations, verdict, unknowns


def conversion(flow_in, flow_out):
    """1 - out/in in per cent to two decimals; a species that does not
    react reads 0.00%, whichever side of 0 its rounding falls."""
    text = f"{1.0 - flow_out / flow_in:11.2%}"
    return text.replace("-0.00%", " 0.00%")


def summary(args):
    v, calc = read_listing(args.listing, args.block)
    settings, masses, warnings = settings_and_warnings(args.log, args.block) if args.log else ([], [], [])
    iterations, verdict, unknowns = newton_summary(args.log) if args.log else (None, None, None)
    if unknowns is not None and unknowns != calc:
        raise Refused(f"{args.listing}: the listing holds {calc} CALC variables where the log's solve had {unknowns} "
                      "unknowns: it is cut short, or not that solve's listing")
    # The flow the march took: the inlet point's.
    fin, fout, moles = v.get("MOLES_[0,0]", v["INLET_MOLES"]), v["OUTLET_MOLES"], v["INLET_MOLES"]
    if not fin > 0.0:
        raise Refused(f"{args.listing}: the inlet flow is {fin:g} kmol/s: no solve marched this bed, "
                      "and nothing converts")
    lines = list(settings)
    if settings:
        lines.append("")
    lines.append(f"temperature  {v['INLET_TEMP']:10.2f} K   -> {v['OUTLET_TEMP']:10.2f} K")
    lines.append(f"pressure     {v['INLET_PRES']:10.1f} Pa  -> {v['OUTLET_PRES']:10.1f} Pa")
    lines.append(f"molar flow   {fin:10.4g} kmol/s -> {fout:10.4g} kmol/s")
    lines.append("")
    unhanded = unhanded_feed(args.log) if args.log else set()
    lines.append(f"{'species':<24} {'in, kmol/s':>12} {'out, kmol/s':>12} {'conversion':>11}")
    for name, y in v.items():
        if not name.startswith("INLET_") or y <= 0.0:
            continue
        species = name[len("INLET_"):]
        # The stream's flow, temperature, pressure and the inlet lumps are
        # no species.
        if species in ("MOLES", "TEMP", "PRES") or "LUMP" in species or f"OUTLET_{species}" not in v:
            continue
        # The march takes each fraction as given, over the sum of those
        # carried, times the inlet point's flow: the feed's times that sum.
        flowIn, flowOut = moles * y, fout * v[f"OUTLET_{species}"]
        if species in unhanded:
            lines.append(f"{species:<24} {flowIn:12.4e} {flowOut:12.4e} {'dropped':>11}")
        elif carried(v, species):
            lines.append(f"{species:<24} {flowIn:12.4e} {flowOut:12.4e} {conversion(flowIn, flowOut)}")
        else:
            lines.append(f"{species:<24} {flowIn:12.4e} {flowOut:12.4e} {'not carried':>11}")
    for group in (masses, warnings):
        if group:
            lines.append("")
            lines.extend(group)
    if args.log:
        lines.append("")
        if verdict:
            lines.append(f"Newton: {verdict}")
        else:
            lines.append("Newton: no verdict in the log" +
                         (f" (iteration {iterations} last)" if iterations is not None else ""))
    return lines


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("listing", help="the variable listing of kolv solve")
    parser.add_argument("--log", help="the log kolv solve wrote on stderr")
    parser.add_argument("--block", default="RXR", help="the reactor block's name (default RXR)")
    args = parser.parse_args(argv)
    try:
        lines = summary(args)
    except Refused as refused:
        print(f"solve_summary: {refused}", file=sys.stderr)
        return 2
    except OSError as e:
        print(f"solve_summary: {e.filename or ''}: {e.strerror or e}", file=sys.stderr)
        return 2
    except (ValueError, KeyError, ArithmeticError, UnicodeError) as e:
        print(f"solve_summary: {args.listing}: cannot summarise: {type(e).__name__}: {e}", file=sys.stderr)
        return 2
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
