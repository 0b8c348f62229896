// The dialogs on the screen: the layout rule over every control of both templates (run at 96 dpi
// with the suite and at 120 dpi by the app.layout120 test), Escape over an open drop-down list,
// and a walk through the main dialog that must leave nothing from GTK on stderr.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <unistd.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combo.h>
#include <wx/statbox.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "app/controls/daocombo.h"
#include "app/gui/resource.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/admindlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "support/scratchdir.h"

namespace
{
/// Runs the event loop for @p ms milliseconds, or until @p done.
bool Settle(int ms, const std::function<bool()>& done = {})
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        if (done && done())
            return true;
        wxYield();
        wxMilliSleep(10);
    }
    return !done || done();
}

/// The font resolution GTK lays out with: its "gtk-xft-dpi" setting (96 when it has none).
/// Read through the loaded toolkit itself, as the build has no GTK headers.
double ToolkitFontDpi()
{
    using SettingsGetDefault = void* (*)();
    using ObjectGet = void (*)(void*, const char*, ...);
    void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* gobject = dlopen("libgobject-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (gtk == nullptr || gobject == nullptr)
        return 0;
    auto settingsGetDefault = reinterpret_cast<SettingsGetDefault>(dlsym(gtk, "gtk_settings_get_default"));
    auto objectGet = reinterpret_cast<ObjectGet>(dlsym(gobject, "g_object_get"));
    if (settingsGetDefault == nullptr || objectGet == nullptr)
        return 0;
    int dpi1024 = -1;
    objectGet(settingsGetDefault(), "gtk-xft-dpi", &dpi1024, nullptr);
    return dpi1024 > 0 ? dpi1024 / 1024.0 : 96.0;
}

/// One control of a template as the template states it, in dialog units.
struct TemplateControl
{
    wxString name;
    wxPoint pos;
    wxSize size;
};

wxPoint ParsePair(const wxString& text)
{
    long x = 0, y = 0;
    text.BeforeFirst(',').ToLong(&x);
    text.AfterFirst(',').BeforeLast('d').ToLong(&y);
    return wxPoint(static_cast<int>(x), static_cast<int>(y));
}

std::vector<TemplateControl> ReadTemplate(int id)
{
    std::vector<TemplateControl> controls;
    const wxXmlNode* dialog = wxXmlResource::Get()->GetResourceNode(wxString::Format("%d", id));
    for (const wxXmlNode* object = dialog ? dialog->GetChildren() : nullptr; object; object = object->GetNext())
    {
        if (object->GetName() != "object")
            continue;
        TemplateControl control{object->GetAttribute("name"), {}, {}};
        for (const wxXmlNode* param = object->GetChildren(); param; param = param->GetNext())
        {
            if (param->GetName() == "pos")
                control.pos = ParsePair(param->GetNodeContent());
            else if (param->GetName() == "size")
            {
                const wxPoint size = ParsePair(param->GetNodeContent());
                control.size = wxSize(size.x, size.y);
            }
        }
        controls.push_back(control);
    }
    return controls;
}

/// The text a control shows (a wrapped label's with its line breaks), or empty for a control
/// without text of its own.
wxString ShownText(wxWindow* control)
{
    if (auto* label = dynamic_cast<wxStaticText*>(control))
        return wxControl::RemoveMnemonics(label->wxStaticText::GetLabel());
    if (dynamic_cast<wxButton*>(control) || dynamic_cast<wxCheckBox*>(control))
        return static_cast<wxControl*>(control)->GetLabelText();
    return wxString();
}

/// Every control of a shown dialog sits where its template puts it, is at least as large as the
/// template says and as its best size, and shows its whole text.
void ExpectFitted(CDialogEx& dialog, int templateId)
{
    const std::vector<TemplateControl> controls = ReadTemplate(templateId);
    ASSERT_FALSE(controls.empty());
    for (const TemplateControl& c : controls)
    {
        SCOPED_TRACE(c.name);
        wxWindow* control = dialog.FindWindow(XRCID(c.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetPosition(), dialog.ConvertDialogToPixels(c.pos));
        const wxSize size = control->GetSize();
        const wxSize templateSize = dialog.ConvertDialogToPixels(c.size);
        EXPECT_GE(size.x, templateSize.x);
        EXPECT_GE(size.y, templateSize.y);
        const wxSize best = CDialogEx::BestSizeOf(control);
        EXPECT_GE(size.x, best.x);
        EXPECT_GE(size.y, best.y);
        // Growing never runs into a control that the template keeps apart (group boxes hold others).
        const wxRect templateRect(dialog.ConvertDialogToPixels(c.pos), templateSize);
        for (const TemplateControl& o : controls)
        {
            wxWindow* other = dialog.FindWindow(XRCID(o.name));
            if (other == control || dynamic_cast<wxStaticBox*>(other) || dynamic_cast<wxStaticBox*>(control))
                continue;
            const wxRect otherTemplate(dialog.ConvertDialogToPixels(o.pos), dialog.ConvertDialogToPixels(o.size));
            // A combo box's template height is its dropped-down list's.
            if (!templateRect.Intersects(otherTemplate) && !dynamic_cast<wxComboCtrl*>(other) &&
                !dynamic_cast<wxComboCtrl*>(control))
            {
                EXPECT_FALSE(control->GetRect().Intersects(other->GetRect())) << "runs into " << o.name;
            }
        }
        // Independently of the toolkit's answer: each line of the text fits the control's width.
        const wxString text = ShownText(control);
        if (!text.empty())
        {
            wxClientDC dc(control);
            dc.SetFont(control->GetFont());
            for (const wxString& line : wxSplit(text, '\n', '\0'))
                EXPECT_LE(dc.GetTextExtent(line).x, size.x) << line;
        }
    }
}

/// Runs @p script on a dialog that is shown on the screen, instead of a modal loop.
void OnScreen(CDialogEx& dialog, const std::function<void(CDialogEx&)>& script)
{
    CScriptedModalRun run([&](CDialogEx& d) {
        d.Show();
        d.Raise();
        ASSERT_TRUE(Settle(5000, [&] { return d.IsShownOnScreen(); }));
        Settle(200);
        script(d);
        d.Hide();
    });
    dialog.DoModal();
}

class DialogOnScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        // The 120-dpi run names the resolution it was started with; it must be the toolkit's.
        if (const char* dpi = std::getenv("VARNHOLT_TEST_FONT_DPI"))
        {
            ASSERT_DOUBLE_EQ(ToolkitFontDpi(), std::atof(dpi));
        }
    }

    void Click(CDialogEx& dlg, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dlg.FindWindow(id));
        dlg.GetEventHandler()->SafelyProcessEvent(click);
    }

    CMessageBoxScript m_boxes;
    CVarnholtApp m_app;
};

