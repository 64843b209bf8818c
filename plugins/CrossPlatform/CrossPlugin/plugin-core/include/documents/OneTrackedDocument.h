#pragma once

// Tracked documents: every document the host has open, as the plug-in core
// follows it.
//
// OneTrackedDocument is one document: its file, the host's handle for it,
// the identifier under which the activation tracker holds its fonts, when
// its open and save events were handled, and what its last activation left
// unresolved or found non-compliant. AllTrackedDocuments is the process-wide
// list, in the order documents were added, with lookups by path (byte for
// byte, so letter case counts), by host handle and by identifier, and the
// notion of a current document. A path is in the list at most once.
//
// Removing a closed document closes the fonts the tracker opened for it
// (deactivating them when the "CloseFontsOnDocClose" preference is on) and
// deletes the list's entry; the caller does not use the document after.
//
// Ownership: the list owns its documents. The two font arrays are retained
// by the document; their getters hand them out without a new reference,
// valid until the next set or the document's deletion.
//
// Threads: no lock; the host's main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFoundationLite.h"

class OneTrackedDocument
{
public:
    OneTrackedDocument();
    ~OneTrackedDocument();
    OneTrackedDocument(const OneTrackedDocument&) = delete;
    OneTrackedDocument& operator=(const OneTrackedDocument&) = delete;

    // The host adapter's name for the host's document; 0 when none.
    int64_t GetDocumentHandle() const { return mDocumentHandle; }
    void SetDocumentHandle(int64_t handle) { mDocumentHandle = handle; }
    // Whether the identification record must be written when it closes.
    bool GetNeedsToBeSluggedOnClose() const { return mNeedsToBeSluggedOnClose; }
    void SetNeedsToBeSluggedOnClose(bool needs) { mNeedsToBeSluggedOnClose = needs; }
    // Seconds since 1970 (0: never); the setters store the current time.
    int64_t GetTimeOpenEventWasHandled() const { return mTimeOpenEventWasHandled; }
    void SetTimeOpenEventWasHandled();
    int64_t GetTimeSaveEventWasHandled() const { return mTimeSaveEventWasHandled; }
    void SetTimeSaveEventWasHandled();
    // The document file's modification time, in seconds since 1970.
    int64_t GetLastKnownModificationTime() const { return mLastKnownModificationTime; }
    void SetLastKnownModificationTime(int64_t seconds);
    // The POSIX path of the document file.
    const std::string& GetDocumentFilePath() const { return mDocumentFilePath; }
    void SetDocumentFilePath(const std::string& path);
    // The activation tracker's identifier for this document.
    const std::string& GetIdentifier() const { return mIdentifier; }
    void SetIdentifier(const std::string& identifier) { mIdentifier = identifier; }
    // Text the C API stores and reads back; opaque here.
    const std::string& GetKnownFontUsage() const { return mKnownFontUsage; }
    void SetKnownFontUsage(const std::string& usage) { mKnownFontUsage = usage; }
    bool GetCanExportFontsForDocument() const { return mCanExportFontsForDocument; }
    void SetCanExportFontsForDocument(bool canExport) { mCanExportFontsForDocument = canExport; }
    // The problem fonts of the last activation; null when none.
    CFArrayRef GetUnresolvedFonts() const { return mUnresolvedFonts; }
    void SetUnresolvedFonts(CFArrayRef fonts);
    // The fonts that failed the compliance check; null when none.
    CFArrayRef GetNoncompliantFonts() const { return mNoncompliantFonts; }
    void SetNoncompliantFonts(CFArrayRef fonts);

    // The content modification time of the file at the stored path, in
    // seconds; 0 when it cannot be read.
    int64_t RetrieveModificationTimeFromFile() const;
    // Unresolved fonts are stored and at least one has no possible
    // replacement.
    bool GetHasMissingFonts() const;

private:
    int64_t mDocumentHandle = 0;
    bool mNeedsToBeSluggedOnClose = false;
    int64_t mTimeOpenEventWasHandled = 0;
    int64_t mTimeSaveEventWasHandled = 0;
    int64_t mLastKnownModificationTime = 0;
    std::string mDocumentFilePath;
    std::string mIdentifier;
    std::string mKnownFontUsage;
    bool mCanExportFontsForDocument = false;
    CFArrayRef mUnresolvedFonts = nullptr;
    CFArrayRef mNoncompliantFonts = nullptr;
};

class AllTrackedDocuments
{
public:
    typedef std::vector<OneTrackedDocument*> TDocumentList;

    AllTrackedDocuments() = delete;

    // The list, created empty on first use.
    static TDocumentList* GetDocumentList();
    // Installs list (owned from now on); a different list installed before is
    // deleted, not the documents in it.
    static void SetDocumentList(TDocumentList* list);
    // Appends document (a new one when null) under path unless a tracked
    // document has that path already; then the list does not change and a
    // document passed in stays the caller's. Returns the document added, or
    // the one already tracked under path.
    static OneTrackedDocument* AddDocument(OneTrackedDocument* document, const std::string& path);
    // The first tracked document with that path, handle or identifier, or
    // null.
    static OneTrackedDocument* FindTrackedDocumentByPath(const std::string& path);
    static OneTrackedDocument* FindTrackedDocumentByHandle(int64_t handle);
    static OneTrackedDocument* FindTrackedDocumentByIdentifier(const std::string& identifier);
    static void SetCurrentDocument(const std::string& identifier);
    // The tracked document with the current identifier, or null.
    static OneTrackedDocument* GetCurrentDocument();
    // Closes the fonts opened for the entry with document's identifier and
    // deletes that entry; nothing when no entry has it.
    static void RemoveClosedDocument(OneTrackedDocument* document);
};
