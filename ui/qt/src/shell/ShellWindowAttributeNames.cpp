/*
 * Answers name look-ups through one weak link to the attributes controller. The hooks are plain
 * functions that read the link at each call, so those handed out before setSource find the
 * controller later.
 */
#include "ShellWindowAttributeNames.h"

#include "AttributeInfoController.h"

namespace
{
std::weak_ptr<AttributeInfoController> gAttributes;
}  // namespace

void ShellWindowAttributeNames::setSource(const std::weak_ptr<AttributeInfoController>& attributes)
{
    gAttributes = attributes;
}

std::string ShellWindowAttributeNames::classificationWithID(TUInt32 id)
{
    const auto attributes = gAttributes.lock();
    // Id 0 is answered here, so it never sets off a list's reload.
    return attributes && id != 0 ? attributes->classificationWithID(id).value_or("") : "";
}

std::string ShellWindowAttributeNames::foundryWithID(TUInt32 id)
{
    const auto attributes = gAttributes.lock();
    return attributes && id != 0 ? attributes->foundryWithID(id).value_or("") : "";
}

void ShellWindowAttributeNames::addTo(MainWindowFontPaneOwner::SHooks& hooks)
{
    // Hooks other than these two keep what the caller set.
    hooks.classificationWithID = &classificationWithID;
    hooks.foundryWithID = &foundryWithID;
}

MainWindowFontPaneOwner::SHooks ShellWindowAttributeNames::hooks()
{
    MainWindowFontPaneOwner::SHooks made;
    addTo(made);
    return made;
}