/// Redirects the process's stderr into a file while it lives.
class CStderrCapture
{
public:
    CStderrCapture() : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(fileno(m_file), STDERR_FILENO);
    }
    ~CStderrCapture()
    {
        Stop();
        std::fclose(m_file);
    }
    CStderrCapture(const CStderrCapture&) = delete;
    CStderrCapture& operator=(const CStderrCapture&) = delete;

    /// @brief Puts stderr back. @return what was written to it meanwhile
    std::string Stop()
    {
        if (m_saved >= 0)
        {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
            std::rewind(m_file);
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;)
                m_text.append(buffer, n);
        }
        return m_text;
    }

private:
    std::FILE* m_file;
    int m_saved = -1;
    std::string m_text;
};
} // namespace

TEST_F(DialogOnScreen, MainDialogLayoutFitsEveryControl)
{
    m_app.m_strCompanyName = wxS("Climatech Varnholt S.r.l. - Admin");
    CVarnholtDlg dlg;
    OnScreen(dlg, [&](CDialogEx& d) {
        ExpectFitted(d, IDD_VARNHOLT_DIALOG);
        // A long company name wraps inside its room instead of running under the database name.
        wxWindow* company = d.FindWindow(IDC_COMPANY_NAME);
        wxWindow* database = d.FindWindow(IDC_DATABASE_NAME);
        EXPECT_LT(company->GetRect().GetRight(), database->GetPosition().x);
        wxString shown = ShownText(company);
        EXPECT_TRUE(shown.Contains(wxS("\n"))) << shown;
        shown.Replace(wxS("\n"), wxS(" "));
        EXPECT_EQ(shown, wxS("Climatech Varnholt S.r.l. - Admin"));
        // The label still answers the name it was given.
        EXPECT_EQ(static_cast<wxStaticText*>(company)->GetLabelText(), wxS("Climatech Varnholt S.r.l. - Admin"));
        const int wrappedHeight = company->GetSize().y;

        // Labels are fitted again when a command changes their text: a short name takes one line.
        static_cast<wxStaticText*>(d.FindWindow(IDC_CLOUD_STATE))->SetLabel(wxS("1: Brenvik uploaded a new db version"));
        static_cast<wxStaticText*>(company)->SetLabelText(wxS("Aria & Clima"));
        ExpectFitted(d, IDD_VARNHOLT_DIALOG);
        EXPECT_LT(company->GetSize().y, wrappedHeight);
    });
}

TEST_F(DialogOnScreen, CompanyChoiceLayoutFitsEveryControl)
{
    CScratchDir work(true);
    CAdminDlg dlg;
    OnScreen(dlg, [&](CDialogEx& d) { ExpectFitted(d, IDD_ADMIN_DIALOG); });
}

namespace
{
/// Ends the toolkit's file dialog that is up (the user's Cancel), a few ticks after it appeared.
class CFileDialogCloser : public wxTimer, public wxModalDialogHook
{
public:
    CFileDialogCloser() { Register(); }
    ~CFileDialogCloser() override { Unregister(); }

    void Notify() override
    {
        if (m_dialog == nullptr || !m_dialog->IsShownOnScreen() || ++m_ticks < 3)
            return;
        m_dialog->EndModal(wxID_CANCEL);
        m_closed = true;
        Stop();
    }

    bool m_closed = false;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<wxFileDialog*>(dialog) != nullptr)
            m_dialog = dialog;
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dialog == m_dialog)
            m_dialog = nullptr;
    }

