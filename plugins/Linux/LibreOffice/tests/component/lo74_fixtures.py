#!/usr/bin/python3
"""Writes the adapter tests' fixtures without soffice: a Writer text (odt,
or docx in Word's format) or a Draw drawing (odg) with one paragraph per
font, optionally linked graphics (in docx, external image relationships)
and (ODF) a user-defined property; or a flat OpenDocument text,
spreadsheet, presentation or drawing (fodt, fods, fodp, fodg) that puts each
font in a part of its own, for soffice to convert. An ODT's --cell-link
puts its graphic in a table's cell, --header-link in the page's header
(styles.xml). --truncated-body ends content.xml inside its first
paragraph's long text, after its styles: the fonts can be read, the import
fails. --truncated-meta ends meta.xml inside its generator: the import
warns and goes on.

  lo74_fixtures.py <path> odt|odg|docx [<lang>:]<family>[/Bold][/Italic][/<weight>] ...
                   [--link <file>]... [--cell-link <file>]... [--header-link <file>]...
                   [--property <name> <file>] [--truncated-body|--truncated-meta]
  lo74_fixtures.py <path> fodt|fods|fodp|fodg <part>=<font> ...
  lo74_fixtures.py <path> anchors <folder>     (write_anchors)
  lo74_fixtures.py <path> graphics odt|odg|odp|ods|docx <place>=<name>=<file>[+<file>...] ...   (write_graphics)
  lo74_fixtures.py <path> png <width> <height>  (write_png)
  lo74_fixtures.py <path> tables <family> <family> [--roundrect-first]
                   (write_tables: .odp, .fodp or .pptx by the path)
  lo74_fixtures.py <path> masters <family> <family>
                   (write_masters: .odp or .pptx by the path)
  lo74_fixtures.py <path> shapes|mergedrows|roundrects <family>
                   (write_shapes: .pptx, .ppsx, .pptm or .potx by the path;
                   write_merged_rows: .odp; write_roundrects: .odg)

A font with a language (ja, ar, he, hi) is that script's font of a
paragraph of its text (Asian for ja, complex for the others), the Western
font being DejaVu Sans; a number is a CSS weight (600, ODF only). The flat
kinds also take zh (Asian), hy and ka (Western, in their own script).

Parts: fodt header, footer, footnote, endnote, footnotenumber and
endnotenumber (a note whose text is in the font, for its own number),
numbering (the label's character style), bullet (the bullet's font);
fods cell (a cell style for the first, the others direct formatting), rich
(a span in a cell), header, chart (its title); fodp slide, master, table
(two rows of wrapped text), notes (a box that grows with it); fodg slide,
master (in boxes that grow with their text, the font the shape's own). The body text, the list items and the cells' other text are in
DejaVu Sans.
"""
import math
import struct
import sys
import zipfile
import zlib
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
WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
DRAWINGML = "http://schemas.openxmlformats.org/drawingml/2006/main"
PIC = "http://schemas.openxmlformats.org/drawingml/2006/picture"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
WESTERN = "DejaVu Sans"
# Per language: its script's font slot, its language and country (ODF's
# attributes, Word's tag) and a text in it.
SCRIPTS = {"ja": ("asian", "ja", "JP", "日本語の組版見本です"), "ar": ("complex", "ar", "EG", "نص عربي للتجربة"),
           "he": ("complex", "he", "IL", "טקסט עברי לדוגמה"), "hi": ("complex", "hi", "IN", "हिन्दी का नमूना पाठ")}


# The flat kinds' Western scripts besides Latin, and Chinese.
FLAT_SCRIPTS = dict(SCRIPTS, zh=("asian", "zh", "CN", "你好世界，排版样本"), hy=("western", "hy", "AM", "Բարեւ աշխարհ"),
                    ka=("western", "ka", "GE", "ქართული ტექსტი"))


def parse(font):
    """(language or None, family, bold, italic, weight or None)"""
    language = None
    if len(font) > 3 and font[2] == ":" and font[:2] in FLAT_SCRIPTS:
        language, font = font[:2], font[3:]
    parts = font.split("/")
    weight = next((p for p in parts[1:] if p.isdigit()), None)
    return language, parts[0], "Bold" in parts, "Italic" in parts, weight


def write_docx(path, fonts, links=()):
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
    # Each link an inline picture whose blip names an external relationship,
    # as Word writes an image inserted with "Link to File".
    image_rels = ""
    for n, link in enumerate(links):
        rid = "rIdLink%d" % (n + 1)
        body += ('<w:p><w:r><w:drawing><wp:inline><wp:extent cx="1440000" cy="1440000"/><wp:docPr id="%d" '
                 'name="linked%s"/><a:graphic><a:graphicData uri="%s"><pic:pic><pic:nvPicPr><pic:cNvPr id="%d" '
                 'name="linked%s"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:link="%s"/><a:stretch>'
                 '<a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext '
                 'cx="1440000" cy="1440000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>'
                 '</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>'
                 % (n + 1, n + 1 if n else "", PIC, n + 1, n + 1 if n else "", rid))
        image_rels += ('<Relationship Id="%s" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                       'relationships/image" Target=%s TargetMode="External"/>' % (rid, quoteattr("file://" + link)))
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="%s" xmlns:wp="%s" '
                'xmlns:a="%s" xmlns:pic="%s" xmlns:r="%s"><w:body>%s</w:body></w:document>'
                % (WORD, WP, DRAWINGML, PIC, RELS, body))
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
        if image_rels:
            z.writestr("word/_rels/document.xml.rels", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                       '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s'
                       '</Relationships>' % image_rels)


def text_properties(font):
    """A font's ODF text properties and a text in its script."""
    language, family, bold, italic, css = parse(font)
    weight = css or ("bold" if bold else "normal")
    posture = "italic" if italic else "normal"
    if language is None or FLAT_SCRIPTS[language][0] == "western":
        properties = 'style:font-name=%s fo:font-weight="%s" fo:font-style="%s"' % (quoteattr(family), weight, posture)
        if language is None:
            return properties, "Sphinx of black quartz"
        _, lang, country, text = FLAT_SCRIPTS[language]
        return properties + ' fo:language="%s" fo:country="%s"' % (lang, country), text
    slot, lang, country, text = FLAT_SCRIPTS[language]
    return ('style:font-name=%s style:font-name-%s=%s style:font-weight-%s="%s" style:font-style-%s="%s" '
            'style:language-%s="%s" style:country-%s="%s"'
            % (quoteattr(WESTERN), slot, quoteattr(family), slot, weight, slot, posture, slot, lang, slot, country),
            text)


FLAT_NS = NS + (' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
                'xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" '
                'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"')
FLAT_MIMES = {"fodt": "text", "fods": "spreadsheet", "fodp": "presentation", "fodg": "graphics"}
DEFAULT_TEXT = ('<style:text-properties style:font-name=%s style:font-name-asian=%s style:font-name-complex=%s/>'
                % ((quoteattr(WESTERN),) * 3))


