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

# Realtime packets for the chat store, one whole packet a line, as the packet tests send them.
# The target's starting store has U42 (mids 100 with file h1 and 101, pending own "c1") and G5
# (mid 200); we are uid 7.
def line(*packets):
    return "\n".join(json.dumps(p, ensure_ascii=False) for p in packets)
def new(message):
    return {"type": "MESSAGE.NEW", "message": message}
def plain(mid, sender, text, **extra):
    m = {"event": "message.plain", "mid": mid, "sender": sender, "content": text, "title": str(1700000000 + mid)}
    m.update(extra)
    return m
def note(event, **extra):
    n = {"event": event, "sender": "U43"}
    n.update(extra)
    return {"type": "NOTIFICATION.NEW", "notification": n}
packets = [
    line(new(plain(300, "U42", "hello", room_seq=3))),
    line(new(plain(301, "U43", "in the group", group_id=5, room_seq=8, should_alert=False))),
    line(new(plain(302, "U43", "@fuzz, look", room_id="G5", mentioned_uids=[42], mentions_me=True))),
    line(new({"event": "message.file", "mid": 303, "sender": "U42", "file": "h2", "file_hash": "h2",
              "content_type": "image", "title": "1700000303.5", "room_seq": 4})),
    line(new(plain(304, "U42", "quoting", quote={"mid": 101, "sender_uid": 42, "content": "hi"}))),
    line(new(plain(305, "U42", "my echo", client_mid="c1", room_id="U42", room_seq=3))),
    line(new({"event": "message.recalled", "recalled_mid": 101, "mid": 999, "sender": "U42"})),
    line({"type": "MESSAGE.RECALLED", "message": {"mid": 100, "deleted_at": 1700000500, "deleted_by": 42}}),
    line({"type": "MESSAGE.RECALLED", "message": {"recalled_mid": 200}}),
    line({"type": "message.ack", "client_mid": "c1", "mid": 310, "room_seq": 1, "status": "sent"}),
    line({"type": "message.ack", "client_mid": "c1", "status": "failed", "error": "send.rejected"}),
    line({"type": "message.ack", "mid": 311}),
    line({"type": "message.read", "uid": 7, "room_id": "U42", "last_seq": 1}),
    line({"type": "message.read", "uid": 43, "room_id": "G5", "last_seq": 9}),
    line({"type": "message.read_receipt", "room_id": "U42", "last_seq": 2}),
    line({"type": "PRIVACY.UPDATED"}),
    line({"type": "FILE.MEDIA_READY", "items": [{"hash": "h1", "width": 640, "height": 480, "blurhash": "LKO2",
                                                  "has_thumb": True}, {"hash": 7, "thumb_url": "/t/7"}, "x"]}),
    line({"type": "PREFERENCES.UPDATED", "scope": "room", "room_id": "G5", "is_pinned": True, "notify_level": 2,
          "alias": "  work  ", "description": "d"}),
    line(note("friend.accepted", sender="U44")),
    line(note("friend.request")),
    line(note("group.invited", meta={"group_id": 6})),
    line(note("group.join.approved", meta={"group_id": "6"})),
    line(note("group.left", meta={"group_id": 5})),
    line(note("group.member.removed", meta={"group_id": 5})),
    line(note("group.deleted", meta={"group_id": 5})),
    line(note("messages.pinned", meta={"group_id": 5})),
    line(note("messages.unpinned")),
    # Several at once: a message, its recall and a read mark; a burst into one room.
    line(new(plain(320, "U42", "soon gone", room_seq=5)), {"type": "MESSAGE.RECALLED", "message": {"mid": 320}},
         {"type": "message.read", "uid": 7, "room_id": "U42", "last_seq": 5}),
    line(*[new(plain(400 + i, "U43", "burst %d" % i, group_id=5, room_seq=10 + i)) for i in range(5)]),
    # Bad ones: wrong types, keys that are not ours, members of the wrong type.
    line({"type": "message.ack", "client_mid": 5, "mid": "x"}, {"type": "message.read", "uid": 7,
         "room_id": "../U42", "last_seq": 1}, new(plain(330, "U42", "x", room_id="X1")),
         {"type": "FILE.MEDIA_READY", "items": {"hash": "h1"}}, note("group.left", meta="5"),
         {"type": "PREFERENCES.UPDATED", "scope": "room", "room_id": "U42", "notify_level": "all"},
         new({"event": "message.plain", "mid": [], "sender": {}}), {"type": 5}, "[]"),
]
for s in packets:
    put("chat_packets", s)

print("seeds written for", len(literals), "test JSON texts")

# The inbox's outside input: the first byte picks the road (odd: NOTIFICATION.NEW data, even: a
# notification's payload as the notification server hands it back).
inbox_entries = [
    {"id": 5, "time_stamp": 17, "read_at": None, "locked": False,
     "info": {"event": "friend.request", "title": "bob", "content": "hi", "sender": "U42", "meta": {"uid": 42}}},
    {"id": 6, "time_stamp": 18.5, "info": {"info": {"event": "group.essence.add", "sender": 7, "meta": {"gid": 5}}}},
    {"id": "7", "info": {"time_stamp": 19, "event": "punishment.mute", "content": "muted"}},
    {"id": 8, "time_stamp": 20, "info": {"event": "message.group", "group_id": 9, "mentioned_uids": [1, 2],
                                         "meta": {"action_uri": "pellmar:///chat/G9", "avatar_url": "/a/1"}}},
    {"id": 9, "time_stamp": "x", "info": {"event": 5}},
]
for e in inbox_entries:
    put("notification_inbox", b"\x01" + json.dumps(e).encode())
for s in literals:
    if '"info"' in s:
        put("notification_inbox", b"\x01" + s.encode())
for p in ['{"route":"/chat/U5","room_id":"U5"}', '{"route":"/chat/U5","room_id":""}', '{"route":5}',
          '{"route":"/x","room_id":"U5/../G1"}', "/announcement", "[1,2]", "", "G12", "U"]:
    put("notification_inbox", b"\x00" + p.encode())
