#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the C++ table of a .po file's translations for Localized().

usage: english_table.py po/en.po OUTPUT.cpp

Every translated entry becomes one row, sorted by its msgid as bytes; the
header, fuzzy, obsolete and untranslated entries are left out (a test fails
on them). A msgid given twice is an error.
"""
import sys


def unquote(text, where):
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise SystemExit(f"{where}: not a quoted string: {text}")
    out = bytearray()
    body = text[1:-1].encode("utf-8")
    i = 0
    escapes = {ord("n"): b"\n", ord("t"): b"\t", ord("r"): b"\r", ord('"'): b'"', ord("\\"): b"\\"}
    while i < len(body):
        c = body[i]
        if c == ord("\\"):
            if i + 1 >= len(body) or body[i + 1] not in escapes:
                raise SystemExit(f"{where}: unknown escape in {text}")
            out += escapes[body[i + 1]]
            i += 2
        else:
            out.append(c)
            i += 1
    return bytes(out)


def entries(path):
    """Every entry of a .po or .pot file: {"id", "str" (bytes), "fuzzy",
    "obsolete"}; the header is the entry with an empty id."""
    found = []
    current = None
    field = None
    fuzzy = False
    with open(path, encoding="utf-8") as po:
        for number, raw in enumerate(po, 1):
            line = raw.strip()
            where = f"{path}:{number}"
            obsolete = line.startswith("#~")
            if obsolete:
                line = line[2:].strip()
            if not line:
                continue
            if line.startswith("#,"):
                fuzzy = "fuzzy" in line
                continue
            if line.startswith("#"):
                continue
            if line.startswith("msgctxt"):
                raise SystemExit(f"{where}: msgctxt is not used by Localized()")
            if line.startswith("msgid "):
                if current is not None:
                    found.append(current)
                current = {
                    "id": unquote(line[6:], where),
                    "str": b"",
                    "fuzzy": fuzzy,
                    "obsolete": obsolete,
                }
                fuzzy = False
                field = "id"
            elif line.startswith("msgstr "):
                current["str"] = unquote(line[7:], where)
                field = "str"
            elif line.startswith('"'):
                current[field] += unquote(line, where)
            else:
                raise SystemExit(f"{where}: unexpected line: {line}")
    if current is not None:
        found.append(current)
    return found


def literal(data):
    """A C++ string literal of data: UTF-8 stays as it is, controls in octal."""
    out = bytearray(b'"')
    for byte in data:
        if byte in (ord('"'), ord("\\")):
            out += b"\\" + bytes([byte])
        elif byte < 0x20 or byte == 0x7F:
            out += f"\\{byte:03o}".encode("ascii")
        else:
            out.append(byte)
    return bytes(out + b'"')


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    rows = {}
    for entry in entries(sys.argv[1]):
        if entry["id"] == b"" or entry["str"] == b"" or entry["fuzzy"] or entry["obsolete"]:
            continue
        if entry["id"] in rows:
            raise SystemExit(f"{sys.argv[1]}: msgid given twice: {entry['id'].decode()}")
        rows[entry["id"]] = entry["str"]
    out = bytearray()
    out += b"// Made by tools/english_table.py from po/en.po; do not edit.\n"
    out += b'#include "Localized.h"\n\nnamespace platform {\n\n'
    out += b"const TTranslation kEnglishTexts[] = {\n"
    for key in sorted(rows):
        out += b"    {std::string_view(" + literal(key) + b", " + str(len(key)).encode() + b"), "
        out += b"std::string_view(" + literal(rows[key]) + b", " + str(len(rows[key])).encode()
        out += b")},\n"
    if not rows:
        out += b'    {std::string_view(), std::string_view("", 0)},\n'
    out += b"};\n"
    out += b"const std::size_t kEnglishTextCount = " + str(len(rows)).encode() + b";\n\n"
    out += b"}  // namespace platform\n"
    with open(sys.argv[2], "wb") as cpp:
        cpp.write(out)


if __name__ == "__main__":
    main()
