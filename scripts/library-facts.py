#!/usr/bin/env python3
"""The README's table of the bundled library, from fontes/biblioteca.txt and the law texts it
lists: per code, its page's address, the day it was saved, the most recent amending act that the
notes of the text cite (by year and then by number) and its articles (paragraphs that open with
a bold "Art." label).

    scripts/library-facts.py [FONTES_FOLDER]
"""
import pathlib
import re
import sys

# "(Redação dada pela Lei nº 14.994, de 2024)", "(Incluído pela Emenda Constitucional nº 132,
# de 20 de dezembro de 2023)", "Lei Complementar nº 214/2025".
ACT = re.compile(
    r"\b(Emenda Constitucional|Lei Complementar|Lei|Decreto-Lei|Medida Provisória)\s+n[º°o.]\s*"
    r"([\d.]+)(?:\s*/\s*(\d{4})|,\s+de\s+(?:\d{1,2}º?\s+de\s+[a-zç]+\s+de\s+)?(\d{4}))"
)
NOTE = re.compile(r"\((?:Reda[çc][ãa]o dada|Inclu[íi]d[oa]|Acrescid[oa]|Revogad[oa]|Renumerad[oa])[^)]*\)")
ARTICLE = re.compile(r"^\s*\*\*Art\.", re.MULTILINE)


def latest_act(text):
    best = None
    for note in NOTE.finditer(text):
        for m in ACT.finditer(note.group(0)):
            year = int(m.group(3) or m.group(4))
            number = int(m.group(2).replace(".", "").rstrip(".") or 0)
            key = (year, number)
            if best is None or key > best[0]:
                best = (key, f"{m.group(1)} nº {m.group(2).rstrip('.')}/{year}")
    return best[1] if best else "—"


def main():
    fontes = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "fontes")
    print("| Code | Source page | Saved | Most recent amending act in the text | Articles |")
    print("|---|---|---|---|---|")
    for line in (fontes / "biblioteca.txt").read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        base, source, name, address = line.split("|")
        law, _, saved = name.rpartition(" — texto de ")
        text = (fontes / source).read_text(encoding="utf-8")
        print(f"| {law} (`{base}`) | <{address}> | {saved} | {latest_act(text)} | {len(ARTICLE.findall(text))} |")


if __name__ == "__main__":
    main()
