#include "GQuilloAttributeCommands.h"

FM_QUILLO_DELETE_ATTRIBUTES_COMMAND(deleteCustomStyles, "styleIds", "deleting custom styles",
    "Deletes custom styles.",
    DeleteCustomStyles)
