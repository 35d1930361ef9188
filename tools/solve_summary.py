#!/usr/bin/env python3
"""The outcome of a reactor solve at a glance.

Reads the variable listing `kolv solve` writes on stdout (position, name,
value, bounds, unit, CONST|CALC per line) and, optionally, its log on
stderr, and prints the reactor block's inlet and outlet conditions, the
conversion of every fed species and the Newton iterations.  From the log
it repeats, as they stand, the block's lines that say where its settings
came from (and which of their values, and of the type string's integers,
it passed over), the grid it used and how it took the feed (fed species it
dropped or handed to others, fractions that do not sum to 1), first, the
block's mass closure (its outlet against its inlet, as the solution
carries them) after the species, and every
warning, last but the verdict.  The inlet flow shown is the one the march
took: the inlet point's, which is the feed's times the sum of its
fractions where the march took them normalised.

A fed species that the reactor's settings exclude is not carried: its feed
is dropped at the inlet, so its outlet of 0 is no conversion.  The listing
tells which species the settings keep (an outlet spline value, lumping
mode, or isomer shares, fragment mode, for each of them and for no other
species) and which of them the lumping carries (a mole fraction at every
point).  A species' core is its name before `_C` and its carbon number.

In the lumping mode a fed species the lumping does not carry hands its
feed, by mass, to the fed species its core carries: it gets no conversion
of its own, and the summary names the species that took its feed; where
its core carries no fed species, its feed is dropped (the march names it
in the log).  A carried species that stands for members of its core the
lumping does not carry (it took their feed, or one lies next to it in
carbon number) is compared as the bed carries it: its in is its feed
with the feed handed to it (the lumped inlet fraction times INLET_Moles),
its out its flow at the bed's last point, before the outlet's fractions
spread the core over its members; a line under the table says so.

The reactor block summarised is RXR, or the one --block names: its
variables are the listing's lines whose names start with its name and a
dot, letter case aside, and a reactor block is one that has an outlet
flow (OUTLET_MOLES).  A listing without such a block of that name is
refused, naming the reactor blocks it holds.

kolv init and solve write no listing when they fail.  Given the log of
such a run, the summary refuses the empty listing saying that the run
failed, and repeats the lines of the log that say how it stopped, each as
it stands (kolv's lines only, not the integrator's own): Newton's verdict
of a solve that did not converge and every line after it; else a block's
hook that failed ("kolv: RXR: user_init answered status 1"), with the line
the block said last before it (the one that ended its march, or refused
to start it) and every line after it; else the solve's own refusal for
want of memory and every line after it; else, after the case line, the
lines of the solve's refusal (not the estimate of the factors nor the
times); else, with no case line, the lines after the last grid line, or
all of them.  A log of a solve that converged, or of a run that left its
case line last, tells of no failure: the empty listing is refused as such.

A listing cut short (a solve killed while it wrote, a full disk) is
refused, and so is any other listing or log that cannot be read, each with
one line on stderr and exit status 2.  A listing is whole when every line
is a variable's, numbered from 1 on, the last one ends its line, and it
holds the reactor block's last variables: the bed's outlet point (the
point at Z 1) through its viscosity, the last of a point's variables, and
in the fragment mode the outlet's sampled moles of every carried molecule
after it.  With the log, it holds as many CALC variables as the solve had
unknowns.

A listing that is not of a solved bed is refused as well: a solve, and the
march it starts from, hold the bed's inlet point at the inlet the listing
declares (its flow at INLET_Moles times the lumped total in the lumping
mode, at INLET_Moles in the fragment mode; its temperature and pressure at
the inlet's) and the outlet's temperature and pressure at the bed's last
point, where a listing of the declared values (`kolv vars`) holds their
defaults.  The march's own listing (`kolv init`) is taken.

A log is taken for its listing's case alone, and of one run of kolv: a
log that two runs were appended to (`2>>`), which holds more than one case
line or names the block's grid more than once, is refused.  kolv names the case in the
log ("kolv: case: 76136 variables, 16255 fixed, digest <16 hex digits>",
the digest being of the 64 bits of every fixed value in listing order,
each folded in and mixed so that any one bit changed moves every bit of
it), and the listing must give it again: its count of lines, of CONST
ones and the digest of their values, whose 17 significant digits give the
bits again.  The block names its grid ("kolv: RXR: grid: ..."), and the
listing's points must give its zones, its points a zone and each zone's
end (its last point's Z past the inlet's) to the six digits printed.  A
log that names no case or no grid of the block is refused, and so is one
of another case.  Of the same case, a log of another solve is refused where
its own figures say so: the march's flow, temperature and pressure at
every point of a solve that converged where the march left it (in 0
iterations), each to the six digits it prints, and the mass closure, to
its three, which the listing's flows, mean molecular weights and mole
fractions at the bed's first and last points give again.  Settings that
leave no mark on the listing (the energy mode, the reference temperature,
the march's integrator) are no part of the case: a log of other such
settings whose figures say nothing else is taken.

A flow, temperature, pressure, fraction or mean weight that the summary
reads and that is no finite number (nan, inf) is refused, naming the
variable.
"""
import argparse
import math
import re
import struct
import sys
from collections import Counter


