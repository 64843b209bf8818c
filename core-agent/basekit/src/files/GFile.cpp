/*
 * Offers one file interface over a replaceable GFileImpl, by default a GStdFileImpl. Simple calls
 * are forwarded to it, and the typed and whole-file reads and writes are built on its counted Read
 * and Write. Reads continue from the current file position, so a whole-file read on an open file
 * yields just what is left. The static helpers open a GFile of their own and rely on its
 * destructor to close it on an early return.
 */
#include "GFile.h"

#include <cstring>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GLogger.h"
#include "GStdFileImpl.h"

namespace {

const char* const kLogId = "FileSystem";

} // namespace

const TUInt32 GFile::kFileNotOpen;
const TUInt32 GFile::kOpenFailed;
const TUInt32 GFile::kFileTooLarge;

GFileSystemSpec GFileImpl::GetFileSpec()
{
    // A closed file reports an empty spec, even if mFSSpec still holds a path.
    return IsOpen() ? mFSSpec : GFileSystemSpec();
}

GFile::GFile() : mpImpl(new GStdFileImpl())
{
}

// Takes ownership: the destructor deletes pImpl. It must not be null, since the forwarding methods
// use it unchecked.
GFile::GFile(GFileImpl* pImpl) : mpImpl(pImpl)
{
}

GFile::~GFile()
{
    // The result of this close is lost; a caller that must know whether closing worked has to call
    // Close itself first.
    if (mpImpl != nullptr)
        (void)mpImpl->Close();
    delete mpImpl;
}

TUInt32 GFile::Open(const GFileSystemSpec& fileSpec, int nMode)
{
    return mpImpl->Open(fileSpec, nMode);
}

TUInt32 GFile::Close()
{
    return mpImpl->Close();
}

bool GFile::IsOpen()
{
    return mpImpl->IsOpen();
}

GFileSystemSpec GFile::GetFileSpec()
{
    return mpImpl->GetFileSpec();
}

TUInt32 GFile::GetFileSize(TUInt64& nSizeInBytes)
{
    return mpImpl->GetFileSize(nSizeInBytes);
}

TUInt32 GFile::SetFileSize(const TUInt64 nSizeInBytes)
{
    return mpImpl->SetFileSize(nSizeInBytes);
}

TUInt32 GFile::SetFilePosition(int nOrigin, TUInt64 nOffset)
{
    return mpImpl->SetFilePosition(nOrigin, nOffset);
}

TUInt32 GFile::GetFilePosition(TUInt64& nPosition)
{
    return mpImpl->GetFilePosition(nPosition);
}

TUInt32 GFile::Read(std::vector<TByte>& vOutBytes)
{
    TUInt64 nFileSize = 0;
    TUInt64 nFilePointerPos = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mpImpl->GetFileSize(nFileSize));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mpImpl->GetFilePosition(nFilePointerPos));
    // Turns the size into the bytes left: size 100 at position 40 leaves 60. A position at or past
    // the end gives 0 instead of wrapping around in unsigned arithmetic.
    nFileSize = (nFilePointerPos >= nFileSize) ? 0 : nFileSize - nFilePointerPos;
    if (nFileSize == 0) {
        vOutBytes.clear();
        return 0;
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mpImpl->Read(nFileSize, vOutBytes));
    return 0;
}

TUInt32 GFile::Read(std::string& strOutText)
{
    std::vector<TByte> vBytes;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Read(vBytes));
    // The added zero ends the text for the assign below, which therefore stops at the first zero
    // byte: a, b, 0, c gives "ab". It also gives an empty file a valid pointer to read from.
    vBytes.push_back(0);
    strOutText.assign(reinterpret_cast<const char*>(vBytes.data()));
    return 0;
}

TUInt32 GFile::Read(TUInt64 nCount, std::vector<TByte>& vOutBytes)
{
    return mpImpl->Read(nCount, vOutBytes);
}

TUInt32 GFile::Read(TUInt16& nValue)
{
    std::vector<TByte> bytes;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Read(sizeof(TUInt16), bytes));
    // Near the end of the file fewer bytes may come back; such a read fails and leaves nValue
    // untouched.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, bytes.size() != sizeof(TUInt16), CoreErrorCodes::kError);
    // The bytes are taken in the machine's own order, matching what Write(TUInt16) puts out, so
    // files written this way are not portable between byte orders.
    std::memcpy(&nValue, bytes.data(), sizeof(TUInt16));
    return 0;
}

TUInt32 GFile::Read(TUInt32& nValue)
{
    std::vector<TByte> bytes;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Read(sizeof(TUInt32), bytes));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, bytes.size() != sizeof(TUInt32), CoreErrorCodes::kError);
    std::memcpy(&nValue, bytes.data(), sizeof(TUInt32));
    return 0;
}

TUInt32 GFile::Write(const std::vector<TByte>& vBytes)
{
    // Element 0 of an empty vector must not be touched. This return also precedes the open check,
    // so an empty vector succeeds on a closed file, whereas an empty string gives kFileNotOpen.
    if (vBytes.empty())
        return 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Write(reinterpret_cast<const char*>(&vBytes[0]), vBytes.size()));
    return 0;
}

