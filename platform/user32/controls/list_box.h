// The list box, and what a combo box needs of the list it drops down ("ComboLBox").
#pragma once

#include "control.h"

#include <vector>

namespace user32 {

// The combo box that owns a dropped-down list; the list reports the user's choices to it.
class ComboListHost {
public:
    virtual HWND ComboWindow() const = 0;
    virtual void ListPicked(int index) = 0; // a click on an item of the dropped list
    virtual void ListCancelled() = 0; // a click elsewhere, or the capture went away
    virtual void ListOpeningClickEnded() = 0;

protected:
    ~ComboListHost() = default;
};

class ListBox final : public Control {
public:
    ListBox(HWND hwnd, const CREATESTRUCTA& cs);
    ~ListBox() override;

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

    static ListBox* FromWindow(HWND hwnd);

    // For the combo box that owns this list.
    void AttachCombo(ComboListHost* host) { m_combo = host; }
    void DetachCombo() { m_combo = nullptr; }
    void BeginDroppedTracking(bool buttonDown);
    void EndDroppedTracking();
    // Moves the highlighted item of a dropped list by a key, without telling anyone.
    void MoveByKey(UINT vk);
    int Selection() const { return m_sel; }
    int ItemHeight() const { return m_itemHeight; }
    int Count() const { return static_cast<int>(m_items.size()); }

private:
    struct Item {
        std::string text;
        ULONG_PTR data = 0;
    };

    bool OwnerDraw() const { return (Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    bool HasStrings() const { return !OwnerDraw() || (Style() & LBS_HASSTRINGS); }
    bool Notifies() const { return (Style() & LBS_NOTIFY) != 0 || m_combo; }
    bool ValidIndex(WPARAM i) const { return i < m_items.size(); }
    bool Visible() const { return m_redraw && IsWindowVisible(Hwnd()); }

    // Where notifications, draw and delete requests go: the parent, or for a combo's list the combo's parent.
    HWND Owner() const;
    UINT OwnerType() const { return m_combo ? ODT_COMBOBOX : ODT_LISTBOX; }
    HWND ItemWindow() const { return m_combo ? m_combo->ComboWindow() : Hwnd(); }
    void Notify(UINT code);

    // Geometry
    RECT Client() const;
    int PageSize() const; // whole items that fit
    int RowsShown() const; // items that show at least in part
    int MaxTop() const;
    RECT ItemRect(int index) const;
    int ItemFromPoint(POINT pt, bool clamp) const;
    bool ItemShown(int index) const;

    // Items
    int InsertItem(int index, std::string text, ULONG_PTR data);
    int AddItem(LPARAM lParam);
    int SortedPlaceByOwner(ULONG_PTR data);
    int DeleteItem(int index);
    void ResetContent();
    void SendDeleteItem(int index);
    int FindString(int start, LPARAM key, bool exact) const;
    std::string_view ItemText(int index) const { return m_items[static_cast<size_t>(index)].text; }
    LRESULT GetText(int index, LPARAM buffer) const;

    // Selection and caret
    UINT ItemState(int index) const;
    void SetSelection(int index);
    void ShowCaretItem(bool on);
    void SelectByUser(int index);
    void OnKeyDown(UINT vk);
    void OnChar(char c);
    int KeyTarget(UINT vk) const;

    // Scrolling
    void SetTop(int top);
    void EnsureVisible(int index);
    void SetHorizontalPos(int pos);
    void UpdateScrollBars();
    void OnScroll(int bar, WPARAM wParam);

    // Drawing
    void Paint(HDC dc, const RECT& area);
    void Redraw(int index, UINT action);
    void InvalidateFrom(int index);
    void DrawItem(HDC dc, int index, UINT action, UINT state, HBRUSH background);
    HBRUSH PrepareDc(HDC dc);

    // Mouse
    void OnButtonDown(POINT pt, bool doubleClick);
    void OnMouseMove(POINT pt);
    void OnButtonUp(POINT pt);
    void OnDroppedButtonDown(POINT pt);
    void OnDroppedButtonUp(POINT pt);
    void OnDroppedMouseMove(POINT pt);

    // Window messages
    void OnNcCreate();
    LRESULT OnCreate();
    void OnDestroy();
    void OnPaint(HDC given); // WM_PAINT, or WM_PRINTCLIENT into `given`
    void OnSize();
    void OnSetRedraw(bool redraw);
    void OnSetFocus();
    void OnKillFocus();
    void OnCaptureChanged(HWND capture);

    // List messages (LB_*)
    LRESULT HandleListMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnInsertString(int index, LPARAM lParam);
    LRESULT OnSetCurSel(WPARAM index);
    LRESULT OnGetTextLength(WPARAM index) const;
    LRESULT OnSetItemData(WPARAM index, ULONG_PTR data);
    LRESULT OnGetItemRect(WPARAM index, RECT* r) const;
    LRESULT OnItemFromPoint(POINT pt) const;
    LRESULT OnSetCaretIndex(WPARAM index);
    LRESULT OnSetItemHeight(int height);
    LRESULT OnSelectString(int start, LPARAM key);
    void OnSetHorizontalExtent(int extent);

    void SetFont(HFONT font, bool redraw);
    void Relayout(bool redraw);
    void MeasureOwnerDrawItems();
    // Without LBS_NOINTEGRALHEIGHT the client is a whole number of items high, so no item shows cut.
    int IntegralHeight(int windowHeight) const;
    void KeepIntegralHeight();
    void SetTabStops(int count, const INT* stops);

    std::vector<Item> m_items;
    // The bars the list was made with: hiding a bar that has nothing to scroll takes its style bit away.
    DWORD m_scrollBars = 0;
    int m_sel = -1;
    int m_caret = 0;
    int m_top = 0;
    int m_itemHeight = 16;
    int m_averageWidth = 7;
    int m_extent = 0;
    int m_hpos = 0;
    int m_wheelRest = 0;
    HFONT m_font = nullptr;
    bool m_focus = false;
    bool m_caretShown = false;
    bool m_redraw = true;
    bool m_updatingScrollBars = false;
    bool m_scrollBarsStale = false;
    std::vector<INT> m_tabs; // pixels
    enum class Tracking { None, Click, DoubleClick } m_tracking = Tracking::None;
    bool m_trackingSelected = false;

    ComboListHost* m_combo = nullptr;
    bool m_dropped = false;
    bool m_droppedButtonDown = false; // the click that opened the list is still held
    bool m_droppedCapture = false;
};

} // namespace user32
