/*
 * Tests for CFlatComboBox's drawing and hot tracking, on two CDAOCombo boxes placed side by side
 * in a frame. The fixture installs a scripted cursor point and a fixed drop-button width in the
 * class's static state, and puts both back afterwards. Drawing tests render DrawCombo into a
 * bitmap and read pixels, using test colours that differ from one another. Event tests send mouse,
 * timer, focus and close-up events straight to a box, then read GetDrawnStyle, the shared hot flag
 * and whether the tracking timer runs. One test drives the real pointer instead.
 */
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>

#include "app/controls/daocombo.h"
#include "app/controls/flatcombobox.h"

namespace
{
// Distinct colours, so that every pixel says which step drew it.
const wxColour kTopLeft(10, 20, 30);
const wxColour kBottomRight(40, 50, 60);
const wxColour kHilite(250, 240, 230);
const wxColour kShadow(120, 110, 100);
const wxColour kDkShadow(5, 5, 5);
const wxColour kFace(200, 200, 190);
const wxColour kEdge(0, 160, 0);
// The bitmap is cleared to this colour first, so a pixel that still has it was not touched by
// DrawCombo.
const wxColour kBackground(255, 0, 255);

constexpr int kWidth = 200;
constexpr int kHeight = 30;
// Installed as s_cxDropButton in SetUp, so the button columns in the pixel tables (181 to 197, 17
// columns) do not depend on system metrics.
constexpr int kDropButton = 17;

// ScriptedCursor returns this point once SetUp installs it as the cursor source; tests move it to
// put the "pointer" inside or outside a box.
wxPoint g_cursor;
wxPoint ScriptedCursor()
{
    return g_cursor;
}

/// Runs the event loop until @p done or ten seconds have passed.
bool WaitFor(const std::function<bool()>& done)
{
    // done() is checked before the deadline, so a condition that is already true returns at once.
    // wxYield lets pending paint and timer events run between checks.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxYield();
        wxMilliSleep(5);
    }
    return true;
}

class FlatComboBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Below where the other GUI tests' dialogs open on the shared display, so that the real pointer
        // finds this window.
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("flat"), wxPoint(650, 820), wxSize(600, 180));
        m_first = Make<CDAOCombo>(wxPoint(10, 10));
        // The second box starts 20 pixels right of the first, so the two can be hovered one after
        // the other.
        m_second = Make<CDAOCombo>(wxPoint(10 + kWidth + 20, 10));
        m_frame->Show();
        // Client sizes and screen rectangles are read only after the frame is on screen.
        WaitFor([this] { return m_frame->IsShownOnScreen(); });
        // s_cxDropButton and s_bHotDrawn are static and shared by every box, so they are saved
        // here and reset in TearDown to keep state from passing between tests.
        m_savedDropButton = CFlatComboBox::s_cxDropButton;
        CFlatComboBox::s_cxDropButton = kDropButton;
        CFlatComboBox::s_bHotDrawn = false;
        // SetCursorSource returns the previous source, which TearDown installs again.
        m_previousSource = CFlatComboBox::SetCursorSource(&ScriptedCursor);
    }

    void TearDown() override
    {
        CFlatComboBox::SetCursorSource(m_previousSource);
        CFlatComboBox::s_cxDropButton = m_savedDropButton;
        CFlatComboBox::s_bHotDrawn = false;
        m_frame->Destroy();
        wxYield();
    }

    template <class T>
    T* Make(wxPoint pos)
    {
        auto* box = new T;
        // wxCB_SORT makes AddString return the sorted position, which the item-data test depends
        // on.
        box->Create(m_frame, wxID_ANY, wxString(), pos, wxSize(kWidth, kHeight), 0, nullptr, wxCB_DROPDOWN | wxCB_SORT);
        return box;
    }

    // These replace the system colours so that each drawing step shows up as its own colour in the
    // bitmap.
    static void SetTestColours(CFlatComboBox& box)
    {
        box.m_clrHilite = kHilite;
        box.m_clrShadow = kShadow;
        box.m_clrDkShadow = kDkShadow;
        box.m_clrFace = kFace;
        box.m_clrEdge = kEdge;
    }

    /// Draws a look into a bitmap of the box's size over kBackground.
    static wxImage Draw(const CFlatComboBox& box, int style)
    {
        // The memory DC sits in its own scope so that it releases the bitmap before ConvertToImage
        // reads it.
        wxBitmap bitmap(box.GetClientSize(), 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(kBackground));
            dc.Clear();
            // kTopLeft and kBottomRight are passed as the outer frame colours, which the tables
            // expect at the box's outer edges.
            box.DrawCombo(dc, style, kTopLeft, kBottomRight);
        }
        return bitmap.ConvertToImage();
    }

    static wxColour Pixel(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    // ProcessEvent handles the event at once, so the tests need no real input and no running event
    // loop.
    static void Send(wxWindow* window, wxEvent& event) { window->GetEventHandler()->ProcessEvent(event); }

    static void MouseEvent(CFlatComboBox* box, wxEventType type)
    {
        wxMouseEvent event(type);
        event.SetEventObject(box);
        Send(box, event);
    }

    // The timer is never started. It exists only to build an event with kTimerId, so sending the
    // event runs one tracking step as if the real timer had fired.
    static void Tick(CFlatComboBox* box)
    {
        wxTimer timer(box, CFlatComboBox::kTimerId);
        wxTimerEvent event(timer);
        Send(box, event);
    }

    // Five pixels in from the top-left corner, in screen coordinates, which is inside the box.
    static wxPoint Inside(const CFlatComboBox* box) { return box->GetScreenRect().GetTopLeft() + wxPoint(5, 5); }

    wxFrame* m_frame = nullptr;
    CDAOCombo* m_first = nullptr;
    CDAOCombo* m_second = nullptr;
    int m_savedDropButton = 0;
    CFlatComboBox::CursorSource m_previousSource = nullptr;
};

