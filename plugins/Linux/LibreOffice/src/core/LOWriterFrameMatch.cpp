#include "LOWriterFrameMatch.h"

#include <map>
#include <set>

namespace
{
bool IsWritersGraphic(const LOPackageFrame& frame)
{
    return frame.graphic && !frame.inGroup;
}

// Each frame at its place among the objects, or false when a name shows the places do not agree.
bool MatchByPlace(const std::vector<LOPackageFrame>& frames, const std::vector<std::string>& objectNames,
                  std::vector<int>& matched)
{
    size_t graphics = 0;
    for (const LOPackageFrame& frame : frames)
        graphics += IsWritersGraphic(frame) ? 1 : 0;
    if (graphics != objectNames.size())
        return false;
    // The names frames hold in the document so far: a frame keeps its own
    // only when it is not among them.
    std::set<std::string> held;
    size_t next = 0;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const LOPackageFrame& frame = frames[i];
        if (frame.inGroup)
            continue;
        const bool keepsItsName = !frame.name.empty() && held.count(frame.name) == 0;
        if (!frame.graphic)
        {
            // A text box or an object renamed holds a name made up, unknown
            // here: a later frame of that name would fail the check below.
            if (keepsItsName)
                held.insert(frame.name);
            continue;
        }
        const std::string& object = objectNames[next];
        if (keepsItsName && object != frame.name)
            return false;
        held.insert(object);
        matched[i] = static_cast<int>(next++);
    }
    return true;
}

// Each graphic frame by its name, when no name was made up at the import.
bool MatchByName(const std::vector<LOPackageFrame>& frames, const std::vector<std::string>& objectNames,
                 std::vector<int>& matched)
{
    std::set<std::string> names;
    std::set<std::string> graphicNames;
    for (const LOPackageFrame& frame : frames)
    {
        if (frame.inGroup)
            continue;
        if (frame.name.empty() || !names.insert(frame.name).second)
            return false;
        if (frame.graphic)
            graphicNames.insert(frame.name);
    }
    std::map<std::string, int> objects;
    for (size_t i = 0; i < objectNames.size(); ++i)
        if (graphicNames.count(objectNames[i]) == 0 || !objects.emplace(objectNames[i], static_cast<int>(i)).second)
            return false;
    for (size_t i = 0; i < frames.size(); ++i)
        if (IsWritersGraphic(frames[i]))
            if (const auto found = objects.find(frames[i].name); found != objects.end())
                matched[i] = found->second;
    return true;
}
}  // namespace

std::vector<int> LOWriterFrameMatch::Match(const std::vector<LOPackageFrame>& frames,
                                           const std::vector<std::string>& objectNames)
{
    std::vector<int> matched(frames.size(), -1);
    if (MatchByPlace(frames, objectNames, matched))
        return matched;
    matched.assign(frames.size(), -1);
    if (MatchByName(frames, objectNames, matched))
        return matched;
    return std::vector<int>(frames.size(), -1);
}
