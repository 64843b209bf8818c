/*
 * Writes the generated fontconfig fragment, reads such files back and deletes copies left in other
 * folders. Everything rests on a round trip: IsOurs lists the folders in a text, composes the text
 * anew from them and compares the bytes. RemoveFormer puts each candidate through that test,
 * working from an open folder descriptor so that reading, checking and removing all happen in the
 * same folder.
 */
#include "GFontconfigFragment.h"

#include <libxml/entities.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "GLibXML.h"
#include "GLogger.h"
#include "GSmallFile.h"

namespace
{
const char* const kLogId = "FontManager";

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A descriptor closed on every way out.
struct SFd
{
    int fd = -1;
    ~SFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The bytes of the regular file name in the folder (no link followed, no
// wait on a FIFO) when it has at most maxBytes, and its status.
std::optional<std::string> ReadSmallFile(int folder, const std::string& name, size_t maxBytes, struct stat& st)
{
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Taken from the descriptor, not the name, so that st describes the very file whose bytes are
    // read.
    if (::fstat(fd, &st) != 0)
    {
        (void)::close(fd);
        return std::nullopt;
    }
    return GReadSmallFile(fd, maxBytes);
}
}  // namespace

std::optional<std::string> GFontconfigFragment::Compose(const std::set<std::string>& folders)
{
    // IsOurs compares with this text byte for byte: after any change to it, fragments written
    // before no longer count as ours and RemoveFormer leaves them in place.
    std::string text = "<?xml version=\"1.0\"?>\n"
                       "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                       "<!-- Written by the font manager's agent at each start: the fonts it activates. -->\n"
                       "<fontconfig>\n";
    for (const std::string& folder : folders)
    {
        // Allocated by libxml2, so it goes back through xmlFree once text has its copy.
        xmlChar* escaped = xmlEncodeSpecialChars(nullptr, reinterpret_cast<const xmlChar*>(folder.c_str()));
        if (escaped == nullptr)
            return std::nullopt;
        text += "  <dir>";
        text += reinterpret_cast<const char*>(escaped);
        text += "</dir>\n";
        xmlFree(escaped);
    }
    text += "</fontconfig>\n";
    return text;
}

std::optional<std::vector<std::string>> GFontconfigFragment::ListedFolders(const std::string& text)
{
    GLibXMLDoc doc;
    GLibXMLNode node;
    if (GLibXML::ParseString(text, doc) != 0 || doc.GetRootElement(node) != 0 || !node.VerifyName("fontconfig"))
        return std::nullopt;
    std::vector<std::string> listed;
    if (node.ToFirstChild() != 0)
        return listed;
    do
    {
        GLibXMLNode textNode;
        std::string folder;
        // Whitespace between elements is a text node and is passed over. A dir without a sole text
        // child is left out, not refused; IsOurs still rejects such a file, as Compose would not
        // reproduce it.
        if (node.GetNodeType() == GLibXMLNode::kNodeType_ELEMENT && node.VerifyName("dir") &&
            node.GetSoleChildTextNode(textNode) == 0 && textNode.GetContent(folder) == 0)
            listed.push_back(folder);
    } while (node.ToNextSibling() == 0);
    return listed;
}

bool GFontconfigFragment::IsOurs(const std::string& text, const std::set<std::string>& ourFolders)
{
    const std::optional<std::vector<std::string>> listed = ListedFolders(text);
    if (!listed)
        return false;
    // A file that lists no folder passes this loop and is ours when it equals Compose of an empty
    // set.
    for (const std::string& folder : *listed)
        if (ourFolders.count(folder) == 0)
            return false;
    // Any other element, a folder twice or out of order, another comment:
    // bytes of someone else's.
    const std::optional<std::string> ours = Compose(std::set<std::string>(listed->begin(), listed->end()));
    return ours && *ours == text;
}

std::vector<std::string> GFontconfigFragment::RemoveFormer(const std::vector<std::string>& folders,
                                                           const std::string& chosenFile,
                                                           const std::set<std::string>& ourFolders, size_t maxBytes)
{
    std::vector<std::string> removed;
    const size_t slash = chosenFile.rfind('/');
    if (slash == std::string::npos)
        return removed;
    const std::string name = chosenFile.substr(slash + 1);
    // For /a/b.conf the slash is at 2, giving folder /a; for /b.conf it is at 0, where the
    // substring would be empty, so the root is named.
    const std::string chosenFolder = slash == 0 ? std::string("/") : chosenFile.substr(0, slash);
    struct stat chosenFolderSt;
    struct stat chosenFileSt;
    const bool chosenFolderKnown = ::stat(chosenFolder.c_str(), &chosenFolderSt) == 0;
    // May fail when the chosen file does not exist yet; only the comparison by file is dropped
    // then, the one by folder still holds.
    const bool chosenFileKnown = ::stat(chosenFile.c_str(), &chosenFileSt) == 0;
    // Without the chosen folder's identity another name of it could not be
    // told apart, and the fragment just written could go.
    if (!chosenFolderKnown)
        return removed;
    for (const std::string& folder : folders)
    {
        SFd dir;
        dir.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat folderSt;
        if (dir.fd < 0 || ::fstat(dir.fd, &folderSt) != 0 || SameFile(folderSt, chosenFolderSt))
            continue;
        struct stat fileSt;
        const std::optional<std::string> bytes = ReadSmallFile(dir.fd, name, maxBytes, fileSt);
        // bytes is tested first, because fileSt may be unset when nothing was read. The file
        // comparison catches a hard link to the chosen file in another folder.
        if (!bytes || (chosenFileKnown && SameFile(fileSt, chosenFileSt)) || !IsOurs(*bytes, ourFolders))
            continue;
        struct stat now;
        // Looks the name up again: if another file took it since the read, the inode differs and
        // that file is left alone.
        if (::fstatat(dir.fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, fileSt))
            continue;
        const std::string path = folder + "/" + name;
        if (::unlinkat(dir.fd, name.c_str(), 0) != 0)
        {
            GLogger::GetSharedInstance().LogError(kLogId, "The former fontconfig file %s could not be removed: %s",
                                                  path.c_str(), std::strerror(errno));
            continue;
        }
        GLogger::GetSharedInstance().LogInfo(kLogId, "Removed the former fontconfig file %s", path.c_str());
        removed.push_back(path);
    }
    return removed;
}
