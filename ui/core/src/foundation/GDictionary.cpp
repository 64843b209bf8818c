#include "GDictionary.h"

GDictValue GDictValue::Bool(bool value)
{
    GDictValue v;
    v.mKind = kKind_Bool;
    v.mSigned = value ? 1 : 0;
    v.mUnsigned = v.mSigned;
    v.mDouble = v.mSigned;
    return v;
}

#define FM_DICT_SIGNED(Name, Kind, Type)           \
    GDictValue GDictValue::Name(Type value)        \
    {                                              \
        GDictValue v;                              \
        v.mKind = Kind;                            \
        v.mSigned = value;                         \
        v.mUnsigned = static_cast<TUInt64>(value); \
        v.mDouble = static_cast<double>(value);    \
        return v;                                  \
    }
#define FM_DICT_UNSIGNED(Name, Kind, Type)       \
    GDictValue GDictValue::Name(Type value)      \
    {                                            \
        GDictValue v;                            \
        v.mKind = Kind;                          \
        v.mUnsigned = value;                     \
        v.mSigned = static_cast<TSInt64>(value); \
        v.mDouble = static_cast<double>(value);  \
        return v;                                \
    }
FM_DICT_SIGNED(Int8, kKind_Int8, signed char)
FM_DICT_SIGNED(Int16, kKind_Int16, short)
FM_DICT_SIGNED(Int32, kKind_Int32, TSInt32)
FM_DICT_UNSIGNED(UInt8, kKind_UInt8, unsigned char)
FM_DICT_UNSIGNED(UInt32, kKind_UInt32, TUInt32)
FM_DICT_UNSIGNED(UInt64, kKind_UInt64, TUInt64)
#undef FM_DICT_SIGNED
#undef FM_DICT_UNSIGNED

GDictValue GDictValue::Double(double value)
{
    GDictValue v;
    v.mKind = kKind_Double;
    v.mDouble = value;
    v.mSigned = static_cast<TSInt64>(value);
    v.mUnsigned = value < 0 ? 0 : static_cast<TUInt64>(value);
    return v;
}

GDictValue GDictValue::String(const std::string& value)
{
    GDictValue v;
    v.mKind = kKind_String;
    v.mString = value;
    return v;
}

GDictValue GDictValue::Array(std::vector<GDictValue> values)
{
    GDictValue v;
    v.mKind = kKind_Array;
    v.mArray = std::move(values);
    return v;
}

GDictValue GDictValue::Dictionary(GDictionaryPtr value)
{
    GDictValue v;
    if (value)
    {
        v.mKind = kKind_Dictionary;
        v.mDictionary = std::move(value);
    }
    return v;
}

GDictValue GDictValue::Null()
{
    GDictValue v;
    v.mKind = kKind_Null;
    return v;
}

GDictValue GDictValue::Object(std::any value)
{
    GDictValue v;
    v.mKind = kKind_Object;
    v.mObject = std::move(value);
    return v;
}

bool GDictValue::IsNumber() const
{
    return mKind >= kKind_Bool && mKind <= kKind_Double;
}

TUInt32 GDictValue::GetUInt32() const
{
    return IsNumber() ? static_cast<TUInt32>(mUnsigned) : 0;
}

TUInt64 GDictValue::GetUInt64() const
{
    return IsNumber() ? mUnsigned : 0;
}

TSInt64 GDictValue::GetInt64() const
{
    return IsNumber() ? mSigned : 0;
}

double GDictValue::GetDouble() const
{
    return IsNumber() ? mDouble : 0;
}

bool GDictValue::GetBool() const
{
    return IsNumber() && (mKind == kKind_Double ? mDouble != 0 : mUnsigned != 0);
}

const std::string* GDictValue::GetString() const
{
    return mKind == kKind_String ? &mString : nullptr;
}

const std::vector<GDictValue>* GDictValue::GetArray() const
{
    return mKind == kKind_Array ? &mArray : nullptr;
}

GDictionaryPtr GDictValue::GetDictionary() const
{
    return mKind == kKind_Dictionary ? mDictionary : GDictionaryPtr();
}

const std::any* GDictValue::GetObject() const
{
    return mKind == kKind_Object ? &mObject : nullptr;
}

bool GDictValue::operator==(const GDictValue& other) const
{
    if (mKind != other.mKind)
        return false;
    switch (mKind)
    {
        case kKind_None:
        case kKind_Null:
            return true;
        case kKind_Double:
            return mDouble == other.mDouble;
        case kKind_String:
            return mString == other.mString;
        case kKind_Array:
            return mArray == other.mArray;
        case kKind_Dictionary:
            return *mDictionary == *other.mDictionary;
        case kKind_Object:
            return false;
        default:
            return mUnsigned == other.mUnsigned;
    }
}

void GDictionary::Set(const std::string& key, GDictValue value)
{
    // Built in place: no empty value made first and then overwritten.
    mValues.insert_or_assign(key, std::move(value));
}

void GDictionary::Remove(const std::string& key)
{
    mValues.erase(key);
}

bool GDictionary::Contains(const std::string& key) const
{
    return mValues.count(key) != 0;
}

std::vector<std::string> GDictionary::GetKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(mValues.size());
    for (const auto& entry : mValues)
        keys.push_back(entry.first);
    return keys;
}

const GDictValue* GDictionary::Get(const std::string& key) const
{
    const auto it = mValues.find(key);
    return it == mValues.end() ? nullptr : &it->second;
}

const GDictValue* GDictionary::GetAtKeyPath(const std::string& keyPath) const
{
    const GDictionary* dictionary = this;
    size_t start = 0;
    for (;;)
    {
        const size_t point = keyPath.find('.', start);
        const GDictValue* value = dictionary->Get(keyPath.substr(start, point - start));
        if (point == std::string::npos || value == nullptr)
            return value;
        if (value->GetKind() != GDictValue::kKind_Dictionary)
            return nullptr;
        dictionary = value->GetDictionary().get();
        start = point + 1;
    }
}

TUInt32 GDictionary::GetUInt32(const std::string& key) const
{
    const GDictValue* value = Get(key);
    return value != nullptr ? value->GetUInt32() : 0;
}

bool GDictionary::GetBool(const std::string& key) const
{
    const GDictValue* value = Get(key);
    return value != nullptr && value->GetBool();
}

std::string GDictionary::GetString(const std::string& key) const
{
    const GDictValue* value = Get(key);
    return value != nullptr && value->GetString() != nullptr ? *value->GetString() : std::string();
}