// One expected colour at one bitmap coordinate.
struct PixelCase
{
    int x, y;
    wxColour colour;
};

// A look to draw: the style passed to DrawCombo and whether the box is enabled first.
struct LookCase
{
    const char* name;
    int style;
    bool enabled;
    std::vector<PixelCase> pixels;
};

// The database-bound look: dark inner frame, edge lines, a box 200 x 30 with a 17-pixel button.
// Inner frame at 1, edge lines at columns 179 and 180, button frames from column 181 to 197.
const LookCase kLooks[] = {
    {"raised", CFlatComboBox::kRaised, true, {{0, 0, kTopLeft},       {0, 28, kTopLeft},     {198, 0, kTopLeft},
                                              {199, 0, kBottomRight}, {0, 29, kBottomRight}, {199, 29, kBottomRight},
                                              {1, 1, kDkShadow},      {198, 28, kDkShadow},  {100, 28, kDkShadow},
                                              {178, 10, kBackground}, {179, 10, kEdge},      {180, 10, kEdge},
                                              {100, 2, kEdge},        {181, 10, kFace},      {197, 10, kFace},
                                              {182, 10, kHilite},     {190, 2, kHilite},     {196, 10, kShadow},
                                              {190, 27, kShadow},     {190, 10, kBackground}}},
    {"pressed",
     CFlatComboBox::kPressed,
     true,
     {{0, 0, kTopLeft},
      {199, 29, kBottomRight},
      {1, 1, kDkShadow},
      {179, 10, kEdge},
      {180, 10, kEdge},
      {181, 10, kFace},
      {182, 10, kFace},
      {183, 10, kShadow},
      {190, 3, kShadow},
      {197, 10, kHilite},
      {190, 28, kHilite},
      {198, 10, kDkShadow},
      {190, 2, kFace}}},
    {"flat",
     CFlatComboBox::kFlat,
     true,
     {{0, 0, kTopLeft},
      {199, 29, kBottomRight},
      {1, 1, kDkShadow},
      {179, 10, kEdge},
      {180, 10, kEdge},
      {181, 10, kHilite},
      {182, 10, kHilite},
      {196, 10, kHilite},
      {190, 2, kHilite},
      {190, 27, kHilite},
      {197, 10, kFace},
      {183, 10, kBackground}}},
    {"disabled",
     CFlatComboBox::kRaised,
     false,
     {{0, 0, kTopLeft},
      {199, 29, kBottomRight},
      {1, 1, kHilite},
      {198, 28, kHilite},
      {179, 10, kEdge},
      {180, 10, kEdge},
      {181, 10, kFace},
      {182, 10, kFace},
      {196, 10, kFace},
      {197, 10, kFace},
      {190, 2, kFace},
      {190, 27, kFace},
      {183, 10, kBackground}}},
};

