/*
 * Turns successive listings of the open images into events by comparing each listing with the
 * states remembered in mImages. Images gone from the listing are reported closed and forgotten
 * first; the rest are then reported as opened, saved or exported.
 */
#include "GimpDocumentPoll.h"

#include <set>

std::vector<SGimpImageEvent> GimpDocumentPoll::Update(const std::vector<SGimpImageState>& images)
{
    std::vector<SGimpImageEvent> events;
    std::set<int32_t> listed;
    for (const SGimpImageState& image : images)
        listed.insert(image.id);
    for (auto known = mImages.begin(); known != mImages.end();)
    {
        if (listed.count(known->first) == 0)
        {
            events.push_back({SGimpImageEvent::kClosed, known->first, known->second.path});
            known = mImages.erase(known);
        }
        else
        {
            ++known;
        }
    }
    for (const SGimpImageState& image : images)
    {
        auto known = mImages.find(image.id);
        if (known == mImages.end())
        {
            events.push_back({SGimpImageEvent::kOpened, image.id, image.path});
        }
        else
        {
            const SGimpImageState& before = known->second;
            // A save shows as dirty turning clean on an image that has a path.
            if (before.dirty && !image.dirty && !image.path.empty())
                events.push_back({SGimpImageEvent::kSaved, image.id, image.path});
            if (!image.exportedPath.empty() && image.exportedPath != before.exportedPath)
                events.push_back({SGimpImageEvent::kExported, image.id, image.exportedPath});
        }
        // Must follow the comparisons, since before refers to this same entry.
        mImages[image.id] = image;
    }
    return events;
}
