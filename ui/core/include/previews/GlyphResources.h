#pragma once

// The glyph viewer's resources and the small lookups over them:
//
// - PreviewResources: where the application's resource files lie (the
//   folder "resources" beside the program, else share/corvanta/resources
//   of its prefix; tests name their own).
// - stringWithCodepoint: the UTF-8 text of one code point; none for values
//   above 0x10FFFF and surrogates (0 gives one NUL character).
// - CodepointToName: names code points from fixed ranges or from the
//   mapped table "codepointnametable.txt" ("XXXX; # NAME" lines). A key is
//   searched as plain bytes at the start of each line (the table's very
//   first byte counts); the name follows the next " # ".
// - Keystroke: the keys that type a character, from
//   "keystrokedictionary.plist" (keys "%04lX").
//
// A missing or unreadable file leaves its lookup empty: every answer is
// then the empty text. Lookups are read-only once made; main thread.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "GTypes.h"

class PreviewResources
{
public:
    static std::string Folder();
    static void SetFolder(const std::string& folder);
    static std::string PathForResource(const std::string& name, const std::string& extension);
};

std::optional<std::string> stringWithCodepoint(TUInt32 codePoint);
// Whether stringWithCodepoint makes a text of it.
inline bool isValidCodepoint(TUInt32 codePoint)
{
    return codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
}
// Appends the code point's UTF-8 bytes, U+FFFD's for an invalid one.
void appendCodepointUTF8(std::string& text, TUInt32 codePoint);

class CodepointToName
{
public:
    CodepointToName();
    explicit CodepointToName(const std::string& tablePath);
    ~CodepointToName();
    CodepointToName(const CodepointToName&) = delete;
    CodepointToName& operator=(const CodepointToName&) = delete;

    std::string nameForCodePointInRange(TUInt32 codePoint) const;
    std::string nameGivenCodePoint(TUInt32 codePoint) const;
    bool hasTable() const { return mData != nullptr; }

private:
    const char* mData = nullptr;
    size_t mSize = 0;
};

class Keystroke
{
public:
    Keystroke();
    explicit Keystroke(const std::string& dictionaryPath);

    std::string codepointToKeystroke(TSInt64 codePoint) const;
    bool hasDictionary() const { return mLoaded; }

private:
    std::unordered_map<std::string, std::string> mKeystrokes;
    bool mLoaded = false;
};
