#!/usr/bin/env python3
"""Cuts one FASTA or FASTQ file into shards of a fixed number of records.

Usage: split.py INPUT OUTDIR RECORDS_PER_SHARD

Writes OUTDIR/000000.seq, OUTDIR/000001.seq, ... in input order. The bytes of each record are
copied as they are (headers, line breaks, qualities), so that the shards joined again are the
input. Gzip input (also concatenated members) is read as it is. Plain sequence text without a
header is one record, so it makes one shard.
"""

import gzip
import io
import os
import sys

REFUSED = [
    (b"BZh", "bzip2", "bunzip2 -k"),
    (b"\xfd7zXZ\x00", "xz", "unxz -k"),
    (b"\x28\xb5\x2f\xfd", "zstd", "unzstd"),
]


class ShardWriter:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        self.file = None

    def next(self):
        self.close()
        path = os.path.join(self.folder, f"{self.count:06d}.seq")
        self.count += 1
        # latin-1 maps each byte to one character and back, and newline="" keeps every line
        # break as it was: what is read is written byte for byte.
        self.file = open(path, "w", encoding="latin-1", newline="")

    def write(self, line):
        if self.file is None:
            self.next()
        self.file.write(line)

    def close(self):
        if self.file is not None:
            self.file.close()
            self.file = None


def open_input(path):
    raw = open(path, "rb")
    magic = raw.peek(6)[:6] if hasattr(raw, "peek") else b""
    for prefix, name, how in REFUSED:
        if magic.startswith(prefix):
            raise SystemExit(f"split: {path} is {name}-compressed; decompress it first ({how} {path})")
    if magic.startswith(b"\x1f\x8b"):
        raw = gzip.GzipFile(fileobj=raw)
    # newline="" reads LF, CR LF and lone CR as line ends and hands them back unchanged.
    return io.TextIOWrapper(raw, encoding="latin-1", newline="")


def split(lines, writer, per_shard):
    fastq = None  # decided by the first line that is not blank
    records = 0  # records in the shard being written
    # A FASTQ record is its title, sequence lines up to the '+' line, then quality lines until
    # they hold as many letters as the sequence, so a wrapped quality line that starts with
    # '@' or '+' is still quality, as the tool reads it.
    fastq_part = "title"  # title, sequence or quality
    sequence_letters = 0
    quality_letters = 0
    for line in lines:
        blank = line.strip() == ""
        if fastq is None and not blank:
            fastq = line.startswith("@")
            if not fastq and not line.startswith(">"):
                # Plain sequence text: one record, one shard.
                writer.write(line)
                for rest in lines:
                    writer.write(rest)
                return
        starts_record = False
        if fastq:
            if fastq_part == "title":
                if not blank:
                    starts_record = True
                    fastq_part = "sequence"
                    sequence_letters = 0
            elif fastq_part == "sequence":
                if line.startswith("+"):
                    fastq_part = "quality" if sequence_letters > 0 else "title"
                    quality_letters = 0
                else:
                    sequence_letters += len(line.rstrip())
            else:
                quality_letters += len(line.rstrip())
                if quality_letters >= sequence_letters:
                    fastq_part = "title"
        elif fastq is not None:
            starts_record = line.startswith(">")
        if starts_record:
            if records == per_shard:
                writer.next()
                records = 0
            records += 1
        writer.write(line)


def main(argv):
    if len(argv) != 4:
        raise SystemExit("usage: split.py INPUT OUTDIR RECORDS_PER_SHARD")
    path, folder, count = argv[1], argv[2], argv[3]
    if not count.isdigit() or int(count) < 1:
        raise SystemExit(f"split: records per shard must be a whole number from 1 on, not '{count}'")
    os.makedirs(folder, exist_ok=True)
    writer = ShardWriter(folder)
    try:
        with open_input(path) as lines:
            split(lines, writer, int(count))
    except OSError as error:
        raise SystemExit(f"split: cannot read {path}: {error.strerror or error}")
    except (EOFError, gzip.BadGzipFile) as error:
        raise SystemExit(f"split: {path} is not a complete gzip file: {error}")
    finally:
        writer.close()


if __name__ == "__main__":
    main(sys.argv)
