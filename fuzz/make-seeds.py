#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/ from the test suite's own fixtures: every JSON
text the tests hand to a reader (their raw string literals), the shapes of the envelope, the
key texts, the preferences files, the hand-over texts and the backup files they use.
The database seeds come from the store itself: fuzz/make-db-seeds.sh. Run from anywhere;
files are named by content, so a second run adds nothing."""
import base64, glob, hashlib, json, os, re, subprocess, sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)


def put(target, data):
    if isinstance(data, str):
        data = data.encode()
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, hashlib.sha1(data).hexdigest()[:16]), "wb") as f:
        f.write(data)


def test_json_literals():
    """Raw string literals in the tests that are JSON texts."""
    found = []
    for path in sorted(glob.glob(os.path.join(root, "tests", "**", "*.cpp"), recursive=True)
                       + glob.glob(os.path.join(root, "tests", "**", "*.h"), recursive=True)):
        text = open(path, encoding="utf-8", errors="replace").read()
        for m in re.finditer(r'R"\((.*?)\)"', text, re.S):
            s = m.group(1)
            try:
                json.loads(s)
            except ValueError:
                continue
            if len(s) <= 4096:
                found.append(s)
    return sorted(set(found))


literals = test_json_literals()
for s in literals:
    put("json", s)
    put("records", s)
    if '"typing.' in s:
        put("typing_packet", s)
for s in ['{"a":[1,2.5,-3e2,true,false,null,"\\u00e9\\ud83d\\ude00"]}', "9223372036854775808",
          '{"n":18446744073709551615,"m":-9223372036854775808}', '"x"', "[[[[[]]]]]"]:
    put("json", s)

# Envelope: replies sealed under the target's fixed key, and their broken forms.
key, iv = b"\x5a" * 32, b"\x3c" * 16
def seal(plain):
    from cryptography.hazmat.primitives import padding
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
    p = padding.PKCS7(128).padder()
    data = p.update(plain) + p.finalize()
    enc = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return enc.update(data) + enc.finalize()
b64 = lambda b: base64.b64encode(b).decode()
for plain in [b'{"status":"ok","uid":42}', "名字 ok".encode(), b"", b"\xef\xbb\xbf[]"]:
    c = seal(plain)
    put("envelope", '{"iv":"%s","content":"%s"}' % (b64(iv), b64(c)))
    put("envelope", '{ "content" : "%s", "iv" : "%s", "key": "x" }\n' % (b64(c), b64(iv)))
    put("envelope", '{"iv":"%s","content":"%s","n":1}' % (b64(iv), b64(c)))
    put("envelope", '{"iv":"%s","content":"%s"}' % (b64(iv), b64(c)[:-1]))
put("envelope", '{"iv":"\\u0041AAAAAAAAAAAAAAAAAAAAA==","content":"AAAAAAAAAAAAAAAAAAAAAA=="}')
put("envelope", '{"iv":"AAAAAAAAAAAAAAAAAAAAAA==","iv":"AAAAAAAAAAAAAAAAAAAAAA==","content":""}')
put("envelope", '{"status":"error"}')

# Key texts: fresh keys as a server hands them out, and damaged ones.
def pubkey(bits):
    priv = subprocess.run(["openssl", "genrsa", str(bits)], capture_output=True, check=True).stdout
    return subprocess.run(["openssl", "rsa", "-pubout"], input=priv, capture_output=True, check=True).stdout.decode()
for bits in (1024, 2048):
    pem = pubkey(bits)
    put("pem", pem)
    put("pem", pem.replace("\n", "\r\n"))
    body = "".join(pem.strip().splitlines()[1:-1])
    put("pem", body)
    put("pem", pem[: len(pem) // 2])
put("pem", "-----BEGIN PUBLIC KEY-----\nMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQ==\n-----END PUBLIC KEY-----\n")

# Preferences files: what the store writes, what the start-up repair meets.
prefs = [
    {"isFirstLaunch": False, "window_x": 100, "window_y": 80.5, "window_width": 1280, "window_height": 800},
    {"window_x": -99999, "window_y": 99999},
    {"serversV2": [json.dumps({"displayName": "Home", "address": "chat.example.com", "apiPort": "7001",
                               "tcpPort": "21474", "useHttps": True, "tryWss": False, "autoDetectTcpPort": True})],
     "selectedServerIndex": 3},
    {"servers": ["https://chat.example.com:7001", "http://10.0.0.1"]},
    {"serversV2": ["{not json", "{\"apiPort\":7001}"], "selectedServerIndex": "0"},
]
for p in prefs:
    put("prefs", json.dumps(p))
for s in ["", "   \n", "{", "[1,2]", "null", '{"a":1} trailing', "\xff\xfe{}"]:
    put("prefs", s)

# Hand-over texts: the first byte is the size of the pieces the peer writes.
for s in [b"\x00show_window", b"\x03show_window", b"\x01show_window", b"\x00show_windowX", b"\x00show",
          b"\x00hello", b"\x00show_\xffindow", b"\x05show_window\nshow_window"]:
    put("instance", s)

# Backup files like the ones the store exports and the backup tests import.
msg = lambda i, t, text: {"id": str(i), "mid": i, "senderUid": 7, "status": 1, "text": text, "timestamp": t,
                          "type": 0, "contentType": "plain"}
backup = {"format": "pellmar-message-backup", "version": 1, "exportedAt": "2026-01-01T00:00:00.000Z",
          "serverConfig": {"server": "https://chat.example.com/api", "uid": 42},
          "server": "https://chat.example.com/api", "uid": 42,
          "messages": [{"roomId": "room-1", "messageKey": "id:1", "timestamp": 1000, "payload": msg(1, 1000, "hello")},
                       {"roomId": "room-1", "messageKey": "id:2", "timestamp": "2000", "payload": msg(2, 2000, "hello 你好")},
                       {"roomId": 12, "messageKey": "id:3", "timestamp": 3000.9, "payload": msg(3, 3000, "")},
                       {"roomId": "G1", "messageKey": "id:4", "payload": "text payload"}, "not an element"]}
put("backup", json.dumps(backup, indent=2, ensure_ascii=False))
put("backup", json.dumps({"format": "pellmar-message-backup", "messages": []}))
put("backup", '{"format": "pellmar-message-backup", "x": "\xff"}'.encode("latin-1"))
put("backup", "[1, 2]")
print("seeds written for", len(literals), "test JSON texts")