private:
    wxDialog* m_dialog = nullptr;
    int m_ticks = 0;
};

/// The main dialog on the screen over a working folder with a price and a machine database.
class MainDialogOnScreen : public DialogOnScreen
{
protected:
    void SetUp() override
    {
        DialogOnScreen::SetUp();
        CCostFixture prezzi(m_dir.File("Prezzi.mdb"), CostSchema::Prezzi, "pz-key");
        prezzi.AddSampleData(20);
        CCostFixture macchine(m_dir.File("Macchine.mdb"), CostSchema::Macchine, "mc-key");
        macchine.AddSampleData(5);
        m_app.m_strPrezziPassword = wxS("pz-key");
        m_app.m_strMacchinePassword = wxS("mc-key");
        m_app.m_strCompanyName = wxS("Brenvik & Co");
    }

    void SignIn(CDialogEx& d, const std::string& name)
    {
        static_cast<wxTextCtrl*>(d.FindWindow(IDC_DATABASE_PATH))->ChangeValue(wxString::FromUTF8(m_dir.File(name)));
        Click(d, IDC_SIGN_IN);
        Settle(100);
    }

    /// Selects the first item and sends the change, as the user's choice does.
    void ChooseFirst(CDialogEx& d, int id)
    {
        auto* combo = static_cast<CDAOCombo*>(d.FindWindow(id));
        combo->SetSelection(0);
        wxCommandEvent change(wxEVT_COMBOBOX, id);
        change.SetEventObject(combo);
        d.GetEventHandler()->SafelyProcessEvent(change);
        Settle(100);
    }

    /// Opens a box's list, then presses the real Escape key.
    void EscapeOverOpenList(CDialogEx& d, int id)
    {
        SCOPED_TRACE(id);
        auto* combo = static_cast<CDAOCombo*>(d.FindWindow(id));
        ASSERT_TRUE(combo->IsEnabled());
        ASSERT_GT(combo->GetCount(), 0u);
        combo->SetFocus();
        combo->Popup();
        ASSERT_TRUE(Settle(3000, [&] { return combo->IsPopupShown(); }));
        wxUIActionSimulator().Char(WXK_ESCAPE);
        EXPECT_TRUE(Settle(3000, [&] { return !combo->IsPopupShown(); })) << "the list stayed open";
        Settle(100);
        EXPECT_EQ(d.GetEndCode(), -1) << "the program ended";
        EXPECT_TRUE(d.IsShown());
    }

    CScratchDir m_dir;
};
} // namespace

TEST_F(MainDialogOnScreen, EscapeWithAListOpenOnlyClosesTheList)
{
    CVarnholtDlg dlg;
    OnScreen(dlg, [&](CDialogEx& d) {
        SignIn(d, "Prezzi.mdb");
        ChooseFirst(d, IDC_CATEGORY1);
        for (int id : {IDC_CATEGORY1, IDC_CATEGORY2, IDC_CATEGORY3})
            EscapeOverOpenList(d, id);
        Click(d, IDC_SIGN_OUT);
        SignIn(d, "Macchine.mdb");
        EscapeOverOpenList(d, IDC_CATEGORY1); // the table list

        // Without an open list Escape still ends the window as Cancel.
        d.FindWindow(IDC_CATEGORY1)->SetFocus();
        Settle(100);
        wxUIActionSimulator().Char(WXK_ESCAPE);
        EXPECT_TRUE(Settle(3000, [&] { return d.GetEndCode() != -1; }));
        EXPECT_EQ(d.GetEndCode(), IDCANCEL);
    });
}

TEST_F(MainDialogOnScreen, CompanyChoiceEscapeOverItsListKeepsTheDialog)
{
    CScratchDir work(true);
    std::filesystem::create_directory("Archivi");
    {
        CCostFixture product("Archivi/VOVODIDO.mdb", CostSchema::Vovodido);
        product.Exec("INSERT INTO DBPASSWD VALUES (34, 'Beta Srl', 'pz34', 'mc34', '');");
    }
    CAdminDlg dlg;
    OnScreen(dlg, [&](CDialogEx& d) { EscapeOverOpenList(d, 1003); });
}

// Start (the window shown), sign-in, a category, the workbook browse with the real file dialog,
// sign-out: nothing of GTK's warnings, criticals or messages reaches stderr.
TEST_F(MainDialogOnScreen, WalkLeavesNothingFromGtkOnStderr)
{
    CStderrCapture capture;
    {
        CVarnholtDlg dlg;
        OnScreen(dlg, [&](CDialogEx& d) {
            SignIn(d, "Prezzi.mdb");
            ChooseFirst(d, IDC_CATEGORY1);
            // The file dialog is the toolkit's own; a timer closes it once it has been up a while.
            CFileDialogCloser closer;
            closer.Start(100);
            Click(d, IDC_BROWSE_EXCEL);
            closer.Stop();
            EXPECT_TRUE(closer.m_closed);
            Click(d, IDC_SIGN_OUT);
            Settle(300);
        });
    }
    const std::string text = capture.Stop();
    EXPECT_EQ(text.find("Gtk-"), std::string::npos) << text;
}
