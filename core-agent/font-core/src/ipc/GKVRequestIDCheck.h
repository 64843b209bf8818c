#pragma once

// GKVRequestIDCheck: the one check of the ids a request names, run by the
// message task before its handler, so that no handler changes anything for
// an id that names nothing and every client gets the same answer.
//
// The agent's table of actions says, per action, which data key holds which
// kind of id and whether it holds one id or a list (GetAgentRequestIDFields);
// the factory keeps those fields beside the handler. A key the request does
// not hold is left to the handler's reader. A field that takes one id
// refuses a list and anything but an unsigned 32-bit number, a list field
// refuses items that are no ids (signed, 64-bit, text) with the value's type
// error; an empty list is no fault (it carries no element type on the wire).
// Then every id must name a row of its kind: CoreErrorCodes::kNotFound with
// the sentence of the first field that names nothing ("no library with id
// 9"). Stateless; any task thread, with a connection of its own.

#include <string>
#include <vector>

#include "GKVMessage.h"
#include "GOrchidraIDCheck.h"
#include "GTypes.h"

// What a field holds.
enum ERequestIDShape
{
    kRequestID_One,        // one id of a row
    kRequestID_OneOrZero,  // one id of a row, or 0 for every library (or none)
    kRequestID_List,       // ids of rows, any number
    // Ids of faces the handler answers one by one (an error item for each
    // face that is not there beside the faces it changed): only their type
    // is checked here.
    kRequestID_ListEachReported
};

struct SRequestIDField
{
    std::string key;
    EOrchidraIDKind kind;
    ERequestIDShape shape;
    // When not empty, the container type (EContainerType) under this key
    // names the kind, a set's or a library's; another type leaves the ids
    // to the handler, which refuses it.
    std::string containerTypeKey = std::string();
};

class GKVRequestIDCheck
{
public:
    GKVRequestIDCheck() = delete;

    // 0 when every field is as its row says; else the type error or
    // kNotFound with sentence set, or the code of a failed database read.
    static TUInt32 CheckRequest(const GKVMessage& request, const std::vector<SRequestIDField>& fields,
                                std::string& sentence);
};
