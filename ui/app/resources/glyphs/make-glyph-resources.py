#!/usr/bin/env python3
"""Writes the glyph viewer's three resources from the Debian copies of the
Unicode Character Database (unicode-data) and the en_US.UTF-8 Compose file
(libx11-data):

  Blocks.txt                 the database's block list, as it is
  codepointnametable.txt     "XXXX; # NAME" lines in code-point order
  keystrokedictionary.plist  code point ("%04X") -> the keys that type it

Usage: make-glyph-resources.py BLOCKS UNICODEDATA COMPOSE OUTPUT_FOLDER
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


def names(unicode_data):
    lines = []
    with open(unicode_data, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split(';')
            if len(fields) < 11:
                continue
            name = fields[1]
            if name.startswith('<'):
                # Controls carry their old name; ranges are named by the code.
                name = fields[10]
            if name:
                lines.append((int(fields[0], 16), name))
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
    blocks, unicode_data, compose, folder = sys.argv[1:5]
    os.makedirs(folder, exist_ok=True)
    with open(blocks, encoding='utf-8') as f:
        write(os.path.join(folder, 'Blocks.txt'), f.read())
    write(os.path.join(folder, 'codepointnametable.txt'), names(unicode_data))
    write(os.path.join(folder, 'keystrokedictionary.plist'), keystrokes(compose))


if __name__ == '__main__':
    main()
