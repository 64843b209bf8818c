#!/usr/bin/env python3
# Writes the made seeds of corpus/ (small sound fonts and damaged copies of them,
# some cut from TestSans.pfb and TestSans.fond); run again after changing it.

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def write(kind, name, data):
    with open(os.path.join(CORPUS, kind, name), "wb") as f:
        f.write(bytes(data))


def read(kind, name):
    with open(os.path.join(CORPUS, kind, name), "rb") as f:
        return f.read()


def u16(v):
    return struct.pack(">H", v & 0xFFFF)


def u32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def patch(data, at, new):
    out = bytearray(data)
    out[at:at + len(new)] = new
    return bytes(out)


# ---- sfnt ----

def checksum(data):
    data = bytes(data) + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def sfnt(tables, version=0x00010000):
    """A single-face sfnt of (tag, bytes) tables in the order given, with its
    checksums right."""
    n = len(tables)
    selector = max(n.bit_length() - 1, 0)
    search = (1 << selector) * 16
    head = struct.pack(">IHHHH", version, n, search, selector, n * 16 - search)
    at = 12 + 16 * n
    records, body = b"", b""
    for tag, data in tables:
        records += tag.encode() + u32(checksum(data)) + u32(at + len(body)) + u32(len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(head + records + body)
    head_at = table_at(font, "head")
    if head_at is not None:
        font[head_at + 8:head_at + 12] = u32(0xB1B0AFBA - checksum(font))
    return bytes(font)


def record_at(font, tag):
    n = struct.unpack_from(">H", font, 4)[0]
    for i in range(n):
        at = 12 + 16 * i
        if font[at:at + 4] == tag.encode():
            return at
    return None


def table_at(font, tag):
    rec = record_at(font, tag)
    return None if rec is None else struct.unpack_from(">I", font, rec + 8)[0]


def set_record(font, tag, offset=None, length=None):
    rec = record_at(font, tag)
    if offset is not None:
        font = patch(font, rec + 8, u32(offset))
    if length is not None:
        font = patch(font, rec + 12, u32(length))
    return font


def t_head():
    return struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, 1000,
                       0, 0, 0, -200, 600, 800, 0, 8, 2, 0, 0)


def t_maxp(glyphs):
    return struct.pack(">IH", 0x00005000, glyphs)


def t_hhea(long_metrics):
    return struct.pack(">IhhhHhhhhhh4hhH", 0x00010000, 800, -200, 0, 600, 0, 0, 600, 1, 0, 0,
                       0, 0, 0, 0, 0, long_metrics)


def t_hmtx(advances, long_metrics):
    out = b"".join(struct.pack(">Hh", a, 0) for a in advances[:long_metrics])
    return out + b"".join(struct.pack(">h", 0) for _ in advances[long_metrics:])


def t_name(records):
    """records: (platform, encoding, language, id, text)."""
    storage, entries = b"", b""
    for platform, encoding, language, name_id, text in records:
        data = text.encode("utf-16-be") if platform in (0, 3) else text.encode("mac-roman")
        entries += struct.pack(">6H", platform, encoding, language, name_id, len(data), len(storage))
        storage += data
    return struct.pack(">3H", 0, len(records), 6 + len(entries)) + entries + storage


NAMES = [(3, 1, 0x409, 1, "Seed Sans"), (3, 1, 0x409, 2, "Bold"), (3, 1, 0x409, 4, "Seed Sans Bold"),
         (3, 1, 0x409, 5, "Version 1.000"), (3, 1, 0x409, 6, "SeedSans-Bold"),
         (3, 1, 0x407, 16, "Seed"), (1, 0, 0, 4, "Séed Sans Bold"), (1, 0, 0, 8, "Seed Foundry"),
         (0, 3, 0, 17, "Fett")]


def t_os2(weight=700):
    t = bytearray(78)
    t[4:8] = struct.pack(">HH", weight, 5)
    t[30:32] = u16(0x0805)
    t[32:42] = bytes(range(2, 12))
    t[58:62] = b"SEED"
    t[62:64] = u16(0x0020)
    return bytes(t)


def t_post(angle=-0x000C0000, fixed=0):
    return struct.pack(">IihhIIIII", 0x00030000, angle, -100, 50, fixed, 0, 0, 0, 0)


