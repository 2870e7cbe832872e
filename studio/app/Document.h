// A document of the studio: what a tab shows. Text documents are edited; images are shown.
#pragma once

#include "FileIO.h"

#include <string>

class CDocument {
public:
    enum class Kind { Text, Image };

    virtual ~CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    virtual Kind GetKind() const = 0;
    // The automation type name: "Text" for text documents.
    virtual const char* TypeName() const = 0;

    // The absolute host path; empty for a new document that was never saved.
    const std::string& Path() const { return m_path; }
    // The file name, or the title of a new document ("Text1").
    std::string Name() const;
    std::string Directory() const;

    virtual bool IsModified() const { return false; }

    // Read-only when opened so, or when the file on disk may not be written. Such a document can
    // still be changed; it cannot be saved over its file.
    bool IsReadOnly() const;
    bool OpenedReadOnly() const { return m_openedReadOnly; }
    void SetOpenedReadOnly(bool readOnly) { m_openedReadOnly = readOnly; }

    // The file as the document last read or wrote it, to tell another program's change by.
    const studio::FileStamp& DiskStamp() const { return m_stamp; }
    void SetDiskStamp(studio::FileStamp stamp) { m_stamp = stamp; }
    // The file was there and is gone: saving writes it again.
    bool MissingOnDisk() const { return !m_path.empty() && !m_stamp.exists; }

    // A closed document is gone from the studio; objects that still hold it fail their calls.
    bool IsClosed() const { return m_closed; }
    void MarkClosed() { m_closed = true; }

protected:
    CDocument(std::string path, std::string title)
        : m_path(std::move(path))
        , m_title(std::move(title))
    {
    }
    void SetPath(std::string path) { m_path = std::move(path); }

private:
    std::string m_path;
    std::string m_title;
    studio::FileStamp m_stamp;
    bool m_openedReadOnly = false;
    bool m_closed = false;
};
