"""Ring-species cracking (ILCR): H2 + X_C<n> -> two lumps of smaller ring
cores.  Each reactant core splits into a fixed product F (an alternate F'
one carbon lighter at some carbon numbers) and a lump of another core O
that takes the remaining carbons; which product stands first is data."""
import names
from names import check, lump, fragment
from rows import Row, split_species


def table():
    out = []
    for core, ns, fixed, other, alternate, alternate_at, first, flipped in names.read_table("ring_cracking.txt"):
        check(first in ("F", "other"), f"ILCR {core}: first is {first!r}")
        out.append((core, names.numbers(ns), fixed, other, alternate, set(names.numbers(alternate_at)),
                    first == "F", set(names.numbers(flipped))))
    return out


def rows(species):
    cat = names.Catalogue(species)
    out = []
    for core, ns, fixed, other, alternate, alternate_at, fixed_first, flipped in table():
        check(ns == cat.lumps.get(core), f"ILCR {core}: carbon numbers differ from the catalogue's lumps")
        if alternate:
            check(split_species(alternate)[1] == split_species(fixed)[1] - 1,
                  f"ILCR {core}: the alternate product is not one carbon lighter")
        products_at = {}
        for n in ns:
            f = alternate if n in alternate_at else fixed
            o = lump(other, n - split_species(f)[1])
            check(f in cat and o in cat and f != o, f"ILCR {core}_C{n}: products {f}, {o}")
            products_at[n] = (f, o) if fixed_first != (n in flipped) else (o, f)
            out.append(Row("ILCR", 1, ((1, "H2"), (1, lump(core, n))), tuple((1, p) for p in products_at[n])))
        # Block 2: the core's one fragment, with the one product that has a
        # fragment form turned into it.
        check(cat.fragments.get(core) == [ns[0]], f"ILCR {core}: expected one fragment at C{ns[0]}")
        prods = products_at[ns[0]]
        turned = [i for i, p in enumerate(prods) if fragment(p) in cat]
        check(len(turned) == 1, f"ILCR {core}: {len(turned)} products have a fragment form")
        prods = tuple(fragment(p) if i == turned[0] else p for i, p in enumerate(prods))
        out.append(Row("ILCR", 2, ((1, "H2"), (1, fragment(lump(core, ns[0])))), tuple((1, p) for p in prods)))
    return out
