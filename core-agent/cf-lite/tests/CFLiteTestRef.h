// A test's own reference to a CF object, released at the end of its scope.
#ifndef CF_LITE_TEST_REF_H
#define CF_LITE_TEST_REF_H

#include "CoreFoundationLiteValues.h"

#include <string>
#include <utility>

template <class T>
class CFRef {
public:
    // Takes over the caller's reference without retaining it, so a borrowed value must be retained
    // before it is passed in.
    explicit CFRef(T value = nullptr) : mValue(value) {}
    CFRef(CFRef&& other) noexcept : mValue(std::exchange(other.mValue, nullptr)) {}
    // The old value moves into other and is released when other is destroyed; moving an object
    // onto itself changes nothing.
    CFRef& operator=(CFRef&& other) noexcept
    {
        std::swap(mValue, other.mValue);
        return *this;
    }
    ~CFRef()
    {
        if (mValue)
            CFRelease(mValue);
    }
    T get() const { return mValue; }
    explicit operator bool() const { return mValue != nullptr; }

private:
    T mValue;
};

inline CFRef<CFStringRef> MakeString(const char* utf8)
{
    return CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8));
}

inline CFRef<CFStringRef> MakeString(const std::u16string& units)
{
    return CFRef<CFStringRef>(CFStringCreateWithCharacters(
        nullptr, reinterpret_cast<const UniChar*>(units.data()), static_cast<CFIndex>(units.size())));
}

inline std::u16string UnitsOf(CFStringRef s)
{
    // The length counts UTF-16 units, so a surrogate pair takes two places, and a NUL inside the
    // string is kept.
    std::u16string units(static_cast<size_t>(CFStringGetLength(s)), u'\0');
    CFStringGetCharacters(s, CFRangeMake(0, CFStringGetLength(s)), reinterpret_cast<UniChar*>(units.data()));
    return units;
}

#endif // CF_LITE_TEST_REF_H
