// The sample-template actions: the template's fonts saved as a set,
// printing with a description of every element's font, the actions menu.

#include <ctime>

#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "IAlertPresenter.h"
#include "LibraryProxies.h"
#include "PasteboardController.h"
#include "StringUtils.h"

namespace
{
// The program's name in the print header.
const char* const kExecutableName = "TressoryLumera";

// Formats the current local time. %e pads a one-digit day with a space, so the day always takes
// two places. localtime_r fills the caller's own struct, which keeps the result apart from other
// users of the C library's shared time buffer.
std::string MediumDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64] = {};
    std::strftime(text, sizeof(text), "%b %e, %Y", &local);
    return text;
}

// An absent value and an empty one both give the localized "NA", so a column of the printed
// section is not left blank for want of font data.
std::string OrNA(const std::optional<std::string>& value)
{
    return value && !value->empty() ? *value : GLocalizedStrings::Get("NA");
}
}  // namespace

// The map only has to hold one entry here. An entry with a size but no font counts too, and
// saveAsSet skips it later. The host has the last word, since it knows whether the current
// workgroup takes new sets.
bool PasteboardController::canSaveAsSet()
{
    if (!mControlsVisible || !mFontInfoByIdentifier || mFontInfoByIdentifier->empty() || !mHost)
        return false;
    return mHost->canAddSetToWorkgroup(mHost->currentWorkgroup());
}

// Splits the template's fonts into those the current workgroup may take and those it may not,
// makes one set of the first group, and tells the user if the second group is not empty.
void PasteboardController::saveAsSet()
{
    if (!mHost || !mFontInfoByIdentifier)
        return;
    const std::shared_ptr<WorkgroupProxy> destination = mHost->currentWorkgroup();
    std::vector<TUInt32> fontIDs;
    fontIDs.reserve(mFontInfoByIdentifier->size());
    bool leftOut = false;
    for (const auto& [identifier, entry] : *mFontInfoByIdentifier)
    {
        // An entry has no font when only its size was changed, or when its font fell back or was
        // deleted. There is nothing to save then, and it does not count as left out.
        if (!entry.font)
            continue;
        const std::shared_ptr<WorkgroupProxy> holder =
            mHost->getWorkgroupProxyForItem(entry.font, destination ? destination->workgroupID() : 0);
        // The destination is tested first because the calls after it dereference it. Without a
        // current workgroup every font is refused and the loop ends with leftOut set, instead of
        // reading a null pointer.
        const bool allowed =
            destination &&
            mHost->canAddSelectedFontToNewSetInWorkgroup(entry.font->locationType(), destination->workgroupType()) &&
            mHost->validCopyFromSourceWorkgroup(holder, destination);
        if (allowed)
            fontIDs.push_back(entry.font->coreAgentID());
        else
            leftOut = true;
    }
    bool alert = false;
    // The creating call must stay on the left of &&, or a run with nothing left out would never
    // create the set. With three fonts and one refused, two IDs go into the set and the alert
    // follows. If the creation returns false, no alert is shown from here.
    if (!fontIDs.empty())
        alert = mHost->createANewStaticSet(fontIDs) && leftOut;
    else
        alert = leftOut;
    // With all fonts refused no set is made, and the alert is still shown. With no fonts at all
    // leftOut stays false and the method ends silently.
    if (!alert)
        return;
    if (const std::shared_ptr<IAlertPresenter> alerts = GAlertPresenter::Get())
    {
        SAlert sheet;
        sheet.style = SAlert::kStyle_Critical;
        sheet.messageText = GLocalizedStrings::Get("SomeFontsCouldNotBeAddedToNewSet");
        sheet.informativeText = GLocalizedStrings::Get("SomeFontsInPasteboardCannotBeCopiedLibrary");
        alerts->BeginSheet(sheet, mHost->window(), [](int) {});
    }
}

