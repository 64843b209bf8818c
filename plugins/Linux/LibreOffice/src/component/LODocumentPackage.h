#pragma once

// What the extension reads of a document's file itself, as a package (a
// zip: an OpenDocument's, a PowerPoint file's): the file of a URL, the
// package opened only where the URL names a regular file, and its parts
// through a reader of bytes, as the core's readers take them (LOXmlStream.h).
//
// Threads: any; a zip and its streams belong to one thread at a time.

#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <functional>
#include <string>

namespace LODocumentPackage
{
// Reads of up to size bytes from a part of the document's package, as the
// package readers of the core take them: the count read, 0 at its end.
std::function<int(char* buffer, int size)> ReadFrom(const css::uno::Reference<css::io::XInputStream>& input);
// The named part of a zip (ZipFileAccess), read through the reader's
// source; false when the zip has no such part.
bool ReadPart(const css::uno::Reference<css::container::XNameAccess>& zip, const std::string& name,
              const std::function<void(const std::function<int(char* buffer, int size)>&)>& read);
// The path of a file URL, or empty for another URL.
std::string PathOfURL(const rtl::OUString& url);
// The zip (ZipFileAccess) of the package at a file URL naming a regular
// file; empty for another URL or file (a pipe, a device, a remote
// document): what the extension reads of a document's file itself never
// waits on it nor fetches it. May throw as ZipFileAccess does.
css::uno::Reference<css::container::XNameAccess> Open(
    const css::uno::Reference<css::uno::XComponentContext>& context, const rtl::OUString& url);
// An OpenDocument package's styles.xml, then its content.xml, each through
// the reader (ReadPart); false when it has no content.xml.
bool ReadOpenDocumentParts(const css::uno::Reference<css::container::XNameAccess>& zip,
                           const std::function<void(const std::function<int(char* buffer, int size)>&)>& read);
// A PowerPoint file's parts that give its text's fonts, through the reader
// (ReadPart) while more is wanted: its themes, then its masters, layouts,
// slides, notes masters and notes, each folder's in the order of their
// numbers; false when the zip holds no ppt/presentation.xml.
bool ReadPowerPointTextParts(const css::uno::Reference<css::container::XNameAccess>& zip,
                             const std::function<void(const std::function<int(char* buffer, int size)>&)>& read,
                             const std::function<bool()>& more);
}  // namespace LODocumentPackage
