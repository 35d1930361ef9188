"""Reading the family data files of tools/reactions/data/ and the small
notations they share: carbon-number ranges and name-side expressions.
"""
import os
import re

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")

# Species classes that are a row's light product, never its residue.
LIGHT_CLASSES = ("LE", "NP", "SBP")


def read_table(filename):
    """The lines of a data file as lists of cells; '#' lines are notes."""
    out = []
    with open(os.path.join(DATA, filename), encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            out.append((number, [c.strip() for c in line.rstrip("\n").split("|")]))
    return out


def carbon_list(text, dots=".."):
    """"17..33, 35..39" (or "11-14, 16" with dots="-") as a list of numbers.
    A range must run upwards."""
    out = []
    for part in text.split(","):
        part = part.strip()
        if dots in part:
            lo, hi = (int(x) for x in part.split(dots))
            if hi < lo:
                raise ValueError(f"range runs downwards: {text!r}")
            out.extend(range(lo, hi + 1))
        else:
            out.append(int(part))
    return out


_TOKEN = re.compile(r"\s*(\d+|[a-z]|[+-])")


def evaluate(expr, values):
    """Value of an expression such as "n-h" or "n - 14" over `values`."""
    pos, total, sign, expect_operand = 0, 0, 1, True
    expr = expr.rstrip()
    while pos < len(expr):
        m = _TOKEN.match(expr, pos)
        if not m:
            raise ValueError(f"cannot read expression {expr!r}")
        tok, pos = m.group(1), m.end()
        if expect_operand:
            if tok.isdigit():
                total += sign * int(tok)
            elif tok in values:
                total += sign * values[tok]
            else:
                raise ValueError(f"unknown term {tok!r} in {expr!r}")
            expect_operand = False
        else:
            if tok not in "+-":
                raise ValueError(f"operator expected in {expr!r}")
            sign = 1 if tok == "+" else -1
            expect_operand = True
    if expect_operand:
        raise ValueError(f"incomplete expression {expr!r}")
    return total


def light(k):
    """The light species of k carbons: LE_C(k) up to four carbons, else NP_C(k)."""
    if k < 1:
        raise ValueError(f"light species of {k} carbons")
    return f"LE_C{k}" if k <= 4 else f"NP_C{k}"


_CORE_TERM = re.compile(r"C(\d+|\(.+\))")
_NAMED_TERM = re.compile(r"([A-Za-z0-9_]+_C)(\d+|\(.+\))")


def species_term(term, core, values):
    """The species a product term names, for the reactant of core `core`:
    C(m) or Cm is the core's species of m carbons, P(k) the light species of
    k carbons, and NAME_C(k) or NAME_Ck the species NAME_C<k>."""
    term = term.strip()

    def number(arg):
        return evaluate(arg[1:-1], values) if arg.startswith("(") else int(arg)

    if term.startswith("P(") and term.endswith(")"):
        return light(evaluate(term[2:-1], values))
    m = _CORE_TERM.fullmatch(term)
    if m:
        return f"{core}_C{number(m.group(1))}"
    m = _NAMED_TERM.fullmatch(term)
    if m:
        return f"{m.group(1)}{number(m.group(2))}"
    raise ValueError(f"cannot read product term {term!r}")
