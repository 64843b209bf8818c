/*
 * Implements a tagged value and the text-keyed dictionary that stores such values. A GDictValue
 * keeps a number, a text or a shared pointer in the same storage, and mKind tells which one is
 * alive; copying, moving and releasing all go by it. A GDictionary keeps its first entries in
 * slots inside the object, marked in the bits of mInlineUsed, and puts the rest in the map
 * mSpilled. A key lives in one of the two places, never both, and mCount covers both. Lookups scan
 * the slots first and then the map.
 */
#include "GDictionary.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

GDictValue GDictValue::Bool(bool value)
{
    GDictValue v;
    v.mKind = kKind_Bool;
    v.mNumber = value ? 1 : 0;
    return v;
}

// Signed values are sign-extended to 64 bits: Int8(-1) is stored with all 64 bits set, so GetInt64
// gives back -1 and GetUInt32 gives 4294967295.
#define FM_DICT_NUMBER(Name, Kind, Type)         \
    GDictValue GDictValue::Name(Type value)      \
    {                                            \
        GDictValue v;                            \
        v.mKind = Kind;                          \
        v.mNumber = static_cast<TUInt64>(value); \
        return v;                                \
    }
FM_DICT_NUMBER(Int8, kKind_Int8, signed char)
FM_DICT_NUMBER(Int16, kKind_Int16, short)
FM_DICT_NUMBER(Int32, kKind_Int32, TSInt32)
FM_DICT_NUMBER(UInt8, kKind_UInt8, unsigned char)
FM_DICT_NUMBER(UInt32, kKind_UInt32, TUInt32)
FM_DICT_NUMBER(UInt64, kKind_UInt64, TUInt64)
#undef FM_DICT_NUMBER

GDictValue GDictValue::Double(double value)
{
    GDictValue v;
    v.mKind = kKind_Double;
    v.mNumber = std::bit_cast<TUInt64>(value);
    return v;
}

GDictValue GDictValue::String(const std::string& value)
{
    GDictValue v;
    // The kind is set only after the text exists: if the allocation throws, v is still without a
    // kind and its destructor does not touch an unbuilt string.
    new (&v.mString) std::string(value);
    v.mKind = kKind_String;
    return v;
}

GDictValue GDictValue::Array(std::vector<GDictValue> values)
{
    GDictValue v;
    // The pointer to void still destroys a vector, since make_shared fixed the deleter. Copies of
    // this value share the one vector.
    new (&v.mShared) std::shared_ptr<void>(std::make_shared<std::vector<GDictValue>>(std::move(values)));
    v.mKind = kKind_Array;
    return v;
}

