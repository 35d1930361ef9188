#!/usr/bin/env python3
"""Transcribe the species and core name lists from the catalogue document.

Run by hand, once, when the catalogue document changes:

    tools/extract_names.py CATALOGUE.md model/data

The document lists names in paragraphs that begin with an index range
("0-99: H2, H2S, ..."), under the headings of the species catalogue and the
core catalogue.  This script writes one name per line, in index order, to
species.txt and cores.txt, and checks that every paragraph's range matches
the number of names it holds.
"""
import argparse
import re
import sys

SECTIONS = {
    "species.txt": ("Species catalogue", 2931),
    "cores.txt": ("Core catalogue", 181),
}
RANGE = re.compile(r"^(\d+)(?:-(\d+))?: (.*)$")


def section_lines(text, title):
    out, inside = [], False
    for line in text.splitlines():
        if line.startswith("# "):
            inside = line.rstrip().endswith(title)
            continue
        if inside:
            out.append(line)
    return out


def names_of(lines, expected):
    names = []
    for line in lines:
        m = RANGE.match(line)
        if not m:
            continue
        first = int(m.group(1))
        last = int(m.group(2) or m.group(1))
        body = m.group(3).rstrip().rstrip(".")
        chunk = [n.strip() for n in body.split(",")]
        if first != len(names) or last - first + 1 != len(chunk):
            sys.exit(f"paragraph {first}-{last}: holds {len(chunk)} names")
        if any(not re.fullmatch(r"[A-Za-z0-9_]+", n) for n in chunk):
            sys.exit(f"paragraph {first}-{last}: a name has other characters")
        names.extend(chunk)
    if len(names) != expected or len(set(names)) != expected:
        sys.exit(f"expected {expected} distinct names, found {len(names)}")
    return names


def attribute_names(lines):
    names = []
    for line in lines:
        m = re.match(r'^\| (\d+) \| "([A-Za-z0-9_]+)" \|', line)
        if m:
            if int(m.group(1)) != len(names):
                sys.exit(f"attribute column {m.group(1)} out of order")
            names.append(m.group(2))
    if len(names) != 44:
        sys.exit(f"expected 44 attributes, found {len(names)}")
    return names


def write(path, names):
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(names) + "\n")
    print(f"{path}: {len(names)} names")


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("catalogue", metavar="CATALOGUE.md", help="the catalogue document")
    parser.add_argument("outdir", metavar="OUTDIR", help="folder of the name lists (model/data)")
    args = parser.parse_args()
    with open(args.catalogue, encoding="utf-8") as f:
        text = f.read()
    for fname, (title, expected) in SECTIONS.items():
        write(f"{args.outdir}/{fname}",
              names_of(section_lines(text, title), expected))
    write(f"{args.outdir}/attributes.txt",
          attribute_names(section_lines(text, "Species property table")))


if __name__ == "__main__":
    main()
