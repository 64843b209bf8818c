/*
 * Gets font data out of the resource fork of a classic Mac font file: sfnt fonts, bitmap faces
 * with their outline names, and PostScript programs. ReadSidecarFork can supply the fork's bytes,
 * and the other readers each parse those bytes into a resource map of their own, so no state is
 * shared. ReadBitmapFaces matches FOND families against the bitmaps present, and GetPrinterFiles
 * turns its faces into paths beside the suitcase. ReadPostScriptProgram rebuilds a printer file's
 * POST resources as one PFB program.
 */
#include "GSuitcaseReader.h"

#include <algorithm>
#include <bitset>
#include <set>

#include "CoreErrorCodes.h"
#include "GAppleDoubleStore.h"
#include "GFondReader.h"
#include "GResourceMap.h"
#include "GSfntTables.h"

namespace
{
// Kinds of the pieces of a printer file's program.
enum EPostKind : TUInt8
{
    kPost_Comment = 0,
    // The text and binary values equal the PFB segment types, so a piece's kind byte is written
    // unchanged into the segment header by AppendSegment.
    kPost_Text = 1,
    kPost_Binary = 2,
    kPost_EndOfFile = 3,
    kPost_InDataFork = 4,
    kPost_End = 5
};
// POST resources with lower ids are passed over when the program is gathered.
constexpr TSInt16 kFirstPostID = 501;

// The ids of the fork's bitmap fonts, looked up once per fork rather than
// once per association entry.
std::set<TSInt16> BitmapIDs(const GResourceMap& map)
{
    // NFNT and FONT ids share one set because an association entry gives only an id, not the
    // resource type. Resource indexes count from 1.
    std::set<TSInt16> ids;
    for (const char* type : {"NFNT", "FONT"})
    {
        const TUInt32 t = GResourceMap::MakeType(type);
        GResourceMap::SResource resource;
        for (TUInt32 i = 1; i <= map.CountResources(t); ++i)
            if (map.GetIndResource(t, i, resource) == 0)
                ids.insert(resource.nID);
    }
    return ids;
}

// A family's bitmap styles: those of its bitmap fonts the fork holds, once
// each. Only a style's low byte names it; the high one is the system's own.
std::vector<TUInt16> BitmapStyles(const std::set<TSInt16>& bitmapIDs, const SFondFamily& family)
{
    std::vector<TUInt16> styles;
    // One bit per possible low byte, which is why the style is masked before it is used as an
    // index. Entries of point size 0 refer to scalable fonts, not bitmaps, and are passed over.
    // Styles keep the order of their first match.
    std::bitset<256> seen;
    for (const SFondFamily::SFont& font : family.vFonts)
    {
        const TUInt16 style = font.nStyle & 0xFF;
        if (font.nPointSize != 0 && !seen[style] && bitmapIDs.count(font.nResourceID) != 0)
        {
            seen[style] = true;
            styles.push_back(style);
        }
    }
    return styles;
}

void AppendSegment(std::vector<TByte>& pfb, TByte type, const std::vector<TByte>& data)
{
    const TUInt32 n = static_cast<TUInt32>(data.size());
    // The header is 0x80, the type, then the length with its lowest byte first: 300 bytes (0x12C)
    // are written as 2C 01 00 00.
    pfb.insert(pfb.end(), {0x80, type, static_cast<TByte>(n), static_cast<TByte>(n >> 8), static_cast<TByte>(n >> 16),
                           static_cast<TByte>(n >> 24)});
    pfb.insert(pfb.end(), data.begin(), data.end());
}
}  // namespace

// Unreadable or empty resources are skipped, so one bad font doesn't hide the rest. The call fails
// only when nothing at all was read.
TUInt32 GSuitcaseReader::ReadSfntResources(const std::vector<TByte>& fork, std::vector<std::vector<TByte>>& fonts)
{
    fonts.clear();
    GResourceMap map;
    if (fork.empty() || map.SetFromBytes(fork) != 0)
        return CoreErrorCodes::kNotSupported;
    const TUInt32 type = GResourceMap::MakeType("sfnt");
    const TUInt32 count = std::min(map.CountResources(type), kMaxFonts);
    for (TUInt32 i = 1; i <= count; ++i)
    {
        GResourceMap::SResource resource;
        std::vector<TByte> data;
        if (map.GetIndResource(type, i, resource) == 0 && map.GetResourceData(resource, data) == 0 && !data.empty())
            fonts.push_back(std::move(data));
    }
    return fonts.empty() ? CoreErrorCodes::kNotSupported : 0;
}

