#pragma once

// GSqliteQueryOperator: a node of a WHERE condition tree. Leaves are simple
// conditions on one column (GSqliteSimpleOperator); inner nodes join
// operands with AND or OR (GSqliteCompoundOperator). Nodes are held by
// shared pointers and may be shared between trees; a tree must be free of
// cycles. Writing a tree only reads it, so threads may write trees that
// share a finished node at the same time; building a node (Init, Add) needs
// it to itself.

#include <string>

#include "GTypes.h"

class GSqliteQueryOperator
{
public:
    virtual ~GSqliteQueryOperator() {}

    // Assigns the node's condition text to strSql and returns 0; on failure
    // returns a code and leaves strSql as it was.
    virtual TUInt32 GetSqlString(std::string& strSql) = 0;
    virtual bool IsCompoundOperator() const = 0;
};
