#!/usr/bin/env python3
# Writes the seeds of corpus/intake: the frames a client connection carries,
# built from the messages of the intake's tests (requests, a shutdown, replies,
# a self-addressed message, id lists at and over a small budget, nested trees,
# damaged copies); run again after changing it.

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus", "intake")


def frame(payload):
    data = payload.encode() if isinstance(payload, str) else payload
    return struct.pack(">I", len(data)) + data


def value(kind, items):
    return '<value type="%s" size="%d">%s</value>' % (kind, len(items), "".join(items))


def text(s):
    return "<str>%s</str>" % s


def number(n):
    return "<integer>%d</integer>" % n


def tree(entries):
    return "<kvtree>%s</kvtree>" % "".join('<kv key="%s">%s</kv>' % (k, v) for k, v in entries)


def message(action, msg_id, sender="test.client.1", data=None):
    entries = [("msg.action", value("string", [text(action)])),
               ("msg.id", value("string", [text(msg_id)])),
               ("msg.sender", value("string", [text(sender)]))]
    if data is not None:
        entries.append(("msg.data", value("kvtree", [tree(data)])))
    return tree(entries)


def write(name, data):
    with open(os.path.join(CORPUS, name), "wb") as f:
        f.write(data)


os.makedirs(CORPUS, exist_ok=True)
handshake = message("handshake", "hs-1")
ids = lambda n: [("ids", value("TUInt32", [number(i) for i in range(n)]))]
write("handshake", frame(handshake))
write("two-frames", frame(handshake) + frame(message("handshake", "hs-2")))
write("empty-frame-then-message", frame("") + frame(handshake))
write("shutdown", frame(message("shutdown", "sd-1", data=[("changingVault", value("bool", [number(0)]))])))
write("self-addressed", frame(message("noSuchAction", "loop-1", sender="corvanta.agent.0")))
write("replies", frame(message("fault.unknownMessage", "r-1")) + frame(message("success.ok", "r-2")))
write("ids-at-budget", frame(message("activateFonts", "ids-16", data=ids(16))))
write("ids-over-budget", frame(message("deactivateFonts", "ids-17", data=ids(17))))
write("nested-trees", frame(message("setFontAttributes", "nest-1", data=[
    ("fonts", value("kvtree", [tree([("id", value("TUInt32", [number(3)])),
                                      ("names", value("string", [text("A"), text("B&amp;C")]))])] * 3))])))
write("no-id", frame(tree([("msg.action", value("string", [text("handshake")]))])))
write("cut-off", frame(handshake)[:40])
write("not-xml", frame("\x00\xff<kvtree"))
write("length-past-end", struct.pack(">I", 0x7FFFFFFF) + handshake.encode())