def write_flat(path, kind, parts):
    """A flat OpenDocument of the kind with each (part, font) in its part."""
    families = sorted({parse(font)[1] for _, font in parts} | {WESTERN})
    decls = "".join('<style:font-face style:name=%s svg:font-family=%s/>' % (quoteattr(f), quoteattr("'%s'" % f))
                    for f in families)
    styles, automatic, masters, body = "", "", "", ""
    spans = {}
    for n, (part, font) in enumerate(parts):
        properties, text = text_properties(font)
        automatic += ('<style:style style:name="T%d" style:family="text"><style:text-properties %s/></style:style>'
                      % (n, properties))
        spans[n] = '<text:span text:style-name="T%d">%s %d</text:span>' % (n, escape(text), n)
    named = [(n, part, font) for n, (part, font) in enumerate(parts)]
    if kind == "fodt":
        styles = ('<style:default-style style:family="paragraph">%s</style:default-style>'
                  '<style:style style:name="Standard" style:family="paragraph" style:class="text"/>' % DEFAULT_TEXT)
        header = footer = ""
        body = "<text:p>Body text in the default font.</text:p>"
        for n, part, font in named:
            if part == "header":
                header += "<text:p>%s</text:p>" % spans[n]
            elif part == "footer":
                footer += "<text:p>%s</text:p>" % spans[n]
            elif part in ("footnote", "endnote", "footnotenumber", "endnotenumber"):
                note = part.replace("number", "")
                body += ('<text:p>A %s follows.<text:note text:id="note%d" text:note-class="%s"><text:note-citation>'
                         '%d</text:note-citation><text:note-body><text:p>%s</text:p></text:note-body></text:note>'
                         '</text:p>' % (note, n, note, n + 1, spans[n]))
            elif part in ("numbering", "bullet"):
                properties, _ = text_properties(font)
                alignment = ('<style:list-level-properties text:list-level-position-and-space-mode="label-alignment">'
                             '<style:list-level-label-alignment text:label-followed-by="listtab" '
                             'text:list-tab-stop-position="1.5cm" fo:text-indent="-1cm" fo:margin-left="1.5cm"/>'
                             '</style:list-level-properties>')
                if part == "numbering":
                    styles += ('<style:style style:name="Label%d" style:family="text"><style:text-properties %s/>'
                               '</style:style><text:list-style style:name="List%d"><text:list-level-style-number '
                               'text:level="1" text:style-name="Label%d" style:num-suffix="." style:num-format="1">'
                               '%s</text:list-level-style-number></text:list-style>' % (n, properties, n, n, alignment))
                else:
                    styles += ('<text:list-style style:name="List%d"><text:list-level-style-bullet text:level="1" '
                               'text:bullet-char="•">%s<style:text-properties style:font-name=%s/>'
                               '</text:list-level-style-bullet></text:list-style>' % (n, alignment,
                                                                                    quoteattr(parse(font)[1])))
                body += ('<text:list text:style-name="List%d"><text:list-item><text:p>An item of the list.</text:p>'
                         '</text:list-item><text:list-item><text:p>Another item.</text:p></text:list-item></text:list>'
                         % n)
        automatic += ('<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" '
                      'fo:page-height="29.7cm" fo:margin="2cm"/><style:header-style><style:header-footer-properties '
                      'fo:min-height="0.5cm"/></style:header-style><style:footer-style><style:header-footer-properties '
                      'fo:min-height="0.5cm"/></style:footer-style></style:page-layout>')
        masters = ('<style:master-page style:name="Standard" style:page-layout-name="pm1">%s%s</style:master-page>'
                   % ("<style:header>%s</style:header>" % header if header else "",
                      "<style:footer>%s</style:footer>" % footer if footer else ""))
        body = "<office:text>%s</office:text>" % body
    elif kind == "fods":
        styles = ('<style:default-style style:family="table-cell">%s</style:default-style>'
                  '<style:style style:name="Default" style:family="table-cell"/>' % DEFAULT_TEXT)
        rows, header, shapes, first = "", "", "", True
        for n, part, font in named:
            properties, text = text_properties(font)
            if part == "cell":
                # The first as a cell style, the others as direct formatting.
                style = ('<style:style style:name="C%d" style:family="table-cell" style:parent-style-name="Default">'
                         '<style:text-properties %s/></style:style>' % (n, properties))
                if first:
                    styles += style
                else:
                    automatic += style
                first = False
                rows += ('<table:table-row><table:table-cell table:style-name="C%d" office:value-type="string">'
                         '<text:p>%s %d</text:p></table:table-cell></table:table-row>' % (n, escape(text), n))
            elif part == "rich":
                rows += ('<table:table-row><table:table-cell office:value-type="string"><text:p>Plain and %s'
                         '</text:p></table:table-cell></table:table-row>' % spans[n])
            elif part == "header":
                header += "<text:p>%s</text:p>" % spans[n]
            elif part == "chart":
                # A bar chart of two numbers below, titled in the font.
                shapes += ('<table:shapes><draw:frame svg:x="13cm" svg:y="1cm" svg:width="8cm" svg:height="6cm">'
                           '<draw:object><office:document office:mimetype="application/vnd.oasis.opendocument.chart"'
                           ' office:version="1.3"><office:automatic-styles><style:style style:name="title" '
                           'style:family="chart"><style:text-properties %s/></style:style></office:automatic-styles>'
                           '<office:body><office:chart><chart:chart chart:class="chart:bar" svg:width="8cm" '
                           'svg:height="6cm"><chart:title chart:style-name="title"><text:p>%s %d</text:p>'
                           '</chart:title><chart:plot-area table:cell-range-address="Sheet1.B1:Sheet1.B2">'
                           '<chart:axis chart:dimension="y" chart:name="primary-y"/><chart:series '
                           'chart:values-cell-range-address="Sheet1.B1:Sheet1.B2" chart:class="chart:bar"/>'
                           '</chart:plot-area></chart:chart></office:chart></office:body></office:document>'
                           '</draw:object></draw:frame></table:shapes>'
                           # A chart's styles name the family itself.
                           % (properties + ' fo:font-family=%s' % quoteattr("'%s'" % parse(font)[1]), escape(text), n))
                rows = ('<table:table-row><table:table-cell/><table:table-cell office:value-type="float" '
                        'office:value="3"><text:p>3</text:p></table:table-cell></table:table-row>'
                        '<table:table-row><table:table-cell/><table:table-cell office:value-type="float" '
                        'office:value="5"><text:p>5</text:p></table:table-cell></table:table-row>') + rows
        automatic += ('<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" '
                      'fo:page-height="29.7cm" fo:margin="2cm"/><style:header-style><style:header-footer-properties '
                      'fo:min-height="0.5cm"/></style:header-style></style:page-layout>'
                      '<style:style style:name="co1" style:family="table-column"><style:table-column-properties '
                      'style:column-width="12cm"/></style:style>')
        masters = ('<style:master-page style:name="Default" style:page-layout-name="pm1">%s'
                   '<style:footer style:display="false"/></style:master-page>'
                   % ("<style:header><style:region-center>%s</style:region-center></style:header>" % header
                      if header else '<style:header style:display="false"/>'))
        body = ('<office:spreadsheet><table:table table:name="Sheet1">%s<table:table-column table:style-name="co1"/>'
                '<table:table-column/>%s</table:table></office:spreadsheet>' % (shapes, rows))
    else:
        styles = ('<style:default-style style:family="graphic">%s</style:default-style>' % DEFAULT_TEXT)
        automatic += ('<style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" '
                      'fo:page-height="15.75cm" style:print-orientation="landscape"/></style:page-layout>'
                      '<style:style style:name="dp1" style:family="drawing-page"/>')
        master, slide, notes, y = "", "", "", 1
        for n, part, font in named:
            frame = ('<draw:frame svg:x="1cm" svg:y="%dcm" svg:width="24cm" svg:height="1.5cm"><draw:text-box>'
                     '<text:p>%s</text:p></draw:text-box></draw:frame>' % (y, spans[n]))
            if kind == "fodg":
                # Draw's text tool makes a box that grows with its text, the
                # font one of the shape's own attributes.
                properties, text = text_properties(font)
                styles += ('<style:style style:name="Font%d" style:family="graphic"><style:text-properties %s/>'
                           '</style:style>' % (n, properties))
                automatic += ('<style:style style:name="G%d" style:family="graphic" style:parent-style-name="Font%d">'
                              '<style:graphic-properties draw:auto-grow-width="true" draw:auto-grow-height="true" '
                              'fo:min-width="0cm" draw:stroke="none" draw:fill="none"/></style:style>' % (n, n))
                frame = ('<draw:frame draw:style-name="G%d" svg:x="1cm" svg:y="%dcm" svg:width="1cm" '
                         'svg:height="1.5cm"><draw:text-box><text:p>%s %d</text:p></draw:text-box></draw:frame>'
                         % (n, y, escape(text), n))
            # Room for a table's lines below it.
            y += 5 if part == "table" else 2
            if part == "slide":
                slide += frame
            elif part == "master":
                master += frame
            elif part == "table":
                # Two rows of two narrow columns whose text wraps: the rows
                # grow with it from their low heights.
                automatic += ('<style:style style:name="TC%d" style:family="table-column"><style:table-column-'
                              'properties style:column-width="6cm"/></style:style><style:style style:name="TR%d" '
                              'style:family="table-row"><style:table-row-properties style:row-height="0.5cm"/>'
                              '</style:style>' % (n, n))
                row = ('<table:table-row table:style-name="TR%d"><table:table-cell><text:p>%s</text:p>'
                       '</table:table-cell><table:table-cell><text:p>%s</text:p></table:table-cell></table:table-row>'
                       % (n, spans[n], spans[n]))
                slide += ('<draw:frame svg:x="1cm" svg:y="%dcm" svg:width="12cm" svg:height="1cm"><table:table>'
                          '<table:table-column table:style-name="TC%d" table:number-columns-repeated="2"/>%s%s'
                          '</table:table></draw:frame>' % (y - 5, n, row, row))
            elif part == "notes":
                # A notes box that grows with its text of some lines.
                automatic += ('<style:style style:name="N%d" style:family="presentation"><style:graphic-properties '
                              'draw:auto-grow-height="true" fo:min-height="1cm"/></style:style>' % n)
                notes += ('<draw:frame presentation:class="notes" presentation:style-name="N%d" svg:x="2cm" '
                          'svg:y="14cm" svg:width="17cm" svg:height="1cm"><draw:text-box><text:p>%s</text:p>'
                          '</draw:text-box></draw:frame>' % (n, " ".join([spans[n]] * 4)))
        masters = ('<style:master-page style:name="Master1" style:page-layout-name="PM1" draw:style-name="dp1">%s'
                   '</style:master-page>' % master)
        kind_body = "presentation" if kind == "fodp" else "drawing"
        body = ('<office:%s><draw:page draw:name="page1" draw:master-page-name="Master1">%s%s'
                '</draw:page></office:%s>'
                % (kind_body, slide, "<presentation:notes>%s</presentation:notes>" % notes if notes else "", kind_body))
    document = ('<?xml version="1.0" encoding="UTF-8"?><office:document %s office:mimetype='
                '"application/vnd.oasis.opendocument.%s"><office:font-face-decls>%s</office:font-face-decls>'
                '<office:styles>%s</office:styles><office:automatic-styles>%s</office:automatic-styles>'
                '<office:master-styles>%s</office:master-styles><office:body>%s</office:body></office:document>'
                % (FLAT_NS, FLAT_MIMES[kind], decls, styles, automatic, masters, body))
    with open(path, "w", encoding="utf-8") as out:
        out.write(document)


