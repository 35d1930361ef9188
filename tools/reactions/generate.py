#!/usr/bin/env python3
"""Generate the reaction network's literal table, reactions/reaction_rows.cpp.

    python3 tools/reactions/generate.py [--output FILE]

Each family module of tools/reactions/ gives its rows through
rows(species) -> [Row]; this script checks every row, sorts the rows of each
run into table order, lays the runs out in three blocks and writes one
literal row per reaction, species as indices, with the reaction index, name
and row as written in a trailing comment.

Table order: block 1 (molecular species only), block 2 (two core
fragments), block 3 (side-chain fragments); within a block one run per
family, the runs in descending order of family name under the row-order
collation.  Runs of blocks 1 and 2 stand in ascending order of their row
text (block 2 with "CR_" taken off every name, equal texts ordered by the
positions of their two core fragments), with the exceptions of LAST_IN_RUN;
block 3 keeps the order its module gives.

A family module (listed in MODULES) has one entry point, rows(species): it
takes the species names in index order and returns a list of Row, each with
its family, its block and integer coefficients from 1 to 4.  Rows of blocks
1 and 2 may come in any order; rows of block 3 come in their final order.
Every row is checked here: known family and species, one or two species a
side, none twice, its block matching its species, carbon, sulfur and
nitrogen balanced.  names.py holds helpers for the modules (the species
catalogue by core, the core grammar, the data tables in data/).

Every run must hold exactly its number of rows (RUN_ROWS); a module that
gives a run too many or too few rows stops the generator, and nothing is
written.
"""
import argparse
import importlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import names  # noqa: E402
from rows import ROOT, Row, collation_key, load_species, split_species  # noqa: E402

OUTPUT = os.path.join(ROOT, "reactions", "reaction_rows.cpp")
FAMILY_FILE = os.path.join(ROOT, "catalogue", "data", "families.txt")

# Modules and the families whose rows they give.
MODULES = {
    "saturation": ("Sat6HTh", "Sat6HNit", "Sat6H", "Sat4HTh", "Sat4HNit", "Sat4H", "Sat2HS", "Sat2HNit"),
    "ring_opening": ("ROP", "ISOM"),
    "cracking": ("PCR", "HPRYL"),
    "ring_cracking": ("ILCR",),
    "sulfur": ("HSHDS", "HDSTH8H", "HDSTH6H", "HDSTH", "HDSSS"),
    "nitrogen": ("HDN",),
    "dealk": ("DEALK",),
    "arconden": ("ARConden",),
}
# Rows of each run: (block, family) -> rows.  The run order follows from the
# family names; the numbers are the network's.
RUN_ROWS = {
    (1, "Sat6HTh"): 96, (1, "Sat6HNit"): 81, (1, "Sat6H"): 369, (1, "Sat4HTh"): 34, (1, "Sat4HNit"): 133,
    (1, "Sat4H"): 329, (1, "Sat2HS"): 27, (1, "Sat2HNit"): 28, (1, "ROP"): 328, (1, "PCR"): 162,
    (1, "ISOM"): 55, (1, "ILCR"): 595, (1, "HSHDS"): 38, (1, "HPRYL"): 6, (1, "HDSTH8H"): 35,
    (1, "HDSTH6H"): 31, (1, "HDSTH"): 94, (1, "HDSSS"): 149, (1, "HDN"): 279, (1, "DEALK"): 2521,
    (1, "ARConden"): 435,
    (2, "Sat6HTh"): 8, (2, "Sat6HNit"): 4, (2, "Sat6H"): 19, (2, "Sat4HNit"): 6, (2, "Sat4H"): 23,
    (2, "ROP"): 15, (2, "ILCR"): 12, (2, "HDSTH8H"): 1, (2, "HDSTH6H"): 1, (2, "HDSTH"): 6, (2, "HDSSS"): 6,
    (2, "HDN"): 12, (2, "DEALK"): 27, (2, "ARConden"): 222,
    (3, "DEALK"): 340,
}
TOTAL_ROWS = 6527

# Rows that stand last in their run, whatever their key, in this order.
LAST_IN_RUN = {(1, "HDSTH8H"): ("4 H2 + ET1_C4 -> H2S + LE_C4",)}


def load_families():
    with open(FAMILY_FILE, encoding="ascii") as f:
        return [line.strip() for line in f if line.strip()]


def run_order(families):
    """Families in the order of their runs within a block: descending family
    names under the row-order collation."""
    return sorted(families, key=collation_key, reverse=True)


def block_of(row):
    """The block a row's species place it in, or None when they fit none."""
    kinds = [split_species(name)[2] for _, name in row.reactants + row.products]
    fragments, chains = kinds.count("core fragment"), kinds.count("side chain")
    if fragments == 0 and chains == 0:
        return 1
    if fragments == 2 and chains == 0:
        return 2
    if fragments == 0 and chains > 0:
        return 3
    return None


