#!/usr/bin/env python3
"""Transcribe the dealkylation and aromatic-condensation tables of the
reaction-network document into the data files of tools/reactions/data/.

Run by hand, once, when the network document changes:

    tools/reactions/transcribe_tables.py NETWORK.md tools/reactions/data

Each table is found by its header row; every body row is written as one
line, its cells stripped of surrounding blanks and joined by " | ".  Cell
text is copied as it stands (quotes around species names dropped), so a
data file reads line for line against the table it comes from.  The
generators dealk.py and arconden.py expand these lines into rows.
"""
import os
import sys

# file name -> (header row of the table(s), how many such tables, note)
TABLES = {
    "dealk_a6_1.txt": (
        "| n | First name | Rows | Products, in table order |", 1,
        "A6_1 dealkylation rows: n | name of the first row | rows | products in table order"),
    "dealk_cores.txt": (
        "| Core | b | Reactants n | Rows | Names |", 3,
        "dealkylation cores: core | b | reactant carbon numbers | rows | names | light species (rows)"),
    "dealk_bands.txt": (
        "| Core | b | n | Products |", 3,
        "dealkylation band lines: core | b | n | products (a line without a core continues the core above)"),
    "dealk_singles.txt": (
        "| Core | Order | Single rows n:m | Rows |", 2,
        "dealkylation single rows: core | product order | entries n:m | rows"),
    "dealk_fragment_rows.txt": (
        "| K | name | row | from |", 1,
        "dealkylation rows of core fragments: K | name | row | source row"),
    "arconden_species.txt": (
        "| Core | Carbon numbers |", 1,
        "condensing species: core | carbon numbers"),
    "arconden_self.txt": (
        "| `reactionIndex` | Row |", 1,
        "self-condensation rows: K | row"),
    "arconden_cross.txt": (
        "| First reactant X | Second reactants W", 1,
        "cross-condensation: first reactant | second reactants (core: carbon numbers[/alt|/both]) | rows | K range"),
}

# Columns kept from the per-core tables (the wider one has more columns).
CORE_COLUMNS = ("Core", "b", "Reactants n", "Rows", "Names", "Light species (rows)")


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def tables(lines, header):
    """Each table whose header row begins with `header`: (header cells, body rows)."""
    found = []
    i = 0
    while i < len(lines):
        if lines[i].startswith(header):
            head = cells(lines[i])
            body = []
            i += 2  # header and the |---| line
            while i < len(lines) and lines[i].startswith("|"):
                body.append(cells(lines[i]))
                i += 1
            found.append((head, body))
        else:
            i += 1
    return found


def main(doc, outdir):
    with open(doc, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for name, (header, count, note) in TABLES.items():
        found = tables(lines, header)
        if len(found) != count:
            sys.exit(f"{name}: expected {count} tables headed {header!r}, found {len(found)}")
        out = [f"# {note}"]
        for head, body in found:
            keep = range(len(head))
            if name == "dealk_cores.txt":
                keep = [head.index(c) for c in CORE_COLUMNS]
            for row in body:
                out.append(" | ".join(row[k].replace('"', "") for k in keep))
        with open(os.path.join(outdir, name), "w", encoding="ascii", newline="\n") as f:
            f.write("\n".join(out) + "\n")
        print(f"{name}: {len(out) - 1} lines")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
