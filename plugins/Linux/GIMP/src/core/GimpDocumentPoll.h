#pragma once

// GIMP tells plug-ins nothing about images being opened, saved, exported or
// closed, so the resident extension asks: every poll hands the state of all
// open images to Update, which compares it with the previous poll and names
// what happened in between. An image id not seen before was opened (or made);
// one no longer listed was closed; one that was dirty and is clean again with
// a file was saved (to that file, which a Save As changes); one whose
// exported file changed was exported.
//
// One object per extension, used on its main loop only.
//
// SGimpWork is what GIMP is to do after the extension has followed its
// images; a loader's process gets it as text, from the extension's answer
// to its call.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SGimpImageState
{
    int32_t id = 0;
    // The image's file, or else the file it was imported from; empty for a
    // new image.
    std::string path;
    bool dirty = false;
    // The file it was last exported to; empty when never.
    std::string exportedPath;
    // The Pango descriptions of its text layers' fonts, when read (for new,
    // changed and saved images).
    bool hasFonts = false;
    std::vector<std::string> fontDescriptions;
};

// What the extension leaves to a process that may call GIMP: families GIMP
// is to list (refreshing its font list, waiting a while), and the record
// parasites to attach (an empty text: to detach).
struct SGimpWork
{
    struct SRecord
    {
        int32_t image = 0;
        std::string text;
        // The image's clean state is kept; else the image is left changed.
        bool keepClean = true;
        bool operator==(const SRecord& other) const = default;
    };
    std::vector<std::string> families;
    std::vector<SRecord> records;

    void Append(const SGimpWork& other);
    bool operator==(const SGimpWork& other) const = default;
};

// The text form; a text that does not parse gives what was read of it.
std::string WorkText(const SGimpWork& work);
SGimpWork WorkFromText(const std::string& text);

struct SGimpImageEvent
{
    enum EKind
    {
        kOpened,
        kSaved,
        kExported,
        kClosed
    };
    EKind kind;
    int32_t id;
    // The image's path (opened, saved, closed) or the exported file.
    std::string path;

    bool operator==(const SGimpImageEvent& other) const
    {
        return kind == other.kind && id == other.id && path == other.path;
    }
};

class GimpDocumentPoll
{
public:
    // The events since the last call, closes first, then per image in the
    // order given: opened, saved, exported.
    std::vector<SGimpImageEvent> Update(const std::vector<SGimpImageState>& images);
    // The events of one image read since, outside a poll (opened, saved,
    // exported); the other images stay as they were.
    std::vector<SGimpImageEvent> UpdateImage(const SGimpImageState& image);
    std::size_t CountImages() const { return mImages.size(); }
    // The images as last given, by id.
    const std::map<int32_t, SGimpImageState>& Images() const { return mImages; }

private:
    void AddEvents(const SGimpImageState& image, std::vector<SGimpImageEvent>& events);

    std::map<int32_t, SGimpImageState> mImages;
};
