#include "GShapeforgeAnalyzer.h"
#include "GShapeforgeUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/uio.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include "CoreErrorCodes.h"
#include "GFaceDescription.h"
#include "GFreeTypeCheck.h"
#include "GGlyphSeal.h"
#include "GSfntFont.h"
#include "GShapeforgeKeys.h"
#include "GSuitcaseReader.h"
#include "GType1Font.h"

namespace
{
typedef GShapeforgeKeys K;
const char* const kCrossPlatform = "crossplatform";
const char* const kWindows = "win";
const char* const kMac = "mac";

// A file of the work folder goes into the vault, whose writer waits for it
// to reach the disk before it records it: the disk starts on it now, while
// the rest of the run is analysed, instead of all at once at that wait.
void StartWriteBack(int fd)
{
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

// Writes a new file in the work folder, never over an existing one.
bool WriteNewFile(const std::string& path, const std::vector<TByte>& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    size_t nDone = 0;
    bool bOk = true;
    while (bOk && nDone < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + nDone, bytes.size() - nDone);
        bOk = n > 0;
        if (bOk)
            nDone += static_cast<size_t>(n);
    }
    if (bOk)
        StartWriteBack(fd);
    bOk = ::close(fd) == 0 && bOk;
    if (!bOk)
        ::unlink(path.c_str());
    return bOk;
}

// The same from a face's pieces, gathered straight from the source bytes.
bool WriteNewFile(const std::string& path, const GSfntReader::SFacePieces& pieces, const TByte* pData)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    std::vector<struct iovec> vectors;
    for (const GSfntReader::SFacePiece& piece : pieces.pieces)
        if (piece.nLength > 0)
            vectors.push_back({const_cast<TByte*>(pieces.BytesOf(piece, pData)), static_cast<size_t>(piece.nLength)});
    size_t next = 0;
    bool bOk = true;
    while (bOk && next < vectors.size())
    {
        const int count = static_cast<int>(std::min<size_t>(vectors.size() - next, IOV_MAX));
        ssize_t n = ::writev(fd, vectors.data() + next, count);
        bOk = n > 0;
        // A short write resumes inside the vector it stopped in.
        while (bOk && n > 0)
        {
            struct iovec& v = vectors[next];
            const size_t taken = std::min<size_t>(static_cast<size_t>(n), v.iov_len);
            v.iov_base = static_cast<TByte*>(v.iov_base) + taken;
            v.iov_len -= taken;
            n -= static_cast<ssize_t>(taken);
            if (v.iov_len == 0)
                ++next;
        }
    }
    if (bOk)
        StartWriteBack(fd);
    bOk = ::close(fd) == 0 && bOk;
    if (!bOk)
        ::unlink(path.c_str());
    return bOk;
}

// The split faces of one collection, written on a few threads at once: the
// large CJK collections write ten faces of 15-25 MB each, and the page
// cache takes copies from several threads faster than from one.
constexpr unsigned int kMaxWriterThreads = 4;

struct SFaceWrite
{
    std::string path;
    GSfntReader::SFacePieces pieces;
    bool bWritten = false;
};

