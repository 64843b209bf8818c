#pragma once

// The list items of the GUI (fonts, families, libraries, sets, attributes):
// records shared between the main thread and the GUI's worker threads by
// std::shared_ptr. Each item guards its own fields with its own lock, so a
// worker may fill an item while the main thread reads it; a getter hands
// out a copy. kind() is the item's exact class, for the tests that must
// tell a class from its subclasses. changeCount() moves on with every change
// made through a setter, so a reader that keeps what it read (a list's
// display strings) along with the count it saw before reading knows the
// values are still current while the count stays the same.
//
// FM_ITEM_FIELD(Type, name, setter) declares a guarded field with its
// getter name() and setter setter().

#include <atomic>
#include <cstdint>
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
        NoteChanged();                                \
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
    std::uint32_t changeCount() const { return mChangeCount.load(std::memory_order_acquire); }

protected:
    // With mItemLock held, after the change is stored: a reader that sees
    // the new count reads the new value. Writers are ordered by the lock, so
    // a plain store does (fills call this for every field of every item).
    void NoteChanged()
    {
        mChangeCount.store(mChangeCount.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    mutable std::mutex mItemLock;

private:
    const EItemKind mKind;
    std::atomic<std::uint32_t> mChangeCount{0};
};
