#include <gtest/gtest.h>

#include <wx/defs.h>

#include "app/messageboxdialog.h"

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
    MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return IDOK;
    });
    AfxMessageBox("a");
    MessageBoxW(nullptr, "b", "OLE DB Error Message", MB_OK);
    SetMessageBoxHandler(previous);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].defaultIcon);
    EXPECT_EQ(seen[0].caption, GetMessageBoxAppName());
    EXPECT_FALSE(seen[1].defaultIcon);
    EXPECT_EQ(MessageBoxDialogStyle(seen[1]), wxOK | wxICON_NONE);
}
