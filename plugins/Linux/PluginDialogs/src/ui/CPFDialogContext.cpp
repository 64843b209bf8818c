/*
 * Carries a request's texts and placeholder values to the dialogs and converts CF values to Qt
 * strings. The constructor reads the request once into mTexts and mSource; Translate and Filled
 * work from these members and do not go back to the request.
 */
#include "CPFDialogContext.h"

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"

namespace CPF
{
CPFDialogContext::CPFDialogContext(CFDictionaryRef request)
{
    const std::string resources = StdString(ValueForKey(request, kRequestResourcesFolderKey));
    // With an empty folder name Load would look under the root of the file system, for example in
    // "/en.lproj".
    if (!resources.empty())
        mTexts.Load(resources);
    mSource.resourcesFolder = resources;
    CFTypeRef placeholders = ValueForKey(request, kRequestPlaceholdersKey);
    if (placeholders != nullptr && CFGetTypeID(placeholders) == CFDictionaryGetTypeID())
    {
        CFDictionaryRef values = static_cast<CFDictionaryRef>(placeholders);
        CFTypeRef hostApp = ValueForKey(values, kPlaceholderHostAppKey);
        // The key's presence alone sets the flag; without it "[host app]" is filled with
        // "HostApp".
        mSource.hasHostApp = hostApp != nullptr;
        mSource.hostApp = StdString(hostApp);
        mSource.hostDisplayName = StdString(ValueForKey(values, kPlaceholderHostAppNameKey));
        mSource.fontManager = StdString(ValueForKey(values, kPlaceholderFontManagerKey));
        mSource.family = StdString(ValueForKey(values, kPlaceholderFamilyKey));
    }
}

QString CPFDialogContext::Translate(const QString& text) const
{
    return QString::fromStdString(mTexts.Lookup(text.toStdString()));
}

QString CPFDialogContext::Filled(const QString& text) const
{
    std::string filled = text.toStdString();
    (void)FillInPlaceholders(mSource, &filled, nullptr, nullptr);
    return QString::fromStdString(filled);
}

QString QStringOf(CFTypeRef value)
{
    return QString::fromStdString(StdString(value));
}

QString TextOf(CFTypeRef value)
{
    // A number such as 42 becomes "42" here; QStringOf alone would give an empty string for it.
    if (value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID())
    {
        SInt64 number = 0;
        (void)CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number);
        return QString::number(number);
    }
    return QStringOf(value);
}
}  // namespace CPF
