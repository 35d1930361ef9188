"""Nitrogen removal (HDN): 2 H2 + X_C<n> -> NH3 + Y_C<n> (or Y + NH3), where
Y's core is X's without its SN1 increment; SN1 alone gives both SBP and NP."""
import names
from names import check, lump, fragment
from rows import Row

HYDROGEN = 2
# Species of the reactant cores that have no row although their product exists.
NO_ROW = ("A6_1SN1_C12", "N1SN1_C12", "A6_1N1Ph1SN1_C18")
# Cores holding SN1 that have no row at all.
NO_ROW_CORES = ("N2Ph1SN1", "N3Ph1SN1", "A6_1N2SN1")
# What SN1 alone becomes: each class gives a row of its own.
EMPTY_CORE = ("SBP", "NP")
# Products that stand before "NH3": every NP product, and these species.
PRODUCT_FIRST_CLASSES = ("NP",)
PRODUCT_FIRST = ("N1_C9",)


def products_of(core, n):
    rest = names.without(core, "SN")
    return [lump(c, n) for c in EMPTY_CORE] if not rest else [lump(rest, n)]


def ordered(product):
    plain = names.unfragment(product)
    first = plain in PRODUCT_FIRST or plain.rsplit("_C", 1)[0] in PRODUCT_FIRST_CLASSES
    return ((1, product), (1, "NH3")) if first else ((1, "NH3"), (1, product))


def rows(species):
    cat = names.Catalogue(species)
    table = names.read_table("nitrogen.txt")
    sn_cores = sorted(c for c in cat.lump_cores() if names.count_of(c, "SN") > 0)
    check(sorted([r[0] for r in table] + list(NO_ROW_CORES)) == sn_cores,
          "nitrogen removal: the cores do not cover those holding SN1")
    out = []
    for core, listed, count in table:
        check(names.count_of(core, "SN") == 1, f"HDN {core}: SN count is not 1")
        ns = [n for n in cat.lumps[core] if lump(core, n) not in NO_ROW]
        check(sorted(ns) == sorted(names.numbers(listed)), f"HDN {core}: carbon numbers differ from the table")
        made = 0
        for n in ns:
            for product in products_of(core, n):
                check(product in cat, f"HDN: {product} is not a species")
                reactant = lump(core, n)
                out.append(Row("HDN", 1, ((HYDROGEN, "H2"), (1, reactant)), ordered(product)))
                made += 1
                if fragment(reactant) in cat and fragment(product) in cat:
                    out.append(Row("HDN", 2, ((HYDROGEN, "H2"), (1, fragment(reactant))), ordered(fragment(product))))
        check(made == int(count), f"HDN {core}: {made} rows, table says {count}")
    return out
