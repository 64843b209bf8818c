#pragma once

// GResourceMap: the resources of a classic Mac resource fork.
//
// A resource fork holds a 16-byte header (offsets and lengths of the data
// and map regions), the data region (each resource's data preceded by its
// 4-byte length) and the map (a type list, one reference list per type and
// a name list). Every number is big-endian.
//
// The fork is untrusted input (font files from anywhere): every offset and
// length is checked against the fork's size before it is used, and a fork
// that does not hold a consistent map gives CoreErrorCodes::kError and an
// empty map, never a read outside the bytes. Work is bounded by the map's
// size. An empty fork gives CoreErrorCodes::kNotFound.
//
// A map is filled once (SetFromBytes or ReadFromFile) and then only read,
// so one map may serve several threads after it is filled. Resource data is
// copied out; nothing handed out points into the map.

#include <string>
#include <vector>

#include "GFileSystemSpec.h"
#include "GTypes.h"

class GResourceMap
{
public:
    // One resource as the map describes it.
    struct SResource
    {
        TUInt32 nType = 0;        // four-character code, first character highest
        TSInt16 nID = 0;
        TUInt8 nAttributes = 0;
        bool bHasName = false;
        std::string strName;      // the name's bytes as stored (Mac Roman)
        TUInt32 nDataOffset = 0;  // offset of the data itself within the fork
        TUInt32 nDataLength = 0;
    };

    GResourceMap() = default;

    // Reads the map of a resource fork held in memory. On failure the map is
    // left empty.
    TUInt32 SetFromBytes(const std::vector<TByte>& vFork);

    // Reads the resource fork of a file (its AppleDouble sidecar) and its
    // map. A file without a fork gives CoreErrorCodes::kNotFound.
    TUInt32 ReadFromFile(const GFileSystemSpec& fileSpec);

    // Number of distinct resource types.
    TUInt32 CountTypes() const;
    // nIndex counts from 1, in the order of the fork's type list;
    // CoreErrorCodes::kIndexOutOfRange past the end, outType unchanged.
    TUInt32 GetIndType(TUInt32 nIndex, TUInt32& outType) const;

    // Number of resources of a type (0 for a type the fork lacks).
    TUInt32 CountResources(TUInt32 nType) const;
    // The nIndex-th (from 1) resource of a type, in reference-list order;
    // CoreErrorCodes::kIndexOutOfRange when there is none.
    TUInt32 GetIndResource(TUInt32 nType, TUInt32 nIndex, SResource& outResource) const;
    // The resource of a type with an ID; CoreErrorCodes::kNotFound if none.
    TUInt32 GetResource(TUInt32 nType, TSInt16 nID, SResource& outResource) const;

    // Copies a resource's data out of the fork this map was read from.
    TUInt32 GetResourceData(const SResource& resource, std::vector<TByte>& vOutData) const;

    // "FOND" -> 0x464F4E44; a text of other than four bytes gives 0.
    static TUInt32 MakeType(const char* szFourChars);

private:
    struct STypeEntry
    {
        TUInt32 nType = 0;
        std::vector<SResource> vResources;
    };

    std::vector<TByte> mFork;
    std::vector<STypeEntry> mTypes;

    const STypeEntry* FindType(TUInt32 nType) const;
};
