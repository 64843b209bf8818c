#pragma once

// A UTF-8 text with an optional mirror in the platform string object, and the
// conversions between UTF-8 and the other text forms met at the system's
// edges: wide strings (UTF-32 in host order), UTF-16 big-endian byte runs
// (Unicode names inside font files) and byte runs that ought to be UTF-8.
//
// Every conversion is strict: malformed input (overlong forms, surrogates
// where none belong, values above U+10FFFF, truncated sequences) gives an
// empty result; nothing is replaced by substitute characters. Results end at
// the first NUL character.
//
// On this platform the "OS string" is a reference-counted Unicode string
// object of our own, handed around as an untyped pointer. All operations are
// reentrant; a GString object itself belongs to one thread at a time.

#include <boost/noncopyable.hpp>

#include <string>
#include <vector>

class GString : private boost::noncopyable
{
public:
    GString();
    explicit GString(const std::string& text);
    // Adopts the OS string without taking a further reference.
    explicit GString(void* const& osString);
    virtual ~GString();

    // With updateOSString true, rebuilds the OS string from the text; with
    // false, an OS string already held is left as it was.
    void SetUTF8String(const std::string& text, bool updateOSString);

    // Releases the held OS string and makes a new one from the text; false,
    // leaving no OS string, when the text is not valid UTF-8.
    bool UpdateOSStringFromUTF8();

    // Adopts osString (no reference taken); the one held before is released
    // when releaseOld is true. The text is then taken from it.
    void SetOSString(void* const& osString, bool releaseOld);

    // The text becomes the OS string's UTF-8 form, or empty without one;
    // true when an OS string is held.
    bool UpdateUTF8StringFromOSString();

    const std::string& GetUTF8String() const { return mUTF8String; }
    // Valid while this object holds it; not a new reference.
    void* GetOSString() const { return mOSString; }

    // A light check, not a full decoder: refuses the bytes C0, C1 and F5..FF
    // and a lone byte with the high bit set between ASCII bytes.
    static bool ValidateUTF8String(const std::string& text);

    // A new OS string (the caller owns one reference) from the text up to its
    // first NUL; null when that is not valid UTF-8.
    static void* OSMakeOSStringFromUTF8String(const std::string& text);
    static std::string OSMakeUTF8StringFromOSString(void* const& osString);
    static void OSReleaseOSString(void* const& osString);

    // Empty (with a Warning line) when the text is not valid UTF-8.
    static std::wstring OSUtf8ToUnicode(const std::string& text);
    static std::string OSUnicodeToUtf8(const std::wstring& text);
    static std::string OSUtf16BigEndianToUtf8(const std::vector<char>& bytes);
    // The bytes as text when they are valid UTF-8, else empty.
    static std::string OSUtf8ToUtf8(const std::vector<char>& bytes);

private:
    std::string mUTF8String;
    void* mOSString;
};
