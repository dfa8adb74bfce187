#!/usr/bin/env python3
"""Writes Helixor's restriction enzyme table from REBASE's data.

Usage:
  scripts/make-enzymes.py [--withrefm FILE] [-o OUTPUT]

Without --withrefm it reads the REBASE enzyme table that Debian's python3-biopython ships
(Bio/Restriction/Restriction_Dictionary.py, found through the installed package); with it, a
REBASE `withrefm` file (format 31 of REBASE's downloads) when a newer release is at hand.
The output (default resources/enzymes/rebase-enzymes.tsv) is our own tab-separated format:

  name  site  top1  bottom1  top2  bottom2  suppliers

site is the recognition site in IUPAC codes, upper case, read 5'->3' on the top strand. A cut
is a pair of positions, each the number of bases of the top strand before the cut, counted from
the site's first base: the cut in the top strand and the one in the bottom strand (EcoRI,
G^AATTC: 1 and 5; BsaI, GGTCTC(1/5): 7 and 11; BaeI's first pair, (10/15)ACNNNNGTAYC: -10 and
-15). top2/bottom2 are the second pair of an enzyme that cuts on both sides of its site; the
fields are empty where REBASE gives no cut. suppliers are REBASE's letters of the companies
that sell the enzyme, empty when nobody does.

The file is read by the program's enzyme table parser: lines starting with '#' are comments.
"""

import argparse
import ast
import os
import re
import sys

IUPAC = set("ACGTRYSWKMBDHVN")
CITATION = ("Roberts, R.J., Vincze, T., Posfai, J., Macelis, D. REBASE - a database for DNA "
            "restriction and modification: enzymes, genes and genomes. Nucleic Acids Res. 43: "
            "D298-D299 (2015). http://rebase.neb.com")


def fail(message):
    sys.stderr.write("make-enzymes: " + message + "\n")
    sys.exit(1)


def from_biopython():
    """Reads the dictionary file as Python literals (it is never imported or run)."""
    try:
        import Bio  # only to find where the package lives
    except ImportError:
        fail("Biopython is not installed (Debian: apt-get install python3-biopython); "
             "or give a REBASE withrefm file with --withrefm")
    path = os.path.join(os.path.dirname(Bio.__file__), "Restriction",
                        "Restriction_Dictionary.py")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    release = re.search(r"REBASE emboss files version (\d+)(?: \((\d{4})\))?", text)
    if not release:
        fail(path + ": no REBASE release named in the file")
    tree = ast.parse(text)
    entries = {}
    suppliers = {}
    for node in tree.body:
        if not isinstance(node, ast.Assign) or len(node.targets) != 1:
            continue
        target = node.targets[0]
        if (isinstance(target, ast.Subscript) and isinstance(target.value, ast.Name)):
            key = ast.literal_eval(target.slice)
            value = ast.literal_eval(node.value)
            if target.value.id == "rest_dict":
                entries[key] = value
            elif target.value.id == "suppliers":
                suppliers[key] = value[0]
    enzymes = []
    for key, e in entries.items():
        # Biopython spells REBASE's '-' in a name as '_' (CviKI-1).
        name = key.replace("_", "-")
        site = e["site"]
        size = len(site)
        cuts = []
        if e["fst5"] is not None:
            # fst5 counts from the site's first base, fst3 from its last.
            cuts.append((e["fst5"], size + e["fst3"]))
            if e["scd5"] is not None:
                cuts.append((e["scd5"], size + e["scd3"]))
        enzymes.append((name, site, cuts, "".join(e["suppl"])))
    source = "Biopython's Bio/Restriction/Restriction_Dictionary.py (REBASE's emboss files)"
    year = release.group(2) or ""
    return enzymes, suppliers, release.group(1), year, source


