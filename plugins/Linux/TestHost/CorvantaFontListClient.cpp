// CorvantaFontListClient: a host adapter's use of the document font-usage
// lists that libPluginKernel.so exports to C++. Built against the library's
// headers and linked to the library alone, it runs one operation on JSON
// font lists given as arguments and prints its code and the list:
//   merge-lists <destination> <source>   DocumentUtilities::MergeFontArrays
//   merge-font <destination> <font>      DocumentUtilities::MergeFontIntoArray
//   find <destination> <font>            FindFontInArray
//   remove <destination> <index>         DocumentUtilities::RemoveFontFromArray
// Output: "lists: <operation> = 0x<code> ... list=<destination as JSON>".

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "DocumentUtilities.h"
#include "SimpleJSON.h"

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::printf("lists: usage: %s operation destination argument\n", argv[0]);
        return 2;
    }
    const std::string operation = argv[1];
    std::unique_ptr<JSONValue> destination(JSONValue::Parse(argv[2]));
    if (destination == nullptr || !destination->IsArray())
    {
        std::printf("lists: the destination is no JSON array\n");
        return 2;
    }
    DocumentUtilities& lists = DocumentUtilities::GetSharedInstance();
    JSONArray& list = destination->MutableArray();
    uint32_t result = 0;
    std::string detail;
    if (operation == "remove")
        result = lists.RemoveFontFromArray(list, std::strtoull(argv[3], nullptr, 10));
    else
    {
        std::unique_ptr<JSONValue> argument(JSONValue::Parse(argv[3]));
        if (argument == nullptr)
        {
            std::printf("lists: the argument is no JSON\n");
            return 2;
        }
        if (operation == "merge-lists" && argument->IsArray())
            result = lists.MergeFontArrays(argument->AsArray(), list);
        else if (operation == "merge-font" && argument->IsObject())
        {
            bool changed = false;
            result = lists.MergeFontIntoArray(argument->AsObject(), list, changed);
            detail = std::string(" changed=") + (changed ? "1" : "0");
        }
        else if (operation == "find" && argument->IsObject())
        {
            uint64_t index = 0;
            result = FindFontInArray(argument->AsObject(), list, index);
            detail = " index=" + std::to_string(index);
        }
        else
        {
            std::printf("lists: unknown operation %s\n", operation.c_str());
            return 2;
        }
    }
    std::printf("lists: %s = 0x%08" PRIx32 "%s list=%s\n", operation.c_str(), result, detail.c_str(),
                destination->Stringify().c_str());
    return 0;
}