def validate(row, catalogue, families):
    """The checks every row must pass before it enters the table."""
    what = f"{row.family} row {row.notation()!r}"
    names.check(row.family in families, f"{what}: unknown family")
    names.check(row.block in (1, 2, 3), f"{what}: block {row.block}")
    for side in (row.reactants, row.products):
        names.check(1 <= len(side) <= 2, f"{what}: {len(side)} species on one side")
        for coef, name in side:
            names.check(isinstance(coef, int) and 1 <= coef <= 4, f"{what}: coefficient {coef!r}")
            names.check(name in catalogue, f"{what}: {name} is not a species")
        on_side = [name for _, name in side]
        names.check(len(set(on_side)) == len(on_side), f"{what}: a species stands twice on one side")
    names.check(not ({n for _, n in row.reactants} & {n for _, n in row.products}),
                f"{what}: a species stands on both sides")
    names.check(block_of(row) == row.block, f"{what}: its species do not belong to block {row.block}")
    names.check(names.side_elements(row.reactants) == names.side_elements(row.products),
                f"{what}: carbon, sulfur or nitrogen does not balance")


def strip_fragments(pairs):
    return tuple((coef, names.unfragment(name)) for coef, name in pairs)


def sort_key(row):
    """A row's place in its run of block 1 or 2."""
    if row.block == 1:
        return (collation_key(row.notation()), ())
    text = Row(row.family, row.block, strip_fragments(row.reactants), strip_fragments(row.products)).notation()
    positions = tuple(i for i, (_, name) in enumerate(row.reactants + row.products) if name.startswith("CR_"))
    return (collation_key(text), positions)


def order_run(block, family, rows):
    """The rows of one run in table order."""
    if block == 3 or not rows:
        return list(rows)
    ordered = sorted(rows, key=sort_key)
    for a, b in zip(ordered, ordered[1:]):
        names.check(sort_key(a) != sort_key(b),
                    f"{family} block {block}: rows {a.notation()!r} and {b.notation()!r} have no defined order")
    for text in LAST_IN_RUN.get((block, family), ()):
        at = [i for i, row in enumerate(ordered) if row.notation() == text]
        names.check(len(at) == 1, f"{family} block {block}: the row {text!r} to stand last is not there")
        ordered.append(ordered.pop(at[0]))
    return ordered


def collect(species):
    """The rows of every family module."""
    rows = []
    for name, fams in MODULES.items():
        module = importlib.import_module(name)
        for row in module.rows(species):
            names.check(row.family in fams, f"module {name} gives a row of {row.family}")
            rows.append(row)
    return rows


def layout(rows, species, families):
    """The runs in table order: [(block, family, [rows])]."""
    catalogue = names.Catalogue(species)
    for row in rows:
        validate(row, catalogue, families)
    by_run = {}
    for row in rows:
        by_run.setdefault((row.block, row.family), []).append(row)
    unexpected = sorted(set(by_run) - set(RUN_ROWS))
    names.check(not unexpected, f"rows in runs the table does not have: {unexpected}")
    runs = []
    for block in (1, 2, 3):
        for family in run_order(families):
            if (block, family) not in RUN_ROWS:
                continue
            got = by_run.get((block, family), [])
            names.check(len(got) == RUN_ROWS[(block, family)],
                        f"{family} block {block}: {len(got)} rows, the network has {RUN_ROWS[(block, family)]}")
            runs.append((block, family, order_run(block, family, got)))
    return runs


def emit(runs, species, families):
    index = {name: i for i, name in enumerate(species)}
    code = {name: i for i, name in enumerate(families)}
    total = sum(len(rows) for _, _, rows in runs)
    names.check(total == TOTAL_ROWS, f"{total} rows, the network has {TOTAL_ROWS}")
    out = [
        "// The reaction network: one row per reaction, in table order.",
        "// Generated by tools/reactions/generate.py from the family modules and data",
        "// in tools/reactions/ and model/data/species.txt; do not edit by hand.",
        "//",
        "// A row: family code, reactant count, product count, then the reactants and",
        "// the products as {coefficient, species index}.  The comment gives the",
        "// reaction index, the reaction name and the row as written.",
        '#include "reactions/reaction_rows.h"',
        "",
    ]
    out += [
        f"const int reactionRowCount = {total};",
        "",
        "const ReactionRow reactionRows[] = {",
    ]
    k, ordinal = 0, {}
    for block, family, rows in runs:
        span = f"K {k}" if len(rows) == 1 else f"K {k}-{k + len(rows) - 1}"
        out.append(f"    // block {block}, {family}: {span}, {len(rows)} row{'s' if len(rows) > 1 else ''}")
        for row in rows:
            ordinal[family] = ordinal.get(family, 0) + 1
            terms = ["{" + ", ".join(f"{{{coef}, {index[name]}}}" for coef, name in side) + "}"
                     for side in (row.reactants, row.products)]
            out.append(f"    {{{code[family]}, {len(row.reactants)}, {len(row.products)}, {terms[0]}, {terms[1]}}},"
                       f"  // {k} {family}{ordinal[family]}: {row.notation()}")
            k += 1
    out += ["};", ""]
    return "\n".join(out)


def generate():
    species = load_species()
    families = load_families()
    return emit(layout(collect(species), species, families), species, families)


def main():
    parser = argparse.ArgumentParser(description="Write the reaction network's literal table.")
    parser.add_argument("--output", default=OUTPUT, help="file to write (default: reactions/reaction_rows.cpp)")
    args = parser.parse_args()
    try:
        text = generate()
    except names.DataError as e:
        sys.exit(f"generate.py: {e}")
    with open(args.output, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
