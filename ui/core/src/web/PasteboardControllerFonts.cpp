// Fonts, sizes and colours of template elements: selection, applying a
// picked font with its preview hold, the size control, the page's font
// descriptions and deleted fonts.

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>

#include "DrawableFont.h"
#include "FontProxies.h"
#include "GFont.h"
#include "GLocalizedStrings.h"
#include "PasteboardController.h"
#include "PreviewActivationManager.h"
#include "ProxyCacheController.h"
#include "StringUtils.h"
#include "WebFontValues.h"
#include "WebPreviewFontPick.h"

namespace
{
const char* const kFallbackFamily = "Times";
// Added to a family name that is built from a PostScript name, which sets it apart from the plain
// name: "Foo-Bold" becomes "FooBoldCorvanta".
const char* const kPageFamilySuffix = "Corvanta";
// The size a picked font is activated at. It is not the size the element gets, which
// applyPickedFace takes from the element's entry.
const float kPickActivationSize = 16.0f;

// Letters, marks and numbers in the Unicode sense.
bool IsLetterMarkOrNumber(UChar32 c)
{
    const int8_t type = u_charType(c);
    switch (type)
    {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_COMBINING_SPACING_MARK:
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER:
            return true;
        default:
            return false;
    }
}

// Walks the UTF-8 text one character at a time and copies only letters, marks and numbers:
// "Foo-Bold 2" gives "FooBold2". Characters outside ASCII are judged whole, not byte by byte.
std::string KeepLettersMarksAndNumbers(const std::string& text)
{
    std::string out;
    int32_t i = 0;
    const int32_t length = static_cast<int32_t>(text.size());
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    while (i < length)
    {
        // U8_NEXT moves i past the character it reads, so its start is kept to copy all of its
        // bytes.
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for a malformed sequence. Those bytes are dropped, and
        // the loop still moves on.
        if (c >= 0 && IsLetterMarkOrNumber(c))
            out.append(text, start, i - start);
    }
    return out;
}

// Spells out each digit by itself, not the number they form: "Face55" gives "FaceFiveFive". The
// bytes of multi-byte UTF-8 characters lie outside '0' to '9' and pass through unchanged.
std::string DigitsAsWords(const std::string& text)
{
    static const char* const kWords[] = {"Zero", "One", "Two",   "Three", "Four",
                                         "Five", "Six", "Seven", "Eight", "Nine"};
    std::string out;
    for (const char c : text)
    {
        if (c >= '0' && c <= '9')
            out += kWords[c - '0'];
        else
            out += c;
    }
    return out;
}

// The fraction is cut off, not rounded: 12.9 reads "12pt".
std::string SizeText(double size)
{
    return StringUtils::stringWithFormat("%dpt", {static_cast<int>(size)});
}
}  // namespace

// Puts a backslash before each single quote, so "O'Face" becomes "O\'Face". webSubstituteFont
// sends the result to the page as the font's name.
std::string PasteboardController::escapePostScriptName(const std::string& name)
{
    std::string out;
    for (const char c : name)
    {
        if (c == '\'')
            out += '\\';
        out += c;
    }
    return out;
}

// A known family name is used with only its digits spelled out. Without one the name comes from
// the PostScript name: "Foo-Bold2" becomes "FooBold2Corvanta", then "FooBoldTwoCorvanta". The
// quotes and backslashes of the escaped name fall out in the filter.
std::string PasteboardController::pageFamilyName(const std::string& escapedPostScriptName,
                                                 const std::optional<std::string>& familyName)
{
    const std::string family =
        familyName ? *familyName : KeepLettersMarksAndNumbers(escapedPostScriptName) + kPageFamilySuffix;
    return DigitsAsWords(family);
}

