#include "TableTypeSelector.h"

#include <unicode/unistr.h>
#include <unicode/uchar.h>

#include <algorithm>

namespace
{
std::string Folded(const std::string& text)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    std::string folded;
    unicode.toUTF8String(folded);
    return folded;
}

// Folds in place; plain ASCII (most font names) folds as ICU folds it,
// A-Z to a-z, without a round trip through UTF-16.
void FoldInPlace(std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
        {
            text = Folded(text);
            return;
        }
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}
}  // namespace

bool TableTypeSelector::useTypeSelectForKeyString(const std::string& characters, TUInt32 modifiers)
{
    if ((modifiers & (kModifier_Control | kModifier_Meta)) != 0 || characters.empty())
        return false;
    // Compared as UTF-16 code units, as the platform's plain compare does.
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(characters);
    return text.compare(icu::UnicodeString(static_cast<UChar>(0x20))) >= 0 &&
           text.compare(icu::UnicodeString(static_cast<UChar>(0xF700))) < 0;
}

TableTypeSelector::TableTypeSelector(double resetIntervalSeconds) : mResetInterval(resetIntervalSeconds) {}

void TableTypeSelector::setAllRowStrings(std::vector<std::string> strings)
{
    mFolded = std::move(strings);
    mIsFolded = false;
}

void TableTypeSelector::FoldIfNeeded()
{
    if (mIsFolded)
        return;
    for (std::string& text : mFolded)
        FoldInPlace(text);
    mIsFolded = true;
}

TSInt64 TableTypeSelector::rowForNextCharacter(const std::string& characters, double timeStampSeconds)
{
    if (mFolded.empty())
        return -1;
    FoldIfNeeded();
    if (timeStampSeconds - mLastTimeStamp > mResetInterval)
        mTypedChars.clear();
    mLastTimeStamp = timeStampSeconds;
    mTypedChars += characters;

    // One walk: the smallest folded string not below the letters (the first
    // row among equals), else the largest (the last row among equals); the
    // rows as a stable sort by folded text would order them. UTF-8 bytes
    // compare in code-point order.
    const std::string typed = Folded(mTypedChars);
    const std::string* best = nullptr;
    TSInt64 found = -1;
    for (size_t row = 0; row < mFolded.size(); ++row)
    {
        const std::string& text = mFolded[row];
        if (text.compare(typed) >= 0 && (best == nullptr || text.compare(*best) < 0))
        {
            best = &text;
            found = static_cast<TSInt64>(row);
        }
    }
    if (found >= 0)
        return found;
    size_t largest = 0;
    for (size_t row = 1; row < mFolded.size(); ++row)
        if (mFolded[row].compare(mFolded[largest]) >= 0)
            largest = row;
    return static_cast<TSInt64>(largest);
}
