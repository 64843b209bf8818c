#pragma once

// GSqliteQueryOperator: a node of a WHERE condition tree. Leaves are simple
// conditions on one column (GSqliteSimpleOperator); inner nodes join
// operands with AND or OR (GSqliteCompoundOperator). Nodes are held by
// shared pointers and may be shared between trees; a tree must be free of
// cycles. Writing a tree only reads it, so threads may write trees that
// share a finished node at the same time; building a node (Init, Add) needs
// it to itself.
//
// A tree is written in one of two forms. The literal form puts every value
// into the text, for texts that are placed inside other statement texts. The
// bound form writes a "?" for each value it can bind and appends the value to
// a list, in the order of the marks, so that one shape of condition is one
// statement text whatever the values: the connection keeps it prepared.

#include <string>

#include "GSqliteDatabase.h"
#include "GTypes.h"

class GSqliteQueryOperator
{
public:
    virtual ~GSqliteQueryOperator() {}

    // Assigns the node's condition text to strSql and returns 0; on failure
    // returns a code and leaves strSql as it was.
    virtual TUInt32 GetSqlString(std::string& strSql) = 0;
    // The bound form: assigns the text and appends the values its marks
    // stand for to vParams. On failure both are left as they were. A node
    // without values of its own to bind writes its literal form.
    virtual TUInt32 GetSqlString(std::string& strSql, GSqliteBindValues& /*vParams*/) { return GetSqlString(strSql); }
    virtual bool IsCompoundOperator() const = 0;
};
