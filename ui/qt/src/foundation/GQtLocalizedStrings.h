#pragma once

// GQtLocalizedStrings: the GUI's texts from Qt translations. The string
// table is the translation context and the key the source text, so a key
// without a translation comes back as itself. Install loads the program's
// English translation ("TressoryLumera_en.qm") from the folder given into
// the application; any thread may look up.

#include <string>

#include "GLocalizedStrings.h"

class QString;

class GQtLocalizedStrings : public ILocalizedStrings
{
public:
    static const char* const kTranslationName;  // "TressoryLumera_en"

    std::string Lookup(const std::string& table, const std::string& key) const override;

    // Loads the translation and installs the strings; false when the file
    // could not be loaded (keys then show as themselves).
    static bool Install(const QString& translationsFolder);
};
