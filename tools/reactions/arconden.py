"""Aromatic condensation (ARConden): two aromatic species, or two molecules
of one species, join into one larger species and release 2 H2.

    cross condensation:  X + W -> 2 H2 + Y
    self-condensation:   2 X -> 2 H2 + Y   (twice Y + 2 H2, as listed)

The product core: A6 and A4 counts summed, N = 1, Ph = sum + 2, ET, HT, BN
and NN summed, with ET merged into HT where both occur; the alternative
product has A6 raised by 2 and A4 lowered by 2.  Its carbon number is the
sum of the reactants'.

- data/arconden_self.txt: the self-condensation rows as written (their
  product order is data); each product is checked against the rule;
- data/arconden_cross.txt: per first reactant X its second reactants W by
  core and carbon number, "/alt" for the alternative product only and
  "/both" for two rows, main product then alternative.

Block 2 repeats block-1 rows with core fragments: a self-condensation row
as 2 CR_X -> ... CR_Y; a cross row as CR_X + W -> 2 H2 + CR_Y, then as
X + CR_W -> 2 H2 + CR_Y, each where the CR_ forms exist.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from names import check, check_species, increments, numbers, read_table  # noqa: E402
from rows import Row, collation_key, split_species  # noqa: E402

FAMILY = "ARConden"
# Increments of a product name, in the order they are written.
PRODUCT_ORDER = ("A6_", "A4_", "N", "Ph", "ET", "HT", "BN", "NN")


def counts(core):
    """A core's increment counts: "A6_1A4_2BN1" -> {"A6_": 1, "A4_": 2, "BN": 1}."""
    parts = increments(core)
    check(parts, f"{core!r} is not a core of increments")
    return dict(parts)


def products(x, w):
    """(main, alternative) product names of condensing x with w."""
    (cx, nx, kx), (cw, nw, kw) = split_species(x), split_species(w)
    check(kx == "lump" and kw == "lump", f"condensing species must be molecular lumps: {x}, {w}")
    a, b = counts(cx), counts(cw)
    for inc in ("N", "SS", "SN"):
        check(inc not in a and inc not in b, f"a condensing core holds {inc}: {x}, {w}")
    total = {inc: a.get(inc, 0) + b.get(inc, 0) for inc in PRODUCT_ORDER}
    total["N"] = 1
    total["Ph"] += 2
    if total["ET"] and total["HT"]:
        total["HT"] += total["ET"]
        total["ET"] = 0
    alt = dict(total)
    alt["A6_"] += 2
    alt["A4_"] -= 2
    carbons = nx + nw

    def name(counts):
        return "".join(f"{inc}{counts[inc]}" for inc in PRODUCT_ORDER if counts[inc]) + f"_C{carbons}"

    return name(total), (name(alt) if alt["A4_"] >= 0 else None)


def self_rows():
    """The self-condensation rows as listed, each checked against the rule."""
    out = []
    for cells in read_table("arconden_self.txt"):
        row = Row.parse(FAMILY, 1, cells[1])
        check(len(row.reactants) == 1 and row.reactants[0][0] == 2, f"{cells.where}: not a self-condensation")
        x = row.reactants[0][1]
        main, _ = products(x, x)
        check(sorted(row.products) == sorted(((2, "H2"), (1, main))),
              f"{cells.where}: product should be 2 H2 and {main}")
        out.append(row)
    return out


def cross_rows():
    """The cross-condensation rows of the first-reactant table."""
    out = []
    for cells in read_table("arconden_cross.txt"):
        x, partners, count, _ = cells
        made = []
        for group in partners.split(";"):
            core, _, items = group.partition(":")
            for item in items.split(","):
                carbons, _, flag = item.strip().partition("/")
                for n in numbers(carbons):
                    w = f"{core.strip()}_C{n}"
                    main, alt = products(x, w)
                    chosen = {"": [main], "alt": [alt], "both": [main, alt]}[flag]
                    check(None not in chosen, f"{cells.where}: {x} + {w} has no alternative")
                    made += [Row(FAMILY, 1, ((1, x), (1, w)), ((2, "H2"), (1, y))) for y in chosen]
        check(len(made) == int(count), f"{cells.where}: {len(made)} rows, {count} expected")
        out += made
    return out


def rows(species):
    """All ARConden rows, block 1 in table order, then block 2 in table order."""
    known = set(species)
    block1 = self_rows() + cross_rows()
    block1.sort(key=lambda r: collation_key(r.notation()))
    for a, b in zip(block1, block1[1:]):
        check(a.notation() != b.notation(), f"condensation row given twice: {a.notation()}")

    block2 = []
    for r in block1:
        prods = list(r.products)
        at = next(i for i, (_, p) in enumerate(prods) if p != "H2")
        y = prods[at][1]
        if "CR_" + y not in known:
            continue
        prods[at] = (1, "CR_" + y)
        if len(r.reactants) == 1:
            (coef, x), = r.reactants
            if "CR_" + x in known:
                block2.append(Row(FAMILY, 2, ((coef, "CR_" + x),), tuple(prods)))
            continue
        (_, x), (_, w) = r.reactants
        if "CR_" + x in known:
            block2.append(Row(FAMILY, 2, ((1, "CR_" + x), (1, w)), tuple(prods)))
        if "CR_" + w in known:
            block2.append(Row(FAMILY, 2, ((1, x), (1, "CR_" + w)), tuple(prods)))

    return check_species(block1 + block2, known)


if __name__ == "__main__":
    from rows import load_species
    for r in rows(load_species()):
        print(r.block, r.notation(), sep="\t")
