#!/usr/bin/env python3
"""Writes the seeds of the display-road fuzz target into fuzz/corpus/display_road/: a few
ordinary topics and crafted ones of each kind that once made the road slow or huge. Each seed
is header, a zero byte, body, a zero byte, search word. Then the seeds of the law-page fuzz
target into fuzz/corpus/law_page/: small pages of each encoding and of each kind of markup
the reader looks at (scripts/fuzz.sh adds the pieces of real pages of the tests). Run by hand
after changing it."""
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "fuzz" / "corpus" / "display_road"
HEADER = b"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1 Times;}}" \
         b"{\\colortbl;\\red0\\green0\\blue128;}\\viewkind4\\uc1\\pard\\f0\\fs20 "


def seed(name, header, body, word=None):
    data = header + b"\0" + body + (b"\0" + word if word is not None else b"")
    (OUT / name).write_bytes(data)


def repeat(piece, size):
    return piece * (size // len(piece))


OUT.mkdir(parents=True, exist_ok=True)
for old in OUT.iterdir():
    old.unlink()

# Ordinary topics.
seed("topic.bin", HEADER,
     b"\\par \\par {\\b Art. 1\\'ba} A lei assegura\\'e7\\'e3o {\\i da} lei.\\line Par\\'e1grafo "
     b"\\'fanico.\\tab {\\cf1 Lei} nova.\\par \\pard\\qc LEI\\par", b"lei")
seed("plain.bin", b"", b"\r\n \t\r\nlinha um\r\nlinha dois", b"linha")
seed("no_word.bin", HEADER, b"\\line  \\line\\tab\\par\\pard \\qc Art.\\par \\tab")

# Leading blank lines: paragraph ends, line breaks, bare line ends of a plain-text document.
seed("blank_paragraphs.bin", HEADER, repeat(b"\\par", 60_000) + b" x")
seed("blank_line_breaks.bin", HEADER, repeat(b"\\line", 60_000) + b" x")
seed("blank_bare_lines.bin", b"", repeat(b"\n", 60_000) + b"x")

# A hit in every other character of a paragraph with a line break; bold switched at each one.
seed("hits_letters.bin", HEADER, b"\\line " + repeat(b"a ", 30_000), b"a")
seed("hits_switching_bold.bin", HEADER, b"\\line " + repeat(b"\\b a\\b0 a", 30_000), b"a")

# A long font name and many short runs; many fonts and colours, each used.
seed("long_font_name.bin", b"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 " + repeat(b"Arial", 40_000) + b";}}\\f0 ",
     repeat(b"\\b a\\b0a", 24_000), b"a")
fonts = b"".join(b"{\\f%d F%d;}" % (i, i) for i in range(3000))
colours = b"".join(b"\\red%d\\green%d\\blue1;" % (i % 256, i // 256) for i in range(3000))
body = b"".join(b"\\f%d\\cf%d a" % (i, i + 1) for i in range(3000))
seed("many_fonts.bin", b"{\\rtf1\\ansi{\\fonttbl" + fonts + b"}{\\colortbl;" + colours + b"}", body, b"a")

# Law pages.
PAGES = Path(__file__).resolve().parent.parent / "fuzz" / "corpus" / "law_page"
PAGES.mkdir(parents=True, exist_ok=True)
for old in PAGES.iterdir():
    old.unlink()


def page(name, data):
    (PAGES / name).write_bytes(data)


page("markup.htm", b"<html><head><title>T</title><style>p{}</style><script>var a='<p>';</script></head><body>"
     b"<p>Art. 1<sup>o</sup> A <b>lei</b>&nbsp;&eacute; <strike>velha</strike><br>nova"
     b"<span style='text-decoration: line-through'>x</span><!-- c --><del>d</del><s>e</s></p>"
     b"<table><tr><td>a<td>b</table><ul><li>c<li>d</ul><p><font>f</p>g</font>&#x301;i&#769;</body></html>")
page("meta.htm", b'<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1"><p>a\xe7\x80</p>')
page("meta_utf8.htm", b"<meta charset=utf-8><p>a\xc3\xa7\xe7</p>")
page("bom.htm", b"\xef\xbb\xbf<p>a\xc3\xa7</p>")
page("utf16.htm", "\ufeff<p>a\u00e7\u00e3o<sup>a</sup></p>".encode("utf-16-le"))
page("utf16be.htm", "\ufeff<p>a\u00e7\u00e3o</p>".encode("utf-16-be"))
page("windows.htm", b"<p>Art. 2\xba a\xe7\xe3o \x93x\x94\r\n<br>\r\n</p>")
