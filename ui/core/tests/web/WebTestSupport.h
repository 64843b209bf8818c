/*
 * Gives tests a web view, a host, a template source and an activation bridge whose public fields
 * are the controls: a test fills in the answers beforehand, drives the controller, then reads what
 * was recorded. Recording happens at once inside the call, but a page function's answer is posted
 * to the shared GMainThread, so a test has to install one and let it run before it looks for the
 * effects of an answer. MakeFont makes the font proxies to feed in, and PostListSelection drives
 * the flow from the other end, by posting a selection through the default notification center.
 */
#pragma once

// The sample-template view's fakes: a page that records every call and
// answers asynchronously (through the main thread) from functions the test
// sets, a host that records the panes' calls, a template source, and a
// preview bridge whose activations succeed at once on a DejaVu face.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FontPreviewController.h"
#include "FontProxies.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "IPasteboardHost.h"
#include "IPasteboardTemplateSource.h"
#include "IPasteboardWebView.h"
#include "IPreviewActivationBridge.h"
#include "LibraryProxies.h"
#include "PreviewActivationInfo.h"
#include "ProxyCacheController.h"

namespace WebFakes
{
inline const char* const kFaceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct SPageCall
{
    std::string name;
    std::vector<GDictValue> arguments;
};

class FakeWebView : public IPasteboardWebView
{
public:
    // Takes the arguments of the call and returns the page's answer. It runs inside
    // callPageFunction, so whatever it changes in the test is changed before the answer is
    // delivered.
    typedef std::function<GDictValue(const std::vector<GDictValue>&)> FPageFunction;

    // In call order, with the injected script among the page functions, so a test can check what
    // ran before the injection and what after.
    std::vector<SPageCall> calls;
    // Keyed by the page function's name. A name without an entry is no error: the call is answered
    // with a default GDictValue.
    std::map<std::string, FPageFunction> page;
    std::vector<std::string> loads;
    // The font's id and the family name the page uses for it, in the order added; a face added
    // twice is listed twice.
    std::vector<std::pair<TUInt32, std::string>> faces;
    std::vector<std::string> printed;
    std::string templateField;
    std::string fontNote;
    bool containerVisible = false;
    bool scriptObject = false;
    bool controls = false;
    bool prompt = false;
    bool showInfoButton = false;
    int fontsChanged = 0;

    void setContainerVisible(bool visible) override { containerVisible = visible; }
    void setScriptObjectInstalled(bool installed) override { scriptObject = installed; }
    void loadURL(const std::string& url) override { loads.push_back(url); }
    // Kept in the same list as the page calls. The angle brackets keep the entry apart from real
    // ones, since no JavaScript function name can contain them.
    void runInjectedScript() override { calls.push_back({"<injection>", {}}); }
    // With an empty answer the call is recorded and nothing more: the test's page function is not
    // run, so its side effects don't happen either.
    void callPageFunction(const std::string& name, const std::vector<GDictValue>& arguments, FAnswer answer) override
    {
        calls.push_back({name, arguments});
        if (!answer)
            return;
        const auto function = page.find(name);
        // Worked out now, not at delivery: if a test replaces the entry in the page map before the
        // posted task runs, the answer is still the old function's.
        const GDictValue value = function != page.end() ? function->second(arguments) : GDictValue();
        // Both are captured by copy, because the locals are gone once this method has returned.
        // The shared main thread is dereferenced here, so it must be set before any call that
        // wants an answer.
        GMainThread::GetShared()->Post([answer, value] { answer(value); });
    }
    void addFontFace(const std::shared_ptr<FontProxy>& font, const std::string& pageFamily) override
    {
        faces.emplace_back(font->coreAgentID(), pageFamily);
    }
    void notifyFontsChanged() override { ++fontsChanged; }
    void setNeedsDisplay() override {}
    void setTemplateFieldText(const std::string& text) override { templateField = text; }
    void setControlsContainerVisible(bool visible) override { controls = visible; }
    void setSelectATemplateFieldVisible(bool visible) override { prompt = visible; }
    bool isShowInfoButtonOn() override { return showInfoButton; }
    void setFontNoteText(const std::string& text) override { fontNote = text; }
    void printPage(const std::string& jobTitle) override { printed.push_back(jobTitle); }

    // Returns copies, so the result stays valid while later calls make the record grow. It is
    // empty when the function was not called.
    std::vector<SPageCall> Named(const std::string& name) const
    {
        std::vector<SPageCall> out;
        for (const SPageCall& call : calls)
            if (call.name == name)
                out.push_back(call);
        return out;
    }
    // Repeated calls stay in, so a test can compare the whole sequence in one step.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const SPageCall& call : calls)
            out.push_back(call.name);
        return out;
    }
};

