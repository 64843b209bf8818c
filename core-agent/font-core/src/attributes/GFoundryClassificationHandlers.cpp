/*
 * Binds the foundry and classification actions to the shared request patterns. Each handler passes
 * itself, the message and one manager operation; the pattern does the reading, the call, the
 * logging and the reply. Nothing is kept between requests.
 */
#include "GAttributeHandlerPatterns.h"
#include "GAttributeHandlers.h"
#include "GOrchidraDataFacadeConstants.h"

using namespace GAttributeHandlerPatterns;
typedef GOrchidraAttributeManager A;
typedef GOrchidraFontManager F;
typedef GOrchidraDataFacadeConstants K;

TUInt32 GKVMessageHandler_addCustomFoundry::HandleMessage(const GKVMessage& msg)
{
    // The pattern's parameter type fixes the manager and the signature, but the foundry and
    // classification operations share both, so naming the wrong one would still compile.
    return HandleAdd(*this, msg, &A::AddCustomFoundry);
}

TUInt32 GKVMessageHandler_EditCustomFoundry::HandleMessage(const GKVMessage& msg)
{
    return HandleEdit(*this, msg, &A::EditCustomFoundry);
}

TUInt32 GKVMessageHandler_deleteCustomFoundries::HandleMessage(const GKVMessage& msg)
{
    return HandleDelete(*this, msg, &A::DeleteCustomFoundries);
}

TUInt32 GKVMessageHandler_assignFoundryToFont::HandleMessage(const GKVMessage& msg)
{
    // The key must belong to the same attribute as the operation: with the classification key
    // here, a classification's id would be used as a foundry's.
    return HandleAssign(*this, msg, K::GetOptionsKeyString_foundryID(), &F::AssignFoundryToFonts);
}

TUInt32 GKVMessageHandler_revertToScannedFoundry::HandleMessage(const GKVMessage& msg)
{
    return HandleRevert(*this, msg, &F::RevertToScannedFoundry);
}

TUInt32 GKVMessageHandler_addCustomClassification::HandleMessage(const GKVMessage& msg)
{
    return HandleAdd(*this, msg, &A::AddCustomClassification);
}

TUInt32 GKVMessageHandler_EditCustomClassification::HandleMessage(const GKVMessage& msg)
{
    return HandleEdit(*this, msg, &A::EditCustomClassification);
}

TUInt32 GKVMessageHandler_deleteCustomClassifications::HandleMessage(const GKVMessage& msg)
{
    return HandleDelete(*this, msg, &A::DeleteCustomClassifications);
}

TUInt32 GKVMessageHandler_assignClassificationToFont::HandleMessage(const GKVMessage& msg)
{
    return HandleAssign(*this, msg, K::GetOptionsKeyString_classificationID(), &F::AssignClassificationToFonts);
}

TUInt32 GKVMessageHandler_revertToScannedClassification::HandleMessage(const GKVMessage& msg)
{
    return HandleRevert(*this, msg, &F::RevertToScannedClassification);
}
