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

# Copied files as file managers put them on the clipboard: the first byte picks the format
# (0 text/uri-list, 1 x-special/gnome-copied-files); "@HOME@" is the target's home folder.
U, G = b"\x00", b"\x01"
a, b = "file://@HOME@/copied/a.txt", "file://@HOME@/copied/b%20c%C3%A9.png"
for s in [a + "\r\n", a + "\r\n" + b + "\r\n", "# copied by a file manager\r\n" + a, "file://localhost@HOME@/copied/a.txt\n",
          "file://otherhost@HOME@/copied/a.txt\n", "file://@HOME@/copied/folder\r\n",
          "file://@HOME@/copied/missing.txt\r\n" + a + "\r\n", "https://example.com/a.png\r\n", "file:a.txt", "a.txt",
          "/etc/hostname", "file:///etc/hostname\r\n", "file:///%2e%2e/x", "file:///a%00b", "file://[::1]/x", "file:////x",
          "FILE://@HOME@/copied/a.txt", "file://@HOME@/copied/a b", "  " + a + "  ", "\r\n\r\n", "#only a comment", "",
          "file:///%", "file://@HOME@/copied/a.txt#frag", "file://@HOME@/copied/a.txt?x=1", a + "\n" + a + "\n",
          "file://@HOME@/copied/../copied/a.txt", "file://@HOME@/copied/%61.txt"]:
    put("clipboard_files", U + s.encode())
put("clipboard_files", U + b"file://@HOME@/copied/\xff\xfe.txt\r\n")
for s in ["copy\n" + a, "cut\n" + a + "\n" + b, "copy\n", a, "copy\r\n" + a + "\r\n", "link\nfile://@HOME@/copied/folder",
          "copy\nfile://localhost@HOME@/copied/a.txt", "cut\n# x\nhttp://a/b", "copy\n" + a + "\n\n" + b + "\n"]:
    put("clipboard_files", G + s.encode())

# The platform's /.well-known/auth-config, as the fake server's platform serves it, and the
# shapes a platform could get wrong.
platform_base = "http://127.0.0.1:39215"
def auth_doc(**over):
    doc = {"issuer": platform_base, "authorization_endpoint": platform_base + "/authorize",
           "ticket_endpoint": platform_base + "/ticket", "response_modes": ["bridge", "loopback"],
           "methods": [{"id": "password", "kind": "password", "display_name": "Pellmar Auth"},
                       {"id": "github", "kind": "oauth", "display_name": "GitHub", "allowed_hosts": ["github.com"]}]}
    for k, v in over.items():
        if v is None:
            doc.pop(k, None)
        else:
            doc[k] = v
    return json.dumps(doc, ensure_ascii=False)
for over in [{}, {"response_modes": ["bridge"]}, {"response_modes": [" LOOPBACK ", 5, ""]}, {"response_modes": []},
             {"response_modes": None}, {"response_modes": "loopback"},
             {"authorization_endpoint": platform_base + "/authorize?tenant=a&state=old&client_id=x"},
             {"authorization_endpoint": "not a url"}, {"authorization_endpoint": ""},
             {"authorization_endpoint": "https://auth.example.com/%zz"}, {"authorization_endpoint": 5},
             {"issuer": None}, {"ticket_endpoint": None}, {"ticket_endpoint": "javascript:alert(1)"},
             {"methods": None}, {"methods": {"id": "x"}}, {"methods": ["x", 5, None]},
             {"methods": [{"id": "a", "kind": "oauth", "enabled": False}, {"id": "b", "kind": "oauth", "enabled": True}]},
             {"methods": [{"id": "a", "kind": "oauth", "enabled": "yes"}]},
             {"methods": [{"id": "a", "kind": "oauth", "enabled": None, "display_name": "   "}]},
             {"methods": [{"id": "a"}, {"kind": "oauth"}, {"id": "", "kind": "oauth"}]},
             {"methods": [{"id": "gh", "kind": "oauth", "start_url": "https://github.example/start?x=1&redirect=old"}]},
             {"methods": [{"id": "gh", "kind": "oauth", "start_url": "::not a url"}]},
             {"methods": [{"id": "gh", "kind": "oauth", "allowed_hosts": [" GitHub.COM ", 5, "", "github.com"]}]},
             {"methods": [{"id": "gh", "kind": "oauth"}, {"id": "gh", "kind": "password", "display_name": "second"}]},
             {"methods": [{"id": "微信", "kind": "oauth", "display_name": "微信登录"}]},
             {"methods": [{"id": "m%d" % i, "kind": "oauth"} for i in range(40)]},
             {"issuer": 5}, {"extra": {"nested": [1, 2, {"deep": True}]}}]:
    put("auth_config", auth_doc(**over))
for s in ["{}", "[]", "null", '{"issuer":"x","authorization_endpoint":"x","ticket_endpoint":"x"}', "{",
          auth_doc()[:-10]]:
    put("auth_config", s)

# Account look-ups: the fake server's profile replies (0 /auth/uid, 1 /auth/uids, 2 /auth/query_self).
def profile(n, **over):
    p = {"uid": n, "username": "user%d" % n, "email": "user%d@example.com" % n, "stat": "user",
         "create_time": "2026-01-01 00:00:00", "personal_sign": "", "introduction": "", "public_email": False,
         "show_read_status": True, "show_online_status": True}
    p.update(over)
    return p
uid_replies = [profile(42), profile(42, stat="banned"), profile(42, stat=" Admin "), profile(42, username="名字 ☃"),
               profile(42, personal_sign=None, introduction="hello\nthere"), profile(42, username=5),
               profile(42, stat=["x"]), profile(42, uid="42"), {}, {"uid": 42}, profile(42, email=None)]
for r in uid_replies:
    put("account_lookups", b"\x00" + json.dumps(r, ensure_ascii=False).encode())