class FakeHost : public IPasteboardHost
{
public:
    int cancels = 0;
    std::vector<SColorComponents> textColors;
    std::vector<SColorComponents> backgroundColors;
    // Empty until the first call, which lets a test tell controls that were hidden from controls
    // that were not touched.
    std::optional<bool> colorAndSizeControls;
    std::vector<std::shared_ptr<FontProxy>> selectedItems;
    int previewResets = 0;
    std::vector<TSInt32> sizeIndicator;
    std::shared_ptr<WorkgroupProxy> workgroup;
    bool canAddSet = true;
    // Fonts of these ids may not go into the new set.
    std::vector<TUInt32> refused;
    // Sets the result alone: createANewStaticSet adds to createdSets before it returns this, so a
    // failed creation is recorded too.
    bool createSucceeds = true;
    std::vector<std::vector<TUInt32>> createdSets;
    std::map<TUInt32, std::string> foundries;
    std::map<TUInt32, std::string> classifications;
    // The controller, to pass the colours on as the configuration does.
    std::function<void(const SColorComponents&)> onText;
    std::function<void(const SColorComponents&)> onBackground;

    void cancelOperation() override { ++cancels; }
    SColorComponents defaultTextColor() override { return {0.2, 0.2, 0.2, 1}; }
    SColorComponents defaultBackgroundColor() override { return {0.9, 0.9, 0.9, 1}; }
    // Recorded before it is passed on, so the entry is already there when onText runs, even if
    // that leads to another colour change. With onText empty the colour is just recorded.
    void setPreviewTextColor(const SColorComponents& color) override
    {
        textColors.push_back(color);
        if (onText)
            onText(color);
    }
    void setPreviewBackgroundColor(const SColorComponents& color) override
    {
        backgroundColors.push_back(color);
        if (onBackground)
            onBackground(color);
    }
    void setColorAndSizeControlsVisible(bool visible) override { colorAndSizeControls = visible; }
    void repositionPreviewModePopUp() override {}
    void selectPreviewItem(const std::shared_ptr<FontProxy>& font) override { selectedItems.push_back(font); }
    void resetPreviewSelection() override { ++previewResets; }
    void changeFontSizeIndicator(TSInt32 size) override { sizeIndicator.push_back(size); }
    std::shared_ptr<WorkgroupProxy> currentWorkgroup() override { return workgroup; }
    // A null workgroup is refused whatever canAddSet says, and workgroup is null until a test sets
    // it.
    bool canAddSetToWorkgroup(const std::shared_ptr<WorkgroupProxy>& w) override { return w && canAddSet; }
    std::shared_ptr<WorkgroupProxy> getWorkgroupProxyForItem(const std::shared_ptr<FontProxy>&, TUInt32) override
    {
        return workgroup;
    }
    bool canAddSelectedFontToNewSetInWorkgroup(TSInt32, TSInt32) override { return true; }
    bool validCopyFromSourceWorkgroup(const std::shared_ptr<WorkgroupProxy>&,
                                      const std::shared_ptr<WorkgroupProxy>&) override
    {
        return true;
    }
    bool createANewStaticSet(const std::vector<TUInt32>& fontIDs) override
    {
        std::vector<TUInt32> kept;
        for (const TUInt32 id : fontIDs)
            kept.push_back(id);
        createdSets.push_back(kept);
        return createSucceeds;
    }
    // An id missing from the map gives nullopt, while an id mapped to an empty string gives an
    // empty name, so a test can set up either case. classificationWithID works the same way.
    std::optional<std::string> foundryWithID(TUInt32 id) override
    {
        const auto found = foundries.find(id);
        return found != foundries.end() ? std::optional<std::string>(found->second) : std::nullopt;
    }
    std::optional<std::string> classificationWithID(TUInt32 id) override
    {
        const auto found = classifications.find(id);
        return found != classifications.end() ? std::optional<std::string>(found->second) : std::nullopt;
    }
    // Not null, so a check for a window passes, but it points to this fake: it can be compared,
    // not used as a window.
    void* window() override { return this; }
};

class FakeTemplateSource : public IPasteboardTemplateSource
{
public:
    // Reset it to make the picker lookup fail with an error.
    std::optional<std::string> picker = std::string("/templates/picker.html");
    std::map<std::string, GDictionaryPtr> templates;
    int pickerCalls = 0;

    // Failed lookups are counted as well. The error is written on failure alone, so after a
    // success it still holds whatever the caller had put there.
    std::optional<std::string> getPasteboardPickerFilePath(TError* error) override
    {
        ++pickerCalls;
        if (!picker && error)
            *error = GCoreAgentError{0x07000000, "", ""};
        return picker;
    }
    // An unknown identifier gives an empty dictionary, not null, along with the error, so the
    // caller has to look at the error or the absent keys to notice.
    GDictionaryPtr getPasteboardTemplateForIdentifier(const std::string& identifier, TError* error) override
    {
        const auto found = templates.find(identifier);
        if (found != templates.end())
            return found->second;
        if (error)
            *error = GCoreAgentError{0x07000000, "", ""};
        return GDictionary::Make();
    }

