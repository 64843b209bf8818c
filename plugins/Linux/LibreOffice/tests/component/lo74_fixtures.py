#!/usr/bin/python3
"""Writes the adapter tests' fixtures without soffice: a Writer text (odt,
or docx in Word's format) or a Draw drawing (odg) with one paragraph per
font, optionally (ODF) a linked graphic and a user-defined property.

  lo74_fixtures.py <path> odt|odg|docx [<lang>:]<family>[/Bold][/Italic][/<weight>] ...
                   [--link <file>]... [--property <name> <file>]

A font with a language (ja, ar, he, hi) is that script's font of a
paragraph of its text (Asian for ja, complex for the others), the Western
font being DejaVu Sans; a number is a CSS weight (600, ODF only).
"""
import sys
import zipfile
from xml.sax.saxutils import escape, quoteattr

MIMES = {"odt": "application/vnd.oasis.opendocument.text", "odg": "application/vnd.oasis.opendocument.graphics"}
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" '
      'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" '
      'xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.3"')


WORD = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
WESTERN = "DejaVu Sans"
# Per language: its script's font slot, its language and country (ODF's
# attributes, Word's tag) and a text in it.
SCRIPTS = {"ja": ("asian", "ja", "JP", "日本語の組版見本です"), "ar": ("complex", "ar", "EG", "نص عربي للتجربة"),
           "he": ("complex", "he", "IL", "טקסט עברי לדוגמה"), "hi": ("complex", "hi", "IN", "हिन्दी का नमूना पाठ")}


def parse(font):
    """(language or None, family, bold, italic, weight or None)"""
    language = None
    if len(font) > 3 and font[2] == ":" and font[:2] in SCRIPTS:
        language, font = font[:2], font[3:]
    parts = font.split("/")
    weight = next((p for p in parts[1:] if p.isdigit()), None)
    return language, parts[0], "Bold" in parts, "Italic" in parts, weight


def write_docx(path, fonts):
    body = ""
    for n, font in enumerate(fonts):
        language, family, bold, italic, _ = parse(font)
        if language is None:
            name = quoteattr(family)
            marks = ("<w:b/>" if bold else "") + ("<w:i/>" if italic else "")
            body += ('<w:p><w:r><w:rPr><w:rFonts w:ascii=%s w:hAnsi=%s w:cs=%s/>%s</w:rPr>'
                     '<w:t>Sphinx of black quartz %d</w:t></w:r></w:p>' % (name, name, name, marks, n))
            continue
        slot, lang, country, text = SCRIPTS[language]
        western, script = quoteattr(WESTERN), quoteattr(family)
        tag = quoteattr("%s-%s" % (lang, country))
        if slot == "asian":
            fonts_xml = '<w:rFonts w:ascii=%s w:hAnsi=%s w:eastAsia=%s w:cs=%s/>' % (western, western, script, western)
            marks = ("<w:b/>" if bold else "") + ("<w:i/>" if italic else "") + '<w:lang w:eastAsia=%s/>' % tag
        else:
            fonts_xml = '<w:rFonts w:ascii=%s w:hAnsi=%s w:eastAsia=%s w:cs=%s/>' % (western, western, western, script)
            marks = (("<w:b/><w:bCs/>" if bold else "") + ("<w:i/><w:iCs/>" if italic else "") +
                     ("<w:rtl/>" if lang in ("ar", "he") else "") + '<w:lang w:bidi=%s/>' % tag)
        body += ('<w:p><w:r><w:rPr>%s%s</w:rPr><w:t>%s %d</w:t></w:r></w:p>'
                 % (fonts_xml, marks, escape(text), n))
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="%s"><w:body>%s'
                '</w:body></w:document>' % (WORD, body))
    types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types '
             'xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" '
             'ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" '
             'ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/'
             'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships '
            'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" '
            'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
            'Target="word/document.xml"/></Relationships>')
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels)
        z.writestr("word/document.xml", document)


