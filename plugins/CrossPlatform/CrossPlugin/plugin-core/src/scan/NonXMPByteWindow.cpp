#include "NonXMPByteWindow.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "FStreamWrapper.h"
#include "PluginTraceLog.h"

namespace
{
constexpr unsigned char kEscapeByte = '\\';
}  // namespace

NonXMPByteWindow::NonXMPByteWindow(const NonXMPByteSearch::SBytes& bytes)
    : mSize(bytes.data ? bytes.size : 0), mData(bytes.data), mHeld(mSize)
{
}

NonXMPByteWindow::NonXMPByteWindow(FStreamWrapper& file, std::size_t size) : mFile(&file), mSize(size) {}

bool NonXMPByteWindow::ReadBlock(std::size_t keepFrom)
{
    const std::size_t heldEnd = mStart + mHeld;
    if (mFailed || !mFile || heldEnd >= mSize)
        return false;
    const std::size_t keep = std::max(mStart, std::min({keepFrom, mHeldFrom, heldEnd}));
    const std::size_t kept = heldEnd - keep;
    const std::size_t want = std::min(kBlockBytes, mSize - heldEnd);
    if (kept + want > mCapacity)
    {
        // Only a range held open grows the buffer past two blocks.
        const std::size_t capacity = std::max({2 * kBlockBytes, 2 * mCapacity, kept + want});
        std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[capacity]);
        if (!larger)
        {
            mFailed = true;
            return false;
        }
        if (kept)
            std::memcpy(larger.get(), mData + (keep - mStart), kept);
        mBuffer = std::move(larger);
        mCapacity = capacity;
    }
    else if (kept && keep != mStart)
        std::memmove(mBuffer.get(), mData + (keep - mStart), kept);
    mData = mBuffer.get();
    mStart = keep;
    mHeld = kept;
    mFile->seekg(static_cast<std::int64_t>(heldEnd));
    if (mFile->read(mBuffer.get() + kept, static_cast<std::int64_t>(want)) != static_cast<std::int64_t>(want))
    {
        mFailed = true;
        return false;
    }
    mHeld += want;
    return true;
}

bool NonXMPByteWindow::Find(const std::string& pattern, std::size_t from, std::size_t limit, std::size_t* found)
{
    limit = std::min(limit, mSize);
    const std::size_t n = pattern.size();
    const auto* needle = reinterpret_cast<const unsigned char*>(pattern.data());
    if (n == 0 || from >= limit || limit - from < n || from < mStart)
        return false;
    std::size_t at = from;
    while (!mFailed)
    {
        const std::size_t searchEnd = std::min(mStart + mHeld, limit);
        if (searchEnd >= at + n)
        {
            const unsigned char* match = NonXMPByteSearch::memmem(mData + (at - mStart), searchEnd - at, needle, n, 0);
            if (match)
            {
                const std::size_t offset = mStart + static_cast<std::size_t>(match - mData);
                if (offset == from || match[-1] != kEscapeByte)
                {
                    *found = offset;
                    return true;
                }
                OutputIndentedAndFormattedString(0, "Ignoring match at offset %d because previous char is 0x%04x",
                                                 static_cast<int>(offset - from), match[-1]);
                at = offset + 1;
                continue;
            }
            // A match may still start in the last n - 1 bytes and end in the
            // next block.
            at = searchEnd - n + 1;
        }
        if (mStart + mHeld >= limit)
            return false;
        // The byte before at decides whether a match at at is escaped.
        if (!ReadBlock(at > from ? at - 1 : at))
            return false;
    }
    return false;
}

bool NonXMPByteWindow::View(std::size_t begin, std::size_t end, NonXMPByteSearch::SBytes& view)
{
    end = std::min(end, mSize);
    if (begin > end || begin < mStart)
        return false;
    while (mStart + mHeld < end)
        if (!ReadBlock(begin))
            return false;
    view = NonXMPByteSearch::SBytes{mData + (begin - mStart), end - begin};
    return !mFailed;
}
