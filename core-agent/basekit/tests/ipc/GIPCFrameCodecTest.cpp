#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GIPCFrameCodec.h"

namespace {

std::string Field(TUInt32 n)
{
    unsigned char field[GIPCFrame::kLengthFieldBytes];
    GIPCFrame::EncodeLength(n, field);
    return std::string(reinterpret_cast<const char*>(field), sizeof(field));
}

std::string Framed(const std::string& payload)
{
    return Field(static_cast<TUInt32>(payload.size())) + payload;
}

std::string Payload(const GIPCFrameDecoder& decoder)
{
    return std::string(decoder.GetPayload(), decoder.GetPayloadSize());
}

// Feeds the stream in pieces of `piece` bytes and collects every message.
std::vector<std::string> DecodeAll(const std::string& stream, size_t piece, TUInt64 limit = 1u << 20)
{
    GIPCFrameDecoder decoder(limit);
    std::vector<std::string> messages;
    for (size_t at = 0; at < stream.size(); at += piece) {
        const std::string chunk = stream.substr(at, piece);
        size_t offset = 0;
        while (offset < chunk.size()) {
            size_t nUsed = 0;
            const GIPCFrameDecoder::EResult result =
                decoder.Feed(chunk.data() + offset, chunk.size() - offset, nUsed);
            offset += nUsed;
            if (result == GIPCFrameDecoder::kResult_Message) {
                messages.push_back(Payload(decoder));
                decoder.NextFrame();
            } else if (result != GIPCFrameDecoder::kResult_NeedMore &&
                       result != GIPCFrameDecoder::kResult_EmptyFrame) {
                ADD_FAILURE() << "unexpected result " << result;
                return messages;
            }
        }
    }
    EXPECT_FALSE(decoder.IsInsideFrame());
    return messages;
}

TEST(GIPCFrameCodecTest, LengthFieldIsBigEndian)
{
    const struct {
        TUInt32 length;
        std::string bytes;
    } cases[] = {
        {1, std::string("\x00\x00\x00\x01", 4)},
        {300, std::string("\x00\x00\x01\x2C", 4)},
        {0x01020304, std::string("\x01\x02\x03\x04", 4)},
        {0xFFFFFFFF, std::string("\xFF\xFF\xFF\xFF", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(Field(c.length), c.bytes);
        EXPECT_EQ(GIPCFrame::DecodeLength(reinterpret_cast<const unsigned char*>(c.bytes.data())), c.length);
    }
    EXPECT_EQ(GIPCFrame::kAckByte, 0xFF);
}

TEST(GIPCFrameCodecTest, FramesSplitAnywhereDecodeToTheSameMessages)
{
    const std::string big(70000, 'b'); // above the first reservation
    const std::string stream = Framed("a") + Field(0) + Framed(std::string(300, 'x')) + Framed(big) +
                               Framed("tail");
    const std::vector<std::string> expected = {"a", std::string(300, 'x'), big, "tail"};
    for (size_t piece : {size_t(1), size_t(3), size_t(4), size_t(5), size_t(4096), stream.size()}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(DecodeAll(stream, piece), expected);
    }
}

TEST(GIPCFrameCodecTest, BytesPastTheFrameAreLeftForTheNextOne)
{
    GIPCFrameDecoder decoder(1024);
    const std::string stream = Framed("first") + Framed("second");
    size_t nUsed = 0;
    ASSERT_EQ(decoder.Feed(stream.data(), stream.size(), nUsed), GIPCFrameDecoder::kResult_Message);
    EXPECT_EQ(nUsed, 9u);
    EXPECT_EQ(Payload(decoder), "first");
    decoder.NextFrame();
    ASSERT_EQ(decoder.Feed(stream.data() + nUsed, stream.size() - nUsed, nUsed),
              GIPCFrameDecoder::kResult_Message);
    EXPECT_EQ(Payload(decoder), "second");
}

TEST(GIPCFrameCodecTest, OversizedFrameIsRefusedBeforeAnyPayloadIsKept)
{
    GIPCFrameDecoder decoder(1000);
    const std::string stream = Field(1001) + std::string(64, 'p');
    size_t nUsed = 0;
    EXPECT_EQ(decoder.Feed(stream.data(), stream.size(), nUsed), GIPCFrameDecoder::kResult_TooLarge);
    EXPECT_EQ(nUsed, GIPCFrame::kLengthFieldBytes);
    EXPECT_EQ(decoder.GetAnnouncedLength(), 1001u);
    EXPECT_EQ(decoder.GetCapacity(), 0u);
    size_t nSpace = 1;
    EXPECT_EQ(decoder.GetPayloadSpace(64, nSpace), nullptr);
    EXPECT_EQ(nSpace, 0u);

    // Exactly at the limit is fine.
    EXPECT_EQ(DecodeAll(Framed(std::string(1000, 'k')), 7, 1000).size(), 1u);
}

TEST(GIPCFrameCodecTest, BufferGrowsWithTheBytesThatArriveNotWithTheAnnouncement)
{
    GIPCFrameDecoder decoder(256u << 20);
    const std::string stream = Field(200u << 20) + "only a few bytes";
    size_t nUsed = 0;
    EXPECT_EQ(decoder.Feed(stream.data(), stream.size(), nUsed), GIPCFrameDecoder::kResult_NeedMore);
    EXPECT_EQ(nUsed, stream.size());
    EXPECT_TRUE(decoder.IsReadingPayload());
    EXPECT_LE(decoder.GetCapacity(), 64u * 1024);
}

TEST(GIPCFrameCodecTest, PayloadReadStraightIntoPlaceStopsAtTheFrameEnd)
{
    GIPCFrameDecoder decoder(1u << 20);
    size_t nSpace = 1;
    EXPECT_EQ(decoder.GetPayloadSpace(100, nSpace), nullptr); // the length field comes first
    EXPECT_EQ(nSpace, 0u);

    const std::string payload(100000, 'd');
    for (int round = 0; round < 2; ++round) { // the second frame reuses the buffer
        SCOPED_TRACE(round);
        const std::string field = Field(static_cast<TUInt32>(payload.size() - round));
        size_t nUsed = 0;
        ASSERT_EQ(decoder.Feed(field.data(), field.size(), nUsed), GIPCFrameDecoder::kResult_NeedMore);
        size_t done = 0;
        GIPCFrameDecoder::EResult result = GIPCFrameDecoder::kResult_NeedMore;
        while (result == GIPCFrameDecoder::kResult_NeedMore) {
            char* space = decoder.GetPayloadSpace(30000, nSpace);
            ASSERT_NE(space, nullptr);
            ASSERT_LE(nSpace, 30000u);
            std::memcpy(space, payload.data() + done, nSpace);
            done += nSpace;
            result = decoder.CommitPayload(nSpace);
        }
        EXPECT_EQ(result, GIPCFrameDecoder::kResult_Message);
        EXPECT_EQ(done, payload.size() - round);
        EXPECT_EQ(Payload(decoder), payload.substr(0, payload.size() - round));
        decoder.NextFrame();
    }
}

} // namespace