void WriteAll(std::vector<SFaceWrite>& writes, const TByte* pData)
{
    if (writes.empty())
        return;
    const unsigned int threadCount = static_cast<unsigned int>(
        std::min<size_t>(writes.size(), std::min(kMaxWriterThreads, GShapeforgeUtils::Cores())));
    std::atomic<size_t> next(0);
    const auto work = [&]
    {
        for (size_t i = next++; i < writes.size(); i = next++)
            writes[i].bWritten = WriteNewFile(writes[i].path, writes[i].pieces, pData);
    };
    std::vector<std::thread> threads;
    try
    {
        for (unsigned int t = 1; t < threadCount; ++t)
            threads.emplace_back(work);
    }
    catch (const std::system_error&)
    {
        // Fewer threads: this one writes what is left.
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
}

std::string BaseName(const std::string& path)
{
    const size_t nSlash = path.rfind('/');
    std::string name = nSlash == std::string::npos ? path : path.substr(nSlash + 1);
    const size_t nDot = name.rfind('.');
    return nDot == std::string::npos || nDot == 0 ? name : name.substr(0, nDot);
}

std::string TypeName(const SSfntFace& face, bool bUnsplitCollection)
{
    if (bUnsplitCollection)
        return "TrueType Collection";
    if (face.bHasCff)
        return "OpenType - PS";
    return face.bHasOpenTypeLayout ? "OpenType - TT" : "TrueType";
}

GKVTree FaceTree(const SSfntFace& face, const std::string& typeName, const char* platform, const std::string& status,
                 const std::string& printerFile = std::string())
{
    GKVTree t;
    const std::string& family = GFaceDescription::Family(face);
    const std::string postscript = face.strPostScriptName.empty() ? face.strCffFontName : face.strPostScriptName;
    t.SetValueForKey(GValue(typeName), K::GetFontType());
    t.SetValueForKey(GValue(postscript), K::GetPostscriptName());
    t.SetValueForKey(GValue(platform), K::GetPlatformName());
    if (!printerFile.empty())
        t.SetValueForKey(GValue(printerFile), K::GetPrinterName());
    t.SetValueForKey(GValue(GFaceDescription::Classification(face)), K::GetClassificationName());
    t.SetValueForKey(GValue(face.strFullName), K::GetDisplayName());
    t.SetValueForKey(GValue(family), K::GetFamilyName());
    const std::vector<std::string> otherFamilies = GFaceDescription::OtherFamilyNames(face);
    if (!otherFamilies.empty())
        t.SetValueForKey(GValue(otherFamilies), K::GetOtherFamilyNames());
    t.SetValueForKey(GValue(GFaceDescription::Foundry(face)), K::GetFoundry());
    t.SetValueForKey(GValue(face.strVersion), K::GetFontVersion());
    t.SetValueForKey(GValue(GGlyphSeal::LegacyGlyphSeal(face)), K::GetLegacyGlyphSealChecksum());
    t.SetValueForKey(GValue(GGlyphSeal::GlyphSeal(face)), K::GetGlyphSealChecksum());
    t.SetValueForKey(GValue(face.strMacFullName.empty() ? face.strFullName : face.strMacFullName), K::GetFullName());
    t.SetValueForKey(GValue(face.strWindowsFullName.empty() ? face.strFullName : face.strWindowsFullName),
                     K::GetWindowsFullName());
    t.SetValueForKey(GValue(GGlyphSeal::KerningChecksum(face)), K::GetKerningChecksum());
    const std::vector<std::string> styles = GFaceDescription::Styles(face);
    if (!styles.empty())
        t.SetValueForKey(GValue(styles), K::GetStyles());
    if (status != K::GetFontGood())
        t.SetValueForKey(GValue(status), K::GetError());
    return t;
}

GKVTree FileTree(const std::string& path, const std::vector<GKVTree>& faces, const std::string& fileStatus)
{
    GKVTree t;
    t.SetValueForKey(GValue(path), K::GetFontFileName());
    if (!fileStatus.empty())
        t.SetValueForKey(GValue(fileStatus), K::GetError());
    if (!faces.empty())
    {
        std::vector<GValue::TreePtr> v;
        for (const GKVTree& f : faces)
            v.push_back(GValue::TreePtr(new GKVTree(f)));
        t.SetValueForKey(GValue(v), K::GetMetaDataName());
    }
    return t;
}

struct SRequest
{
    std::string path;
    std::string workFolder;
    bool bCheck = false;
    bool bRepair = false;
};

// What the faces of one buffer share: the glyph passes and table sums
// already made.
struct SSharedWork
{
    GFreeTypeCheck::TGlyphPassMemo glyphPasses;
    GSfntReader::TTableSums tableSums;
};

// The status of one face, and whether a repaired copy is to be written.
std::string CheckFace(const SRequest& req, const std::vector<TByte>& bytes, const SSfntFace& face, TUInt32 nIndex,
                      SSharedWork& shared, bool& bWriteRepaired)
{
    bWriteRepaired = false;
    if (!req.bCheck)
        return K::GetFontNotChecked();
    if (!GFreeTypeCheck::AllGlyphsLoad(bytes.data(), bytes.size(), nIndex, face, shared.glyphPasses))
        return K::GetCorruptCantRepair();
    if (face.bDamagedOptionalTables)
        return K::GetCorrupt();
    if (!GSfntReader::TableChecksumsMatch(bytes.data(), bytes.size(), face, shared.tableSums))
    {
        // Only a copy in the work folder can be repaired; the user's file stays.
        if (!req.bRepair)
            return K::GetCorrupt();
        if (req.workFolder.empty())
            return K::GetRepairFailed();
        bWriteRepaired = true;
    }
    return K::GetFontGood();
}
// The weight class a Type 1 program's Weight word stands for.
TUInt16 WeightClass(const std::string& weight)
{
    static const struct
    {
        const char* word;
        TUInt16 weightClass;
    } kWeights[] = {{"Thin", 100},     {"ExtraLight", 200}, {"UltraLight", 200}, {"Light", 300},
                    {"Medium", 500},   {"SemiBold", 600},   {"DemiBold", 600},   {"Demi", 600},
                    {"ExtraBold", 800}, {"UltraBold", 800},  {"Heavy", 800},      {"Black", 900},
                    {"Bold", 700}};
    for (const auto& w : kWeights)
        if (weight.find(w.word) != std::string::npos)
            return w.weightClass;
    return 400;
}

std::string PostScriptTypeName(const SType1Face& program)
{
    switch (program.eKind)
    {
    case SType1Face::kKind_MultipleMaster: return "PostScript - MM";
    case SType1Face::kKind_Cid: return "CID";
    default: return "PostScript";
    }
}

// The outline file of a Windows metrics file: the same name with ".pfb"
// in the same folder, nothing elsewhere.
std::string OutlineBeside(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    for (const char* ext : {".pfb", ".PFB"})
    {
        const std::string candidate = folder + BaseName(path) + ext;
        struct stat st = {};
        if (::lstat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return candidate;
    }
    return std::string();
}

// The face of a PostScript program, measured and checked by FreeType.
bool ReadPostScriptFace(const SRequest& req, const std::vector<TByte>& bytes, const SType1Face& program,
                        SSfntFace& face, std::string& status)
{
    face.strFamily = program.strFamilyName;
    face.strFullName = program.strFullName;
    face.strPostScriptName = program.strFontName;
    face.strVersion = program.strVersion;
    face.strManufacturer = program.strNotice;
    face.strSubfamily = program.strWeight;
    face.nWeightClass = WeightClass(program.strWeight);
    face.nItalicAngle = static_cast<TSInt32>(program.dItalicAngle * 65536.0);
    face.bFixedPitch = program.bFixedPitch;
    bool bAllLoad = false;
    if (!GFreeTypeCheck::ReadMetricsAndCheck(bytes.data(), bytes.size(), face, req.bCheck, bAllLoad))
        return false;
    status = !req.bCheck ? K::GetFontNotChecked() : bAllLoad ? K::GetFontGood() : K::GetCorruptCantRepair();
    return true;
}

// The face tree of a PostScript program, or false when FreeType cannot read it.
bool ProgramFaceTree(const SRequest& req, const std::vector<TByte>& bytes, const SType1Face& program,
                     const char* platform, const std::string& printer, GKVTree& tree)
{
    SSfntFace face;
    std::string status;
    if (!ReadPostScriptFace(req, bytes, program, face, status))
        return false;
    tree = FaceTree(face, PostScriptTypeName(program), platform, status, printer);
    return true;
}

// The face tree of a face known only by its names (its outline missing or unreadable).
GKVTree NamedFaceTree(const std::string& postScriptName, const std::string& family, const std::string& typeName,
                      const char* platform, const std::string& status, const std::string& printer = std::string())
{
    SSfntFace face;
    face.strPostScriptName = face.strFullName = postScriptName;
    face.strFamily = family;
    return FaceTree(face, typeName, platform, status, printer);
}

// A file that is no sfnt: a Type 1 (or MM, or CID-keyed) program, a Windows
// metrics file with its outline file beside it, or no font.
GKVTree AnalyzePostScript(const SRequest& req, const std::vector<TByte>& bytes)
{
    SType1Face program;
    std::string printer;
    std::vector<TByte> outline;
    const std::vector<TByte>* programBytes = &bytes;
    const TUInt32 err = GType1Reader::ReadFace(bytes.data(), bytes.size(), program);
    if (err == CoreErrorCodes::kNotSupported)
    {
        std::string postScriptName;
        if (GType1Reader::ReadPfmPostScriptName(bytes.data(), bytes.size(), postScriptName) != 0)
            return FileTree(req.path, {}, K::GetNotAFontFile());
        printer = OutlineBeside(req.path);
        if (printer.empty() || !GShapeforgeUtils::ReadWholeFile(printer, outline, false) ||
            GType1Reader::ReadFace(outline.data(), outline.size(), program) != 0)
        {
            return FileTree(req.path,
                            {NamedFaceTree(postScriptName, postScriptName, "PostScript", kWindows,
                                           K::GetPrinterFileMissing())},
                            "");
        }
        programBytes = &outline;
    }
    else if (err != 0)
    {
        return FileTree(req.path, {}, K::GetCorruptCantRepair());
    }
    GKVTree face;
    const char* platform = program.bPfb || !printer.empty() ? kWindows : kCrossPlatform;
    if (!ProgramFaceTree(req, *programBytes, program, platform, printer, face))
        return FileTree(req.path, {}, K::GetCorruptCantRepair());
    return FileTree(req.path, {face}, "");
}

// A Mac printer file: its Type 1 program in pieces in its resource fork.
GKVTree AnalyzePrinterFile(const SRequest& req, const std::vector<TByte>& program)
{
    SType1Face description;
    GKVTree face;
    if (GType1Reader::ReadFace(program.data(), program.size(), description) != 0 ||
        !ProgramFaceTree(req, program, description, kMac, std::string(), face))
        return FileTree(req.path, {}, K::GetCorruptCantRepair());
    return FileTree(req.path, {face}, "");
}

// The program of the outline file of a bitmap face: a Mac printer file's
// pieces, else the Type 1 program of its data fork. kNotFound when there
// is no such file or it holds no PostScript font, kError when its program
// is damaged.
TUInt32 ReadOutlineFile(const std::string& path, std::vector<TByte>& program, SType1Face& description)
{
    struct stat st = {};
    std::vector<TByte> data, fork;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !GShapeforgeUtils::ReadWholeFile(path, data, false))
        return CoreErrorCodes::kNotFound;
    if (GSuitcaseReader::ReadSidecarFork(path, GShapeforgeAnalyzer::kMaxFontFileBytes, fork) == 0)
    {
        const TUInt32 err = GSuitcaseReader::ReadPostScriptProgram(fork, data, program);
        if (err != CoreErrorCodes::kNotSupported && err != 0)
            return err;
    }
    if (program.empty())
        program.swap(data);
    const TUInt32 err = GType1Reader::ReadFace(program.data(), program.size(), description);
    return err == CoreErrorCodes::kNotSupported ? CoreErrorCodes::kNotFound : err;
}

// The faces of a classic suitcase's bitmap families, each described from
// its outline file beside the suitcase as that file alone is, so both are
// one font to the library. Each face is a file tree of its own naming the
// suitcase, which is never split: one file, one face to place in the vault.
void AnalyzeBitmapSuitcase(const SRequest& req, TUInt32 readErr, const std::vector<GSuitcaseReader::SBitmapFace>& faces,
                           std::vector<GKVTree>& fileTrees)
{
    if (readErr != 0)
    {
        fileTrees.push_back(FileTree(req.path, {}, K::GetCorruptCantRepair()));
        return;
    }
    for (const GSuitcaseReader::SBitmapFace& bitmap : faces)
    {
        const std::string family = bitmap.strFamily.empty() ? BaseName(req.path) : bitmap.strFamily;
        const std::string& postScriptName = bitmap.strPostScriptName;
        GKVTree face;
        if (postScriptName.empty())
        {
            // Bitmaps alone: nothing here can draw them at any size.
            face = NamedFaceTree(family, family, "--", kMac, K::GetFontInvalid());
            fileTrees.push_back(FileTree(req.path, {face}, ""));
            continue;
        }
        const std::string printer = GSuitcaseReader::PrinterFilePath(req.path, postScriptName);
        std::vector<TByte> program;
        SType1Face description;
        const TUInt32 err = ReadOutlineFile(printer, program, description);
        // A file of that name holding another font is not this face's outline.
        if (err == CoreErrorCodes::kNotFound || (err == 0 && description.strFontName != postScriptName))
            face = NamedFaceTree(postScriptName, family, "PostScript", kMac, K::GetPrinterFileMissing());
        else if (err != 0 || !ProgramFaceTree(req, program, description, kMac, printer, face))
            face = NamedFaceTree(postScriptName, family, "PostScript", kMac, K::GetCorruptCantRepair(), printer);
        fileTrees.push_back(FileTree(req.path, {face}, ""));
    }
}
// The fonts of a suitcase or .dfont: each "sfnt" resource one face, split
// into the work folder when there is one, else reported from the file.
void AnalyzeSuitcase(const SRequest& req, const std::vector<std::vector<TByte>>& fonts,
                     std::vector<GKVTree>& fileTrees)
{
    std::vector<GKVTree> faces;
    for (size_t i = 0; i < fonts.size(); ++i)
    {
        const std::vector<TByte>& data = fonts[i];
        std::vector<TUInt32> offsets;
        bool bCollection = false;
        SSfntFace face;
        if (GSfntReader::GetFaceOffsets(data.data(), data.size(), offsets, bCollection) != 0 || bCollection ||
            offsets.size() != 1 || GSfntReader::ReadFace(data.data(), data.size(), offsets[0], face) != 0)
            continue;  // a damaged resource; the others still come in
        bool bWriteRepaired = false;
        SSharedWork shared;
        std::string status = CheckFace(req, data, face, 0, shared, bWriteRepaired);
        if (req.workFolder.empty())
        {
            faces.push_back(FaceTree(face, TypeName(face, false), kMac, status));
            continue;
        }
        std::vector<TByte> single;
        const std::string ext = face.bHasCff || face.bHasOpenTypeLayout ? ".otf" : ".ttf";
        const std::string out = req.workFolder + "/" + BaseName(req.path) + "-" + std::to_string(i) + ext;
        if (GSfntReader::WriteFace(data.data(), data.size(), face, single, shared.tableSums) != 0 ||
            !WriteNewFile(out, single))
        {
            faces.push_back(FaceTree(face, TypeName(face, false), kMac,
                                     bWriteRepaired ? K::GetRepairFailed() : K::GetCorruptCantRepair()));
            continue;
        }
        fileTrees.push_back(FileTree(out, {FaceTree(face, TypeName(face, false), kMac, status)}, ""));
    }
    if (!faces.empty() || fileTrees.empty())
        fileTrees.push_back(FileTree(req.path, faces, faces.empty() ? K::GetCorruptCantRepair() : ""));
}

// A file that is no sfnt: a .dfont or a suitcase (outlines or bitmaps), a
// Mac printer file, another PostScript program, or no font.
void AnalyzeOtherFile(const SRequest& req, const std::vector<TByte>& bytes, bool bRead, std::vector<GKVTree>& fileTrees)
{
    std::vector<std::vector<TByte>> suitcaseFonts;
    std::vector<GSuitcaseReader::SBitmapFace> bitmapFaces;
    std::vector<TByte> fork, program;
    TUInt32 err = 0;
    if (bRead && GSuitcaseReader::ReadSfntResources(bytes, suitcaseFonts) == 0)
        return AnalyzeSuitcase(req, suitcaseFonts, fileTrees);  // a .dfont
    const bool bFork = GSuitcaseReader::ReadSidecarFork(req.path, GShapeforgeAnalyzer::kMaxFontFileBytes, fork) == 0;
    if (bFork && GSuitcaseReader::ReadSfntResources(fork, suitcaseFonts) == 0)
        return AnalyzeSuitcase(req, suitcaseFonts, fileTrees);  // a suitcase, its fork in the sidecar
    if (bRead && (err = GSuitcaseReader::ReadBitmapFaces(bytes, bitmapFaces)) != CoreErrorCodes::kNotSupported)
        return AnalyzeBitmapSuitcase(req, err, bitmapFaces, fileTrees);
    if (bFork && (err = GSuitcaseReader::ReadBitmapFaces(fork, bitmapFaces)) != CoreErrorCodes::kNotSupported)
        return AnalyzeBitmapSuitcase(req, err, bitmapFaces, fileTrees);
    if (bFork && (err = GSuitcaseReader::ReadPostScriptProgram(fork, bytes, program)) != CoreErrorCodes::kNotSupported)
    {
        fileTrees.push_back(err == 0 ? AnalyzePrinterFile(req, program)
                                     : FileTree(req.path, {}, K::GetCorruptCantRepair()));
        return;
    }
    fileTrees.push_back(bRead ? AnalyzePostScript(req, bytes) : FileTree(req.path, {}, K::GetNotAFontFile()));
}
}  // namespace

