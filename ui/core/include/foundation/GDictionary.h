#pragma once

// GDictionary: the GUI's keyed record, standing in for the platform's
// dictionaries: task progress and errors, notification user info, the main
// window's UI state. Values (GDictValue) keep the kind they were made with
// (a boolean, a signed char, an unsigned long number ...), so readers can
// tell a converted record's types apart; the numeric readers convert any
// number and give 0 for a missing key or a value that is no number.
//
// A key path ("progressData.fontID") walks nested dictionaries one key per
// point. A dictionary belongs to one thread at a time: threads hand over
// shared pointers and do not change a dictionary once handed over.
//
// A value keeps a number or a text in itself; copies of an array or an
// object share it (neither changes once made). The first few entries and
// keys of the usual lengths are kept in the dictionary itself, so a small
// dictionary is one allocation; entries never move while their key stays.
// An entry is a key of up to 47 bytes in place and a value of 40 bytes.

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GTypes.h"

class GDictionary;
typedef std::shared_ptr<GDictionary> GDictionaryPtr;

class GDictValue
{
public:
    enum EKind
    {
        kKind_None,  // no value (a missing key)
        kKind_Bool,
        kKind_Int8,
        kKind_UInt8,
        kKind_Int16,
        kKind_Int32,
        kKind_UInt32,
        kKind_UInt64,
        kKind_Double,
        kKind_String,
        kKind_Array,
        kKind_Dictionary,
        kKind_Null,   // the null object
        kKind_Object  // any other value (an error object, an item)
    };

    GDictValue() : mNumber(0) {}
    static GDictValue Bool(bool value);
    static GDictValue Int8(signed char value);
    static GDictValue UInt8(unsigned char value);
    static GDictValue Int16(short value);
    static GDictValue Int32(TSInt32 value);
    static GDictValue UInt32(TUInt32 value);
    static GDictValue UInt64(TUInt64 value);
    static GDictValue Double(double value);
    static GDictValue String(const std::string& value);
    static GDictValue Array(std::vector<GDictValue> values);
    static GDictValue Dictionary(GDictionaryPtr value);
    static GDictValue Null();
    static GDictValue Object(std::any value);

    EKind GetKind() const { return mKind; }
    bool IsNumber() const;

    // Any number, converted; 0 (false) for anything else.
    TUInt32 GetUInt32() const;
    TUInt64 GetUInt64() const;
    TSInt64 GetInt64() const;
    double GetDouble() const;
    bool GetBool() const;
    // Null unless the value is of that kind; valid while the value lives.
    const std::string* GetString() const;
    const std::vector<GDictValue>* GetArray() const;
    GDictionaryPtr GetDictionary() const;
    const std::any* GetObject() const;
    // The object as T, or null when it holds something else.
    template <typename T>
    const T* GetObjectAs() const
    {
        const std::any* object = GetObject();
        return object != nullptr ? std::any_cast<T>(object) : nullptr;
    }

    // Same kind and value; objects compare by nothing and are never equal.
    bool operator==(const GDictValue& other) const;
    bool operator!=(const GDictValue& other) const { return !(*this == other); }

    // Inline for numbers: a batch's dictionaries are made of them, and each
    // passes through a temporary or two on its way in.
    GDictValue(const GDictValue& other);
    GDictValue(GDictValue&& other) noexcept : mKind(other.mKind), mNumber(0)
    {
        if (HoldsString() || HoldsShared())
            TakeHeld(other);
        else
            mNumber = other.mNumber;
    }
    GDictValue& operator=(const GDictValue& other);
    GDictValue& operator=(GDictValue&& other) noexcept;
    ~GDictValue()
    {
        if (HoldsString() || HoldsShared())
            Release();
    }

private:
    // What the kind keeps: a number, a text, or a shared array, dictionary
    // or object.
    bool HoldsString() const { return mKind == kKind_String; }
    bool HoldsShared() const { return mKind == kKind_Array || mKind == kKind_Dictionary || mKind == kKind_Object; }
    // Takes other's contents, other's kind included; this holds nothing.
    void CopyFrom(const GDictValue& other);
    void MoveFrom(GDictValue& other) noexcept;
    // The move of a text or shared pointer, with the kind already taken.
    void TakeHeld(GDictValue& other) noexcept;
    // Back to no value.
    void Release() noexcept;

