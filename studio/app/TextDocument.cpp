#include "TextDocument.h"

#include "TextLayout.h"

#include "kodrin_host.h"
#include "winbase.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

namespace {

// Enough to undo a long session; the oldest edits go first.
constexpr size_t kUndoLimit = 100000;

bool BreaksLine(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// One character of the ANSI code page, as a key types it.
bool IsOneCharacter(std::string_view text)
{
    return !text.empty() && kodrin::AnsiCharLength(CP_ACP, text.data(), text.size()) == text.size();
}

} // namespace

CTextDocument::CTextDocument(std::string title)
    : CDocument(std::string(), std::move(title))
{
}

CTextDocument::CTextDocument(std::string path, std::string_view bytes)
    : CDocument(std::move(path), std::string())
{
    m_buffer.Load(bytes);
}

std::string CTextDocument::SelectedText() const
{
    return m_buffer.Text(SelectionStart(), SelectionEnd());
}

TextPosition CTextDocument::Place(TextPosition position) const
{
    position = m_buffer.Clamp(position);
    position.column = layout::CharacterStart(m_buffer.Line(position.line), position.column);
    return position;
}

void CTextDocument::SetCaret(TextPosition caret, bool extend)
{
    m_caret = Place(caret);
    if (!extend)
        m_anchor = m_caret;
    Notify();
}

void CTextDocument::Select(TextPosition anchor, TextPosition caret)
{
    m_anchor = Place(anchor);
    m_caret = Place(caret);
    Notify();
}

void CTextDocument::SelectLine(int line)
{
    line = std::clamp(line, 0, LineCount() - 1);
    TextPosition end = line + 1 < LineCount() ? TextPosition{line + 1, 0} : TextPosition{line, m_buffer.LineLength(line)};
    Select({line, 0}, end);
}

void CTextDocument::SelectAll()
{
    int last = LineCount() - 1;
    Select({0, 0}, {last, m_buffer.LineLength(last)});
}

void CTextDocument::ReplaceSelection(std::string_view text)
{
    Replace(SelectionStart(), SelectionEnd(), text, !HasSelection() && IsOneCharacter(text) && !BreaksLine(text));
}

void CTextDocument::DeleteBackward()
{
    if (HasSelection()) {
        Replace(SelectionStart(), SelectionEnd(), {}, false);
        return;
    }
    TextPosition from = m_caret;
    if (from.column > 0)
        from.column = layout::PreviousColumn(m_buffer.Line(from.line), from.column);
    else if (from.line > 0)
        from = {from.line - 1, m_buffer.LineLength(from.line - 1)};
    else
        return;
    Replace(from, m_caret, {}, false);
}

void CTextDocument::DeleteForward()
{
    if (HasSelection()) {
        Replace(SelectionStart(), SelectionEnd(), {}, false);
        return;
    }
    TextPosition to = m_caret;
    if (to.column < m_buffer.LineLength(to.line))
        to.column = layout::NextColumn(m_buffer.Line(to.line), to.column);
    else if (to.line + 1 < LineCount())
        to = {to.line + 1, 0};
    else
        return;
    Replace(m_caret, to, {}, false);
}

void CTextDocument::Replace(TextPosition from, TextPosition to, std::string_view text, bool typing)
{
    from = m_buffer.Clamp(from);
    to = m_buffer.Clamp(to);
    if (from == to && text.empty())
        return;
    // Whatever the history needs is taken before the text changes: a change that memory refuses
    // changes nothing.
    Edit edit;
    edit.from = from;
    edit.removedEnd = to;
    if (!(from == to))
        edit.removed = m_buffer.Text(from, to);
    edit.inserted = text;
    // Typing goes back in words of characters typed one after another, not one key at a time.
    Edit* last = m_undo.empty() ? nullptr : &m_undo.back();
    const bool joins = typing && last && last->removed.empty() && last->insertedEnd == from && !BreaksLine(last->inserted);
    std::string joined = joins ? last->inserted + edit.inserted : std::string();
    EnsureRoomFor(text);
    if (!joins)
        m_undo.emplace_back();

    if (!(from == to))
        m_buffer.Erase(from, to);
    edit.insertedEnd = m_buffer.Insert(from, text);
    m_caret = m_anchor = edit.insertedEnd;

    m_redo.clear();
    if (joins) {
        last->inserted.swap(joined);
        last->insertedEnd = edit.insertedEnd;
    } else {
        m_undo.back() = std::move(edit);
        if (m_undo.size() > kUndoLimit)
            m_undo.pop_front();
    }
    Notify();
}

// A large text is inserted only when memory for it is there: asked for beforehand and given back,
// so that an insertion that could not finish is refused (std::bad_alloc) before it begins. The text
// goes in as lines and their records, about twice its size and a few dozen bytes a line.
void CTextDocument::EnsureRoomFor(std::string_view text) const
{
    constexpr size_t kSmall = 64 * 1024;
    if (text.size() < kSmall)
        return;
    size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    size_t room = 2 * text.size() + 64 * lines + kSmall;
    std::unique_ptr<char[]> probe(new (std::nothrow) char[room]);
    if (!probe)
        throw std::bad_alloc();
}

void CTextDocument::Apply(const Edit& edit, bool forward)
{
    const std::string& take = forward ? edit.removed : edit.inserted;
    const std::string& put = forward ? edit.inserted : edit.removed;
    TextPosition takeEnd = forward ? edit.removedEnd : edit.insertedEnd;
    if (!take.empty())
        m_buffer.Erase(edit.from, takeEnd);
    TextPosition end = m_buffer.Insert(edit.from, put);
    m_anchor = edit.from;
    m_caret = end;
    // Whatever undo does, the text now differs from what was saved.
    m_buffer.SetModified(true);
}

bool CTextDocument::Undo()
{
    if (m_undo.empty())
        return false;
    // The room in the other history and for the text first, so that a refused undo changes nothing.
    EnsureRoomFor(m_undo.back().removed);
    if (m_redo.size() == m_redo.capacity())
        m_redo.reserve(std::max<size_t>(16, 2 * m_redo.capacity()));
    Edit edit = std::move(m_undo.back());
    m_undo.pop_back();
    Apply(edit, false);
    m_redo.push_back(std::move(edit));
    Notify();
    return true;
}

bool CTextDocument::Redo()
{
    if (m_redo.empty())
        return false;
    EnsureRoomFor(m_redo.back().inserted);
    m_undo.emplace_back();
    Edit edit = std::move(m_redo.back());
    m_redo.pop_back();
    Apply(edit, true);
    m_undo.back() = std::move(edit);
    Notify();
    return true;
}

void CTextDocument::SetBookmark(int line)
{
    m_buffer.SetBookmark(line);
    Notify();
}

bool CTextDocument::ClearBookmark(int line)
{
    bool cleared = m_buffer.ClearBookmark(line);
    Notify();
    return cleared;
}

void CTextDocument::ClearAllBookmarks()
{
    m_buffer.ClearAllBookmarks();
    Notify();
}

void CTextDocument::ToggleBookmark(int line)
{
    if (!m_buffer.ClearBookmark(line))
        m_buffer.SetBookmark(line);
    Notify();
}

bool CTextDocument::GoToNextBookmark()
{
    int line = m_buffer.NextBookmark(m_caret.line);
    if (line < 0)
        return false;
    SetCaret({line, 0});
    return true;
}

bool CTextDocument::GoToPreviousBookmark()
{
    int line = m_buffer.PreviousBookmark(m_caret.line);
    if (line < 0)
        return false;
    SetCaret({line, 0});
    return true;
}

studio::FileError CTextDocument::Save(const std::string& path, SaveMode mode)
{
    std::string target = path.empty() ? Path() : studio::AbsoluteHostPath(path);
    if (target.empty())
        return studio::FileError{ENOENT, "The document has no file name yet"};
    if (target == Path() && OpenedReadOnly())
        return studio::FileError{EACCES, "Cannot save " + target + ": the document is read-only"};
    studio::FileError error;
    try {
        std::string bytes = m_buffer.Save();
        error = mode == SaveMode::InPlace ? studio::SaveFileInPlace(target, bytes)
                                          : studio::SaveFileAtomically(target, bytes);
    } catch (const std::bad_alloc&) {
        error = studio::OutOfMemory("Cannot save", target);
    }
    if (error)
        return error;
    SetPath(target);
    m_buffer.SetModified(false);
    Notify();
    return {};
}

void CTextDocument::Notify()
{
    if (m_onChange)
        m_onChange();
}