def cmap_format4(segments, glyph_ids):
    """segments: (start, end, delta, idRangeOffset); None points the
    segment at the start of glyph_ids."""
    n = len(segments)
    ends = b"".join(u16(s[1]) for s in segments)
    starts = b"".join(u16(s[0]) for s in segments)
    deltas = b"".join(u16(s[2]) for s in segments)
    ranges = b"".join(u16(2 * (n - i) if s[3] is None else s[3]) for i, s in enumerate(segments))
    body = ends + u16(0) + starts + deltas + ranges + b"".join(u16(g) for g in glyph_ids)
    selector = max(n.bit_length() - 1, 0)
    return struct.pack(">7H", 4, 14 + len(body), 0, 2 * n, 2 << selector, selector, 2 * n - (2 << selector)) + body


def cmap_format0(first, glyphs):
    ids = bytearray(256)
    ids[first:first + len(glyphs)] = bytes(glyphs)
    return struct.pack(">3H", 0, 262, 0) + bytes(ids)


def cmap_format12(groups, count=None):
    body = b"".join(struct.pack(">3I", *g) for g in groups)
    return struct.pack(">HHIII", 12, 0, 16 + len(body), 0, len(groups) if count is None else count) + body


def t_cmap(subtables):
    """subtables: (platform, encoding, bytes)."""
    header = struct.pack(">HH", 0, len(subtables))
    at = 4 + 8 * len(subtables)
    records, body = b"", b""
    for platform, encoding, data in subtables:
        records += struct.pack(">HHI", platform, encoding, at + len(body))
        body += data
    return header + records + body


CMAP = t_cmap([
    (3, 1, cmap_format4([(0x20, 0x22, 1 - 0x20, 0), (0x41, 0x42, 0, None), (0xFFFF, 0xFFFF, 1, 0)], [3, 0])),
    (1, 0, cmap_format0(0x20, [1, 2, 3])),
    (3, 10, cmap_format12([(0x20, 0x22, 1), (0x41, 0x41, 3)])),
])


def t_kern(pairs, count=None):
    sub = struct.pack(">7H", 0, 14 + 6 * len(pairs), 0x0001, len(pairs) if count is None else count, 6, 0, 0)
    sub += b"".join(struct.pack(">HHh", *p) for p in pairs)
    return struct.pack(">HH", 0, 1) + sub


def gpos_pairs_format1(firsts, seconds):
    coverage = struct.pack(">HH", 1, len(firsts)) + b"".join(u16(g) for g in firsts)
    sets = [u16(len(seconds)) + b"".join(struct.pack(">Hh", g, -40) for g in seconds) for _ in firsts]
    at = 10 + 2 * len(firsts)
    offsets, body = b"", b""
    for s in sets:
        offsets += u16(at + len(body))
        body += s
    return struct.pack(">5H", 1, at + len(body), 0x0004, 0, len(firsts)) + offsets + body + coverage


def gpos_pairs_format2(class1, class2, counts=None):
    """Class pairs with x advances; counts replaces the class counts stored."""
    values = b"".join(u16(-(c1 * class2 + c2)) for c1 in range(class1) for c2 in range(class2))
    coverage = struct.pack(">HHH", 1, 1, 1)
    class_def = struct.pack(">HHH", 2, 0, 0)
    at = 16 + len(values)
    class1, class2 = counts or (class1, class2)
    return (struct.pack(">8H", 2, at, 0x0004, 0, at + 6, at + 6, class1, class2) + values +
            coverage + class_def)


def gpos_lookup(kind, subtables):
    at = 6 + 2 * len(subtables)
    offsets, body = b"", b""
    for s in subtables:
        offsets += u16(at + len(body))
        body += s
    return struct.pack(">3H", kind, 0, len(subtables)) + offsets + body


def gpos_extension(subtable):
    return struct.pack(">HHI", 1, 2, 8) + subtable


def t_gpos(lookups, count=None):
    at = 2 + 2 * len(lookups)
    offsets, body = b"", b""
    for lookup in lookups:
        offsets += u16(at + len(body))
        body += lookup
    return struct.pack(">HHHHH", 1, 0, 0, 0, 10) + u16(len(lookups) if count is None else count) + offsets + body


GPOS = t_gpos([
    gpos_lookup(1, [b"\0" * 8]),  # single adjustment: passed over
    gpos_lookup(2, [gpos_pairs_format1([1, 2], [2, 3]), gpos_pairs_format2(2, 3)]),
    gpos_lookup(9, [gpos_extension(gpos_pairs_format1([3], [1]))]),
])