class Refused(Exception):
    """A listing or log the summary cannot stand on, with the reason."""


class EmptyListing(Refused):
    """A listing without a line, as a run of kolv init or solve that failed
    leaves it."""


# A solve holds the inlet point at the declared inlet, and the outlet
# stream at the bed's last point, to the rounding of Newton's steps: to
# this share of their size.
SAME_STATE = 1e-9
# The rounding of a sum of n floating-point terms: n times this share of
# its size.
EPSILON = sys.float_info.epsilon
# A case as kolv digests it (host/kolv/case_digest.h): from DIGEST_START,
# each fixed value's 64 bits folded in by an exclusive or, then mixed.
DIGEST_START, WORD = 14695981039346656037, (1 << 64) - 1


class Listing:
    """The reactor block's variables of a listing: their values by their
    names after the block's, each one's line, its name as listed and its
    value as written; the bed's outlet point, the listing's count of CALC
    variables, and its case: its count of variables, of fixed ones and the
    digest of their values (see case_digest)."""

    def __init__(self, path):
        self.path = path
        self.values = {}
        self.lines = {}
        self.outlet = None
        self.calc = 0
        self.variables = 0
        self.fixed = 0
        self.digest = DIGEST_START

    def number(self, name):
        """The value of a variable the summary reads: a finite number, or
        the listing is refused."""
        value = self.values[name]
        if not math.isfinite(value):
            number, listed, text = self.lines[name]
            raise Refused(f"{self.path}:{number}: the value of {listed} is no finite number: {text!r}")
        return value

    def listed(self, name):
        """A variable's name as the listing writes it."""
        return self.lines[name][1]


def case_digest(digest, value):
    """The digest so far with one more fixed value: its 64 bits, which
    the listing's 17 significant digits give again."""
    (word,) = struct.unpack("<Q", struct.pack("<d", value))
    return digest_mix(digest ^ word)


def digest_mix(z):
    """The digest's mixing step: one-to-one on 64 bits, every bit of z
    reaching every bit of the result."""
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & WORD
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & WORD
    return z ^ (z >> 31)


def point_of(name):
    """(zone, point) of a point variable's name ("Z_[2, 1]"), else None."""
    m = re.search(r"_\[(\d+), ?(\d+)\]$", name)
    return (int(m.group(1)), int(m.group(2))) if m else None


