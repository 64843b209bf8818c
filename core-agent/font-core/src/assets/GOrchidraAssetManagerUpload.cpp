// A face's files as the bytes uploaded to the font server.

#include "GOrchidraAssetManager.h"

#include "CoreErrorCodes.h"
#include "GAssetStoreInternal.h"
#include "GAutoTempFolder.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GMIMEEncoding.h"
#include "GOrchidraAssetRef.h"
#include "GZipDirectory.h"

using namespace GAssetStoreInternal;

namespace
{
const char* const kLog = GOrchidraAssetManager::kLogId;

// The AppleSingle form of the file as bytes.
TUInt32 AppleSingleBytes(const GFileSystemSpec& file, std::vector<TByte>& bytes)
{
    std::string packed;
    CHK_ERR(kError, "FontManager", GMIMEEncoding::AppleSingleEncode(file, packed));
    GMIMEEncoding::ConvertStringToByteVector(packed, bytes);
    return 0;
}

// A member of the upload zip: the file's name with the role extension and
// "as" ("Font" gives "Font.s.as").
std::string MemberName(const std::string& fileName, const char* role)
{
    return fileName + "." + role + ".as";
}

TUInt32 WriteMember(const GFileSystemSpec& file, const std::vector<TByte>& bytes)
{
    GFile out;
    CHK_ERR(kError, kLog, out.Open(file, GFile::eWrite | GFile::eTruncate | GFile::eBinary));
    CHK_ERR(kError, kLog, out.Write(bytes));
    CHK_ERR(kError, kLog, out.Close());
    return 0;
}
}  // namespace

TUInt32 GOrchidraAssetManager::GetFontData(TUInt32 fontID, std::string& dizovariFilename,
                                           std::vector<TByte>& dizovariBytes, std::string& printerFilename,
                                           std::vector<TByte>& printerBytes)
{
    dizovariBytes.clear();
    printerBytes.clear();
    TUInt32 dizovariAssetID = 0, printerAssetID = 0;
    CHK_ERR(kError, kLog, GetAssetFileIDsFromFontID(fontID, dizovariAssetID, printerAssetID));

    // The references keep both files from being recycled while they are read.
    GOrchidraAssetRef dizovariRef;
    CHK_ERR(kError, kLog, dizovariRef.Retain(dizovariAssetID, kAcquireAssetHint_AddFonts));
    GFileSystemSpec dizovariFile;
    CHK_ERR(kError, kLog, dizovariRef.GetFileSpec(dizovariFile));
    dizovariFilename = dizovariFile.GetLastPathComponent();
    if (printerAssetID == 0 && !GFileSystem::OSHasResourceFork(dizovariFile))
        CHK_ERR(kError, kLog, GFile::Read(dizovariFile, dizovariBytes));
    else
        CHK_ERR(kError, kLog, AppleSingleBytes(dizovariFile, dizovariBytes));

    if (printerAssetID != 0)
    {
        GOrchidraAssetRef printerRef;
        CHK_ERR(kError, kLog, printerRef.Retain(printerAssetID, kAcquireAssetHint_AddFonts));
        GFileSystemSpec printerFile;
        CHK_ERR(kError, kLog, printerRef.GetFileSpec(printerFile));
        printerFilename = printerFile.GetLastPathComponent();
        CHK_ERR(kError, kLog, AppleSingleBytes(printerFile, printerBytes));
    }
    return 0;
}

TUInt32 GOrchidraAssetManager::GetFontUploadBytes(TUInt32 fontID, std::vector<TByte>& bytes)
{
    bytes.clear();
    std::string dizovariFilename, printerFilename;
    std::vector<TByte> printerBytes;
    CHK_ERR(kError, kLog, GetFontData(fontID, dizovariFilename, bytes, printerFilename, printerBytes));
    if (printerBytes.empty())
        return 0;

    // A private work folder per call (not one named after the file in the
    // shared temporary folder), so uploads of equally named files never meet;
    // it goes with its scope on every path.
    GScopedAutoTempFolder workFolder;
    GFileSystemSpec workSpec;
    CHK_ERR(kError, kLog, workFolder.GetFolderPath(workSpec));
    GFileSystemSpec inputFolder = workSpec;
    inputFolder.AppendPathComponent(dizovariFilename + ".tmp");
    CHK_ERR(kError, kLog, GFileSystem::OSCreateDirectory(inputFolder, false));
    GFileSystemSpec dizovariMember = inputFolder, printerMember = inputFolder;
    dizovariMember.AppendPathComponent(MemberName(dizovariFilename, "s"));
    printerMember.AppendPathComponent(MemberName(printerFilename, "p"));
    CHK_ERR(kError, kLog, WriteMember(dizovariMember, bytes));
    CHK_ERR(kError, kLog, WriteMember(printerMember, printerBytes));

    GFileSystemSpec zipFile = workSpec;
    zipFile.AppendPathComponent(dizovariFilename + ".zip");
    GZipDirectory zip;
    CHK_ERR(kError, kLog, zip.Compress(inputFolder, zipFile));
    CHK_ERR(kError, kLog, GFile::Read(zipFile, bytes));
    return 0;
}
