#pragma once

// TableTypeSelector: type-select in a list. It holds one string per row
// and turns a burst of typed letters into the row to select: the row whose
// string equals the letters ignoring case, else the first row whose string
// sorts after them, else the last row in sorted order. A keystroke more
// than the reset interval after the previous one starts a new burst; a
// refill keeps the burst.
//
// Case is ignored by ICU's full case folding: a refill only stores the
// strings; the first keystroke after it folds each string once, and
// strings compare in code-point order of the folded text (the order of
// u_strCaseCompare); among equal strings the first row is the one found
// and the last row the last in sorted order. Each keystroke walks the
// folded strings once: cheaper than sorting them for any burst shorter
// than about log2 of the rows. Main thread only (the list's key events and
// refills), no locking.

#include <string>
#include <vector>

#include "GTypes.h"

class TableTypeSelector
{
public:
    // Keyboard modifiers, the values of Qt's: Control (where Command sits)
    // and Meta (the Control key on a Mac keyboard) stop type-select.
    enum EModifier : TUInt32
    {
        kModifier_Shift = 0x02000000,
        kModifier_Control = 0x04000000,
        kModifier_Alt = 0x08000000,
        kModifier_Meta = 0x10000000,
        kModifier_Keypad = 0x20000000
    };
    static constexpr double kDefaultResetIntervalSeconds = 0.75;

    // YES when no stopping modifier is held and the text (UTF-8) is not
    // empty, sorts not before " " and before U+F700 (the function keys).
    static bool useTypeSelectForKeyString(const std::string& characters, TUInt32 modifiers);

    explicit TableTypeSelector(double resetIntervalSeconds = kDefaultResetIntervalSeconds);

    // One string per row, in row order (UTF-8).
    void setAllRowStrings(std::vector<std::string> strings);
    // Adds the characters to the burst; the row to select, or -1 with no rows.
    TSInt64 rowForNextCharacter(const std::string& characters, double timeStampSeconds);

private:
    void FoldIfNeeded();

    // The rows' strings, folded at the first keystroke after a refill.
    std::vector<std::string> mFolded;
    bool mIsFolded = false;
    double mLastTimeStamp = 0;
    std::string mTypedChars;
    double mResetInterval;
};
