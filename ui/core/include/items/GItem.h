#pragma once

// The list items of the GUI (fonts, families, libraries, sets, attributes):
// records shared between the main thread and the GUI's worker threads by
// std::shared_ptr. Each item guards its own fields with its own lock, so a
// worker may fill an item while the main thread reads it; a getter hands
// out a copy. kind() is the item's exact class, for the tests that must
// tell a class from its subclasses.
//
// FM_ITEM_FIELD(Type, name, setter) declares a guarded field with its
// getter name() and setter setter().

#include <mutex>

#define FM_ITEM_FIELD(Type, name, setter)             \
public:                                               \
    Type name() const                                 \
    {                                                 \
        std::lock_guard<std::mutex> guard(mItemLock); \
        return m_##name;                              \
    }                                                 \
    void setter(const Type& value)                    \
    {                                                 \
        std::lock_guard<std::mutex> guard(mItemLock); \
        m_##name = value;                             \
    }                                                 \
                                                      \
protected:                                            \
    Type m_##name{};

class GItem
{
public:
    enum EItemKind
    {
        kItem_FontProxy,
        kItem_FamilyProxy,
        kItem_WorkgroupProxy,
        kItem_SetProxy,
        kItem_SmartSetProxy,
        kItem_AttributeProxy,
        kItem_KeywordProxy,
        kItem_StyleProxy,
        kItem_FoundryProxy,
        kItem_ClassificationProxy,
        kItem_LineSeparatorProxy
    };

    explicit GItem(EItemKind kind) : mKind(kind) {}
    virtual ~GItem() = default;
    GItem(const GItem&) = delete;
    GItem& operator=(const GItem&) = delete;

    EItemKind kind() const { return mKind; }

protected:
    mutable std::mutex mItemLock;

private:
    const EItemKind mKind;
};