TUInt32 GFile::Write(const char* arrBytes, TUInt64 nArraySize)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    // A zero length is accepted before the pointer is looked at, so null with size 0 is valid.
    if (nArraySize == 0)
        return 0;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, arrBytes != nullptr, CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mpImpl->Write(arrBytes, nArraySize));
    return 0;
}

TUInt32 GFile::Write(const std::string& strText)
{
    return Write(strText.data(), strText.size());
}

TUInt32 GFile::Write(const TUInt16 nValue)
{
    return Write(reinterpret_cast<const char*>(&nValue), sizeof(nValue));
}

TUInt32 GFile::Write(const TUInt32 nValue)
{
    return Write(reinterpret_cast<const char*>(&nValue), sizeof(nValue));
}

TUInt32 GFile::Flush()
{
    return mpImpl->Flush();
}

TUInt32 GFile::Read(const GFileSystemSpec& fileSpec, std::vector<TByte>& vOutBytes)
{
    GFile file;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Open(fileSpec, eRead));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Read(vOutBytes));
    // The output is already filled at this point, so a failed close returns an error with the data
    // in place.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Close());
    return 0;
}

TUInt32 GFile::Read(const GFileSystemSpec& fileSpec, std::string& strFileText)
{
    GFile file;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Open(fileSpec, eRead));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Read(strFileText));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Close());
    return 0;
}

namespace
{
// The rest of the file just opened, of at most maxBytes bytes.
TUInt32 ReadOpenedFile(GFile& file, const GFileSystemSpec& fileSpec, TUInt64 maxBytes, std::string& strFileText)
{
    TUInt64 fileSize = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.GetFileSize(fileSize));
    // Compares the whole file's size, so an oversized file is refused before any of it is read
    // into memory.
    if (fileSize > maxBytes)
    {
        GLogger::GetSharedInstance().LogError(kLogId, "%s holds %llu bytes, more than the %llu its reader takes",
                                              fileSpec.GetFullPath().c_str(), static_cast<unsigned long long>(fileSize),
                                              static_cast<unsigned long long>(maxBytes));
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GFile::kFileTooLarge);
    }
    // The file may grow between the size and the read.
    std::vector<TByte> bytes;
    // Asking for one byte over the limit reveals growth: with maxBytes 10, a file grown to 12
    // yields 11 bytes and is refused, while exactly 10 pass.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Read(maxBytes + 1, bytes));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, bytes.size() > maxBytes, GFile::kFileTooLarge);
    // Closing before the assignment leaves strFileText unchanged on every failure.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Close());
    bytes.push_back(0);
    strFileText.assign(reinterpret_cast<const char*>(bytes.data()));
    return 0;
}
} // namespace

TUInt32 GFile::Read(const GFileSystemSpec& fileSpec, TUInt64 maxBytes, std::string& strFileText)
{
    GFile file;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Open(fileSpec, eRead));
    return ReadOpenedFile(file, fileSpec, maxBytes, strFileText);
}

TUInt32 GFile::ReadIfPresent(const GFileSystemSpec& fileSpec, TUInt64 maxBytes, std::string& strFileText)
{
    GFile file;
    // Opening directly, with no existence test first, leaves no gap in which the file could vanish
    // between the two.
    const TUInt32 opened = file.Open(fileSpec, eRead);
    // Absence is an expected answer here, so it goes back to the caller without passing through
    // the error check below.
    if (opened == GFileSystem::kFileNotFound)
        return opened;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, opened);
    return ReadOpenedFile(file, fileSpec, maxBytes, strFileText);
}

TUInt32 GFile::FileHasMagicNumber(const GFileSystemSpec& fileSpec, char c1, char c2, char c3, char c4,
                                  bool& bHasMagic)
{
    // Cleared first, so a failed open or read leaves false. A file under 4 bytes is also false,
    // but with a return of 0.
    bHasMagic = false;
    GFile file;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Open(fileSpec, eRead | eBinary));
    TUInt64 fileSize = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.mpImpl->GetFileSize(fileSize));
    if (fileSize >= 4) {
        std::vector<TByte> header;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.mpImpl->Read(4, header));
        // The casts matter where char is signed: a magic byte of 0x80 or above would be negative
        // and never equal the unsigned byte read.
        bHasMagic = header.size() == 4 && header[0] == TByte(c1) && header[1] == TByte(c2) &&
                    header[2] == TByte(c3) && header[3] == TByte(c4);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Close());
    return 0;
}

TUInt32 GFile::IsZipFile(const GFileSystemSpec& fileSpec, bool& bIsZip)
{
    // The bytes are 'P', 'K', 3, 4, the signature of a zip's local file header.
    return FileHasMagicNumber(fileSpec, 0x50, 0x4B, 0x03, 0x04, bIsZip);
}

TUInt32 GFile::IsAppleSingleFile(const GFileSystemSpec& fileSpec, bool& bIsAppleSingle)
{
    // Compared byte by byte in file order, so the machine's byte order plays no part.
    return FileHasMagicNumber(fileSpec, 0x00, 0x05, 0x16, 0x00, bIsAppleSingle);
}
