"""The helpers every family module and test of the network generator
shares: reading the data tables of tools/reactions/data/ and their small
notations (carbon-number lists, product terms), the species-name grammar,
the species catalogue by core, and atom and ring counts by name.

A molecular lump is <core>_C<n>; a core fragment is CR_<core>_C<n>; a
side-chain fragment is SC_C<n>.  A core is a class ("NP", "SBP", "MBP",
"LE", "HS") or a run of increments, each a tag and its count, in the order
A6_, A4_, N, Ph, then the hetero tags.

Faults in the data (a table that disagrees with its rule, a count that is
off, a name that is not a species) raise DataError.
"""
import os
import re

from rows import split_species

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")

CLASSES = ("NP", "SBP", "MBP", "LE", "HS")
# Classes that are a row's light product, never its residue.
LIGHT_CLASSES = ("LE", "NP", "SBP")
# Longest tags first, so that "NN1" is not read as "N" and "BN1" not as "B".
_INCREMENT = re.compile(r"(A6_|A4_|Ph|BN|SS|SN|ET|HT|NN|N)(\d+)")
# Tags that stand before "N" in a core name; every other tag stands after it.
_BEFORE_N = ("A6_", "A4_")


class DataError(ValueError):
    """The data tables and the rules over the species list disagree."""


def check(condition, message):
    if not condition:
        raise DataError(message)


def check_species(rows, known):
    """Every species the rows name is in `known`; answers the rows."""
    for r in rows:
        for _, name in r.reactants + r.products:
            check(name in known, f"{r.notation()}: {name} is not a species")
    return rows


# ---- data tables -------------------------------------------------------------

class Line(list):
    """The cells of one line of a data table; `where` is "file:line"."""

    def __init__(self, cells, where):
        super().__init__(cells)
        self.where = where