def cff_index(items, off_size=1):
    if not items:
        return u16(0)
    offsets, at = [1], 1
    for item in items:
        at += len(item)
        offsets.append(at)
    return (u16(len(items)) + bytes([off_size]) +
            b"".join(o.to_bytes(off_size, "big") for o in offsets) + b"".join(items))


# Top DICT: FontBBox of small and two-byte integers, a real ItalicAngle, and
# the ROS operator that marks a CID-keyed font.
CFF_TOP_DICT = (b"\x8b\x8b\xf8\x88\xf9\x50\x05" + b"\x1e\xa1\x2f\x0c\x02" +
                b"\x1c\x01\x87\x1c\x01\x88\x8b\x0c\x1e")


def t_cff(name=b"SeedSans-Bold", top_dict=CFF_TOP_DICT, off_size=1):
    return (bytes([1, 0, 4, 1]) + cff_index([name], off_size) + cff_index([top_dict], off_size) +
            cff_index([]) + cff_index([]))


GLYPHS = 4
ADVANCES = [500, 250, 600, 600]


def required(glyphs=GLYPHS, advances=ADVANCES, long_metrics=3, names=NAMES):
    return [("head", t_head()), ("hhea", t_hhea(long_metrics)), ("maxp", t_maxp(glyphs)),
            ("hmtx", t_hmtx(advances, long_metrics)), ("name", t_name(names))]


def truetype(optional=None, **kw):
    optional = optional if optional is not None else [
        ("OS/2", t_os2()), ("post", t_post()), ("cmap", CMAP), ("kern", t_kern([(1, 2, -30), (2, 3, 20)])),
        ("GPOS", GPOS)]
    outlines = [("glyf", b"\0" * 4), ("loca", b"\0" * (2 * (GLYPHS + 1)))]
    return sfnt(required(**kw) + outlines + optional)


def collection(fonts, offsets=None):
    """A "ttcf" of single-face fonts; offsets replaces the header's list."""
    out = bytearray(b"ttcf" + u32(0x00010000) + u32(len(fonts)) + b"\0" * (4 * len(fonts)))
    for i, font in enumerate(fonts):
        out += b"\0" * (-len(out) % 4)
        base = len(out)
        out[12 + 4 * i:16 + 4 * i] = u32(base)
        out += font
        for t in range(struct.unpack_from(">H", font, 4)[0]):
            rec = base + 12 + 16 * t + 8
            out[rec:rec + 4] = u32(struct.unpack_from(">I", out, rec)[0] + base)
    for i, offset in enumerate(offsets or []):
        out[12 + 4 * i:16 + 4 * i] = u32(offset)
    return bytes(out)


