#pragma once

// RemoveFontsFromSetsOperation: the operation of the font-removal tasks; it
// only gives them a class of their own.

#include "Operation.h"

class RemoveFontsFromSetsOperation : public Operation
{
public:
    EOperationKind operationKind() const override { return kOperation_RemoveFontsFromSets; }
};
