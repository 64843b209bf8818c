#pragma once

// GSmartListQuery: the scope of a smart list, three id sets (libraries, sets,
// smart sets), and its XML form, which "FontSmartList"."query_terms" stores:
//
//   <smart-list>
//   	<workgroups>
//   		<id>3</id>
//   	</workgroups>
//   	<sets-uuids>
//   		<id>SERVER-UUID</id>
//   	</sets-uuids>
//   </smart-list>
//
// (an empty scope is "<smart-list />"). The form is portable between
// databases: a container the server knows is written by its server UUID,
// any other by its local row id; reading maps UUIDs back to local rows and
// drops what this database does not hold (and local ids whose rows have a
// server UUID by now). Both conversions read the calling thread's
// connection, one statement per id; the reader and the writer call them
// through the virtual table.
//
// One thread at a time uses an object. Failures are logged under "Database".

#include <set>
#include <sstream>
#include <string>

#include "GLibXML.h"
#include "GTypes.h"

class GSmartListQuery
{
public:
    typedef std::set<TUInt32> TIdSet;

    GSmartListQuery();
    GSmartListQuery(const TIdSet& workgroupIDs, const TIdSet& setIDs, const TIdSet& smartSetIDs);
    virtual ~GSmartListQuery();

    // Reads a "smart-list" element: kInvalidParam for another root, a node
    // after the root, text that is not white space, or an element that is no
    // list (or, in a list, no "id"). The ids read before a failure stay.
    virtual TUInt32 SetFromXMLNode(GLibXMLNode node);
    // Parses the text (no network, no DTD, size cap) and reads its root.
    virtual TUInt32 SetFromXMLString(const std::string& xmlString);
    // The XML text, replacing xmlString. When an id cannot be converted the
    // text is the empty form and the conversion's code is returned, so the
    // caller stores nothing in its place.
    virtual TUInt32 WriteToXMLString(std::string& xmlString) const;
    // The ids without a server UUID, and the server UUIDs of the others
    // (both emptied first); the first failing conversion is returned.
    virtual TUInt32 SplitIdsIntoIdsAndServerIds(const TIdSet& source, const std::string& nodeName,
                                                TIdSet& ids, std::set<std::string>& serverIDs) const;
    // The local row of a server UUID in the list's table (0 when none).
    virtual TUInt32 ConvertServerIdToId(const std::string& idText, const std::string& nodeName,
                                        TUInt32& idValue) const;
    // The server UUID of a local row ("" when it has none or is gone).
    virtual TUInt32 ConvertIdToServerId(TUInt32 idValue, const std::string& nodeName,
                                        std::string& serverId) const;

    void SetQueryWorkgroups(const TIdSet& ids) { mWorkgroupIDs = ids; }
    void SetQuerySets(const TIdSet& ids) { mSetIDs = ids; }
    void SetQuerySmartSets(const TIdSet& ids) { mSmartSetIDs = ids; }
    const TIdSet& GetQueryWorkgroups() const { return mWorkgroupIDs; }
    const TIdSet& GetQuerySets() const { return mSetIDs; }
    const TIdSet& GetQuerySmartSets() const { return mSmartSetIDs; }

    static const std::string& GetSmartListElemName();            // "smart-list"
    static const std::string& GetWorkgroupsElemName();           // "workgroups"
    static const std::string& GetWorkgroupServerIdsElemName();   // "workgroups-uuids"
    static const std::string& GetSetsElemName();                 // "sets"
    static const std::string& GetSetServerIdsElemName();         // "sets-uuids"
    static const std::string& GetSmartSetsElemName();            // "smart-sets"
    static const std::string& GetSmartSetServerIdsElemName();    // "smart-sets-uuids"
    static const std::string& GetIdElemName();                   // "id"

private:
    TUInt32 ReadList(GLibXMLNode list, TIdSet& ids, bool bServerIds,
                     const std::string& listName);

    TIdSet mWorkgroupIDs;
    TIdSet mSetIDs;
    TIdSet mSmartSetIDs;
};
