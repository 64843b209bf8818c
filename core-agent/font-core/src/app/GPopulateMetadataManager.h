#pragma once

// GPopulateMetadataManager: stores the built-in style, foundry and
// classification names (GMetadataConstants) in a standalone library's
// database, so they are offered as attribute values from the first start.
// Each list is one transaction: after a call it is wholly stored or, on any
// failure, unchanged. A repeated call adds nothing (the SQL operations update
// or skip names already stored).
//
// Runs at start-up on the calling thread's connection of the shared
// connection manager. Failures log under "PopulateMetadataManager".

#include "GOrchidraSql.h"
#include "GTypes.h"

class GPopulateMetadataManager
{
public:
    GPopulateMetadataManager() = delete;

    // The calling thread's connection, schema version checked, without
    // write-ahead logging.
    static TUInt32 GetDatabase(GOrchidraSql::TDatabasePtr& spDb);

    static TUInt32 InsertStyles();
    static TUInt32 InsertFoundries();
    static TUInt32 InsertClassifications();
};
