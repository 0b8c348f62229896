/*
 * An owner-drawn combo box that looks flat, turns raised on hover or focus, and looks pressed
 * while the button is held down. Mouse moves start a repeating timer. OnTimer compares the cursor,
 * read through a replaceable source, with the box's screen rectangle and calls DrawCombo.
 * DrawCombo stores the style and colours and asks for a repaint. OnPaint lets the generic control
 * paint first, then draws the frame and drop-button edges over it when a style is stored. The edit
 * field's mouse and focus events are forwarded to the same handlers. The drop-button width and the
 * hover flag are static, so all boxes share them.
 */
#include "app/controls/flatcombobox.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

namespace
{
/// A rectangle with exclusive right and bottom edges, so the drawing reads as the Windows one.
struct CRect
{
    int left, top, right, bottom;

    void Deflate(int d) { left += d, top += d, right -= d, bottom -= d; }
};

wxPoint RealCursorPos()
{
    return wxGetMousePosition();
}

// SetCursorSource can replace this function, and passing null restores wxGetMousePosition.
CFlatComboBox::CursorSource s_cursorSource = &RealCursorPos;

void FillSolidRect(wxDC& dc, int x, int y, int cx, int cy, const wxColour& clr)
{
    // Empty or negative sizes draw nothing, so a rectangle one pixel wide loses its top and left
    // edges.
    if (cx <= 0 || cy <= 0)
        return;
    dc.SetBrush(wxBrush(clr));
    dc.DrawRectangle(x, y, cx, cy);
}

// Top and left edges in the first colour; the right column and the bottom row, corners
// included, in the second.
void Draw3dRect(wxDC& dc, const CRect& r, const wxColour& clrTopLeft, const wxColour& clrBottomRight)
{
    const int cx = r.right - r.left;
    const int cy = r.bottom - r.top;
    // The top row is one pixel short so that the right column owns the corner. For a 10 by 5
    // rectangle, the top row covers x 0 to 8, the right column x 9 at y 0 to 4, and the bottom row
    // y 4 at x 0 to 9.
    FillSolidRect(dc, r.left, r.top, cx - 1, 1, clrTopLeft);
    FillSolidRect(dc, r.left, r.top, 1, cy - 1, clrTopLeft);
    FillSolidRect(dc, r.right - 1, r.top, 1, cy, clrBottomRight);
    FillSolidRect(dc, r.left, r.bottom - 1, cx, 1, clrBottomRight);
}
} // namespace

// 0 means the width has not been measured yet; the first constructor measures it.
int CFlatComboBox::s_cxDropButton = 0;
// One hover flag serves every box, so the hot state of one box is seen by the others' timers.
bool CFlatComboBox::s_bHotDrawn = false;

wxIMPLEMENT_DYNAMIC_CLASS(CFlatComboBox, wxOwnerDrawnComboBox);

// clang-format off
wxBEGIN_EVENT_TABLE(CFlatComboBox, wxOwnerDrawnComboBox)
    EVT_MOTION(CFlatComboBox::OnMouseMove)
    EVT_LEFT_DOWN(CFlatComboBox::OnLButtonDown)
    EVT_LEFT_UP(CFlatComboBox::OnLButtonUp)
    EVT_TIMER(CFlatComboBox::kTimerId, CFlatComboBox::OnTimer)
    EVT_PAINT(CFlatComboBox::OnPaint)
    EVT_SYS_COLOUR_CHANGED(CFlatComboBox::OnSysColorChange)
    EVT_SET_FOCUS(CFlatComboBox::OnSetFocus)
    EVT_KILL_FOCUS(CFlatComboBox::OnKillFocus)
wxEND_EVENT_TABLE()
    // clang-format on

    CFlatComboBox::CFlatComboBox()
    : m_timer(this, kTimerId)
{
    if (s_cxDropButton <= 0)
        InitDropButtonWidth();
    InitColors();
    // A button released over the open list never reaches the box; closing the list ends the press.
    Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent& event) {
        event.Skip();
        if (m_bLBtnDown)
        {
            m_bLBtnDown = false;
            m_nDrawnStyle = 0;
            Refresh();
        }
    });
}

CFlatComboBox::~CFlatComboBox()
{
    // Stopping the timer keeps it from firing into a box that is being destroyed.
    m_timer.Stop();
}

void CFlatComboBox::InitDropButtonWidth()
{
    // GTK has no scroll-thumb width; the scroll bar's width is what Windows gives for both.
    int width = wxSystemSettings::GetMetric(wxSYS_HTHUMB_X);
    if (width <= 0)
        width = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
    s_cxDropButton = width > 0 ? width : 16;
}

