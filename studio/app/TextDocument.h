// A text document: the buffer, its caret and selection, the undo history, and saving.
#pragma once

#include "Document.h"
#include "TextBuffer.h"
#include "TextSearch.h"

#include <deque>
#include <functional>
#include <vector>

class CTextDocument : public CDocument {
public:
    // A new, empty document that has never been saved.
    explicit CTextDocument(std::string title);
    // A document over the bytes of its file.
    CTextDocument(std::string path, std::string bytes);

    Kind GetKind() const override { return Kind::Text; }
    const char* TypeName() const override { return "Text"; }
    bool IsModified() const override { return m_buffer.Modified(); }

    const CTextBuffer& Buffer() const { return m_buffer; }
    int LineCount() const { return m_buffer.LineCount(); }

    // The caret is where typing goes; the anchor is the other end of the selection.
    TextPosition Caret() const { return m_caret; }
    bool HasSelection() const { return !(m_caret == m_anchor); }
    TextPosition SelectionStart() const { return m_caret < m_anchor ? m_caret : m_anchor; }
    TextPosition SelectionEnd() const { return m_caret < m_anchor ? m_anchor : m_caret; }
    std::string SelectedText() const;

    // Moves the caret (clamped into the text, and to the start of a character it would stand in);
    // without `extend` the selection collapses onto it.
    void SetCaret(TextPosition caret, bool extend = false);
    void Select(TextPosition anchor, TextPosition caret);
    // Line `line` from its first column to the start of the next line (its end on the last line).
    void SelectLine(int line);
    void SelectAll();

    // Editing raises std::bad_alloc when memory runs short: a change that cannot be made, or
    // recorded for undo, is refused before the text changes.

    // Replaces the selection (or inserts at the caret) and leaves the caret after the text.
    void ReplaceSelection(std::string_view text);
    // Backspace and Delete: the selection when there is one, else one character, all its bytes (a
    // line end joins two lines).
    void DeleteBackward();
    void DeleteForward();

    // Selects the next match after the selection (before it, searching up); false, with nothing
    // changed, when there is none. *wrapped says whether the search went round the end.
    bool FindNext(const CTextSearch& search, bool* wrapped = nullptr);
    // Replaces the selection when it is a match, then selects the next match. True when it replaced.
    bool ReplaceSelectedMatch(const CTextSearch& search, std::string_view with, bool* wrapped = nullptr);
    // Replaces every match in the document as one step of undo; the number replaced.
    int ReplaceAll(const CTextSearch& search, std::string_view with);

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    bool Undo();
    bool Redo();

    bool HasBookmark(int line) const { return m_buffer.HasBookmark(line); }
    void SetBookmark(int line);
    bool ClearBookmark(int line);
    void ClearAllBookmarks();
    void ToggleBookmark(int line);
    // Moves the caret to the first column of the next (previous) bookmarked line, wrapping round;
    // false, with the caret unmoved, when there is no bookmark.
    bool GoToNextBookmark();
    bool GoToPreviousBookmark();

    // Writes the text to `path` (the document's own file when empty) and, when that worked, makes
    // it the document's file and clears the modified flag. A read-only document is not written
    // over its own file. On failure nothing in memory changes. A file is replaced by a new one
    // written beside it, or written over in place when asked (studio::SaveFileInPlace).
    enum class SaveMode { Replace, InPlace };
    studio::FileError Save(const std::string& path = std::string(), SaveMode mode = SaveMode::Replace);

    // The file's bytes again, read after another program changed it: the text and its modified flag
    // are the file's, the caret keeps its line, and the bookmarks theirs, where the new text has
    // them. Undo starts over.
    void Reload(std::string bytes);

    // Called after every change of text, caret, selection or bookmarks.
    void SetChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }

private:
    struct Edit {
        TextPosition from;
        std::string removed; // as the buffer's StoredText gives it
        std::string inserted; // as it was given to Insert
        TextPosition removedEnd; // where the removed text ended before the edit
        TextPosition insertedEnd; // where the inserted text ends after it
        std::vector<Edit> parts; // a step of many edits: done in order, undone in reverse
        bool wholeLine = false; // removed and inserted are the bytes of line from.line
    };

    TextPosition Place(TextPosition position) const;
    void Replace(TextPosition from, TextPosition to, std::string_view text, bool typing);
    void Apply(const Edit& edit, bool forward);
    void EnsureRoomFor(std::string_view text) const;
    void Notify();

    CTextBuffer m_buffer;
    TextPosition m_caret;
    TextPosition m_anchor;
    std::deque<Edit> m_undo;
    std::vector<Edit> m_redo;
    std::function<void()> m_onChange;
};
