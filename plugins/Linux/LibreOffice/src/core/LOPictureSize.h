#pragma once

// The pixel size a picture file's own header gives, read without the
// picture's data: Writer decodes a picture it is given there and then, and
// the decoded picture takes its width times its height in 4 bytes whatever
// its file's size (a plain PNG of 20000 x 20000 pixels is 380 KB on disk
// and 1.6 GB decoded). The formats whose pixels soffice decodes are read:
// PNG, JPEG, GIF, BMP, TIFF, WebP, PSD and PCX; any other file (EPS, PDF,
// SVG, a metafile) has no pixel size here.
//
// A file is outside input: only a regular file is read, opened without
// waiting (a FIFO is refused, not waited on), at most kMaxReads reads of at
// most kMaxReadBytes each, the header's offsets checked against the file's
// length.
//
// Threads: any.

#include <cstdint>
#include <string>

struct LOPictureSize
{
    enum class EKind
    {
        kPixels,      // width and height are the header's
        kNoPixels,    // not one of the formats read: no pixel size
        kUnreadable,  // no regular file, or one of the formats whose header is cut or broken
    };
    EKind kind = EKind::kNoPixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // A JPEG's markers before its frame header (its metadata, its
    // thumbnails, an ICC profile in pieces) are passed by their lengths, one
    // read each: a camera's file has tens.
    static constexpr int kMaxReads = 4096;
    // A TIFF's first directory of 4096 entries is the largest read.
    static constexpr std::int64_t kMaxReadBytes = 2 + 12 * 4096;

    static LOPictureSize Read(const std::string& path);
};