// Tries the fallback family's file first and the system font second. It returns false only when
// both fail, and then leaves the two output strings untouched. A size of 0 or less is replaced by
// 12, as a font has to be created at some real size.
bool PasteboardController::fallbackFont(double size, std::string& postScriptName, std::string& familyName)
{
    DrawableFont::TPtr font;
    std::string path;
    TUInt32 faceIndex = 0;
    if (GFont::MatchFamilyFile(kFallbackFamily, nullptr, path, faceIndex) != 0 ||
        DrawableFont::CreateFromFileFace(path, faceIndex, size > 0 ? size : 12.0, font) != 0 || !font)
    {
        if (DrawableFont::CreateSystemFont(size > 0 ? size : 12.0, font) != 0 || !font)
            return false;
    }
    postScriptName = font->GetPostScriptName();
    familyName = font->GetFamilyName();
    return true;
}

// Each font stored in an entry has one hold, taken here when it goes in and given back through
// releaseHold when it is replaced or deleted. Code that changes an entry's font must keep the two
// calls paired.
void PasteboardController::retainHold(const std::shared_ptr<FontProxy>& font)
{
    if (font && mActivations)
        mActivations->retainPasteboardFont(font);
}

// Takes null, so callers can pass the previous font of an element that had none.
void PasteboardController::releaseHold(const std::shared_ptr<FontProxy>& font)
{
    if (font && mActivations)
        mActivations->releasePasteboardFont(font);
}

// The one place where an element's face is changed, for picks, reloads and deletions alike. A null
// font means going back to the fallback face. The entry, its hold and the page are all brought up
// to date here.
void PasteboardController::webSubstituteFont(const std::shared_ptr<FontProxy>& font, const std::string& /*family*/,
                                             std::optional<double> size, const std::string& identifier)
{
    if (mView)
        mView->notifyFontsChanged();
    std::string postScriptName;
    std::optional<std::string> familyName;
    if (font)
    {
        // familyName stays unset for a chosen font, which makes pageFamilyName derive a family for
        // this one face. Only the fallback keeps its real family name.
        postScriptName = font->postScriptName();
    }
    else
    {
        std::string fallbackFamily;
        if (fallbackFont(size.value_or(0), postScriptName, fallbackFamily))
            familyName = fallbackFamily;
    }
    // Leaves before any hold is taken or entry written, so a call without an element or a usable
    // name changes nothing in the map. The view has already been told that fonts changed.
    if (identifier.empty() || postScriptName.empty() || !mFontInfoByIdentifier)
        return;
    const std::string escaped = escapePostScriptName(postScriptName);
    const std::string pageFamily = pageFamilyName(escaped, familyName);

    // Copied out before the entry is overwritten: the old font has to outlive its slot so its hold
    // can be released, and its note may be needed again.
    std::shared_ptr<FontProxy> previous;
    std::string previousNote;
    const auto present = mFontInfoByIdentifier->find(identifier);
    if (present != mFontInfoByIdentifier->end())
    {
        previous = present->second.font;
        previousNote = present->second.note;
    }
    // A fresh entry, not an edit of the old one. The size becomes exactly what was passed, even if
    // that is none, and the note is empty unless the same face returns.
    SFontEntry entry;
    entry.fontSize = size;
    if (font)
    {
        // The new hold is taken before the old one is released below. When the same font is
        // applied again it is thus never without a hold in between.
        retainHold(font);
        entry.font = font;
        // The same face again (a reload) keeps what is said of it.
        if (previous && previous->coreAgentID() == font->coreAgentID())
            entry.note = previousNote;
    }
    (*mFontInfoByIdentifier)[identifier] = entry;
    releaseHold(previous);

    // The face is handed to the view before the page is told to use its family, so the family is
    // known when the element asks for it. The fallback has no font item to hand over.
    if (font && mView)
        mView->addFontFace(font, pageFamily);
    // A chosen face reaches the page as a family of its own with that one
    // face: the element then asks for it as it is, not in the weight or
    // slant its tag gives (an h1 would draw it synthetically bold).
    callPage("applyFontToIdentifier", {GDictValue::String(escaped), GDictValue::String(pageFamily),
                                       GDictValue::String(identifier), GDictValue::Bool(font != nullptr)});
    // A list ends at its first missing value: without a size the page keeps
    // the element's own (a size of 0 would hide its text).
    if (size)
        callPage("setTextSizeForIdentifier", {GDictValue::Double(*size), GDictValue::String(identifier)});
    else
        callPage("setTextSizeForIdentifier");
}