GDictValue GDictValue::Dictionary(GDictionaryPtr value)
{
    GDictValue v;
    // A null pointer yields a value without a kind, so the readers of kKind_Dictionary may
    // dereference what they get.
    if (value)
    {
        new (&v.mShared) std::shared_ptr<void>(std::move(value));
        v.mKind = kKind_Dictionary;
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
    new (&v.mShared) std::shared_ptr<void>(std::make_shared<std::any>(std::move(value)));
    v.mKind = kKind_Object;
    return v;
}

GDictValue::GDictValue(const GDictValue& other)
{
    CopyFrom(other);
}

GDictValue& GDictValue::operator=(const GDictValue& other)
{
    // Through a copy: other may live inside what this value holds (an
    // element of its own array).
    if (this != &other)
    {
        GDictValue copy(other);
        Release();
        MoveFrom(copy);
    }
    return *this;
}

// Goes through a local value for the same reason as the copy: in v = std::move(element of v's own
// array), Release would destroy the element before it was read.
GDictValue& GDictValue::operator=(GDictValue&& other) noexcept
{
    if (this != &other)
    {
        GDictValue taken(std::move(other));
        Release();
        MoveFrom(taken);
    }
    return *this;
}

// Builds over the storage without destroying anything, so this value must hold no text or pointer
// on entry. Arrays, dictionaries and objects are shared with the source; only a text is
// duplicated.
void GDictValue::CopyFrom(const GDictValue& other)
{
    if (other.HoldsString())
        new (&mString) std::string(other.mString);
    else if (other.HoldsShared())
        new (&mShared) std::shared_ptr<void>(other.mShared);
    else
        mNumber = other.mNumber;
    mKind = other.mKind;
}

// Like CopyFrom, this needs a value that holds nothing. A source with a text or a pointer ends
// without a kind; a source with a number keeps it.
void GDictValue::MoveFrom(GDictValue& other) noexcept
{
    // Set first, because HoldsString and HoldsShared below, and again in TakeHeld, ask about this
    // value's own kind.
    mKind = other.mKind;
    mNumber = 0;
    if (HoldsString() || HoldsShared())
        TakeHeld(other);
    else
        mNumber = other.mNumber;
}

void GDictValue::TakeHeld(GDictValue& other) noexcept
{
    if (HoldsString())
        new (&mString) std::string(std::move(other.mString));
    else
        new (&mShared) std::shared_ptr<void>(std::move(other.mShared));
    // A moved-from string or pointer is still a live object: it has to be destroyed before the
    // source's storage counts as a plain number again.
    other.Release();
}

void GDictValue::Release() noexcept
{
    if (HoldsString())
        mString.~basic_string();
    else if (HoldsShared())
        mShared.~shared_ptr();
    // Resetting the kind makes a second Release harmless and leaves the storage ready for a new
    // value to be built in it.
    mKind = kKind_None;
    mNumber = 0;
}

bool GDictValue::IsNumber() const
{
    // Relies on the order of EKind: the numeric kinds must stay together, from kKind_Bool to
    // kKind_Double.
    return mKind >= kKind_Bool && mKind <= kKind_Double;
}

namespace
{
bool IsSignedKind(GDictValue::EKind kind)
{
    return kind == GDictValue::kKind_Int8 || kind == GDictValue::kKind_Int16 || kind == GDictValue::kKind_Int32;
}
}  // namespace

// Keeps the low 32 bits: 4294967297 becomes 1.
TUInt32 GDictValue::GetUInt32() const
{
    return static_cast<TUInt32>(GetUInt64());
}

// Anything but a number gives 0. A negative double also gives 0, but a negative integer comes back
// as its sign-extended bits: Double(-1.5) gives 0, Int32(-1) gives 18446744073709551615.
TUInt64 GDictValue::GetUInt64() const
{
    if (!IsNumber())
        return 0;
    if (mKind != kKind_Double)
        return mNumber;
    const double value = std::bit_cast<double>(mNumber);
    return value < 0 ? 0 : static_cast<TUInt64>(value);
}

TSInt64 GDictValue::GetInt64() const
{
    if (!IsNumber())
        return 0;
    if (mKind == kKind_Double)
        return static_cast<TSInt64>(std::bit_cast<double>(mNumber));
    return static_cast<TSInt64>(mNumber);
}

double GDictValue::GetDouble() const
{
    if (!IsNumber())
        return 0;
    if (mKind == kKind_Double)
        return std::bit_cast<double>(mNumber);
    // Without the signed step, Int8(-1) would be read as about 1.8e19 instead of -1.
    return IsSignedKind(mKind) ? static_cast<double>(static_cast<TSInt64>(mNumber)) : static_cast<double>(mNumber);
}

bool GDictValue::GetBool() const
{
    // Doubles are compared as doubles, not as bits: negative zero has a bit set and must still
    // count as false.
    return IsNumber() && (mKind == kKind_Double ? std::bit_cast<double>(mNumber) != 0 : mNumber != 0);
}

// The pointer leads into this value and ends with it, or with the next assignment to it.
const std::string* GDictValue::GetString() const
{
    return mKind == kKind_String ? &mString : nullptr;
}

const std::vector<GDictValue>* GDictValue::GetArray() const
{
    return mKind == kKind_Array ? static_cast<const std::vector<GDictValue>*>(mShared.get()) : nullptr;
}

GDictionaryPtr GDictValue::GetDictionary() const
{
    return mKind == kKind_Dictionary ? std::static_pointer_cast<GDictionary>(mShared) : GDictionaryPtr();
}

const std::any* GDictValue::GetObject() const
{
    return mKind == kKind_Object ? static_cast<const std::any*>(mShared.get()) : nullptr;
}

// Kinds must match exactly, so Int32(1) differs from UInt32(1). Arrays and dictionaries are
// compared by content, not by pointer.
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
            // Comparing as doubles makes 0.0 equal to -0.0, and a NaN unequal even to itself.
            return std::bit_cast<double>(mNumber) == std::bit_cast<double>(other.mNumber);
        case kKind_String:
            return mString == other.mString;
        case kKind_Array:
            return *GetArray() == *other.GetArray();
        case kKind_Dictionary:
            return *GetDictionary() == *other.GetDictionary();
        case kKind_Object:
            // Objects have no known type to compare, so one is unequal even to itself, and a
            // dictionary holding one is unequal to its own copy.
            return false;
        default:
            return mNumber == other.mNumber;
    }
}

static_assert(sizeof(GDictValue) <= 40, "a value is its kind and the largest of a number, a text, a shared pointer");