TUInt32 GSuitcaseReader::ReadSidecarFork(const std::string& path, TUInt64 maxBytes, std::vector<TByte>& fork)
{
    const GFileSystemSpec file(path);
    if (!GAppleDoubleStore::HasSidecar(file))
        return CoreErrorCodes::kNotFound;
    TUInt64 size = 0;
    // The size is asked for before the fork is read, so one above maxBytes is turned away without
    // loading it. A fork of no bytes counts as not found.
    if (GAppleDoubleStore::GetResourceForkSize(file, size) != 0 || size == 0)
        return CoreErrorCodes::kNotFound;
    if (size > maxBytes)
        return CoreErrorCodes::kNotSupported;
    const TUInt32 err = GAppleDoubleStore::ReadResourceFork(file, fork);
    if (err != 0)
        return err;
    return fork.empty() ? CoreErrorCodes::kNotFound : 0;
}

// kNotSupported means the fork has no families or no bitmap resources, so it is another kind of
// file. kError means it has both, yet no family yielded a face.
TUInt32 GSuitcaseReader::ReadBitmapFaces(const std::vector<TByte>& fork, std::vector<SBitmapFace>& faces)
{
    faces.clear();
    GResourceMap map;
    const TUInt32 fondType = GResourceMap::MakeType("FOND");
    if (fork.empty() || map.SetFromBytes(fork) != 0 || map.CountResources(fondType) == 0 ||
        map.CountResources(GResourceMap::MakeType("NFNT")) + map.CountResources(GResourceMap::MakeType("FONT")) == 0)
        return CoreErrorCodes::kNotSupported;
    const TUInt32 count = std::min(map.CountResources(fondType), kMaxFonts);
    const std::set<TSInt16> bitmapIDs = BitmapIDs(map);
    // Shared by all families, so a PostScript name is reported once per fork. Two styles whose
    // index is 1 both resolve to the base name and give a single face.
    std::set<std::string> seen;
    for (TUInt32 i = 1; i <= count; ++i)
    {
        GResourceMap::SResource resource;
        std::vector<TByte> data;
        SFondFamily family;
        // The order matters: the resource is filled by the first call, and its length is checked
        // before its data is fetched. A family with a damaged style table is dropped whole, even
        // if its associations could be read.
        if (map.GetIndResource(fondType, i, resource) != 0 || resource.nDataLength > kMaxFamilyBytes ||
            map.GetResourceData(resource, data) != 0 || GFondReader::ReadFamily(data.data(), data.size(), family) != 0)
            continue;  // a damaged family; the others still come in
        const std::vector<TUInt16> styles = BitmapStyles(bitmapIDs, family);
        if (styles.empty())
            continue;  // no bitmaps here: an outline family, or bitmaps missing
        const std::string& rawName = resource.strName;
        // The resource name is raw Mac Roman bytes and has to be converted before it is reported.
        // Without one, the family's base name is used, and failing that the PostScript name.
        std::string name = GSfntTables::MacRomanToUtf8(
            GFontDataCursor(reinterpret_cast<const TByte*>(rawName.data()), rawName.size()));
        if (name.empty())
            name = family.strBaseName;
        bool unnamed = false;
        for (const TUInt16 style : styles)
        {
            std::string postScriptName;
            if (GFondReader::GetPostScriptName(family, style, postScriptName) != 0)
            {
                // Bitmaps with no outline named: one face tells of them.
                if (!unnamed)
                    faces.push_back({name, std::string()});
                unnamed = true;
                continue;
            }
            if (seen.insert(postScriptName).second)
                faces.push_back({name.empty() ? postScriptName : name, postScriptName});
        }
    }
    return faces.empty() ? CoreErrorCodes::kError : 0;
}

std::string GSuitcaseReader::PrinterFilePath(const std::string& suitcasePath, const std::string& postScriptName)
{
    // The slash stays with the folder: "/Fonts/Suite" with "Helvetica-Bold" gives
    // "/Fonts/HelveBol". A path without a slash gives the bare file name. The file's existence
    // isn't checked here.
    const size_t slash = suitcasePath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : suitcasePath.substr(0, slash + 1);
    return folder + GFondReader::PrinterFileName(postScriptName);
}

