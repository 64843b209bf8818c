/*
 * Holds one shared body for the attribute items: each subclass passes its own item kind down
 * through the protected constructor to GItem, and only the keyword changes behaviour, by
 * overriding the lock state.
 */
#pragma once

// The attribute items of the info pane: keywords, styles, foundries and
// classifications. A keyword is never locked, whatever was set.

#include <string>

#include "GItem.h"
#include "GTypes.h"

class AttributeProxy : public GItem
{
    FM_ITEM_FIELD(TUInt32, attributeID, setAttributeID)
    FM_ITEM_FIELD(std::string, name, setName)

public:
    AttributeProxy() : AttributeProxy(kItem_AttributeProxy) {}

    virtual bool locked() const
    {
        // std::mutex is not recursive, so code already holding mItemLock must not call this or
        // setLocked.
        std::lock_guard<std::mutex> guard(mItemLock);
        return mLocked;
    }
    void setLocked(bool value)
    {
        std::lock_guard<std::mutex> guard(mItemLock);
        mLocked = value;
    }

protected:
    explicit AttributeProxy(EItemKind kind) : GItem(kind) {}

private:
    bool mLocked = false;
};

class KeywordProxy : public AttributeProxy
{
public:
    KeywordProxy() : AttributeProxy(kItem_KeywordProxy) {}
    // setLocked still stores its value in the base, but this override neither reads it nor takes
    // the mutex.
    bool locked() const override { return false; }
};

class StyleProxy : public AttributeProxy
{
public:
    StyleProxy() : AttributeProxy(kItem_StyleProxy) {}
};

class FoundryProxy : public AttributeProxy
{
public:
    FoundryProxy() : AttributeProxy(kItem_FoundryProxy) {}
};

class ClassificationProxy : public AttributeProxy
{
public:
    ClassificationProxy() : AttributeProxy(kItem_ClassificationProxy) {}
};
