#pragma once

// The helper's analysis as the tests ask for it: with the corruption check,
// in a work folder when one is given; and the text of a reply key.

#include <string>

#include "GKVTree.h"
#include "GShapeforgeAnalyzer.h"
#include "GShapeforgeKeys.h"

inline TUInt32 SfAnalyse(const std::string& path, const std::string& work, GKVTree& reply)
{
    GKVTree request;
    request.SetValueForKey(GValue(path), GShapeforgeKeys::GetFontFileToAdd());
    request.SetValueForKey(GValue(true), GShapeforgeKeys::GetCorruptionCheck());
    if (!work.empty())
        request.SetValueForKey(GValue(work), GShapeforgeKeys::GetWorkDirectory());
    return GShapeforgeAnalyzer::Analyze(request, reply);
}

// The key's text; empty when absent.
inline std::string SfText(const GKVTree& tree, const std::string& key)
{
    std::string text;
    if (const GValue* v = tree.GetValuePtrForKey(key))
        (void)v->GetUTF8StringValue(text, 0);
    return text;
}