def make_sfnt():
    good = truetype()
    cid = sfnt(required() + [("OS/2", t_os2(400)), ("post", t_post(0, 1)), ("cmap", CMAP), ("CFF ", t_cff())],
               version=0x4F54544F)
    write("sfnt", "Seed.ttf", good)
    write("sfnt", "SeedCid.otf", cid)
    write("sfnt", "SeedPair.ttc", collection([good, cid]))

    # The directory: cut inside it, a table past the end or wrapping round,
    # tables on top of each other and of the directory, a tag twice.
    write("sfnt", "DirectoryCut.ttf", good[:12 + 16 * 4 + 7])
    hmtx_at = table_at(good, "hmtx")
    write("sfnt", "TablePastEnd.ttf", set_record(good, "hmtx", length=len(good) - hmtx_at + 1))
    write("sfnt", "TableOffsetWraps.ttf", set_record(good, "kern", offset=0xFFFFFFF0, length=0x20))
    head = table_at(good, "head")
    overlapping = good
    for tag in ("OS/2", "post", "cmap", "kern", "GPOS"):
        overlapping = set_record(overlapping, tag, offset=head, length=54)
    overlapping = set_record(overlapping, "name", offset=0, length=table_at(good, "glyf"))
    write("sfnt", "OverlappingTables.ttf", overlapping)
    write("sfnt", "TagTwice.ttf", patch(good, record_at(good, "kern"), b"head"))
    # Every stored checksum and the whole-file adjustment wrong.
    bad = bytearray(good)
    for t in range(struct.unpack_from(">H", good, 4)[0]):
        bad[12 + 16 * t + 4] ^= 0x5A
    bad[head + 8] ^= 0xFF
    write("sfnt", "BadChecksums.ttf", bad)

    # Required tables damaged: head's magic, more long metrics than glyphs,
    # a name table claiming more records than it holds, names outside its
    # storage.
    write("sfnt", "HeadMagicWrong.ttf", patch(good, head + 12, u32(0x5F0F3CF4)))
    write("sfnt", "MetricsPastGlyphs.ttf", truetype(long_metrics=4, glyphs=3, advances=ADVANCES[:3]))
    name = table_at(good, "name")
    write("sfnt", "NameCountHuge.ttf", patch(good, name + 2, u16(0xFFFF) + u16(0xFFF0)))
    outside = [(3, 1, 0x409, 1, "Seed")] * 4
    names = bytearray(t_name(outside))
    names[6 + 8:6 + 12] = u16(0xFFFF) + u16(0)     # longer than any name
    names[18 + 8:18 + 12] = u16(8) + u16(0xFFF0)   # past the storage
    names[30 + 8:30 + 12] = u16(3) + u16(0)        # half a UTF-16 unit over
    write("sfnt", "NamesOutsideStorage.ttf",
          sfnt(required()[:4] + [("name", bytes(names)), ("glyf", b"\0" * 4), ("loca", b"\0" * 10)]))
    # A face of 65535 glyphs sharing one advance: large but sound.
    write("sfnt", "GlyphCountHuge.ttf", truetype(glyphs=0xFFFF, long_metrics=1))

    # Optional tables damaged: each fails alone and leaves the face usable.
    write("sfnt", "OptionalTablesShort.ttf", truetype(optional=[
        ("OS/2", t_os2()[:40]), ("post", t_post()[:10]), ("cmap", CMAP[:20]), ("kern", t_kern([(1, 2, 3)])[:16]),
        ("GPOS", GPOS[:24]), ("GDEF", b"\0\1")]))
    write("sfnt", "OptionalCountsHuge.ttf", truetype(optional=[
        ("cmap", patch(CMAP, 2, u16(0xFFFF))), ("kern", t_kern([(1, 2, 3)], count=0xFFFF)),
        ("GPOS", t_gpos([], count=0xFFFF))]))
    write("sfnt", "CmapRangeOffsetPastEnd.ttf", truetype(optional=[
        ("cmap", t_cmap([(3, 1, cmap_format4([(0x20, 0xFE, 0, 0x7FF0), (0xFFFF, 0xFFFF, 1, 0)], [1])),
                         (1, 0, cmap_format0(0, [1])[:100])]))]))
    write("sfnt", "CmapGroupsHuge.ttf", truetype(optional=[
        ("cmap", t_cmap([(3, 10, cmap_format12([(0x20, 0xFFFFFFFF, 0xFFFFFFF0)], count=0x00100001))]))]))
    write("sfnt", "KernAndGposPastEnd.ttf", truetype(optional=[
        ("kern", struct.pack(">HH", 0, 3) + struct.pack(">3H", 0, 6, 0x0201) + struct.pack(">3H", 0, 0, 0x0201)),
        ("GPOS", t_gpos([gpos_lookup(9, [struct.pack(">HHI", 1, 2, 0x7FFFFFFF)])]))]))
    # Class counts far past the value records, and a coverage of the whole
    # glyph range twice.
    whole = struct.pack(">HH", 2, 2) + struct.pack(">3H", 0, 0xFFFF, 0) * 2
    pairs = struct.pack(">6H", 1, 12, 0x0004, 0, 1, 12 + len(whole)) + whole + u16(1) + struct.pack(">Hh", 2, -40)
    write("sfnt", "GposCountsHuge.ttf", truetype(optional=[
        ("GPOS", t_gpos([gpos_lookup(2, [gpos_pairs_format2(2, 3, counts=(0xFFFF, 0xFFFF))]),
                         gpos_lookup(2, [pairs])]))]))
    write("sfnt", "CffDamaged.otf", sfnt(required() + [
        ("CFF ", t_cff(off_size=5)), ("kern", b"")], version=0x4F54544F))
    write("sfnt", "CffRealUnterminated.otf", sfnt(required() + [
        ("CFF ", t_cff(top_dict=b"\x8b\x1e\x12\x34\x56"))], version=0x4F54544F))
    write("sfnt", "GlyfWithoutLoca.ttf", sfnt(required() + [("glyf", b"\0" * 4)]))

    # Collections: a count past its list, faces outside the file, at the
    # collection's own header, and inside a table.
    write("sfnt", "CollectionCountHuge.ttc", patch(collection([good]), 8, u32(0xFFFFFFFF)))
    first = 12 + 4 * 4
    write("sfnt", "CollectionOffsetsOutside.ttc",
          collection([good, cid, good, good], offsets=[0xFFFFFFF0, 1 << 20, 0, first + head]))