// A short key lies in mBytes with its length in the last byte. A longer one goes to a heap string
// whose address fills the first bytes, with kLongKey in the last. So kLongKey must never equal a
// short length, and kInlineBytes must leave room for a pointer. Whatever the key held before is
// overwritten, not freed.
void GDictionary::Key::Take(std::string_view text)
{
    if (text.size() <= kInlineBytes)
    {
        std::memcpy(mBytes, text.data(), text.size());
        mBytes[kInlineBytes] = static_cast<unsigned char>(text.size());
        return;
    }
    std::string* const made = new std::string(text);
    std::memcpy(mBytes, &made, sizeof(made));
    mBytes[kInlineBytes] = kLongKey;
}

// Meaningful only while the last byte is kLongKey. The address is copied out because mBytes is not
// a pointer object that could be read directly.
std::string* GDictionary::Key::Long() const
{
    std::string* text = nullptr;
    std::memcpy(&text, mBytes, sizeof(text));
    return text;
}

GDictionary::Key::Key(std::string_view text)
{
    Take(text);
}

GDictionary::Key::Key(const Key& other) : Key(other.View()) {}

// Copies the raw bytes, address included, so a long text changes owner without an allocation. A
// short key also stays readable in the source.
GDictionary::Key::Key(Key&& other) noexcept
{
    std::memcpy(mBytes, other.mBytes, sizeof(mBytes));
    // The moved-from key is left empty, owning nothing.
    if (other.mBytes[kInlineBytes] == kLongKey)
        other.mBytes[kInlineBytes] = 0;
}

GDictionary::Key& GDictionary::Key::operator=(const Key& other)
{
    if (this == &other)
        return *this;
    std::string* const old = mBytes[kInlineBytes] == kLongKey ? Long() : nullptr;
    // Take allocates before it writes, and the old text is freed last: if the allocation throws,
    // this key is unchanged.
    Take(other.View());
    delete old;
    return *this;
}

GDictionary::Key::~Key()
{
    if (mBytes[kInlineBytes] == kLongKey)
        delete Long();
}

GDictionary::GDictionary(const GDictionary& other)
{
    CopyFrom(other);
}