def read_listing(path, block):
    """The block's variables of a listing (a Listing).  Refuses a listing
    that is not whole (see the module's text)."""
    prefix = block.upper() + "."
    listing = Listing(path)
    values = listing.values
    last = ""
    reactors = []  # the blocks of the listing that have an outlet flow, in listing order
    with open(path, encoding="ascii", errors="replace", newline="") as text:
        for number, line in enumerate(text, 1):
            fields = line.rstrip("\n").split("\t")
            if not line.endswith("\n"):
                raise Refused(f"{path}: the listing is cut short: its line {number} ends before its end of line")
            if len(fields) != 7 or fields[0] != str(number) or fields[6] not in ("CONST", "CALC"):
                raise Refused(f"{path}:{number}: not a line of a variable listing as kolv writes it, numbered {number}")
            try:
                value = float(fields[2])
            except ValueError:
                raise Refused(f"{path}:{number}: the value of {fields[1]} is no number: {fields[2]!r}") from None
            listing.calc += fields[6] == "CALC"
            listing.variables = number
            if fields[6] == "CONST":
                listing.fixed += 1
                listing.digest = case_digest(listing.digest, value)
            last = fields[1]
            owner, _, local = fields[1].partition(".")
            if local.upper() == "OUTLET_MOLES":
                reactors.append(owner)
            if fields[1].upper().startswith(prefix):
                name = fields[1][len(prefix):].upper()
                values[name] = value
                listing.lines[name] = (number, fields[1], fields[2])
    if "OUTLET_MOLES" not in values:
        if not last:
            raise EmptyListing(f"{path}: the listing is empty")
        if reactors:
            held = f"its reactor block is {reactors[0]}" if len(reactors) == 1 else \
                f"its reactor blocks are {names(reactors)}"
            raise Refused(f"{path}: no reactor block {block} in the listing: {held}; --block NAME names the one "
                          "to summarise")
        raise Refused(f"{path}: no reactor block {block}, nor any other, in the listing (its last line is {last}'s)")

    # The bed's outlet point: the point at Z 1 (the positions start at 1e-10
    # past 0) and, after its Z, the rest of its variables through its
    # viscosity; in the fragment mode the outlet aggregates follow, the
    # sampled moles of every carried molecule last.
    points = [p for p in (point_of(name) for name in values if name.startswith("Z_[")) if p]
    outlet = max(points, default=None)
    cut = f"{path}: the listing is cut short: it ends at {last}"
    if outlet is None or not listing.number(f"Z_[{outlet[0]},{outlet[1]}]") >= 1.0:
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
    listing.outlet = f"[{outlet[0]},{outlet[1]}]"
    return listing


def check_solved(listing):
    """Refuses a listing whose bed does not take the inlet the listing
    declares, or whose outlet stream is not the bed's last point (see the
    module's text).  The first point is [0,0]; a variable the listing
    lacks is not compared."""
    v, number, listed = listing.values, listing.number, listing.listed
    lumping = "INLET_TOTAL_WT_LUMP" in v
    flow = number("INLET_MOLES") * (number("INLET_TOTAL_WT_LUMP") if lumping else 1.0)
    feed = listed("INLET_MOLES") + (" x " + listed("INLET_TOTAL_WT_LUMP") if lumping else "")
    held = [("the bed's inlet point", "MOLES_[0,0]", flow, feed)]
    held += [("the bed's inlet point", f"{quantity}_[0,0]", number(f"INLET_{quantity}"), listed(f"INLET_{quantity}"))
             for quantity in ("TEMP", "PRES")]
    last = listing.outlet
    held += [("the outlet", f"OUTLET_{quantity}", number(f"{quantity}_{last}"),
              f"the bed's last point's {listed(f'{quantity}_{last}')}")
             for quantity in ("TEMP", "PRES") if f"{quantity}_{last}" in v]
    for what, name, should, source in held:
        if name not in v:
            continue
        value = number(name)
        if not abs(value - should) <= SAME_STATE * max(abs(value), abs(should)):
            raise Refused(f"{listing.path}: not a solve's listing: {what}'s {listed(name)} {value:.10g} is not "
                          f"{source} {should:.10g}")


