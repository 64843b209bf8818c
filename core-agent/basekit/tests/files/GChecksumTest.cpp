/*
 * Compares MD5 and SHA-256 results with published digests and with each other across the ways of
 * feeding data: byte vectors, strings, files by path, an open file and split updates. The
 * in-memory digest is checked against the table first and then serves as the reference for the
 * file paths. Failure rules differ by interface: GetSHA256 leaves its output vector alone when the
 * file is missing, while GChecksum resets its output to the default value.
 */
#include "GChecksum.h"

#include <gtest/gtest.h>

#include <fstream>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"

namespace {

// Turns two digits at a time into a byte, so "9001" gives 0x90, 0x01. A last digit without a
// partner is ignored, and std::stoi throws if a pair doesn't start with a hex digit.
std::vector<TByte> FromHex(const std::string& hex)
{
    std::vector<TByte> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<TByte>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<TByte> Bytes(const std::string& s)
{
    return std::vector<TByte>(s.begin(), s.end());
}

// Makes a new folder per call, so the same name can be used repeatedly. The stream is closed at
// the end of its statement, before the path is returned to a reader.
GFileSystemSpec WriteFile(const std::string& name, const std::string& content)
{
    const std::string path = FmTestMakeTempFolder("sum") + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return GFileSystemSpec(path);
}

// A null digest means that algorithm is skipped for this input. Lengths matter: both algorithms
// work on 64-byte blocks and append at least 9 bytes of padding, so the 56-byte input needs a
// second block, and the 80-byte one fills a block before its last part.
struct Vector
{
    const char* input;
    const char* md5;
    const char* sha256;
};

// RFC 1321 and FIPS 180-2 test vectors.
const Vector kVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", nullptr},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a", nullptr},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", nullptr,
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
};

} // namespace

TEST(GChecksum, MatchesPublishedDigestVectors)
{
    for (const Vector& v : kVectors)
    {
        SCOPED_TRACE(v.input);
        std::vector<TByte> hash;
        if (v.md5)
        {
            ASSERT_EQ(GChecksumUtils::GetMD5(Bytes(v.input), hash), 0u);
            EXPECT_EQ(hash, FromHex(v.md5));
            GChecksum sum;
            ASSERT_EQ(GChecksum::Generate(GChecksum::kMd5, std::string(v.input), sum), 0u);
            // The constructor gets a bare pointer without a length, so hash must hold a whole MD5
            // digest of 16 bytes here.
            EXPECT_EQ(sum, GChecksum(GChecksum::kMd5, hash.data()));

            GChecksum fileSum;
            ASSERT_EQ(GChecksum::GenerateFromFileAt(GChecksum::kMd5, WriteFile("f", v.input), fileSum), 0u);
            EXPECT_EQ(fileSum, sum);
        }
        if (v.sha256)
        {
            // For inputs with both digests, hash still holds the 16 MD5 bytes and must be
            // replaced, not extended.
            ASSERT_EQ(GChecksumUtils::GetSHA256(Bytes(v.input), hash), 0u);
            EXPECT_EQ(hash, FromHex(v.sha256));
            std::vector<TByte> fileHash;
            ASSERT_EQ(GChecksumUtils::GetSHA256(WriteFile("s", v.input), fileHash), 0u);
            EXPECT_EQ(fileHash, hash);
        }
    }
}

// Files are read in pieces of 1 MiB: around the piece size, a file's digest
// is the digest of all its bytes; a missing file leaves the output as it was.
TEST(GChecksum, FileDigestsCoverEveryPiece)
{
    const size_t kPiece = 1024 * 1024;
    // One byte under, exactly at and one byte over a piece, then three full pieces with 17 bytes
    // left over.
    for (size_t size : {kPiece - 1, kPiece, kPiece + 1, 3 * kPiece + 17})
    {
        SCOPED_TRACE(size);
        std::string content(size, '\0');
        // i * 7 alone repeats every 256 bytes, so all pieces would look alike. Adding i / kPiece
        // shifts each piece by one: they start with 0, 1, 2 and 3, and a piece read twice or out
        // of order changes the digest.
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>((i * 7 + i / kPiece) & 0xFF);
        std::vector<TByte> expected;
        ASSERT_EQ(GChecksumUtils::GetSHA256(Bytes(content), expected), 0u);
        std::vector<TByte> hash;
        ASSERT_EQ(GChecksumUtils::GetSHA256(WriteFile("big", content), hash), 0u);
        EXPECT_EQ(hash, expected);
        std::vector<TByte> md5;
        ASSERT_EQ(GChecksumUtils::GetMD5(Bytes(content), md5), 0u);
        GChecksum sum;
        ASSERT_EQ(GChecksum::GenerateFromFileAt(GChecksum::kMd5, WriteFile("big5", content), sum), 0u);
        EXPECT_EQ(sum, GChecksum(GChecksum::kMd5, md5.data()));
    }
    std::vector<TByte> untouched(3, 7);
    EXPECT_EQ(GChecksumUtils::GetSHA256(GFileSystemSpec(FmTestMakeTempFolder("sum") + "/missing"), untouched),
              GFileSystem::kFileNotFound);
    EXPECT_EQ(untouched, std::vector<TByte>(3, 7));
}

