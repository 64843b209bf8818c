#pragma once

// The fonts a web view's entries keep in their dictionaries: the font item
// and the drawable font its activation gave, or null when the value holds
// neither.

#include <memory>

#include "DrawableFont.h"
#include "FontProxies.h"
#include "GDictionary.h"

inline std::shared_ptr<FontProxy> FontFromValue(const GDictValue* value)
{
    if (value == nullptr)
        return nullptr;
    if (const auto* font = value->GetObjectAs<std::shared_ptr<FontProxy>>())
        return *font;
    return nullptr;
}

inline DrawableFont::TPtr DrawableFromValue(const GDictValue* value)
{
    if (value == nullptr)
        return nullptr;
    if (const auto* font = value->GetObjectAs<DrawableFont::TPtr>())
        return *font;
    return nullptr;
}
