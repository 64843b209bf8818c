#!/usr/bin/env python3
"""Writes the glyph viewer's three resources from the Debian copies of the
Unicode Character Database (unicode-data) and the en_US.UTF-8 Compose file
(libx11-data):

  Blocks.txt                 the database's block list, as it is
  codepointnametable.txt     "XXXX; # NAME" lines in code-point order: the
                             listed names, and the names Unicode derives for
                             the ranges UnicodeData.txt gives as First/Last
                             pairs (ideographs by their code, Hangul
                             syllables from their jamo)
  keystrokedictionary.plist  code point ("%04X") -> the keys that type it

Usage: make-glyph-resources.py BLOCKS UNICODEDATA JAMO COMPOSE OUTPUT_FOLDER
"""
import os
import re
import sys
from xml.sax.saxutils import escape

# Keysym names of the characters a Compose sequence is typed with.
KEY_TEXTS = {
    'Multi_key': 'Compose', 'space': 'Space', 'exclam': '!', 'quotedbl': '"', 'numbersign': '#',
    'dollar': '$', 'percent': '%', 'ampersand': '&', 'apostrophe': "'", 'parenleft': '(',
    'parenright': ')', 'asterisk': '*', 'plus': '+', 'comma': ',', 'minus': '-', 'period': '.',
    'slash': '/', 'colon': ':', 'semicolon': ';', 'less': '<', 'equal': '=', 'greater': '>',
    'question': '?', 'at': '@', 'bracketleft': '[', 'backslash': '\\', 'bracketright': ']',
    'asciicircum': '^', 'underscore': '_', 'grave': '`', 'braceleft': '{', 'bar': '|',
    'braceright': '}', 'asciitilde': '~',
}


def key_text(name):
    if name in KEY_TEXTS:
        return KEY_TEXTS[name]
    if name.startswith('dead_'):
        return 'Dead ' + name[5:].replace('_', ' ')
    if name.startswith('KP_'):
        return 'Keypad ' + KEY_TEXTS.get(name[3:], name[3:])
    return name


# The ranges of UnicodeData.txt by the label of their First/Last pair: the
# prefix their names take before the code point, HANGUL for the syllables
# named from their jamo, or None for ranges Unicode names no character of.
RANGE_NAMES = [
    ('CJK Ideograph', 'CJK UNIFIED IDEOGRAPH-'),
    ('Tangut Ideograph', 'TANGUT IDEOGRAPH-'),
    ('Hangul Syllable', 'HANGUL'),
    ('Non Private Use High Surrogate', None),
    ('Private Use High Surrogate', None),
    ('Low Surrogate', None),
    ('Private Use', None),
    ('Plane 15 Private Use', None),
    ('Plane 16 Private Use', None),
]

# The Hangul syllable block: 19 leading consonants by 21 vowels by 28
# trailing consonants (the first of which is none).
HANGUL_BASE, HANGUL_V, HANGUL_T = 0xAC00, 21, 28


def jamo_short_names(jamo):
    short = {}
    with open(jamo, encoding='utf-8') as f:
        for line in f:
            fields = line.split('#', 1)[0].split(';')
            if len(fields) == 2:
                short[int(fields[0], 16)] = fields[1].strip()
    return short


def hangul_syllable_name(cp, short):
    index = cp - HANGUL_BASE
    lead, vowel, trail = index // (HANGUL_V * HANGUL_T), index % (HANGUL_V * HANGUL_T) // HANGUL_T, index % HANGUL_T
    return 'HANGUL SYLLABLE ' + short[0x1100 + lead] + short[0x1161 + vowel] + \
        (short[0x11A7 + trail] if trail else '')


def range_prefix(label):
    for known, prefix in sorted(RANGE_NAMES, key=lambda entry: -len(entry[0])):
        if label.startswith(known):
            return prefix
    # A range this table does not know would lose its names unseen.
    raise SystemExit('make-glyph-resources: unknown range "%s" in UnicodeData.txt' % label)


def names(unicode_data, jamo):
    short = jamo_short_names(jamo)
    lines = []
    first = None
    with open(unicode_data, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split(';')
            if len(fields) < 11:
                continue
            cp, name = int(fields[0], 16), fields[1]
            if name.startswith('<') and name.endswith(', First>'):
                first = cp
                continue
            if name.startswith('<') and name.endswith(', Last>'):
                prefix = range_prefix(name[1:-len(', Last>')])
                if prefix == 'HANGUL':
                    lines.extend((c, hangul_syllable_name(c, short)) for c in range(first, cp + 1))
                elif prefix is not None:
                    lines.extend((c, '%s%04X' % (prefix, c)) for c in range(first, cp + 1))
                first = None
                continue
            if name.startswith('<'):
                # Controls carry their old name.
                name = fields[10]
            if name:
                lines.append((cp, name))
    lines.sort()
    return ''.join('%04X; # %s\n' % (cp, name) for cp, name in lines)


def keystrokes(compose):
    pattern = re.compile(r'^((?:<[A-Za-z0-9_]+>\s*)+):\s*"((?:[^"\\]|\\.)*)"')
    found = {}
    with open(compose, encoding='utf-8') as f:
        for line in f:
            m = pattern.match(line)
            if not m:
                continue
            text = m.group(2).encode('utf-8').decode('unicode_escape').encode('latin-1').decode('utf-8') \
                if '\\' in m.group(2) else m.group(2)
            if len(text) != 1:
                continue
            keys = ' '.join(key_text(k) for k in re.findall(r'<([A-Za-z0-9_]+)>', m.group(1)))
            cp = ord(text)
            # The first sequence of the file is the usual one.
            found.setdefault(cp, keys)
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n',
           '<plist version="1.0">\n<dict>\n']
    for cp in sorted(found):
        out.append('\t<key>%04X</key>\n\t<string>%s</string>\n' % (cp, escape(found[cp])))
    out.append('</dict>\n</plist>\n')
    return ''.join(out)


def write(path, text):
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8', newline='\n') as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    blocks, unicode_data, jamo, compose, folder = sys.argv[1:6]
    os.makedirs(folder, exist_ok=True)
    with open(blocks, encoding='utf-8') as f:
        write(os.path.join(folder, 'Blocks.txt'), f.read())
    write(os.path.join(folder, 'codepointnametable.txt'), names(unicode_data, jamo))
    write(os.path.join(folder, 'keystrokedictionary.plist'), keystrokes(compose))


if __name__ == '__main__':
    main()
