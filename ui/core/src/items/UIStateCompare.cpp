/*
 * Compares UI-state dictionaries by value, treating the items in them as equal when kind and id
 * agree. The two comparison functions call each other to go down through nested arrays and
 * dictionaries, while Identity reduces an object to the pair that is compared. Kinds of value
 * without a rule of their own fall back on GDictValue's operator.
 */
#include "UIStateCompare.h"

#include <optional>

#include "FontProxies.h"
#include "LibraryProxies.h"

namespace
{
struct SIdentity
{
    GItem::EItemKind kind;
    TUInt32 id;
    bool operator==(const SIdentity& other) const { return kind == other.kind && id == other.id; }
};

// Nothing is returned when the object holds another pointer type, which lets Identity try the next
// one. A null pointer does get an identity, the same for each T, so two null items compare equal.
template <typename T>
std::optional<SIdentity> IdentityAs(const std::any& object)
{
    if (const std::shared_ptr<T>* item = std::any_cast<std::shared_ptr<T>>(&object))
        return *item ? std::optional<SIdentity>(SIdentity{(*item)->kind(), (*item)->coreAgentID()})
                     : std::optional<SIdentity>(SIdentity{GItem::kItem_FontProxy, 0});
    return std::nullopt;
}

// any_cast matches the stored pointer type exactly, so a SmartSetProxy is found under either
// pointer type; its kind makes the two forms equal.
std::optional<SIdentity> Identity(const std::any& object)
{
    if (auto found = IdentityAs<WorkgroupProxy>(object))
        return found;
    if (auto found = IdentityAs<SetProxy>(object))
        return found;
    if (auto found = IdentityAs<SmartSetProxy>(object))
        return found;
    if (auto found = IdentityAs<FontProxy>(object))
        return found;
    return IdentityAs<FamilyProxy>(object);
}
}  // namespace

bool UIStateValuesEqual(const GDictValue& left, const GDictValue& right)
{
    if (left.GetKind() != right.GetKind())
        return false;
    switch (left.GetKind())
    {
        case GDictValue::kKind_Object:
        {
            const std::optional<SIdentity> a = Identity(*left.GetObject());
            // An object of an unlisted type has no identity and is unequal even to itself.
            return a && a == Identity(*right.GetObject());
        }
        case GDictValue::kKind_Array:
        {
            const std::vector<GDictValue>& a = *left.GetArray();
            const std::vector<GDictValue>& b = *right.GetArray();
            if (a.size() != b.size())
                return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (!UIStateValuesEqual(a[i], b[i]))
                    return false;
            return true;
        }
        case GDictValue::kKind_Dictionary:
        {
            const GDictionaryPtr a = left.GetDictionary();
            const GDictionaryPtr b = right.GetDictionary();
            // Two null dictionaries are equal; a null one never equals an empty one.
            return a && b ? UIStatesEqual(*a, *b) : a == b;
        }
        default:
            return left == right;
    }
}

bool UIStatesEqual(const GDictionary& left, const GDictionary& right)
{
    // With equal counts, finding each left key on the right proves that the key sets are the same.
    if (left.Count() != right.Count())
        return false;
    for (const std::string& key : left.GetKeys())
    {
        const GDictValue* other = right.Get(key);
        if (other == nullptr || !UIStateValuesEqual(*left.Get(key), *other))
            return false;
    }
    return true;
}

std::optional<TUInt32> UIStateWorkgroupID(const GDictionary& state, const char* key)
{
    const GDictValue* value = state.Get(key);
    const std::shared_ptr<WorkgroupProxy>* workgroup =
        value != nullptr ? value->GetObjectAs<std::shared_ptr<WorkgroupProxy>>() : nullptr;
    if (workgroup == nullptr || !*workgroup)
        return std::nullopt;
    return (*workgroup)->workgroupID();
}
