/*
 * In-memory doubles for the three interfaces a GlyphWindowController works against, so a test can
 * drive the controller and read its effects from public fields. Activation and deactivation move
 * per-font counters up and down, and Balanced checks at the end that they are back at zero.
 * Complete plays the second half of a pending activation by posting a notification with the cache
 * as its sender. The view and the host append what they are asked to do in call order and answer
 * with values the test set beforehand.
 */
#pragma once

// Shared by the glyph viewer's tests: a cache that counts every reference
// and glyph-window hold per font and draws real faces, a window that
// records what the controller asks of it, and a host with scripted library
// memberships.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EFontGlyphCell.h"
#include "FontProxies.h"
#include "GNotificationCenter.h"
#include "GlyphWindowController.h"
#include "PreviewActivationManager.h"

class CountingGlyphCache : public IGlyphFontCache
{
public:
    struct SFace
    {
        std::string path;
        std::string postScriptName;
    };
    // A font without an entry here gets answer 1 from activation, so a test registers the face
    // before it opens a window on the font.
    std::map<TUInt32, SFace> faces;
    // A result other than 0 for a font (3 pending until Complete, 5, 9 ...).
    std::map<TUInt32, TSInt32> results;
    // Signed, so one release too many leaves -1 and fails Balanced just as a leftover reference
    // does.
    std::map<TUInt32, int> references;
    std::map<TUInt32, int> holds;
    int requests = 0;

    TSInt32 activateForPreviewFromFontProxy(const std::shared_ptr<FontProxy>& font, float size,
                                            DrawableFont::TPtr* drawable) override
    {
        ++requests;
        // Cleared before any of the early returns, so a caller that reuses its pointer does not
        // keep the face of an earlier call.
        if (drawable != nullptr)
            drawable->reset();
        const TUInt32 id = font->coreAgentID();
        auto result = results.find(id);
        // A scripted result returns before the count is raised, so a caller that gets one has no
        // reference to give back. An entry of 0 falls through to the normal path.
        if (result != results.end() && result->second != 0)
            return result->second;
        auto face = faces.find(id);
        if (face == faces.end())
            return 1;
        ++references[id];
        if (drawable != nullptr && size > 0)
            DrawableFont::CreateFromFile(face->second.path, face->second.postScriptName, size, *drawable);
        return 0;
    }
    void deactivatePreviewFontFromFontProxy(const std::shared_ptr<FontProxy>& font) override
    {
        --references[font->coreAgentID()];
    }
    void retainGlyphWindowFont(const std::shared_ptr<FontProxy>& font) override { ++holds[font->coreAgentID()]; }
    void releaseGlyphWindowFont(const std::shared_ptr<FontProxy>& font) override { --holds[font->coreAgentID()]; }
    const void* notificationSender() const override { return this; }

    // The end of a pending activation: the font enters the cache with no
    // reference and the notification carries it.
    void Complete(const std::shared_ptr<FontProxy>& font, bool success)
    {
        // Erased before the post, so that an observer activating the font from its handler reaches
        // the counting path and not the pending answer again.
        results.erase(font->coreAgentID());
        GNotification notice;
        notice.name = PreviewActivationManager::kPreviewActivationManager_AsyncActivateCompleted;
        notice.sender = this;
        notice.userInfo = GDictionary::Make();
        notice.userInfo->Set(PreviewActivationManager::kPreviewActivationManager_UserInfo_FontProxyKey,
                             GDictValue::Object(font));
        // On failure the notice carries just the proxy; the absent font object is what tells the
        // observer that nothing arrived.
        if (success)
        {
            const SFace& face = faces.at(font->coreAgentID());
            DrawableFont::TPtr drawable;
            DrawableFont::CreateFromFile(face.path, face.postScriptName, 40, drawable);
            notice.userInfo->Set(PreviewActivationManager::kPreviewActivationManager_UserInfo_NSFontObjKey,
                                 GDictValue::Object(drawable));
        }
        GNotificationCenter::Default().Post(notice);
    }
    bool Balanced() const
    {
        for (const auto& [id, count] : references)
            if (count != 0)
                return false;
        for (const auto& [id, count] : holds)
            if (count != 0)
                return false;
        return true;
    }
};

class RecordingGlyphView : public IGlyphWindowView
{
public:
    // Weak, so a view kept by the fixture does not keep its controller alive. It is filled in
    // after construction, because the controller is created from the view's pointer.
    std::weak_ptr<GlyphWindowController> controller;
    SPreviewRect visible{0, 0, 500, 400};
    int shown = 0;
    int closes = 0;
    int sheetsShown = 0;
    int sheetsEnded = 0;
    std::vector<std::pair<size_t, size_t>> scrolledTo;
    std::vector<bool> pages;
    std::vector<EFontGlyphCell::SPasteboard> clipboard;

    void showWindow() override { ++shown; }
    void performClose() override
    {
        ++closes;
        // Reports the close back at once, the way a real window would. With the controller already
        // gone, the close is just counted.
        if (auto c = controller.lock())
            c->windowWillClose();
    }
    void controlsChanged() override {}
    void gridChanged() override {}
    void topRowChanged() override {}
    SPreviewRect visibleRect() const override { return visible; }
    void scrollCellToVisible(size_t row, size_t column) override { scrolledTo.emplace_back(row, column); }
    void scrollPage(bool up) override { pages.push_back(up); }
    void showGotoSheet() override { ++sheetsShown; }
    void endGotoSheet() override { ++sheetsEnded; }
    void writeToClipboard(const EFontGlyphCell::SPasteboard& contents) override { clipboard.push_back(contents); }
};

class ScriptedGlyphHost : public IGlyphWindowHost
{
public:
    std::map<TUInt32, std::vector<TUInt32>> memberships;
    bool failQueries = false;
    std::vector<std::pair<std::vector<TUInt32>, TSInt32>> activations;

    std::optional<std::vector<TUInt32>> workgroupIDsOfFont(TUInt32 fontID) override
    {
        // No value means that the query failed. A font without an entry gives an empty list
        // instead, which says that it is in no library.
        if (failQueries)
            return std::nullopt;
        return memberships[fontID];
    }
    void activateSelectedFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode) override
    {
        std::vector<TUInt32> ids;
        for (const auto& font : fonts)
            ids.push_back(font->coreAgentID());
        activations.emplace_back(ids, mode);
    }
};
