#pragma once

// Where the sample-template view gets the picker page and the templates'
// descriptions: the agent bridge's two template calls (CoreAgentController),
// or a test's stand-in. Main thread.

#include <memory>
#include <optional>
#include <string>

#include "CoreAgentController.h"
#include "GDictionary.h"

class IPasteboardTemplateSource
{
public:
    typedef CoreAgentController::TError TError;

    virtual ~IPasteboardTemplateSource() = default;
    // The picker page's path, or nullopt with the code in error.
    virtual std::optional<std::string> getPasteboardPickerFilePath(TError* error) = 0;
    // The description (CoreAgentController's template keys); empty on failure.
    virtual GDictionaryPtr getPasteboardTemplateForIdentifier(const std::string& identifier, TError* error) = 0;

    // The bridge's calls.
    static std::shared_ptr<IPasteboardTemplateSource> fromBridge(const std::shared_ptr<CoreAgentController>& bridge);
};
