/*
 * Checks the streaming gzip decoder by compressing data with zlib itself, feeding the result to
 * GZip in pieces and comparing the file that appears at the destination. Deflate and Payload build
 * the input, Feed drives Inflate until it returns an error or the input runs out, and ReadAll
 * reads the outcome back. Initialize has to come before the first Inflate, and the destination
 * gets its new content only once the stream has ended and its check sum holds. The last test makes
 * individual file operations fail and checks that the old file is not left half replaced.
 */
#include "GZip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

#include "CoreErrorCodes.h"
#include "FmFaultInjection.h"
#include "FmTestSandbox.h"

namespace {

// windowBits 31 writes gzip framing, 15 zlib framing.
std::string Deflate(const std::string& input, int windowBits = 31)
{
    // Zeroed because deflateInit2 reads zalloc, zfree and opaque; null values select zlib's own
    // allocator.
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Room for the worst case, so a single deflate call with Z_FINISH can end the stream and
    // return Z_STREAM_END.
    std::string out(deflateBound(&s, input.size()) + 64, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    s.avail_in = input.size();
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = out.size();
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Repeatable binary data: byte i is i * 7919 % 251, giving 0, 138, 25 and so on. It contains zero
// bytes and values above 127, so a text-minded copy would show.
std::string Payload(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>((i * 7919) % 251));
    return s;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Passes the data on in pieces of at most chunk bytes, which must not be 0 or the loop would not
// advance. Empty data makes no Inflate call at all. A result of 0 means no piece was refused, not
// that the stream is complete.
TUInt32 Feed(GZip& zip, const std::string& data, size_t chunk)
{
    for (size_t i = 0; i < data.size(); i += chunk)
    {
        const size_t n = std::min(chunk, data.size() - i);
        TUInt32 err = zip.Inflate(reinterpret_cast<const TByte*>(data.data() + i), n);
        if (err != 0)
            return err;
    }
    return 0;
}

} // namespace

TEST(GZip, InflatesWholeOrBytewiseAndAtBufferMultiples)
{
    const std::string folder = FmTestMakeTempFolder("gz");
    for (size_t size : {size_t(0), size_t(100), size_t(GZip::kBufferSize), size_t(3 * GZip::kBufferSize), size_t(100000)})
    {
        // The first chunk size exceeds any input here, so the whole stream arrives in one call.
        for (size_t chunk : {size_t(1 << 30), size_t(1), size_t(777)})
        {
            SCOPED_TRACE(testing::Message() << "size " << size << " chunk " << chunk);
            const std::string payload = Payload(size);
            const std::string dest = folder + "/out";
            GZip zip;
            ASSERT_EQ(zip.Initialize(GFileSystemSpec(dest)), 0u);
            ASSERT_EQ(Feed(zip, Deflate(payload), chunk), 0u);
            EXPECT_EQ(ReadAll(dest), payload);
            // The stream has ended and the file is closed: more input is refused.
            const TByte more = 0;
            EXPECT_EQ(zip.Inflate(&more, 1), CoreErrorCodes::kError);
        }
    }
}

TEST(GZip, IgnoresBytesAfterTheStreamEnd)
{
    const std::string dest = FmTestMakeTempFolder("gz") + "/out";
    GZip zip;
    ASSERT_EQ(zip.Initialize(GFileSystemSpec(dest)), 0u);
    // The chunk is larger than the input, so the end of the stream and the extra bytes arrive in
    // the same Inflate call.
    ASSERT_EQ(Feed(zip, Deflate("hello") + "trailing garbage", 1 << 20), 0u);
    EXPECT_EQ(ReadAll(dest), "hello");
}

TEST(GZip, RefusesZlibFramingAndCorruptTrailers)
{
    const std::string folder = FmTestMakeTempFolder("gz");
    {
        GZip zip;
        ASSERT_EQ(zip.Initialize(GFileSystemSpec(folder + "/zlib")), 0u);
        EXPECT_EQ(Feed(zip, Deflate("hello", 15), 2), CoreErrorCodes::kError);
    }
    {
        const std::string payload = Payload(50000);
        std::string gz = Deflate(payload);
        // A gzip stream ends with four CRC bytes and four length bytes, so size - 6 is the third
        // CRC byte. The compressed data itself stays intact, and only the final check can notice.
        gz[gz.size() - 6] ^= 0x55; // inside the CRC
        GZip zip;
        ASSERT_EQ(zip.Initialize(GFileSystemSpec(folder + "/crc")), 0u);
        // Written after Initialize, yet it has to survive, so decoded data must not go straight to
        // the destination.
        std::ofstream(folder + "/crc") << "previous";
        EXPECT_EQ(Feed(zip, gz, 1 << 20), CoreErrorCodes::kError);
        // Nothing of a damaged stream reaches the destination.
        EXPECT_EQ(ReadAll(folder + "/crc"), "previous");
    }
}

TEST(GZip, SecondInitializeDropsTheFirstOutputAndReplacesTheSecondWhenDone)
{
    const std::string folder = FmTestMakeTempFolder("gz");
    std::ofstream(folder + "/second") << "old content";
    GZip zip;
    ASSERT_EQ(zip.Initialize(GFileSystemSpec(folder + "/first")), 0u);
    // Five bytes are only half of the ten-byte gzip header. Nothing is wrong yet, so Inflate
    // reports 0 and the stream stays open.
    ASSERT_EQ(Feed(zip, Deflate("abc").substr(0, 5), 100), 0u);
    ASSERT_EQ(zip.Initialize(GFileSystemSpec(folder + "/second")), 0u);
    EXPECT_EQ(ReadAll(folder + "/second"), "old content");
    ASSERT_EQ(Feed(zip, Deflate("xyz"), 100), 0u);
    EXPECT_EQ(ReadAll(folder + "/second"), "xyz");
    EXPECT_FALSE(std::ifstream(folder + "/first").good());
}

TEST(GZip, EveryFailedWriteSyncOrRenameIsReportedAndKeepsTheDestination)
{
    const std::string folder = FmTestMakeTempFolder("gz-faults");
    const std::string dest = folder + "/font.ttf";
    // Five full buffers and a partial one, so that there are several writes to fail.
    const std::string payload = Payload(5 * GZip::kBufferSize + 123);
    const std::string gz = Deflate(payload);
    for (const unsigned op : {kFmFaultWrite, kFmFaultSync, kFmFaultRename})
    {
        for (const int error : {EIO, ENOSPC})
        {
            std::ofstream(dest) << "old";
            // Call number 0 makes no call fail: this run must succeed and only counts how often
            // the operation occurs.
            FmFaultArm(op, 0, error, folder);
            {
                GZip zip;
                ASSERT_EQ(zip.Initialize(GFileSystemSpec(dest)), 0u);
                ASSERT_EQ(Feed(zip, gz, 4096), 0u);
            }
            const unsigned long calls = FmFaultDisarm();
            ASSERT_GT(calls, 0u);
            // Repeats the job once for each counted call, failing the first, then the second, and
            // so on up to the last.
            for (unsigned long n = 1; n <= calls; ++n)
            {
                SCOPED_TRACE("op " + std::to_string(op) + " errno " + std::to_string(error) + " call " +
                             std::to_string(n));
                std::ofstream(dest) << "old";
                TUInt32 err = 0;
                {
                    FmScopedFault fault(op, n, error, folder);
                    GZip zip;
                    err = zip.Initialize(GFileSystemSpec(dest));
                    if (err == 0)
                        err = Feed(zip, gz, 4096);
                }
                EXPECT_NE(err, 0u);
                const std::string now = ReadAll(dest);
                // After a failed write or rename only the old content is accepted. A failed sync
                // may also leave the complete new content, but never a mixture.
                EXPECT_TRUE(now == "old" || (op == kFmFaultSync && now == payload));
            }
        }
    }
}