# ---- Type 1 ----

def pfb_segments(pfb):
    out, at = [], 0
    while at + 2 <= len(pfb) and pfb[at] == 0x80 and pfb[at + 1] != 3:
        n = struct.unpack_from("<I", pfb, at + 2)[0]
        out.append((pfb[at + 1], pfb[at + 6:at + 6 + n]))
        at += 6 + n
    return out


def pfb(segments, lengths=None):
    out = b""
    for i, (kind, data) in enumerate(segments):
        n = len(data) if lengths is None or lengths[i] is None else lengths[i]
        out += bytes([0x80, kind]) + struct.pack("<I", n) + data
    return out + b"\x80\x03"


def pfm(name, driver_info=147, size=None):
    body = bytearray(147) + name
    body[0:2] = b"\0\1"
    body[2:6] = struct.pack("<I", len(body) if size is None else size)
    body[139:143] = struct.pack("<I", driver_info)
    return bytes(body)


def make_type1():
    segments = pfb_segments(read("type1", "TestSans.pfb"))
    clear, secret, trailer = segments[0][1], segments[1][1], segments[2][1]
    write("type1", "TestSans.pfa", clear + secret.hex().encode() + b"\n" + trailer)
    # The encrypted part cut short of the length its segment gives.
    write("type1", "EexecCut.pfb", pfb(segments[:2])[:6 + len(clear) + 6 + len(secret) // 2])
    write("type1", "ClearTextLengthHuge.pfb", pfb(segments, lengths=[0xFFFFFFFF, None, None]))
    write("type1", "ClearTextPastEnd.pfb", pfb(segments[:1], lengths=[len(clear) + 3]))
    # Keys with no value or a longer name, strings left open, an escape at
    # the end; no eexec at all.
    write("type1", "OpenStrings.pfa",
          b"%!PS-AdobeFont-1.0: Open\n/FontNameX /Wrong def\n/FontName /Open def\n/ItalicAngle 1e999 def\n"
          b"/isFixedPitch\n/FullName (" + b"(" * 100 + b"x" * 4100 + b") def\n/Notice (trailing \\")
    write("type1", "KeyAtEnd.pfa", b"%!FontType1-1.0: K\n/FamilyName (K) def\n/FontName")
    write("type1", "CidFont.t1",
          b"%!PS-Adobe-3.0 Resource-CIDFont\n%%DocumentNeededResources: ProcSet (CIDInit)\n"
          b"/CIDInit /ProcSet findresource begin\n20 dict begin\n/CIDFontName /SeedCID-Light def\n"
          b"/CIDFontType 0 def\n/CIDSystemInfo 3 dict dup begin\n/Registry (Adobe) def\n/Ordering (Identity) def\n"
          b"/Supplement 0 def\nend def\n/FontMatrix [1 0 0 1 0 0] def\n%%BeginData: 100 Binary Bytes\n")
    name = b"TestSans-Bold\0"
    write("type1", "PfmDriverInfoPastEnd.pfm", pfm(name, driver_info=147 + len(name)))
    write("type1", "PfmDriverInfoHuge.pfm", pfm(name, driver_info=0xFFFFFFFF))
    write("type1", "PfmNameUnterminated.pfm", pfm(b"N" * 200))
    write("type1", "PfmSizeWrong.pfm", pfm(name, size=147))


# ---- Resource forks ----

def fork(resources):
    """A resource fork of (type, id, data, name) resources, grouped by type
    in first-seen order."""
    types = []
    for r in resources:
        if r[0] not in types:
            types.append(r[0])
    data, names, refs = b"", b"", {}
    for kind, rid, blob, name in resources:
        name_offset = 0xFFFF
        if name:
            name_offset = len(names)
            names += bytes([len(name)]) + name
        refs.setdefault(kind, []).append(struct.pack(">hHI4x", rid, name_offset, len(data)))
        data += u32(len(blob)) + blob
    type_list = 28
    ref_list = type_list + 2 + 8 * len(types)
    entries, ref_bytes = b"", b""
    for kind in types:
        entries += kind + u16(len(refs[kind]) - 1) + u16(ref_list - type_list + len(ref_bytes))
        ref_bytes += b"".join(refs[kind])
    body = u16(len(types) - 1) + entries + ref_bytes
    map_bytes = bytearray(28) + body
    map_bytes[24:28] = u16(type_list) + u16(len(map_bytes))
    map_bytes += names
    header = u32(256) + u32(256 + len(data)) + u32(len(data)) + u32(len(map_bytes))
    map_bytes[0:16] = header
    return bytes(header + b"\0" * 240 + data + map_bytes)


def map_at(resource_fork):
    return struct.unpack_from(">I", resource_fork, 4)[0]


def post_pieces(program, size):
    pieces, rid = [(b"POST", 501, b"\x00\x00% made", b"")], 502
    for kind, data in pfb_segments(program):
        for at in range(0, len(data), size):
            pieces.append((b"POST", rid, bytes([kind, 0]) + data[at:at + size], b""))
            rid += 1
    return pieces + [(b"POST", rid, b"\x05\x00", b"")]


def make_suitcase():
    fond = read("suitcase", "TestSans.fond")
    nfnt = [(b"NFNT", 1001 + i, bytes(26), b"") for i in range(3)]
    good = fork([(b"FOND", 256, fond, b"Test Sans")] + nfnt)
    m = map_at(good)

    # The fork's header and map: regions past the end, a resource's data
    # past its region or longer than the fork, a name outside the map, type
    # and reference counts the map cannot hold.
    write("suitcase", "MapPastEnd.suitcase", patch(good, 12, u32(len(good) - m + 1)))
    write("suitcase", "DataRegionPastEnd.suitcase", patch(good, 8, u32(len(good))))
    write("suitcase", "DataOffsetPastRegion.suitcase", patch(good, m + 28 + 2 + 16 + 4, u32(0x00FFFFF0)))
    write("suitcase", "DataLengthHuge.suitcase", patch(good, 256, u32(0xFFFFFFF0)))
    write("suitcase", "NamePastMap.suitcase", patch(good, m + 28 + 2 + 16 + 2, u16(0xFFF0)))
    write("suitcase", "TypeCountHuge.suitcase", patch(good, m + 28, u16(0xFFFE)))
    shared = bytearray(good)
    # Both types share one reference list of 4096 entries.
    shared[m + 28 + 2 + 4:m + 28 + 2 + 8] = u16(0x0FFF) + u16(2 + 16)
    shared[m + 28 + 2 + 8 + 4:m + 28 + 2 + 16] = u16(0x0FFF) + u16(2 + 16)
    write("suitcase", "ReferencesShared.suitcase", shared)

    # Families: bad style-table offsets and string indexes, in a suitcase
    # with bitmaps and as a family resource alone.
    table = struct.unpack_from(">I", fond, 24)[0]
    bad_indexes = patch(patch(fond, table + 10, bytes([90, 0, 7, 255])), len(fond) - 3, b"\0\xff")
    write("suitcase", "FondIndexesOutside.suitcase", fork([(b"FOND", 256, bad_indexes, b"\xa5 Seed")] + nfnt))
    write("suitcase", "FondStyleTablePastEnd.fond", patch(fond, 24, u32(len(fond) - 1)))
    write("suitcase", "FondAssociationHuge.fond", patch(fond, 52, u16(0x7FFF)))

    # A .dfont of a sound sfnt and damaged ones.
    write("suitcase", "SfntResources.dfont",
          fork([(b"sfnt", 128 + i, read("sfnt", f), b"") for i, f in enumerate(
              ("Seed.ttf", "TablePastEnd.ttf", "DirectoryCut.ttf", "CollectionOffsetsOutside.ttc"))] +
               [(b"sfnt", 200, b"", b"")]))

    # Printer files: pieces continued in the data fork again and again (the
    # fuzz target hands the fork in as the data fork too), a piece below the
    # first id and one without its kind, and no end.
    program = read("type1", "TestSans.pfb")
    pieces = post_pieces(program, 400)
    write("suitcase", "PostDataForkRepeated.lwfn",
          fork(pieces[:2] + [(b"POST", 503 + i, b"\x04\x00", b"") for i in range(64)] +
               [(b"POST", 567, b"\x05\x00", b"")]))
    odd = pieces[:3] + [(b"POST", 499, b"\x01\x00early", b""), (b"POST", 520, b"\x02", b"")]
    write("suitcase", "PostPiecesDamaged.lwfn", fork(odd))
    write("suitcase", "PostNoEnd.lwfn", fork(pieces[:-1]))


if __name__ == "__main__":
    make_sfnt()
    make_type1()
    make_suitcase()