for s in ["", "not json", "[]", "null", '"text"', "{", '{"uid":42,"username":"a","username":"b"}']:
    put("account_lookups", b"\x00" + s.encode())
for r in [{"42": profile(42), "43": profile(43)}, {"42": profile(42)}, {}, {"x": profile(1), "44": 5},
          {"-1": profile(-1)}, {"9999999999999999999": profile(1)}, {"0042": profile(42)}, {"42": profile(42, username=7)},
          {" 42": profile(42)}]:
    put("account_lookups", b"\x01" + json.dumps(r).encode())
for s in ["[]", "nope", "{"]:
    put("account_lookups", b"\x01" + s.encode())
for r in [profile(42), profile(42, uid="42"), profile(42, uid=42.5), profile(42, uid=None), profile(42, uid=True),
          profile(42, uid=[42]), {"uid": 42}, {}, {"code": "auth.token_expired", "message": "expired"}]:
    put("account_lookups", b"\x02" + json.dumps(r).encode())
put("account_lookups", b"\x02True")

# The multi-instance registry as processes write it: live entries (a time far ahead) and stale ones.
def entry(inst, server="chat.example.com:443", uid=42, ts=9e15, **extra):
    e = {"inst": inst, "server": server, "uid": uid, "user": "bob", "ts": ts}
    e.update(extra)
    return e
registries = [[entry("1234-1767225600000000")], [entry("1234-1", ts=1000)], [entry("1234-1", uid=43)],
              [entry("1234-1", server="other.example.com:443")], [entry("1234-1", uid=42.0)], [entry("1234-1", uid="42")],
              [entry("1234-1", ts=None)], [entry("1234-1", ts="soon")], [entry("a"), entry("b", uid=7), entry("c", ts=1)],
              [entry("1234-1", server=None)], [{"inst": "x"}], [entry("1234-1", uid=43), "garbage", 5, None, []],
              [entry("1234-%d" % i, uid=i) for i in range(50)], [entry("名字", user="名字")],
              [entry("1234-1", uid=1e300)], [entry("1234-1", ts=-1e300)], [entry("1234-1", ts=1.7e12)]]
for r in registries:
    put("instance_registry", json.dumps(r, ensure_ascii=False))
for s in ["", "[]", "{}", "null", "[", "not json", '{"inst":"x"}', "[[[]]]", "\xff", '[{"uid":42,"uid":43}]',
          "[1, 2, 3]", "[" + json.dumps(entry("1")) + "]    trailing", '"text"']:
    put("instance_registry", s.encode("latin-1") if s == "\xff" else s)

# The cached server switches: 0 the cached text, 1 the whole preferences file.
switches = {"chat": {"private_chat": True, "group_chat": True, "group_create": True, "friend_request": True,
                     "read_receipt": True}, "forum": True, "sticker": True, "announcement": True, "presence": True}
import copy
def switched(**over):
    s = copy.deepcopy(switches)
    for k, v in over.items():
        if k in s["chat"]:
            s["chat"][k] = v
        else:
            s[k] = v
    return json.dumps(s)
cached = [json.dumps(switches), switched(forum=False), switched(presence=False, sticker=False),
          switched(private_chat=False, group_chat=False), switched(read_receipt="no"), switched(forum=None),
          switched(chat=[]), switched(chat=None), "{}", "[]", "null", "", "not json", "{", '"text"', "5",
          '{"chat":{"private_chat":false,"private_chat":true}}', '{"forum":0,"sticker":1}']
for s in cached:
    put("feature_flags", b"\x00" + s.encode())
for f in [{"cached_feature_flags": switched(forum=False), "isFirstLaunch": False}, {"cached_feature_flags": None},
          {"cached_feature_flags": 5}, {"cached_feature_flags": {"forum": False}}, {"cached_feature_flags": ""},
          {"cached_feature_flags": ["x"]}, {}, {"cached_feature_flags": switched(), "window_x": 10}]:
    put("feature_flags", b"\x01" + json.dumps(f).encode())
for s in ["", "{", "[]", "null"]:
    put("feature_flags", b"\x01" + s.encode())

# Drafts in the preferences file under the keys of the account the target signs in
# (https://chat.example.com, uid 42) and of others.
def acct(base, uid):
    return base64.urlsafe_b64encode(("%s:%d" % (base, uid)).encode()).decode()
def code(i):
    return base64.urlsafe_b64encode(i.encode()).decode()
me = acct("https://chat.example.com", 42)
def draft_key(scope, i, account=me):
    return "pellmar_draft_%s_%s_%s" % (account, scope, code(i))
def meta_key(scope, i, account=me):
    return "pellmar_draftmeta_%s_%s_%s" % (account, scope, code(i))
def draft(values):
    return json.dumps(values, ensure_ascii=False, separators=(",", ":"))
post = {"title": "A title", "content": "Some **content**", "attachments": [
    {"file_hash": "h1", "file_name": "a.png", "file_size": 10}, "x", 5]}