// Applies the font remembered by pickFont, and does nothing until its two names and the font
// itself are all there. The name from the activation is set on a copy, as the remembered font is
// also compared with later notices.
void PasteboardController::webSubstituteCurrentFont()
{
    const SAppliedFontInfo& info = mCurrentAppliedFontInfo;
    if (!info.fontName || !info.familyName || !info.font)
        return;
    const std::shared_ptr<FontProxy> copy = info.font->copy();
    copy->setPostScriptName(*info.fontName);
    applyPickedFace(copy, *info.familyName);
}

// Shared end of both ways a pick finishes, at once or after an activation. With no element
// selected the identifier is empty, and webSubstituteFont then stops before touching any entry.
void PasteboardController::applyPickedFace(const std::shared_ptr<FontProxy>& face, const std::string& family)
{
    const std::string identifier = mSelectedIdentifier.value_or("");
    // The element keeps its own size: the one set for it here, else the
    // page's. The size last shown belongs to whichever element was clicked
    // last, which need not be this one (a template opens on an element of
    // its own choosing, unclicked).
    std::optional<double> size;
    if (mFontInfoByIdentifier)
        if (const auto entry = mFontInfoByIdentifier->find(identifier); entry != mFontInfoByIdentifier->end())
            size = entry->second.fontSize;
    webSubstituteFont(face, family, size, identifier);
    if (!mFontInfoByIdentifier)
        return;
    // Looked up again and written only now, because webSubstituteFont has just replaced the entry
    // and dropped the old note. mCurrentAppliedFontInfo must therefore hold the new pick's note
    // before this method runs.
    if (const auto entry = mFontInfoByIdentifier->find(identifier); entry != mFontInfoByIdentifier->end())
        entry->second.note = mCurrentAppliedFontInfo.note;
    showFaceNoteFor(mSelectedIdentifier);
}

void PasteboardController::fontsSelectedNotificationHandler(const GNotification& notification)
{
    // The font list announces its selection whenever it shows its list
    // anew (a mode entered, a refresh): that is no pick, only a selection
    // the user changes is.
    if (!IsSelectionChange(notification))
        return;
    pickFont(FirstSelectedFont(notification));
}

// Remembers the pick and applies it at once if its font is ready. If not, asyncActivationCompleted
// applies it later from what is stored here.
void PasteboardController::pickFont(const std::shared_ptr<FontProxy>& picked)
{
    const std::shared_ptr<FontProxy> font = WebPreviewFontPick::FaceToDraw(mActivations.get(), picked);
    // Said when it is picked, as the text may not change at all; the
    // picker has no text to say it of.
    const std::string note = WebPreviewFontPick::CannotDrawNote(picked, font);
    if (mView && mTemplateIdentifier)
        mView->setFontNoteText(note);
    // Without a drawable face only the font and note are cleared. That is enough:
    // webSubstituteCurrentFont and asyncActivationCompleted both stop when the font is null, so
    // names left from an earlier pick are not applied.
    if (!font)
    {
        mCurrentAppliedFontInfo.font.reset();
        mCurrentAppliedFontInfo.note.clear();
    }
    else
    {
        const WebPreviewFontPick pick = WebPreviewFontPick::Activate(mActivations.get(), font, kPickActivationSize);
        mCurrentAppliedFontInfo.fontName = pick.fontName;
        mCurrentAppliedFontInfo.familyName = pick.familyName;
        if (pick.chosen())
        {
            // Stored before the test for readiness, since a font still being activated is
            // recognised later by comparing it with this one.
            mCurrentAppliedFontInfo.font = font;
            mCurrentAppliedFontInfo.note = note;
            if (pick.ready())
            {
                mActiveFontProxies.insert(font);
                webSubstituteCurrentFont();
            }
        }
    }
    // Records which element the pick was meant for. A late activation is applied only if that
    // element is still the selected one.
    if (mSelectedIdentifier)
        mCurrentAppliedFontInfo.identifier = *mSelectedIdentifier;
}

