#pragma once

// The family names fonts give beside the one the library files them under:
// a face's legacy family ("LM Mono Light 10") beside its typographic family
// ("Latin Modern Mono Light"). fontconfig lists both for the face, and
// documents made on the desktop name either, so the plug-ins' family
// look-ups match both.
//
// The font database's schema, which archives and peers rely on, has no place
// for them: they are kept in a file of their own beside it
// ("<database name>.familynames"), each name with the PostScript name
// and glyph seal of a face that carries it. The intake writes it before it
// commits the faces; look-ups find faces through those two, so a row whose
// face has left the library, or that came with a restored vault, finds only
// a face that still is that font. The file is opened defensively: a
// restored vault brings it as it is.
//
// Threads: a record opens a connection of its own; the look-ups of a thread
// share one, opened again when the file at the path is another file.

#include <map>
#include <string>
#include <vector>

#include "GTypes.h"

struct SFontMetaData;

class GOtherFamilyNames
{
public:
    GOtherFamilyNames() = delete;

    // A face the name is given to.
    struct SFace
    {
        std::string postScriptName;
        TUInt32 glyphSeal = 0;
    };

    // A font's names beyond these, and names longer than kMaxNameBytes, are
    // damage: no real font has them.
    static constexpr size_t kMaxNames = 8;
    static constexpr size_t kMaxNameBytes = 255;
    // A name given to more faces than a family has finds none of them.
    static constexpr size_t kMaxFacesOfName = 512;

    // The names worth keeping of those a font gives beside its family: not
    // empty, within the bounds above, none equal to the family or to an
    // earlier one, ignoring case.
    static std::vector<std::string> Kept(const std::string& family, const std::vector<std::string>& names);

    // The file beside the font database at databasePath: its name without
    // ".db", and ".familynames".
    static std::string PathBeside(const std::string& databasePath);

    // Records the faces' other names (a face without any adds nothing); the
    // file is made on the first.
    static TUInt32 Record(const std::string& databasePath, const std::vector<const SFontMetaData*>& faces);

    // The faces each of the names is given to, by PostScript name, under the
    // name as asked; names given to no face are left out. None while the
    // file does not exist.
    static TUInt32 FacesNamed(const std::string& databasePath, const std::vector<std::string>& names,
                              std::map<std::string, std::vector<SFace>>& faces);
};