GDictionary& GDictionary::operator=(const GDictionary& other)
{
    if (this != &other)
    {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

GDictionary::~GDictionary()
{
    Clear();
}

// The slot's bit in mInlineUsed must be set, as no entry exists in the raw bytes otherwise. The
// const overload has the same condition.
GDictionary::SEntry& GDictionary::InlineEntry(size_t slot)
{
    static_assert(sizeof(SEntry) <= 88, "a small dictionary's entries span few cache lines");
    return *std::launder(reinterpret_cast<SEntry*>(mInline + slot * sizeof(SEntry)));
}

const GDictionary::SEntry& GDictionary::InlineEntry(size_t slot) const
{
    return *std::launder(reinterpret_cast<const SEntry*>(mInline + slot * sizeof(SEntry)));
}

// Expects an empty dictionary. Entries keep their slot numbers, and nested arrays and dictionaries
// are shared with the source rather than duplicated.
void GDictionary::CopyFrom(const GDictionary& other)
{
    for (size_t slot = 0; slot < kInlineEntries; ++slot)
        if (other.IsInlineUsed(slot))
        {
            new (mInline + slot * sizeof(SEntry)) SEntry(other.InlineEntry(slot));
            // The bit follows the construction, so Clear never destroys an entry that was not
            // built.
            mInlineUsed |= 1u << slot;
            ++mCount;
        }
    if (other.mSpilled && !other.mSpilled->empty())
    {
        mSpilled = std::make_unique<TSpilled>(*other.mSpilled);
        mCount += mSpilled->size();
    }
}

// Slot entries need explicit destructor calls because they were built in raw storage.
void GDictionary::Clear()
{
    for (size_t slot = 0; slot < kInlineEntries; ++slot)
        if (IsInlineUsed(slot))
            InlineEntry(slot).~SEntry();
    mInlineUsed = 0;
    mSpilled.reset();
    mCount = 0;
}

const GDictValue* GDictionary::Find(std::string_view key) const
{
    for (size_t slot = 0; slot < kInlineEntries; ++slot)
        if (IsInlineUsed(slot) && InlineEntry(slot).key.View() == key)
            return &InlineEntry(slot).value;
    if (!mSpilled)
        return nullptr;
    const auto it = mSpilled->find(key);
    return it == mSpilled->end() ? nullptr : &it->second;
}

GDictValue* GDictionary::Find(std::string_view key)
{
    // Casting const away is allowed here, since this overload is called on a dictionary that is
    // not const.
    return const_cast<GDictValue*>(static_cast<const GDictionary*>(this)->Find(key));
}

void GDictionary::Set(const std::string& key, GDictValue value)
{
    // A new dictionary's first entry goes to the first slot: there is no
    // key to find, and a batch makes one dictionary per record.
    if (mInlineUsed == 0 && !mSpilled)
    {
        new (mInline) SEntry{Key(key), std::move(value)};
        mInlineUsed = 1;
        ++mCount;
        return;
    }
    // One pass over the inline slots finds the key or the first free slot:
    // dictionaries are mostly filled with new keys, one after another.
    size_t freeSlot = kInlineEntries;
    // The scan goes on past a free slot, because the key may sit in a later one. With slot 0
    // removed and slot 1 holding "b", setting "b" notes slot 0 as free but replaces the value in
    // slot 1.
    for (size_t slot = 0; slot < kInlineEntries; ++slot)
        if (!IsInlineUsed(slot))
        {
            if (freeSlot == kInlineEntries)
                freeSlot = slot;
        }
        else if (InlineEntry(slot).key.View() == key)
        {
            InlineEntry(slot).value = std::move(value);
            return;
        }
    // The map is searched even when a slot is free: the slot may have been emptied after the key
    // went to the map, and filling it now would store the key twice.
    if (mSpilled)
        if (const auto it = mSpilled->find(std::string_view(key)); it != mSpilled->end())
        {
            it->second = std::move(value);
            return;
        }
    if (freeSlot < kInlineEntries)
    {
        new (mInline + freeSlot * sizeof(SEntry)) SEntry{Key(key), std::move(value)};
        mInlineUsed |= 1u << freeSlot;
        ++mCount;
        return;
    }
    if (!mSpilled)
        mSpilled = std::make_unique<TSpilled>();
    mSpilled->emplace(Key(key), std::move(value));
    ++mCount;
}

// An absent key is ignored. The freed slot is reused by the next new key, so slot order is not
// insertion order.
void GDictionary::Remove(const std::string& key)
{
    for (size_t slot = 0; slot < kInlineEntries; ++slot)
        if (IsInlineUsed(slot) && InlineEntry(slot).key.View() == key)
        {
            InlineEntry(slot).~SEntry();
            // Clears just this slot's bit: with slots 0 and 2 used, removing slot 2 turns binary
            // 101 into 001.
            mInlineUsed &= ~(1u << slot);
            --mCount;
            return;
        }
    if (!mSpilled)
        return;
    const auto it = mSpilled->find(key);
    if (it != mSpilled->end())
    {
        mSpilled->erase(it);
        --mCount;
    }
}

bool GDictionary::Contains(const std::string& key) const
{
    return Find(key) != nullptr;
}

// Returns the keys sorted, wherever they are stored. With "d" and "b" in slots and "a" and "c" in
// the map, the list goes from b, d to b, d, a, c and is merged to a, b, c, d.
std::vector<std::string> GDictionary::GetKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(mCount);
    for (size_t slot = 0; slot < kInlineEntries; ++slot)
        if (IsInlineUsed(slot))
            keys.emplace_back(InlineEntry(slot).key.View());
    std::sort(keys.begin(), keys.end());
    if (!mSpilled)
        return keys;
    // The map's keys are in order already; the two runs are merged.
    const auto inlineEnd = static_cast<std::ptrdiff_t>(keys.size());
    for (const auto& entry : *mSpilled)
        keys.emplace_back(entry.first.View());
    std::inplace_merge(keys.begin(), keys.begin() + inlineEnd, keys.end());
    return keys;
}

const GDictValue* GDictionary::Get(const std::string& key) const
{
    return Find(key);
}

bool GDictionary::operator==(const GDictionary& other) const
{
    // With equal counts and distinct keys, finding each of our entries in the other dictionary is
    // enough; no check the other way is needed. Slot or map placement plays no part.
    if (mCount != other.mCount)
        return false;
    const auto sameIn = [&](std::string_view key, const GDictValue& value)
    {
        const GDictValue* theirs = other.Find(key);
        return theirs != nullptr && *theirs == value;
    };
    for (size_t slot = 0; slot < kInlineEntries; ++slot)
        if (IsInlineUsed(slot) && !sameIn(InlineEntry(slot).key.View(), InlineEntry(slot).value))
            return false;
    if (mSpilled)
        for (const auto& entry : *mSpilled)
            if (!sameIn(entry.first.View(), entry.second))
                return false;
    return true;
}

// Follows a path such as "a.b": the first round looks up "a" and moves start to 2, the second
// finds no further point and returns the value of "b". A step that is missing or is not a
// dictionary gives null. A key that itself contains a point cannot be reached this way.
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
        // The returned shared pointer is dropped at once; the nested dictionary stays alive
        // because the value in its parent still holds it.
        dictionary = value->GetDictionary().get();
        start = point + 1;
    }
}

// A missing key and a value that is no number both read as 0; use Get to tell them from a stored
// 0.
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
    // Numbers are not turned into text: they give an empty string, as a missing key does.
    return value != nullptr && value->GetString() != nullptr ? *value->GetString() : std::string();
}
