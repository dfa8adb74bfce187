#!/usr/bin/env python3
"""Writes the small SnapGene file the tests read, from the published packet layout.

A SnapGene file is a run of packets: one type byte, a 4-byte big-endian length, the payload.
  0x09 cookie: "SnapGene", then three big-endian 16-bit numbers (sequence type 1 = DNA,
       export version, import version)
  0x00 DNA: a flags byte (bit 0: circular), then the bases as ASCII
  0x0A features: XML <Features><Feature ...><Segment range="a-b"/><Q name=..><V .../></Q>
  0x05 primers: XML <Primers><Primer ...><BindingSite location="a-b" boundStrand=".."/>
  0x06 notes: XML <Notes><Description>...</Description></Notes>
Ranges are 1-based and inclusive; a segment whose start is past its end crosses the origin.

Usage: make_snapgene.py OUT.dna
"""
import struct
import sys


def packet(kind, payload):
    return struct.pack(">BI", kind, len(payload)) + payload


# 120 bases, circular.
SEQ = ("ATGACCATGATTACGCCAAGCTTGCATGCCTGCAGGTCGACTCTAGAGGATCCCCGGGTACCGAGCTCGAATTC"
       "ACTGGCCGTCGTTTTACAACGTCGTGACTGGGAAAACCCTGGCGTT")
assert len(SEQ) == 120

FEATURES = """<?xml version="1.0"?><Features nextValidID="4">\
<Feature recentID="0" name="lacZ&apos; fragment" directionality="1" type="CDS" \
translationMW="1" readingFrame="1" allowSegmentOverlaps="0" consecutiveTranslationNumbering="1">\
<Segment range="1-30" color="#993366" type="standard" translated="1"/>\
<Segment range="41-60" color="#993366" type="standard" translated="1"/>\
<Q name="codon_start"><V int="1"/></Q>\
<Q name="note"><V text="a &quot;split&quot; fragment &amp; more"/></Q>\
<Q name="product"><V text="beta-galactosidase"/></Q></Feature>\
<Feature recentID="1" name="MCS" directionality="2" type="misc_feature">\
<Segment range="21-57" color="#ffff00" type="standard"/></Feature>\
<Feature recentID="2" name="ori crossing" type="rep_origin">\
<Segment range="111-10" color="#ffff00" type="standard"/></Feature>\
</Features>"""

PRIMERS = """<?xml version="1.0"?><Primers nextValidID="1">\
<Primer recentID="0" name="M13 rev" sequence="CAGGAAACAGCTATGAC" description="a primer">\
<BindingSite location="61-77" boundStrand="1" annealedBases="CAGGAAACAGCTATGAC" meltingTemperature="52"/>\
</Primer></Primers>"""

NOTES = """<?xml version="1.0"?><Notes><Type>Synthetic</Type>\
<Description>A small test plasmid</Description></Notes>"""

data = (packet(0x09, b"SnapGene" + struct.pack(">HHH", 1, 15, 19))
        + packet(0x00, bytes([0x01]) + SEQ.encode())
        + packet(0x0A, FEATURES.encode())
        + packet(0x05, PRIMERS.encode())
        + packet(0x06, NOTES.encode()))
with open(sys.argv[1], "wb") as f:
    f.write(data)