def mass_closure(listing):
    """The block's mass closure, outlet/inlet - 1, as the listing's bed
    carries it, and how far rounding may move it; None where the listing
    lacks a variable it takes.  A point's mass flow is its molar flow times
    its mean molecular weight times the sum of its mole fractions (the mean
    weight being the fractions' weighted mean over their sum), at the first
    point and at the last."""
    masses, terms = [], 0
    for point in ("[0,0]", listing.outlet):
        fractions = [name for name in listing.values if name.endswith("_MF_" + point)]
        if not fractions or f"AMW_{point}" not in listing.values or f"MOLES_{point}" not in listing.values:
            return None
        total = math.fsum(listing.number(name) for name in fractions)
        masses.append(listing.number(f"MOLES_{point}") * listing.number(f"AMW_{point}") * total)
        terms += len(fractions)
    if not masses[0] > 0.0:
        return None
    # The block sums a point's fractions times their weights, and its mean
    # weights sum them as well: each sum of n terms rounds by up to n
    # epsilons, at either point, and so does the sum taken here.
    return masses[1] / masses[0] - 1.0, 4 * terms * EPSILON


# A figure as the log prints it (printf's %g and %e, "nan" and "inf" too).
FIGURE = r"([-+]?(?:[0-9.]+(?:e[-+]?[0-9]+)?|nan|inf))"


def half_unit(figure, digits):
    """How far a value may lie from the figure printed of it to that many
    significant digits: half a unit in its last digit; none for a figure
    of 0, which %g and %e print of 0 alone, nor for one that is no finite
    number."""
    f = float(figure)
    if f == 0.0 or not math.isfinite(f):
        return 0.0
    return 0.5 * 10.0 ** (math.floor(math.log10(abs(f))) - digits + 1)


def counted(n, word):
    """n and the word, in the plural unless n is 1."""
    return f"{n} {word}" + ("" if n == 1 else "s")


def check_one_run(path, block):
    """Refuses a log that holds the lines of more than one run of kolv (a
    log appended to, `2>>`): more than one case line, or the block's grid
    named more than once (a run that failed before its listing names no
    case, but the block names its grid in every run)."""
    case = re.compile(r"kolv: case: ")
    grid = f"kolv: {block}: grid: ".upper()
    cases, grids = [], []
    with open(path, encoding="ascii", errors="replace") as log:
        for number, line in enumerate(log, 1):
            if case.match(line):
                cases.append(number)
            if line.upper().startswith(grid):
                grids.append(number)
    named, what = max((grids, f"the grid of block {block}"), (cases, "a case"), key=lambda n: len(n[0]))
    if len(named) > 1:
        at = ", ".join(str(n) for n in named[:-1]) + " and " + str(named[-1])
        raise Refused(f"{path}: the log holds {len(named)} runs of kolv ({what} named at lines {at}): the summary "
                      "takes the log of one run, as `kolv solve CASE 2> LOG` writes it, not one appended to")


