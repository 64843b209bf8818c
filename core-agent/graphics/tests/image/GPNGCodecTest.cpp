/*
 * Checks the codec against canvases: pixels survive encoding and decoding, and damaged, foreign or
 * oversized input is refused. The canvas's own limits on its state and size are tested alongside.
 */
#include "GPNGCodec.h"

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "GCanvas.h"

TEST(GPNGCodecTest, CanvasRoundTripsThroughPNG)
{
    GCanvas canvas(3, 2);
    EXPECT_EQ(CoreErrorCodes::kNotInitialized, [&] {
        std::vector<TByte> bytes;
        return canvas.GetPNGBytes(bytes);
    }());
    ASSERT_EQ(0u, canvas.Initialize());
    canvas.BlendPixel(1, 1, 255, 10, 20, 30);
    canvas.BlendPixel(9, 9, 255, 0, 0, 0);  // outside: ignored
    std::vector<TByte> png;
    ASSERT_EQ(0u, canvas.GetPNGBytes(png));
    TUInt32 width = 0, height = 0;
    std::vector<TByte> rgba;
    ASSERT_EQ(0u, GPNGCodec::DecodeRGBA(png, 100, 100, width, height, rgba));
    EXPECT_EQ(3u, width);
    EXPECT_EQ(2u, height);
    EXPECT_EQ(canvas.GetPixels(), rgba);
    // Row 1, column 1 of a 3-pixel-wide image is pixel 4, so its red byte is at index 16.
    EXPECT_EQ(10, rgba[(1 * 3 + 1) * 4]);
}

TEST(GPNGCodecTest, ValidationRefusesWhatIsNoCompleteImageOfAnAcceptedSize)
{
    GCanvas canvas(40, 20);
    ASSERT_EQ(0u, canvas.Initialize());
    std::vector<TByte> png;
    ASSERT_EQ(0u, canvas.GetPNGBytes(png));
    // The limits are inclusive: an image of exactly 40 x 20 passes.
    EXPECT_EQ(0u, GPNGCodec::Validate(png, 40, 20));

    std::vector<TByte> truncated(png.begin(), png.begin() + png.size() / 2);
    // Nine bytes, so it passes the length test and is refused by the signature compare.
    std::vector<TByte> html{'<', 'h', 't', 'm', 'l', '>', '4', '0', '4'};
    std::vector<TByte> damaged = png;
    // Inverts one byte in the middle, leaving the length and the signature intact.
    damaged[damaged.size() / 2] ^= 0xFF;
    const struct
    {
        const std::vector<TByte>* bytes;
        // The undamaged image fails at 39 because its width is 40.
        TUInt32 maxSide;
    } kCases[] = {{&truncated, 100}, {&html, 100}, {&damaged, 100}, {&png, 39}};
    for (const auto& c : kCases)
        EXPECT_NE(0u, GPNGCodec::Validate(*c.bytes, c.maxSide, c.maxSide));

    GCanvas empty(0, 5), huge(GCanvas::kMaxSide + 1, 1);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, empty.Initialize());
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, huge.Initialize());
}
