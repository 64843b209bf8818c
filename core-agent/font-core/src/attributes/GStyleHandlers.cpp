#include "GAttributeHandlerPatterns.h"
#include "GAttributeHandlers.h"

using namespace GAttributeHandlerPatterns;
typedef GOrchidraAttributeManager A;
typedef GOrchidraFontManager F;

TUInt32 GKVMessageHandler_addCustomStyle::HandleMessage(const GKVMessage& msg)
{
    return HandleAdd(*this, msg, &A::AddCustomStyle);
}

TUInt32 GKVMessageHandler_editCustomStyle::HandleMessage(const GKVMessage& msg)
{
    return HandleEdit(*this, msg, &A::EditCustomStyle);
}

TUInt32 GKVMessageHandler_deleteCustomStyles::HandleMessage(const GKVMessage& msg)
{
    return HandleDelete(*this, msg, &A::DeleteCustomStyles);
}

TUInt32 GKVMessageHandler_addStylesToFont::HandleMessage(const GKVMessage& msg)
{
    return HandleRelate(*this, msg, &F::AddStylesToFonts);
}

TUInt32 GKVMessageHandler_removeStylesFromFont::HandleMessage(const GKVMessage& msg)
{
    return HandleRelate(*this, msg, &F::RemoveStylesFromFonts);
}

TUInt32 GKVMessageHandler_revertToScannedStyles::HandleMessage(const GKVMessage& msg)
{
    return HandleRevert(*this, msg, &F::RevertToScannedStyles);
}