def read_table(filename):
    """The lines of a data table of tools/reactions/data as lists of cells:
    one row a line, cells separated by "|" and stripped of blanks; blank
    lines and lines that begin with "#" are notes."""
    out = []
    with open(os.path.join(DATA, filename), encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if line and not line.startswith("#"):
                out.append(Line((cell.strip() for cell in line.split("|")), f"{filename}:{number}"))
    return out


# A range of carbon numbers is written "a-b", "a..b" or "a to b", as in the
# table a data file was transcribed from.
_RANGE = re.compile(r"(\d+)\s*(?:-|\.\.|\bto\b)\s*(\d+)")


def numbers(text):
    """The carbon numbers of a list such as "18, 23-34", "17..33, 35..39" or
    "13 to 40" (empty text: none).  Ranges run upwards; no number twice."""
    out = []
    for part in filter(None, (p.strip() for p in text.split(","))):
        m = _RANGE.fullmatch(part)
        if m:
            first, last = int(m.group(1)), int(m.group(2))
            check(first <= last, f"descending range {part!r}")
            out.extend(range(first, last + 1))
        else:
            check(part.isdigit(), f"not a carbon number: {part!r}")
            out.append(int(part))
    check(len(set(out)) == len(out), f"a carbon number stands twice in {text!r}")
    return out


_TOKEN = re.compile(r"\s*(\d+|[a-z]|[+-])")


def evaluate(expr, values):
    """Value of an expression such as "n-h" or "n - 14" over `values`."""
    pos, total, sign, expect_operand = 0, 0, 1, True
    expr = expr.rstrip()
    while pos < len(expr):
        m = _TOKEN.match(expr, pos)
        check(m, f"cannot read expression {expr!r}")
        tok, pos = m.group(1), m.end()
        if expect_operand:
            if tok.isdigit():
                total += sign * int(tok)
            else:
                check(tok in values, f"unknown term {tok!r} in {expr!r}")
                total += sign * values[tok]
            expect_operand = False
        else:
            check(tok in "+-", f"operator expected in {expr!r}")
            sign = 1 if tok == "+" else -1
            expect_operand = True
    check(not expect_operand, f"incomplete expression {expr!r}")
    return total


def light(k):
    """The light species of k carbons: LE_C(k) up to four carbons, else NP_C(k)."""
    check(k >= 1, f"light species of {k} carbons")
    return f"LE_C{k}" if k <= 4 else f"NP_C{k}"


_CORE_TERM = re.compile(r"C(\d+|\(.+\))")
_NAMED_TERM = re.compile(r"([A-Za-z0-9_]+_C)(\d+|\(.+\))")


def species_term(term, core, values):
    """The species a product term names, for the reactant of core `core`:
    C(m) or Cm is the core's species of m carbons, P(k) the light species of
    k carbons, and NAME_C(k) or NAME_Ck the species NAME_C<k>."""
    term = term.strip()

    def number(arg):
        return evaluate(arg[1:-1], values) if arg.startswith("(") else int(arg)

    if term.startswith("P(") and term.endswith(")"):
        return light(evaluate(term[2:-1], values))
    m = _CORE_TERM.fullmatch(term)
    if m:
        return f"{core}_C{number(m.group(1))}"
    m = _NAMED_TERM.fullmatch(term)
    if m:
        return f"{m.group(1)}{number(m.group(2))}"
    raise DataError(f"cannot read product term {term!r}")


# ---- cores and species names ---------------------------------------------------

def increments(core):
    """[(tag, count), ...] of a core built of increments ([] for the empty
    core that is left when the last increment is taken off); None for a class."""
    if core in CLASSES:
        return None
    parts = _INCREMENT.findall(core)
    check("".join(tag + count for tag, count in parts) == core, f"not a core of increments: {core!r}")
    tags = [tag for tag, _ in parts]
    check(len(set(tags)) == len(tags), f"an increment stands twice in {core!r}")
    return [(tag, int(count)) for tag, count in parts]


def core_name(parts):
    return "".join(f"{tag}{count}" for tag, count in parts if count > 0)


def count_of(core, tag):
    parts = increments(core) or []
    return sum(count for t, count in parts if t == tag)


def with_count(core, tag, delta):
    """The core with the count of one increment changed by delta: a count
    that reaches 0 drops the increment; an increment that was missing is
    inserted in its place (after A6_ and A4_ for "N", at the end otherwise)."""
    parts = increments(core)
    check(parts is not None, f"a class has no increments: {core!r}")
    for i, (t, count) in enumerate(parts):
        if t == tag:
            parts[i] = (t, count + delta)
            check(parts[i][1] >= 0, f"{core!r} has no {tag} to remove")
            return core_name(parts)
    check(delta >= 0, f"{core!r} has no {tag} to remove")
    at = len(parts)
    if tag == "N":
        at = sum(1 for t, _ in parts if t in _BEFORE_N)
    parts.insert(at, (tag, delta))
    return core_name(parts)


def without(core, tag):
    """The core with the increment of this tag removed ("" when nothing is left)."""
    parts = increments(core)
    check(parts is not None and tag in (t for t, _ in parts), f"{core!r} has no {tag} increment")
    return core_name([(t, c) for t, c in parts if t != tag])


class Catalogue:
    """The species list by name and by core."""

    def __init__(self, species):
        self.names = list(species)
        self.index = {name: i for i, name in enumerate(self.names)}
        self.lumps = {}      # core -> sorted carbon numbers of its lumps
        self.fragments = {}  # core -> sorted carbon numbers of its core fragments
        for name in self.names:
            core, n, kind = split_species(name)
            if kind == "lump":
                self.lumps.setdefault(core, []).append(n)
            elif kind == "core fragment":
                self.fragments.setdefault(core, []).append(n)
        for table in (self.lumps, self.fragments):
            for core in table:
                table[core].sort()

    def __contains__(self, name):
        return name in self.index

    def lump_cores(self):
        return list(self.lumps)


def lump(core, n):
    return f"{core}_C{n}"


def fragment(name):
    """The core-fragment form of a lump name."""
    return "CR_" + name


def unfragment(name):
    return name[3:] if name.startswith("CR_") else name


def is_light(name):
    """A molecular lump of a light class ("LE", "NP", "SBP")."""
    core, _, kind = split_species(name)
    return kind == "lump" and core in LIGHT_CLASSES


# ---- atoms and rings by name ---------------------------------------------------

# Carbon from the carbon number, sulfur and nitrogen from the core's
# increments and classes; rings from the increments.
_SULFUR_TAGS = ("ET", "HT", "SS")
_NITROGEN_TAGS = ("BN", "NN", "SN")
_AROMATIC_TAGS = ("A6_", "A4_", "ET", "HT", "NN")
_NAPHTHENIC_TAGS = ("N", "SS", "SN")
_GASES = {"H2": (0, 0, 0), "H2S": (0, 1, 0), "NH3": (0, 0, 1)}


def _tag_sum(name, tags):
    core, _, kind = split_species(name)
    if kind in ("gas", "side chain") or core in CLASSES:
        return 0
    return sum(c for t, c in increments(core) if t in tags)


def elements(name):
    """(carbon, sulfur, nitrogen) atoms of one molecule of a species."""
    if name in _GASES:
        return _GASES[name]
    core, n, _ = split_species(name)
    return (n, 1 if core == "HS" else _tag_sum(name, _SULFUR_TAGS), _tag_sum(name, _NITROGEN_TAGS))


def rings(name):
    """(aromatic, naphthenic) rings of a species ("Ph" is neither)."""
    return (_tag_sum(name, _AROMATIC_TAGS), _tag_sum(name, _NAPHTHENIC_TAGS))


def side_elements(pairs):
    """(carbon, sulfur, nitrogen) of one side of a row, coefficients counted."""
    c = s = n = 0
    for coef, name in pairs:
        ec, es, en = elements(name)
        c, s, n = c + coef * ec, s + coef * es, n + coef * en
    return (c, s, n)


def side_rings(pairs):
    """(aromatic, naphthenic) rings of one side of a row, coefficients counted."""
    a = r = 0
    for coef, name in pairs:
        ea, er = rings(name)
        a, r = a + coef * ea, r + coef * er
    return (a, r)


# ---- rules against their tables ------------------------------------------------

def carbon_numbers_with_rows(cat, reactant_core, product_of, no_row, listed, rows, what):
    """The carbon numbers at which both the reactant lump and its product
    exist, less those without a row; checked against the table's list and
    row count.  product_of(n) names the product lump at n."""
    both = [n for n in cat.lumps.get(reactant_core, []) if product_of(n) in cat]
    missing = [n for n in no_row if n not in both]
    check(not missing, f"{what}: no-row carbon numbers {missing} are not shared")
    ns = [n for n in both if n not in no_row]
    check(sorted(ns) == sorted(listed), f"{what}: rule gives {ns}, table lists {sorted(listed)}")
    check(len(ns) == rows, f"{what}: {len(ns)} carbon numbers, table says {rows} rows")
    return ns