draft_files = [
    {draft_key("forum_post", "12"): draft(post), meta_key("forum_post", "12"): 1767225600000},
    {draft_key("forum_comment", "12_7"): draft({"content": "reply"}), meta_key("forum_comment", "12_7"): 1767225600001,
     draft_key("forum_create", "new"): draft({"title": "  forum  "})},
    {draft_key("chat", "U7"): draft({"text": "unsent"}), meta_key("chat", "U7"): 1},
    {draft_key("forum_post", "名字"): draft({"title": "t"}), meta_key("forum_post", "名字"): "not a number"},
    {draft_key("forum_post", "1"): "not json", draft_key("forum_post", "2"): draft([1, 2]), draft_key("forum_post", "3"): 5},
    {draft_key("forum_post", "1", acct("https://other.example.com", 42)): draft({"title": "other server"})},
    {draft_key("forum_post", "1", acct("https://chat.example.com", 43)): draft({"title": "other user"})},
    {"pellmar_draft_%s_forum_post_%s" % (me, "!!"): draft({"title": "bad code"})},
    {"pellmar_draft_%s_forum_post" % me: draft({"title": "no id"})},
    {"pellmar_draft_%s_" % me: "x"},
    {draft_key("forum_post", "1"): draft({"title": 5, "content": ["x"], "attachments": {"a": 1}})},
    {draft_key("forum_post", "a_b_c"): draft({"title": "underscores"}), meta_key("forum_post", "a_b_c"): 3},
    {draft_key("forum_post", str(i)): draft({"title": "t%d" % i}) for i in range(20)},
    {draft_key("forum_post", "1"): draft({"title": "t"}), "saveForumDrafts": False},
    {draft_key("chat", "U7"): draft({"text": "unsent"}), "saveChatDrafts": False},
    {"pellmar_ack_%s_group_enter_hint_%s" % (me, code("5")): "hint"},
    {draft_key("forum_post", "1"): draft({}), meta_key("forum_post", "1"): 9e18},
    {draft_key("forum_post", "1"): draft({"title": "t"}), meta_key("forum_post", "1"): -5},
]
for f in draft_files:
    put("drafts", json.dumps(f, ensure_ascii=False))
for s in ["", "{}", "{", "[]", "null"]:
    put("drafts", s)

# Room files of older client versions: JSON lists of messages as they wrote them.
legacy = [[msg(1, 1000, "legacy one"), msg(2, 2000, "legacy two")], [msg(1, 1000, "hello")], [],
          [msg(1, 1000, "a"), msg(1, 1000, "a again")], [msg(3, 3000, "名字 ☃")], [msg(4, 4000, "")],
          [dict(msg(5, 5000, "image"), type=1, contentType="image")], [dict(msg(6, 6000, "x"), mid=None)],
          [dict(msg(7, 7000, "x"), timestamp="7000")], [dict(msg(8, 8000, "x"), senderUid="42")],
          [msg(9, 9000, "x"), 5], [msg(10, 10000, "x"), {"not": "a message"}], [{}], ["text"],
          [dict(msg(11, 11000, "x"), timestamp=1e300)], [dict(msg(12, 12000, "x"), status=99, type=-1)],
          [msg(100 + i, 100000 + i, "many %d" % i) for i in range(40)]]
for l in legacy:
    put("legacy_json", json.dumps(l, ensure_ascii=False))
for s in ["", "{}", '{"not": "a list"}', "[", "null", "\xef\xbb\xbf[]", "[1,2,3]"]:
    put("legacy_json", s)

# Sticker cache files: a file hash line, then the bytes of the sticker files kept for the
# sticker readers.
bodies = []
for folder in ("sticker_file", "sticker_gzip"):
    for name in sorted(os.listdir(os.path.join(here, "corpus", folder))):
        bodies.append(open(os.path.join(here, "corpus", folder, name), "rb").read())
hashes = ["3f2a9c0d1e4b5a6f7e8d9c0b1a2f3e4d", "a", "名字", "x.sticker", "-rf", " spaced "]
for i, body in enumerate(bodies):
    put("sticker_cache", hashes[i % len(hashes)].encode() + b"\n" + body)
for h in ["", ".", "..", "../escape", "a/b", "a\\b", "a\x00b", "/abs", "." * 300, "x" * 255, "x" * 300]:
    put("sticker_cache", h.encode() + b"\nGIF89a")
put("sticker_cache", "f" * 64 + "\n")
put("sticker_cache", "表情".encode() + b"\n\x89PNG\r\n\x1a\n")
put("sticker_cache", b"with space\n\x1f\x8b\x08\x00")
put("sticker_cache", b"nohash")
put("sticker_cache", b"h1\n")

# File cache indexes with the cache's own schema: entries named as the cache names its files
# (the SHA-256 of the URL, and the name the target plants), entries that point elsewhere, and
# damaged files.
import sqlite3, tempfile
planted = "0" * 64
def index_file(rows, journal="WAL", extra_sql=""):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "index.sqlite")
        db = sqlite3.connect(path)
        db.execute("PRAGMA journal_mode=%s" % journal)
        db.execute("CREATE TABLE IF NOT EXISTS entries (url TEXT PRIMARY KEY NOT NULL, file TEXT NOT NULL, "
                   "valid_until INTEGER NOT NULL, etag TEXT, length INTEGER, last_used INTEGER)")
        db.execute("CREATE INDEX IF NOT EXISTS entries_last_used ON entries (last_used)")
        db.executemany("INSERT OR REPLACE INTO entries VALUES (?, ?, ?, ?, ?, ?)", rows)
        if extra_sql:
            db.executescript(extra_sql)
        db.commit()
        db.execute("PRAGMA journal_mode=DELETE")
        db.close()
        return open(path, "rb").read()
far = 4102444800000  # 2100: an entry used "then" is never stale
def row(url, name=None, used=far, valid=far, etag='"e1"', length=4):
    return (url, name if name is not None else hashlib.sha256(url.encode()).hexdigest(), valid, etag, length, used)
url = "https://chat.example.com/file/get_file/h1"
index_rows = [
    [row(url, planted)], [row(url, planted + ".png")], [row(url, planted), row(url + "2", planted + ".png")],
    [row(url, planted), row(url + "2", planted)], [row(url, "../outside")], [row(url, "x")], [row(url, "/etc/passwd")],
    [row(url, planted, used=1)], [row(url, planted, used=None)], [row(url, planted, etag=None, length=None)],
    [row(url)], [row(url + str(i), planted if i % 2 else planted + ".png", used=far - i) for i in range(8)],
    [row(url, planted.upper())], [row(url, planted + ".PNG")], [row(url, planted + ".toolongextension")],
    [row("", planted)], [row("名字", planted)], [row(url, planted, valid=-1)], [row(url, planted, used=-(2 ** 63))],
    [row(url, planted, used=2 ** 63 - 1)], [],
]
for rows in index_rows:
    put("file_cache_index", index_file(rows))
