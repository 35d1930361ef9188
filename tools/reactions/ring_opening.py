"""Ring opening (ROP): H2 + X_C<n> -> Y_C<n>, where X's core holds an A6_
and an N increment and Y's core has one N fewer; and isomerisation (ISOM):
X -> Y along the paraffin classes NP, SBP, MBP, without hydrogen."""
import names
from names import check, lump, fragment
from rows import Row

# Cores that qualify for ring opening and share carbon numbers with their
# ring-opened core, yet have no ring-opening rows.
NO_RING_OPENING = ("A6_1A4_1N1SN1", "A6_1N2SN1")

# Isomerisation moves a lump one class along this list.
ISOMERISATION = (("NP", "SBP"), ("SBP", "MBP"))


def opened(core):
    """The ring-opened core: the N count lowered by one."""
    return names.with_count(core, "N", -1)


def qualifies(core):
    return names.count_of(core, "A6_") > 0 and names.count_of(core, "N") > 0


def ring_opening_rows(cat):
    table = names.read_table("ring_opening.txt")
    rule = sorted(core for core in cat.lump_cores()
                  if qualifies(core) and set(cat.lumps[core]) & set(cat.lumps.get(opened(core), []))
                  and core not in NO_RING_OPENING)
    check(sorted(row[0] for row in table) == rule, "ring opening: core table differs from its rule")
    out = []
    for x, y, listed, count, no_row in table:
        check(y == opened(x), f"ring opening: {x} opens to {opened(x)}, not {y}")
        ns = names.carbon_numbers_with_rows(cat, x, lambda n: lump(y, n), names.numbers(no_row),
                                            names.numbers(listed), int(count), f"ROP {x}")
        for n in ns:
            out.append(Row("ROP", 1, ((1, "H2"), (1, lump(x, n))), ((1, lump(y, n)),)))
        # Block 2: every carbon number at which both core fragments exist.
        for n in cat.fragments.get(x, []):
            if fragment(lump(y, n)) in cat:
                out.append(Row("ROP", 2, ((1, "H2"), (1, fragment(lump(x, n)))), ((1, fragment(lump(y, n))),)))
    return out


def isomerisation_rows(cat):
    out = []
    for x, y in ISOMERISATION:
        for n in cat.lumps[x]:
            if lump(y, n) in cat:
                out.append(Row("ISOM", 1, ((1, lump(x, n)),), ((1, lump(y, n)),)))
    return out


def rows(species):
    cat = names.Catalogue(species)
    return ring_opening_rows(cat) + isomerisation_rows(cat)
