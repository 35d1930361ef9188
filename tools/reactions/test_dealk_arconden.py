#!/usr/bin/env python3
"""Checks of the dealkylation and aromatic-condensation rows: run by hand
(python3 tools/reactions/test_dealk_arconden.py) or by CTest.

The rows of the two modules are checked on their own (counts, balances,
product classes, duplicates) and at their places in the table that
generate.py lays out, so that reaction indices K and reaction names can be
checked against known rows.
"""
import collections
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import arconden  # noqa: E402
import dealk  # noqa: E402
import generate  # noqa: E402
import names  # noqa: E402
from names import is_light, numbers, read_table  # noqa: E402
from rows import collation_key, load_species, split_species  # noqa: E402

SPECIES = load_species()
DEALK_ROWS = dealk.rows(SPECIES)
ARC_ROWS = arconden.rows(SPECIES)


def lay_out():
    """{K: row} and {K: reaction name} of the whole table, as generate.py
    lays it out."""
    runs = generate.layout(generate.collect(SPECIES), SPECIES, generate.load_families())
    table = [row for _, _, rows in runs for row in rows]
    ordinal = collections.Counter()
    at, name = {}, {}
    for k, row in enumerate(table):
        ordinal[row.family] += 1
        at[k], name[k] = row, f"{row.family}{ordinal[row.family]}"
    return at, name


TABLE_AT, TABLE_NAME = lay_out()
DEALK_AT = {k: r for k, r in TABLE_AT.items() if r.family == "DEALK"}
DEALK_NAME = {k: TABLE_NAME[k] for k in DEALK_AT}
ARC_AT = {k: r for k, r in TABLE_AT.items() if r.family == "ARConden"}
ARC_NAME = {k: TABLE_NAME[k] for k in ARC_AT}
DEALK_K = {name: k for k, name in DEALK_NAME.items()}


def side_sum(pairs):
    """(carbon, sulfur, nitrogen, aromatic rings, naphthenic rings) of one side."""
    return list(names.side_elements(pairs) + names.side_rings(pairs))


