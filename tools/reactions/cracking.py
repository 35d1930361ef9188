"""Paraffin cracking (PCR): H2 + MBP_C<n> or SBP_C<n> -> two smaller
ring-free lumps; light-end cracking (HPRYL): H2 + a light lump -> two LE
lumps.  The cuts follow rules; which piece stands first is data."""
import names
from names import check
from rows import Row, split_species

# Branched paraffins crack from these carbon numbers on.
MBP_FIRST, SBP_FIRST = 7, 6

# SBP_C<n>, cut 3: the LE_C3 piece stands first at these n, second elsewhere.
SBP_LE3_FIRST = set(range(11, 16)) | set(range(24, 45))
# SBP_C<n>, central cut of odd n: which piece stands first.
SBP_LARGER_FIRST = {7, 9, 11, 13, 21, 23, 25, 31, 33, 35, 37, 39}
SBP_SMALLER_FIRST = {15, 17, 19, 27, 29, 41}
# SBP_C<n> whose central cut is not n/2 (its pieces stand smaller first).
SBP_CENTRAL = {38: 17, 43: 19}
# SBP_C<n> with a third cut, two below the centre (smaller piece first).
SBP_OFF_CENTRE = range(12, 21)

# Light-end cracking: the reactants, the pieces cut off, and the reactant
# whose products stand smaller piece first.
HPRYL_REACTANTS = ("LE_C2", "LE_C3", "LE_C4", "NP_C5")
HPRYL_CUTS = (1, 2)
HPRYL_SMALLER_FIRST = ("LE_C3",)


def piece(cls, c):
    """A piece of c carbons of class cls; 3 or 4 carbons are always LE."""
    check(c >= 3, f"a cracking piece of {c} carbons")
    return f"LE_C{c}" if c <= 4 else f"{cls}_C{c}"


def products(first, second):
    return ((2, first),) if first == second else ((1, first), (1, second))


def mbp_products(n):
    h = n // 2
    out = []
    for a in dict.fromkeys((4, h - 2, h, h + 1, n - h + 2, n - 3)):
        if 4 <= a <= n - 3:
            out.append(products(piece("SBP", a), piece("NP", n - a)))
    if n >= 11:  # the last cut once more, with LE_C3 first
        out.append(products("LE_C3", piece("SBP", n - 3)))
    if n == 8:
        out.append(products("NP_C5", "LE_C3"))
    return out


def sbp_products(n):
    h = n // 2
    central = SBP_CENTRAL.get(n, h)
    out, seen = [], set()
    cuts = [("3", 3), ("central", central)] + ([("off", h - 2)] if n in SBP_OFF_CENTRE else [])
    for kind, c in cuts:
        split = (min(c, n - c), max(c, n - c))
        if split in seen:
            continue
        seen.add(split)
        small, large = piece("NP", split[0]), piece("NP", split[1])
        if kind == "3":
            first_small = n in SBP_LE3_FIRST or small == large
        elif kind == "central":
            if small == large:
                first_small = True
            elif n in SBP_CENTRAL:
                first_small = True
            else:
                check((n in SBP_LARGER_FIRST) != (n in SBP_SMALLER_FIRST),
                      f"SBP_C{n}: the order of its central pieces is not given once")
                first_small = n in SBP_SMALLER_FIRST
        else:
            first_small = True
        out.append(products(small, large) if first_small else products(large, small))
    return out


def pcr_rows(cat):
    out = []
    for cls, first, make in (("MBP", MBP_FIRST, mbp_products), ("SBP", SBP_FIRST, sbp_products)):
        for n in cat.lumps[cls]:
            if n >= first:
                for prods in make(n):
                    out.append(Row("PCR", 1, ((1, "H2"), (1, f"{cls}_C{n}")), prods))
    return out


def hpryl_rows(cat):
    out = []
    for reactant in HPRYL_REACTANTS:
        n = split_species(reactant)[1]
        for c in HPRYL_CUTS:
            if c <= n - c:
                small, large = f"LE_C{c}", f"LE_C{n - c}"
                prods = products(small, large) if reactant in HPRYL_SMALLER_FIRST else products(large, small)
                out.append(Row("HPRYL", 1, ((1, "H2"), (1, reactant)), prods))
    return out


def rows(species):
    cat = names.Catalogue(species)
    return pcr_rows(cat) + hpryl_rows(cat)
