#!/usr/bin/python3
# Cuts the faces the page carries down to what it draws, at build time:
#
#   subset_fonts.py --regular M.otf --bold B.otf --fallback F.ttf --out DIR TEXT_DIR...
#
# The characters kept are every character in the files under TEXT_DIRs (the
# scenes and the code), ASCII, the whole of JIS X 0208 (kana, symbols and the
# level 1 and 2 kanji a player may type in a name), half-width katakana and
# every non-CJK character the regular face has (accented Latin and the like).
# The bold face draws only the game's own titles and numbers, so it keeps the
# same less the kanji of JIS X 0208 that no text of the game has.
# Writes into DIR:
#   regular.otf, bold.otf   the two faces, cut to those characters
#   fallback.ttf            the fallback face, cut to those it alone has
#   extra.ttf               the fallback face's other characters, which the
#                           page loads only when a text needs one
# The page's text renderer uses no layout tables (no shaping) and its own
# hinting, so those are left out.
import argparse
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def jis_x_0208(rows=range(1, 95)):
    chars = set()
    for row in rows:
        for cell in range(1, 95):
            try:
                chars.add(bytes([0xA0 + row, 0xA0 + cell]).decode('euc_jp'))
            except UnicodeDecodeError:
                pass
    return {ord(c) for c in chars}


def text_chars(dirs):
    chars = set()
    for d in dirs:
        for p in sorted(pathlib.Path(d).rglob('*')):
            if not p.is_file():
                continue
            try:
                chars.update(ord(c) for c in p.read_text('utf-8'))
            except (UnicodeDecodeError, OSError):
                pass  # pictures, sounds: no text
    return chars


def cut(source, codepoints, out):
    options = subset.Options()
    options.layout_features = []
    options.hinting = False
    options.notdef_outline = True
    options.name_IDs = ['*']
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(codepoints))
    subsetter.subset(font)
    subset.save_font(font, out, options)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--regular', required=True)
    parser.add_argument('--bold', required=True)
    parser.add_argument('--fallback', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('texts', nargs='+')
    args = parser.parse_args()

    regular_has = set(TTFont(args.regular).getBestCmap())
    fallback_has = set(TTFont(args.fallback).getBestCmap())
    texts = text_chars(args.texts)
    kept = set(range(0x20, 0x7F)) | jis_x_0208() | set(range(0xFF61, 0xFFA0)) | texts
    kept |= {c for c in regular_has if c < 0x2E80}
    kept = {c for c in kept if c >= 0x20}
    # Rows 16 to 84 of JIS X 0208 are its kanji.
    bold_kept = kept - (jis_x_0208(range(16, 85)) - texts)

    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    cut(args.regular, kept, str(out / 'regular.otf'))
    cut(args.bold, bold_kept, str(out / 'bold.otf'))
    cut(args.fallback, (kept - regular_has) & fallback_has, str(out / 'fallback.ttf'))
    # Everything else the fallback face has, the regular face's own rarer
    # kanji among them, which the extra face then draws.
    extra = fallback_has - kept
    cut(args.fallback, extra, str(out / 'extra.ttf'))
    missing = len((kept - regular_has) - fallback_has)
    print(f'subset_fonts: {len(kept)} characters kept, {len(extra)} in the extra face, '
          f'{missing} in no face', file=sys.stderr)


if __name__ == '__main__':
    main()
