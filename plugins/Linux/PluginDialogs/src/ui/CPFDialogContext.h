#pragma once

// What a request brings every dialog of the program: the "Localizable" table
// of the library's resource folder and the placeholder values, with the text
// layer's one lookup and one filling routine on them.

#include <QString>

#include "CPFLocalizable.h"
#include "CPFPlaceholders.h"
#include "CPFPropertyListFile.h"
#include "CoreFoundationLite.h"

namespace CPF
{
class CPFDialogContext
{
public:
    CPFDialogContext() = default;
    // From a request's "ResourcesFolder" and "Placeholders"; missing ones
    // leave the table empty and the placeholders as without a host.
    explicit CPFDialogContext(CFDictionaryRef request);

    // The table's text for a string, the string itself when it has none.
    QString Translate(const QString& text) const;
    QString Filled(const QString& text) const;
    // The table's text for a key, filled: what the library's own lookups give.
    QString Localized(const QString& key) const { return Filled(Translate(key)); }

    const SPlaceholderSource& Placeholders() const { return mSource; }

private:
    CPFLocalizable mTexts;
    SPlaceholderSource mSource;
};

// Conversions between cf-lite and Qt values.
QString QStringOf(CFTypeRef value);
// A string's text, or a number's in decimal; empty for anything else.
QString TextOf(CFTypeRef value);
}  // namespace CPF
