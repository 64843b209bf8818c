#pragma once

// The kinds of font attribute whose relations to faces can be asked for
// (GOrchidraSql::GetFontAttributeRelationships); the values cross processes.

enum EAttributeType
{
    kAttributeType_Keyword = 0,
    kAttributeType_Style = 1,
    kAttributeType_Foundry = 2,
    kAttributeType_Classification = 3,
    kAttributeType_License = 4
};

// The state of one attribute over a list of faces, as the relationship
// query reports it.
enum EAttributeRelationshipState
{
    kAttributeRelationship_None = 0,
    kAttributeRelationship_All = 1,
    kAttributeRelationship_Mixed = 2
};