# The text of the tables' cells and the round rectangle, some lines long in them.
LONG_TEXT = "Sphinx of black quartz, judge my vow, and fetch the five boxing wizards"


def tables_deck(span, paragraph, roundrect_first=False):
    """The shapes of write_tables' slide, as data both formats write: each
    table (where it stands, its rows' stored heights in cm, its cells: text,
    whether the family is on a span or the paragraph's style, the rows a cell
    spans, and whether a group holds it), then the round rectangle (or, with
    roundrect_first, the round rectangle before the tables)."""
    text = LONG_TEXT
    return {
        "tables": [
            # Low rows the text grows, the face on a span and on a paragraph style.
            {"x": 1, "y": 1, "rows": [0.5, 0.5], "group": False,
             "cells": [[(text + " 1", "span", 1), (text + " 2", "paragraph", 1)],
                       [(text + " 3", "span", 1), (text + " 4", "paragraph", 1)]]},
            # A cell over two rows, and a row below it.
            {"x": 14, "y": 1, "rows": [0.5, 0.5, 0.5], "group": False,
             "cells": [[(text + " 5 " + text, "span", 2), ("a", "span", 1)],
                       [None, ("b", "paragraph", 1)],
                       [(text + " 6", "span", 1), ("c", "paragraph", 1)]]},
            # Rows higher than their text, in a group with a rectangle.
            {"x": 1, "y": 9, "rows": [3, 3], "group": True,
             "cells": [[("Short 7", "span", 1), ("Short 8", "paragraph", 1)],
                       [("Short 9", "span", 1), ("Short 10", "paragraph", 1)]]},
        ],
        "roundrect": {"x": 16, "y": 10, "width": 8, "height": 1, "text": text + " 11"},
        "families": {"span": span, "paragraph": paragraph},
        "roundrect_first": roundrect_first,
    }


# odf_roundrect's style: the shape grows with its text, centred in it.
ROUNDRECT_STYLE = ('<style:style style:name="gr1" style:family="graphic"><style:graphic-properties '
                   'draw:auto-grow-height="true" draw:textarea-vertical-align="middle"/></style:style>')


def odf_roundrect(shape, text_areas=False):
    """A round rectangle of style gr1 where shape says (x, y, width and height
    in cm; a turn in degrees, counter-clockwise about its corner, as soffice
    writes a turned shape), its text in the span style TS, as soffice writes
    one; with text_areas its text keeps inside the corners, as Draw's own does."""
    areas = ' draw:text-areas="?f3 ?f4 ?f5 ?f6"' if text_areas else ""
    place = ('svg:x="%dcm" svg:y="%dcm"' % (shape["x"], shape["y"]) if not shape.get("turn") else
             'draw:transform="rotate (%.10f) translate (%dcm %dcm)"' % (math.radians(shape["turn"]), shape["x"],
                                                                       shape["y"]))
    return ('<draw:custom-shape draw:style-name="gr1" %s svg:width="%dcm" '
            'svg:height="%dcm"><text:p><text:span text:style-name="TS">%s</text:span></text:p>'
            '<draw:enhanced-geometry svg:viewBox="0 0 21600 21600"%s draw:type="round-rectangle" '
            'draw:modifiers="3600" draw:enhanced-path="M ?f7 0 X 0 ?f8 L 0 ?f9 Y ?f7 21600 L ?f10 21600 X 21600 '
            '?f9 L 21600 ?f8 Y ?f10 0 Z N"><draw:equation draw:name="f0" draw:formula="45"/>'
            '<draw:equation draw:name="f1" draw:formula="$0 *sin(?f0 *(pi/180))"/>'
            '<draw:equation draw:name="f2" draw:formula="?f1 *3163/7636"/>'
            '<draw:equation draw:name="f3" draw:formula="left+?f2 "/>'
            '<draw:equation draw:name="f4" draw:formula="top+?f2 "/>'
            '<draw:equation draw:name="f5" draw:formula="right-?f2 "/>'
            '<draw:equation draw:name="f6" draw:formula="bottom-?f2 "/>'
            '<draw:equation draw:name="f7" draw:formula="left+$0 "/>'
            '<draw:equation draw:name="f8" draw:formula="top+$0 "/>'
            '<draw:equation draw:name="f9" draw:formula="bottom-$0 "/>'
            '<draw:equation draw:name="f10" draw:formula="right-$0 "/>'
            '<draw:handle draw:handle-position="$0 top" draw:handle-switched="true" '
            'draw:handle-range-x-minimum="0" draw:handle-range-x-maximum="10800"/></draw:enhanced-geometry>'
            '</draw:custom-shape>' % (place, shape["width"], shape["height"], escape(shape["text"]), areas))


def write_tables(path, span, paragraph, roundrect_first=False):
    """A deck written by hand, not by Impress: one slide of three tables of
    two 6 cm columns (tables_deck) and a round rectangle growing with
    its wrapped text; an OpenDocument package (.odp), a flat one (.fodp) or
    PowerPoint's (.pptx)."""
    deck = tables_deck(span, paragraph, roundrect_first)
    if path.endswith(".pptx"):
        write_tables_pptx(path, deck)
        return
    families = deck["families"]
    automatic, frames = odp_tables(deck["tables"], families)
    automatic += ROUNDRECT_STYLE
    roundrect = odf_roundrect(deck["roundrect"])
    slide = "".join(frames)
    slide = roundrect + slide if deck["roundrect_first"] else slide + roundrect
    masters = ('<style:master-page style:name="Master1" style:page-layout-name="PM1" draw:style-name="dp1"/>')
    write_odp(path, families, automatic, masters, [("Master1", slide)])