class Notation(unittest.TestCase):
    """The small notations the data files are written in."""

    def test_product_terms(self):
        from names import evaluate, species_term
        v = {"n": 36, "h": (36 - 10 + 5) // 2}
        cases = [("C(n-h)", "A6_1N1", "A6_1N1_C21"), ("NP_C(h)", "A6_1N1", "NP_C15"),
                 ("P(n-33)", "N1", "LE_C3"), ("P(n-31)", "N1", "NP_C5"),
                 ("C14", "N3", "N3_C14"), ("A6_1_C(n-7)", "A6_1N1Ph1", "A6_1_C29"),
                 ("SBP_C9", "A6_2Ph1", "SBP_C9"), ("N1_C7", "A6_1N2Ph1", "N1_C7")]
        for term, core, want in cases:
            self.assertEqual(species_term(term, core, v), want, term)
        self.assertEqual(evaluate("n - h + 2", v), 36 - 15 + 2)
        for bad in ("n-", "n h", "x+1", "n*2"):
            with self.assertRaises(ValueError):
                evaluate(bad, v)
        for bad in ("Q(n)", "P(n-36)", "C(n"):
            with self.assertRaises(ValueError):
                species_term(bad, "N1", v)

    def test_condensation_products(self):
        cases = [("A6_1A4_1_C10", "A6_1A4_2BN1_C13", "A6_2A4_3N1Ph2BN1_C23", "A6_4A4_1N1Ph2BN1_C23"),
                 ("A6_1A4_1_C10", "A6_1A4_3_C18", "A6_2A4_4N1Ph2_C28", "A6_4A4_2N1Ph2_C28"),
                 ("A6_1ET1_C8", "A6_2Ph1HT1_C14", "A6_3N1Ph3HT2_C22", None),
                 ("A6_1ET1_C8", "A6_2A4_1Ph1HT1_C18", "A6_3A4_1N1Ph3HT2_C26", None),
                 ("A6_1ET1_C8", "A6_2A4_1Ph1ET1_C18", "A6_3A4_1N1Ph3ET2_C26", None),
                 ("A6_2A4_1Ph1_C18", "A6_2A4_1Ph1_C18", "A6_4A4_2N1Ph4_C36", "A6_6N1Ph4_C36")]
        for x, w, main, alt in cases:
            self.assertEqual(arconden.products(x, w), (main, alt), (x, w))
        for bad in ("N1_C6", "CR_A6_1A4_1_C10", "A6_1SN1_C9"):
            with self.assertRaises(ValueError):
                arconden.products("A6_1A4_1_C10", bad)


class Dealkylation(unittest.TestCase):

    def test_runs(self):
        blocks = collections.Counter(r.block for r in DEALK_ROWS)
        self.assertEqual(blocks, {1: 2521, 2: 27, 3: 340})
        self.assertEqual(min(DEALK_AT), 2869)
        self.assertEqual(max(DEALK_AT), 6526)
        # block 1 is divided among three groups of cores
        groups = [(2869, 3661, lambda c: c == "A6_1" or c.startswith("A6_1A4_")),
                  (3662, 4496, lambda c: c.startswith("A6_1") and not c.startswith("A6_1A4_")
                   and c != "A6_1"),
                  (4497, 5389, lambda c: not c.startswith("A6_1"))]
        for lo, hi, member in groups:
            cores = {split_species(DEALK_AT[k].reactants[1][1])[0] for k in range(lo, hi + 1)}
            self.assertTrue(all(member(c) for c in cores), (lo, sorted(cores)))

    def test_shape_and_species(self):
        for r in DEALK_ROWS:
            self.assertEqual(r.family, "DEALK")
            self.assertEqual(len(r.reactants), 2)
            self.assertEqual(len(r.products), 2)
            self.assertEqual(r.reactants[0], (1, "H2"))
            self.assertTrue(all(c == 1 for c, _ in r.reactants + r.products))
        kinds = {1: {"lump"}, 2: {"core fragment"}, 3: {"side chain"}}
        for r in DEALK_ROWS:
            x = r.reactants[1][1]
            self.assertIn(split_species(x)[2], kinds[r.block], r.notation())
            fragments = [n for _, n in r.reactants + r.products if n.startswith("CR_")]
            self.assertEqual(len(fragments), 2 if r.block == 2 else 0, r.notation())

    def test_balance(self):
        for r in DEALK_ROWS:
            self.assertEqual(side_sum(r.reactants)[:3], side_sum(r.products)[:3], r.notation())

    def test_product_classes(self):
        residue_first = light_first = split = 0
        light = collections.Counter()
        for r in DEALK_ROWS:
            core = split_species(r.reactants[1][1])[0]
            (_, y), (_, z) = r.products
            cores = [split_species(y)[0], split_species(z)[0]]
            if core in cores:
                first_is_residue = cores[0] == core
                residue_first += first_is_residue
                light_first += not first_is_residue
                lname = z if first_is_residue else y
                self.assertTrue(is_light(lname), r.notation())
                light[split_species(lname)[0]] += 1
                self.assertNotIn(lname, ("LE_C1", "LE_C2"))
                self.assertGreaterEqual(split_species(lname)[1], 3)
            else:
                split += 1
                self.assertEqual(cores[0], "N1", r.notation())
                self.assertIn(core, ("A6_1N1Ph1", "A6_1N2Ph1"), r.notation())
        self.assertEqual((residue_first, light_first, split), (1317, 1477, 94))
        self.assertEqual(light, {"LE": 329, "NP": 2401, "SBP": 64})
        self.assertEqual(sum(r.block == 1 and split_species(r.products[0][1])[0] == "N1"
                             and split_species(r.reactants[1][1])[0] == "A6_1N1Ph1"
                             for r in DEALK_ROWS), 50)

    def test_reactants(self):
        per_reactant = collections.Counter(r.reactants[1][1] for r in DEALK_ROWS)
        self.assertEqual(len(per_reactant), 1341)
        most = max(per_reactant.values())
        self.assertEqual(most, 16)
        self.assertEqual(sorted(x for x, c in per_reactant.items() if c == most),
                         ["A6_1_C35", "A6_1_C37", "A6_1_C38", "SC_C29", "SC_C31", "SC_C32"])
        self.assertEqual(min(per_reactant.values()), 1)

    def test_cores_against_their_table(self):
        """Per core: bare carbon number, reactants, row count, names, light classes."""
        carbons = collections.defaultdict(list)
        for s in SPECIES:
            core, n, kind = split_species(s)
            if kind == "lump":
                carbons[core].append(n)
        order = []
        for core, b, reactants, count, named, lights in read_table("dealk_cores.txt"):
            order.append(core)
            self.assertEqual(min(carbons[core]), int(b), core)
            first, last = (DEALK_K[x.strip()] for x in named.split(" to "))
            run = [DEALK_AT[k] for k in range(first, last + 1)]
            self.assertEqual(len(run), int(count), core)
            self.assertEqual({split_species(r.reactants[1][1])[0] for r in run}, {core})
            got = {split_species(r.reactants[1][1])[1] for r in run}
            self.assertEqual(got, set(numbers(reactants)), core)
            counted = collections.Counter()
            for r in run:
                for _, p in r.products:
                    if is_light(p):
                        counted[split_species(p)[0]] += 1
            want_lights = {c.split()[0]: int(c.split()[1]) for c in lights.split(",")}
            self.assertEqual(counted, want_lights, core)
        self.assertEqual(len(order), 60)
        # the cores stand in the order of their table
        starts = [DEALK_K[line[4].split(" to ")[0]] for line in read_table("dealk_cores.txt")]
        self.assertEqual(starts, sorted(starts))

    def test_a6_1_listing_is_table_order(self):
        """The listing gives the A6_1 rows in table order under their names;
        block 3 repeats them, in the same order, on the side-chain fragments."""
        k = 2869
        for n, entries in dealk.a6_1_listing():
            for y, z in entries:
                row = DEALK_AT[k]
                self.assertEqual(row.reactants[1][1], f"A6_1_C{n}")
                self.assertEqual([p for _, p in row.products], [y, z])
                image = DEALK_AT[k + 6187 - 2869]
                self.assertEqual(image.reactants, ((1, "H2"), (1, f"SC_C{n - 6}")))
                self.assertEqual(image.products, tuple(
                    (1, f"SC_C{split_species(p)[1] - 6}" if p.startswith("A6_1_C") else p)
                    for p in (y, z)))
                k += 1
        self.assertEqual(k, 3209)
        block3 = [DEALK_AT[k] for k in range(6187, 6527)]
        self.assertEqual([r.reactants[1][1] for r in block3][:1], ["SC_C4"])
        self.assertEqual({r.reactants[1][1] for r in block3},
                         {f"SC_C{j}" for j in range(3, 38)})
        against = sum(collation_key(a.notation()) > collation_key(b.notation())
                      for a, b in zip(block3, block3[1:]))
        self.assertEqual(against, 90)

    def test_core_fragment_rows(self):
        """Block 2 against its listing, each row traced to its block-1 source."""
        listed = read_table("dealk_fragment_rows.txt")
        self.assertEqual(len(listed), 27)
        for k, name, text, source in listed:
            k = int(k)
            self.assertEqual(DEALK_AT[k].notation(), text)
            self.assertEqual(DEALK_NAME[k], name)
            self.assertEqual(DEALK_AT[DEALK_K[source]].notation(), text.replace("CR_", ""))
        self.assertEqual(len({r for r in DEALK_ROWS if r.block == 2}), 27)
        light_fragment = [r for r in DEALK_ROWS if r.block == 2
                          if any(n.startswith("CR_") and is_light(n[3:])
                                 for _, n in r.products)]
        self.assertEqual(light_fragment, [])

    def test_named_rows(self):
        cases = [
            (2869, "DEALK1", "H2 + A6_1_C10 -> A6_1_C7 + LE_C3"),
            (2880, "DEALK12", "H2 + A6_1_C13 -> A6_1_C9 + LE_C4"),
            (2881, "DEALK13", "H2 + A6_1_C13 -> LE_C4 + A6_1_C9"),
            (3208, "DEALK340", "H2 + A6_1_C9 -> LE_C3 + A6_1_C6"),
            (3211, "DEALK343", "H2 + A6_1A4_1_C14 -> LE_C4 + A6_1A4_1_C10"),
            (3213, "DEALK345", "H2 + A6_1A4_1_C15 -> NP_C5 + A6_1A4_1_C10"),
            (3444, "DEALK576", "H2 + A6_1A4_1N1Ph1_C41 -> NP_C23 + A6_1A4_1N1Ph1_C18"),
            (3661, "DEALK793", "H2 + A6_1A4_4_C32 -> NP_C10 + A6_1A4_4_C22"),
            (3662, "DEALK794", "H2 + A6_1BN1_C10 -> NP_C5 + A6_1BN1_C5"),
            (3721, "DEALK853", "H2 + A6_1BN1_C8 -> LE_C3 + A6_1BN1_C5"),
            (3957, "DEALK1089", "H2 + A6_1N1Ph1_C14 -> N1_C7 + A6_1_C7"),
            (3959, "DEALK1091", "H2 + A6_1N1Ph1_C19 -> A6_1N1Ph1_C14 + NP_C5"),
            (3960, "DEALK1092", "H2 + A6_1N1Ph1_C19 -> N1_C12 + A6_1_C7"),
            (3961, "DEALK1093", "H2 + A6_1N1Ph1_C19 -> N1_C7 + A6_1_C12"),
            (3962, "DEALK1094", "H2 + A6_1N1Ph1_C19 -> NP_C5 + A6_1N1Ph1_C14"),
            (4496, "DEALK1628", "H2 + A6_1SS1_C39 -> NP_C24 + A6_1SS1_C15"),
            (4497, "DEALK1629", "H2 + A6_2A4_1Ph1_C23 -> A6_2A4_1Ph1_C18 + NP_C5"),
            (4648, "DEALK1780", "H2 + A6_2Ph1_C23 -> A6_2Ph1_C14 + NP_C9"),
            (4649, "DEALK1781", "H2 + A6_2Ph1_C23 -> A6_2Ph1_C14 + SBP_C9"),
            (4830, "DEALK1962", "H2 + N1_C15 -> NP_C8 + N1_C7"),
            (4831, "DEALK1963", "H2 + N1_C15 -> NP_C9 + N1_C6"),
            (4832, "DEALK1964", "H2 + N1_C16 -> NP_C10 + N1_C6"),
            (4833, "DEALK1965", "H2 + N1_C16 -> NP_C9 + N1_C7"),
            (4883, "DEALK2015", "H2 + N1_C34 -> N1_C10 + NP_C24"),
            (4884, "DEALK2016", "H2 + N1_C34 -> N1_C18 + NP_C16"),
            (4885, "DEALK2017", "H2 + N1_C34 -> N1_C22 + NP_C12"),
            (4886, "DEALK2018", "H2 + N1_C34 -> N1_C25 + NP_C9"),
            (4887, "DEALK2019", "H2 + N1_C34 -> NP_C24 + N1_C10"),
            (4888, "DEALK2020", "H2 + N1_C34 -> NP_C27 + N1_C7"),
            (4889, "DEALK2021", "H2 + N1_C34 -> NP_C28 + N1_C6"),
            (4894, "DEALK2026", "H2 + N1_C36 -> N1_C12 + NP_C24"),
            (4897, "DEALK2029", "H2 + N1_C36 -> NP_C24 + N1_C12"),
            (4936, "DEALK2068", "H2 + N1_C44 -> NP_C38 + N1_C6"),
            (5389, "DEALK2521", "H2 + SS1_C9 -> LE_C4 + SS1_C5"),
            (6187, "DEALK2549", "H2 + SC_C4 -> SC_C1 + LE_C3"),
            (6188, "DEALK2550", "H2 + SC_C4 -> LE_C4 + SC_C0"),
            (6198, "DEALK2560", "H2 + SC_C7 -> SC_C3 + LE_C4"),
            (6199, "DEALK2561", "H2 + SC_C7 -> LE_C4 + SC_C3"),
            (6523, "DEALK2885", "H2 + SC_C37 -> SC_C0 + NP_C37"),
            (6526, "DEALK2888", "H2 + SC_C3 -> LE_C3 + SC_C0"),
        ]
        for k, name, text in cases:
            self.assertEqual((DEALK_NAME[k], DEALK_AT[k].notation()), (name, text), k)
        # first and last rows of some reactants, by carbon number as text
        spans = {"A6_1BN1_C9": (3722, 3722), "ET1_C7": (4815, 4815), "ET1_C9": (4818, 4819),
                 "N1_C9": (4937, 4937), "NN1_C7": (5274, 5274), "NN1_C9": (5277, 5278),
                 "SN1_C8": (5339, 5339), "SN1_C9": (5340, 5340), "SS1_C8": (5388, 5388)}
        for x, (lo, hi) in spans.items():
            ks = [k for k, r in DEALK_AT.items() if r.reactants[1][1] == x]
            self.assertEqual((min(ks), max(ks)), (lo, hi), x)

    def test_halving_and_middle_cuts(self):
        """Halving cuts where n - b is odd (h rounds down), and the family's
        limits on where cuts through the middle of a side chain occur."""
        halving = {
            "A6_1N2_C37": ["A6_1N2_C23 + NP_C14", "NP_C14 + A6_1N2_C23"],  # b 14
            "A6_1BN1_C27": ["NP_C13 + A6_1BN1_C14"],  # b 5
            "A6_1N1_C33": ["A6_1N1_C19 + NP_C14"],  # b 10
            "A6_1A4_1N1_C37": ["A6_1A4_1N1_C23 + NP_C14", "NP_C14 + A6_1A4_1N1_C23"],  # b 14
        }
        for x, want in halving.items():
            got = {r.notation().split(" -> ")[1] for r in DEALK_ROWS if r.reactants[1][1] == x}
            self.assertTrue(set(want) <= got, (x, sorted(got)))
        bare = {}
        for core, b, *_rest in read_table("dealk_cores.txt"):
            bare[core] = int(b)
        bare["A6_1"] = 6
        late = ("A6_1ET1", "A6_1NN1", "ET1", "N1", "N2SN1", "N3", "NN1")
        largest_light = collections.defaultdict(int)
        for r in DEALK_ROWS:
            if r.block != 1:
                continue
            core, n, _ = split_species(r.reactants[1][1])
            products = [p for _, p in r.products]
            lights = [p for p in products if is_light(p)]
            if not lights:
                continue
            (light_name,) = lights
            (residue,) = [p for p in products if p != light_name]
            group = ("A6_1A4" if core.startswith("A6_1A4_") else
                     "A6_1 others" if core.startswith("A6_1") and core != "A6_1" else core)
            largest_light[group] = max(largest_light[group], split_species(light_name)[1])
            m = split_species(residue)[1]
            if m > bare[core] + 8 and light_name.startswith("NP_"):
                self.assertGreaterEqual(n - bare[core], 23 if core in late else 22, r.notation())
        self.assertEqual(largest_light["A6_1A4"], 30)
        self.assertEqual(largest_light["A6_1 others"], 35)
        others = [k for core, k in largest_light.items()
                  if core not in ("A6_1", "A6_1A4", "A6_1 others")]
        self.assertEqual(max(others), 38)  # the largest cut of the remaining cores

    def test_reactants_with_few_rows(self):
        cases = {
            "A6_1BN1_C41": ["NP_C31 + A6_1BN1_C10"],
            "A6_1N1_C43": ["A6_1N1_C40 + LE_C3", "NP_C32 + A6_1N1_C11"],
            "A6_1N1Ph1_C43": ["A6_1N1Ph1_C29 + NP_C14", "N1_C36 + A6_1_C7",
                              "NP_C29 + A6_1N1Ph1_C14"],
            "A6_1N1Ph1SN1_C40": ["A6_1N1Ph1SN1_C36 + LE_C4", "NP_C26 + A6_1N1Ph1SN1_C14"],
            "A6_1N2Ph1_C42": ["A6_1N2Ph1_C30 + NP_C12", "N1_C31 + A6_1N1_C11",
                              "N1_C7 + A6_1N1_C35", "NP_C24 + A6_1N2Ph1_C18"],
            "A6_1N1Ph1_C14": ["N1_C7 + A6_1_C7"],
            "A6_1A4_1_C14": ["A6_1A4_1_C11 + LE_C3", "LE_C4 + A6_1A4_1_C10"],
        }
        for x, want in cases.items():
            got = [r.notation().split(" -> ")[1] for k, r in sorted(DEALK_AT.items())
                   if r.block == 1 and r.reactants[1][1] == x]
            self.assertEqual(got, want, x)
        never = ["A6_1_C6", "A6_1BN1_C5", "A6_1ET1_C9", "A6_1ET1_C10", "A6_1N1_C11",
                 "A6_1N1_C12", "A6_1N2_C15", "A6_1N2_C16", "A6_1N2_C17", "A6_1NN1_C9",
                 "A6_1N1BN1_C12", "A6_1SN1_C12", "A6_1A4_1_C41", "A6_1A4_1_C75",
                 "A6_1A4_4_C26", "NN1_C22", "NN1_C26", "N3Ph1_C39", "SC_C0", "SC_C2",
                 "CR_A6_1A4_1_C10"]
        reactants = {r.reactants[1][1] for r in DEALK_ROWS}
        for x in never:
            self.assertIn(x, SPECIES)
            self.assertNotIn(x, reactants)

    def test_duplicate_pairs(self):
        by_species = collections.defaultdict(list)
        for k, r in DEALK_AT.items():
            by_species[(r.reactants, frozenset(r.products))].append(k)
        pairs = [sorted(ks) for ks in by_species.values() if len(ks) > 1]
        self.assertTrue(all(len(p) == 2 for p in pairs))
        per_core = collections.Counter()
        for lo, hi in pairs:
            a, b = DEALK_AT[lo], DEALK_AT[hi]
            self.assertEqual(a.products[::-1], b.products)
            core = split_species(a.reactants[1][1])[0] or "SC"
            per_core[core] += 1
            # the row with the residue first has the lower index
            self.assertEqual(split_species(a.products[0][1])[0] or "SC", core, (lo, hi))
        self.assertEqual(per_core, {"A6_1": 34, "SC": 34, "A6_1A4_1N1": 4, "A6_1A4_1N1Ph1": 18,
                                    "A6_1N1": 12, "A6_1N1Ph1": 24, "A6_1N1Ph1SN1": 21,
                                    "A6_1N2": 6, "N1": 2})
        self.assertEqual(len(pairs), 155)


class Condensation(unittest.TestCase):

    def test_runs_and_shapes(self):
        blocks = collections.Counter(r.block for r in ARC_ROWS)
        self.assertEqual(blocks, {1: 435, 2: 222})
        shapes = collections.Counter()
        for r in ARC_ROWS:
            self.assertEqual(r.family, "ARConden")
            self.assertIn((2, "H2"), r.products)
            self.assertEqual(len(r.products), 2)
            self.assertNotIn("H2", [n for _, n in r.reactants])
            coefs = tuple(c for c, _ in r.reactants)
            shape = {(1, 1): "X + W", (2,): "2 X"}[coefs]
            shapes[shape, r.products[0] == (2, "H2")] += 1
        self.assertEqual(shapes, {("X + W", True): 637, ("2 X", True): 18, ("2 X", False): 2})
        self.assertEqual(sorted(k for k, r in ARC_AT.items() if r.products[1] == (2, "H2")),
                         [5391, 5966])

    def test_balance(self):
        """Carbon, sulfur, nitrogen and aromatic rings add up; naphthenic rings rise by 1."""
        for r in ARC_ROWS:
            left, right = side_sum(r.reactants), side_sum(r.products)
            self.assertEqual(left[:4], right[:4], r.notation())
            self.assertEqual(left[4] + 1, right[4], r.notation())

    def test_block1_against_listings(self):
        """Self-condensation rows at their K; each first reactant's rows at its K range."""
        for k, text in read_table("arconden_self.txt"):
            self.assertEqual(ARC_AT[int(k)].notation(), text)
        condensing = set()
        for core, carbons in read_table("arconden_species.txt"):
            condensing.update(f"{core}_C{n}" for n in numbers(carbons))
        self.assertEqual(len(condensing), 38)
        for x, _, count, ks in read_table("arconden_cross.txt"):
            ks = numbers(ks)
            self.assertEqual(len(ks), int(count))
            self.assertEqual({ARC_AT[k].reactants[0][1] for k in ks}, {x})
            self.assertEqual(sum(r.block == 1 and r.reactants == ((1, x), r.reactants[1])
                                 for r in ARC_ROWS if len(r.reactants) == 2),
                             int(count))
        for k in range(5390, 5825):
            for _, n in ARC_AT[k].reactants:
                self.assertIn(n, condensing, k)
        # within one pair the main product stands before the alternative
        both = [k for k in range(5390, 5825)
                if ARC_AT[k].reactants == ((1, "A6_1A4_1_C10"), (1, "A6_1A4_3_C18"))]
        self.assertEqual([ARC_AT[k].products[1][1] for k in both],
                         ["A6_2A4_4N1Ph2_C28", "A6_4A4_2N1Ph2_C28"])
        self.assertEqual(both[1], both[0] + 1)
        alt_only = [r for r in ARC_ROWS if r.block == 1 and
                    r.reactants == ((1, "A6_1A4_1_C11"), (1, "A6_1A4_3_C18"))]
        self.assertEqual([r.products[1][1] for r in alt_only], ["A6_4A4_2N1Ph2_C29"])
        self.assertIn("A6_2A4_4N1Ph2_C29", SPECIES)
        self.assertEqual(len({n for r in ARC_ROWS if r.block == 1 for _, n in r.products if n != "H2"}), 265)

    def test_named_rows(self):
        cases = [
            (5390, "ARConden1", "2 A6_1A4_1_C10 -> 2 H2 + A6_2A4_2N1Ph2_C20"),
            (5406, "ARConden17", "A6_1A4_1_C10 + A6_1A4_1BN1_C9 -> 2 H2 + A6_2A4_2N1Ph2BN1_C19"),
            (5702, "ARConden313", "A6_1ET1_C9 + A6_1A4_3_C18 -> 2 H2 + A6_2A4_3N1Ph2ET1_C27"),
            (5824, "ARConden435", "A6_2Ph1_C14 + A6_2A4_1Ph1HT1_C18 -> 2 H2 + A6_4A4_1N1Ph4HT1_C32"),
            (5965, "ARConden436", "2 CR_A6_1A4_1_C10 -> 2 H2 + CR_A6_2A4_2N1Ph2_C20"),
            (5966, "ARConden437", "2 CR_A6_1A4_1_C10 -> CR_A6_2A4_2N1Ph2_C20 + 2 H2"),
            (5973, "ARConden444",
             "CR_A6_1A4_1_C10 + A6_1A4_1BN1_C9 -> 2 H2 + CR_A6_2A4_2N1Ph2BN1_C19"),
            (5974, "ARConden445",
             "A6_1A4_1_C10 + CR_A6_1A4_1BN1_C9 -> 2 H2 + CR_A6_2A4_2N1Ph2BN1_C19"),
            (6120, "ARConden591",
             "A6_1ET1_C9 + CR_A6_1A4_3_C18 -> 2 H2 + CR_A6_2A4_3N1Ph2ET1_C27"),
            (6186, "ARConden657",
             "A6_2Ph1_C14 + CR_A6_2A4_1Ph1HT1_C18 -> 2 H2 + CR_A6_4A4_1N1Ph4HT1_C32"),
        ]
        for k, name, text in cases:
            self.assertEqual((ARC_NAME[k], ARC_AT[k].notation()), (name, text), k)
        # fragment first before fragment second, for one block-1 row
        first = [k for k, r in ARC_AT.items() if r.notation() ==
                 "CR_A6_1A4_1_C10 + A6_1A4_2_C14 -> 2 H2 + CR_A6_2A4_3N1Ph2_C24"]
        second = [k for k, r in ARC_AT.items() if r.notation() ==
                  "A6_1A4_1_C10 + CR_A6_1A4_2_C14 -> 2 H2 + CR_A6_2A4_3N1Ph2_C24"]
        self.assertEqual(second[0], first[0] + 1)

    def test_core_fragment_rows(self):
        block2 = [ARC_AT[k] for k in range(5965, 6187)]
        self_rows = [r for r in block2 if len(r.reactants) == 1]
        self.assertEqual([k for k in range(5965, 6187) if len(ARC_AT[k].reactants) == 1],
                         list(range(5965, 5973)))
        self.assertEqual([r.reactants[0][1] for r in self_rows],
                         ["CR_" + x for x in ("A6_1A4_1_C10", "A6_1A4_1_C10", "A6_1A4_1BN1_C9",
                                              "A6_1A4_2_C14", "A6_1A4_2BN1_C13", "A6_1ET1_C8",
                                              "A6_1NN1_C8", "A6_2A4_1Ph1_C18")])
        cross = [r for r in block2 if len(r.reactants) == 2]
        fragment_first = sum(r.reactants[0][1].startswith("CR_") for r in cross)
        self.assertEqual((len(cross), fragment_first), (214, 106))
        sources = collections.Counter()
        for r in cross:
            self.assertEqual(sum(n.startswith("CR_") for _, n in r.reactants), 1)
            sources[r.notation().replace("CR_", "")] += 1
        block1 = {r.notation() for r in ARC_ROWS if r.block == 1}
        self.assertTrue(set(sources) <= block1)
        self.assertEqual(collections.Counter(sources.values()), {2: 104, 1: 6})
        unused = {"CR_A6_1A4_1_C13", "CR_A6_1A4_1_C14", "CR_A6_1A4_2_C17"}
        self.assertTrue(unused <= set(SPECIES))
        named = {n for r in ARC_ROWS for _, n in r.reactants}
        self.assertFalse(unused & named)
        products = {n for r in ARC_ROWS if r.block == 1 for _, n in r.products if n != "H2"}
        self.assertEqual(sum("CR_" + p in SPECIES for p in products), 92)

    def test_hydrogen_exceptions(self):
        """The rows whose hydrogen does not balance stand where expected: four
        molecular rows of A6_2A4_1Ph1_C18, and the eight block-2 self rows, the
        only rows with more core fragments among the reactants than among the
        products (a core fragment holds one hydrogen less than its parent)."""
        for k, x in [(5679, "A6_1ET1_C8"), (5713, "A6_1ET1_C9"), (5738, "A6_1NN1_C8"),
                     (5772, "A6_1NN1_C9")]:
            self.assertEqual([n for _, n in ARC_AT[k].reactants], [x, "A6_2A4_1Ph1_C18"])
        surplus = [k for k, r in sorted(ARC_AT.items())
                   if sum(c for c, n in r.reactants if n.startswith("CR_"))
                   != sum(c for c, n in r.products if n.startswith("CR_"))]
        self.assertEqual(surplus, list(range(5965, 5973)))

    def test_duplicate_pairs(self):
        by_species = collections.defaultdict(list)
        for k, r in ARC_AT.items():
            by_species[(frozenset(r.reactants), frozenset(r.products))].append(k)
        pairs = sorted(sorted(ks) for ks in by_species.values() if len(ks) > 1)
        self.assertTrue(all(len(p) == 2 for p in pairs))
        product_order = [p for p in pairs if ARC_AT[p[0]].reactants == ARC_AT[p[1]].reactants]
        reactant_order = [p for p in pairs if p not in product_order]
        self.assertEqual(product_order, [[5390, 5391], [5965, 5966]])
        self.assertEqual(len(reactant_order), 20)
        self.assertEqual([p for p in reactant_order if p[0] >= 5965], [[6079, 6150], [6080, 6149]])
        listed = [("A6_1A4_1_C10", "A6_1ET1_C9"), ("A6_1A4_1_C10", "A6_1NN1_C9"),
                  ("A6_1A4_1_C12", "A6_1A4_1_C13"), ("A6_1A4_1_C12", "A6_1A4_2_C14"),
                  ("A6_1A4_1_C12", "A6_1A4_2_C15"), ("A6_1A4_1_C12", "A6_1A4_2BN1_C13"),
                  ("A6_1A4_1_C12", "A6_2A4_1Ph1_C18"), ("A6_1A4_1_C13", "A6_1A4_2_C14"),
                  ("A6_1A4_1_C13", "A6_1A4_2_C15"), ("A6_1A4_1_C13", "A6_1A4_2BN1_C13"),
                  ("A6_1A4_1_C13", "A6_2A4_1Ph1_C18"), ("A6_1A4_1BN1_C9", "A6_1ET1_C9"),
                  ("A6_1A4_1BN1_C9", "A6_1NN1_C9"), ("A6_1A4_2BN1_C13", "A6_2A4_1Ph1_C18"),
                  ("A6_1ET1_C8", "A6_1ET1_C9"), ("A6_1ET1_C8", "A6_1NN1_C9"),
                  ("A6_1ET1_C9", "A6_1NN1_C8"), ("A6_1NN1_C8", "A6_1NN1_C9")]
        got = sorted(tuple(sorted(n for _, n in ARC_AT[p[0]].reactants))
                     for p in reactant_order if p[0] < 5965)
        self.assertEqual(got, sorted(tuple(sorted(p)) for p in listed))


class Data(unittest.TestCase):
    """Faults in the data files are reported, not expanded into wrong rows."""

    def test_rows_name_only_catalogue_species(self):
        short = [s for s in SPECIES if s != "SC_C37"]
        with self.assertRaises(ValueError):
            dealk.rows(short)
        short = [s for s in SPECIES if s != "A6_4A4_1N1Ph4HT1_C32"]
        with self.assertRaises(ValueError):
            arconden.rows(short)

    def test_listed_counts_are_checked(self):
        saved = names.DATA
        with __import__("tempfile").TemporaryDirectory() as tmp:
            for name in os.listdir(saved):
                with open(os.path.join(saved, name)) as f:
                    text = f.read()
                if name == "dealk_singles.txt":
                    text = text.replace("43:40 | 23", "43:40 | 22")
                if name == "arconden_self.txt":
                    text = text.replace("2 A6_1A4_1_C11 -> 2 H2 + A6_2A4_2N1Ph2_C22",
                                        "2 A6_1A4_1_C11 -> 2 H2 + A6_2A4_2N1Ph2_C21")
                with open(os.path.join(tmp, name), "w") as f:
                    f.write(text)
            names.DATA = tmp
            try:
                with self.assertRaisesRegex(names.DataError, r"^dealk_singles\.txt:\d+: 22 entries expected"):
                    dealk.rows(SPECIES)
                with self.assertRaisesRegex(names.DataError, r"^arconden_self\.txt:\d+: product should be"):
                    arconden.rows(SPECIES)
            finally:
                names.DATA = saved


if __name__ == "__main__":
    unittest.main()
