#!/usr/bin/env python3
"""Writes a bacterial-like genome as GenBank: LENGTH bases (default 5,000,000) on a circular
chromosome, FEATURES features (default 10,000: a gene and a CDS for each of half as many open
reading frames, on both strands, some with GTG or TTG starts, a few joined, a few across the
origin), each CDS with /locus_tag, /codon_start, /transl_table=11, /product, /protein_id and
/translation. Deterministic for a given seed; plain Python, no other module.

    python3 bench/cli/make_genbank.py OUT.gbk [LENGTH] [FEATURES] [SEED]
"""
import random
import sys

BASES = "TCAG"
CODE11 = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"
STOPS = ("TAA", "TAG", "TGA")
COMPLEMENT = str.maketrans("ACGT", "TGCA")


def translate(dna):
    out = []
    for i in range(0, len(dna) - 2, 3):
        c = dna[i:i + 3]
        out.append(CODE11[16 * BASES.index(c[0]) + 4 * BASES.index(c[1]) + BASES.index(c[2])])
    return "".join(out)


def revcomp(s):
    return s.translate(COMPLEMENT)[::-1]


def wrap_qualifier(name, value, quoted=True, no_blanks=False):
    text = f'/{name}="{value}"' if quoted else f"/{name}={value}"
    lines = []
    width = 58
    while len(text) > width:
        cut = width if no_blanks else (text.rfind(" ", 0, width + 1) if " " in text[:width + 1] else width)
        if cut <= 0:
            cut = width
        lines.append(text[:cut])
        text = text[cut:].lstrip(" ") if not no_blanks else text[cut:]
    lines.append(text)
    return "".join(" " * 21 + line + "\n" for line in lines)


def main():
    out = sys.argv[1]
    length = int(sys.argv[2]) if len(sys.argv) > 2 else 5_000_000
    nfeatures = int(sys.argv[3]) if len(sys.argv) > 3 else 10_000
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 5)
    orfs = nfeatures // 2
    sense = [a + b + c for a in "ACGT" for b in "ACGT" for c in "ACGT" if a + b + c not in STOPS]
    seq = [rng.choice("ACGT") for _ in range(length)]
    slot = length // orfs
    records = []  # (location text, translation, strand)
    for k in range(orfs):
        codons = rng.randint(max(60, slot // 3 - 120), max(61, slot // 3 - 40))
        start = k * slot + rng.randint(0, max(0, slot - 3 * codons - 1))
        first = rng.choices(["ATG", "GTG", "TTG"], weights=[90, 8, 2])[0]
        body = [rng.choice(sense) for _ in range(codons - 2)]
        orf = first + "".join(body) + rng.choice(STOPS)
        minus = rng.random() < 0.5
        joined = k % 97 == 13  # a programmed frameshift now and then: one base read twice
        if k == 0:
            start = max(start, 300)
        if k == orfs - 1:
            # The last one crosses the origin of the circular chromosome by 90 bases.
            start = length - 3 * codons + 90
        placed = revcomp(orf) if minus else orf
        n = len(placed)
        for i in range(n):
            seq[(start + i) % length] = placed[i]
        s, e = start + 1, start + n
        if e > length:
            parts = [(s, length), (1, e - length)]
            if minus:
                loc = "complement(join(%d..%d,%d..%d))" % (s, length, 1, e - length)
            else:
                loc = "join(%d..%d,%d..%d)" % (s, length, 1, e - length)
            protein = translate(orf)
        elif joined and not minus:
            cut = s + 3 * (codons // 2) - 1
            loc = "join(%d..%d,%d..%d)" % (s, cut, cut, e)
            dna = "".join(seq[s - 1:cut]) + "".join(seq[cut - 1:e])
            protein = translate(dna)
        else:
            loc = "complement(%d..%d)" % (s, e) if minus else "%d..%d" % (s, e)
            protein = translate(orf)
        protein = "M" + protein[1:]
        if protein.endswith("*"):
            protein = protein[:-1]
        records.append((loc, protein, k))
    text = "".join(seq)
    with open(out, "w") as f:
        f.write("LOCUS       HXB_000001          %9d bp    DNA     circular BCT 17-DEC-2026\n" % length)
        f.write("DEFINITION  Helixor benchmark bacterium chromosome, complete genome.\n")
        f.write("ACCESSION   HXB_000001\nVERSION     HXB_000001.1\nKEYWORDS    RefSeq.\n")
        f.write("SOURCE      Helixor benchmark bacterium\n  ORGANISM  Helixor benchmark bacterium\n")
        f.write("            Bacteria; Pseudomonadota; Gammaproteobacteria.\n")
        f.write("FEATURES             Location/Qualifiers\n")
        f.write("     source          1..%d\n" % length)
        f.write(wrap_qualifier("organism", "Helixor benchmark bacterium"))
        f.write(wrap_qualifier("mol_type", "genomic DNA"))
        for loc, protein, k in records:
            tag = "HXB_%05d" % (k + 1)
            f.write("     gene            %s\n" % loc)
            f.write(wrap_qualifier("locus_tag", tag))
            f.write("     CDS             %s\n" % loc)
            f.write(wrap_qualifier("locus_tag", tag))
            f.write(wrap_qualifier("codon_start", "1", quoted=False))
            f.write(wrap_qualifier("transl_table", "11", quoted=False))
            f.write(wrap_qualifier("product", "hypothetical protein number %d of the benchmark genome" % (k + 1)))
            f.write(wrap_qualifier("protein_id", "HXP_%06d.1" % (k + 1)))
            f.write(wrap_qualifier("translation", protein, no_blanks=True))
        f.write("ORIGIN\n")
        for i in range(0, length, 60):
            chunk = text[i:i + 60].lower()
            f.write("%9d %s\n" % (i + 1, " ".join(chunk[j:j + 10] for j in range(0, len(chunk), 10))))
        f.write("//\n")


if __name__ == "__main__":
    main()