def odp_tables(tables, families):
    """tables_deck's tables as an OpenDocument presentation writes them: the
    automatic styles they need (6 cm columns, the rows' heights, the span's
    and the paragraph's styles TS and PS of the families) and each table's
    frame (in a group with a rectangle where the table says). A cell may
    name the columns it spans after its rows."""
    automatic = ('<style:style style:name="TC" style:family="table-column"><style:table-column-properties '
                 'style:column-width="6cm"/></style:style>'
                 '<style:style style:name="TS" style:family="text"><style:text-properties style:font-name=%s/>'
                 '</style:style><style:style style:name="PS" style:family="paragraph"><style:text-properties '
                 'style:font-name=%s/></style:style>' % (quoteattr(families["span"]), quoteattr(families["paragraph"])))
    heights = sorted({h for table in tables for h in table["rows"]})
    for h in heights:
        automatic += ('<style:style style:name="ro%s" style:family="table-row"><style:table-row-properties '
                      'style:row-height="%scm"/></style:style>' % (str(h).replace(".", "_"), h))
    def paragraph_of(cell):
        text, where = cell[:2]
        if where == "span":
            return '<text:p><text:span text:style-name="TS">%s</text:span></text:p>' % escape(text)
        return '<text:p text:style-name="PS">%s</text:p>' % escape(text)
    frames = []
    for table in tables:
        rows = ""
        for h, cells in zip(table["rows"], table["cells"]):
            rows += '<table:table-row table:style-name="ro%s">' % str(h).replace(".", "_")
            for cell in cells:
                if cell is None:
                    rows += "<table:covered-table-cell/>"
                    continue
                spanned = ' table:number-rows-spanned="%d"' % cell[2] if cell[2] > 1 else ""
                if len(cell) > 3:
                    spanned += ' table:number-columns-spanned="%d"' % cell[3]
                rows += "<table:table-cell%s>%s</table:table-cell>" % (spanned, paragraph_of(cell))
            rows += "</table:table-row>"
        frame = ('<draw:frame svg:x="%dcm" svg:y="%dcm" svg:width="12cm" svg:height="%scm"><table:table>'
                 '<table:table-column table:style-name="TC" table:number-columns-repeated="2"/>%s</table:table>'
                 '</draw:frame>' % (table["x"], table["y"], sum(table["rows"]), rows))
        if table.get("group"):
            frame = ('<draw:g>%s<draw:rect svg:x="%dcm" svg:y="%dcm" svg:width="1cm" svg:height="1cm"/></draw:g>'
                     % (frame, table["x"] + 12, table["y"]))
        frames.append(frame)
    return automatic, frames


def write_odp(path, families, automatic, masters, pages, master_automatic=""):
    """An OpenDocument presentation of 28 x 15.75 cm pages, each (its master's
    name, its shapes), the families and soffice's own declared: a package
    (.odp), the masters and their shapes' automatic styles (master_automatic)
    in its styles.xml, or a flat file (.fodp); a drawing's package (.odg)
    likewise."""
    office, mime = (("drawing", "graphics") if path.endswith(".odg") else ("presentation", "presentation"))
    decls = "".join('<style:font-face style:name=%s svg:font-family=%s/>' % (quoteattr(f), quoteattr("'%s'" % f))
                    for f in sorted(set(families.values()) | {WESTERN}))
    page_styles = ('<style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" '
                   'fo:page-height="15.75cm" style:print-orientation="landscape"/></style:page-layout>'
                   '<style:style style:name="dp1" style:family="drawing-page"/>')
    default = '<style:default-style style:family="graphic">%s</style:default-style>' % DEFAULT_TEXT
    body = ('<office:%s>%s</office:%s>'
            % (office, "".join('<draw:page draw:name="page%d" draw:master-page-name="%s">%s</draw:page>' % (n + 1, master, shapes)
                      for n, (master, shapes) in enumerate(pages)), office))
    if path.endswith(".fodp"):
        with open(path, "w", encoding="utf-8") as out:
            out.write('<?xml version="1.0" encoding="UTF-8"?><office:document %s office:mimetype='
                      '"application/vnd.oasis.opendocument.presentation"><office:font-face-decls>%s'
                      '</office:font-face-decls><office:styles>%s</office:styles><office:automatic-styles>%s%s'
                      '</office:automatic-styles><office:master-styles>%s</office:master-styles><office:body>%s'
                      '</office:body></office:document>' % (FLAT_NS, decls, default, page_styles,
                                                            automatic + master_automatic, masters, body))
        return
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s><office:font-face-decls>%s'
               '</office:font-face-decls><office:automatic-styles>%s</office:automatic-styles><office:body>%s'
               '</office:body></office:document-content>' % (FLAT_NS, decls, automatic, body))
    styles = ('<?xml version="1.0" encoding="UTF-8"?><office:document-styles %s><office:font-face-decls>%s'
              '</office:font-face-decls><office:styles>%s</office:styles><office:automatic-styles>%s%s'
              '</office:automatic-styles><office:master-styles>%s</office:master-styles></office:document-styles>'
              % (FLAT_NS, decls, default, page_styles, master_automatic, masters))
    meta = ('<?xml version="1.0" encoding="UTF-8"?><office:document-meta %s><office:meta>'
            '<meta:generator>lo74_fixtures</meta:generator></office:meta></office:document-meta>' % NS)
    write_package(path, "application/vnd.oasis.opendocument." + mime, content, styles, meta)


PML = "http://schemas.openxmlformats.org/presentationml/2006/main"
OFFICE_RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PACKAGE_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
EMU_CM = 360000


def emu(cm):
    return int(round(cm * EMU_CM))


def pptx_paragraph(text, where, families):
    """A paragraph of one run, the span family on the run or (where is
    "paragraph") none, for the list style to give."""
    face = '<a:latin typeface=%s/>' % quoteattr(families["span"])
    if where == "span":
        return '<a:p><a:r><a:rPr lang="en-GB" sz="1800">%s</a:rPr><a:t>%s</a:t></a:r></a:p>' % (face, escape(text))
    return '<a:p><a:r><a:rPr lang="en-GB" sz="1800"/><a:t>%s</a:t></a:r></a:p>' % escape(text)


def pptx_table(n, table, families):
    """A tables_deck table as shape n of a slide: a:tr's h the rows' heights,
    the family on a run or the cell's list style's first level."""
    def cell(c, covered=False):
        if covered:
            return '<a:tc vMerge="1"><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang="en-GB"/></a:p></a:txBody><a:tcPr/></a:tc>'
        text, where, spanned = c
        style = ('<a:lstStyle><a:lvl1pPr><a:defRPr><a:latin typeface=%s/></a:defRPr></a:lvl1pPr></a:lstStyle>'
                 % quoteattr(families["paragraph"]) if where == "paragraph" else "<a:lstStyle/>")
        return ('<a:tc%s><a:txBody><a:bodyPr/>%s%s</a:txBody><a:tcPr/></a:tc>'
                % (' rowSpan="%d"' % spanned if spanned > 1 else "", style, pptx_paragraph(text, where, families)))

    rows = "".join('<a:tr h="%d">%s</a:tr>' % (emu(h), "".join(cell(c, c is None) for c in cells))
                   for h, cells in zip(table["rows"], table["cells"]))
    return ('<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="%d" name="Table %d"/><p:cNvGraphicFramePr>'
            '<a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr><p:xfrm>'
            '<a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></p:xfrm><a:graphic><a:graphicData '
            'uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl><a:tblPr firstRow="1" '
            'bandRow="1"/><a:tblGrid><a:gridCol w="%d"/><a:gridCol w="%d"/></a:tblGrid>%s</a:tbl></a:graphicData>'
            '</a:graphic></p:graphicFrame>'
            % (n, n, emu(table["x"]), emu(table["y"]), emu(12), emu(sum(table["rows"])), emu(6), emu(6), rows))


def pptx_text_shape(n, name, shape, families, geometry, fit, turn="", box=False, anchor="ctr"):
    """Shape n, named name n: a preset geometry holding shape's text in the
    span family, its box fitted as fit says (a:spAutoFit grows it with its
    text), turned and flipped as turn's attributes of a:xfrm say; box: a
    text box, as PowerPoint's text tool makes one; anchor: the text's."""
    return ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="%s %d"/><p:cNvSpPr%s/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm%s>'
            '<a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></a:xfrm><a:prstGeom prst="%s"><a:avLst/>'
            '</a:prstGeom></p:spPr><p:txBody><a:bodyPr wrap="square" anchor="%s"><a:%s/></a:bodyPr>'
            '<a:lstStyle/>%s</p:txBody></p:sp>'
            % (n, name, n, ' txBox="1"' if box else "", turn, emu(shape["x"]), emu(shape["y"]), emu(shape["width"]),
               emu(shape["height"]), geometry, anchor, fit, pptx_paragraph(shape["text"], "span", families)))


