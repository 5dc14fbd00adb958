#!/usr/bin/env python3
"""Checks that a .ts file translates every text the sources hold now.

    check_translations.py LUPDATE TS WORKDIR LUPDATE-ARGUMENTS...

Runs lupdate with the arguments over a copy of TS, as the update target
does, so that a text added to the sources and not yet translated shows as
unfinished. Fails on any message that is unfinished, empty, or whose
translation differs from its source in its %1 placeholders or its final
line break.
"""
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

PLACEHOLDER = re.compile(r'%\d+')
LINE_END = re.compile(r'[\r\n]*$')


def text_of(element):
    """The element's text with lupdate's <byte value="xd"/> put back as characters."""
    parts = [element.text or '']
    for child in element:
        if child.tag == 'byte':
            parts.append(chr(int(child.get('value').lstrip('x'), 16)))
        parts.append(child.tail or '')
    return ''.join(parts)


def problems(ts_path):
    root = ET.parse(ts_path).getroot()
    for context in root.iter('context'):
        name = context.findtext('name')
        for message in context.iter('message'):
            source = text_of(message.find('source'))
            translation = message.find('translation')
            kind = translation.get('type')
            text = text_of(translation)
            if kind in ('unfinished', 'vanished', 'obsolete'):
                yield name, source, kind
            elif not text:
                yield name, source, 'empty'
            elif sorted(PLACEHOLDER.findall(source)) != sorted(PLACEHOLDER.findall(text)):
                yield name, source, 'placeholders differ: %r' % text
            elif LINE_END.search(source).group() != LINE_END.search(text).group():
                yield name, source, 'line break differs: %r' % text


def main():
    lupdate, ts, workdir, arguments = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3]), sys.argv[4:]
    workdir.mkdir(parents=True, exist_ok=True)
    copy = workdir / ts.name
    shutil.copyfile(ts, copy)
    subprocess.run([lupdate, *arguments, '-ts', str(copy)], check=True, stdout=subprocess.DEVNULL)
    found = list(problems(copy))
    for name, source, what in found:
        print('%s: %s: %r' % (what, name, source))
    if found:
        print('%d of the texts need translating in %s; run `make translations`, '
              'translate them (Qt Linguist, or the file itself) and build again' % (len(found), ts))
        return 1
    print('every text translated in %s' % ts.name)
    return 0


if __name__ == '__main__':
    sys.exit(main())
