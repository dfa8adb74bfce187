#!/usr/bin/env python3
"""Writes the small seed corpora under fuzz/corpus/<target>/ (run once; the files are committed)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def u16(text):
    return text.encode('utf-16-le', 'surrogatepass')


def write(target, name, data):
    folder = os.path.join(here, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


texts = {
    'fasta': '>seq1\r\nACGTTGCA',
    'header_only': '>only a header\r\n',
    'no_lf': '>ACGT',
    'lone_cr': '>s\rACGT\nTT',
    'mixed': '  1 acgt NNRY-*\r\n61 ugca',
    'surrogates': 'A\ud83d\ude00B\udc00\ud800C\r\n\u00df\u0130',
    'nul': 'AC\x00GT\r\n\x00',
    'orf': 'ATGGCCATTGTA',
}
raw = 3  # mode 3: the text is raw UTF-16LE

for name, t in texts.items():
    write('fuzz_commands', name, bytes([raw]) + struct.pack('<HH', 3, 5) + u16(t))
    write('fuzz_transforms', name, bytes([raw, 1, 0x54, 0, 1, 0x55, 0]) + u16(t))
    write('fuzz_translate', name, bytes([raw]) + u16(t))
    write('fuzz_primer', name, bytes([raw << 2]) + struct.pack('<d', 33.3333) +
          struct.pack('<QQ', 255, 1) + u16(t))
    write('fuzz_findnext', name, bytes([raw, 6]) + struct.pack('<H', 0x0005) +
          struct.pack('<17H', *range(0, 34, 2)) + bytes([2]) + u16('cg') + u16(t))
    write('fuzz_layout', name, bytes([raw, 2, 2]) + u16('tg') + u16(t * 12))

write('fuzz_transforms', 'long', bytes([raw | 0x40, 0, 0]) + u16('ACGT\r\n' * 50 + '\ud800'))
write('fuzz_findnext', 'repetitive', bytes([raw | 0x40, 4, 0xff, 0xff]) +
      struct.pack('<17H', *range(17)) + bytes([4]) + u16('baaa') + u16('aaaaaaab'))
write('fuzz_primer', 'tie', bytes([0]) + struct.pack('<d', 0.390625) + struct.pack('<QQ', 255, 1))
write('fuzz_primer', 'big', bytes([1]) + struct.pack('<d', 99999.5) + struct.pack('<QQ', 25000, 25000))
write('fuzz_layout', 'all_frames', bytes([raw, 0, 1]) + u16('a') + u16('ATGGCCATTGTA' * 11))
write('fuzz_layout', 'long', bytes([raw | 0x40, 1, 1]) + u16('a') + u16('ACGTAGGCTA'))

# fuzz_patternmatcher: mode (0x80 degenerate, 0x40 repeated text), pattern length, pattern, text.
for name, (mode, pattern, text) in {
    'plain': (raw, 'GAATTC', 'ttGAATTCgaattcGAAT\r\nTC'),
    'degenerate': (raw | 0x80, 'GCNNGC', 'GCatGCgcUUgcRYgc'),
    'ambiguous_text': (raw | 0x80, 'RYN', 'AGTNnRYU-'),
    'repetitive': (raw | 0x40, 'aaaaaaaaaaaaaaaaac', 'aaaaaaaaaaaaaaaaaaaaaaaaaa'),
    'repetitive_degenerate': (raw | 0xc0, 'n' * 70 + 'c', 'aaaaaaaaaaaaaaaaaaaaaac'),
}.items():
    write('fuzz_patternmatcher', name, bytes([mode, len(pattern)]) + u16(pattern) + u16(text))

records = {
    'two': b'>s1\nACGT\nTT\n>s2\r\nGG\r\n',
    'bom': b'\xef\xbb\xbf>s1 desc\r\nAC\r\n\r\nGT',
    'headerless': b'ACGT\nNNNN\n>x\n',
    'blank_first': b'\n\r\n>x\nA',
    'utf8': '>\u00e9t\u00e9\nAC\u00dfG\U0001f600\n'.encode('utf-8'),
    'bad_utf8': b'>s\nAC\xc3(\n',
    'overlong': b'>s\n\xe0\x80\x80\n',
    'gzip_magic': b'\x1f\x8b\x08\x00garbage',
}
for i, (name, b) in enumerate(records.items()):
    write('fuzz_recordreader', name, bytes([i % 4]) + struct.pack('<H', 7) + b)

# Annotated files: a mode byte (0 GenBank, 1 EMBL, 2 a location, 3 SnapGene), then the bytes;
# the seeds are the test fixtures and a few locations.
fixtures = os.path.join(here, '..', 'tests', 'cli', 'data')
for mode, name in ((0, 'hx174.gbk'), (1, 'hx13776.embl'), (3, 'small.dna')):
    with open(os.path.join(fixtures, name), 'rb') as f:
        write('fuzz_genbank', name, bytes([mode]) + f.read())
for i, loc in enumerate(['complement(join(1..5,8..10))', 'join(<1..5,J00194.1:100..>202)',
                         'order(5386^1,102.110,complement(7))']):
    write('fuzz_genbank', 'location%d' % i, bytes([2]) + loc.encode())

# The edit model: a mode byte, a scan-limit byte, then operations (see fuzz_editmodel.cpp).
# Pool units: 0 'A', 1 'C', 39 CR, 40 LF, 43 blank, 49 a high surrogate, 51 a low one.
TYPE, PASTE, REPLACE, REMOVE, INSERT, SET, SELECT, STEP, UNDO = 0, 2, 3, 4, 5, 6, 7, 8, 11
editmodel = {
    'typing_undo': [TYPE, 3, 0, 1, 39, TYPE, 1, 40, UNDO, UNDO, STEP, 0, STEP, 1, STEP, 6],
    'pairs': [SET, 8, 0, 49, 51, 39, 40, 43, 0, 1, STEP, 1, STEP, 1, STEP, 5, STEP, 2, STEP, 3,
              REMOVE, 1, 0, 5, 0, UNDO],
    'selection': [SET, 6, 0, 1, 0, 1, 43, 0, SELECT, 1, 0, 4, 0, PASTE, 2, 40, 39, REPLACE, 1, 1,
                  INSERT, 2, 0, 2, 0, 1, UNDO, UNDO],
}
for name, ops in editmodel.items():
    write('fuzz_editmodel', name, bytes([0, 4] + ops))