// Finishes a pick that was not ready in pickFont. If the user picked A and then B, the notice for
// A carries another ID than the remembered font and is dropped. The same happens when another
// element has been selected meanwhile.
void PasteboardController::asyncActivationCompleted(const GNotification& notification)
{
    const auto [font, drawable] = ActivatedFont(notification);
    if (!drawable || !font || !mCurrentAppliedFontInfo.font ||
        mCurrentAppliedFontInfo.font->coreAgentID() != font->coreAgentID() ||
        mSelectedIdentifier != mCurrentAppliedFontInfo.identifier)
        return;
    mActiveFontProxies.insert(font);
    // The PostScript name comes from the font that was really activated. It goes on a copy, so the
    // font from the notice, just put in mActiveFontProxies, is not renamed.
    const std::shared_ptr<FontProxy> copy = font->copy();
    copy->setPostScriptName(drawable->GetPostScriptName());
    applyPickedFace(copy, drawable->GetFamilyName());
}

// Joins what happens on a click: the panes are brought up to date, the selection is stored and the
// element's note is shown.
void PasteboardController::elementClicked(const std::string& identifier)
{
    updateUIForSelectedIdentifier(identifier);
    setSelectedIdentifier(identifier);
    showFaceNoteFor(identifier);
    // An element without an entry still has the template's own font, so there is no item to mark
    // and the host's preview selection is cleared.
    if (!mFontInfoByIdentifier || mFontInfoByIdentifier->count(identifier) == 0)
    {
        if (mHost)
            mHost->resetPreviewSelection();
    }
}

// The font is taken from the entry now, but the size is asked of the page, which also knows sizes
// that were never set here. Both go to notifyFontSelected when the answer arrives.
void PasteboardController::updateUIForSelectedIdentifier(const std::string& identifier)
{
    std::shared_ptr<FontProxy> font;
    if (mFontInfoByIdentifier)
    {
        const auto entry = mFontInfoByIdentifier->find(identifier);
        if (entry != mFontInfoByIdentifier->end())
            font = entry->second.font;
    }
    const std::weak_ptr<PasteboardController> weak = weak_from_this();
    callPage("getTextSizeForIdentifier", {GDictValue::String(identifier)},
             [weak, font](const GDictValue& size)
             {
                 if (const auto self = weak.lock())
                     self->notifyFontSelected(font, size.GetDouble());
             });
}

// Tells the host which font and size the clicked element has. This is reached from a page answer,
// so it may run after the controller was torn down.
void PasteboardController::notifyFontSelected(const std::shared_ptr<FontProxy>& font, double size)
{
    if (mDeallocated)
        return;
    // The pane's and the indicator's own notices must not come back here.
    const bool wasObserving = mObserving;
    // Observers are taken off only around the host calls and put back only if they were on. A late
    // answer in another mode thus does not start observing.
    removeObservers();
    if (mHost)
    {
        mHost->selectPreviewItem(font);
        // The indicator takes whole points: 13.5 is shown as 13, while mCurrentSize keeps 13.5.
        mHost->changeFontSizeIndicator(static_cast<TSInt32>(size));
    }
    mCurrentSize = size;
    if (wasObserving)
        addObservers();
}

// The element remembered for the template is not forgotten here, because setSelectedIdentifier
// writes that record only for a real identifier.
void PasteboardController::elementDeselected()
{
    if (mHost)
        mHost->resetPreviewSelection();
    setSelectedIdentifier(std::nullopt);
    showFaceNoteFor(std::nullopt);
}

// The empty note is sent too, as it removes the note of the element selected before. An entry
// without a note, a missing entry and no selection all end that way.
void PasteboardController::showFaceNoteFor(const std::optional<std::string>& identifier)
{
    if (!mView)
        return;
    std::string note;
    if (identifier && mTemplateIdentifier && mFontInfoByIdentifier)
        if (const auto entry = mFontInfoByIdentifier->find(*identifier); entry != mFontInfoByIdentifier->end())
            note = entry->second.note;
    mView->setFontNoteText(note);
}