TUInt32 GSuitcaseReader::GetPrinterFiles(const std::string& suitcasePath, const std::vector<TByte>& fork,
                                         std::vector<std::string>& printerFiles)
{
    printerFiles.clear();
    std::vector<SBitmapFace> faces;
    const TUInt32 err = ReadBitmapFaces(fork, faces);
    if (err != 0)
        return err;
    // Faces without a PostScript name also drop out here. Otherwise their path would be the folder
    // itself.
    for (const SBitmapFace& face : faces)
    {
        // A name of no letters or digits gives no file name.
        if (GFondReader::PrinterFileName(face.strPostScriptName).empty())
            continue;
        const std::string path = PrinterFilePath(suitcasePath, face.strPostScriptName);
        // Different names can shorten to the same file: "Helvetica-Bold" and "Helvetica-Bolder"
        // both end as "HelveBol".
        if (std::find(printerFiles.begin(), printerFiles.end(), path) == printerFiles.end())
            printerFiles.push_back(path);
    }
    return 0;
}

TUInt32 GSuitcaseReader::ReadPostScriptProgram(const std::vector<TByte>& fork, const std::vector<TByte>& dataFork,
                                               std::vector<TByte>& program)
{
    // The result is built in a local buffer and swapped in at the end, so the caller's program
    // stays empty after any failure.
    program.clear();
    GResourceMap map;
    const TUInt32 postType = GResourceMap::MakeType("POST");
    if (fork.empty() || map.SetFromBytes(fork) != 0 || map.CountResources(postType) == 0)
        return CoreErrorCodes::kNotSupported;
    if (map.CountResources(postType) > kMaxPostResources)
        return CoreErrorCodes::kError;
    std::vector<GResourceMap::SResource> pieces;
    for (TUInt32 i = 1; i <= map.CountResources(postType); ++i)
    {
        GResourceMap::SResource resource;
        if (map.GetIndResource(postType, i, resource) == 0 && resource.nID >= kFirstPostID)
            pieces.push_back(resource);
    }
    // The program's bytes follow the resource ids, and the map may list the resources in another
    // order.
    std::sort(pieces.begin(), pieces.end(),
              [](const GResourceMap::SResource& a, const GResourceMap::SResource& b) { return a.nID < b.nID; });

    // Pieces of one kind in a row make one segment: readers take a
    // program's clear text from its first segment alone.
    std::vector<TByte> pfb, segment;
    // No piece is added with kind 0, so the first one always differs. The flush it causes finds an
    // empty segment and writes nothing.
    TByte segmentKind = 0;
    TUInt64 total = 0;
    const auto flush = [&]() {
        if (!segment.empty())
            AppendSegment(pfb, segmentKind, segment);
        segment.clear();
    };
    const auto add = [&](TByte kind, const TByte* data, size_t size) {
        total += size;
        if (total > kMaxProgramBytes)
            return false;
        // The flush has to come before segmentKind changes, because it labels the gathered bytes
        // with the old kind. Text, text, binary thus becomes one segment of type 1 and one of type
        // 2.
        if (kind != segmentKind)
            flush();
        segmentKind = kind;
        segment.insert(segment.end(), data, data + size);
        return true;
    };
    bool ended = false;
    for (size_t i = 0; i < pieces.size() && !ended; ++i)
    {
        std::vector<TByte> data;
        // The stated length is tested against the limit before the data is loaded. Each piece
        // begins with two bytes, the kind and one that is not used here, and its content starts at
        // the third.
        if (total + pieces[i].nDataLength > kMaxProgramBytes || map.GetResourceData(pieces[i], data) != 0 ||
            data.size() < 2)
            return CoreErrorCodes::kError;
        switch (data[0])
        {
        // A comment adds nothing and doesn't break a run: text on both sides of it still lands in
        // one segment.
        case kPost_Comment: break;
        case kPost_Text:
        case kPost_Binary:
            if (!add(data[0], data.data() + 2, data.size() - 2))
                return CoreErrorCodes::kError;
            break;
        // The whole data fork stands in for this piece and joins any binary run before it.
        case kPost_InDataFork:
            if (!add(kPost_Binary, dataFork.data(), dataFork.size()))
                return CoreErrorCodes::kError;
            break;
        // Later pieces are ignored after an end mark. Running out of pieces without one is
        // accepted too.
        case kPost_EndOfFile:
        case kPost_End: ended = true; break;
        default: return CoreErrorCodes::kError;
        }
    }
    // The last run is still waiting in the buffer, since segments are otherwise written only when
    // the kind changes.
    flush();
    if (pfb.empty())
        return CoreErrorCodes::kError;
    // The PFB end marker has a type but no length field.
    pfb.insert(pfb.end(), {0x80, 0x03});
    program.swap(pfb);
    return 0;
}
