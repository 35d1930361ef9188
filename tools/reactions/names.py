"""Species-name grammar and the small helpers the family modules share:
reading a family's data table, carbon-number lists, cores built of
increments, the species catalogue by core, and element counts by name.

A molecular lump is <core>_C<n>; a core fragment is CR_<core>_C<n>; a
side-chain fragment is SC_C<n>.  A core is a class ("NP", "SBP", "MBP",
"LE", "HS") or a run of increments, each a tag and its count, in the order
A6_, A4_, N, Ph, then the hetero tags.
"""
import os
import re

from rows import split_species

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")

CLASSES = ("NP", "SBP", "MBP", "LE", "HS")
# Longest tags first, so that "NN1" is not read as "N" and "BN1" not as "B".
_INCREMENT = re.compile(r"(A6_|A4_|Ph|BN|SS|SN|ET|HT|NN|N)(\d+)")
# Tags that stand before "N" in a core name; every other tag stands after it.
_BEFORE_N = ("A6_", "A4_")


def read_table(filename):
    """The rows of a data table of tools/reactions/data: one row a line,
    cells separated by "|", "#" lines are comments."""
    out = []
    with open(os.path.join(DATA, filename), encoding="ascii") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            out.append([cell.strip() for cell in line.split("|")])
    return out


def numbers(text):
    """The carbon numbers of a list such as "18, 23-34" (empty text: none)."""
    out = []
    for part in filter(None, (p.strip() for p in text.split(","))):
        if "-" in part:
            first, last = (int(x) for x in part.split("-"))
            if last < first:
                raise ValueError(f"descending range {part!r}")
            out.extend(range(first, last + 1))
        else:
            out.append(int(part))
    if len(set(out)) != len(out):
        raise ValueError(f"a carbon number stands twice in {text!r}")
    return out


def increments(core):
    """[(tag, count), ...] of a core built of increments; None for a class."""
    if core in CLASSES:
        return None
    parts = _INCREMENT.findall(core)
    if "".join(tag + count for tag, count in parts) != core:
        raise ValueError(f"not a core of increments: {core!r}")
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
    if parts is None:
        raise ValueError(f"a class has no increments: {core!r}")
    for i, (t, count) in enumerate(parts):
        if t == tag:
            parts[i] = (t, count + delta)
            if parts[i][1] < 0:
                raise ValueError(f"{core!r} has no {tag} to remove")
            return core_name(parts)
    if delta < 0:
        raise ValueError(f"{core!r} has no {tag} to remove")
    at = len(parts)
    if tag == "N":
        at = sum(1 for t, _ in parts if t in _BEFORE_N)
    parts.insert(at, (tag, delta))
    return core_name(parts)


def without(core, tag):
    """The core with the increment of this tag removed ("" when nothing is left)."""
    parts = increments(core)
    if parts is None or tag not in (t for t, _ in parts):
        raise ValueError(f"{core!r} has no {tag} increment")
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


# Atoms of the three elements counted by name: carbon from the carbon number,
# sulfur and nitrogen from the core's increments and classes.
_SULFUR_TAGS = ("ET", "HT", "SS")
_NITROGEN_TAGS = ("BN", "NN", "SN")
_GASES = {"H2": (0, 0, 0), "H2S": (0, 1, 0), "NH3": (0, 0, 1)}


def elements(name):
    """(carbon, sulfur, nitrogen) atoms of one molecule of a species."""
    if name in _GASES:
        return _GASES[name]
    core, n, kind = split_species(name)
    if kind == "side chain":
        return (n, 0, 0)
    if core in CLASSES:
        return (n, 1 if core == "HS" else 0, 0)
    parts = increments(core)
    s = sum(c for t, c in parts if t in _SULFUR_TAGS)
    nn = sum(c for t, c in parts if t in _NITROGEN_TAGS)
    return (n, s, nn)


def side_elements(pairs):
    c = s = n = 0
    for coef, name in pairs:
        ec, es, en = elements(name)
        c, s, n = c + coef * ec, s + coef * es, n + coef * en
    return (c, s, n)


class DataError(Exception):
    """The data tables and the rules over the species list disagree."""


def check(condition, message):
    if not condition:
        raise DataError(message)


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
