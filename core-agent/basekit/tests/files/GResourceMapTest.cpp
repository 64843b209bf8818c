/*
 * Builds classic resource forks byte by byte and checks how GResourceMap reads them, from a file
 * or straight from memory. BuildFork turns a list of fixture resources into a well-formed fork,
 * and WriteForkFile stores one through GResFile. One test looks up types, resources, names and
 * data in a good fork. Others overwrite single fields, cut the fork short or swap in an oversized
 * type list, and expect an error. The offsets those tests patch follow from the layout BuildFork
 * writes, so a change to the builder or to the fixture resources must be carried into them.
 */
#include "GResourceMap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GResFile.h"

namespace {

// One resource to be placed in a fork. The type must have four characters, because the type list
// gives each entry exactly eight bytes, four of them for the type.
struct SFixtureResource
{
    const char* szType;
    TSInt16 nID;
    const char* szName; // nullptr: no name
    TUInt8 nAttributes;
    std::string data;
};

// Writes the low nBytes of value over bytes that already exist, highest first. With value 0x0102
// and two bytes, the shifts are 8 and 0, giving 01 02. The vector must already reach pos + nBytes.
void PutBE(std::vector<TByte>& v, size_t pos, TUInt32 value, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        v[pos + i] = static_cast<TByte>(value >> (8 * (nBytes - 1 - i)));
}

void AppendBE(std::vector<TByte>& v, TUInt32 value, int nBytes)
{
    // Grow first: PutBE only overwrites, so the room has to be there.
    v.resize(v.size() + nBytes);
    PutBE(v, v.size() - nBytes, value, nBytes);
}

// A classic resource fork laid out as the Resource Manager writes one:
// header, data region at 256, then the map with its type list, reference
// lists and name list. Resources of one type must be given together.
std::vector<TByte> BuildFork(const std::vector<SFixtureResource>& resources)
{
    std::vector<TByte> data;
    std::vector<TUInt32> dataOffsets;
    for (const auto& r : resources) {
        // The offset is taken before the length is appended, so it points at the four-byte length
        // in front of the resource's bytes and counts from the start of the data region.
        dataOffsets.push_back(static_cast<TUInt32>(data.size()));
        AppendBE(data, static_cast<TUInt32>(r.data.size()), 4);
        data.insert(data.end(), r.data.begin(), r.data.end());
    }

    std::vector<std::string> types;
    std::vector<std::vector<size_t>> byType;
    for (size_t i = 0; i < resources.size(); ++i) {
        // Only the last type is compared, so a type that came back after another one would start a
        // second group of the same name.
        if (types.empty() || types.back() != resources[i].szType) {
            types.push_back(resources[i].szType);
            byType.emplace_back();
        }
        byType.back().push_back(i);
    }

    std::vector<TByte> names;
    // The 28 bytes are the map's fixed header. The first 16 receive the copy of the fork header at
    // the end, 24 holds the offset of the type list and 26 that of the name list.
    std::vector<TByte> map(28, 0);
    const size_t nTypeList = map.size();
    PutBE(map, 24, static_cast<TUInt32>(nTypeList), 2);
    // Counts are stored less one, here and for the references of each type, so three types are
    // written as 2. The list must therefore have at least one resource.
    AppendBE(map, static_cast<TUInt32>(types.size() - 1), 2);
    // Reference lists are located from the start of the type list: two bytes of count, then eight
    // per type. For kFamilyFork that is 2 + 3 * 8 = 26 for FOND, 26 + 2 * 12 = 50 for sfnt and 62
    // for NFNT.
    size_t nRefOffset = 2 + types.size() * 8;
    for (size_t t = 0; t < types.size(); ++t) {
        for (char c : types[t])
            map.push_back(static_cast<TByte>(c));
        AppendBE(map, static_cast<TUInt32>(byType[t].size() - 1), 2);
        AppendBE(map, static_cast<TUInt32>(nRefOffset), 2);
        nRefOffset += byType[t].size() * 12;
    }
    for (size_t t = 0; t < types.size(); ++t) {
        for (size_t i : byType[t]) {
            const auto& r = resources[i];
            // The cast keeps the two's complement bits of a negative ID: -2 is stored as 0xFFFE.
            AppendBE(map, static_cast<TUInt16>(r.nID), 2);
            if (r.szName == nullptr) {
                // 0xFFFF in place of a name offset marks a resource without a name.
                AppendBE(map, 0xFFFF, 2);
            } else {
                AppendBE(map, static_cast<TUInt32>(names.size()), 2);
                const std::string name = r.szName;
                // A name is one length byte followed by its characters, and its offset counts from
                // the start of the name list.
                names.push_back(static_cast<TByte>(name.size()));
                names.insert(names.end(), name.begin(), name.end());
            }
            map.push_back(r.nAttributes);
            // Three bytes of offset share four with the attributes. A reference is 2 + 2 + 1 + 3 +
            // 4 = 12 bytes, the step used for nRefOffset above.
            AppendBE(map, dataOffsets[i], 3);
            AppendBE(map, 0, 4);
        }
    }
    // Must come before the names are appended, because the map's size at this moment is where the
    // name list starts.
    PutBE(map, 26, static_cast<TUInt32>(map.size()), 2);
    map.insert(map.end(), names.begin(), names.end());

    std::vector<TByte> fork(256, 0);
    const TUInt32 nMapOffset = static_cast<TUInt32>(256 + data.size());
    PutBE(fork, 0, 256, 4);
    PutBE(fork, 4, nMapOffset, 4);
    PutBE(fork, 8, static_cast<TUInt32>(data.size()), 4);
    PutBE(fork, 12, static_cast<TUInt32>(map.size()), 4);
    // Done once all four header fields are set and before the map is joined to the fork, so that
    // both copies agree.
    std::copy(fork.begin(), fork.begin() + 16, map.begin()); // the map's header copy
    fork.insert(fork.end(), data.begin(), data.end());
    fork.insert(fork.end(), map.begin(), map.end());
    return fork;
}

// Covers two resources of one type, names present and absent, a negative ID, attributes and empty
// data. Strings with NUL bytes are given a length, since they would otherwise end at the first
// NUL.
const std::vector<SFixtureResource> kFamilyFork = {
    {"FOND", 128, "Corvanta Sans", 0x20, std::string("\x00\x01\x02\x03", 4)},
    {"FOND", 129, nullptr, 0, "second family"},
    {"sfnt", 256, "Corvanta Sans Bold", 0, std::string("\x00\x01\x00\x00sfnt-bytes", 14)},
    {"NFNT", -2, nullptr, 0x10, ""},
};

GFileSystemSpec WriteForkFile(const std::string& folder, const std::vector<TByte>& fork)
{
    const GFileSystemSpec file(folder + "/Corvanta Sans");
    GResFile resFile;
    // The file does not exist yet. Opening its fork for writing creates it with no data of its
    // own.
    EXPECT_EQ(0u, resFile.Open(file, GFile::eWrite));
    EXPECT_EQ(0u, resFile.Write(fork));
    EXPECT_EQ(0u, resFile.Close());
    return file;
}

} // namespace

