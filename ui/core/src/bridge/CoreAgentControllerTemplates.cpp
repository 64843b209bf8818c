// The sample-template view's two look-ups: the picker page and one
// template's description. Both run in this process, through the data
// facade's template engine.

#include "CoreAgentController.h"

#include "GLocalizedStrings.h"
#include "GOrchidraDataFacade.h"

// Keys of the dictionary that getPasteboardTemplateForIdentifier returns. They are present only
// after a successful look-up.
const char* const CoreAgentController::kPasteboardTemplateFilename = "kPasteboardTemplateFileame";
const char* const CoreAgentController::kPasteboardTemplateCategory = "kPasteboardTemplateCategory";
const char* const CoreAgentController::kPasteboardTemplateTitle = "kPasteboardTemplateTitle";
const char* const CoreAgentController::kPasteboardDefaultSelection = "kPasteboardDefaultSelection";
const char* const CoreAgentController::kPasteboardElements = "kPasteboardElements";

namespace
{
const char* const kLanguageCodeKey = "PasteboardLanguageCode";
}  // namespace

// The translation table itself names the language: the text found under the key is the code handed
// to the template engine.
std::string CoreAgentController::pasteboardLanguageCode()
{
    const std::string code = GLocalizedStrings::Get(kLanguageCodeKey);
    // An untranslated key comes back as itself: no language then.
    return code == kLanguageCodeKey ? std::string() : code;
}

// A failure gives nullopt with the error set, so it cannot be taken for a path that happens to be
// empty.
std::optional<std::string> CoreAgentController::getPasteboardPickerFilePath(TError* error)
{
    const std::string language = pasteboardLanguageCode();
    std::string path;
    const TUInt32 code =
        withDataFacade([&](GOrchidraDataFacade& data) { return data.GetPasteboardPickerFilePath(language, path); });
    if (code != 0)
    {
        SetError(error, code);
        return std::nullopt;
    }
    return path;
}

// The result is not null on failure but a dictionary without entries, so callers have to look at
// the error or test for a key before they read values.
GDictionaryPtr CoreAgentController::getPasteboardTemplateForIdentifier(const std::string& identifier, TError* error)
{
    GDictionaryPtr dictionary = GDictionary::Make();
    const std::string language = pasteboardLanguageCode();
    std::string filePath, category, title, defaultSelection;
    std::map<std::string, std::string> elements;
    const TUInt32 code = withDataFacade(
        [&](GOrchidraDataFacade& data)
        {
            return data.GetPastebordTemplateForIdentifier(identifier, language, filePath, category, title, elements,
                                                          defaultSelection);
        });
    if (code != 0)
    {
        SetError(error, code);
        return dictionary;
    }
    // Filled only past the error check, so a failed look-up cannot hand out some of the values.
    dictionary->Set(kPasteboardTemplateFilename, GDictValue::String(filePath));
    dictionary->Set(kPasteboardTemplateCategory, GDictValue::String(category));
    dictionary->Set(kPasteboardTemplateTitle, GDictValue::String(title));
    dictionary->Set(kPasteboardDefaultSelection, GDictValue::String(defaultSelection));
    GDictionaryPtr elementDictionary = GDictionary::Make();
    for (const auto& [id, name] : elements)
        elementDictionary->Set(id, GDictValue::String(name));
    // Set even when the template has no elements: after a success the reader finds a nested
    // dictionary here, if need be an empty one, mapping element id to name.
    dictionary->Set(kPasteboardElements, GDictValue::Dictionary(elementDictionary));
    return dictionary;
}