def main(argv):
    path, kind = argv[0], argv[1]
    fonts, links, prop = [], [], None
    i = 2
    while i < len(argv):
        if argv[i] == "--link":
            links.append(argv[i + 1])
            i += 2
        elif argv[i] == "--property":
            prop = (argv[i + 1], open(argv[i + 2], encoding="utf-8").read())
            i += 3
        else:
            fonts.append(argv[i].replace("_", " "))
            i += 1
    if kind == "docx":
        write_docx(path, fonts)
        return
    parsed = [parse(f) for f in fonts]
    families = sorted({p[1] for p in parsed} | ({WESTERN} if any(p[0] for p in parsed) else set()))
    decls = "".join('<style:font-face style:name=%s svg:font-family=%s/>' % (quoteattr(f), quoteattr("'%s'" % f))
                    for f in families)
    styles, body = "", ""
    for n, (language, family, bold, italic, css) in enumerate(parsed):
        weight = css or ("bold" if bold else "normal")
        posture = "italic" if italic else "normal"
        if language is None:
            properties = 'style:font-name=%s fo:font-weight="%s" fo:font-style="%s"' % (quoteattr(family), weight,
                                                                                       posture)
            text = "Sphinx of black quartz"
        else:
            slot, lang, country, text = SCRIPTS[language]
            properties = ('style:font-name=%s style:font-name-%s=%s style:font-weight-%s="%s" '
                          'style:font-style-%s="%s" style:language-%s="%s" style:country-%s="%s"'
                          % (quoteattr(WESTERN), slot, quoteattr(family), slot, weight, slot, posture, slot, lang,
                             slot, country))
        styles += ('<style:style style:name="T%d" style:family="text"><style:text-properties %s/></style:style>'
                   % (n, properties))
        span = '<text:span text:style-name="T%d">%s %d</text:span>' % (n, escape(text), n)
        if kind == "odt":
            body += "<text:p>%s</text:p>" % span
        else:
            body += ('<draw:frame svg:x="1cm" svg:y="%dcm" svg:width="15cm" svg:height="1.5cm"><draw:text-box>'
                     '<text:p>%s</text:p></draw:text-box></draw:frame>' % (1 + 2 * n, span))
    for n, link in enumerate(links):
        image = ('<draw:frame draw:name="linked%s" svg:width="4cm" svg:height="4cm"%s><draw:image xlink:href=%s '
                 'xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>'
                 % (n + 1 if n else "", ' text:anchor-type="paragraph"' if kind == "odt" else ' svg:x="1cm" svg:y="20cm"',
                    quoteattr("file://" + link)))
        body += "<text:p>%s</text:p>" % image if kind == "odt" else image
    if kind == "odt":
        content_body = "<office:text>%s</office:text>" % body
    else:
        content_body = '<office:drawing><draw:page draw:name="page1">%s</draw:page></office:drawing>' % body
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s><office:font-face-decls>%s'
               '</office:font-face-decls><office:automatic-styles>%s</office:automatic-styles><office:body>%s'
               '</office:body></office:document-content>' % (NS, decls, styles, content_body))
    user = ""
    if prop:
        user = '<meta:user-defined meta:name=%s>%s</meta:user-defined>' % (quoteattr(prop[0]), escape(prop[1]))
    meta = ('<?xml version="1.0" encoding="UTF-8"?><office:document-meta %s><office:meta>'
            '<meta:generator>lo74_fixtures</meta:generator>%s</office:meta></office:document-meta>' % (NS, user))
    manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
                'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">'
                '<manifest:file-entry manifest:full-path="/" manifest:media-type="%s"/>'
                '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                '<manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/>'
                '</manifest:manifest>' % MIMES[kind])
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), MIMES[kind], compress_type=zipfile.ZIP_STORED)
        z.writestr("content.xml", content, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("meta.xml", meta, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("META-INF/manifest.xml", manifest, compress_type=zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    main(sys.argv[1:])
