#pragma once

// The fonts a web view's entries keep in their dictionaries: the font item
// and the drawable font its activation gave, or null when the value holds
// neither; and the same read from the notices the web views answer (a list
// selection, a finished preview activation).

#include <memory>
#include <utility>

#include "DrawableFont.h"
#include "FontPaneController.h"
#include "FontPreviewController.h"
#include "FontProxies.h"
#include "GDictionary.h"
#include "GNotificationCenter.h"
#include "PreviewActivationManager.h"
#include "ProxyCacheController.h"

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

// The first font of a list selection: the font list and the preview list
// post their items as one shared list; a plain array of fonts reads too.
inline std::shared_ptr<FontProxy> FirstSelectedFont(const GDictValue* value)
{
    if (value == nullptr)
        return nullptr;
    if (const auto* items =
            value->GetObjectAs<std::shared_ptr<const std::vector<std::shared_ptr<FontAndFamilyBaseProxy>>>>())
    {
        if (!*items || (*items)->empty())
            return nullptr;
        return std::dynamic_pointer_cast<FontProxy>((*items)->front());
    }
    const std::vector<GDictValue>* array = value->GetArray();
    return array && !array->empty() ? FontFromValue(&array->front()) : nullptr;
}

// The first font of a fonts-selected notice, null without one.
inline std::shared_ptr<FontProxy> FirstSelectedFont(const GNotification& notification)
{
    return notification.userInfo ? FirstSelectedFont(notification.userInfo->Get(ProxyCacheController::kFontsArrayKey))
                                 : nullptr;
}

// Whether a fonts-selected notice tells of a selection the user changed in
// the preview list or the font list, not of the font list announcing its
// selection as it shows its list anew.
inline bool IsSelectionChange(const GNotification& notification)
{
    if (!notification.userInfo)
        return false;
    for (const char* key :
         {FontPreviewController::kIsPreviewPaneSelectionChangeKey, FontPaneController::kIsPreviewPaneOutlineChangeKey})
        if (const GDictValue* value = notification.userInfo->Get(key); value != nullptr && value->GetBool())
            return true;
    return false;
}

// The font item and the drawable font of a finished preview activation's
// notice; null where it carries neither.
inline std::pair<std::shared_ptr<FontProxy>, DrawableFont::TPtr> ActivatedFont(const GNotification& notification)
{
    if (!notification.userInfo)
        return {};
    return {FontFromValue(
                notification.userInfo->Get(PreviewActivationManager::kPreviewActivationManager_UserInfo_FontProxyKey)),
            DrawableFromValue(
                notification.userInfo->Get(PreviewActivationManager::kPreviewActivationManager_UserInfo_NSFontObjKey))};
}