def write_tables_pptx(path, deck):
    """tables_deck's slide as PowerPoint writes it."""
    families = deck["families"]
    shapes, n = "", 2
    for table in deck["tables"]:
        frame = pptx_table(n, table, families)
        n += 1
        if table["group"]:
            x, y = emu(table["x"]), emu(table["y"])
            cx, cy = emu(13), emu(sum(table["rows"]))
            frame = ('<p:grpSp><p:nvGrpSpPr><p:cNvPr id="%d" name="Group %d"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
                     '<p:grpSpPr><a:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/><a:chOff x="%d" y="%d"/>'
                     '<a:chExt cx="%d" cy="%d"/></a:xfrm></p:grpSpPr>%s<p:sp><p:nvSpPr><p:cNvPr id="%d" name="Box %d"/>'
                     '<p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/>'
                     '</a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:sp></p:grpSp>'
                     % (n, n, x, y, cx, cy, x, y, cx, cy, frame, n + 1, n + 1, x + emu(12), y, emu(1), emu(1)))
            n += 2
        shapes += frame
    roundrect = pptx_text_shape(n, "Rounded", deck["roundrect"], families, "roundRect", "spAutoFit")
    shapes = roundrect + shapes if deck["roundrect_first"] else shapes + roundrect
    write_pptx(path, [""], [(0, shapes)])


def write_masters(path, span, paragraph):
    """A deck of two masters, each with a text box in soffice's own face:
    the first's keeps its size, the second's grows with its wrapped text.
    Four slides, of the first master, the second, the first and the second
    again, each hold a table of low rows in the families: a cell over two
    rows, a row below it. PowerPoint's (.pptx: a:noAutofit and a:spAutoFit)
    or an OpenDocument package (.odp), whose boxes measure their lines by
    the face's size alone, as soffice saves a PowerPoint deck's shapes."""
    families = {"span": span, "paragraph": paragraph}
    text = LONG_TEXT
    box = {"x": 16, "y": 12, "width": 8, "height": 1, "text": text + " 0"}
    tables = [{"x": 1, "y": 1, "rows": [0.5, 0.5, 0.5],
               "cells": [[(text + " %d " % (2 * n + 1) + text, "span", 2), ("a", "span", 1)],
                         [None, ("b", "paragraph", 1)],
                         [(text + " %d" % (2 * n + 2), "span", 1), ("c", "paragraph", 1)]]} for n in range(4)]
    if path.endswith(".pptx"):
        masters = [pptx_text_shape(2, "Box", box, {"span": WESTERN}, "rect", fit) for fit in ("noAutofit", "spAutoFit")]
        write_pptx(path, masters, [(n % 2, pptx_table(2, table, families)) for n, table in enumerate(tables)])
        return
    automatic, frames = odp_tables(tables, families)
    master_automatic = "".join(
        '<style:style style:name="MB%d" style:family="graphic"><style:graphic-properties draw:auto-grow-height="%s" '
        'draw:stroke="none" draw:fill="none"/><style:paragraph-properties '
        'style:font-independent-line-spacing="true"/></style:style>' % (n + 1, grows)
        for n, grows in enumerate(("false", "true")))
    masters = "".join(
        '<style:master-page style:name="Master%d" style:page-layout-name="PM1" draw:style-name="dp1"><draw:frame '
        'draw:style-name="MB%d" svg:x="%dcm" svg:y="%dcm" svg:width="%dcm" svg:height="%dcm"><draw:text-box><text:p>'
        '%s</text:p></draw:text-box></draw:frame></style:master-page>'
        % (n, n, box["x"], box["y"], box["width"], box["height"], escape(box["text"])) for n in (1, 2))
    write_odp(path, families, automatic, masters, [("Master%d" % (n % 2 + 1), frame) for n, frame in enumerate(frames)],
              master_automatic)

# write_shapes' shapes, a column each: the preset ("box" for a text box),
# the turn in degrees (clockwise, as PowerPoint's) or a flip, whether the box
# grows with its text, and where its text is anchored.
SHAPE_CASES = [("roundRect", 0, True, "ctr"), ("roundRect", 30, True, "ctr"), ("roundRect", 90, True, "t"),
               ("rect", 270, True, "b"), ("box", 270, True, "t"), ("rect", "flipV", True, "ctr"),
               ("roundRect", "flipH", True, "b"), ("ellipse", 45, True, "ctr"), ("box", 90, True, "ctr"),
               ("roundRect", "flipV", True, "t"), ("rect", 30, False, "ctr"), ("roundRect", 180, True, "ctr")]