// Selecting the same element again keeps mCurrentSize. For another element it is reset and then
// filled from the entry if that has a size; otherwise it stays empty until notifyFontSelected or
// the size control sets it.
void PasteboardController::setSelectedIdentifier(const std::optional<std::string>& identifier)
{
    if (identifier != mSelectedIdentifier)
    {
        // The size shown is the newly selected element's, once the page or
        // the size control says it.
        mCurrentSize.reset();
        if (identifier && mFontInfoByIdentifier)
            if (const auto entry = mFontInfoByIdentifier->find(*identifier); entry != mFontInfoByIdentifier->end())
                mCurrentSize = entry->second.fontSize;
    }
    mSelectedIdentifier = identifier;
    if (identifier && mTemplateIdentifier)
        mSelectedIdentifierByTemplate[*mTemplateIdentifier] = *identifier;
}

// Applies a size from the size control to the selected element, on the page and in its entry.
// Without a selection, without a number, or with a size of 0, nothing changes.
void PasteboardController::previewSizeChangedNotificationHandler(const GNotification& notification)
{
    if (!notification.userInfo || !mSelectedIdentifier)
        return;
    const GDictValue* value = notification.userInfo->Get(kCurrentPreviewSizeKey);
    if (value == nullptr || !value->IsNumber())
        return;
    const double size = value->GetDouble();
    if (size == 0)
        return;
    callPage("setTextSizeForIdentifier", {GDictValue::Double(size), GDictValue::String(*mSelectedIdentifier)});
    mCurrentSize = size;
    if (mFontInfoByIdentifier)
    {
        // The present entry is copied first so that its font and note survive. An element that had
        // none gets an entry with a size and no font, which is why other methods test the font
        // before using it.
        SFontEntry entry;
        const auto present = mFontInfoByIdentifier->find(*mSelectedIdentifier);
        if (present != mFontInfoByIdentifier->end())
            entry = present->second;
        entry.fontSize = size;
        (*mFontInfoByIdentifier)[*mSelectedIdentifier] = entry;
    }
}

// Gives a text such as "Foo, 12pt" through the callback. It is called before this method returns
// if the entry has both a named font and a size; otherwise the missing parts are asked of the page
// first.
void PasteboardController::fontDescriptionForIdentifier(const std::string& identifier,
                                                        std::function<void(std::string)> done)
{
    SFontEntry entry;
    if (mFontInfoByIdentifier)
    {
        const auto found = mFontInfoByIdentifier->find(identifier);
        if (found != mFontInfoByIdentifier->end())
            entry = found->second;
    }
    const std::string fontName = entry.font ? entry.font->menuAKADisplayName() : std::string();
    const std::weak_ptr<PasteboardController> weak = weak_from_this();
    // Captures everything by value, since it may run from a page answer long after this method has
    // returned.
    auto finish = [weak, identifier, done](const std::string& name, const std::optional<double>& size)
    {
        if (size)
        {
            done(StringUtils::stringWithFormat("%@, %@", {name, SizeText(*size)}));
            return;
        }
        // If the controller is gone the page can no longer be asked for the size, so the callback
        // gets the name alone instead of waiting for ever.
        const auto self = weak.lock();
        if (!self)
        {
            done(name);
            return;
        }
        self->callPage("getTextSizeForIdentifier", {GDictValue::String(identifier)},
                       [name, done](const GDictValue& pageSize) {
                           done(StringUtils::stringWithFormat("%@, %@", {name, SizeText(pageSize.GetDouble())}));
                       });
    };
    if (!fontName.empty())
    {
        finish(fontName, entry.fontSize);
        return;
    }
    // Copied for the answer below: the local entry is gone by then. A size set here is still used
    // when the font name comes from the page.
    const std::optional<double> size = entry.fontSize;
    callPage("getFontForIdentifier", {GDictValue::String(identifier)},
             [finish, size, done](const GDictValue& pageFont)
             {
                 const std::string* font = pageFont.GetString();
                 const std::string name = StringUtils::localizedFormattedStringForKey(
                     "PasteboardDefaultFormat", {font ? *font : std::string(), GLocalizedStrings::Get("Default")});
                 if (name.empty())
                 {
                     done(GLocalizedStrings::Get("Default"));
                     return;
                 }
                 finish(name, size);
             });
}

