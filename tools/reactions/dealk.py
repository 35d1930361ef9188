"""Dealkylation (DEALK): H2 + X -> Y + Z, all coefficients 1.

A reactant gives a residue of its own core with fewer carbons and a light
species (LE, NP or SBP) that takes the carbons removed; the linked cores
A6_1N1Ph1 and A6_1N2Ph1 also split into two ring species.  No rule decides
which cuts a reactant has, nor which product stands first, so the rows are
data:

- data/dealk_a6_1.txt: every row of the A6_1 core, reactant by reactant,
  products in table order ("C7 + LE_C3": residue A6_1_C7 first);
- data/dealk_bands.txt: band lines of the other cores, one row per
  reactant carbon number n of the line's ranges, products as written;
- data/dealk_singles.txt: single rows n:m (reactant C(n), residue C(m),
  light species P(n-m)) in the product order of their line.

Block 2 turns a block-1 row into a row of core fragments: the reactant and
one ring product, when both have a CR_ form; light species keep their name.
Block 3 is the A6_1 listing once more, in the same order, with A6_1_C(m)
written as the side-chain fragment SC_C(m-6).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from names import check, check_species, is_light, light, numbers, read_table, species_term  # noqa: E402
from rows import Row, collation_key, split_species  # noqa: E402

FAMILY = "DEALK"
A6_1_BARE = 6  # carbon number of the bare A6_1 species, the ring of a side chain


def _row(block, reactant, products):
    return Row(FAMILY, block, ((1, "H2"), (1, reactant)), tuple((1, p) for p in products))


def _values(n, b):
    # h: the halving cut, the integer part of (n - b + 5) / 2
    return {"n": n, "h": (n - b + 5) // 2}


def a6_1_listing():
    """The A6_1 rows as (n, first reaction number, [(residue-or-light, ...)])
    in table order, each entry the two product names in row order."""
    out = []
    expected_first = 1
    for cells in read_table("dealk_a6_1.txt"):
        n, first, count, products = cells
        n, count = int(n), int(count)
        check(first == f"{FAMILY}{expected_first}", f"{cells.where}: {first} should be {FAMILY}{expected_first}")
        entries = [e.split(" + ") for e in products.split(";")]
        check(len(entries) == count and all(len(e) == 2 for e in entries), f"{cells.where}: {count} rows expected")
        values = _values(n, A6_1_BARE)
        out.append((n, [tuple(species_term(t, "A6_1", values) for t in e) for e in entries]))
        expected_first += count
    return out


def band_rows():
    """The rows of every band line as (reactant, products), line by line."""
    out = []
    core = b = None
    for cells in read_table("dealk_bands.txt"):
        line_core, line_b, ranges, products = cells
        if line_core:
            core, b = line_core, int(line_b)
        check(core is not None, f"{cells.where}: band line without a core")
        terms = products.split(" + ")
        check(len(terms) == 2, f"{cells.where}: two products expected")
        for n in numbers(ranges):
            values = _values(n, b)
            out.append((f"{core}_C{n}", tuple(species_term(t, core, values) for t in terms)))
    return out


def single_rows():
    """The single rows: reactant C(n), residue C(m), light species P(n-m)."""
    out = []
    for cells in read_table("dealk_singles.txt"):
        core, order, entries, count = cells
        check(order in ("residue first", "light first"), f"{cells.where}: unknown order {order!r}")
        pairs = [tuple(int(x) for x in e.split(":")) for e in entries.split(",")]
        check(len(pairs) == int(count), f"{cells.where}: {count} entries expected")
        for n, m in pairs:
            residue, lightp = f"{core}_C{m}", light(n - m)
            products = (residue, lightp) if order == "residue first" else (lightp, residue)
            out.append((f"{core}_C{n}", products))
    return out


def to_side_chain(name):
    """A6_1_C(m) as the side-chain fragment SC_C(m-6); other names unchanged."""
    core, n, kind = split_species(name)
    if kind == "lump" and core == "A6_1":
        return f"SC_C{n - A6_1_BARE}"
    return name


def rows(species):
    """All DEALK rows: blocks 1 and 2 in table order (the framework may sort
    them again), block 3 in its final order."""
    known = set(species)

    listing = a6_1_listing()
    block1 = [_row(1, f"A6_1_C{n}", p) for n, entries in listing for p in entries]
    block1 += [_row(1, x, p) for x, p in band_rows() + single_rows()]
    block1.sort(key=lambda r: collation_key(r.notation()))
    for a, b in zip(block1, block1[1:]):
        check(a != b, f"dealkylation row given twice: {a.notation()}")

    block2 = []
    for r in block1:
        (_, x) = r.reactants[1]
        names = [p for _, p in r.products]
        for i, p in enumerate(names):
            if is_light(p) or "CR_" + x not in known or "CR_" + p not in known:
                continue
            products = list(names)
            products[i] = "CR_" + p
            block2.append(_row(2, "CR_" + x, products))

    block3 = [_row(3, to_side_chain(f"A6_1_C{n}"), [to_side_chain(s) for s in p])
              for n, entries in listing for p in entries]

    return check_species(block1 + block2 + block3, known)


if __name__ == "__main__":
    from rows import load_species
    for r in rows(load_species()):
        print(r.block, r.notation(), sep="\t")
