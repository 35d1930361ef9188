"""Sulfur removal: h H2 + X_C<n> -> H2S + Y_C<n> (or Y + H2S), where Y's
core is X's without its sulfur increment, or a paraffin class when nothing
else is left.  Families HSHDS, HDSTH8H, HDSTH6H, HDSTH and HDSSS."""
import names
from names import check, lump, fragment
from rows import Row

# family -> (hydrogen coefficient, "H2S" first by default, increments it removes)
SHAPES = {
    "HSHDS": (1, False, ()),
    "HDSTH8H": (4, True, ("ET", "HT")),
    "HDSTH6H": (3, True, ("ET", "HT")),
    "HDSTH": (2, True, ("ET", "HT")),
    "HDSSS": (2, True, ("SS",)),
}
# Rows of block 1 whose "H2S" stands against the family's default order.
FLIPPED = {("HDSTH", "A6_2A4_1Ph1HT1"): range(23, 35)}
# What a core becomes when nothing is left of it.
EMPTY_CORE = "SBP"
SULFUR_CLASS = {"HS": "NP"}
LIGHT = "LE"


def product_core(family, core):
    if core in SULFUR_CLASS:
        return SULFUR_CLASS[core]
    tags = [(t, c) for t, c in names.increments(core) if t in SHAPES[family][2]]
    check(len(tags) == 1 and tags[0][1] == 1, f"{family} {core}: not one sulfur increment")
    return names.without(core, tags[0][0]) or EMPTY_CORE


def product_lump(cat, core, n):
    """The product of carbon number n: a light lump where a paraffin class
    has no species of that carbon number."""
    name = lump(core, n)
    if name not in cat and core in names.CLASSES:
        return lump(LIGHT, n)
    return name


def row(family, h, reactant, product, h2s_first):
    prods = ((1, "H2S"), (1, product)) if h2s_first else ((1, product), (1, "H2S"))
    return Row(family, 1 if not reactant.startswith("CR_") else 2, ((h, "H2"), (1, reactant)), prods)


def rows(species):
    cat = names.Catalogue(species)
    out = []
    for family, x, y, listed, count, no_row in names.read_table("sulfur.txt"):
        h, h2s_first, _ = SHAPES[family]
        check(product_core(family, x) == y, f"{family} {x}: product core {product_core(family, x)}, table {y}")
        ns = names.carbon_numbers_with_rows(cat, x, lambda n: product_lump(cat, y, n), names.numbers(no_row),
                                            names.numbers(listed), int(count), f"{family} {x}")
        flipped = FLIPPED.get((family, x), ())
        for n in ns:
            out.append(row(family, h, lump(x, n), product_lump(cat, y, n), h2s_first != (n in flipped)))
        # Block 2: every carbon number at which both core fragments exist,
        # in the family's default order.
        for n in cat.fragments.get(x, []):
            product = fragment(product_lump(cat, y, n))
            if product in cat:
                out.append(row(family, h, fragment(lump(x, n)), product, h2s_first))
    return out