TEST(GResourceMapTest, ReadsTypesResourcesNamesAndDataFromForkInSidecar)
{
    const std::string folder = FmTestMakeTempFolder("resmap");
    const GFileSystemSpec file = WriteForkFile(folder, BuildFork(kFamilyFork));
    ASSERT_TRUE(GFileSystem::OSHasResourceFork(file));
    {
        GFileSystemSpec dataOnly = file;
        TUInt64 nDataSize = 1;
        ASSERT_EQ(0u, GFileSystem::OSGetFileSizeWithoutResourceFork(dataOnly, nDataSize));
        EXPECT_EQ(0u, nDataSize); // a classic font keeps everything in its fork
    }

    GResourceMap map;
    ASSERT_EQ(0u, map.ReadFromFile(file));
    ASSERT_EQ(3u, map.CountTypes());
    TUInt32 nType = 0;
    // Indices start at 1, so with three types 1 and 3 are valid while 0 and 4 are out of range.
    ASSERT_EQ(0u, map.GetIndType(1, nType));
    EXPECT_EQ(GResourceMap::MakeType("FOND"), nType);
    ASSERT_EQ(0u, map.GetIndType(3, nType));
    EXPECT_EQ(GResourceMap::MakeType("NFNT"), nType);
    EXPECT_EQ(CoreErrorCodes::kIndexOutOfRange, map.GetIndType(4, nType));
    EXPECT_EQ(CoreErrorCodes::kIndexOutOfRange, map.GetIndType(0, nType));

    EXPECT_EQ(2u, map.CountResources(GResourceMap::MakeType("FOND")));
    EXPECT_EQ(0u, map.CountResources(GResourceMap::MakeType("POST")));

    GResourceMap::SResource res;
    ASSERT_EQ(0u, map.GetIndResource(GResourceMap::MakeType("FOND"), 1, res));
    EXPECT_EQ(128, res.nID);
    EXPECT_TRUE(res.bHasName);
    EXPECT_EQ("Corvanta Sans", res.strName);
    EXPECT_EQ(0x20, res.nAttributes);
    std::vector<TByte> bytes;
    ASSERT_EQ(0u, map.GetResourceData(res, bytes));
    EXPECT_EQ((std::vector<TByte>{0, 1, 2, 3}), bytes);

    ASSERT_EQ(0u, map.GetIndResource(GResourceMap::MakeType("FOND"), 2, res));
    // The same struct held a named resource a moment ago, so the flag has to be reset by the call.
    EXPECT_FALSE(res.bHasName);
    EXPECT_EQ(CoreErrorCodes::kIndexOutOfRange,
              map.GetIndResource(GResourceMap::MakeType("FOND"), 3, res));

    ASSERT_EQ(0u, map.GetResource(GResourceMap::MakeType("sfnt"), 256, res));
    EXPECT_EQ("Corvanta Sans Bold", res.strName);
    ASSERT_EQ(0u, map.GetResourceData(res, bytes));
    EXPECT_EQ(std::string("\x00\x01\x00\x00sfnt-bytes", 14), std::string(bytes.begin(), bytes.end()));

    ASSERT_EQ(0u, map.GetResource(GResourceMap::MakeType("NFNT"), -2, res));
    ASSERT_EQ(0u, map.GetResourceData(res, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(CoreErrorCodes::kNotFound, map.GetResource(GResourceMap::MakeType("sfnt"), 257, res));
}

TEST(GResourceMapTest, FileWithoutForkOrWithoutFileIsReported)
{
    const std::string folder = FmTestMakeTempFolder("resmap");
    std::ofstream(folder + "/plain.otf") << "OTTO";
    GResourceMap map;
    // A file that exists but has no fork gives a different code from a file that is missing, and
    // neither leaves types in the map.
    EXPECT_EQ(CoreErrorCodes::kNotFound, map.ReadFromFile(GFileSystemSpec(folder + "/plain.otf")));
    EXPECT_EQ(GFileSystem::kFileNotFound, map.ReadFromFile(GFileSystemSpec(folder + "/missing")));
    EXPECT_EQ(0u, map.CountTypes());
}

TEST(GResourceMapTest, RefusesDamagedForksWithoutReadingOutside)
{
    const std::vector<TByte> good = BuildFork(kFamilyFork);
    // Each resource takes four bytes of length plus its data: (4 + 4) + (4 + 13) + (4 + 14) + (4 +
    // 0) = 47, so the map starts at 303.
    const size_t nMap = 256 + 4 + 4 + 4 + 13 + 4 + 14 + 4; // data region size added to 256
    struct SCase
    {
        const char* szName;
        size_t nPos;
        TUInt32 nValue;
        int nBytes;
    };
    // Positions 4, 8 and 12 are the fork header's map offset, data length and map length. In the
    // map, 24 locates the type list, 28 counts the types and 30 starts the first type entry, with
    // its count at +4 and its list offset at +6. After three entries of eight bytes the first
    // reference begins at 54, with the name offset at +2 and the data offset at +5.
    const SCase cases[] = {
        {"data region past the end", 8, 0x00FFFFFF, 4},
        {"map past the end", 4, 0x7FFFFFF0, 4},
        {"map too short for its header", 12, 20, 4},
        {"type list outside the map", nMap + 24, 0xFFF0, 2},
        {"more types than the map holds", nMap + 28, 0x0FFF, 2},
        {"reference list outside the map", nMap + 28 + 2 + 6, 0xFF00, 2},
        {"resource count beyond the list", nMap + 28 + 2 + 4, 0x7FFF, 2},
        {"resource data beyond the data region", nMap + 28 + 2 + 3 * 8 + 5, 0xFFFFF0, 3},
        {"name outside the map", nMap + 28 + 2 + 3 * 8 + 2, 0x7FF0, 2},
    };
    // The untouched fork is accepted, so each refusal below comes from the one field that was
    // changed.
    ASSERT_EQ(0u, GResourceMap().SetFromBytes(good));
    for (const SCase& c : cases) {
        std::vector<TByte> bad = good;
        PutBE(bad, c.nPos, c.nValue, c.nBytes);
        GResourceMap map;
        EXPECT_EQ(CoreErrorCodes::kError, map.SetFromBytes(bad)) << c.szName;
        EXPECT_EQ(0u, map.CountTypes()) << c.szName;
    }

    // Every truncation of a good fork is refused or read within its bytes.
    for (size_t n = 1; n < good.size(); ++n) {
        GResourceMap map;
        // The map is the last part of the fork and reaches its final byte, so a cut of even one
        // byte leaves less than the header promises.
        EXPECT_NE(0u, map.SetFromBytes(std::vector<TByte>(good.begin(), good.begin() + n))) << n;
    }
}

TEST(GResourceMapTest, RefusesTypesSharingOneReferenceListBeyondTheMapSize)
{
    // 200 types that all claim the same list of 65536 references would make
    // 13 million entries out of a few kilobytes.
    std::vector<TByte> fork = BuildFork({{"sfnt", 1, nullptr, 0, "x"}});
    // The data region is a four-byte length and the single byte "x".
    const size_t nMap = 256 + 5;
    std::vector<TByte> map(fork.begin() + nMap, fork.end());
    std::vector<TByte> typeList;
    AppendBE(typeList, 199, 2);
    for (int t = 0; t < 200; ++t) {
        // Adding t, at most 199, changes only the last byte, so the 200 types are all different.
        AppendBE(typeList, 0x41414100 + t, 4);
        // The count is stored less one, so 0xFFFF claims 65536 references.
        AppendBE(typeList, 0xFFFF, 2);
        AppendBE(typeList, 2 + 200 * 8, 2);
    }
    // Real room for 300 references. The shared list starts inside the map, so the claimed counts
    // and not the offset are what is wrong.
    std::vector<TByte> refs(12 * 300, 0);
    std::vector<TByte> newMap(map.begin(), map.begin() + 28);
    newMap.insert(newMap.end(), typeList.begin(), typeList.end());
    newMap.insert(newMap.end(), refs.begin(), refs.end());
    // The name list moves to the new end, 28 + 1602 + 3600 = 5230, which fits the two-byte field.
    // The map length in the fork header has to follow below, or the fork would be refused for its
    // length.
    PutBE(newMap, 26, static_cast<TUInt32>(newMap.size()), 2);
    fork.resize(nMap);
    fork.insert(fork.end(), newMap.begin(), newMap.end());
    PutBE(fork, 12, static_cast<TUInt32>(newMap.size()), 4);

    GResourceMap resMap;
    EXPECT_EQ(CoreErrorCodes::kError, resMap.SetFromBytes(fork));
}

TEST(GResourceMapTest, MakesFourCharacterTypes)
{
    // The first character becomes the highest byte: F, O, N and D are 46, 4F, 4E and 44.
    EXPECT_EQ(0x464F4E44u, GResourceMap::MakeType("FOND"));
    // Three characters or a null pointer give 0 and not a partly filled type.
    EXPECT_EQ(0u, GResourceMap::MakeType("FON"));
    EXPECT_EQ(0u, GResourceMap::MakeType(nullptr));
}
