#!/usr/bin/env python3
"""Every Text, Label or rich-text control in app/ that shows a bound value names its textFormat.

Qt reads a text as markup by default (Text.AutoText): a user, group or sticker pack named
"<img src=http://host/x>" would make every client that shows it fetch that address. Labels that
show what a server, a peer or a web page wrote take Text.PlainText; only views that render markup
on purpose say so (Text.RichText, Text.StyledText, Text.MarkdownText).
"""
import pathlib
import re
import sys

CONTROLS = ("Text", "Label", "TextEdit", "TextArea")
OPEN = re.compile(r"(?<![\w.])(" + "|".join(CONTROLS) + r")\s*\{")
LITERAL = re.compile(r"""^\s*("([^"\\]|\\.)*"|'([^'\\]|\\.)*')\s*$""")


def strip(source):
    """The source with comments and string contents blanked (same length, same lines)."""
    out = []
    i, n = 0, len(source)
    while i < n:
        c = source[i]
        if source.startswith("//", i):
            j = source.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif source.startswith("/*", i):
            j = source.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", source[i:j]))
            i = j
        elif c in "\"'`":
            j = i + 1
            while j < n and source[j] != c:
                j += 2 if source[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + re.sub(r"[^\n]", "x", source[i + 1:j - 1]) + (c if j - 1 > i else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def properties(blanked, source, start, end):
    """(name, value text, offset) of the block's own members (depth 1)."""
    found = []
    depth = 0
    i = start
    segment_start = start
    while i < end:
        c = blanked[i]
        if c in "{[(":
            depth += 1
        elif c in "}])":
            depth -= 1
        if depth == 0 and c in ";\n":
            segment_start = i + 1
        elif depth == 0 and c == ":":
            name = blanked[segment_start:i].strip()
            if re.fullmatch(r"[A-Za-z_][\w.]*", name):
                j = i + 1
                d = 0
                while j < end:
                    cj = blanked[j]
                    if cj in "{[(":
                        d += 1
                    elif cj in "}])":
                        d -= 1
                    elif d == 0 and cj in ";\n" and not blanked[j - 1] in "+-*/&|?:,(":
                        break
                    j += 1
                found.append((name, source[i + 1:j], segment_start))
                i = j
                continue
        i += 1
    return found


def check(path):
    source = path.read_text(encoding="utf-8")
    blanked = strip(source)
    problems = []
    for match in OPEN.finditer(blanked):
        body = match.end()
        depth, i = 1, body
        while i < len(blanked) and depth:
            if blanked[i] == "{":
                depth += 1
            elif blanked[i] == "}":
                depth -= 1
            i += 1
        members = properties(blanked, source, body, i - 1)
        names = {name for name, _, _ in members}
        for name, value, offset in members:
            if name == "text" and not LITERAL.match(value) and "textFormat" not in names:
                line = source.count("\n", 0, offset) + 1
                problems.append(f"{path}:{line}: {match.group(1)} shows a bound text without a textFormat")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    problems = []
    for path in sorted((root / "app").rglob("*.qml")):
        problems += check(path)
    if problems:
        print("\n".join(problems))
        print(f"{len(problems)} labels read a bound text as markup (add textFormat: Text.PlainText, or the"
              " format the view renders on purpose)")
        return 1
    print("every bound label names its text format")
    return 0


if __name__ == "__main__":
    sys.exit(main())
