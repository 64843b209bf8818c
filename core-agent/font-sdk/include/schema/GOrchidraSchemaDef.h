#pragma once

// GOrchidraSchemaDef: the one current layout of the font database, schema
// version 1011 (SQLite's user_version): every table definition of the
// current database and the six collations every connection registers.
// Immutable after construction; any thread may read it.

#include "GSqliteSchemaDef.h"

class GOrchidraSchemaDef : public GSqliteSchemaDef
{
public:
    GOrchidraSchemaDef();
    ~GOrchidraSchemaDef() override;

    TUInt32 GetSchemaVersion() const override;  // 1011
    static TUInt32 GetStaticSchemaVersion();    // 1011
};
