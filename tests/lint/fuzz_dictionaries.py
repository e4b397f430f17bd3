#!/usr/bin/env python3
# Reads every fuzz dictionary the way libFuzzer's ParseDictionaryFile does and fails on the first
# line it would refuse: libFuzzer then stops before the run starts, so the target is never fuzzed.
import pathlib
import sys

MAX_WORD = 64  # libFuzzer's Word::GetMaxSize()
HEX = set(b"0123456789abcdefABCDEF")


def parse_entry(line: bytes):
    """The entry's bytes, or an error text (as ParseOneDictionaryEntry)."""
    line = line.strip(b" \t\r\n\v\f")
    if not line or line.startswith(b"#"):
        return None, None
    if not line.endswith(b'"'):
        return None, "no closing quote"
    pos = line.find(b'"')
    if pos + 1 >= len(line):
        return None, "no opening quote"
    out = bytearray()
    i = pos + 1
    end = len(line) - 1
    while i < end:
        c = line[i]
        if c < 32 or c >= 127:
            return None, "a byte outside printable ASCII (write it as \\xNN)"
        if c == ord("\\"):
            if i + 1 < end and line[i + 1] in b'\\"':
                out.append(line[i + 1])
                i += 2
                continue
            if i + 3 < end and line[i + 1] == ord("x") and line[i + 2] in HEX and line[i + 3] in HEX:
                out.append(int(line[i + 2:i + 4], 16))
                i += 4
                continue
            return None, "an escape other than \\\\, \\\" or \\xNN"
        out.append(c)
        i += 1
    if len(out) > MAX_WORD:
        return None, f"longer than {MAX_WORD} bytes"
    return bytes(out), None


def main() -> int:
    folder = pathlib.Path(sys.argv[1])
    dictionaries = sorted(folder.glob("*.dict"))
    if not dictionaries:
        print(f"no dictionaries in {folder}")
        return 1
    failed = 0
    for path in dictionaries:
        for number, line in enumerate(path.read_bytes().split(b"\n"), start=1):
            _, error = parse_entry(line)
            if error:
                print(f"{path.name}:{number}: {error}: {line.decode('latin-1')}")
                failed += 1
    print(f"{len(dictionaries)} dictionaries, {failed} refused line(s)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
