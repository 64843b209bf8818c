// The objects behind the opaque CF handles. Every handle points at one of
// the structs below, each derived (singly, so at offset 0) from CFLiteObject,
// which carries the atomic count and the type id. Private to the library.
#ifndef CF_LITE_OBJECT_H
#define CF_LITE_OBJECT_H

#include "CoreFoundationLiteValues.h"

#include <atomic>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace CFLite {

enum : CFTypeID {
    kTypeID_Boolean = 1,
    kTypeID_Number = 2,
    kTypeID_String = 3,
    kTypeID_Data = 4,
    kTypeID_Array = 5,
    kTypeID_Dictionary = 6,
    kTypeID_URL = 7,    // the bundles layer's
    kTypeID_Bundle = 8, // the bundles layer's
};

struct CFLiteObject {
    explicit constexpr CFLiteObject(CFTypeID type) : typeID(type) {}
    virtual ~CFLiteObject() = default;
    CFLiteObject(const CFLiteObject&) = delete;
    CFLiteObject& operator=(const CFLiteObject&) = delete;

    // Called only with an object of the same type.
    virtual bool Equals(const CFLiteObject& other) const = 0;
    virtual CFHashCode Hash() const = 0;

    std::atomic<CFIndex> refCount{1};
    const CFTypeID typeID;
    // The two booleans: never counted, never destroyed.
    bool immortal = false;
};

// Writes "cf-lite: <function>: <what>" to standard error and aborts: the
// misuses the platform library also stops on.
[[noreturn]] void Fatal(const char* function, const char* what);

inline void Require(bool condition, const char* function, const char* what)
{
    if (!condition)
        Fatal(function, what);
}

const CFLiteObject* ObjectOf(CFTypeRef cf, const char* function);

// The object behind cf, stopping the process when cf is NULL or of another type.
template <class T>
T* Checked(CFTypeRef cf, const char* function)
{
    const CFLiteObject* object = ObjectOf(cf, function);
    if (object->typeID != T::kTypeID)
        Fatal(function, "argument of the wrong type");
    return static_cast<T*>(const_cast<CFLiteObject*>(object));
}

CFHashCode HashBytes(const void* bytes, size_t count);
CFHashCode HashInteger(int64_t value);

} // namespace CFLite

struct __CFBoolean : CFLite::CFLiteObject {
    static constexpr CFTypeID kTypeID = CFLite::kTypeID_Boolean;
    explicit constexpr __CFBoolean(bool v) : CFLiteObject(kTypeID), value(v) { immortal = true; }
    bool Equals(const CFLiteObject& other) const override;
    CFHashCode Hash() const override;
    const bool value;
};

struct __CFNumber : CFLite::CFLiteObject {
    static constexpr CFTypeID kTypeID = CFLite::kTypeID_Number;
    __CFNumber() : CFLiteObject(kTypeID) {}
    bool Equals(const CFLiteObject& other) const override;
    CFHashCode Hash() const override;

    CFNumberType kind = kCFNumberSInt64Type; // by size, as CFNumberGetType answers
    bool isFloat = false;
    int64_t integer = 0;  // when !isFloat
    double real = 0.0;    // when isFloat
};

struct __CFString : CFLite::CFLiteObject {
    static constexpr CFTypeID kTypeID = CFLite::kTypeID_String;
    explicit __CFString(bool isMutable) : CFLiteObject(kTypeID), isMutable(isMutable) {}
    bool Equals(const CFLiteObject& other) const override;
    CFHashCode Hash() const override;

    // Sets the text to units, deriving the UTF-8 form.
    void AssignUnits(std::u16string newUnits);
    // Appends valid Unicode text given in both forms.
    void AppendValid(const std::u16string& moreUnits, const std::string& moreUTF8);

    std::u16string units;
    std::string utf8;      // meaningful only when hasUTF8
    bool hasUTF8 = true;   // false when units hold an unpaired surrogate
    bool isASCII = true;
    const bool isMutable;
    // An immutable string's hash once asked (0: not yet): dictionary keys are
    // such strings, looked up again and again from any thread.
    mutable std::atomic<CFHashCode> knownHash{0};
};

struct __CFData : CFLite::CFLiteObject {
    static constexpr CFTypeID kTypeID = CFLite::kTypeID_Data;
    __CFData() : CFLiteObject(kTypeID) {}
    bool Equals(const CFLiteObject& other) const override;
    CFHashCode Hash() const override;

    std::vector<UInt8> bytes;
};

struct __CFArray : CFLite::CFLiteObject {
    static constexpr CFTypeID kTypeID = CFLite::kTypeID_Array;
    __CFArray(const CFArrayCallBacks* cb, bool isMutable);
    ~__CFArray() override;
    bool Equals(const CFLiteObject& other) const override;
    CFHashCode Hash() const override;

    void Append(const void* value);

    CFArrayCallBacks callBacks;
    std::vector<const void*> values;
    const bool isMutable;
};

struct __CFDictionary : CFLite::CFLiteObject {
    static constexpr CFTypeID kTypeID = CFLite::kTypeID_Dictionary;
    __CFDictionary(const CFDictionaryKeyCallBacks* keyCB, const CFDictionaryValueCallBacks* valueCB,
                   bool isMutable);
    ~__CFDictionary() override;
    bool Equals(const CFLiteObject& other) const override;
    CFHashCode Hash() const override;

    // The entry index of a key equal to key, or -1.
    ptrdiff_t Find(const void* key) const;
    // Adds the pair or, when replace is set, replaces a present key's value.
    void Put(const void* key, const void* value, bool replace);
    // Forgets the pair at, the later ones moving down one place.
    void Erase(size_t at);

    struct SEntry {
        const void* first;  // the key
        const void* second; // the value
        CFHashCode hash;    // the key's
    };
    // A dictionary this small is searched by its entries' hashes in turn; a
    // larger one builds its index, and keeps it.
    static constexpr size_t kIndexedFrom = 16;

    CFDictionaryKeyCallBacks keyCallBacks;
    CFDictionaryValueCallBacks valueCallBacks;
    // Pairs in the order their keys were first added; once indexed, index
    // maps key hashes to them.
    std::vector<SEntry> entries;
    std::unordered_multimap<CFHashCode, size_t> index;
    bool indexed = false;
    const bool isMutable;

private:
    CFHashCode HashOf(const void* key) const;
};

#endif // CF_LITE_OBJECT_H
