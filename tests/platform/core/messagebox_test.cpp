/*
 * Checks the message-box calls against a scripted handler: each CMessageBoxScript records every
 * box shown (caption, text, flags) and answers with a queued reply or the box's default. Scripts
 * nest, and ending one hands boxes back to the script before it.
 */
#include <gtest/gtest.h>

#include "core/messagebox.h"
#include "support/messageboxscript.h"

TEST(MessageBox, AfxBoxIsCaptionedWithTheAppNameAndKeepsFlagsAsPassed)
{
    CMessageBoxScript script;
    script.Answer(IDYES);
    EXPECT_EQ(AfxMessageBox(wxS("Proceed?"), MB_YESNO), IDYES);
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].caption, wxS("Varnholt Tool"));
    EXPECT_EQ(script.Boxes()[0].flags, MB_YESNO);
}

TEST(MessageBox, UnscriptedBoxesGetTheirDefaultAnswer)
{
    CMessageBoxScript script;
    EXPECT_EQ(AfxMessageBox(wxS("Done"), MB_OK | MB_ICONINFORMATION), IDOK);
    // With no answer queued, an OK box gives IDOK and a yes/no box gives IDNO.
    EXPECT_EQ(MessageBoxW(nullptr, wxS("Sure?"), wxS("Question"), MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[1].caption, wxS("Question"));
}

TEST(MessageBox, ScriptRestoresThePreviousHandler)
{
    CMessageBoxScript outer;
    {
        CMessageBoxScript inner;
        // Only the inner script records this box; the outer one sees just the box shown after the
        // inner scope ends.
        AfxMessageBox(wxS("inner"));
        EXPECT_EQ(inner.Boxes().size(), 1u);
    }
    AfxMessageBox(wxS("outer"));
    ASSERT_EQ(outer.Boxes().size(), 1u);
    EXPECT_EQ(outer.Boxes()[0].text, wxS("outer"));
}