// The disabled case passes kRaised yet expects a hilite inner frame and face-coloured button
// frames, so the enabled state decides the disabled look whatever style is asked for.
TEST_F(FlatComboBoxTest, DrawsEachLookWithTheFrameGeometry)
{
    // Every coordinate in kLooks assumes a 200 by 30 client area, so a different size stops the
    // test rather than giving false pixel failures.
    ASSERT_EQ(m_first->GetClientSize(), wxSize(kWidth, kHeight));
    SetTestColours(*m_first);
    for (const LookCase& look : kLooks)
    {
        SCOPED_TRACE(look.name);
        m_first->Enable(look.enabled);
        const wxImage image = Draw(*m_first, look.style);
        for (const PixelCase& p : look.pixels)
            EXPECT_EQ(Pixel(image, p.x, p.y), p.colour) << "pixel " << p.x << "," << p.y;
    }
}

// A plain CFlatComboBox draws its inner frame in the face colour, and columns 179 and 180 keep the
// background because it has no edge lines.
TEST_F(FlatComboBoxTest, PlainBoxHasAFaceInnerFrameAndNoEdgeLines)
{
    auto* plain = Make<CFlatComboBox>(wxPoint(10, 60));
    SetTestColours(*plain);
    const wxImage image = Draw(*plain, CFlatComboBox::kRaised);
    EXPECT_EQ(Pixel(image, 1, 1), kFace);
    EXPECT_EQ(Pixel(image, 100, 28), kFace);
    EXPECT_EQ(Pixel(image, 179, 10), kBackground);
    EXPECT_EQ(Pixel(image, 180, 10), kBackground);
    EXPECT_EQ(Pixel(image, 182, 10), kHilite);
}

