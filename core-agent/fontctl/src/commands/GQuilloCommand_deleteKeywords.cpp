/*
 * Defines the deleteKeywords command through the shared delete macro, using keywordIds.
 */
#include "GQuilloAttributeCommands.h"

FM_QUILLO_DELETE_ATTRIBUTES_COMMAND(deleteKeywords, "keywordIds", "deleting keywords", kOrchidraID_Keyword,
    "Deletes keywords",
    DeleteKeywords)