// A colour is stored, remembered for the template and sent to the page. Passing none only clears
// mBackgroundColor: the remembered colour stays, and the page keeps what it shows.
void PasteboardController::setBackgroundColor(const std::optional<SColorComponents>& color)
{
    mBackgroundColor = color;
    if (color && mTemplateIdentifier)
        mBackgroundColorByTemplate[*mTemplateIdentifier] = *color;
    if (!color)
        return;
    callPage("setBackgroundColor", {GDictValue::String(ColorUtils::htmlRGBA(*color))});
    if (mView)
        mView->setNeedsDisplay();
}

// Follows the same rules as setBackgroundColor, but does not ask the view to redraw.
void PasteboardController::setForegroundColor(const std::optional<SColorComponents>& color)
{
    mForegroundColor = color;
    if (color && mTemplateIdentifier)
        mForegroundColorByTemplate[*mTemplateIdentifier] = *color;
    if (!color)
        return;
    callPage("setTextColor", {GDictValue::String(ColorUtils::htmlRGBA(*color))});
}

void PasteboardController::toggleShowInfo(bool buttonOn)
{
    mShowInfo = buttonOn;
    callPage("setShowInfo", {GDictValue::Bool(mShowInfo)});
}

// Removes each deleted font from all the places that keep it: the remembered pick, the shown
// template's entries, the entries of the other templates and the set of active fonts.
void PasteboardController::fontsDeleted(const GNotification& notification)
{
    if (!notification.userInfo)
        return;
    const GDictValue* ids = notification.userInfo->Get(PreviewActivationManager::kFontsDeletedNotificationKey);
    if (ids == nullptr || ids->GetArray() == nullptr)
        return;
    for (const GDictValue& idValue : *ids->GetArray())
    {
        const TUInt32 fontID = idValue.GetUInt32();
        // Forgetting the pick also keeps an activation that finishes later from putting the
        // deleted font back, as asyncActivationCompleted needs a remembered font.
        if (mCurrentAppliedFontInfo.font && mCurrentAppliedFontInfo.font->coreAgentID() == fontID)
            mCurrentAppliedFontInfo = SAppliedFontInfo();
        // The page shown falls back at once; a page not shown (another mode
        // is) falls back when it is shown again, as a remembered one does.
        const bool shown = mObserving && mFontInfoByIdentifier;
        if (shown)
        {
            // The loop runs over a copy because webSubstituteFont writes to the live map
            // meanwhile.
            const TFontMap entries = *mFontInfoByIdentifier;
            for (const auto& [identifier, entry] : entries)
            {
                // Every element that used the font falls back, each with its own size. The hold is
                // released inside webSubstituteFont, so it must not be released here as well.
                if (entry.font && entry.font->coreAgentID() == fontID)
                    webSubstituteFont(nullptr, std::string(), entry.fontSize, identifier);
            }
        }
        for (auto& [templateID, map] : mFontInfoByIdentifierByTemplate)
        {
            // The shown template's map was dealt with above and is passed over. When no page is
            // shown, it is treated here like the others.
            if (!map || (shown && map == mFontInfoByIdentifier))
                continue;
            for (auto& [identifier, entry] : *map)
            {
                if (entry.font && entry.font->coreAgentID() == fontID)
                {
                    // A copy of the pointer outlives the reset below, so there is still a font to
                    // hand to releaseHold. The entry itself stays and keeps its size.
                    const std::shared_ptr<FontProxy> font = entry.font;
                    entry.font.reset();
                    entry.note.clear();
                    releaseHold(font);
                }
            }
        }
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
        // steps forward only when nothing was removed.
        for (auto it = mActiveFontProxies.begin(); it != mActiveFontProxies.end();)
        {
            if (*it && (*it)->coreAgentID() == fontID)
                it = mActiveFontProxies.erase(it);
            else
                ++it;
        }
    }
}
