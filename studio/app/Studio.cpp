#include "Studio.h"

#include "ImageDocument.h"
#include "SaveTemporaries.h"
#include "StudioSettings.h"
#include "TextDocument.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include <sys/stat.h>

namespace {

bool HasImageExtension(const std::string& path)
{
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return extension == "bmp" || extension == "ico" || extension == "cur";
}

bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

} // namespace

CStudio::CStudio() = default;

CStudio::~CStudio()
{
    for (auto& document : m_documents) {
        if (document->GetKind() == CDocument::Kind::Text)
            static_cast<CTextDocument&>(*document).SetChangeHandler(nullptr);
        document->MarkClosed();
    }
}

void CStudio::AddListener(IStudioListener* listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CStudio::RemoveListener(IStudioListener* listener)
{
    std::erase(m_listeners, listener);
}

template <class Event> void CStudio::Fire(Event event)
{
    // A listener may come or go while the event is on its way.
    std::vector<IStudioListener*> listeners = m_listeners;
    for (IStudioListener* listener : listeners) {
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            event(*listener);
    }
}

std::shared_ptr<CDocument> CStudio::Find(const CDocument* document) const
{
    for (const auto& open : m_documents) {
        if (open.get() == document)
            return open;
    }
    return nullptr;
}

void CStudio::Adopt(std::shared_ptr<CDocument> document)
{
    if (document->GetKind() == CDocument::Kind::Text) {
        CDocument* raw = document.get();
        static_cast<CTextDocument&>(*document).SetChangeHandler(
            [this, raw] { Fire([raw](IStudioListener& l) { l.OnDocumentChanged(*raw); }); });
    }
    m_documents.push_back(std::move(document));
}

std::shared_ptr<CDocument> CStudio::Open(
    std::string_view spelled, OpenAs as, bool readOnly, std::string& error)
{
    std::string path = studio::AbsoluteHostPath(spelled);
    if (path.empty()) {
        error = "No file name was given";
        return nullptr;
    }
    for (const auto& open : m_documents) {
        if (!open->Path().empty() && SameFile(open->Path(), path)) {
            Activate(open.get());
            return open;
        }
    }
    std::shared_ptr<CDocument> document;
    try {
        document = Read(path, as, error);
    } catch (const std::bad_alloc&) {
        error = studio::OutOfMemory("Cannot open", path).message;
    }
    if (!document)
        return nullptr;
    studio::RemoveAbandonedSaveTemporaries(studio::DirectoryPart(path));
    document->SetDiskStamp(studio::StampOf(path));
    document->SetOpenedReadOnly(readOnly);
    // A document that memory could not show is closed again: the others are as they were.
    try {
        Adopt(document);
        Fire([&](IStudioListener& l) { l.OnDocumentOpened(*document); });
        Activate(document.get());
    } catch (const std::bad_alloc&) {
        if (Find(document.get()))
            Remove(*document);
        error = studio::OutOfMemory("Cannot open", path).message;
        return nullptr;
    }
    return document;
}

// The document of a file, or null with the reason; raises std::bad_alloc when memory runs short.
std::shared_ptr<CDocument> CStudio::Read(const std::string& path, OpenAs as, std::string& error)
{
    std::string bytes;
    if (studio::FileError failed = studio::ReadWholeFile(path, bytes)) {
        error = failed.message;
        return nullptr;
    }
    // The text document takes the bytes over: a large file is not held twice.
    if (as == OpenAs::Text || (as == OpenAs::Auto && !HasImageExtension(path)))
        return std::make_shared<CTextDocument>(path, std::move(bytes));

    const uint64_t shown = PicturePixels();
    const uint64_t room = shown < m_picturePixels ? m_picturePixels - shown : 0;
    CImage image;
    std::string why;
    if (DecodeImage(bytes, image, why, room))
        return std::make_shared<CImageDocument>(path, std::move(image));
    const uint64_t size = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height);
    if (!image.pixels.empty() || size <= room)
        error = "Cannot show " + path + ": " + why;
    else if (size > m_picturePixels)
        error = "Cannot show " + path + ": it is " + std::to_string(image.width) + " x "
            + std::to_string(image.height) + " pixels, more than the " + std::to_string(m_picturePixels)
            + " the studio shows";
    else
        error = "Cannot show " + path + ": it is " + std::to_string(image.width) + " x "
            + std::to_string(image.height) + " pixels, and the pictures open now leave room for "
            + std::to_string(room) + " more; close one first";
    return nullptr;
}

