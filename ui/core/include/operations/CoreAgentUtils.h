#pragma once

// CoreAgentUtils: the texts of progress keys and the conversion of the
// agent's task records into dictionaries (GDictionary), with the keys every
// reader in the GUI uses.
//
// The progress-key table is immutable data: the 151 keys whose texts come
// from the "ProgressStrings" table, each its own localisation key (every
// progress title and message key the agent and the SDK send). A key outside
// it passes through as it is. After prepareToBeDeallocated every lookup
// answers the empty text. Any thread may call; nothing takes a lock.
//
// Conversion: a key is present only when its part of the record reads; text
// that is not UTF-8 leaves its key out, and a bad text item of a value of
// several items is skipped.

#include <string>

#include "GDictionary.h"

class GErrorInfo;
class GKVTree;
class GProgressInfo;

class CoreAgentUtils
{
public:
    // Progress dictionary keys.
    static const char* const kProgressInitialKey;        // "progressInitialKey"
    static const char* const kProgressValueKey;          // "progressValueKey"
    static const char* const kProgressMaximumKey;        // "progressMaximumKey"
    static const char* const kProgressIndeterminateKey;  // "progressIndeterminateKey"
    static const char* const kProgressTitleKey;          // "progressTitleKey"
    static const char* const kProgressMessageKey;        // "progressMessageKey"
    static const char* const kProgressData;              // "progressData"
    // Error dictionary keys.
    static const char* const kErrorCodeStrKey;               // "errorCodeStrKey"
    static const char* const kErrorCodeTModuleErrorCodeKey;  // "errorCodeTModuleErrorCodeKey"
    static const char* const kErrorCodeDescriptionStrKey;    // "errorCodeDescriptionStrKey"
    static const char* const kErrorCodeDataDictKey;          // "errorCodeDataDictKey"

    static const char* const kProgressStringsTable;  // "ProgressStrings"
    static constexpr size_t kProgressKeyCount = 151;

    // The text of a progress key; see above. Not UTF-8: the empty text.
    static std::string localizedStringFromCAProgressKey(const std::string& key);
    // The key as text (the empty text after release or for non-UTF-8).
    static std::string cocoaKeyStrFromCoreAgentKeyStr(const std::string& key);
    static bool isProgressKey(const std::string& key);

    // "first.second" and "first.second.third".
    static std::string buildKeyPath(const std::string& first, const std::string& second);
    static std::string buildKeyPath(const std::string& first, const std::string& second, const std::string& third);

    // Shutdown: every later text lookup answers the empty text.
    static void prepareToBeDeallocated();
    static bool isReleased();

    static GDictionaryPtr dictionaryWithGKVTree(const GKVTree& tree);
    static GDictionaryPtr dictionaryWithGProgressInfo(const GProgressInfo& progress);
    static GDictionaryPtr dictionaryWithGErrorInfo(const GErrorInfo& error);

private:
    static bool LocalizeProgressKey(const std::string& key, std::string& text);
};
