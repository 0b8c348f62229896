/*
 * Tests for the Windows-style message box layer. They check how MB_ flags become a wx dialog
 * style, how wx button ids become IDOK and similar answers, and how AfxMessageBox and MessageBoxW
 * requests differ when they reach the installed handler. The last test shows real dialogs through
 * ShowMessageBoxDialog. A modal dialog hook reads the icon each dialog displays and answers OK at
 * once, so the expected theme icon can be compared pixel by pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <wx/artprov.h>
#include <wx/defs.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/modalhook.h>
#include <wx/statbmp.h>

#include "app/gui/messageboxdialog.h"

// Explicit icon flags give the same icon with or without afx. With no icon flag, afx picks a
// warning for OK and OK/Cancel and a question for the yes/no kinds, while a non-afx request gets
// wxICON_NONE.
TEST(MessageBoxDialog, FlagsGiveButtonsAndIcon)
{
    const struct
    {
        unsigned flags;
        bool afx;
        long style;
    } cases[] = {
        {MB_OK | MB_ICONERROR, true, wxOK | wxICON_ERROR},
        {MB_OK | MB_ICONEXCLAMATION, true, wxOK | wxICON_WARNING},
        {MB_OK | MB_ICONINFORMATION, true, wxOK | wxICON_INFORMATION},
        {MB_YESNO | MB_ICONQUESTION, true, wxYES_NO | wxICON_QUESTION},
        {MB_YESNO | MB_ICONEXCLAMATION, true, wxYES_NO | wxICON_WARNING},
        {MB_OKCANCEL | MB_ICONINFORMATION, false, wxOK | wxCANCEL | wxICON_INFORMATION},
        {MB_YESNOCANCEL | MB_ICONERROR, false, wxYES_NO | wxCANCEL | wxICON_ERROR},
        // No icon flag: the framework's default icon for AfxMessageBox, none for MessageBoxW.
        {MB_OK, true, wxOK | wxICON_WARNING},
        {MB_OKCANCEL, true, wxOK | wxCANCEL | wxICON_WARNING},
        {MB_YESNO, true, wxYES_NO | wxICON_QUESTION},
        {MB_YESNOCANCEL, true, wxYES_NO | wxCANCEL | wxICON_QUESTION},
        {MB_OK, false, wxOK | wxICON_NONE},
        {MB_YESNO, false, wxYES_NO | wxICON_NONE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " afx " << c.afx);
        MessageBoxRequest request{"text", "caption", c.flags, c.afx};
        EXPECT_EQ(MessageBoxDialogStyle(request), c.style);
    }
}

TEST(MessageBoxDialog, AnswersAreTheWindowsOnes)
{
    EXPECT_EQ(MessageBoxAnswer(wxID_OK), IDOK);
    EXPECT_EQ(MessageBoxAnswer(wxID_CANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxAnswer(wxID_YES), IDYES);
    EXPECT_EQ(MessageBoxAnswer(wxID_NO), IDNO);
}

TEST(MessageBoxDialog, AfxMessageBoxAsksForTheDefaultIconAndMessageBoxWDoesNot)
{
    std::vector<MessageBoxRequest> seen;
    // The handler records each request and answers IDOK without showing anything. The previous
    // handler is put back afterwards.
    MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return IDOK;
    });
    AfxMessageBox("a");
    MessageBoxW(nullptr, "b", "OLE DB Error Message", MB_OK);
    SetMessageBoxHandler(previous);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].defaultIcon);
    // AfxMessageBox fills in the caption with GetMessageBoxAppName, while MessageBoxW keeps the
    // caption it was given.
    EXPECT_EQ(seen[0].caption, GetMessageBoxAppName());
    EXPECT_FALSE(seen[1].defaultIcon);
    EXPECT_EQ(MessageBoxDialogStyle(seen[1]), wxOK | wxICON_NONE);
}

namespace
{
/// Answers every modal dialog at once with OK, after taking the icon it would show: the bitmap of
/// its one picture, or an invalid image when it has none.
class CIconTaker : public wxModalDialogHook
{
public:
    CIconTaker() { Register(); }
    ~CIconTaker() override { Unregister(); }

    wxImage m_icon;
    int m_dialogs = 0;

protected:
    // Returning wxID_NONE lets the dialog go on. Any other id keeps it from showing and becomes
    // the result of ShowModal.
    int Enter(wxDialog* dialog) override
    {
        // The generic box asks once before it makes its controls and once more when it shows them.
        if (dynamic_cast<wxGenericMessageDialog*>(dialog) != nullptr && dialog->GetChildren().empty())
            return wxID_NONE;
        ++m_dialogs;
        // Reset for each dialog, so one without a shown picture leaves an invalid image.
        m_icon = wxImage();
        for (wxWindow* child : dialog->GetChildren())
            if (auto* picture = dynamic_cast<wxStaticBitmap*>(child); picture != nullptr && picture->IsShown())
                m_icon = picture->GetBitmap().ConvertToImage();
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// Compares only the three RGB bytes per pixel; alpha is not compared.
bool SamePixels(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}
} // namespace

// The box the user sees carries the theme's icon of its flags (GTK's own message dialog shows
// none), and none where a MessageBoxW names none.
TEST(MessageBoxDialog, ShowsTheIconOfItsFlags)
{
    const struct
    {
        unsigned flags;
        bool afx;
        wxArtID art; // empty: no icon
    } cases[] = {
        {MB_OK | MB_ICONERROR, true, wxART_ERROR},
        {MB_OK | MB_ICONEXCLAMATION, true, wxART_WARNING},
        {MB_YESNO | MB_ICONQUESTION, true, wxART_QUESTION},
        {MB_OK | MB_ICONINFORMATION, true, wxART_INFORMATION},
        {MB_OK, true, wxART_WARNING},
        {MB_OK, false, wxArtID()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " afx " << c.afx);
        // Made inside the loop, so each case registers a new hook and unregisters it when the
        // iteration ends.
        CIconTaker taker;
        EXPECT_EQ(ShowMessageBoxDialog(MessageBoxRequest{"The disk is full.", "Varnholt Tool", c.flags, c.afx}), IDOK);
        // The generic box's first call, before it has children, is skipped and not counted, so one
        // box counts once.
        ASSERT_EQ(taker.m_dialogs, 1);
        if (c.art.empty())
        {
            EXPECT_FALSE(taker.m_icon.IsOk());
            continue;
        }
        ASSERT_TRUE(taker.m_icon.IsOk()) << "no icon";
        // The expected icon is the art provider's bitmap at message-box size for the same art id.
        const wxImage expected = wxArtProvider::GetBitmap(c.art, wxART_MESSAGE_BOX).ConvertToImage();
        ASSERT_TRUE(expected.IsOk()) << "the theme has no icon " << c.art;
        EXPECT_TRUE(SamePixels(taker.m_icon, expected));
    }
}