put("file_cache_index", index_file([row(url, planted)], journal="DELETE"))
put("file_cache_index", index_file([row(url, planted)], extra_sql="CREATE TABLE other(x); INSERT INTO other VALUES (1);"))
put("file_cache_index", index_file([row(url, planted)], extra_sql="DROP INDEX entries_last_used;"))
put("file_cache_index", index_file([], extra_sql="DROP TABLE entries; CREATE TABLE entries(url, file);"))
put("file_cache_index", index_file([], extra_sql="DROP TABLE entries; CREATE TABLE entries(url TEXT, file BLOB, "
                                   "valid_until TEXT, etag BLOB, length TEXT, last_used TEXT); "
                                   "INSERT INTO entries VALUES (X'00', X'30', 'soon', X'ff', 'x', 'later');"))
whole = index_file([row(url, planted), row(url + "2", planted + ".png")])
for cut in (0, 100, len(whole) // 2, len(whole) - 1):
    put("file_cache_index", whole[:cut])
put("file_cache_index", b"SQLite format 3\x00" + b"\xff" * 200)
put("file_cache_index", whole[:1024] + b"\xa5" * (len(whole) - 1024))

# The reply targets from the replies their tests hand the same readers: every raw string literal
# of a test file that calls one of the target's readers (or of the folders named), once behind
# each value of the target's first (reader-picking) byte. Named after the test file they come from.
def put_named(target, name, data):
    if isinstance(data, str):
        data = data.encode()
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, re.sub(r"[^A-Za-z0-9_.-]+", "-", name)), "wb") as f:
        f.write(data)