def parse_marked_site(text):
    """A site as REBASE writes it (G^AATTC, GGTCTC(1/5), (10/15)ACNNNNGTAYC(12/7)) as the
    plain site and its cut pairs; None when the site is not one we can search."""
    m = re.fullmatch(r"(?:\((-?\d+)/(-?\d+)\))?([A-Z^]+)(?:\((-?\d+)/(-?\d+)\))?", text)
    if not m:
        return None
    marked = m.group(3)
    site = marked.replace("^", "")
    if not site or set(site) - IUPAC or marked.count("^") > 1:
        return None
    n = len(site)
    cuts = []
    if m.group(1) is not None:
        cuts.append((-int(m.group(1)), -int(m.group(2))))
    if "^" in marked:
        p = marked.index("^")
        cuts.append((p, n - p))
    if m.group(4) is not None:
        cuts.append((n + int(m.group(4)), n + int(m.group(5))))
    return site, cuts


def from_withrefm(path):
    with open(path, encoding="latin-1") as f:
        text = f.read()
    release = re.search(r"REBASE version (\d+)", text)
    if not release:
        fail(path + ": not a REBASE withrefm file (no 'REBASE version' line)")
    records = []
    current = None
    for line in text.splitlines():
        m = re.match(r"<(\d+)>(.*)", line)
        if not m:
            continue
        tag, value = int(m.group(1)), m.group(2).strip()
        if tag == 1:
            current = {}
            records.append(current)
        if current is not None:
            current[tag] = value
    # The eight-field layout (name, prototype, site, methylation, organism, source, commercial
    # sources, references) holds the sellers in <7>; the six-field one in <5>.
    seller_tag = 7 if any(8 in r for r in records) else 5
    enzymes = []
    skipped = 0
    for r in records:
        name = r.get(1, "")
        parsed = parse_marked_site(r.get(3, "").upper())
        if not name or parsed is None:
            skipped += 1
            continue
        site, cuts = parsed
        enzymes.append((name, site, cuts, r.get(seller_tag, "")))
    if skipped:
        sys.stderr.write("make-enzymes: %d records without a site we can search were left out\n"
                         % skipped)
    suppliers = {}
    for m in re.finditer(r"^\s*([A-Z]) = (.+)$", text, re.M):
        suppliers[m.group(1)] = m.group(2).strip()
    return enzymes, suppliers, release.group(1), "", "REBASE's withrefm file " + os.path.basename(path)


def main():
    parser = argparse.ArgumentParser(description="Write Helixor's restriction enzyme table.")
    parser.add_argument("--withrefm", help="a REBASE withrefm file to read instead of Biopython's")
    parser.add_argument("-o", "--output", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "enzymes",
        "rebase-enzymes.tsv"))
    args = parser.parse_args()
    if args.withrefm:
        enzymes, suppliers, release, year, source = from_withrefm(args.withrefm)
    else:
        enzymes, suppliers, release, year, source = from_biopython()

    rows = []
    for name, site, cuts, sellers in sorted(enzymes, key=lambda e: e[0].lower()):
        if set(site) - IUPAC:
            sys.stderr.write("make-enzymes: %s left out: its site %s is not one IUPAC site\n"
                             % (name, site))
            continue
        fields = [name, site]
        for i in range(2):
            if i < len(cuts):
                fields += [str(cuts[i][0]), str(cuts[i][1])]
            else:
                fields += ["", ""]
        fields.append("".join(sorted(set(sellers))))
        rows.append("\t".join(fields))

    sold = sum(1 for r in rows if r.split("\t")[6])
    header = [
        "# Restriction enzymes of REBASE, The Restriction Enzyme Database (New England Biolabs),",
        "# release %s%s, read from %s by scripts/make-enzymes.py." % (
            release, " (" + year + ")" if year else "", source),
        "# REBASE's data may be shipped free of charge with this citation:",
        "# " + CITATION,
        "# %d enzymes, %d of them sold by at least one supplier." % (len(rows), sold),
        "# Columns: name, site (IUPAC, 5'->3'), top1, bottom1, top2, bottom2, suppliers.",
        "# A cut position is the number of top-strand bases before the cut, counted from the",
        "# site's first base; top2/bottom2 are the second cut of an enzyme that cuts twice.",
    ]
    for letter in sorted(suppliers):
        header.append("# supplier %s: %s" % (letter, suppliers[letter]))
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(header + rows) + "\n")
    sys.stderr.write("make-enzymes: wrote %d enzymes (%d sold) to %s\n"
                     % (len(rows), sold, args.output))


if __name__ == "__main__":
    main()
