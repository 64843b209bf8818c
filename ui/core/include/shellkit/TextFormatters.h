#pragma once

// The checks behind the GUI's entry fields, free of any toolkit: the
// numbers-only and integer-range checks of number fields
// (PMNumbersOnlyFormatter, PMLimitIntFormatter) and the length limit of
// editable names (VDCLimitTextFormatter). A field asks isPartialStringValid
// on every edit with the text the edit would give; a refusal keeps the
// field's previous text, or puts the check's replacement into the field,
// and tells the field to beep. Values stay texts, bounds included.
//
// Texts are UTF-8; lengths are counted in UTF-16 units, as the GUI's text
// fields count them. Each object belongs to the field that uses it (main
// thread).

#include <optional>
#include <string>

#include "GDictionary.h"
#include "GTypes.h"

// The answer to one edit.
struct SPartialCheck
{
    bool accepted = true;
    bool beep = false;
    // When set, the field's text becomes this (a refused edit past a bound).
    std::optional<std::string> replacement;
};

// The number of UTF-16 units of a UTF-8 text (a broken byte counts one).
size_t Utf16Length(const std::string& text);

class PMNumbersOnlyFormatter
{
public:
    PMNumbersOnlyFormatter() = default;
    explicit PMNumbersOnlyFormatter(TUInt32 maxLength) : mMaxLen(maxLength) {}
    virtual ~PMNumbersOnlyFormatter() = default;

    // 0: no limit.
    void setMaxLength(TUInt32 maxLength) { mMaxLen = maxLength; }
    TUInt32 getMaxLength() const { return mMaxLen; }

    // True when the text holds nothing but "0" to "9" (the empty text too).
    virtual bool isValidString(const std::string& text) const;
    // True for a valid text, which is then the value (a text, not a number).
    bool getObjectValue(std::string& outValue, const std::string& text) const;
    // The value's text when it is a text; none otherwise.
    virtual std::optional<std::string> stringForObjectValue(const GDictValue& value) const;
    virtual SPartialCheck isPartialStringValid(const std::string& partial) const;

private:
    TUInt32 mMaxLen = 0;
};

class PMLimitIntFormatter : public PMNumbersOnlyFormatter
{
public:
    // 1 to 100.
    PMLimitIntFormatter() = default;
    PMLimitIntFormatter(TSInt32 minimum, TSInt32 maximum) : mMinimum(minimum), mMaximum(maximum) {}

    TSInt32 getMinimum() const { return mMinimum; }
    TSInt32 getMaximum() const { return mMaximum; }

    // The empty text is not valid here.
    bool isValidString(const std::string& text) const override;
    // A number's decimal text, or the value itself when it is a text.
    std::optional<std::string> stringForObjectValue(const GDictValue& value) const override;
    // Past a bound: refused with a beep, the bound's text as replacement.
    SPartialCheck isPartialStringValid(const std::string& partial) const override;

    // The text's leading integer as a 32-bit number, saturated.
    static TSInt32 IntValue(const std::string& text);

private:
    TSInt32 mMinimum = 1;
    TSInt32 mMaximum = 100;
};

class VDCLimitTextFormatter
{
public:
    explicit VDCLimitTextFormatter(size_t maxCharacters) : mMaxCharacters(maxCharacters) {}

    size_t getMaxCharacters() const { return mMaxCharacters; }
    // True when the length in UTF-16 units is not above the maximum.
    bool isValidLength(size_t utf16Length) const { return utf16Length <= mMaxCharacters; }
    bool isValidString(const std::string& text) const { return isValidLength(Utf16Length(text)); }
    bool getObjectValue(std::string& outValue, const std::string& text) const;
    std::optional<std::string> stringForObjectValue(const GDictValue& value) const;
    // A text too long is refused as a whole, with a beep.
    SPartialCheck isPartialLengthValid(size_t utf16Length) const;
    SPartialCheck isPartialStringValid(const std::string& partial) const
    {
        return isPartialLengthValid(Utf16Length(partial));
    }

private:
    size_t mMaxCharacters;
};
