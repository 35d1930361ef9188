"""Rows of the reaction network, the species catalogue they name, and the
order in which rows stand within a run.

A row is one reaction: its family, the block it belongs to (1: molecular
species only; 2: two core fragments; 3: side-chain fragments), and its
reactants and products, each side in its own order as (coefficient, species
name) pairs.  Family modules produce rows; the table builder sorts and lays
them out.
"""
from dataclasses import dataclass
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))


@dataclass(frozen=True)
class Row:
    family: str
    block: int
    reactants: tuple  # ((coefficient, species name), ...)
    products: tuple

    def notation(self):
        """The row as written: "3 H2 + A6_1N1Ph1SS1_C14 -> N2Ph1SS1_C14"."""
        return side(self.reactants) + " -> " + side(self.products)

    @classmethod
    def parse(cls, family, block, text):
        """The row of a family and block from its written form."""
        left, arrow, right = text.partition(" -> ")
        if not arrow:
            raise ValueError(f"not a row: {text!r}")
        return cls(family, block, parse_side(left), parse_side(right))


def side(pairs):
    return " + ".join(name if coef == 1 else f"{coef} {name}" for coef, name in pairs)


def parse_side(text):
    """The (coefficient, species name) pairs of one side as written ("2 H2 + Y")."""
    out = []
    for term in text.split(" + "):
        coef, _, name = term.rpartition(" ")
        out.append((int(coef) if coef else 1, name))
    return tuple(out)


def load_names(filename):
    with open(os.path.join(ROOT, "model", "data", filename), encoding="ascii") as f:
        return [line.strip() for line in f if line.strip()]


def load_species():
    """The 2,931 species names; a name's position is its species index."""
    return load_names("species.txt")


def load_cores():
    """The 181 core names; a name's position is its core index."""
    return load_names("cores.txt")


def split_species(name):
    """(core, carbon number, kind) of a species name; kind is "gas", "lump",
    "core fragment" or "side chain".  The gases have carbon number 0 and
    the side-chain fragments no core (None)."""
    if name in ("H2", "H2S", "NH3"):
        return name, 0, "gas"
    if name.startswith("SC_C"):
        return None, int(name[4:]), "side chain"
    at = name.rindex("_C")
    core, n = name[:at], int(name[at + 2:])
    if core.startswith("CR_"):
        return core[3:], n, "core fragment"
    return core, n, "lump"


# The row-order collation: blank < "_" < "+" < "-" < ">" < digits < letters,
# letter case ignored; a key that begins another comes first (tuple order).
_RANK = {" ": 0, "_": 1, "+": 2, "-": 3, ">": 4}
_RANK.update({chr(ord("0") + d): 5 + d for d in range(10)})
_RANK.update({chr(ord("A") + i): 15 + i for i in range(26)})
_RANK.update({chr(ord("a") + i): 15 + i for i in range(26)})


def collation_key(text):
    """Sort key of a text under the row-order collation."""
    try:
        return tuple(_RANK[c] for c in text)
    except KeyError as e:
        raise ValueError(f"character {e} has no place in the row order: {text!r}") from None


if __name__ == "__main__":
    # The collation's own cases: each pair stands in this order.
    cases = [
        ("A6_1_C10", "A6_1_C9"),
        ("ET1_C4 -> X", "ET1_C40 -> X"),
        ("A6_1_C9", "A6_1N1_C10"),
        ("a6_1", "A6_1N"),
        ("H2 + X", "H2_C"),
    ]
    for a, b in cases:
        assert collation_key(a) < collation_key(b), (a, b)
    assert len(load_species()) == 2931 and len(load_cores()) == 181
    print("ok")