// CDAOCombo turns on the dark frame and edge lines and draws its edges in the highlight colour. A
// plain box has both off and uses the window colour for its edge.
TEST_F(FlatComboBoxTest, DatabaseBoxSetsItsOwnLook)
{
    EXPECT_TRUE(m_first->m_bDarkFrame);
    EXPECT_TRUE(m_first->m_bEdgeLines);
    EXPECT_EQ(m_first->m_clrEdge, m_first->m_clrHilite);
    EXPECT_EQ(m_first->m_clrHilite, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
    EXPECT_EQ(m_first->m_clrDkShadow, wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW));
    auto* plain = Make<CFlatComboBox>(wxPoint(10, 60));
    EXPECT_FALSE(plain->m_bDarkFrame);
    EXPECT_FALSE(plain->m_bEdgeLines);
    EXPECT_EQ(plain->m_clrEdge, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

// Motion starts the tracking timer. A tick with the cursor inside draws raised and sets the shared
// hot flag. A tick one pixel past the bottom-right corner, which is outside the rectangle, draws
// flat, clears the flag and stops the timer.
TEST_F(FlatComboBoxTest, TimerRaisesOnEnterAndFlattensAndStopsOnLeave)
{
    MouseEvent(m_first, wxEVT_MOTION);
    EXPECT_TRUE(m_first->IsTrackingTimerRunning());

    g_cursor = Inside(m_first);
    Tick(m_first);
    EXPECT_EQ(m_first->GetDrawnStyle(), CFlatComboBox::kRaised);
    EXPECT_TRUE(CFlatComboBox::s_bHotDrawn);
    EXPECT_TRUE(m_first->IsTrackingTimerRunning());

    g_cursor = m_first->GetScreenRect().GetBottomRight() + wxPoint(1, 1);
    Tick(m_first);
    EXPECT_EQ(m_first->GetDrawnStyle(), CFlatComboBox::kFlat);
    EXPECT_FALSE(CFlatComboBox::s_bHotDrawn);
    EXPECT_FALSE(m_first->IsTrackingTimerRunning());

    // The edit field covers most of the box: the mouse over it is over the box.
    ASSERT_NE(m_first->GetTextCtrl(), nullptr);
    // Motion sent to the edit control also starts the box's timer.
    wxMouseEvent overEdit(wxEVT_MOTION);
    Send(m_first->GetTextCtrl(), overEdit);
    EXPECT_TRUE(m_first->IsTrackingTimerRunning());
}

// Left-down sets m_bLBtnDown. The next tick draws the pressed look, clears the hot flag and stops
// tracking. Left-up clears the flag and repaints with style 0, and later motion can raise the box
// again.
TEST_F(FlatComboBoxTest, ButtonDownDrawsPressedAndStopsTheTimer)
{
    g_cursor = Inside(m_first);
    MouseEvent(m_first, wxEVT_MOTION);
    Tick(m_first);
    ASSERT_EQ(m_first->GetDrawnStyle(), CFlatComboBox::kRaised);

    MouseEvent(m_first, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(m_first->m_bLBtnDown);
    Tick(m_first);
    EXPECT_EQ(m_first->GetDrawnStyle(), CFlatComboBox::kPressed);
    EXPECT_FALSE(CFlatComboBox::s_bHotDrawn);
    EXPECT_FALSE(m_first->IsTrackingTimerRunning());

    MouseEvent(m_first, wxEVT_LEFT_UP);
    EXPECT_FALSE(m_first->m_bLBtnDown);
    EXPECT_EQ(m_first->GetDrawnStyle(), 0) << "the repaint shows the control without the pressed look";

    // Moving again raises it again.
    MouseEvent(m_first, wxEVT_MOTION);
    Tick(m_first);
    EXPECT_EQ(m_first->GetDrawnStyle(), CFlatComboBox::kRaised);
}

// Here the button-up is never sent to the box. The close-up event alone clears m_bLBtnDown and
// repaints with style 0, so the box can be raised again afterwards.
TEST_F(FlatComboBoxTest, ClosingTheListEndsAPressWhoseButtonUpTheListTook)
{
    g_cursor = Inside(m_first);
    MouseEvent(m_first, wxEVT_MOTION);
    Tick(m_first);
    MouseEvent(m_first, wxEVT_LEFT_DOWN);
    Tick(m_first);
    ASSERT_EQ(m_first->GetDrawnStyle(), CFlatComboBox::kPressed);

    wxCommandEvent closed(wxEVT_COMBOBOX_CLOSEUP, m_first->GetId());
    closed.SetEventObject(m_first);
    Send(m_first, closed);
    EXPECT_FALSE(m_first->m_bLBtnDown);
    EXPECT_EQ(m_first->GetDrawnStyle(), 0);
    MouseEvent(m_first, wxEVT_MOTION);
    Tick(m_first);
    EXPECT_EQ(m_first->GetDrawnStyle(), CFlatComboBox::kRaised) << "the box rises again";
}

// The shared s_bHotDrawn flag keeps the second box from raising while the first is still drawn
// raised. Its timer keeps running, and only after the first box's tick sees the cursor outside and
// flattens does the second tick raise it.
TEST_F(FlatComboBoxTest, TwoBoxesAreNeverBothRaised)
{
    auto bothRaised = [this] {
        return m_first->GetDrawnStyle() == CFlatComboBox::kRaised &&
               m_second->GetDrawnStyle() == CFlatComboBox::kRaised;
    };
    g_cursor = Inside(m_first);
    MouseEvent(m_first, wxEVT_MOTION);
    Tick(m_first);
    ASSERT_EQ(m_first->GetDrawnStyle(), CFlatComboBox::kRaised);

    // Straight into the second box: its tick comes first and must wait for the first box.
    g_cursor = Inside(m_second);
    MouseEvent(m_second, wxEVT_MOTION);
    Tick(m_second);
    EXPECT_FALSE(bothRaised());
    EXPECT_NE(m_second->GetDrawnStyle(), CFlatComboBox::kRaised);
    EXPECT_TRUE(m_second->IsTrackingTimerRunning());

    Tick(m_first);
    EXPECT_EQ(m_first->GetDrawnStyle(), CFlatComboBox::kFlat);
    EXPECT_FALSE(m_first->IsTrackingTimerRunning());

    Tick(m_second);
    EXPECT_EQ(m_second->GetDrawnStyle(), CFlatComboBox::kRaised);
    EXPECT_FALSE(bothRaised());
}

// With a null cursor source the box reads the real pointer. Each WaitFor gives the real timer up
// to ten seconds to react to the simulated moves.
TEST_F(FlatComboBoxTest, RealTimerFollowsTheRealPointer)
{
    CFlatComboBox::SetCursorSource(nullptr);
    m_frame->Raise();
    wxYield();
    wxUIActionSimulator simulator;
    const wxRect rect = m_first->GetScreenRect();
    simulator.MouseMove(rect.GetLeft() + 20, rect.GetTop() + rect.GetHeight() / 2);
    ASSERT_TRUE(WaitFor([this] { return m_first->GetDrawnStyle() == CFlatComboBox::kRaised; }))
        << "no raised look while the pointer is over the box";
    EXPECT_TRUE(m_first->IsTrackingTimerRunning());

    // The pointer is moved 60 pixels below the box, so the next real tick finds it outside.
    simulator.MouseMove(rect.GetLeft() + 20, rect.GetBottom() + 60);
    ASSERT_TRUE(WaitFor([this] { return !m_first->IsTrackingTimerRunning(); }));
    EXPECT_EQ(m_first->GetDrawnStyle(), CFlatComboBox::kFlat);
    EXPECT_FALSE(CFlatComboBox::s_bHotDrawn);
}

// Focus draws the raised look at once without starting the timer. Losing focus draws flat and
// clears the shared hot flag.
TEST_F(FlatComboBoxTest, FocusDrawsRaisedAndFlatAtOnceWithoutTheTimer)
{
    wxFocusEvent in(wxEVT_SET_FOCUS);
    Send(m_first, in);
    EXPECT_EQ(m_first->GetDrawnStyle(), CFlatComboBox::kRaised);
    EXPECT_FALSE(m_first->IsTrackingTimerRunning());
    wxFocusEvent out(wxEVT_KILL_FOCUS);
    Send(m_first, out);
    EXPECT_EQ(m_first->GetDrawnStyle(), CFlatComboBox::kFlat);
    EXPECT_FALSE(CFlatComboBox::s_bHotDrawn);
}

// Test colours, edge lines turned off and a button width of 3 are set first. The event must read
// the system colours again, turn the database box's edge lines back on with the highlight colour
// as edge, and read a larger button width.
TEST_F(FlatComboBoxTest, SystemColourChangeReadsColoursAndButtonWidthAgain)
{
    SetTestColours(*m_first);
    m_first->m_bEdgeLines = false;
    CFlatComboBox::s_cxDropButton = 3;
    wxSysColourChangedEvent event;
    Send(m_first, event);
    EXPECT_EQ(m_first->m_clrHilite, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
    EXPECT_EQ(m_first->m_clrFace, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    EXPECT_EQ(m_first->m_clrEdge, m_first->m_clrHilite) << "the database box keeps its edge colour";
    EXPECT_TRUE(m_first->m_bEdgeLines);
    EXPECT_GT(CFlatComboBox::s_cxDropButton, 3);
}

// Sorting puts "Alfa" at 0 and moves "Zeta" to 1, and Zeta's data 7 moves with it. An out-of-range
// index gives -1 from both SetCurSel and GetItemData. ResetContent empties the list and clears the
// selection.
TEST_F(FlatComboBoxTest, ItemOperationsKeepItemDataWithTheirSortedItems)
{
    EXPECT_EQ(m_first->AddString(wxS("Zeta")), 0);
    m_first->SetItemData(0, 7);
    EXPECT_EQ(m_first->AddString(wxS("Alfa")), 0);
    m_first->SetItemData(0, -9);
    EXPECT_EQ(m_first->GetLBText(1), wxS("Zeta"));
    EXPECT_EQ(m_first->GetItemData(1), 7);
    EXPECT_EQ(m_first->GetItemData(0), -9);
    EXPECT_EQ(m_first->GetCurSel(), -1);
    EXPECT_EQ(m_first->SetCurSel(5), -1);
    EXPECT_EQ(m_first->GetItemData(5), -1);
    EXPECT_EQ(m_first->SetCurSel(1), 1);
    m_first->ResetContent();
    EXPECT_EQ(m_first->GetCount(), 0u);
    EXPECT_EQ(m_first->GetCurSel(), -1);
}
} // namespace
