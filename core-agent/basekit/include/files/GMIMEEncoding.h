#pragma once

// Base64 text and AppleSingle packing of files.
//
// Base64 (RFC 2045 alphabet, "=" padding) is written in lines of 72
// characters: a line feed follows every complete line, also the last one,
// and a shorter last line has none. Decoding skips tab, line feed, form
// feed, carriage return, space and "="; any other character outside the
// alphabet makes the text invalid (GFileSystem::kCouldNotDecodeInput), never
// an empty success.
//
// AppleSingle (RFC 1740, version 2) packs a file's name, Finder
// information, dates, resource fork and data fork into one byte string.
// Reading accepts AppleSingle and AppleDouble version 2 and checks every
// descriptor against the data's size, so packed data from elsewhere can
// never make the reader step outside it. Resource forks and Finder
// information are those of the AppleDouble sidecar store.
//
// Byte strings are std::string (any bytes, zeros included). Every function
// is static and returns 0 or an error code, logged under "Miscellaneous".
// No state is kept, so any thread may call; two threads writing the same
// file are not coordinated.
#include <string>
#include <vector>

#include "GFileSystemSpec.h"
#include "GTypes.h"

class GMIMEEncoding
{
public:
    // Bytes of the Finder information entry; a 16-byte entry is also read.
    static const size_t kAppleFinderInfoSize = 32;
    static const size_t kCorvantaFinderInfoSize = 16;
    static const size_t kBase64LineLength = 72;

    // The parts of a packed file that the system uses.
    struct SAppleFile
    {
        std::string fileName;
        std::vector<TByte> finderInfo; // empty, or 32 bytes
        std::vector<TByte> resourceFork;
        std::vector<TByte> dataFork;
        bool hasResourceFork = false;
        bool hasDataFork = false;
    };

    static TUInt32 Base64Encode(const std::string& in, std::string& out);
    static TUInt32 Base64Encode(const std::vector<TByte>& in, std::string& out);
    static TUInt32 Base64Encode(const GFileSystemSpec& fsFilePath, std::string& out);

    // out is replaced only on success.
    static TUInt32 Base64Decode(const std::string& in, std::string& out);
    static TUInt32 Base64Decode(const std::string& in, std::vector<TByte>& out);
    static TUInt32 Base64Decode(const GFileSystemSpec& fsFilePath, std::string& out);
    // Writes the decoded bytes of the first file to the second, which is
    // replaced whole (GDurableFile); an invalid source or a failed write
    // leaves the destination untouched.
    static TUInt32 Base64Decode(const GFileSystemSpec& fsEncodedFile, const GFileSystemSpec& fsDecodedFile);

    // out becomes the AppleSingle form of the file; unchanged on failure.
    static TUInt32 AppleSingleEncode(const GFileSystemSpec& fsFilePath, std::string& out);
    // Unpacks AppleSingle data onto the destination file: the data fork
    // replaces it whole (GDurableFile), then its resource fork and Finder
    // information are set. Damaged data, or a failed write of the data,
    // leaves the destination as it was. An empty input touches nothing and
    // succeeds.
    static TUInt32 AppleSingleDecode(const GFileSystemSpec& fsFilePath, const GFileSystemSpec& fsDestPath);
    static TUInt32 AppleSingleDecode(const std::string& packed, const GFileSystemSpec& fsDestPath);
    // Unpacks AppleSingle bytes into the two forks' bytes (both cleared first).
    static TUInt32 AppleSingleDecode(const std::vector<TByte>& packed, std::vector<TByte>& dataOut,
                                     std::vector<TByte>& resourceOut);

    static void ConvertStringToByteVector(const std::string& in, std::vector<TByte>& out);

    // The packer and its reader. Pack writes the entries present (file name
    // always, Finder info, dates, resource fork, data fork, in that order);
    // Unpack gives CoreErrorCodes::kError for anything but valid version 2
    // AppleSingle or AppleDouble data.
    static std::string Pack(const SAppleFile& file, TSInt32 appleTimeNow);
    static TUInt32 Unpack(const std::string& packed, SAppleFile& outFile);

    // The Finder information of a file as its 32-byte entry (empty when it
    // has none), and back from a 16- or 32-byte entry.
    static TUInt32 OSFinderInfoEncode(const GFileSystemSpec& fsFilePath, std::vector<TByte>& outFinderInfo);
    static TUInt32 OSFinderInfoDecode(const std::vector<TByte>& finderInfo, const GFileSystemSpec& fsFilePath);
};
