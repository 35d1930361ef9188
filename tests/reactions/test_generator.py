"""Unit cases of the network generator: name grammar, row checks, the order
of rows within a run, and the run layout."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "reactions"))

import generate  # noqa: E402
import names  # noqa: E402
from rows import Row, load_species  # noqa: E402


def row(family, block, text):
    """A Row from its written form, "3 H2 + X -> Y"."""
    return Row.parse(family, block, text)


SPECIES = load_species()
CATALOGUE = names.Catalogue(SPECIES)
FAMILIES = generate.load_families()
ROWS = generate.collect(SPECIES)


class NameGrammar(unittest.TestCase):
    def test_increments_and_edits(self):
        cases = [
            (names.increments, ("A6_2N1Ph1NN1",), [("A6_", 2), ("N", 1), ("Ph", 1), ("NN", 1)]),
            (names.increments, ("A6_1A4_1N1BN1",), [("A6_", 1), ("A4_", 1), ("N", 1), ("BN", 1)]),
            (names.increments, ("SBP",), None),
            (names.with_count, ("A6_2A4_1Ph1ET1", "N", 1), "A6_2A4_1N1Ph1ET1"),
            (names.with_count, ("A6_1", "A6_", -1), ""),
            (names.with_count, ("A6_1N2", "N", -1), "A6_1N1"),
            (names.with_count, ("A6_1N1Ph1", "N", -1), "A6_1Ph1"),
            (names.without, ("A6_1N1Ph1SN1", "SN"), "A6_1N1Ph1"),
            (names.without, ("SS1", "SS"), ""),
            (names.numbers, ("18, 23-25",), [18, 23, 24, 25]),
            (names.numbers, ("17..19, 21",), [17, 18, 19, 21]),
            (names.numbers, ("13 to 15",), [13, 14, 15]),
            (names.numbers, ("",), []),
            (names.elements, ("CR_A6_2Ph1HT1_C14",), (14, 1, 0)),
            (names.elements, ("A6_1A4_1N1Ph1SN1_C18",), (18, 0, 1)),
            (names.elements, ("HS_C9",), (9, 1, 0)),
            (names.elements, ("SC_C3",), (3, 0, 0)),
            (names.elements, ("NH3",), (0, 0, 1)),
            (names.rings, ("A6_2A4_1Ph1HT1_C18",), (4, 0)),
            (names.rings, ("CR_A6_1A4_1N1Ph1SN1_C18",), (2, 2)),
            (names.rings, ("A6_3A4_1N1Ph3NN1_C26",), (5, 1)),
            (names.rings, ("SBP_C9",), (0, 0)),
            (names.rings, ("SC_C3",), (0, 0)),
        ]
        for fn, args, expected in cases:
            with self.subTest(fn=fn.__name__, args=args):
                self.assertEqual(fn(*args), expected)

    def test_bad_input_is_refused(self):
        for fn, args in [(names.increments, ("A6_1X1",)), (names.increments, ("A6_1N1A6_1",)),
                         (names.without, ("A6_1", "SN")), (names.with_count, ("A6_1", "N", -1)),
                         (names.numbers, ("9-5",)), (names.numbers, ("5, 5",)), (names.numbers, ("5-7, 6",)),
                         (names.numbers, ("5 - x",))]:
            with self.subTest(fn=fn.__name__, args=args):
                self.assertRaises(names.DataError, fn, *args)


class RowChecks(unittest.TestCase):
    def test_sound_rows_pass(self):
        for r in [row("HDN", 1, "2 H2 + SN1_C10 -> NP_C10 + NH3"),
                  row("PCR", 1, "H2 + SBP_C10 -> 2 NP_C5"),
                  row("ISOM", 1, "NP_C5 -> SBP_C5"),
                  row("ILCR", 2, "H2 + CR_A6_2A4_4_C33 -> A6_1A4_1_C11 + CR_A6_1A4_3_C22"),
                  row("DEALK", 3, "H2 + SC_C4 -> SC_C1 + LE_C3")]:
            with self.subTest(row=r.notation()):
                generate.validate(r, CATALOGUE, FAMILIES)

    def test_faulty_rows_are_refused(self):
        cases = [
            ("carbon does not balance", row("PCR", 1, "H2 + SBP_C10 -> NP_C5 + NP_C6")),
            ("sulfur does not balance", row("HDSSS", 1, "2 H2 + SS1_C9 -> SBP_C9")),
            ("nitrogen does not balance", row("HDN", 1, "2 H2 + SN1_C10 -> NP_C10")),
            ("species on both sides", row("ROP", 1, "H2 + A6_1N1_C10 -> A6_1N1_C10")),
            ("species twice on a side", row("PCR", 1, "H2 + SBP_C10 -> NP_C5 + NP_C5")),
            ("unknown species", row("ROP", 1, "H2 + A6_1N1_C99 -> A6_1_C99")),
            ("unknown family", row("XYZ", 1, "H2 + SBP_C10 -> 2 NP_C5")),
            ("fragments in block 1", row("ROP", 1, "H2 + CR_A6_1N1_C10 -> CR_A6_1_C10")),
            ("one fragment in block 2", row("ROP", 2, "H2 + CR_A6_1N1_C10 -> A6_1_C10")),
            ("lumps only in block 2", row("ROP", 2, "H2 + A6_1N1_C10 -> A6_1_C10")),
            ("three products", row("PCR", 1, "H2 + SBP_C10 -> NP_C5 + LE_C3 + LE_C2")),
        ]
        for what, r in cases:
            with self.subTest(what):
                self.assertRaises(names.DataError, generate.validate, r, CATALOGUE, FAMILIES)


class RunOrder(unittest.TestCase):
    def ordered(self, block, family, texts):
        runs = generate.order_run(block, family, [row(family, block, t) for t in texts])
        return [r.notation() for r in runs]

    def test_block1_follows_the_collation(self):
        expected = [
            "H2 + A6_1N1_C10 -> A6_1_C10",
            "H2 + A6_1N1_C43 -> A6_1_C43",
            "H2 + A6_1N1_C9 -> A6_1_C9",
            "H2 + A6_1N1BN1_C13 -> A6_1BN1_C13",
        ]
        self.assertEqual(self.ordered(1, "ROP", list(reversed(expected))), expected)

    def test_product_text_orders_rows_of_one_reactant(self):
        expected = ["H2 + SBP_C9 -> NP_C5 + LE_C4", "H2 + SBP_C9 -> NP_C6 + LE_C3"]
        self.assertEqual(self.ordered(1, "PCR", expected[::-1]), expected)
        expected = ["2 H2 + SN1_C10 -> NH3 + SBP_C10", "2 H2 + SN1_C10 -> NP_C10 + NH3"]
        self.assertEqual(self.ordered(1, "HDN", expected[::-1]), expected)

    def test_named_row_stands_last_in_its_run(self):
        texts = ["4 H2 + ET1_C4 -> H2S + LE_C4", "4 H2 + ET1_C40 -> H2S + SBP_C40",
                 "4 H2 + ET1_C39 -> H2S + SBP_C39", "4 H2 + ET1_C9 -> H2S + SBP_C9"]
        self.assertEqual(self.ordered(1, "HDSTH8H", texts),
                         ["4 H2 + ET1_C39 -> H2S + SBP_C39", "4 H2 + ET1_C40 -> H2S + SBP_C40",
                          "4 H2 + ET1_C9 -> H2S + SBP_C9", "4 H2 + ET1_C4 -> H2S + LE_C4"])
        # Only there: the same row in block 2 keeps its key's place.
        texts = ["4 H2 + CR_ET1_C5 -> H2S + CR_SBP_C5", "4 H2 + CR_ET1_C4 -> H2S + CR_LE_C4"]
        self.assertEqual(self.ordered(2, "HDSTH8H", texts)[0], texts[1])

    def test_block2_sorts_without_the_fragment_prefix(self):
        # With the prefix the rows of C13 would follow those of C9's "CR_".
        expected = ["2 H2 + CR_A6_1A4_1BN1_C13 -> CR_A6_1SN1_C13", "2 H2 + CR_A6_1A4_1BN1_C9 -> CR_A6_1SN1_C9",
                    "2 H2 + CR_A6_1A4_1N1BN1_C13 -> CR_A6_1N1SN1_C13"]
        self.assertEqual(self.ordered(2, "Sat4HNit", expected[::-1]), expected)

    def test_block2_ties_break_by_fragment_positions(self):
        cases = [
            ("ARConden", ["A6_1A4_1_C10 + CR_A6_1A4_2_C14 -> 2 H2 + CR_A6_2A4_3N1Ph2_C24",
                          "CR_A6_1A4_1_C10 + A6_1A4_2_C14 -> 2 H2 + CR_A6_2A4_3N1Ph2_C24"]),
            ("DEALK", ["H2 + CR_A6_1N1Ph1_C14 -> N1_C7 + CR_A6_1_C7",
                       "H2 + CR_A6_1N1Ph1_C14 -> CR_N1_C7 + A6_1_C7"]),
        ]
        for family, texts in cases:
            with self.subTest(family):
                self.assertEqual(self.ordered(2, family, texts), texts[::-1])

    def test_block3_keeps_the_given_order(self):
        texts = ["H2 + SC_C4 -> SC_C1 + LE_C3", "H2 + SC_C4 -> LE_C4 + SC_C0"]
        self.assertEqual(self.ordered(3, "DEALK", texts), texts)

    def test_rows_without_an_order_are_refused(self):
        same = ["H2 + SBP_C10 -> 2 NP_C5", "H2 + SBP_C10 -> 2 NP_C5"]
        self.assertRaises(names.DataError, self.ordered, 1, "PCR", same)


class Layout(unittest.TestCase):
    def test_runs_stand_in_descending_family_order(self):
        self.assertEqual(generate.run_order(FAMILIES), [
            "Sat6HTh", "Sat6HNit", "Sat6H", "Sat4HTh", "Sat4HNit", "Sat4H", "Sat2HS", "Sat2HNit", "ROP",
            "PCR", "ISOM", "ILCR", "HSHDS", "HPRYL", "HDSTH8H", "HDSTH6H", "HDSTH", "HDSSS", "HDN", "DEALK",
            "ARConden"])

    def test_the_whole_network_is_laid_out_and_written(self):
        runs = generate.layout(ROWS, SPECIES, FAMILIES)
        self.assertEqual(len(runs), 36)
        self.assertEqual(sum(len(r) for _, _, r in runs), 6527)
        text = generate.emit(runs, SPECIES, FAMILIES)
        self.assertIn("const int reactionRowCount = 6527;", text)
        self.assertIn("    // block 1, PCR: K 1425-1586, 162 rows\n", text)
        self.assertIn("{9, 2, 1, {{1, 0}, {1, 41}}, {{2, 8}}},  // 1502 PCR78: H2 + SBP_C10 -> 2 NP_C5", text)
        self.assertIn("    // block 2, HDSTH8H: K 5912, 1 row\n", text)

    def test_a_run_with_a_row_too_few_or_too_many_is_refused(self):
        pcr = [i for i, r in enumerate(ROWS) if r.family == "PCR"]
        short = ROWS[:pcr[0]] + ROWS[pcr[0] + 1:]
        extra = ROWS + [row("PCR", 1, "H2 + SBP_C10 -> NP_C6 + LE_C4")]
        for rows in (short, extra):
            with self.subTest(rows=len(rows)):
                self.assertRaisesRegex(names.DataError, "PCR block 1", generate.layout, rows, SPECIES, FAMILIES)


if __name__ == "__main__":
    unittest.main()
