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

#include <any>
#include <map>
#include <memory>
#include <string>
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

    GDictValue() = default;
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
        return mKind == kKind_Object ? std::any_cast<T>(&mObject) : nullptr;
    }

    // Same kind and value; objects compare by nothing and are never equal.
    bool operator==(const GDictValue& other) const;
    bool operator!=(const GDictValue& other) const { return !(*this == other); }

private:
    EKind mKind = kKind_None;
    TSInt64 mSigned = 0;
    TUInt64 mUnsigned = 0;
    double mDouble = 0;
    std::string mString;
    std::vector<GDictValue> mArray;
    GDictionaryPtr mDictionary;
    std::any mObject;
};

class GDictionary
{
public:
    static GDictionaryPtr Make() { return std::make_shared<GDictionary>(); }

    void Set(const std::string& key, GDictValue value);
    void Remove(const std::string& key);
    bool Contains(const std::string& key) const;
    size_t Count() const { return mValues.size(); }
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

    bool operator==(const GDictionary& other) const { return mValues == other.mValues; }

private:
    std::map<std::string, GDictValue> mValues;
};