    EKind mKind = kKind_None;
    // One of them, by kind: a dictionary's entries are a key and this, so
    // a small dictionary spans few cache lines.
    union
    {
        // An integer's bits (signed kinds sign-extended), a double's bits.
        TUInt64 mNumber;
        std::string mString;
        // The array (a std::vector<GDictValue>), the dictionary or the
        // object (a std::any), by kind.
        std::shared_ptr<void> mShared;
    };
};

class GDictionary
{
public:
    static GDictionaryPtr Make() { return std::make_shared<GDictionary>(); }

    // Leaves the inline slots unwritten: only the ones in use are touched.
    GDictionary() {}
    GDictionary(const GDictionary& other);
    GDictionary& operator=(const GDictionary& other);
    ~GDictionary();

    void Set(const std::string& key, GDictValue value);
    void Remove(const std::string& key);
    bool Contains(const std::string& key) const;
    size_t Count() const { return mCount; }
    std::vector<std::string> GetKeys() const;

    // Null for a missing key; valid until the key is set or removed.
    const GDictValue* Get(const std::string& key) const;
    // The value at the dotted key path; null when any step is missing or
    // not a dictionary.
    const GDictValue* GetAtKeyPath(const std::string& keyPath) const;

    // Readers that give 0, false or the empty text for a missing key.
    TUInt32 GetUInt32(const std::string& key) const;
    bool GetBool(const std::string& key) const;
    std::string GetString(const std::string& key) const;

    // The same keys with equal values.
    bool operator==(const GDictionary& other) const;

private:
    // A key's bytes, in the entry up to kInlineBytes (the keys the system
    // uses), else in a block of its own; the last byte is the inline size,
    // or kLongKey.
    class Key
    {
    public:
        explicit Key(std::string_view text);
        Key(const Key& other);
        Key(Key&& other) noexcept;
        Key& operator=(const Key& other);
        ~Key();

        std::string_view View() const
        {
            const unsigned char size = mBytes[kInlineBytes];
            return size != kLongKey ? std::string_view(reinterpret_cast<const char*>(mBytes), size)
                                    : std::string_view(*Long());
        }

        friend bool operator<(const Key& a, const Key& b) { return a.View() < b.View(); }
        friend bool operator<(const Key& a, std::string_view b) { return a.View() < b; }
        friend bool operator<(std::string_view a, const Key& b) { return a < b.View(); }
        friend bool operator==(const Key& a, const Key& b) { return a.View() == b.View(); }

    private:
        static const size_t kInlineBytes = 47;
        static const unsigned char kLongKey = 0xFF;
        void Take(std::string_view text);
        std::string* Long() const;
        // The inline bytes, or the long key's address in the first ones.
        alignas(std::string*) unsigned char mBytes[kInlineBytes + 1];
    };

    struct SEntry
    {
        Key key;
        GDictValue value;
    };
    typedef std::map<Key, GDictValue, std::less<>> TSpilled;
    // Most dictionaries hold a handful of entries: those need no block of
    // their own. Later ones go to the map.
    static const size_t kInlineEntries = 4;

    GDictValue* Find(std::string_view key);
    const GDictValue* Find(std::string_view key) const;
    bool IsInlineUsed(size_t slot) const { return (mInlineUsed & (1u << slot)) != 0; }
    SEntry& InlineEntry(size_t slot);
    const SEntry& InlineEntry(size_t slot) const;
    void CopyFrom(const GDictionary& other);
    void Clear();

    size_t mCount = 0;
    // One bit per inline slot holding an entry: making, reading and freeing
    // a small dictionary touch only the slots in use.
    unsigned mInlineUsed = 0;
    std::unique_ptr<TSpilled> mSpilled;
    alignas(SEntry) unsigned char mInline[kInlineEntries * sizeof(SEntry)];
};