uint64_t CStudio::PicturePixels() const
{
    uint64_t pixels = 0;
    for (const auto& open : m_documents) {
        if (open->GetKind() == CDocument::Kind::Image) {
            const CImage& image = static_cast<const CImageDocument&>(*open).Image();
            pixels += static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height);
        }
    }
    return pixels;
}

std::shared_ptr<CTextDocument> CStudio::NewText()
{
    auto document = std::make_shared<CTextDocument>("Text" + std::to_string(++m_untitled));
    Adopt(document);
    Fire([&](IStudioListener& l) { l.OnNewDocument(*document); });
    Activate(document.get());
    return document;
}

void CStudio::Activate(CDocument* document)
{
    if (document == m_active || (document && !Find(document)))
        return;
    CDocument* previous = m_active;
    m_active = document;
    if (previous)
        Fire([previous](IStudioListener& l) { l.OnWindowDeactivated(*previous); });
    if (document)
        Fire([document](IStudioListener& l) { l.OnWindowActivated(*document); });
}

void CStudio::ActivateNext(int step)
{
    if (m_documents.empty())
        return;
    auto at = std::find_if(
        m_documents.begin(), m_documents.end(), [this](const auto& d) { return d.get() == m_active; });
    long count = static_cast<long>(m_documents.size());
    long index = at == m_documents.end() ? 0 : (at - m_documents.begin() + step) % count;
    if (index < 0)
        index += count;
    Activate(m_documents[static_cast<size_t>(index)].get());
}

studio::FileError CStudio::Save(CDocument& document, const std::string& path)
{
    if (document.GetKind() != CDocument::Kind::Text)
        return {};
    std::string target = path;
    if (target.empty() && document.Path().empty()) {
        target = m_askForName ? m_askForName(document) : std::string();
        if (target.empty())
            return studio::FileError {ECANCELED, "The document was not saved: it has no file name"};
    }
    auto& text = static_cast<CTextDocument&>(document);
    studio::FileError error = text.Save(target);
    if (error.inPlacePossible && m_askInPlace && m_askInPlace(document, error.message))
        error = text.Save(target, CTextDocument::SaveMode::InPlace);
    if (error)
        return error;
    Fire([&](IStudioListener& l) { l.OnDocumentSaved(document); });
    return {};
}

bool CStudio::Close(CDocument& document, CloseChoice choice)
{
    std::shared_ptr<CDocument> keep = Find(&document);
    if (!keep)
        return true;
    if (document.IsModified() && choice != CloseChoice::Discard) {
        SaveAnswer answer = SaveAnswer::Yes;
        if (choice == CloseChoice::Ask) {
            Activate(&document);
            answer = AskToSave(document);
        }
        if (answer == SaveAnswer::Cancel)
            return false;
        if (answer == SaveAnswer::Yes) {
            if (studio::FileError error = Save(document)) {
                Status(error.message);
                return false;
            }
        }
    }
    Fire([&](IStudioListener& l) { l.OnBeforeDocumentClose(document); });
    Remove(document);
    return true;
}

bool CStudio::CloseAll(CloseChoice choice)
{
    while (!m_documents.empty()) {
        if (!Close(*m_documents.back(), choice))
            return false;
    }
    return true;
}