void CFlatComboBox::InitColors()
{
    m_clrHilite = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    m_clrShadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    m_clrDkShadow = wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW);
    m_clrFace = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    m_clrEdge = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
}

CFlatComboBox::CursorSource CFlatComboBox::SetCursorSource(CursorSource source)
{
    const CursorSource previous = s_cursorSource;
    s_cursorSource = source ? source : &RealCursorPos;
    return previous;
}

void CFlatComboBox::DrawCombo(int style, const wxColour& clrTopLeft, const wxColour& clrBottomRight)
{
    m_nDrawnStyle = style;
    m_clrDrawnTopLeft = clrTopLeft;
    m_clrDrawnBottomRight = clrBottomRight;
    // Refresh(false) repaints without erasing the background.
    Refresh(false);
}

void CFlatComboBox::DrawCombo(wxDC& dc, int style, const wxColour& clrTopLeft, const wxColour& clrBottomRight) const
{
    const wxSize size = GetClientSize();
    CRect r{0, 0, size.x, size.y};
    dc.SetPen(*wxTRANSPARENT_PEN);

    Draw3dRect(dc, r, clrTopLeft, clrBottomRight);
    r.Deflate(1);

    const bool enabled = IsThisEnabled();
    // A disabled box gets a highlight inner frame. An enabled one gets a dark shadow or
    // button-face frame, chosen by m_bDarkFrame.
    const wxColour& inner = !enabled ? m_clrHilite : m_bDarkFrame ? m_clrDkShadow : m_clrFace;
    Draw3dRect(dc, r, inner, inner);
    r.Deflate(1);

    if (m_bDarkFrame || m_bEdgeLines)
    {
        CRect t = r;
        // The edge lines run up to the drop button. The second rectangle is one pixel wider, so
        // the right edge line is doubled.
        t.right = r.right - s_cxDropButton - 1;
        Draw3dRect(dc, t, m_clrEdge, m_clrEdge);
        ++t.right;
        Draw3dRect(dc, t, m_clrEdge, m_clrEdge);
    }

    CRect b = r;
    // The button area is the rightmost s_cxDropButton pixels inside the two frames.
    b.left = r.right - s_cxDropButton;
    Draw3dRect(dc, b, m_clrFace, m_clrFace);
    b.Deflate(1);
    Draw3dRect(dc, b, m_clrFace, m_clrFace);

    // A disabled box keeps a plain face-coloured button, with no flat, raised or pressed edges.
    if (!enabled)
        return;
    switch (style)
    {
    case kFlat:
        // Growing the button one pixel up and down makes its edges cover the inner frame.
        --b.top, ++b.bottom;
        Draw3dRect(dc, b, m_clrHilite, m_clrHilite);
        --b.left;
        Draw3dRect(dc, b, m_clrHilite, m_clrHilite);
        break;
    case kRaised:
        --b.top, ++b.bottom;
        Draw3dRect(dc, b, m_clrHilite, m_clrShadow);
        break;
    case kPressed:
        --b.top, ++b.bottom;
        // The pressed edges are moved one pixel right and down, with the shadow at the top left.
        ++b.left, ++b.top, ++b.right, ++b.bottom;
        Draw3dRect(dc, b, m_clrShadow, m_clrHilite);
        break;
    default:
        break;
    }
}

void CFlatComboBox::OnMouseMove(wxMouseEvent& event)
{
    // Each move restarts the timer, so polling continues while the cursor moves.
    m_timer.Start(kTimerPeriodMs);
    event.Skip();
}

void CFlatComboBox::OnLButtonDown(wxMouseEvent& event)
{
    m_bLBtnDown = true;
    event.Skip();
}

void CFlatComboBox::OnLButtonUp(wxMouseEvent& event)
{
    m_bLBtnDown = false;
    // The repaint shows the control as it draws itself, without the pressed look.
    m_nDrawnStyle = 0;
    Refresh(true);
    event.Skip();
}

void CFlatComboBox::OnTimer(wxTimerEvent& event)
{
    const wxPoint cursor = s_cursorSource();
    const wxRect window = GetScreenRect();
    // A press stops the polling; the pressed look is drawn only if the hover look had been drawn.
    // Outside the box, the flat look returns and the timer stops. Inside the box, the timer keeps
    // running.
    if (m_bLBtnDown)
    {
        m_timer.Stop();
        if (s_bHotDrawn)
        {
            DrawCombo(kPressed, m_clrShadow, m_clrHilite);
            s_bHotDrawn = false;
        }
    }
    else if (window.Contains(cursor))
    {
        if (!s_bHotDrawn)
        {
            s_bHotDrawn = true;
            DrawCombo(kRaised, m_clrShadow, m_clrHilite);
            event.Skip();
        }
    }
    else
    {
        m_timer.Stop();
        if (s_bHotDrawn)
        {
            DrawCombo(kFlat, m_clrFace, m_clrFace);
            s_bHotDrawn = false;
        }
    }
}

