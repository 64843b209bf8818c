#pragma once

// The messages of the font-server replication's progress events: keys that
// clients localise, so their spelling is part of the wire (five begin with
// "Get", two lack the "String" ending).

struct GReplicationProgressTexts
{
    static constexpr const char* kReplicatingAttributes = "GetProgressMsg_ReplicatingAttributesString";
    static constexpr const char* kReplicatingLibraries = "ProgressMsg_ReplicatingLibrariesServerDataString";
    static constexpr const char* kReplicatingFontServerData = "ProgressMsg_ReplicatingFontServerData";
    static constexpr const char* kReplicatingFoundryRelations = "GetProgressMsg_ReplicatingFoundryRelationsString";
    static constexpr const char* kReplicatingClassificationRelations =
        "GetProgressMsg_ReplicatingClassificationRelationsString";
    static constexpr const char* kReplicatingStyleRelations = "GetProgressMsg_ReplicatingStyleRelationsString";
    static constexpr const char* kReplicatingTagRelations = "GetProgressMsg_ReplicatingTagRelationsString";
    static constexpr const char* kReplicatingSmartSets = "ProgressMsg_ReplicatingSmartSets";
};