void CStudio::Remove(CDocument& document)
{
    std::shared_ptr<CDocument> keep = Find(&document);
    auto at = std::find(m_documents.begin(), m_documents.end(), keep);
    size_t index = static_cast<size_t>(at - m_documents.begin());
    if (m_active == &document) {
        // The neighbour takes over, as closing a tab shows the one beside it.
        CDocument* next = nullptr;
        if (m_documents.size() > 1)
            next = m_documents[index + 1 < m_documents.size() ? index + 1 : index - 1].get();
        Activate(next);
        if (m_active == &document)
            Activate(nullptr);
    }
    m_documents.erase(m_documents.begin() + static_cast<long>(index));
    if (document.GetKind() == CDocument::Kind::Text)
        static_cast<CTextDocument&>(document).SetChangeHandler(nullptr);
    document.MarkClosed();
    Fire([&](IStudioListener& l) { l.OnDocumentClosed(document); });
}

void CStudio::EnableModeless(bool enable)
{
    bool before = ModelessEnabled();
    if (enable)
        m_modelessDisabled = std::max(0, m_modelessDisabled - 1);
    else
        ++m_modelessDisabled;
    if (before != ModelessEnabled()) {
        bool now = ModelessEnabled();
        Fire([now](IStudioListener& l) { l.OnModelessChanged(now); });
    }
}

void CStudio::CommandsChanged()
{
    Fire([](IStudioListener& l) { l.OnCommandsChanged(); });
}

void CStudio::LoadToolbarButtons()
{
    m_toolbarButtons = CStudioSettings::ToolbarButtons();
    CommandsChanged();
}

void CStudio::AddToolbarButton(const std::string& command)
{
    if (command.empty()
        || std::find(m_toolbarButtons.begin(), m_toolbarButtons.end(), command) != m_toolbarButtons.end())
        return;
    m_toolbarButtons.push_back(command);
    CStudioSettings::SetToolbarButtons(m_toolbarButtons);
    CommandsChanged();
}

CStudio::SaveAnswer CStudio::AskToSave(CDocument& document)
{
    return m_askToSave ? m_askToSave(document) : SaveAnswer::Cancel;
}

void CStudio::DocumentChanged(CDocument& document)
{
    Fire([&](IStudioListener& l) { l.OnDocumentChanged(document); });
}

void CStudio::Status(const std::string& message)
{
    Fire([&](IStudioListener& l) { l.OnStatusMessage(message); });
}

void CStudio::RequestQuit()
{
    Fire([](IStudioListener& l) { l.OnQuitRequested(); });
}

void CStudio::BeforeShutDown()
{
    Fire([](IStudioListener& l) { l.OnBeforeShutDown(); });
}

void CStudio::CheckFilesOnDisk()
{
    // A question asked here runs a message loop, which may paint, which checks again.
    if (m_checkingFiles)
        return;
    m_checkingFiles = true;
    std::vector<std::shared_ptr<CDocument>> documents = m_documents;
    for (const auto& document : documents) {
        if (document->IsClosed() || document->Path().empty() || document->GetKind() != CDocument::Kind::Text)
            continue;
        studio::FileStamp now = studio::StampOf(document->Path());
        if (now == document->DiskStamp())
            continue;
        const bool wasThere = document->DiskStamp().exists;
        document->SetDiskStamp(now);
        if (!now.exists) {
            if (wasThere)
                Status(document->Name() + " has been deleted on disk; saving writes it again");
            DocumentChanged(*document);
            continue;
        }
        auto& text = static_cast<CTextDocument&>(*document);
        if (text.IsModified() && !(m_askToReload && m_askToReload(*document)))
            continue;
        if (document->IsClosed())
            continue;
        std::string bytes;
        if (studio::FileError failed = studio::ReadWholeFile(document->Path(), bytes)) {
            Status(failed.message);
            continue;
        }
        // Read now, the bytes are what the stamp should say. Short of memory, the text stays as it was.
        try {
            text.Reload(std::move(bytes));
        } catch (const std::bad_alloc&) {
            Status(studio::OutOfMemory("Cannot read again", document->Path()).message);
            continue;
        }
        document->SetDiskStamp(studio::StampOf(document->Path()));
        Status(document->Name() + " was changed on disk and has been read again");
    }
    m_checkingFiles = false;
}