    // A description as the bridge makes it.
    void Add(const std::string& id, const std::string& file, const std::string& category, const std::string& title,
             const std::string& defaultSelection, const std::vector<std::pair<std::string, std::string>>& elements)
    {
        // A new dictionary for each call, so one handed out earlier for the same id is not changed
        // by a second Add.
        GDictionaryPtr description = GDictionary::Make();
        // An empty file leaves the key out altogether, which is how a test gets a description
        // without a filename. The other strings are set even when empty.
        if (!file.empty())
            description->Set(CoreAgentController::kPasteboardTemplateFilename, GDictValue::String(file));
        description->Set(CoreAgentController::kPasteboardTemplateCategory, GDictValue::String(category));
        description->Set(CoreAgentController::kPasteboardTemplateTitle, GDictValue::String(title));
        description->Set(CoreAgentController::kPasteboardDefaultSelection, GDictValue::String(defaultSelection));
        // Without elements the key still holds an empty dictionary, so it is not missing from the
        // description.
        GDictionaryPtr map = GDictionary::Make();
        for (const auto& [element, name] : elements)
            map->Set(element, GDictValue::String(name));
        description->Set(CoreAgentController::kPasteboardElements, GDictValue::Dictionary(map));
        templates[id] = description;
    }
};

// Every activation ready at once, every token the DejaVu face.
class FakeActivationBridge : public IPreviewActivationBridge, public std::enable_shared_from_this<FakeActivationBridge>
{
public:
    TSInt32 previewActivateFont(const std::shared_ptr<FontProxy>& font,
                                std::shared_ptr<PreviewActivationInfo>& info) override
    {
        // weak_from_this needs a bridge that is owned by a shared_ptr. On a stack object it yields
        // an empty pointer, and the info would have no bridge to go back to.
        info = PreviewActivationInfo::create(font, weak_from_this());
        // Counted up before use: the first activation gets token 1, the next 2, and the same font
        // activated twice gets two tokens.
        info->setActivationToken(++mTokens);
        return 0;
    }
    TUInt32 previewDeactivateFont(const std::shared_ptr<FontProxy>&, bool) override { return 0; }
    // One entry per font, so the result lines up with the list passed in: three fonts give three
    // times true, an empty list an empty result.
    std::vector<bool> cancelPendingPreviewActivationForFonts(
        const std::vector<std::shared_ptr<FontProxy>>& fonts) override
    {
        return std::vector<bool>(fonts.size(), true);
    }
    void fontPreviewProcessQuitting() override {}
    bool googleWebFontsEnabled() override { return false; }
    // The token is not looked at, so a number this bridge did not hand out leads to the same file.
    TUInt32 activatedFontFile(TUInt64, std::string& path) override
    {
        path = kFaceFile;
        return 0;
    }
    const void* notificationSender() const override { return this; }
    // Web-drawable twins by the id of the face they stand in for.
    std::map<TUInt32, std::shared_ptr<FontProxy>> twins;
    // Null when no twin was entered for the font's id. The lookup uses find, so asking adds no
    // entry to the map.
    std::shared_ptr<FontProxy> webDrawableTwinOf(const std::shared_ptr<FontProxy>& font) override
    {
        const auto twin = twins.find(font->coreAgentID());
        return twin != twins.end() ? twin->second : nullptr;
    }

private:
    TUInt64 mTokens = 0;
};

// Without a menu name the PostScript name serves as menu name and family name alike. MakeFont(7,
// "DejaVuSans-Bold", "DejaVu Sans") gives "DejaVu Sans" for both, while MakeFont(7, "DejaVuSans")
// gives "DejaVuSans" for all three names. Fonts that should share a family therefore need the same
// menu name.
inline std::shared_ptr<FontProxy> MakeFont(TUInt32 id, const std::string& postScriptName,
                                           const std::string& menuName = "")
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    font->setCached(true);
    font->setPostScriptName(postScriptName);
    font->setMenuAKADisplayName(menuName.empty() ? postScriptName : menuName);
    font->setFamilyName(menuName.empty() ? postScriptName : menuName);
    return font;
}
// Posts one item as the font list and the preview list post their
// selection: a shared list of items under the fonts-array key, marked as
// the preview list marks a selection the user changed (changeKey null: the
// font list's announcement as it shows its list anew).
inline void PostListSelection(const void* sender, const std::shared_ptr<FontAndFamilyBaseProxy>& item,
                              const char* changeKey = FontPreviewController::kIsPreviewPaneSelectionChangeKey)
{
    GNotification notification;
    notification.name = ProxyCacheController::kFontSelectedNotification;
    notification.sender = sender;
    notification.userInfo = GDictionary::Make();
    // For null the key is left out, not set to false, so a receiver that merely tests for the key
    // sees the difference too.
    if (changeKey != nullptr)
        notification.userInfo->Set(changeKey, GDictValue::Bool(true));
    // The element type is the base proxy even when the item is a FontProxy: a vector of FontProxy
    // pointers is an unrelated type in C++ and would not match a receiver that reads a list of
    // base proxies.
    notification.userInfo->Set(
        ProxyCacheController::kFontsArrayKey,
        GDictValue::Object(std::make_shared<const std::vector<std::shared_ptr<FontAndFamilyBaseProxy>>>(
            std::vector<std::shared_ptr<FontAndFamilyBaseProxy>>{item})));
    GNotificationCenter::Default().Post(notification);
}
}  // namespace WebFakes