def write_shapes(path, family):
    """A slide of text shapes (SHAPE_CASES), four to a row, each 5 x 1 cm
    as the file gives it and holding a wrapped paragraph in the family:
    PowerPoint's deck, slide show, template or macro deck by the path."""
    shapes = ""
    for n, (preset, turn, grows, anchor) in enumerate(SHAPE_CASES):
        place = {"x": 1 + (n % 4) * 7, "y": 2 + (n // 4) * 5, "width": 5, "height": 1,
                 "text": "%s %d" % (LONG_TEXT, n)}
        attributes = (' %s="1"' % turn if isinstance(turn, str) else
                      ' rot="%d"' % (turn * 60000) if turn else "")
        shapes += pptx_text_shape(n + 2, "Shape", place, {"span": family}, "rect" if preset == "box" else preset,
                                  "spAutoFit" if grows else "noAutofit", attributes, preset == "box", anchor)
    write_pptx(path, [""], [(0, shapes)])


def write_merged_rows(path, family):
    """A presentation written by hand (.odp): a table of two 6 cm columns
    whose first two rows are one cell spanning both columns, then two rows of
    two cells, every row 0.5 cm as stored, the text in the family."""
    text = LONG_TEXT
    table = {"x": 1, "y": 1, "rows": [0.5, 0.5, 0.5, 0.5], "group": False,
             "cells": [[(text + " 1 " + text, "span", 2, 2), None], [None, None],
                       [(text + " 2", "span", 1), ("a", "span", 1)], [(text + " 3", "span", 1), ("b", "span", 1)]]}
    families = {"span": family, "paragraph": family}
    automatic, frames = odp_tables([table], families)
    write_odp(path, families, automatic, '<style:master-page style:name="Master1" style:page-layout-name="PM1" '
              'draw:style-name="dp1"/>', [("Master1", frames[0])])


def write_roundrects(path, family):
    """A drawing written by hand (.odg): round rectangles 9 cm and 7 cm wide
    side by side, each growing with its one paragraph in the family, its
    text inside the corners; on a second page a 7 cm one turned by 30
    degrees."""
    def roundrect(n, x, y, width, turn=0):
        return odf_roundrect({"x": x, "y": y, "width": width, "height": 1, "turn": turn,
                              "text": "%s %s %d" % (LONG_TEXT, LONG_TEXT, n)}, True)
    families = {"span": family, "paragraph": family}
    automatic = ROUNDRECT_STYLE + ('<style:style style:name="TS" style:family="text"><style:text-properties '
                                   'style:font-name=%s/></style:style>' % quoteattr(family))
    write_odp(path, families, automatic, '<style:master-page style:name="Master1" style:page-layout-name="PM1" '
              'draw:style-name="dp1"/>', [("Master1", roundrect(0, 1, 2, 9) + roundrect(1, 12, 2, 7)),
                                          ("Master1", roundrect(2, 4, 10, 7, 30))])


# The main part's type of PowerPoint's other kinds of files (a deck's by default).
PPTX_MAIN_TYPES = {
    ".ppsx": "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml",
    ".potx": "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml",
    ".pptm": "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml",
}


def write_pptx(path, masters, slides):
    """A PowerPoint package of masters, each a spTree's shapes with a blank
    layout and a theme of its own, and of slides, each (the index of its
    master, its spTree's shapes), in the presentation's order."""
    def emu(cm):
        return int(round(cm * EMU_CM))

    ns = 'xmlns:a="%s" xmlns:r="%s" xmlns:p="%s"' % (DRAWINGML, OFFICE_RELS, PML)
    tree = ('<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>'
            '<a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm>'
            '</p:grpSpPr>')
    layout = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sldLayout %s type="blank" preserve="1">'
              '<p:cSld name="Blank"><p:spTree>%s</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>'
              '</p:sldLayout>' % (ns, tree))

    def master(n, shapes):
        # Ids of masters and layouts share one range above 2^31.
        return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sldMaster %s><p:cSld><p:bg><p:bgRef '
                'idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg><p:spTree>%s%s</p:spTree></p:cSld><p:clrMap '
                'bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" '
                'accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>'
                '<p:sldLayoutIdLst><p:sldLayoutId id="%d" r:id="rId1"/></p:sldLayoutIdLst><p:txStyles>'
                '<p:titleStyle/><p:bodyStyle/><p:otherStyle/></p:txStyles></p:sldMaster>'
                % (ns, tree, shapes, 2147483649 + 2 * n))
    colours = "".join('<a:%s><a:srgbClr val="%s"/></a:%s>' % (name, value, name) for name, value in (
        ("dk1", "000000"), ("lt1", "FFFFFF"), ("dk2", "1F497D"), ("lt2", "EEECE1"), ("accent1", "4F81BD"),
        ("accent2", "C0504D"), ("accent3", "9BBB59"), ("accent4", "8064A2"), ("accent5", "4BACC6"),
        ("accent6", "F79646"), ("hlink", "0000FF"), ("folHlink", "800080")))
    fonts = '<a:latin typeface=%s/><a:ea typeface=""/><a:cs typeface=""/>' % quoteattr(WESTERN)
    fill = '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
    line = '<a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>'
    theme = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><a:theme xmlns:a="%s" name="Plain"><a:themeElements>'
             '<a:clrScheme name="Plain">%s</a:clrScheme><a:fontScheme name="Plain"><a:majorFont>%s</a:majorFont>'
             '<a:minorFont>%s</a:minorFont></a:fontScheme><a:fmtScheme name="Plain"><a:fillStyleLst>%s%s%s'
             '</a:fillStyleLst><a:lnStyleLst>%s%s%s</a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/>'
             '</a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/>'
             '</a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>%s%s%s</a:bgFillStyleLst></a:fmtScheme>'
             '</a:themeElements></a:theme>' % (DRAWINGML, colours, fonts, fonts, fill, fill, fill, line, line, line,
                                               fill, fill, fill))
    # The presentation's relationships: its masters rId1.., then its slides.
    master_ids = "".join('<p:sldMasterId id="%d" r:id="rId%d"/>' % (2147483648 + 2 * n, n + 1)
                         for n in range(len(masters)))
    slide_ids = "".join('<p:sldId id="%d" r:id="rId%d"/>' % (256 + n, len(masters) + n + 1) for n in range(len(slides)))
    presentation = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:presentation %s><p:sldMasterIdLst>'
                    '%s</p:sldMasterIdLst><p:sldIdLst>%s</p:sldIdLst><p:sldSz cx="%d" cy="%d"/><p:notesSz '
                    'cx="6858000" cy="9144000"/></p:presentation>' % (ns, master_ids, slide_ids, emu(28), emu(15.75)))

    def rels(*targets):
        return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="%s">%s</Relationships>'
                % (PACKAGE_RELS, "".join('<Relationship Id="rId%d" Type="%s/%s" Target="%s"/>' % (i + 1, OFFICE_RELS,
                                                                                                  kind, target)
                                         for i, (kind, target) in enumerate(targets))))
    main_type = "application/vnd.openxmlformats-officedocument.presentationml"
    overrides = ['<Override PartName="/ppt/presentation.xml" ContentType="%s"/>'
                 % PPTX_MAIN_TYPES.get(path[path.rfind("."):], main_type + ".presentation.main+xml")]
    for n in range(len(masters)):
        overrides += ['<Override PartName="/ppt/slideMasters/slideMaster%d.xml" ContentType="%s.slideMaster+xml"/>'
                      % (n + 1, main_type),
                      '<Override PartName="/ppt/slideLayouts/slideLayout%d.xml" ContentType="%s.slideLayout+xml"/>'
                      % (n + 1, main_type),
                      '<Override PartName="/ppt/theme/theme%d.xml" ContentType="application/vnd.openxmlformats-'
                      'officedocument.theme+xml"/>' % (n + 1)]
    overrides += ['<Override PartName="/ppt/slides/slide%d.xml" ContentType="%s.slide+xml"/>' % (n + 1, main_type)
                  for n in range(len(slides))]
    types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types '
             'xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" '
             'ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" '
             'ContentType="application/xml"/>%s</Types>' % "".join(overrides))
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels(("officeDocument", "ppt/presentation.xml")))
        z.writestr("ppt/presentation.xml", presentation)
        z.writestr("ppt/_rels/presentation.xml.rels",
                   rels(*([("slideMaster", "slideMasters/slideMaster%d.xml" % (n + 1)) for n in range(len(masters))] +
                          [("slide", "slides/slide%d.xml" % (n + 1)) for n in range(len(slides))])))
        for n, shapes in enumerate(masters):
            z.writestr("ppt/slideMasters/slideMaster%d.xml" % (n + 1), master(n, shapes))
            z.writestr("ppt/slideMasters/_rels/slideMaster%d.xml.rels" % (n + 1),
                       rels(("slideLayout", "../slideLayouts/slideLayout%d.xml" % (n + 1)),
                            ("theme", "../theme/theme%d.xml" % (n + 1))))
            z.writestr("ppt/slideLayouts/slideLayout%d.xml" % (n + 1), layout)
            z.writestr("ppt/slideLayouts/_rels/slideLayout%d.xml.rels" % (n + 1),
                       rels(("slideMaster", "../slideMasters/slideMaster%d.xml" % (n + 1))))
            z.writestr("ppt/theme/theme%d.xml" % (n + 1), theme)
        for n, (of, shapes) in enumerate(slides):
            z.writestr("ppt/slides/slide%d.xml" % (n + 1),
                       '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sld %s><p:cSld><p:spTree>%s%s'
                       '</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>'
                       % (ns, tree, shapes))
            z.writestr("ppt/slides/_rels/slide%d.xml.rels" % (n + 1),
                       rels(("slideLayout", "../slideLayouts/slideLayout%d.xml" % (of + 1))))


def main(argv):
    path, kind = argv[0], argv[1]
    if kind == "anchors":
        write_anchors(path, argv[2])
        return
    if kind == "graphics":
        write_graphics(path, argv[2], [tuple(a.split("=", 2)) for a in argv[3:]])
        return
    if kind == "png":
        write_png(path, int(argv[2]), int(argv[3]))
        return
    if kind == "tables":
        write_tables(path, argv[2].replace("_", " "), argv[3].replace("_", " "), argv[4:] == ["--roundrect-first"])
        return
    if kind == "masters":
        write_masters(path, argv[2].replace("_", " "), argv[3].replace("_", " "))
        return
    writers = {"shapes": write_shapes, "mergedrows": write_merged_rows, "roundrects": write_roundrects}
    if kind in writers:
        writers[kind](path, argv[2].replace("_", " "))
        return
    if kind in FLAT_MIMES:
        write_flat(path, kind, [tuple(a.replace("_", " ").split("=", 1)) for a in argv[2:]])
        return
    fonts, links, prop = [], [], None
    truncated = "--truncated-body" in argv
    truncated_meta = "--truncated-meta" in argv
    argv = [a for a in argv if a not in ("--truncated-body", "--truncated-meta")]
    i = 2
    while i < len(argv):
        if argv[i] in ("--link", "--cell-link", "--header-link"):
            links.append((argv[i][2:-5] or "body", argv[i + 1]))
            i += 2
        elif argv[i] == "--property":
            prop = (argv[i + 1], open(argv[i + 2], encoding="utf-8").read())
            i += 3
        else:
            fonts.append(argv[i].replace("_", " "))
            i += 1
    if kind == "docx":
        write_docx(path, fonts, [link for _, link in links])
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
    header = ""
    for n, (place, link) in enumerate(links):
        image = ('<draw:frame draw:name="linked%s" svg:width="4cm" svg:height="4cm"%s><draw:image xlink:href=%s '
                 'xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>'
                 % (n + 1 if n else "", ' text:anchor-type="paragraph"' if kind == "odt" else ' svg:x="1cm" svg:y="20cm"',
                    quoteattr("file://" + link)))
        if kind != "odt":
            body += image
        elif place == "header":
            header += "<text:p>%s</text:p>" % image
        elif place == "cell":
            body += ('<table:table table:name="Table%d"><table:table-column/><table:table-row><table:table-cell>'
                     '<text:p>%s</text:p></table:table-cell></table:table-row></table:table>' % (n + 1, image))
        else:
            body += "<text:p>%s</text:p>" % image
    if kind == "odt":
        content_body = "<office:text>%s</office:text>" % body
    else:
        content_body = '<office:drawing><draw:page draw:name="page1">%s</draw:page></office:drawing>' % body
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s><office:font-face-decls>%s'
               '</office:font-face-decls><office:automatic-styles>%s</office:automatic-styles><office:body>%s'
               '</office:body></office:document-content>' % (FLAT_NS, decls, styles, content_body))
    if truncated:
        # The paragraph's text runs past the chunks a streaming reader is
        # given first, so that the styles before it are read.
        content = content[:content.index("<text:p>") + len("<text:p>")] + "Sphinx " * 20000
    page_styles = ""
    if header:
        page_styles = ('<?xml version="1.0" encoding="UTF-8"?><office:document-styles %s><office:automatic-styles>'
                       '<style:page-layout style:name="pm1"/></office:automatic-styles><office:master-styles>'
                       '<style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header>%s'
                       '</style:header></style:master-page></office:master-styles></office:document-styles>'
                       % (FLAT_NS, header))
    user = ""
    if prop:
        user = '<meta:user-defined meta:name=%s>%s</meta:user-defined>' % (quoteattr(prop[0]), escape(prop[1]))
    meta = ('<?xml version="1.0" encoding="UTF-8"?><office:document-meta %s><office:meta>'
            '<meta:generator>lo74_fixtures</meta:generator>%s</office:meta></office:document-meta>' % (NS, user))
    if truncated_meta:
        # A part the document opens without: soffice warns and imports the rest.
        meta = meta[:meta.index("<meta:generator>") + len("<meta:generator>")]
    write_package(path, MIMES[kind], content, page_styles, meta)