def check_case(listing, path, block):
    """Refuses a log that names no case, or another case than the
    listing's: its last case line against the listing's variables, fixed
    variables and their digest, and the block's grid line against the
    listing's points (see the module's text)."""
    case = re.compile(r"kolv: case: (\d+) variables, (\d+) fixed, digest ([0-9a-f]{16})$")
    end = r" [-+]?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?"
    grid = re.compile(re.escape(f"kolv: {block}: grid: ") +
                      rf"\w+ mode, (\d+) zones? of (\d+) points?, zone ends at Z((?:{end})+)$", re.IGNORECASE)
    named, gridded = None, None
    with open(path, encoding="ascii", errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            named = case.match(line) or named
            gridded = grid.match(line) or gridded
    if not named:
        raise Refused(f"{path}: the log names no case: it holds no line \"kolv: case: ...\", which kolv init "
                      "and solve write before the listing")
    refused = f"{path}: not the log of the solve of {listing.path}: the log's"
    said = (int(named.group(1)), int(named.group(2)), int(named.group(3), 16))
    held = (listing.variables, listing.fixed, listing.digest)
    if said != held:
        raise Refused(f"{refused} case, {said[0]} variables, {said[1]} fixed, digest {said[2]:016x}, is not the "
                      f"listing's, {held[0]} variables, {held[1]} fixed, digest {held[2]:016x}")
    if not gridded:
        raise Refused(f"{path}: the log names no grid of block {block}: it holds no line \"kolv: {block}: grid: "
                      "...\", which kolv init and solve write before the march")
    # The listing's grid: its points by zone and place, each zone's end the
    # position of its last point past the inlet's.
    zones, points = int(gridded.group(1)), int(gridded.group(2))
    ends = gridded.group(3).split()
    placed = {p for p in (point_of(name) for name in listing.values if name.startswith("Z_[")) if p}
    shape = (1 + max(z for z, _ in placed), 1 + max(j for _, j in placed))
    if (zones, points) != shape or len(placed) != zones * points or len(ends) != zones:
        raise Refused(f"{refused} grid, {counted(zones, 'zone')} of {counted(points, 'point')}, is not the "
                      f"listing's, {counted(shape[0], 'zone')} of {counted(shape[1], 'point')}")
    inlet = listing.number("Z_[0,0]")
    for zone, figure in enumerate(ends):
        name = f"Z_[{zone},{points - 1}]"
        at = listing.number(name) - inlet
        # The end printed to six digits, the position summed over the
        # zones' points, each sum rounding by an epsilon a term.
        if not abs(at - float(figure)) <= half_unit(figure, 6) + 4 * zones * points * EPSILON:
            raise Refused(f"{refused} grid ends zone {zone} at Z {figure}, where the listing's {listing.listed(name)} "
                          f"lies {at:.8g} past the inlet")


def check_log(listing, path, block, masses, verdict):
    """Refuses a log whose own figures disagree with the listing's, which
    may be of another solve of the same case: the mass closure (see the
    module's text); and, of a solve that converged where the march left it
    (in 0 iterations), the march's every point.  A figure the log does not
    give is not compared."""
    marched = {}  # the march's flow, temperature and pressure figures by point ("[z,j]")
    point = re.compile(re.escape(f"kolv: {block}: ") +
                       rf"point (\[\d+,\d+\]) Z \S+: flow {FIGURE} kmol/s, T {FIGURE} K, P {FIGURE} Pa;",
                       re.IGNORECASE)
    with open(path, encoding="ascii", errors="replace") as log:
        for line in log:
            m = point.match(line)
            if m:
                marched[m.group(1)] = m.groups()[1:]
    said = []  # (what the log says, its figure, its unit, its significant digits, the listing's variable)
    at = marched if verdict and verdict.startswith("converged in 0 iterations") else []
    for p in at:
        if p in marched:
            said += [(f"{quantity} at point {p}", figure, unit, 6, f"{name}_{p}") for quantity, unit, name, figure in
                     zip(("flow", "temperature", "pressure"), ("kmol/s", "K", "Pa"), ("MOLES", "TEMP", "PRES"),
                         marched[p])]
    refused = f"{path}: not the log of the solve of {listing.path}: the log's"
    for what, figure, unit, digits, name in said:
        if name in listing.values and not abs(listing.number(name) - float(figure)) <= half_unit(figure, digits):
            raise Refused(f"{refused} {what}, {figure} {unit}, is not {listing.listed(name)} "
                          f"{listing.number(name):.{digits + 2}g}")
    m = re.search(rf"mass: outlet/inlet - 1 = {FIGURE}", masses[-1]) if masses else None
    closure = mass_closure(listing) if m else None
    if closure is not None and not abs(closure[0] - float(m.group(1))) <= half_unit(m.group(1), 3) + closure[1]:
        raise Refused(f"{refused} mass closure, outlet/inlet - 1 = {m.group(1)}, is not the listing's "
                      f"{closure[0]:+.4e}")


def kept(values, species):
    """Whether the settings keep a port species (see the module's text)."""
    if "INLET_TOTAL_WT_LUMP" in values:
        return f"OUTLET_WT_SPLINE_{species}" in values
    return any(name.startswith(f"ISOMERDIST_{species}_[") for name in values)


def core_and_carbon(species):
    """A species' core and carbon number, from its name (the core, `_C` and
    the carbon number); (None, None) for the gases (H2, H2S, NH3)."""
    m = re.fullmatch(r"(.+)_C(\d+)", species)
    return (m.group(1), int(m.group(2))) if m else (None, None)


def core_of(species):
    """A species' core (None for the gases)."""
    return core_and_carbon(species)[0]


def names(species):
    """A list of species in words: "A", "A and B", "A, B and C"."""
    return species[0] if len(species) == 1 else ", ".join(species[:-1]) + " and " + species[-1]


def beside_thinned(values):
    """The carried species of a lumping-mode listing that a member the
    lumping does not carry (one without mole fractions) lies next to, in
    its core's carbon numbers: the outlet's fractions spread their flow
    over those members."""
    spline = "OUTLET_WT_SPLINE_"
    cores = {}  # core: {carbon number: (species, carried)}
    for name in values:
        species = name[len(spline):]
        core, carbon = core_and_carbon(species)
        if name.startswith(spline) and core is not None:
            cores.setdefault(core, {})[carbon] = (species, f"{species}_MF_[0,0]" in values)
    beside = set()
    for members in cores.values():
        row = [members[carbon] for carbon in sorted(members)]
        for k, (species, carried) in enumerate(row):
            if carried and any(not row[j][1] for j in (k - 1, k + 1) if 0 <= j < len(row)):
                beside.add(species)
    return beside


def settings_and_warnings(path, block):
    """The block's settings, grid and feed normalisation lines, its mass
    closure lines, and every warning line of the log, each as it stands."""
    prefix = f"kolv: {block}: "
    settings, masses, warnings = [], [], []
    said = ("built-in settings", "settings from ", "KZRXRCfg.dat: ", "type string: ", "grid: ",
            "the inlet fractions of the carried species sum to ", "fed but ")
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


def stop_lines(path):
    """The lines of a log that say how its run failed (see the module's
    text), each as it stands; none where the log tells of no failure."""
    with open(path, encoding="ascii", errors="replace") as log:
        lines = [line.rstrip("\n") for line in log]
    said = [k for k, line in enumerate(lines) if line.startswith("kolv: ")]
    if any(lines[k].startswith("kolv: converged") for k in said):
        return []

    def from_on(first):
        return [lines[k] for k in said if k >= first]

    for k in said:
        if lines[k].startswith("kolv: not converged: "):
            return from_on(k)
    hook = re.compile(r"kolv: (\S+): \w+ answered status -?\d+$")
    for k in said:
        m = hook.match(lines[k])
        if m:
            # The block's last line before it: the one that ended its march,
            # or refused to start it.
            own = [j for j in said if j < k and lines[j].startswith(f"kolv: {m.group(1)}: ")]
            return [lines[j] for j in own[-1:]] + from_on(k)
    for k in said:
        if lines[k].startswith("kolv: solve: out of memory while "):
            return from_on(k)
    cases = [k for k in said if lines[k].startswith("kolv: case: ")]
    if cases:
        return [line for line in from_on(cases[-1] + 1) if not line.startswith(("kolv: factors: ", "kolv: times: "))]
    grids = [k for k in said if re.match(r"kolv: \S+: grid: ", lines[k])]
    return from_on(grids[-1] + 1 if grids else 0)


def conversion(flow_in, flow_out):
    """1 - out/in in per cent to two decimals; a species that does not
    react reads 0.00%, whichever side of 0 its rounding falls."""
    text = f"{1.0 - flow_out / flow_in:11.2%}"
    return text.replace("-0.00%", " 0.00%")


def summary(args):
    try:
        listing = read_listing(args.listing, args.block)
    except EmptyListing:
        if not args.log:
            raise
        check_one_run(args.log, args.block)
        stops = stop_lines(args.log)
        if not stops:
            raise
        raise Refused("\n".join([f"{args.listing}: the listing is empty: the run failed, as {args.log} says:"] +
                                 stops)) from None
    v, number = listing.values, listing.number
    check_solved(listing)
    if args.log:
        check_one_run(args.log, args.block)
    settings, masses, warnings = settings_and_warnings(args.log, args.block) if args.log else ([], [], [])
    iterations, verdict, unknowns = newton_summary(args.log) if args.log else (None, None, None)
    if unknowns is not None and unknowns != listing.calc:
        raise Refused(f"{args.listing}: the listing holds {listing.calc} CALC variables where the log's solve had "
                      f"{unknowns} unknowns: it is cut short, or not that solve's listing")
    if args.log:
        check_case(listing, args.log, args.block)
        check_log(listing, args.log, args.block, masses, verdict)
    # The flow the march took: the inlet point's.
    fin = number("MOLES_[0,0]") if "MOLES_[0,0]" in v else number("INLET_MOLES")
    fout, moles = number("OUTLET_MOLES"), number("INLET_MOLES")
    if not fin > 0.0:
        raise Refused(f"{args.listing}: the inlet flow is {fin:g} kmol/s: no solve marched this bed, "
                      "and nothing converts")
    lines = list(settings)
    if settings:
        lines.append("")
    lines.append(f"temperature  {number('INLET_TEMP'):10.2f} K   -> {number('OUTLET_TEMP'):10.2f} K")
    lines.append(f"pressure     {number('INLET_PRES'):10.1f} Pa  -> {number('OUTLET_PRES'):10.1f} Pa")
    lines.append(f"molar flow   {fin:10.4g} kmol/s -> {fout:10.4g} kmol/s")
    lines.append("")
    lines.append(f"{'species':<24} {'in, kmol/s':>12} {'out, kmol/s':>12} {'conversion':>11}")
    # The fed species: the stream's flow, temperature, pressure and the
    # inlet lumps are none.
    fed = {}
    for name in v:
        species = name[len("INLET_"):]
        if (name.startswith("INLET_") and species not in ("MOLES", "TEMP", "PRES") and "LUMP" not in species and
                f"OUTLET_{species}" in v and number(name) > 0.0):
            fed[species] = number(name)
    lumping = "INLET_TOTAL_WT_LUMP" in v
    beside = beside_thinned(v) if lumping else set()
    # Of a lumping-mode feed: the fed species the lumping carries, and for
    # each kept one it does not, the fed species of its core that take its
    # feed (an excluded species' feed is dropped).
    carried = [s for s in fed if not lumping or f"{s}_MF_[0,0]" in v]
    takers = {s: [c for c in carried if core_of(c) == core_of(s)] for s in fed if s not in carried and kept(v, s)}
    notes = []
    for species, y in fed.items():
        # The march takes each fraction as given, over the sum of those
        # carried, times the inlet point's flow: the feed's times that sum.
        flowIn = moles * y
        if not kept(v, species):
            flowOut = fout * number(f"OUTLET_{species}")
            lines.append(f"{species:<24} {flowIn:12.4e} {flowOut:12.4e} {'not carried':>11}")
        elif species not in carried:
            taken = takers[species]
            lines.append(f"{species:<24} {flowIn:12.4e} {'-':>12} " +
                         (f"{'to ' + ', '.join(taken):>11}" if taken else f"{'dropped':>11}"))
        elif species in beside or any(species in taken for taken in takers.values()):
            # The lumped species as the bed carries it, in and out.
            handed = [s for s in takers if species in takers[s]]
            lumped = moles * number(f"INLET_WT_LUMP_{species}")
            flowOut = number(f"MOLES_{listing.outlet}") * number(f"{species}_MF_{listing.outlet}")
            lines.append(f"{species:<24} {lumped:12.4e} {flowOut:12.4e} {conversion(lumped, flowOut)}")
            given = (f"its in is its feed and, by mass, {lumped - flowIn:.4e} kmol/s handed to it from "
                     f"{names(handed)}, which the lumping does not carry; " if handed else "")
            notes.append(f"{species}: a lumped species of core {core_of(species)}: {given}in and out are its flows "
                         "as the bed carries it, at the first and the last point, before the outlet's fractions "
                         "spread the core over its members")
        else:
            flowOut = fout * number(f"OUTLET_{species}")
            lines.append(f"{species:<24} {flowIn:12.4e} {flowOut:12.4e} {conversion(flowIn, flowOut)}")
    lines.extend(notes)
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
