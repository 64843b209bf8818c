/*
 * Implements IFontPaneOwner without a main window or an agent behind it. Queries answer from
 * public fields, which a test may change between calls, or with constants. Requests that have a
 * record field are appended or counted there, and the remaining ones do nothing. The records are
 * never cleared here, so they add up over the object's life and a test compares against what it
 * has already seen.
 */
#pragma once

// The main window as the font list's Qt tests and benchmark see it: one
// library, answers set by the test, and a record of the requests the list
// made (activations, favourites, missing-font dialogs, Escape, files
// added). Items are made cached with a name and an id.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FontListConstants.h"
#include "FontPaneController.h"
#include "LibraryProxies.h"

class UiQtFontPaneOwner : public IFontPaneOwner
{
public:
    // uiStateDictionary() hands out this same pointer, so entries the list sets in the dictionary
    // can be read here by the test.
    GDictionaryPtr uiState = GDictionary::Make();
    // Answers all three workgroup getters, so selected, current and most recent never differ. Null
    // stands for no library.
    std::shared_ptr<WorkgroupProxy> workgroup;
    bool deleteAllowed = true;
    // One entry per call, not per font: the ids in the order they were passed, with the mode.
    std::vector<std::pair<std::vector<TUInt32>, TSInt32>> activations;
    std::vector<std::pair<std::vector<TUInt32>, bool>> favorites;
    std::vector<TUInt32> missingDialogs;
    int escapes = 0;
    int beeps = 0;
    // Keeps only part of an addFontFiles() call: the two ids passed with the paths are dropped.
    struct SAdd
    {
        std::vector<std::string> paths;
        TSInt32 location;
    };
    std::vector<SAdd> adds;

    UiQtFontPaneOwner()
    {
        // The family view names library 7, the same id as the workgroup set below. setWorkgroup()
        // leaves this dictionary alone, so a test that switches to another id must update the
        // entry itself if the two are to agree.
        GDictionaryPtr familyView = GDictionary::Make();
        familyView->Set("workgroup", GDictValue::UInt32(7));
        uiState->Set(FontList::kFamilyViewKey, GDictValue::Dictionary(familyView));
        setWorkgroup(7, 3, "Local");
    }
    void setWorkgroup(TUInt32 id, TSInt32 type, const std::string& name)
    {
        // A new proxy each time: whoever still holds the earlier one keeps its old id, type and
        // name.
        workgroup = std::make_shared<WorkgroupProxy>();
        workgroup->setWorkgroupID(id);
        workgroup->setWorkgroupType(type);
        workgroup->setName(name);
    }

    GDictionaryPtr uiStateDictionary() override { return uiState; }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return workgroup; }
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override { return workgroup; }
    std::shared_ptr<WorkgroupProxy> currentWorkgroup() override { return workgroup; }
    std::vector<std::shared_ptr<SetProxy>> selectedSets() override { return {}; }
    std::vector<std::shared_ptr<SmartSetProxy>> selectedSmartSets() override { return {}; }
    std::vector<std::shared_ptr<GItem>> librarySelectedItems() override { return {}; }
    TSInt32 currentFindAndSmartSetUIState() override { return 0; }
    bool isPreviewPaneHidden() override { return false; }
    bool currentModeUsesThumbnails() override { return false; }
    TFontListItems previewPaneSelection(const GDictionary&) override { return {}; }
    std::string classificationWithID(TUInt32 id) override { return id == 0 ? "" : "Sans Serif"; }
    // Id 0 means no foundry and gives an empty name; 3 gives "Foundry 3".
    std::string foundryWithID(TUInt32 id) override { return id == 0 ? "" : "Foundry " + std::to_string(id); }
    bool isAgentOnline() override { return true; }
    bool isShowingKinseeker() override { return false; }
    void kinseekerFollowSelection() override {}
    void getFontListAndDisplay() override {}
    // Follows the sorted flag alone; which attribute changed makes no difference.
    bool shouldReloadAfterAttributeChange(bool sorted, const std::string&) override { return sorted; }
    bool shouldReloadAfterAttributeChange() override { return false; }
    void changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode) override
    {
        activations.emplace_back(Ids(fonts), mode);
    }
    void setFontsFavorite(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite) override
    {
        favorites.emplace_back(Ids(fonts), favorite);
    }
    bool validateSelectorCanOperateNow(const std::string&) override { return true; }
    void activateSelectedItemsDefaultForFontPane() override {}
    void deactivateSelectedItemsForFontPane() override {}
    // The system, web-font and Typekit libraries refuse deletion.
    bool shouldEnableDeleteMenuForFontProxySelection(const TFontListItems& selection, const std::string&) override
    {
        // Without a workgroup the type counts as 0, which is not among the refused ones, so
        // deleteAllowed and a non-empty selection decide.
        const TSInt32 type = workgroup ? workgroup->workgroupType() : 0;
        return deleteAllowed && !selection.empty() && type != 4 && type != 8 && type != 9;
    }
    bool isProblemFontsWindowVisible() override { return false; }
    bool shouldAllowAddOfFilesToWorkgroup(const WorkgroupProxy&, bool) override { return true; }
    // An optional holding false: a definite no, distinct from an empty optional.
    std::optional<bool> workgroupCanCollectForOutput(const WorkgroupProxy&) override { return false; }
    bool isVaultPrefAddInPlace() override { return false; }
    void addFontFiles(const std::vector<std::string>& paths, TUInt32, std::optional<TUInt32>, TSInt32 location) override
    {
        adds.push_back({paths, location});
    }
    void flushFamilyCache(TUInt32) override {}
    // Leaves the proxies as they are, so a test's fonts must be complete beforehand, as MakeFont()
    // makes them.
    void fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>&) override {}
    std::vector<std::shared_ptr<FontProxy>> fontsInFamilies(const std::vector<std::shared_ptr<FamilyProxy>>&,
                                                            const GDictionary&) override
    {
        return {};
    }
    void openFindMissingFontDialogForFontID(TUInt32 id) override { missingDialogs.push_back(id); }
    void handleEsc() override { ++escapes; }
    void beep() override { ++beeps; }

    // Keeps order and duplicates. The pointers must not be null, as each is dereferenced.
    static std::vector<TUInt32> Ids(const std::vector<std::shared_ptr<FontProxy>>& fonts)
    {
        std::vector<TUInt32> ids;
        for (const auto& font : fonts)
            ids.push_back(font->coreAgentID());
        return ids;
    }
    static std::shared_ptr<FontProxy> MakeFont(TUInt32 id, const std::string& name)
    {
        auto font = std::make_shared<FontProxy>();
        font->setCoreAgentID(id);
        font->setMenuAKADisplayName(name);
        font->setPostScriptName(name);
        // The family is the name up to its first space: "Demo Bold" gives "Demo". With no space,
        // find() returns npos and the whole name is taken.
        font->setFamilyName(name.substr(0, name.find(' ')));
        font->setType("OpenType TT");
        font->setVersion("1.0");
        // Spreads fonts over foundries 1 to 7, never 0, so foundryWithID() always has a name for
        // them: id 9 gives 9 % 7 + 1 = 3.
        font->setFoundryID(id % 7 + 1);
        font->setClassificationID(1);
        font->setLocation("/fonts/" + name + ".ttf");
        font->setAvailable(true);
        font->setLocationType(2);
        font->setActivationMode(0);
        font->setCached(true);
        return font;
    }
};