def raw_literals(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    return [m.group(2) for m in re.finditer(r'R"(\w*)\((.*?)\)\1"', text, re.S)]


test_sources = sorted(glob.glob(os.path.join(root, "tests", "**", "*.cpp"), recursive=True))
reply_targets = {
    # target: (values of the first byte, or None when the whole input is the reply; the readers; more folders)
    "admin_replies": (2, ["readApprovingForumList", "readServerSettingsReply"], ["tests/services/admin"]),
    "admin_account_replies": (4, ["readPunishmentCreated", "readPunishments", "readServerFiles", "readUserPage"],
                              ["tests/screens/admin"]),
    "session_lists": (None, ["readActionReply", "readDeviceList", "readSessionList"], []),
    "forum_search": (None, ["forumSearch", "readForumSearch", "ForumSearch"], ["tests/screens/search"]),
    "forum_replies": (8, ["readApprovingForumList", "readComments", "readForumList", "readMembers",
                          "readMemberships", "readMentionCandidates", "readPost", "readPostPage"],
                      ["tests/services/forums"]),
    "sticker_replies": (None, ["readConfirmedReply", "readCreatedPacksReply", "readLookupReply", "readMarketReply",
                               "readOwnedPacksReply", "readPackReply", "readUploadReply"], ["tests/services/stickers"]),
    "upload_replies": (None, ["UploadSession", "uploadFileBase64", "instantUpload"], ["tests/services/transfer/upload"]),
    "ticket_replies": (5, ["parseChangeReply", "parseCountReply", "parseCreateReply", "parseTicketDetail",
                           "parseTicketList"], ["tests/services/tickets"]),
    "search_replies": (None, ["readGroupSearchReply", "readUserSearchReply", "searchUsers", "searchGroups"],
                       ["tests/screens/search"]),
    "announcements": (None, ["readAnnouncements", "Announcement"], ["tests/screens/announcements"]),
    "debug_replies": (None, ["maskDebugSecrets", "prettyJson", "DebugRequest"], ["tests/screens/settings"]),
}
for target, (selectors, readers, folders) in reply_targets.items():
    pattern = re.compile(r"\b(" + "|".join(readers) + r")\b")
    seen = set()
    for path in test_sources:
        rel = os.path.relpath(path, root)
        if not (any(rel.startswith(f + "/") for f in folders)
                or pattern.search(open(path, encoding="utf-8", errors="replace").read())):
            continue
        stem = os.path.splitext(os.path.basename(path))[0]
        for i, s in enumerate(raw_literals(path)):
            if s in seen or len(s) > 16384:
                continue
            seen.add(s)
            if selectors is None:
                put_named(target, "%s-%02d" % (stem, i), s)
            else:
                for sel in range(selectors):
                    put_named(target, "%s-%02d-reader%d" % (stem, i, sel), bytes([sel]) + s.encode())

# Call signalling: the packets the call tests hand the socket, a few to an input as a call goes,
# after a first line that leaves the call ringing ("0") or answers it ("1").
call_lines = []
for path in test_sources:
    if "/calls/" in path or "/call/" in path:
        for s in raw_literals(path):
            for m in re.finditer(r'\{"type":"call\.[^\n]*', s):
                try:
                    json.loads(m.group(0))
                    call_lines.append(m.group(0))
                except ValueError:
                    pass
# And a call as two clients play it through the server, packet by packet.
sdp = "v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"
played = [
    {"type": "call.invite", "from_uid": 7, "call_id": "c1", "payload": {"sdp": sdp, "sdp_type": "offer"}},
    {"type": "call.ice", "from_uid": 7, "call_id": "c1",
     "candidate": {"candidate": "candidate:1 1 udp 2122260223 192.168.1.2 54321 typ host", "sdpMid": "0",
                   "sdpMLineIndex": 0}},
    {"type": "call.ice", "from_uid": 7, "call_id": "c1",
     "candidate": {"candidate": "candidate:2 1 udp 1686052607 203.0.113.5 54321 typ srflx raddr 192.168.1.2 rport 54321",
                   "sdpMid": "0", "sdpMLineIndex": 0}},
    {"type": "call.answer", "from_uid": 7, "call_id": "c1", "payload": {"sdp": sdp, "sdp_type": "answer"}},
    {"type": "call.ack", "call_id": "c1", "for": "call.invite", "status": "delivered"},
    {"type": "call.ack", "call_id": "c1", "for": "call.invite", "status": "offline"},
    {"type": "call.hangup", "from_uid": 7, "call_id": "c1", "reason": "hangup"},
    {"type": "call.hangup", "from_uid": 7, "call_id": "c1", "reason": "busy"},
    {"type": "call.hangup", "from_uid": 7, "call_id": "c1", "reason": "timeout"},
    {"type": "call.invite", "from_uid": 8, "call_id": "c2", "payload": {"sdp": sdp, "sdp_type": "offer"}},
    {"type": "call.ice", "from_uid": 8, "call_id": "c2", "candidate": None},
    {"type": "call.hangup", "from_uid": 8, "call_id": "c9", "reason": "cancel"},
]
call_lines += [json.dumps(p, separators=(",", ":")) for p in played]
call_lines = sorted(set(call_lines))
for i in range(len(call_lines)):
    for answered in (0, 1):
        window = (call_lines + call_lines)[i:i + 3]
        put_named("call_packets", "call-%02d-%s" % (i, "answered" if answered else "ringing"),
                  bytes([ord("0") + answered]) + b"\n" + "\n".join(window).encode() + b"\n")

# Message texts in Markdown: the paragraphs of the project's own documents and commit messages.
md_texts = []
for path in sorted(glob.glob(os.path.join(root, "*.md")) + glob.glob(os.path.join(root, "docs", "**", "*.md"),
                                                                       recursive=True)):
    for block in re.split(r"\n\s*\n", open(path, encoding="utf-8").read()):
        if 20 <= len(block) <= 2000:
            md_texts.append((os.path.splitext(os.path.basename(path))[0], block))
for i, (stem, block) in enumerate(md_texts[:60]):
    put_named("markdown", "%s-%02d" % (stem.lower(), i), block)

# The licence list as the build writes it, for a few packages of the build at a time.
def licence_list(packages):
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        listed = os.path.join(tmp, "packages.txt")
        out = os.path.join(tmp, "licences")
        open(listed, "w").write("\n".join(packages) + "\n")
        subprocess.run(["cmake", "-DPACKAGES=" + listed, "-DLOCKS=", "-DOUT=" + out, "-P",
                        os.path.join(root, "cmake", "GenerateLicenseList.cmake")], check=True, capture_output=True)
        return open(out, "rb").read()
debs = [l.split()[0] for l in open(os.path.join(root, "scripts", "packages.txt")) if l.split() and not l.startswith("#")]
kept_lists = 0
for deb in debs:
    data = licence_list([deb])
    if len(data) <= 32768 and kept_lists < 40:
        put_named("dependency_list", "package-" + deb, data)
        kept_lists += 1

# What a browser sends the loopback receiver: the heads of real browsers' requests for the
# callback, right and wrong.
heads = {
    "firefox": ["Host: 127.0.0.1:53683", "User-Agent: Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Gecko/20100101 Firefox/115.0",
                "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8",
                "Accept-Language: en-US,en;q=0.5", "Accept-Encoding: gzip, deflate, br", "Connection: keep-alive",
                "Upgrade-Insecure-Requests: 1", "Sec-Fetch-Dest: document", "Sec-Fetch-Mode: navigate",
                "Sec-Fetch-Site: cross-site"],
    "chromium": ["Host: 127.0.0.1:53683", "Connection: keep-alive", "sec-ch-ua: \"Chromium\";v=\"120\"",
                 "sec-ch-ua-mobile: ?0", "sec-ch-ua-platform: \"Linux\"", "Upgrade-Insecure-Requests: 1",
                 "User-Agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36",
                 "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,image/apng,*/*;q=0.8",
                 "Referer: https://chat.example.com/", "Accept-Encoding: gzip, deflate, br",
                 "Accept-Language: en-US,en;q=0.9"],
    "curl": ["Host: 127.0.0.1:53683", "User-Agent: curl/7.88.1", "Accept: */*"],
}
targets_lines = ["GET /auth/callback?state=S1-expected_state&ticket=tk-1 HTTP/1.1",
                 "GET /auth/callback?state=S1-expected_state&ticket= HTTP/1.1",
                 "GET /auth/callback?state=wrong&ticket=tk-1 HTTP/1.1",
                 "GET /auth/callback?ticket=tk-1&state=S1-expected_state&x=%00 HTTP/1.1",
                 "GET /favicon.ico HTTP/1.1", "POST /auth/callback HTTP/1.1", "GET / HTTP/1.0",
                 "GET /auth/callback?state=S1-expected_state&ticket=%E6%96%87 HTTP/1.1",
                 "HEAD /auth/callback?state=S1-expected_state&ticket=tk-1 HTTP/1.1",
                 "GET http://127.0.0.1:53683/auth/callback?state=S1-expected_state&ticket=tk-1 HTTP/1.1"]
for name, lines in heads.items():
    for i, first in enumerate(targets_lines):
        put_named("loopback_request", "%s-%02d" % (name, i), "\r\n".join([first] + lines) + "\r\n\r\n")
put_named("loopback_request", "firefox-cut-head", "\r\n".join([targets_lines[0]] + heads["firefox"][:3]))

# Download replies as servers send them: a Content-Disposition value, a newline, a file-information body.
dispositions = ['attachment; filename="report.pdf"', "attachment; filename*=UTF-8''%E6%8A%A5%E5%91%8A.pdf",
                'inline; filename="photo.jpg"', 'attachment; filename="a b.txt"; filename*=UTF-8\'\'a%20b.txt',
                "attachment", 'attachment; filename=""', 'attachment; filename="../../.bashrc"',
                'attachment; filename="C:\\\\Windows\\\\x.exe"', "attachment; filename=noquotes.zip",
                'form-data; name="file"; filename="upload.bin"']
infos = ['{"file_name":"report.pdf","size":2048,"mime_type":"application/pdf","hash":"h1"}',
         '{"name":"photo.jpg","blurhash":"LEHV6nWB2yk8pyo0adR*.7kCMdnj","width":640,"height":480,"has_thumb":true}',
         '{"file_name":"voice.m4a","size":12345,"mime_type":"audio/mp4","duration":3200}', "{}", "[]", "null",
         '{"error":"not found"}']
for i, d in enumerate(dispositions):
    for j, body in enumerate(infos[:3] if i > 2 else infos):
        put_named("file_info", "disposition-%02d-info-%d" % (i, j), d + "\n" + body)

# Pages' texts as the browser meets them: theme colours, addresses, user agents from real pages.
page_texts = ["#0f9d58", "#fff", "rgb(66, 133, 244)", "rgba(0,0,0,0.5)", "hsl(120, 100%, 25%)", "transparent",
              "rebeccapurple", "#12345678", "https://www.debian.org/", "https://example.com/a/b?c=d#e",
              "intent://scan/#Intent;scheme=zxing;package=com.google.zxing.client.android;S.browser_fallback_url=https%3A%2F%2Fexample.com;end",
              "intent://x#Intent;S.browser_fallback_url=javascript%3Aalert(1);end", "mailto:someone@example.com",
              "tel:+15551234567", "file:///etc/passwd", "javascript:alert(1)", "data:text/html,<b>x</b>",
              "https://upload.wikimedia.org/wikipedia/commons/a/a9/Example.jpg",
              "https://a.test/img/..%2F..%2Fetc%2Fpasswd", "https://a.test/img/", "https://xn--nxasmq6b.example/",
              "Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Gecko/20100101 Firefox/115.0",
              "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36",
              ".example.com" + "www.example.com", "example.comwww.example.com", "steam://run/440",
              "market://details?id=com.example", "about:blank", "https://user:pass@example.com:8443/path",
              "  https://example.com  ", "http://[::1]:8080/x"]
for i, t in enumerate(page_texts):
    put_named("browser_page_rules", "page-text-%02d" % i, t)

# The update server's answers: release texts with the project's own commit messages as notes,
# and digest files as sha256sum writes them.
log = subprocess.run(["git", "-C", root, "log", "-40", "--format=%s"], capture_output=True, text=True).stdout.splitlines()
for i, subject in enumerate(log[:24]):
    put_named("update_payload", "release-v0.%d.%d" % (i // 5, i % 5), "v0.%d.%d\n%s\n" % (i // 5, i % 5, subject))
for i, path in enumerate(sorted(glob.glob(os.path.join(root, "scripts", "*.sh")))[:8]):
    digest = hashlib.sha256(open(path, "rb").read()).hexdigest()
    put_named("update_payload", "digest-" + os.path.basename(path), "%s  %s\n" % (digest, os.path.basename(path)))

# Pictures, stickers and voice notes as real encoders write them: the program's logo and the
# system's own pictures in small sizes through ImageMagick (with the EXIF orientations a camera
# writes), sticker animations gzipped as .tgs files are, and short recordings through sox.
def tool(*args):
    return subprocess.run(list(args), capture_output=True, check=True).stdout
def have(name):
    return subprocess.run(["sh", "-c", "command -v " + name], capture_output=True).returncode == 0

if have("convert"):
    logo = os.path.join(root, "app", "assets", "logo.png")
    pictures = []
    for size in ("8x8", "48x48", "64x40", "1x1"):
        for fmt in ("png", "jpg", "gif", "webp", "bmp", "ico"):
            pictures.append(("logo-%s.%s" % (size, fmt), tool("convert", logo, "-resize", size + "!", fmt + ":-")))
    for orient in ("TopLeft", "TopRight", "BottomRight", "BottomLeft", "LeftTop", "RightTop", "RightBottom",
                   "LeftBottom"):
        pictures.append(("logo-orient-%s.jpg" % orient.lower(),
                         tool("convert", logo, "-resize", "16x12!", "-orient", orient, "jpg:-")))
    pictures.append(("logo-animated.gif", tool("convert", "-delay", "10", logo, "-resize", "8x8!", "(", logo, "-resize",
                                               "8x8!", "-negate", ")", "-loop", "0", "gif:-")))
    pictures.append(("logo-progressive.jpg", tool("convert", logo, "-resize", "24x24!", "-interlace", "Plane", "jpg:-")))
    pictures.append(("logo-grey.png", tool("convert", logo, "-resize", "16x16!", "-colorspace", "Gray", "png:-")))
    pictures.append(("logo-16bit.png", tool("convert", logo, "-resize", "8x8!", "-depth", "16", "png48:-")))
    for name, data in pictures:
        for target in ("image_header", "image_dimensions", "sticker_file"):
            if len(data) <= 16384:
                put_named(target, name, data)
        put_named("exif_reader", name, data)
    # A whole picture cut short, as a broken download leaves it.
    for name, data in pictures[:12]:
        put_named("image_header", "cut-" + name, data[: len(data) // 2])

# Sticker animations (Lottie) gzipped as .tgs files: the shapes the sticker tests use.
import gzip
lottie = []
for path in test_sources:
    if "/stickers/" in path:
        for s in raw_literals(path):
            if '"v"' in s and '"layers"' in s:
                lottie.append(s)
base_lottie = {"v": "5.5.2", "fr": 60, "ip": 0, "op": 60, "w": 512, "h": 512, "nm": "sticker", "ddd": 0,
               "assets": [], "layers": [{"ddd": 0, "ind": 1, "ty": 4, "nm": "shape", "sr": 1,
                                         "ks": {"o": {"a": 0, "k": 100}, "p": {"a": 0, "k": [256, 256, 0]}},
                                         "shapes": [{"ty": "el", "p": {"a": 0, "k": [0, 0]},
                                                     "s": {"a": 0, "k": [200, 200]}}], "ip": 0, "op": 60, "st": 0}]}
for fr, op, w in ((60, 60, 512), (30, 90, 512), (60, 180, 512), (24, 48, 256), (60, 600, 512), (0, 60, 512),
                  (60, 60, 100000)):
    over = dict(base_lottie, fr=fr, op=op, w=w, h=w)
    lottie.append(json.dumps(over))
for i, text in enumerate(sorted(set(lottie))):
    for level in (9, 6, 1):
        packed = gzip.compress(text.encode(), compresslevel=level, mtime=0)
        put_named("sticker_gzip", "lottie-%02d-level%d.tgs" % (i, level), packed)
        put_named("sticker_file", "lottie-%02d-level%d.tgs" % (i, level), packed)

# Voice notes: a second of tone, noise or silence in the formats a recorder or a phone writes.
if have("sox"):
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        sounds = [("tone", ["synth", "0.3", "sine", "440"]), ("sweep", ["synth", "0.3", "sine", "200-2000"]),
                  ("noise", ["synth", "0.3", "whitenoise"]), ("silence", ["trim", "0", "0.3"]),
                  ("speechlike", ["synth", "0.3", "pinknoise", "tremolo", "6", "90"])]
        for name, effect in sounds:
            for ext, opts in (("wav", ["-r", "8000", "-b", "8"]), ("ogg", ["-r", "16000"]), ("flac", ["-r", "8000"]),
                              ("aiff", ["-r", "8000", "-b", "8"]), ("au", ["-r", "8000"]), ("amr", ["-r", "8000"]),
                              ("wav16", ["-r", "16000", "-b", "16"])):
                out = os.path.join(tmp, "%s.%s" % (name, "wav" if ext == "wav16" else ext))
                source = ["-n"] if name != "silence" else ["-n", "-r", "8000", "-c", "1"]
                cmd = ["sox", "-q"] + source + opts + ["-c", "1", out] + effect
                if name == "silence":
                    cmd = ["sox", "-q", "-n"] + opts + ["-c", "1", out, "synth", "0.3", "sine", "0", "vol", "0"]
                if subprocess.run(cmd, capture_output=True).returncode == 0:
                    data = open(out, "rb").read()
                    if 1024 < len(data) <= 32768:
                        put_named("waveform", "%s.%s" % (name, ext), data)

# Replies whose tests build them in code: the fake server's shapes for the same calls, with the
# variations the real server shows (missing members, other types, an error instead).
def shaped(target, name, value):
    put_named(target, name, value if isinstance(value, str) else json.dumps(value, ensure_ascii=False))

def session(i, **over):
    s = {"session_id": "s%d" % i, "jti": "j%d" % i, "device_id": "d%d" % i, "device_name": "Laptop %d" % i,
         "platform": ["linux", "android", "windows", "ios"][i % 4], "ip": "203.0.113.%d" % i,
         "ua": "Pellmar/0.5 (Linux)", "issued_at": 1700000000 + i, "expires_at": 1800000000 + i,
         "last_seen_at": 1700000500 + i, "is_current": i == 0, "label": "名字 %d" % i}
    s.update(over)
    return s
def device(i, **over):
    d = {"device_id": "d%d" % i, "device_name": "Phone %d" % i, "platform": "android", "created_at": 1700000000 + i,
         "last_seen": 1700000900 + i, "label": "", "sessions": i}
    d.update(over)
    return d
session_replies = {
    "sessions-one": {"sessions": [session(0)]}, "sessions-three": {"sessions": [session(i) for i in range(3)]},
    "sessions-empty": {"sessions": []}, "sessions-max": {"sessions": [session(0)], "max_per_user": 5},
    "sessions-no-id": {"sessions": [session(1, session_id=None)]}, "sessions-numbers": {"sessions": [session(2, ip=7, ua=[])]},
    "sessions-string-times": {"sessions": [session(3, issued_at="1700000000", expires_at="soon")]},
    "sessions-not-list": {"sessions": {"s1": session(1)}}, "sessions-error": {"error": "permission_denied"},
    "devices-one": {"devices": [device(0)]}, "devices-two": {"devices": [device(0), device(1, label="work")]},
    "devices-empty": {"devices": []}, "devices-null-name": {"devices": [device(2, device_name=None)]},
    "devices-objects": {"objects": [device(0)], "list": [device(1)]}, "devices-tokens": {"devices": [device(0)], "tokens": [session(0)]},
    "action-success": {"success": True}, "action-failure": {"success": False}, "action-string": {"success": "true"},
    "action-error": {"success": False, "error": "not_found"}, "action-true-text": "True", "action-false-text": "False",
    "action-empty": {}, "list-top": [session(0), session(1)], "null": "null", "html": "<html>502 Bad Gateway</html>",
    "sessions-current-two": {"sessions": [session(0), session(1, is_current=True)]},
    "sessions-big-times": {"sessions": [session(4, issued_at=2 ** 63 - 1, expires_at=-(2 ** 63))]},
    "sessions-float-times": {"sessions": [session(5, issued_at=1.7e9, last_seen_at=1e300)]},
    "devices-nested": {"devices": [[device(0)]]}, "sessions-and-devices": {"sessions": [session(0)], "devices": [device(0)]},
}
for name, value in session_replies.items():
    shaped("session_lists", name, value)

def hit(kind, i, **over):
    h = {"kind": kind, "fid": i, "pid": 100 + i, "title": "Post %d about Qt" % i, "content": "line one\nline two %d" % i,
         "forum_name": "General", "introduction": "All things %d" % i}
    h.update(over)
    return h
forum_search = {
    "both": {"forums": [hit("forum", 1)], "posts": [hit("post", 2)]}, "forums-only": {"forums": [hit("forum", i) for i in range(3)]},
    "posts-only": {"posts": [hit("post", i) for i in range(3)]}, "empty": {"forums": [], "posts": []},
    "first": {"first": {"forum": hit("forum", 1)}, "posts": [hit("post", 1)]},
    "post-nested": {"posts": [{"post": hit("post", 3), "forum": hit("forum", 3)}]},
    "crlf-content": {"posts": [hit("post", 4, content="a\r\nb\rc\u2028d")]}, "long-title": {"posts": [hit("post", 5, title="x" * 500)]},
    "missing-title": {"posts": [hit("post", 6, title=None)]}, "number-title": {"posts": [hit("post", 7, title=7)]},
    "hint": {"hint": "Try fewer words", "forums": []}, "error": {"error": "bad_request"}, "list-top": [hit("post", 1)],
    "cjk": {"posts": [hit("post", 8, title="论坛 帖子", content="内容\n第二行")]},
}
for name, value in forum_search.items():
    shaped("forum_search", name, value)
    shaped("forum_search", name + "-compact", json.dumps(value, separators=(",", ":")))
for name in ("null", "true", "[]", "{}", "\"text\""):
    shaped("forum_search", "plain-" + re.sub(r"\W", "", name or "x") or "x", name)

announcement = lambda i, **over: dict({"sender": 1 + i, "content": "Maintenance at %d:00" % i}, **over)
announcements = {
    "one": {"1700000000": announcement(0)}, "three": {str(1700000000 + i): announcement(i) for i in range(3)},
    "empty": {}, "not-seconds": {"abc": announcement(1)}, "negative": {"-5": announcement(2)},
    "huge-id": {"99999999999999999999": announcement(3)}, "no-content": {"1700000001": {"sender": 2}},
    "number-content": {"1700000002": announcement(4, content=5)}, "sender-text": {"1700000003": announcement(5, sender="root")},
    "markdown": {"1700000004": announcement(6, content="**Bold** [link](https://example.com)\n- item")},
    "list": [announcement(0)], "error": {"error": "permission_denied"}, "true": "True", "html": "<h1>500</h1>",
    "unordered": {"1700000010": announcement(1), "1700000002": announcement(2), "1700000005": announcement(3)},
    "cjk": {"1700000006": announcement(7, content="系统维护通知")}, "millis": {"1700000000000": announcement(8)},
    "zero": {"0": announcement(9)}, "nested": {"1700000007": {"sender": 1, "content": {"text": "x"}}},
    "duplicates": '{"1700000000":{"sender":1,"content":"a"},"1700000000":{"sender":2,"content":"b"}}',
}
for name, value in announcements.items():
    shaped("announcements", name, value)
    if not isinstance(value, str):
        shaped("announcements", name + "-spaced", json.dumps(value, indent=2, ensure_ascii=False))

upload = {
    "instant": {"success": True, "instant": True, "file_hash": "h" * 64}, "session": {"success": True, "file_id": "f1",
                                                                                   "chunk_total": 4},
    "chunk": {"success": True, "chunk_index": 2, "chunk_total": 4}, "done": {"success": True, "file_hash": "ab" * 32},
    "mismatch": {"success": False, "error": "hash_mismatch", "expected_hash": "cd" * 32},
    "bad-chunk": {"success": False, "error": "bad_chunk_size"}, "unknown-id": {"success": False, "error": "unknown_file_id"},
    "refused": {"success": False, "error": "chunk_refused"}, "disk": {"success": False, "error": "server_disk"},
    "no-success": {"file_id": "f2"}, "success-text": {"success": "yes", "file_id": "f3"},
    "numbers": {"success": True, "file_id": 5, "file_hash": 6}, "filename": {"success": True, "filename": "名字.png"},
    "stored-session": {"file_id": "f1", "file_hash": "ab" * 32, "filename": "a.bin", "chunk_total": 3, "chunk_index": 1,
                       "expected_hash": "ab" * 32},
    "stored-session-negative": {"file_id": "f1", "chunk_total": -1, "chunk_index": 9},
    "stored-session-huge": {"file_id": "f1", "chunk_total": 2 ** 62, "chunk_index": 2 ** 62},
    "list": [{"success": True}], "true": "True", "null": "null", "error-only": {"error": "bad_request"},
}
for name, value in upload.items():
    shaped("upload_replies", name, value)
    if not isinstance(value, str):
        shaped("upload_replies", name + "-compact", json.dumps(value, separators=(",", ":")))

user = lambda i, **over: dict({"uid": 100 + i, "username": "user%d" % i, "name": "User %d" % i, "sign": "hi %d" % i}, **over)
group = lambda i, **over: dict({"gid": 200 + i, "groupname": "group%d" % i, "name": "Group %d" % i,
                                "introduction": "About %d" % i, "member_count": 3 + i, "allow_direct_join": i % 2 == 0,
                                "require_review": i % 2 == 1}, **over)
search = {
    "users": [user(i) for i in range(3)], "users-more": {"users": [user(0)], "has_more": True},
    "groups": [group(i) for i in range(3)], "groups-more": {"groups": [group(0)], "has_more": False},
    "empty-list": [], "error": {"error": "bad_request"}, "user-no-name": [user(4, username=None)],
    "user-string-uid": [user(5, uid="105")], "group-negative-count": [group(6, member_count=-1)],
    "cjk": [user(7, username="名字", sign="签名")], "group-cjk": [group(8, name="小组", introduction="介绍")],
    "user-signs": {"user_signs": {"100": "hello"}, "users": [user(0)]}, "null-items": [None, user(1)],
    "nested": {"body": [user(0)]}, "true": "True", "html": "<html></html>", "huge-uid": [user(9, uid=2 ** 63 - 1)],
}
for name, value in search.items():
    shaped("search_replies", name, value)
    if not isinstance(value, str):
        shaped("search_replies", name + "-spaced", json.dumps(value, indent=1, ensure_ascii=False))
