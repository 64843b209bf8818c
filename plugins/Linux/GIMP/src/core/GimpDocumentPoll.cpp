/*
 * Compares each new snapshot of GIMP's images with the one kept from before and reports the
 * differences as events, and turns pending work into flat text and back. Update and UpdateImage
 * share AddEvents, which replaces the kept state once it has compared it, so a change is reported
 * once, whichever of the two sees it first. The text form rests on two separator bytes, one
 * between items and one between an item's fields; nothing escapes them.
 */
#include "GimpDocumentPoll.h"

#include <cstdlib>

#include <set>

namespace
{
// Separators no family name or record text holds: these control bytes do
// not occur in font names or plist text.
constexpr char kItem = '\x1e';
constexpr char kField = '\x1f';

// The piece after the last separator is kept even when empty: a record whose text is empty ends in
// kField and must still split into four fields. Empty input gives no pieces, not one empty piece.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find(separator, at)) != std::string::npos; at = end + 1)
        parts.push_back(text.substr(at, end - at));
    parts.push_back(text.substr(at));
    return parts;
}

int32_t Number(const std::string& text)
{
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}
}  // namespace

void SGimpWork::Append(const SGimpWork& other)
{
    families.insert(families.end(), other.families.begin(), other.families.end());
    records.insert(records.end(), other.records.begin(), other.records.end());
}

std::string WorkText(const SGimpWork& work)
{
    std::string text;
    auto add = [&](const std::string& item)
    {
        if (!text.empty())
            text += kItem;
        text += item;
    };
    for (const std::string& family : work.families)
        add(std::string("F") + kField + family);
    for (const SGimpWork::SRecord& record : work.records)
        add(std::string("R") + kField + std::to_string(record.image) + kField + (record.keepClean ? "1" : "0") +
            kField + record.text);
    return text;
}

SGimpWork WorkFromText(const std::string& text)
{
    SGimpWork work;
    for (const std::string& item : Split(text, kItem))
    {
        const std::vector<std::string> fields = Split(item, kField);
        // Tag and field count must both fit; the first item that does not ends the loop, and the
        // entries before it are kept.
        if (fields.size() == 2 && fields[0] == "F")
            work.families.push_back(fields[1]);
        else if (fields.size() == 4 && fields[0] == "R")
            work.records.push_back({Number(fields[1]), fields[3], fields[2] == "1"});
        else
            break;
    }
    return work;
}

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
            // The path is copied into the event before erase destroys the entry.
            events.push_back({SGimpImageEvent::kClosed, known->first, known->second.path});
            known = mImages.erase(known);
        }
        else
        {
            ++known;
        }
    }
    for (const SGimpImageState& image : images)
        AddEvents(image, events);
    return events;
}

std::vector<SGimpImageEvent> GimpDocumentPoll::UpdateImage(const SGimpImageState& image)
{
    std::vector<SGimpImageEvent> events;
    AddEvents(image, events);
    return events;
}

void GimpDocumentPoll::AddEvents(const SGimpImageState& image, std::vector<SGimpImageEvent>& events)
{
    auto known = mImages.find(image.id);
    if (known == mImages.end())
    {
        // An image's first state is only a baseline: an export path it already has gives no export
        // event.
        events.push_back({SGimpImageEvent::kOpened, image.id, image.path});
    }
    else
    {
        const SGimpImageState& before = known->second;
        if (before.dirty && !image.dirty && !image.path.empty())
            events.push_back({SGimpImageEvent::kSaved, image.id, image.path});
        if (!image.exportedPath.empty() && image.exportedPath != before.exportedPath)
            events.push_back({SGimpImageEvent::kExported, image.id, image.exportedPath});
    }
    // Comes last because before refers to this same map entry; assigned earlier, the comparisons
    // would see no change.
    mImages[image.id] = image;
}
