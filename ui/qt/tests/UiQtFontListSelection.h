#pragma once

// What the font list posts when its selection changes, as the font list
// itself would, from the sender given (a token standing for the list).

#include <memory>

#include "FontPreviewController.h"
#include "GNotificationCenter.h"
#include "MainWindowPanes.h"

inline void UiQtPostFontListSelection(const TMainWindowItemList& fonts, const void* sender)
{
    auto items = std::make_shared<const TMainWindowItemList>(fonts);
    GDictionaryPtr info = GDictionary::Make();
    info->Set(FontPreviewController::kFontsArrayKey, GDictValue::Object(items));
    info->Set(FontPreviewController::kFontsSelectedOrAllArrayKey, GDictValue::Object(items));
    GNotification notification;
    notification.name = FontPreviewController::kFontSelectedNotification;
    notification.sender = sender;
    notification.userInfo = info;
    GNotificationCenter::Default().Post(notification);
}
