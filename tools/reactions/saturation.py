"""Ring saturation: k H2 + X_C<n> -> Y_C<n> for the core pairs of the eight
saturation families, in block 1 over molecular lumps and in block 2 over
the core fragments of the same rows."""
import names
from names import check, lump, fragment
from rows import Row

# Families whose pair tables follow one rule: the ring increment saturated.
RULE_TAG = {"Sat6H": "A6_", "Sat4H": "A4_"}


def pair_table():
    """family -> (k, [(reactant core, product core, carbon numbers, rows, no row at)])."""
    out = {}
    for family, k, x, y, listed, rows, no_row in names.read_table("saturation.txt"):
        entry = out.setdefault(family, (int(k), []))
        check(entry[0] == int(k), f"{family}: two hydrogen coefficients")
        entry[1].append((x, y, names.numbers(listed), int(rows), names.numbers(no_row)))
    return out


def rule_pairs(cat, tag):
    """Every lump core with the increment `tag` paired with the core that
    has one of it fewer and one "N" more, where that core has lumps too."""
    out = []
    for core in cat.lump_cores():
        if names.count_of(core, tag) == 0:
            continue
        product = names.with_count(names.with_count(core, tag, -1), "N", +1)
        if product in cat.lumps:
            out.append((core, product))
    return sorted(out)


def rows(species):
    cat = names.Catalogue(species)
    out = []
    for family, (k, pairs) in pair_table().items():
        if family in RULE_TAG:
            listed = sorted((x, y) for x, y, *_ in pairs)
            check(rule_pairs(cat, RULE_TAG[family]) == listed, f"{family}: pair table differs from its rule")
        for x, y, listed, count, no_row in pairs:
            ns = names.carbon_numbers_with_rows(cat, x, lambda n: lump(y, n), no_row, listed, count,
                                                f"{family} {x}")
            for n in ns:
                reactant, product = lump(x, n), lump(y, n)
                out.append(Row(family, 1, ((k, "H2"), (1, reactant)), ((1, product),)))
                if fragment(reactant) in cat and fragment(product) in cat:
                    out.append(Row(family, 2, ((k, "H2"), (1, fragment(reactant))), ((1, fragment(product)),)))
    return out
