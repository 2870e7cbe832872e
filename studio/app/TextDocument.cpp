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

CTextDocument::CTextDocument(std::string path, std::string bytes)
    : CDocument(std::move(path), std::string())
{
    m_buffer.Load(std::move(bytes));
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
    TextPosition end = line + 1 < LineCount() ? TextPosition {line + 1, 0}
                                              : TextPosition {line, m_buffer.LineLength(line)};
    Select({line, 0}, end);
}

void CTextDocument::SelectAll()
{
    int last = LineCount() - 1;
    Select({0, 0}, {last, m_buffer.LineLength(last)});
}

void CTextDocument::ReplaceSelection(std::string_view text)
{
    Replace(
        SelectionStart(), SelectionEnd(), text, !HasSelection() && IsOneCharacter(text) && !BreaksLine(text));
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
        edit.removed = m_buffer.StoredText(from, to);
    edit.inserted = text;
    // Typing goes back in words of characters typed one after another, not one key at a time; a
    // step of many edits (Replace All) is a step of its own.
    Edit* last = m_undo.empty() ? nullptr : &m_undo.back();
    const bool joins = typing && last && last->parts.empty() && last->removed.empty()
        && last->insertedEnd == from && !BreaksLine(last->inserted);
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
    if (!edit.parts.empty()) {
        if (forward) {
            for (const Edit& part : edit.parts)
                Apply(part, true);
        } else {
            for (auto part = edit.parts.rbegin(); part != edit.parts.rend(); ++part)
                Apply(*part, false);
        }
        m_caret = m_anchor = m_buffer.Clamp(edit.from);
        return;
    }
    const std::string& take = forward ? edit.removed : edit.inserted;
    const std::string& put = forward ? edit.inserted : edit.removed;
    if (edit.wholeLine) {
        m_buffer.SetLine(edit.from.line, put);
        m_anchor = m_caret = TextPosition {edit.from.line, static_cast<int>(put.size())};
        return;
    }
    TextPosition takeEnd = forward ? edit.removedEnd : edit.insertedEnd;
    if (!take.empty())
        m_buffer.Erase(edit.from, takeEnd);
    // Erased text goes back byte for byte; typed or pasted text goes in as it went in before.
    TextPosition end = forward ? m_buffer.Insert(edit.from, put) : m_buffer.InsertAsStored(edit.from, put);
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

bool CTextDocument::FindNext(const CTextSearch& search, bool* wrapped)
{
    TextPosition from = search.Options().down ? SelectionEnd() : SelectionStart();
    TextPosition start, end;
    if (!search.Find(m_buffer, from, start, end, wrapped))
        return false;
    Select(start, end);
    return true;
}

bool CTextDocument::ReplaceSelectedMatch(const CTextSearch& search, std::string_view with, bool* wrapped)
{
    TextPosition start = SelectionStart(), end = SelectionEnd();
    bool replaced = false;
    if (start.line == end.line && !(start == end)
        && search.IsMatchAt(m_buffer.Line(start.line), static_cast<size_t>(start.column),
            static_cast<size_t>(end.column - start.column))) {
        Replace(start, end, with, false);
        replaced = true;
    }
    FindNext(search, wrapped);
    return replaced;
}

int CTextDocument::ReplaceAll(const CTextSearch& search, std::string_view with)
{
    if (!search.CanMatch())
        return 0;
    const size_t length = search.What().size();
    const bool breaks = BreaksLine(with);
    Edit step;
    int count = 0;
    std::vector<size_t> columns;
    // Each changed line's new bytes, made before anything changes: a Replace All that memory
    // refuses changes nothing.
    std::vector<std::string> newLines;
    // From the last line up, and in a line from its last match: a replacement that breaks lines
    // moves none of the matches still to do.
    for (int line = m_buffer.LineCount() - 1; line >= 0; --line) {
        std::string_view text = m_buffer.Line(line);
        columns.clear();
        search.ForEachInLine(text, [&](size_t at) { columns.push_back(at); });
        if (columns.empty())
            continue;
        count += static_cast<int>(columns.size());
        if (breaks) {
            // Only a program gives a replacement that breaks lines (the dialog's field has one
            // line): each match is its own edit, done as it is found.
            for (auto at = columns.rbegin(); at != columns.rend(); ++at) {
                Edit part;
                part.from = {line, static_cast<int>(*at)};
                part.removedEnd = {line, static_cast<int>(*at + length)};
                part.removed.assign(m_buffer.Line(line).substr(*at, length));
                part.inserted.assign(with);
                m_buffer.Erase(part.from, part.removedEnd);
                part.insertedEnd = m_buffer.Insert(part.from, with);
                step.parts.push_back(std::move(part));
            }
            continue;
        }
        // Otherwise the line gets its new bytes at once, and undo gives it back its old ones.
        Edit part;
        part.wholeLine = true;
        part.from = {line, 0};
        part.removed.assign(text);
        size_t done = 0;
        for (size_t at : columns) {
            part.inserted.append(text, done, at - done);
            part.inserted += with;
            done = at + length;
        }
        part.inserted.append(text, done);
        newLines.push_back(part.inserted);
        step.parts.push_back(std::move(part));
    }
    if (count == 0)
        return 0;
    if (!breaks) {
        m_buffer.ReserveChangedLines(newLines.size());
        m_undo.emplace_back();
        for (size_t i = 0; i < newLines.size(); ++i)
            m_buffer.SetLine(step.parts[i].from.line, std::move(newLines[i]));
    } else {
        m_undo.emplace_back();
    }
    step.from = TextPosition {step.parts.back().from.line, 0};
    m_redo.clear();
    m_undo.back() = std::move(step);
    if (m_undo.size() > kUndoLimit)
        m_undo.pop_front();
    m_caret = m_anchor = m_buffer.Clamp(m_caret);
    Notify();
    return count;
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

void CTextDocument::Reload(std::string bytes)
{
    std::vector<int> bookmarks = m_buffer.Bookmarks();
    int caretLine = m_caret.line;
    m_buffer.Load(std::move(bytes));
    for (int line : bookmarks)
        m_buffer.SetBookmark(line);
    m_undo.clear();
    m_redo.clear();
    m_caret = m_anchor = m_buffer.Clamp(TextPosition {caretLine, 0});
    Notify();
}

studio::FileError CTextDocument::Save(const std::string& path, SaveMode mode)
{
    std::string target = path.empty() ? Path() : studio::AbsoluteHostPath(path);
    if (target.empty())
        return studio::FileError {ENOENT, "The document has no file name yet"};
    if (target == Path() && OpenedReadOnly())
        return studio::FileError {EACCES, "Cannot save " + target + ": the document is read-only"};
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
    SetDiskStamp(studio::StampOf(target));
    m_buffer.SetModified(false);
    Notify();
    return {};
}

void CTextDocument::Notify()
{
    if (m_onChange)
        m_onChange();
}
