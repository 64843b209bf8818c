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

void TableTypeSelector::setAllRowStrings(const std::vector<std::string>& strings)
{
    mStrings = strings;
    mSorted.clear();
    mIsSorted = false;
}

void TableTypeSelector::SortIfNeeded()
{
    if (mIsSorted)
        return;
    mSorted.clear();
    mSorted.reserve(mStrings.size());
    for (size_t row = 0; row < mStrings.size(); ++row)
        mSorted.push_back({Folded(mStrings[row]), static_cast<TSInt64>(row)});
    // UTF-8 bytes sort in code-point order.
    std::sort(mSorted.begin(), mSorted.end(), [](const SRow& a, const SRow& b) { return a.folded < b.folded; });
    mStrings.clear();
    mStrings.shrink_to_fit();
    mIsSorted = true;
}

TSInt64 TableTypeSelector::rowForNextCharacter(const std::string& characters, double timeStampSeconds)
{
    if (mStrings.empty() && mSorted.empty())
        return -1;
    SortIfNeeded();
    if (timeStampSeconds - mLastTimeStamp > mResetInterval)
        mTypedChars.clear();
    mLastTimeStamp = timeStampSeconds;
    mTypedChars += characters;

    const std::string typed = Folded(mTypedChars);
    const auto found = std::lower_bound(mSorted.begin(), mSorted.end(), typed,
                                        [](const SRow& row, const std::string& key) { return row.folded < key; });
    return found != mSorted.end() ? found->row : mSorted.back().row;
}