TEST(GChecksum, SplitUpdatesGiveTheSameDigest)
{
    std::string input;
    for (int i = 0; i < 200; ++i)
        input.push_back(static_cast<char>('a' + i % 26));
    std::vector<TByte> whole;
    ASSERT_EQ(GChecksumUtils::GetMD5(Bytes(input), whole), 0u);
    // The splits sit around the 64-byte block and the 55/56 limit where padding still fits into
    // one block. With 200 bytes in total, the second part has to complete a partly filled block,
    // or start a new one for 64.
    for (size_t split : {1u, 55u, 56u, 63u, 64u, 65u})
    {
        CMD5Checksum md5;
        const TByte* p = reinterpret_cast<const TByte*>(input.data());
        md5.Update(p, split);
        // An empty update between the two parts must leave the running state as it is.
        md5.Update(p + split, 0);
        md5.Update(p + split, input.size() - split);
        EXPECT_EQ(md5.Final(), whole) << "split at " << split;
    }
}

TEST(GChecksum, DigestsAnOpenFileFromItsPosition)
{
    GFile file;
    ASSERT_EQ(file.Open(WriteFile("g", "xxabc"), GFile::eRead), 0u);
    // Skips the "xx", so a digest that rewound the file would cover "xxabc" and differ.
    ASSERT_EQ(file.SetFilePosition(GFile::eBeginning, 2), 0u);
    GChecksum sum, expected;
    ASSERT_EQ(GChecksum::Generate(GChecksum::kMd5, file, sum), 0u);
    ASSERT_EQ(GChecksum::Generate(GChecksum::kMd5, std::string("abc"), expected), 0u);
    EXPECT_EQ(sum, expected);
}

TEST(GChecksum, FailuresLeaveTheDefaultValue)
{
    GChecksum sum;
    ASSERT_EQ(GChecksum::Generate(GChecksum::kMd5, std::string("abc"), sum), 0u);
    // Makes sure sum holds something other than the default, or the reset checked below would
    // prove nothing.
    ASSERT_NE(sum, GChecksum());

    const std::string missing = FmTestMakeTempFolder("sum") + "/missing";
    EXPECT_EQ(GChecksum::GenerateFromFileAt(GChecksum::kMd5, GFileSystemSpec(missing), sum),
              GFileSystem::kFileNotFound);
    EXPECT_EQ(sum, GChecksum());

    // Filled again, since the failure above reset it; the null pointer case must do its own reset.
    ASSERT_EQ(GChecksum::Generate(GChecksum::kMd5, std::string("abc"), sum), 0u);
    EXPECT_EQ(GChecksum::Generate(GChecksum::kMd5, nullptr, 3, sum), CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(sum, GChecksum());

    EXPECT_EQ(GChecksum::Generate(static_cast<GChecksum::EAlgorithm>(7), std::string("abc"), sum),
              CoreErrorCodes::kInvalidParam);
    GFile closed;
    EXPECT_EQ(GChecksum::Generate(GChecksum::kMd5, closed, sum), CoreErrorCodes::kNotInitialized);
}

// 0x80 is 128 as an unsigned byte but -128 as a signed one, which would sort it before 0x7f (127).
// The remaining 15 bytes are zero in both arrays, so the first byte decides.
TEST(GChecksum, OrdersByUnsignedBytes)
{
    TByte low[16] = {0x7f};
    TByte high[16] = {0x80};
    GChecksum a(GChecksum::kMd5, low), b(GChecksum::kMd5, high);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_NE(a, b);
    GChecksum c = a;
    EXPECT_EQ(c, a);
    c = c;
    EXPECT_EQ(c, a);
}
