#include "Document.h"

std::string CDocument::Name() const
{
    return m_path.empty() ? m_title : studio::FileNamePart(m_path);
}

std::string CDocument::Directory() const
{
    return m_path.empty() ? std::string() : studio::DirectoryPart(m_path);
}

bool CDocument::IsReadOnly() const
{
    return m_openedReadOnly || (!m_path.empty() && studio::IsReadOnlyFile(m_path));
}