def write_package(path, mime, content, styles, meta):
    """An OpenDocument package of these parts (styles.xml only when given)."""
    manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
                'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">'
                '<manifest:file-entry manifest:full-path="/" manifest:media-type="%s"/>'
                '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                '<manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/>%s'
                '</manifest:manifest>'
                % (mime, '<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>'
                   if styles else ""))
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), mime, compress_type=zipfile.ZIP_STORED)
        z.writestr("content.xml", content, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("meta.xml", meta, compress_type=zipfile.ZIP_DEFLATED)
        if styles:
            z.writestr("styles.xml", styles, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("META-INF/manifest.xml", manifest, compress_type=zipfile.ZIP_DEFLATED)


# The frames of an anchors text: each frame's name, the file it links (in
# the folder given) and where it stands.
ANCHORED = (("page", "page", "page"), ("paragraph", "paragraph", "body"), ("char", "char", "body"),
            ("aschar", "as-char", "body"), ("toframe", "frame", "box"), ("inframe", "paragraph", "box"),
            ("cell", "paragraph", "cell"), ("footnote", "as-char", "footnote"), ("header", "paragraph", "header"),
            ("footer", "as-char", "footer"),
            ("shared1", "paragraph", "body"), ("shared2", "paragraph", "body"))


def write_anchors(path, folder):
    """A text whose graphics of 3 x 1 cm, in a graphic style with four
    borders, mirrored and cropped, link <folder>/<name>.eps from every
    anchor and place Writer has (ANCHORED); shared1 and shared2 link one
    file, shared.eps."""
    def image(name, anchor, style):
        place = ' text:anchor-page-number="1" svg:x="12cm" svg:y="20cm"' if anchor == "page" else \
            ' svg:x="0.5cm" svg:y="0.5cm"' if anchor in ("frame", "char") else ""
        href = "file://%s/%s.eps" % (folder, "shared" if name.startswith("shared") else name)
        return ('<draw:frame draw:name="%s" draw:style-name="%s" text:anchor-type="%s"%s svg:width="3cm" '
                'svg:height="1cm"><draw:image xlink:href=%s xlink:type="simple" xlink:show="embed" '
                'xlink:actuate="onLoad"/></draw:frame>' % (name, style, anchor, place, quoteattr(href)))
    frames = {name: image(name, anchor, "Mfr1" if place in ("header", "footer") else "fr1")
              for name, anchor, place in ANCHORED}
    graphic_style = ('<style:style style:name="%s" style:family="graphic" style:parent-style-name="Bordered">'
                     '<style:graphic-properties style:mirror="horizontal" fo:clip="rect(0.1cm, 0.1cm, 0.1cm, '
                     '0.1cm)"/></style:style>')
    body = frames["page"]
    for name, _, place in ANCHORED:
        if place == "body":
            body += "<text:p>Anchored %s %s</text:p>" % (name, frames[name])
    body += ('<text:p><draw:frame draw:name="box" draw:style-name="fr2" text:anchor-type="paragraph" '
             'svg:width="8cm" svg:height="4cm"><draw:text-box fo:min-height="4cm">%s<text:p>In the box %s</text:p></draw:text-box>'
             '</draw:frame></text:p>' % (frames["toframe"], frames["inframe"]))
    body += ('<table:table table:name="Table1"><table:table-column/><table:table-row><table:table-cell>'
             '<text:p>%s</text:p></table:table-cell></table:table-row></table:table>' % frames["cell"])
    body += ('<text:p>A note<text:note text:id="ftn1" text:note-class="footnote"><text:note-citation>1'
             '</text:note-citation><text:note-body><text:p>%s</text:p></text:note-body></text:note></text:p>'
             % frames["footnote"])
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s><office:automatic-styles>%s'
               '<style:style style:name="fr2" style:family="graphic" style:parent-style-name="Frame">'
               '<style:graphic-properties fo:border="0.06cm solid #000000"/></style:style></office:automatic-styles>'
               '<office:body><office:text>'
               '%s</office:text></office:body></office:document-content>' % (FLAT_NS, graphic_style % "fr1", body))
    styles = ('<?xml version="1.0" encoding="UTF-8"?><office:document-styles %s><office:font-face-decls>'
              '<style:font-face style:name=%s svg:font-family=%s/></office:font-face-decls><office:styles>'
              '<style:default-style style:family="paragraph"><style:text-properties style:font-name=%s/>'
              '</style:default-style><style:style style:name="Bordered" style:family="graphic"><style:graphic-properties fo:border="0.06cm solid '
              '#000000" fo:padding="0.1cm"/></style:style></office:styles><office:automatic-styles>%s'
              '<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" '
              'fo:page-height="29.7cm" fo:margin="2cm"/><style:header-style><style:header-footer-properties '
              'fo:min-height="0.5cm"/></style:header-style><style:footer-style><style:header-footer-properties '
              'fo:min-height="0.5cm"/></style:footer-style></style:page-layout></office:automatic-styles>'
              '<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">'
              '<style:header><text:p>%s</text:p></style:header><style:footer><text:p>%s</text:p></style:footer>'
              '</style:master-page></office:master-styles></office:document-styles>'
              % (FLAT_NS, quoteattr(WESTERN), quoteattr("'%s'" % WESTERN), quoteattr(WESTERN), graphic_style % "Mfr1",
                 frames["header"], frames["footer"]))
    meta = ('<?xml version="1.0" encoding="UTF-8"?><office:document-meta %s><office:meta>'
            '<meta:generator>lo74_fixtures</meta:generator></office:meta></office:document-meta>' % NS)
    write_package(path, MIMES["odt"], content, styles, meta)

GRAPHICS_MIMES = {"odt": MIMES["odt"], "odg": MIMES["odg"], "odp": "application/vnd.oasis.opendocument.presentation",
                  "ods": "application/vnd.oasis.opendocument.spreadsheet"}


def write_graphics(path, kind, graphics):
    """A document of the kind whose graphics, each (place, name, file), link
    those files ("_" in a name for a blank; files joined by "+" are one
    frame's images): in a drawing or presentation on page<n>, in a group on
    group<n> or on the master; in a spreadsheet on sheet<n>; in a text in
    the body, on its second page (page2), a group in the body, the header,
    the left pages' header (headerleft) or the footer; a docx's in the
    body, header, headerleft or footer (write_docx_graphics). Names may
    repeat."""
    if kind == "docx":
        write_docx_graphics(path, graphics)
        return
    def frame(place, name, link, y):
        anchor = (' text:anchor-type="paragraph"' if kind == "odt" and place != "group" else
                  ' svg:x="1cm" svg:y="%dcm"' % y)
        images = "".join('<draw:image xlink:href=%s xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/>'
                         % quoteattr("file://" + one) for one in link.split("+"))
        return ('<draw:frame draw:name=%s svg:width="3cm" svg:height="1cm"%s>%s</draw:frame>'
                % (quoteattr(name.replace("_", " ")), anchor, images))
    places = {}
    for n, (place, name, link) in enumerate(graphics):
        places.setdefault(place, []).append(frame(place, name, link, 1 + 2 * n))
    def at(place):
        return "".join(places.get(place, []))
    numbered = lambda prefix: sorted({int(p[len(prefix):]) for p in places if p.startswith(prefix)} | {1})
    automatic, masters, automatic_content = '<style:page-layout style:name="pm1"/>', "", ""
    if kind == "odt":
        group = ('<text:p><draw:g text:anchor-type="paragraph">%s</draw:g></text:p>' % at("group")
                 if "group" in places else "")
        second = ('<text:p text:style-name="Break">On the second page</text:p>%s'
                  % "".join("<text:p>%s</text:p>" % f for f in places.get("page2", []))
                  if "page2" in places or "headerleft" in places else "")
        body = "<office:text><text:p>A text</text:p>%s%s%s</office:text>" % (group, "".join(
            "<text:p>%s</text:p>" % f for f in places.get("body", [])), second)
        if second:
            automatic_content = ('<office:automatic-styles><style:style style:name="Break" style:family="paragraph">'
                                 '<style:paragraph-properties fo:break-before="page"/></style:style>'
                                 '</office:automatic-styles>')
        masters = ('<style:master-page style:name="Standard" style:page-layout-name="pm1">%s</style:master-page>'
                   % "".join("<style:%s><text:p>%s</text:p></style:%s>" % (element, at(place), element)
                             for place, element in (("header", "header"), ("headerleft", "header-left"),
                                                    ("footer", "footer")) if place in places))
    elif kind == "ods":
        body = "<office:spreadsheet>%s</office:spreadsheet>" % "".join(
            '<table:table table:name="Sheet%d"><table:shapes>%s</table:shapes><table:table-column/><table:table-row>'
            '<table:table-cell/></table:table-row></table:table>' % (n, at("sheet%d" % n)) for n in numbered("sheet"))
        masters = '<style:master-page style:name="Default" style:page-layout-name="pm1"/>'
    else:
        automatic += '<style:style style:name="dp1" style:family="drawing-page"/>'
        pages = sorted(set(numbered("page")) | set(numbered("group")))
        office = "presentation" if kind == "odp" else "drawing"
        body = "<office:%s>%s</office:%s>" % (office, "".join(
            '<draw:page draw:name="page%d" draw:master-page-name="M">%s%s</draw:page>'
            % (n, "<draw:g>%s</draw:g>" % at("group%d" % n) if "group%d" % n in places else "", at("page%d" % n))
            for n in pages), office)
        masters = ('<style:master-page style:name="M" style:page-layout-name="pm1" draw:style-name="dp1">%s'
                   '</style:master-page>' % at("master"))
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s>%s<office:body>%s</office:body>'
               '</office:document-content>' % (FLAT_NS, automatic_content, body))
    # The text's font the document's own, not the first face soffice has.
    styles = ('<?xml version="1.0" encoding="UTF-8"?><office:document-styles %s><office:font-face-decls>'
              '<style:font-face style:name=%s svg:font-family=%s/></office:font-face-decls><office:styles>'
              '<style:default-style style:family="%s">%s</style:default-style></office:styles>'
              '<office:automatic-styles>%s</office:automatic-styles><office:master-styles>%s</office:master-styles>'
              '</office:document-styles>' % (FLAT_NS, quoteattr(WESTERN), quoteattr("'%s'" % WESTERN),
                                             "paragraph" if kind in ("odt", "ods") else "graphic", DEFAULT_TEXT,
                                             automatic, masters))
    meta = ('<?xml version="1.0" encoding="UTF-8"?><office:document-meta %s><office:meta>'
            '<meta:generator>lo74_fixtures</meta:generator></office:meta></office:document-meta>' % NS)
    write_package(path, GRAPHICS_MIMES[kind], content, styles, meta)