void CFlatComboBox::OnPaint(wxPaintEvent& event)
{
    wxGenericComboCtrl::OnPaintEvent(event);
    // Style 0 means nothing is stored, so the control's own painting stands alone.
    if (m_nDrawnStyle == 0)
        return;
    wxPaintDC dc(this);
    DrawCombo(dc, m_nDrawnStyle, m_clrDrawnTopLeft, m_clrDrawnBottomRight);
}

void CFlatComboBox::OnSysColorChange(wxSysColourChangedEvent& event)
{
    // The default processing is called, not skipped to, so that a derived box's handler has the last word.
    wxWindow::OnSysColourChanged(event);
    // A system change can also change the metrics, so the button width is measured again.
    InitDropButtonWidth();
    InitColors();
}

void CFlatComboBox::OnSetFocus(wxFocusEvent& event)
{
    event.Skip();
    // Focus moving from the box's own edit field is ignored, so the look does not flicker.
    if (IsOwnWindow(event.GetWindow()))
        return;
    DrawCombo(kRaised, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW),
              wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
}

void CFlatComboBox::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (IsOwnWindow(event.GetWindow()))
        return;
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    DrawCombo(kFlat, face, face);
}

void CFlatComboBox::AddChild(wxWindowBase* child)
{
    // The base call runs first, so the child is registered before its events are bound.
    wxOwnerDrawnComboBox::AddChild(child);
    // Only the edit field: the drop-down list is a window of its own, as on Windows.
    // dynamic_cast, not wxDynamicCast: the macro static_casts the pointer to the target type before
    // it checks, which is undefined for the children that are not edit fields.
    if (dynamic_cast<wxTextCtrl*>(child) == nullptr)
        return;
    child->Bind(wxEVT_MOTION, &CFlatComboBox::OnChildMouse, this);
    child->Bind(wxEVT_LEFT_DOWN, &CFlatComboBox::OnChildMouse, this);
    child->Bind(wxEVT_LEFT_UP, &CFlatComboBox::OnChildMouse, this);
    child->Bind(wxEVT_SET_FOCUS, &CFlatComboBox::OnChildFocus, this);
    child->Bind(wxEVT_KILL_FOCUS, &CFlatComboBox::OnChildFocus, this);
}

void CFlatComboBox::OnChildMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION)
        OnMouseMove(event);
    else if (type == wxEVT_LEFT_DOWN)
        OnLButtonDown(event);
    else
        OnLButtonUp(event);
}

// Focus moving between the box and its edit field stays inside the box.
bool CFlatComboBox::IsOwnWindow(const wxWindow* window) const
{
    return window && (window == this || window->GetParent() == this);
}

void CFlatComboBox::OnChildFocus(wxFocusEvent& event)
{
    if (event.GetEventType() == wxEVT_SET_FOCUS)
        OnSetFocus(event);
    else
        OnKillFocus(event);
}

int CFlatComboBox::AddString(const wxString& text)
{
    const int index = Append(text);
    // Any negative result from Append is reported as -1.
    return index < 0 ? -1 : index;
}

void CFlatComboBox::ResetContent()
{
    Clear();
}

int CFlatComboBox::SetCurSel(int index)
{
    // An out-of-range index clears the selection and returns -1, as the combo API that this
    // mirrors does.
    if (index < 0 || index >= static_cast<int>(GetCount()))
    {
        SetSelection(wxNOT_FOUND);
        return -1;
    }
    SetSelection(index);
    return index;
}

std::intptr_t CFlatComboBox::GetItemData(int index) const
{
    if (index < 0 || index >= static_cast<int>(GetCount()))
        return -1;
    // The item data is kept as a pointer-sized integer in the client data and read back the same
    // way.
    return reinterpret_cast<std::intptr_t>(GetClientData(static_cast<unsigned>(index)));
}

int CFlatComboBox::SetItemData(int index, std::intptr_t data)
{
    if (index < 0 || index >= static_cast<int>(GetCount()))
        return -1;
    SetClientData(static_cast<unsigned>(index), reinterpret_cast<void*>(data));
    // It returns 0 once stored, or -1 for an index outside the items.
    return 0;
}

wxString CFlatComboBox::GetLBText(int index) const
{
    if (index < 0 || index >= static_cast<int>(GetCount()))
        return wxString();
    return GetString(static_cast<unsigned>(index));
}