TUInt32 GShapeforgeAnalyzer::Analyze(const GKVTree& request, GKVTree& reply)
{
    reply.Clear();
    SRequest req;
    const GValue* pPath = request.GetValuePtrForKey(K::GetFontFileToAdd());
    if (!pPath || pPath->GetUTF8StringValue(req.path, 0) != 0 || req.path.empty())
        return CoreErrorCodes::kInvalidParam;
    if (const GValue* v = request.GetValuePtrForKey(K::GetCorruptionCheck()))
        v->GetBooleanValue(req.bCheck, 0);
    if (const GValue* v = request.GetValuePtrForKey(K::GetRepair()))
        v->GetBooleanValue(req.bRepair, 0);
    if (const GValue* v = request.GetValuePtrForKey(K::GetWorkDirectory()))
        v->GetUTF8StringValue(req.workFolder, 0);

    std::vector<GKVTree> fileTrees;
    std::vector<TByte> bytes;
    std::vector<TUInt32> offsets;
    bool bCollection = false;
    const bool bRead = GShapeforgeUtils::ReadWholeFile(req.path, bytes) && !bytes.empty();
    const bool bSfnt =
        bRead && GSfntReader::GetFaceOffsets(bytes.data(), bytes.size(), offsets, bCollection) != CoreErrorCodes::kNotSupported;
    if (!bSfnt)
    {
        AnalyzeOtherFile(req, bytes, bRead, fileTrees);
    }
    else if (offsets.empty())
    {
        fileTrees.push_back(FileTree(req.path, {}, K::GetCorruptCantRepair()));
    }
    else
    {
        const bool bSplit = bCollection && !req.workFolder.empty();
        std::vector<GKVTree> faces;
        std::string fileStatus;
        SSharedWork shared;
        // Split faces in face order, checked and written after the loop.
        struct SSplitFace
        {
            SSfntFace face;
            TUInt32 index = 0;
            std::string out;
            size_t write = 0;  // in writes; past its end when it failed already
        };
        std::vector<SSplitFace> split;
        std::vector<SFaceWrite> writes;
        for (TUInt32 i = 0; i < offsets.size(); ++i)
        {
            SSfntFace face;
            if (GSfntReader::ReadFace(bytes.data(), bytes.size(), offsets[i], face) != 0)
            {
                if (bSplit)
                    continue;  // the other faces of the collection still come in
                fileStatus = K::GetCorruptCantRepair();
                faces.clear();
                break;
            }
            bool bWriteRepaired = false;
            std::string status = bSplit ? std::string() : CheckFace(req, bytes, face, i, shared, bWriteRepaired);
            if (!bSplit && !bWriteRepaired)
            {
                faces.push_back(FaceTree(face, TypeName(face, bCollection), kCrossPlatform, status));
                continue;
            }
            // A face of its own in the work folder: split out, or repaired.
            const std::string ext = face.bHasCff || face.bHasOpenTypeLayout ? ".otf" : ".ttf";
            const std::string name = BaseName(req.path) + (bCollection ? "-" + std::to_string(i) : "") + ext;
            const std::string out = req.workFolder + "/" + name;
            const std::string failed = bWriteRepaired ? K::GetRepairFailed() : K::GetCorruptCantRepair();
            SFaceWrite write;
            write.path = out;
            const bool bPieces =
                GSfntReader::WriteFacePieces(bytes.data(), bytes.size(), face, write.pieces, shared.tableSums) == 0;
            if (bSplit)
            {
                split.push_back({std::move(face), i, out, bPieces ? writes.size() : SIZE_MAX});
                if (bPieces)
                    writes.push_back(std::move(write));
                continue;
            }
            if (!bPieces)
            {
                faces.push_back(FaceTree(face, TypeName(face, false), kCrossPlatform, failed));
                continue;
            }
            if (!WriteNewFile(out, write.pieces, bytes.data()))
            {
                faces.push_back(FaceTree(face, TypeName(face, false), kCrossPlatform, failed));
                continue;
            }
            fileTrees.push_back(FileTree(out, {FaceTree(face, TypeName(face, false), kCrossPlatform, status)}, ""));
        }
        // A split face is written whatever its check finds, so the writes
        // (hundreds of MB for the CJK collections) go on while the glyphs
        // load.
        std::thread writer;
        try
        {
            if (!writes.empty())
                writer = std::thread([&writes, &bytes] { WriteAll(writes, bytes.data()); });
        }
        catch (const std::system_error&)
        {
            WriteAll(writes, bytes.data());
        }
        std::vector<std::string> statuses, failures;
        for (const SSplitFace& pending : split)
        {
            bool bWriteRepaired = false;
            statuses.push_back(CheckFace(req, bytes, pending.face, pending.index, shared, bWriteRepaired));
            failures.push_back(bWriteRepaired ? K::GetRepairFailed() : K::GetCorruptCantRepair());
        }
        if (writer.joinable())
            writer.join();
        for (size_t n = 0; n < split.size(); ++n)
        {
            const SSplitFace& done = split[n];
            const std::string typeName = TypeName(done.face, false);
            if (done.write < writes.size() && writes[done.write].bWritten)
                fileTrees.push_back(
                    FileTree(done.out, {FaceTree(done.face, typeName, kCrossPlatform, statuses[n])}, ""));
            else
                faces.push_back(FaceTree(done.face, typeName, kCrossPlatform, failures[n]));
        }
        // The analysed file itself, unless every face went to the work folder.
        if (!faces.empty() || fileTrees.empty())
        {
            if (fileStatus.empty() && faces.empty())
                fileStatus = K::GetCorruptCantRepair();
            fileTrees.push_back(FileTree(req.path, faces, fileStatus));
        }
    }

    std::vector<GValue::TreePtr> v;
    for (const GKVTree& f : fileTrees)
        v.push_back(GValue::TreePtr(new GKVTree(f)));
    reply.SetValueForKey(GValue(v), K::GetResultsKVTreeVector());
    return 0;
}
