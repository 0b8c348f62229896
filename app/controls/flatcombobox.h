/**
 * @file flatcombobox.h
 * @brief A combo box with a flat look that rises under the mouse and with the focus.
 *
 * When the mouse moves over the box or it gets the focus, a raised frame and drop button are
 * drawn over the control; while the left button is down they are drawn pressed; when the mouse
 * leaves or the focus goes, flat again. The mouse is followed with a 10 ms timer. One flag shared
 * by every box (s_bHotDrawn) says that a look drawn by a timer is on screen, so that two boxes
 * are never both drawn raised by the mouse.
 *
 * The box is a generic (owner-drawn) combo, which wx paints itself and which can be drawn over;
 * the native GTK combo cannot. A drawing is not made on a client DC outside the paint event, as
 * GTK3 does not allow that: DrawCombo(style, ...) records the look and asks for a repaint, and
 * the paint handler draws the control, then the recorded look over it. DrawCombo(dc, ...) draws
 * the look into any DC, e.g. a bitmap.
 *
 * The CComboBox operations the dialogs use (AddString, SetItemData, GetCurSel, ...) are here
 * with their MFC names and results (-1 for "none" and for a failure).
 *
 * Ownership: a window, owned by its parent. Thread rule: user-interface thread only.
 */
#pragma once

#include <cstdint>

#include <wx/window.h> // odcombo.h needs the window and event declarations first
#include <wx/odcombo.h>
#include <wx/timer.h>

class wxDC;

/// A flat combo box. Made from a template with subclass="CFlatComboBox" on a wxOwnerDrawnComboBox.
class CFlatComboBox : public wxOwnerDrawnComboBox
{
public:
    /// Looks that DrawCombo draws.
    enum Style
    {
        kFlat = 1,    ///< flat button
        kRaised = 2,  ///< raised button
        kPressed = 4, ///< pressed button
    };

    /// The identifier of the hot-tracking timer.
    static constexpr int kTimerId = 1;
    /// The timer's period.
    static constexpr int kTimerPeriodMs = 10;

    /// Gives the cursor position in screen coordinates.
    using CursorSource = wxPoint (*)();

    /// @brief A box not yet created (Create, or a template, makes its window).
    CFlatComboBox();
    ~CFlatComboBox() override;

    /// @brief Reads the five colours from the system.
    void InitColors();

    /**
     * @brief Draws the frame and the drop button: records the look and repaints the box, which
     *        then draws it over the control.
     * @param[in] style kFlat, kRaised or kPressed (any other value draws the frames alone)
     * @param[in] clrTopLeft colour of the frame's top and left edges
     * @param[in] clrBottomRight colour of the frame's bottom and right edges
     */
    void DrawCombo(int style, const wxColour& clrTopLeft, const wxColour& clrBottomRight);

    /**
     * @brief Draws the frame and the drop button into @p dc over the box's client area.
     * @param[in] dc where to draw (the paint DC, or a memory DC of the box's size)
     * @param[in] style kFlat, kRaised or kPressed
     * @param[in] clrTopLeft colour of the frame's top and left edges
     * @param[in] clrBottomRight colour of the frame's bottom and right edges
     */
    void DrawCombo(wxDC& dc, int style, const wxColour& clrTopLeft, const wxColour& clrBottomRight) const;

    /// @return the look last drawn over the box (kFlat, kRaised, kPressed), 0 when none.
    int GetDrawnStyle() const { return m_nDrawnStyle; }

    /// @return true while the hot-tracking timer runs.
    bool IsTrackingTimerRunning() const { return m_timer.IsRunning(); }

    /**
     * @brief Replaces where the timer reads the cursor position (tests script it).
     * @param[in] source the new source; nullptr restores the pointer's real position
     * @return the source that was set before
     */
    static CursorSource SetCursorSource(CursorSource source);

    /// @brief Reads the drop button's width from the system into s_cxDropButton.
    static void InitDropButtonWidth();

    /// @brief The edit field gets the box's mouse and focus handlers (the mouse over it is over the box).
    void AddChild(wxWindowBase* child) override;

    /// @name CComboBox operations
    /// @{
    /// @return the index of the added item (its sorted place), -1 on failure.
    int AddString(const wxString& text);
    /// @brief Removes every item; no item is selected afterwards.
    void ResetContent();
    /// @return the selected item, -1 when none.
    int GetCurSel() const { return GetSelection(); }
    /// @brief Selects an item (-1 selects none). @return the index, -1 for none or a bad index.
    int SetCurSel(int index);
    /// @return the value stored with an item (0 when it has none), -1 for a bad index.
    std::intptr_t GetItemData(int index) const;
    /// @brief Stores a value with an item. @return 0, or -1 for a bad index.
    int SetItemData(int index, std::intptr_t data);
    /// @return the text of an item, empty for a bad index.
    wxString GetLBText(int index) const;
    /// @}

    /// Width of the drop button in pixels, shared by all boxes.
    static int s_cxDropButton;
    /// A raised or pressed look drawn by a timer is on screen; shared by all boxes.
    static bool s_bHotDrawn;

    bool m_bLBtnDown = false;  ///< the left button went down on the box and has not come up
    wxColour m_clrHilite;      ///< the system's button highlight
    wxColour m_clrShadow;      ///< the system's button shadow
    wxColour m_clrDkShadow;    ///< the system's dark 3-D shadow
    wxColour m_clrFace;        ///< the system's button face
    wxColour m_clrEdge;        ///< lines between the edit area and the drop button (window colour)
    bool m_bEdgeLines = false; ///< draw those lines
    bool m_bDarkFrame = false; ///< inner frame in the dark shadow colour, and the edge lines

protected:
    void OnMouseMove(wxMouseEvent& event);
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSysColorChange(wxSysColourChangedEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);

private:
    void OnChildMouse(wxMouseEvent& event);
    void OnChildFocus(wxFocusEvent& event);
    bool IsOwnWindow(const wxWindow* window) const;

    wxTimer m_timer;                ///< the hot-tracking timer
    int m_nDrawnStyle = 0;          ///< look drawn over the control; 0 none
    wxColour m_clrDrawnTopLeft;     ///< frame colours of that look
    wxColour m_clrDrawnBottomRight; ///< frame colours of that look

    wxDECLARE_DYNAMIC_CLASS(CFlatComboBox);
    wxDECLARE_EVENT_TABLE();
};
