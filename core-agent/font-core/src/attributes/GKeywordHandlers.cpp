/*
 * Binds the keyword actions to the shared request patterns, which read the message, call the named
 * operation and send the reply. Keywords themselves are changed through the attribute manager,
 * their links to fonts through the font manager.
 */
#include "GAttributeHandlerPatterns.h"
#include "GAttributeHandlers.h"

using namespace GAttributeHandlerPatterns;
typedef GOrchidraAttributeManager A;
typedef GOrchidraFontManager F;

TUInt32 GKVMessageHandler_addKeyword::HandleMessage(const GKVMessage& msg)
{
    return HandleAdd(*this, msg, &A::AddKeyword);
}

TUInt32 GKVMessageHandler_editKeyword::HandleMessage(const GKVMessage& msg)
{
    return HandleEdit(*this, msg, &A::EditKeyword);
}

TUInt32 GKVMessageHandler_deleteKeywords::HandleMessage(const GKVMessage& msg)
{
    return HandleDelete(*this, msg, &A::DeleteKeywords);
}

TUInt32 GKVMessageHandler_addKeywordsToFont::HandleMessage(const GKVMessage& msg)
{
    // Adding and removing read the same two lists, so the operation named is the sole difference
    // between them.
    return HandleRelate(*this, msg, &F::AddKeywordsToFonts);
}

TUInt32 GKVMessageHandler_removeKeywordsFromFont::HandleMessage(const GKVMessage& msg)
{
    return HandleRelate(*this, msg, &F::RemoveKeywordsFromFonts);
}