def write_docx_graphics(path, graphics):
    """A docx whose pictures, each (place, name, file), link those files as
    Word links an inserted picture, every one's docPr id 1 as some writers
    give them: in the body, the header, the even pages' header (headerleft,
    on the second page) or the footer."""
    def picture(rid, name):
        return ('<w:p><w:r><w:drawing><wp:inline><wp:extent cx="1080000" cy="360000"/><wp:docPr id="1" name=%s/>'
                '<a:graphic><a:graphicData uri="%s"><pic:pic><pic:nvPicPr><pic:cNvPr id="1" name=%s/><pic:cNvPicPr/>'
                '</pic:nvPicPr><pic:blipFill><a:blip r:link="%s"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
                '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1080000" cy="360000"/></a:xfrm><a:prstGeom '
                'prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline>'
                '</w:drawing></w:r></w:p>' % (quoteattr(name.replace("_", " ")), PIC, quoteattr(name.replace("_", " ")),
                                              rid))
    def rels(links):
        return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.'
                'openxmlformats.org/package/2006/relationships">%s</Relationships>'
                % "".join('<Relationship Id="%s" Type="%s" Target=%s%s/>' % link for link in links))
    namespaces = 'xmlns:w="%s" xmlns:wp="%s" xmlns:a="%s" xmlns:pic="%s" xmlns:r="%s"' % (WORD, WP, DRAWINGML, PIC,
                                                                                          RELS)
    image_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"
    parts = {"body": ("document", "body", None), "header": ("header1", "hdr", "default"),
             "headerleft": ("header2", "hdr", "even"), "footer": ("footer1", "ftr", "default")}
    xml, part_links = {}, {}
    for n, (place, name, link) in enumerate(graphics):
        part = parts[place][0]
        rid = "rIdLink%d" % (n + 1)
        xml[part] = xml.get(part, "") + picture(rid, name)
        part_links.setdefault(part, []).append((rid, image_type, quoteattr("file://" + link), ' TargetMode="External"'))
    references, document_links = "", part_links.get("document", [])
    for place, (part, root, kind) in parts.items():
        if place == "body" or part not in xml:
            continue
        rid = "rId" + part
        document_links.append((rid, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
                               ("header" if root == "hdr" else "footer"), quoteattr(part + ".xml"), ""))
        references += '<w:%sReference w:type="%s" r:id="%s"/>' % ("header" if root == "hdr" else "footer", kind, rid)
    body = ('<w:p><w:r><w:t>A text</w:t></w:r></w:p>%s<w:p><w:r><w:br w:type="page"/><w:t>On the second page'
            '</w:t></w:r></w:p><w:sectPr>%s<w:pgSz w:w="11906" w:h="16838"/></w:sectPr>' % (xml.get("document", ""),
                                                                                             references))
    overrides = '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-' \
                'officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/settings.xml" ' \
                'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>'
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED) as z:
        z.writestr("_rels/.rels", rels([("rId1", "http://schemas.openxmlformats.org/officeDocument/2006/"
                                         "relationships/officeDocument", '"word/document.xml"', "")]))
        z.writestr("word/document.xml", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %s>'
                   '<w:body>%s</w:body></w:document>' % (namespaces, body))
        z.writestr("word/settings.xml", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:settings '
                   'xmlns:w="%s">%s</w:settings>' % (WORD, "<w:evenAndOddHeaders/>" if "header2" in xml else ""))
        document_links.append(("rIdSettings", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                               "settings", '"settings.xml"', ""))
        z.writestr("word/_rels/document.xml.rels", rels(document_links))
        for place, (part, root, _) in parts.items():
            if place == "body" or part not in xml:
                continue
            z.writestr("word/%s.xml" % part, '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:%s %s>%s'
                       '</w:%s>' % (root, namespaces, xml[part], root))
            z.writestr("word/_rels/%s.xml.rels" % part, rels(part_links[part]))
            overrides += ('<Override PartName="/word/%s.xml" ContentType="application/vnd.openxmlformats-'
                          'officedocument.wordprocessingml.%s+xml"/>' % (part, "header" if root == "hdr" else "footer"))
        z.writestr("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="'
                   'http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" '
                   'ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" '
                   'ContentType="application/xml"/>%s</Types>' % overrides)


def write_png(path, width, height):
    """A PNG of one white colour: a few hundred KB for hundreds of millions of pixels."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    pixels = zlib.compressobj(9)
    row = b"\0" * (width + 1)
    data = b"".join(pixels.compress(row) for _ in range(height)) + pixels.flush()
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)) +
                  chunk(b"PLTE", b"\xff\xff\xff") + chunk(b"IDAT", data) + chunk(b"IEND", b""))


if __name__ == "__main__":
    main(sys.argv[1:])
