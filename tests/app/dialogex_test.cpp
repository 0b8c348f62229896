/*
 * Tests CDialogEx's modal run and data exchange against a small template loaded from memory. Each
 * test builds a dialog and lets CScriptedModalRun act on it while it is up. The script reads
 * controls or clicks buttons through the event handler. The test then checks what DoModal returned
 * and what the exchange wrote back to the members. CMessageBoxScript in the fixture records
 * message boxes, so the error paths (no template, a control missing from it, a thrown handler) can
 * be asserted.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <wx/button.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "app/gui/dataexchange.h"
#include "app/gui/dialogex.h"
#include "apptesting.h"
#include "support/messageboxscript.h"

namespace
{
// A small template of its own: an edit 7001, OK and Cancel.
constexpr int kTestTemplate = 7000;
// The dialog's name is the decimal id, so kTestTemplate finds it; naming the buttons wxID_OK and
// wxID_CANCEL gives them the ids that Click sends.
const char kTestXrc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="7000">
    <title>Test</title>
    <size>120,60d</size>
    <object class="wxTextCtrl" name="7001"><pos>6,6d</pos><size>100,12d</size></object>
    <object class="wxButton" name="wxID_OK"><label>OK</label><pos>6,30d</pos><size>40,14d</size></object>
    <object class="wxButton" name="wxID_CANCEL"><label>Cancel</label><pos>60,30d</pos><size>40,14d</size></object>
  </object>
</resource>)";

void LoadTestTemplate()
{
    // The flag keeps each later SetUp from loading the same document into the global resource set
    // a second time; if an assertion below fails, it stays false.
    static bool loaded = false;
    if (loaded)
        return;
    // Subtracting one drops the array's terminating null, so the parser sees only the XML text.
    wxMemoryInputStream stream(kTestXrc, sizeof kTestXrc - 1);
    // The document is passed to LoadDocument, which takes ownership of it, so it is not deleted
    // here.
    auto* document = new wxXmlDocument(stream);
    ASSERT_TRUE(document->IsOk());
    ASSERT_TRUE(wxXmlResource::Get()->LoadDocument(document, "dialogex_test.xrc"));
    loaded = true;
}

/// A dialog that exchanges its text with control @p id (7001, or a missing one).
class CTextDlg : public CDialogEx
{
public:
    explicit CTextDlg(int id = 7001) : CDialogEx(kTestTemplate), m_id(id) {}

    wxString m_strText;
    wxTextCtrl* m_edit = nullptr;
    int m_nInits = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The control is bound before the text is exchanged; with id 7999 the template has no such
        // control, and DoModal gives -1 with an error box.
        DDX_Control(pDX, m_id, m_edit);
        DDX_Text(pDX, m_id, m_strText);
    }
    bool OnInitDialog() override
    {
        // Counted so the OK test can check that initialisation ran exactly once before its script.
        ++m_nInits;
        return CDialogEx::OnInitDialog();
    }

private:
    int m_id;
};

void Click(CDialogEx& dlg, int id)
{
    // The event goes straight to the dialog's handler instead of simulated input, so no screen
    // interaction is needed.
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dlg.FindWindow(id));
    dlg.GetEventHandler()->SafelyProcessEvent(click);
}

class DialogEx : public testing::Test
{
protected:
    void SetUp() override { LoadTestTemplate(); }
    CMessageBoxScript m_boxes;
};
} // namespace

TEST_F(DialogEx, OkReadsTheControlsBackAndEndsWithIdok)
{
    CTextDlg dlg;
    dlg.m_strText = "first";
    CScriptedModalRun run([](CDialogEx& d) {
        auto& text = static_cast<CTextDlg&>(d);
        EXPECT_EQ(text.m_nInits, 1);
        ASSERT_NE(text.m_edit, nullptr);
        EXPECT_EQ(text.m_edit->GetValue(), "first");
        text.m_edit->ChangeValue("second");
        Click(d, wxID_OK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strText, "second");
    EXPECT_FALSE(dlg.IsShown());
}

TEST_F(DialogEx, CancelEndsWithIdcancelAndKeepsTheMembers)
{
    CTextDlg dlg;
    dlg.m_strText = "kept";
    CScriptedModalRun run([](CDialogEx& d) {
        static_cast<CTextDlg&>(d).m_edit->ChangeValue("typed");
        Click(d, wxID_CANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_strText, "kept");
}

TEST_F(DialogEx, MissingTemplateGivesMinusOne)
{
    CDialogEx dlg(4711);
    bool ran = false;
    CScriptedModalRun run([&](CDialogEx&) { ran = true; });
    // Silences the log that the lookup of the missing template 4711 produces, only while this
    // object lives.
    wxLogNull quiet;
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(ran);
}

TEST_F(DialogEx, ExchangeWithAMissingControlGivesMinusOneAndAnErrorBox)
{
    CTextDlg dlg(7999);
    bool ran = false;
    CScriptedModalRun run([&](CDialogEx&) { ran = true; });
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(ran);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].flags, MB_ICONERROR);
    EXPECT_TRUE(m_boxes.Boxes()[0].text.Contains("7999"));
}

TEST_F(DialogEx, ExchangeRefusesAControlOfAnotherKind)
{
    CTextDlg dlg;
    CScriptedModalRun run([](CDialogEx& d) {
        CDataExchange dx(&d, false);
        wxButton* button = nullptr;
        // Control 7001 is a wxTextCtrl, so asking for a wxButton throws and leaves the pointer
        // null.
        EXPECT_THROW(DDX_Control(&dx, 7001, button), std::logic_error);
        EXPECT_EQ(button, nullptr);
    });
    dlg.DoModal();
}

TEST_F(DialogEx, NoExceptionLeavesAHandler)
{
    CDialogEx::RunHandler([] { throw std::runtime_error("disk full"); });
    // A throw that is not a std::exception gives the generic text, checked as the second box.
    CDialogEx::RunHandler([] { throw 42; });
    bool ran = false;
    CDialogEx::RunHandler([&] { ran = true; });

    EXPECT_TRUE(ran);
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "disk full");
    EXPECT_EQ(m_boxes.Boxes()[0].flags, MB_ICONERROR);
    EXPECT_EQ(m_boxes.Boxes()[1].text, "An unexpected error occurred.");
}
