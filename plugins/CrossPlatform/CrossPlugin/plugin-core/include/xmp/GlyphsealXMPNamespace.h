#pragma once

// The program's own XMP namespace and the names it uses. The URI is part of
// every document that carries a slug: it must never change (a golden test
// holds it).
#define kXMP_CORVANTA_GLYPHSEAL "http://ns.corvanta.com/glyphseal/1.0/"
#define kXMP_GLYPHSEAL_SLUG "CorvantaGlyphSeal"
#define kXMP_OLD_PS_GLYPHSEAL_SLUG "CorvantaGlyphSealSlug"
// The XMP Paged-Text namespace defined by XMP, and the prefix of
// its Font structure's fields.
#define kXMP_ADOBE_FONTDATA "http://ns.adobe.com/xap/1.0/t/pg/"
#define kXMP_ADOBE_FONTSTRUCT "stFnt"
