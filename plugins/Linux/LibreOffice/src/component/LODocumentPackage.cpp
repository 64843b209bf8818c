/*
 * Turns a document's URL into a zip of named parts and hands chosen parts to a caller's reader as
 * plain byte sources. Control runs from the URL to a local path, then to the opened zip, then to a
 * walk that picks part names in a fixed order and reads them one at a time. No state is kept
 * between calls, so the caller holds the zip and passes it to each walk. The walks test for a
 * marker part first, so a false result means the reader was never called.
 */
#include "LODocumentPackage.h"

#include "LOUnoStrings.h"

#include <com/sun/star/packages/zip/ZipFileAccess.hpp>
#include <osl/file.hxx>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

using namespace css;

std::function<int(char*, int)> LODocumentPackage::ReadFrom(const uno::Reference<io::XInputStream>& input)
{
    // The lambda holds its own reference to the stream, which keeps it alive as long as the
    // returned function exists.
    return [input](char* buffer, int size)
    {
        uno::Sequence<sal_Int8> bytes;
        const sal_Int32 n = input->readBytes(bytes, size);
        if (n > 0)
            std::memcpy(buffer, bytes.getConstArray(), static_cast<size_t>(n));
        return static_cast<int>(n);
    };
}

std::string LODocumentPackage::PathOfURL(const rtl::OUString& url)
{
    if (!url.startsWithIgnoreAsciiCase("file:"))
        return std::string();
    rtl::OUString path;
    return osl::FileBase::getSystemPathFromFileURL(url, path) == osl::FileBase::E_None
               ? ToUtf8(path)
               : std::string();
}

uno::Reference<container::XNameAccess> LODocumentPackage::Open(const uno::Reference<uno::XComponentContext>& context,
                                                               const rtl::OUString& url)
{
    const std::string path = PathOfURL(url);
    struct stat st;
    // The file's kind is checked with stat, which does not open it, so a pipe is turned away
    // without blocking; a symbolic link counts as what it points to.
    if (!context.is() || path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return uno::Reference<container::XNameAccess>();
    return uno::Reference<container::XNameAccess>(packages::zip::ZipFileAccess::createWithURL(context, url),
                                                  uno::UNO_QUERY_THROW);
}

bool LODocumentPackage::ReadOpenDocumentParts(const uno::Reference<container::XNameAccess>& zip,
                                              const std::function<void(const std::function<int(char*, int)>&)>& read)
{
    if (!zip.is() || !zip->hasByName("content.xml"))
        return false;
    (void)ReadPart(zip, "styles.xml", read);
    (void)ReadPart(zip, "content.xml", read);
    return true;
}

bool LODocumentPackage::ReadPowerPointTextParts(const uno::Reference<container::XNameAccess>& zip,
                                                const std::function<void(const std::function<int(char*, int)>&)>& read,
                                                const std::function<bool()>& more)
{
    if (!zip.is() || !zip->hasByName("ppt/presentation.xml"))
        return false;
    // The themes first: the others' text names their fonts by reference.
    static const char* const kFolders[] = {"ppt/theme/",  "ppt/slideMasters/", "ppt/slideLayouts/",
                                           "ppt/slides/", "ppt/notesMasters/", "ppt/notesSlides/"};
    std::vector<std::vector<std::string>> parts(std::size(kFolders));
    for (const rtl::OUString& each : zip->getElementNames())
    {
        const std::string name = ToUtf8(each);
        // For example, ppt/slides/slide1.xml goes to index 3, while
        // ppt/slides/_rels/slide1.xml.rels is dropped for its further slash.
        for (size_t folder = 0; folder < std::size(kFolders); ++folder)
            if (name.rfind(kFolders[folder], 0) == 0 &&
                name.find('/', std::strlen(kFolders[folder])) == std::string::npos && name.size() > 4 &&
                name.compare(name.size() - 4, 4, ".xml") == 0)
                parts[folder].push_back(name);
    }
    for (std::vector<std::string>& folder : parts)
    {
        // slide2.xml before slide10.xml.
        std::sort(folder.begin(), folder.end(),
                  [](const std::string& a, const std::string& b)
                  { return a.size() != b.size() ? a.size() < b.size() : a < b; });
        // Asked before each part, so a refusal skips the next part but does not cut short one
        // already begun.
        for (const std::string& name : folder)
            if (more())
                (void)ReadPart(zip, name, read);
    }
    // True tells only that the package is a presentation, even when the reading stopped early.
    return true;
}

bool LODocumentPackage::ReadPart(const uno::Reference<container::XNameAccess>& zip, const std::string& name,
                                 const std::function<void(const std::function<int(char*, int)>&)>& read)
{
    const rtl::OUString part = FromUtf8(name);
    if (!zip->hasByName(part))
        return false;
    const uno::Reference<io::XInputStream> input(zip->getByName(part), uno::UNO_QUERY);
    if (!input.is())
        return false;
    read(ReadFrom(input));
    // The stream is closed once the reader returns, so the reader must not keep its source for
    // later.
    input->closeInput();
    return true;
}