// Runs in two stages: the header is sent at once, while the sections and the job itself wait for
// the page's answer about its elements. The method has returned by the time anything is printed.
void PasteboardController::print()
{
    if (!mView)
        return;
    callPage("clearPrintPage");
    // A colour that was never set is passed as an empty string, so the line keeps its localized
    // wording without a value.
    const std::string background = StringUtils::localizedFormattedStringForKey(
        "PasteboardPrintBackground", {mBackgroundColor ? ColorUtils::htmlRGBA(*mBackgroundColor) : std::string()});
    const std::string text = StringUtils::localizedFormattedStringForKey(
        "PasteboardPrintText", {mForegroundColor ? ColorUtils::htmlRGBA(*mForegroundColor) : std::string()});
    const std::string date = StringUtils::localizedFormattedStringForKey("PasteboardPrintDate", {MediumDate()});
    callPage("setPrintHeader",
             {GDictValue::String(mTitle), GDictValue::String(mCategory), GDictValue::String(background),
              GDictValue::String(text), GDictValue::String(date), GDictValue::String(kExecutableName)});

    // One answer: identifier, page font and size of every selectable element
    // in page order; the sections are added in that order, then the job runs.
    const std::weak_ptr<PasteboardController> weak = weak_from_this();
    callPage(
        "getSelectableElementsForPrint", {},
        [weak](const GDictValue& answer)
        {
            const auto self = weak.lock();
            // The answer may come after the controller is gone or has let go of its view, so both
            // are tested before anything is sent.
            if (!self || !self->mView)
                return;
            const std::vector<GDictValue>* rows = answer.GetArray();
            // An answer that is not an array leaves rows null. The loop then does nothing and the
            // page is printed with its header alone.
            for (size_t index = 0; rows && index < rows->size(); ++index)
            {
                const std::vector<GDictValue>* row = (*rows)[index].GetArray();
                // A row without a leading identifier ends the list instead of being skipped. The
                // sections added before it stay and are printed.
                if (!row || row->empty() || !(*row)[0].GetString())
                    break;
                const std::string identifier = *(*row)[0].GetString();
                const std::string pageFont = row->size() > 1 && (*row)[1].GetString() ? *(*row)[1].GetString() : "";
                // A size of 0 is none: the page knows no size for the element.
                const double size = row->size() > 2 && (*row)[2].IsNumber() ? (*row)[2].GetDouble() : 0;
                const bool hasSize = size > 0;
                // Starts empty, so an element with no entry of its own goes on below with no font
                // and is described by the page's font.
                SFontEntry entry;
                if (self->mFontInfoByIdentifier)
                {
                    const auto found = self->mFontInfoByIdentifier->find(identifier);
                    if (found != self->mFontInfoByIdentifier->end())
                        entry = found->second;
                }
                std::string fontName;
                std::optional<std::string> type, foundry, classification, family, version;
                if (entry.font)
                {
                    fontName = entry.font->menuAKADisplayName();
                    type = entry.font->type();
                    if (self->mHost)
                    {
                        foundry = self->mHost->foundryWithID(entry.font->foundryID());
                        classification = self->mHost->classificationWithID(entry.font->classificationID());
                    }
                    family = entry.font->familyName();
                    version = entry.font->version();
                }
                // Covers an element without a font as well as a font with no display name: the
                // page's own font is then named, marked as the default.
                if (fontName.empty())
                    fontName = StringUtils::localizedFormattedStringForKey(
                        "PasteboardDefaultFormat", {pageFont, GLocalizedStrings::Get("Default")});
                // The text shows whole points while the last argument below carries the exact
                // value: a size of 13.5 reads "13pt" here and is sent as 13.5.
                const std::string fontText =
                    hasSize ? StringUtils::stringWithFormat("%@, %dpt", {fontName, static_cast<int>(size)}) : fontName;
                const std::optional<std::string> name = self->elementNameForIdentifier(identifier);
                self->callPage("addPrintSection",
                               {GDictValue::String(identifier), GDictValue::String(name.value_or(identifier)),
                                GDictValue::String(fontText), GDictValue::String(OrNA(type)),
                                GDictValue::String(OrNA(foundry)), GDictValue::String(OrNA(classification)),
                                GDictValue::String(OrNA(family)), GDictValue::String(OrNA(version)),
                                GDictValue::String(pageFont), hasSize ? GDictValue::Double(size) : GDictValue()});
            }
            self->mView->printPage(self->currentFullTemplateDescriptor());
        });
}

// Worked out afresh on each call and stored nowhere, so the caller has to ask again after the
// template, its fonts or the workgroup change.
PasteboardController::SMenuState PasteboardController::menuState()
{
    SMenuState state;
    state.printEnabled = canPrint();
    state.saveAsSetEnabled = canSaveAsSet();
    return state;
}
