// The studio as a whole: its open documents and which one is active, the commands and toolbar
// buttons of its add-ins, and the events that windows and the automation objects listen to.
#pragma once

#include "CommandTable.h"
#include "Document.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CTextDocument;

// What happens in the studio, in the order it happens. Each method has an empty default.
class IStudioListener {
public:
    virtual void OnDocumentOpened(CDocument&) { }
    virtual void OnNewDocument(CDocument&) { }
    virtual void OnBeforeDocumentClose(CDocument&) { }
    virtual void OnDocumentClosed(CDocument&) { }
    virtual void OnDocumentSaved(CDocument&) { }
    virtual void OnWindowActivated(CDocument&) { }
    virtual void OnWindowDeactivated(CDocument&) { }
    // The text, caret, selection or bookmarks of a document changed.
    virtual void OnDocumentChanged(CDocument&) { }
    virtual void OnModelessChanged(bool /*enabled*/) { }
    virtual void OnCommandsChanged() { }
    virtual void OnBeforeShutDown() { }
    virtual void OnQuitRequested() { }
    // Something worth a line in the status bar.
    virtual void OnStatusMessage(const std::string&) { }

protected:
    ~IStudioListener() = default;
};

class CStudio {
public:
    enum class OpenAs { Auto, Text, Image };
    enum class SaveAnswer { Yes, No, Cancel };
    enum class CloseChoice { Save, Discard, Ask };

    CStudio();
    ~CStudio();
    CStudio(const CStudio&) = delete;
    CStudio& operator=(const CStudio&) = delete;

    void AddListener(IStudioListener* listener);
    void RemoveListener(IStudioListener* listener);

    const std::vector<std::shared_ptr<CDocument>>& Documents() const { return m_documents; }
    // The document of the active window; null when no window is open.
    CDocument* Active() const { return m_active; }
    std::shared_ptr<CDocument> Find(const CDocument* document) const;

    // Opens a file in a window and makes it active; a file already open is only activated. Auto
    // opens .bmp, .ico and .cur files as images and everything else as text. Null with a reason
    // when the file cannot be read, is no picture of the kind asked for, or is more than memory or
    // the room for pictures holds; the other documents are then as they were.
    std::shared_ptr<CDocument> Open(std::string_view path, OpenAs as, bool readOnly, std::string& error);

    // The pixels the open pictures may have together: each is held decoded and again as its view's
    // bitmap, and no bitmap of the platform is larger.
    static constexpr uint64_t PICTURE_PIXELS = uint64_t(64) << 20;
    uint64_t PicturePixels() const;
    void SetPictureRoom(uint64_t pixels) { m_picturePixels = pixels; }
    // A new empty text document, "Text1", "Text2" …, made active.
    std::shared_ptr<CTextDocument> NewText();
    void Activate(CDocument* document);
    // The document after (or before) the active one, wrapping round.
    void ActivateNext(int step = 1);

    // Saves a text document to its file, or to `path` when one is given. A file that cannot be
    // replaced because of its folder is written in place when the in-place question says so.
    studio::FileError Save(CDocument& document, const std::string& path = std::string());
    // Closes a document. With unsaved changes, Ask puts the question to the answerer (no answerer
    // means Cancel); Save that fails keeps the document open. False when it stays open.
    bool Close(CDocument& document, CloseChoice choice);
    // Closes every document, each as Close does; false as soon as one stays open.
    bool CloseAll(CloseChoice choice);

    // Who answers "Save changes to X?": the main window's message box, a script, a test.
    void SetSaveQuestion(std::function<SaveAnswer(CDocument&)> ask) { m_askToSave = std::move(ask); }
    // Puts the question to the answerer; Cancel when there is none.
    SaveAnswer AskToSave(CDocument& document);
    // Who answers "X has changed on disk. Reload it and lose the changes made here?"; without one the
    // changes are kept.
    void SetReloadQuestion(std::function<bool(CDocument&)> ask) { m_askToReload = std::move(ask); }
    // Looks at every document's file: one changed by another program is read again when the
    // document has no changes of its own, and asked about when it has; one deleted is marked so.
    // Each change is seen once: kept changes are not asked about again.
    void CheckFilesOnDisk();

    // Who picks a file name for a document that has none yet; empty when the user cancelled.
    void SetSaveAsQuestion(std::function<std::string(CDocument&)> ask) { m_askForName = std::move(ask); }
    // Who decides whether a file whose folder takes no new file is written over in place, told why
    // it could not be replaced; no one means no.
    void SetInPlaceQuestion(std::function<bool(CDocument&, const std::string& why)> ask)
    {
        m_askInPlace = std::move(ask);
    }

    // EnableModeless: calls nest, so the windows come back when every disabling call was undone.
    void EnableModeless(bool enable);
    bool ModelessEnabled() const { return m_modelessDisabled == 0; }

    CCommandTable& Commands() { return m_commands; }
    void CommandsChanged();
    // The commands with a toolbar button, in order; kept in the settings.
    const std::vector<std::string>& ToolbarButtons() const { return m_toolbarButtons; }
    void AddToolbarButton(const std::string& command);
    void LoadToolbarButtons();

    // Tells the listeners that a document changed outside its text (its read-only flag).
    void DocumentChanged(CDocument& document);
    void Status(const std::string& message);
    void RequestQuit();
    void BeforeShutDown();

private:
    std::shared_ptr<CDocument> Read(const std::string& path, OpenAs as, std::string& error);
    void Adopt(std::shared_ptr<CDocument> document);
    void Remove(CDocument& document);
    template <class Event> void Fire(Event event);

    std::vector<std::shared_ptr<CDocument>> m_documents;
    CDocument* m_active = nullptr;
    std::vector<IStudioListener*> m_listeners;
    std::function<SaveAnswer(CDocument&)> m_askToSave;
    std::function<std::string(CDocument&)> m_askForName;
    std::function<bool(CDocument&)> m_askToReload;
    bool m_checkingFiles = false;
    std::function<bool(CDocument&, const std::string&)> m_askInPlace;
    int m_modelessDisabled = 0;
    uint64_t m_picturePixels = PICTURE_PIXELS;
    int m_untitled = 0;
    CCommandTable m_commands;
    std::vector<std::string> m_toolbarButtons;
};
