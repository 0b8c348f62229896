/*
 * Tests for signing in to and out of a cost database, for navigating its tables and categories,
 * and for the cloud commands the main dialog enables. MainDialogTest writes a price and a machine
 * database with known passwords into a scratch folder and gives the app those passwords. It then
 * leaves an initialised dialog open. Tests drive the dialog only through sent events and helper
 * calls and read its state through Inside. SignedOutCommands sets up the dialog the same way, but
 * over a storage test environment with a connected cloud manager.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "app/controls/daocombo.h"
#include "app/gui/resource.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/admindlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "cloud/cloudtestenv.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "support/scratchdir.h"
#include "support/storagepeek.h"
#include "support/varnholtdlgtesting.h"

namespace
{
// Raw control ids that every failed sign-in and every sign-out must leave disabled; 1002 and 1008
// are among them, though a successful price sign-in leaves those two to the cloud state.
const int kTableControls[] = {1003, 1004, 1005, 1017, 1002, 1021, 1018, 1008, 1012};

/// A main dialog made and initialised (through a scripted modal run that leaves it open), over a
/// working folder with a price and a machine database.
class MainDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each database is created with its own password; the app is then given the same two, so
        // sign-in with the real files succeeds.
        m_prezzi = std::make_unique<CCostFixture>(m_dir.File("Prezzi.mdb"), CostSchema::Prezzi, "pz-key");
        m_prezzi->AddSampleData(60);
        m_macchine = std::make_unique<CCostFixture>(m_dir.File("Macchine.mdb"), CostSchema::Macchine, "mc-key");
        m_macchine->AddSampleData(9);
        m_app.m_strPrezziPassword = wxS("pz-key");
        m_app.m_strMacchinePassword = wxS("mc-key");
        m_app.m_strCompanyName = wxS("Brenvik & Co");
        CScriptedModalRun run([](CDialogEx&) {});
        // DoModal comes only after the files and app fields are set; the empty script returns at
        // once and leaves the dialog usable.
        m_dlg.DoModal();
    }

    void Click(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_dlg.FindWindow(id));
        m_dlg.GetEventHandler()->SafelyProcessEvent(click);
    }

    // Searches by item data, not by position or label, because the tests name items by the data
    // the dialog stores. Returns wxNOT_FOUND when no item carries it.
    static int IndexOf(CDAOCombo* combo, int itemData)
    {
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            if (combo->GetItemData(static_cast<int>(i)) == itemData)
                return static_cast<int>(i);
        return wxNOT_FOUND;
    }

    /// Selects the item with @p itemData and sends the selection change, as a user's choice does.
    void Choose(CDAOCombo* combo, int itemData)
    {
        const int index = IndexOf(combo, itemData);
        // A failed ASSERT here only returns from Choose; the calling test goes on, and its own
        // checks then report the effect.
        ASSERT_NE(index, wxNOT_FOUND) << itemData;
        // SetSelection sends no event in wxWidgets, so the combo-box event below is what makes the
        // dialog react.
        combo->SetSelection(index);
        wxCommandEvent change(wxEVT_COMBOBOX, combo->GetId());
        change.SetEventObject(combo);
        m_dlg.GetEventHandler()->SafelyProcessEvent(change);
    }

    void SignIn(const std::string& path)
    {
        // ChangeValue sets the text without a change event, so only the Sign In click acts on the
        // path.
        static_cast<wxTextCtrl*>(m_dlg.FindWindow(IDC_DATABASE_PATH))->ChangeValue(wxString::FromUTF8(path));
        Click(IDC_SIGN_IN);
    }

    // IsThisEnabled reads the control's own state, ignoring whether a parent window is disabled.
    bool Enabled(int id) { return m_dlg.FindWindow(id)->IsThisEnabled(); }
    bool Shown(int id) { return m_dlg.FindWindow(id)->IsShown(); }
    wxString Label(int id) { return m_dlg.FindWindow(id)->GetLabel(); }

    std::vector<wxString> Items(CDAOCombo* combo)
    {
        std::vector<wxString> items;
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            items.push_back(combo->GetString(i));
        return items;
    }

    wxListCtrl& List() { return *static_cast<wxListCtrl*>(m_dlg.FindWindow(IDC_LIST)); }

    // m_dlg is declared last: it is built after the app and fixtures and destroyed before them.
    CScratchDir m_dir;
    CMessageBoxScript m_boxes;
    CVarnholtApp m_app;
    std::unique_ptr<CCostFixture> m_prezzi;
    std::unique_ptr<CCostFixture> m_macchine;
    CVarnholtDlg m_dlg;
};
} // namespace

TEST_F(MainDialogTest, SignInToThePriceDatabaseOffersItsCategories)
{
    SignIn(m_dir.File("Prezzi.mdb"));
    ASSERT_EQ(m_boxes.Texts(), std::vector<wxString>{wxS("Correctly logged in")});
    EXPECT_EQ(m_boxes.Boxes()[0].flags, static_cast<unsigned>(MB_ICONINFORMATION));
    EXPECT_TRUE(Inside(m_dlg).m_costDb.IsOpen());
    EXPECT_EQ(Inside(m_dlg).m_strDbPath, wxString::FromUTF8(m_dir.File("Prezzi.mdb")));
    // Table type 0 is the one the dialog sets for a price database.
    EXPECT_EQ(Inside(m_dlg).m_nTableType, 0);
    // Import (1008) and export (1002) are the cloud state's to switch, below.
    for (int id : {1003, 1004, 1005, 1017, 1021, 1018, 1012})
        EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {IDC_SIGN_IN, IDC_DATABASE_PATH, IDC_BROWSE_DATABASE, IDC_CHANGE})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(IDC_SIGN_OUT));
    EXPECT_EQ(Items(Inside(m_dlg).m_comboCategory1).size(), 5u);
    // No category is chosen after sign-in, so the list has columns but no rows.
    EXPECT_EQ(Inside(m_dlg).m_comboCategory1->GetCurSel(), wxNOT_FOUND);
    EXPECT_EQ(m_dlg.GetCategory1Label()->GetLabel(), wxS("Category 1"));
    EXPECT_EQ(Label(IDC_DATABASE_NAME), wxS("Prezzi.mdb"));
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_GT(List().GetColumnCount(), 0);
    EXPECT_FALSE(Shown(IDC_IMPORT_FROM_FTP));
    // No storage connection: the state is unknown, and a user gets none of the six commands.
    EXPECT_EQ(Label(IDC_CLOUD_STATE), wxS("-"));
    for (int id : {1008, 1002, 1024, 1016, 1020, 1009})
        EXPECT_FALSE(Enabled(id)) << id;
    // Sign-in must leave no transaction open on the session.
    EXPECT_FALSE(Inside(m_dlg).m_costDb.m_session.InTransaction());
}

TEST_F(MainDialogTest, EmptyPathAsksForOne)
{
    // The path edit is still empty from SetUp, so the dialog refuses before trying to open
    // anything.
    Click(IDC_SIGN_IN);
    ASSERT_EQ(m_boxes.Texts(), std::vector<wxString>{wxS("Path not found.")});
    EXPECT_EQ(m_boxes.Boxes()[0].flags, static_cast<unsigned>(MB_ICONEXCLAMATION));
    EXPECT_FALSE(Inside(m_dlg).m_costDb.IsOpen());
}

TEST_F(MainDialogTest, LowerCasePrezziIsTheMachineDatabaseAndAFailedSignInSwitchesNothing)
{
    // The price file under a lower-case name is opened with the machine password, which fails.
    const std::string lower = m_dir.File("prezzi.mdb");
    std::filesystem::copy_file(m_dir.File("Prezzi.mdb"), lower);
    SignIn(lower);
    // A second attempt also fails and adds a second box, which shows the first failure left the
    // dialog ready to retry.
    SignIn(lower);
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_TRUE(m_boxes.Texts()[0].StartsWith(wxS("The database could not be opened.\n"))) << m_boxes.Texts()[0];
    EXPECT_FALSE(Inside(m_dlg).m_costDb.IsOpen());
    // The window is as before the attempts: no table list, no "Table" label.
    EXPECT_TRUE(Inside(m_dlg).m_strDbPassword.empty());
    EXPECT_EQ(Inside(m_dlg).m_nTableType, 0);
    EXPECT_EQ(Items(Inside(m_dlg).m_comboCategory1).size(), 0u);
    EXPECT_EQ(m_dlg.GetCategory1Label()->GetLabel(), wxS("Category 1"));
    EXPECT_TRUE(Enabled(IDC_SIGN_IN));

    // Then the machine database itself signs in with the machine password.
    m_boxes.Answer(IDOK);
    SignIn(m_dir.File("Macchine.mdb"));
    EXPECT_TRUE(Inside(m_dlg).m_costDb.IsOpen());
    EXPECT_EQ(Inside(m_dlg).m_strDbPassword, wxS("mc-key"));
    // The machine database sets table type 3 and fills the first combo with its six tables.
    EXPECT_EQ(Inside(m_dlg).m_nTableType, 3);
    EXPECT_EQ(Items(Inside(m_dlg).m_comboCategory1).size(), 6u);
}

// Each way a database fails to open is told with its reason below the first line, and the window
// switches nothing: no "Table" layout, no table list, no enabled table commands.
TEST_F(MainDialogTest, EveryFailedSignInSaysWhatWentWrong)
{
    // A path longer than SQLite takes: made short, then moved below a long folder.
    std::string longFolder = m_dir.Path();
    // Three 200-character folder names make the path several hundred characters long.
    for (int i = 0; i < 3; ++i)
        longFolder += "/" + std::string(200, 'f');
    std::filesystem::create_directories(longFolder);
    const std::string longPath = longFolder + "/Prezzi.mdb";
    std::filesystem::copy_file(m_dir.File("Prezzi.mdb"), longPath);
    { CCostFixture plain(m_dir.File("Prezzi_plain.mdb"), CostSchema::Prezzi); }
    WriteFileBytes(m_dir.File("Prezzi_empty.mdb"), "");
    WriteFileBytes(m_dir.File("Prezzi_text.mdb"), "IDCAT;DESCRIZIONE\r\n1;Ventilatori\r\n");
    std::filesystem::create_directory(m_dir.File("Prezzi_folder.mdb"));
    // Bytes that look like any encrypted database: nothing tells them from one with another key.
    std::string noise(8192, '\0');
    // A fixed seed makes the noise the same on every run.
    std::mt19937 bytes(7);
    for (char& c : noise)
        c = static_cast<char>(bytes());
    WriteFileBytes(m_dir.File("Macchine_noise.mdb"), noise);

    struct Case
    {
        std::string path;
        const char* reason; // a phrase of the line below the first
        std::function<void()> prepare;
    };
    // Holds a second connection for the locked case; it is reset after each sign-in so the lock
    // ends before the next case.
    std::unique_ptr<CCostFixture> holder;
    const Case cases[] = {
        {m_dir.File("Prezzi.mdb"), "password is wrong", [&] { m_app.m_strPrezziPassword = wxS("not-the-key"); }},
        {m_dir.File("Prezzi_missing.mdb"), "does not exist", {}},
        {m_dir.File("Macchine_missing.mdb"), "does not exist", {}},
        {m_dir.File("Prezzi_plain.mdb"), "plain SQLite", {}},
        {m_dir.File("Prezzi_empty.mdb"), "empty (0 bytes)", {}},
        {m_dir.File("Prezzi_text.mdb"), "text file", {}},
        {m_dir.File("Prezzi_folder.mdb"), "folder", {}},
        {m_dir.File("Macchine_noise.mdb"), "password is wrong", {}},
        {longPath, "longer than SQLite accepts", {}},
        // Another program writing the database holds it locked.
        {m_dir.File("Prezzi.mdb"), "Another program holds the database locked", [&] {
             holder = std::make_unique<CCostFixture>(CCostFixture::OpenExisting(m_dir.File("Prezzi.mdb"), "pz-key"));
             // SQLite's exclusive transaction keeps any other connection from reading the file, so
             // the dialog's open fails as locked.
             holder->Exec("BEGIN EXCLUSIVE");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path.substr(0, 120));
        // Restores the right password each time, because the first case replaces it.
        m_app.m_strPrezziPassword = wxS("pz-key");
        if (c.prepare)
            c.prepare();
        // A fresh script for each case, so the checks below see only this case's box.
        CMessageBoxScript boxes;
        SignIn(c.path);
        holder.reset();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const wxString text = boxes.Texts()[0];
        EXPECT_TRUE(text.StartsWith(wxS("The database could not be opened.\n"))) << text;
        EXPECT_TRUE(text.AfterFirst('\n').Contains(c.reason)) << text;
        EXPECT_EQ(boxes.Boxes()[0].flags, static_cast<unsigned>(MB_ICONERROR));
        EXPECT_FALSE(Inside(m_dlg).m_costDb.IsOpen());
        EXPECT_EQ(m_dlg.GetCategory1Label()->GetLabel(), wxS("Category 1"));
        EXPECT_EQ(Items(Inside(m_dlg).m_comboCategory1).size(), 0u);
        EXPECT_TRUE(Shown(IDC_CATEGORY2));
        EXPECT_TRUE(Enabled(IDC_SIGN_IN));
        EXPECT_FALSE(Enabled(IDC_SIGN_OUT));
        for (int id : kTableControls)
            EXPECT_FALSE(Enabled(id)) << id;
        // A failed sign-in leaves the list without even columns, unlike a successful one, which
        // sets columns.
        EXPECT_EQ(List().GetColumnCount(), 0);
    }
}

TEST_F(MainDialogTest, MachineDatabaseListsItsSixTablesAndLoadsEach)
{
    SignIn(m_dir.File("Macchine.mdb"));
    ASSERT_TRUE(Inside(m_dlg).m_costDb.IsOpen());
    const std::vector<wxString> expected = {wxS("Additional Cutout/Fori per lamiere"),
                                            wxS("Attenuations/Attenuazioni"),
                                            wxS("Metal sheet/Lamierati"),
                                            wxS("Model box Eurovent"),
                                            wxS("Pressure drops/Perdite di carico var"),
                                            wxS("Section length/Info len sezioni")};
    EXPECT_EQ(Items(Inside(m_dlg).m_comboCategory1), expected);
    // On the machine database the first combo's label becomes "Table", and the category controls
    // below are hidden.
    EXPECT_EQ(m_dlg.GetCategory1Label()->GetLabel(), wxS("Table"));
    for (int id : {IDC_CATEGORY2, IDC_CATEGORY3, IDC_APPEND, IDC_CLEAR_CATEGORY2, IDC_CLEAR_CATEGORY3})
        EXPECT_FALSE(Shown(id)) << id;
    EXPECT_EQ(Label(IDC_DATABASE_NAME), wxS("Macchine.mdb"));
    EXPECT_EQ(List().GetItemCount(), 0);

    struct TableCase
    {
        int item;
        const char* table;
        std::function<std::ptrdiff_t()> size;
    };
    // Each table's item data is its table type plus one: choosing item 4 loads LAMIERATI and sets
    // type 3, and item 9 gives type 8.
    const TableCase tables[] = {
        {4, "LAMIERATI", [&] { return Inside(m_dlg).m_arLamierati.GetSize(); }},
        {5, "FORI PER LAMIERE", [&] { return Inside(m_dlg).m_arFori.GetSize(); }},
        {6, "INFO LEN SEZIONI", [&] { return Inside(m_dlg).m_arLenSezioni.GetSize(); }},
        {7, "PERDITE DI CARICO VAR", [&] { return Inside(m_dlg).m_arPCarico.GetSize(); }},
        {8, "ATTENUAZIONI_SEZ", [&] { return Inside(m_dlg).m_arAtt.GetSize(); }},
        {9, "CARATTERISTICHE_STRUTTURALI", [&] { return Inside(m_dlg).m_arEurovent.GetSize(); }},
    };
    for (const TableCase& table : tables)
    {
        Choose(Inside(m_dlg).m_comboCategory1, table.item);
        EXPECT_EQ(Inside(m_dlg).m_nTableType, table.item - 1);
        // The fixture counts the table's rows itself, so both the dialog's array and its list must
        // match the file.
        const long long rows = m_macchine->QueryInt(std::string("SELECT COUNT(*) FROM [") + table.table + "]");
        EXPECT_EQ(table.size(), rows) << table.table;
        EXPECT_EQ(List().GetItemCount(), rows) << table.table;
        EXPECT_FALSE(Inside(m_dlg).m_costDb.m_session.InTransaction()) << table.table;
    }
    EXPECT_EQ(m_boxes.Texts(), std::vector<wxString>{wxS("Correctly logged in")});
}

// Loads a machine table, signs out and in to the price database, loads prices, then signs out
// again.
TEST_F(MainDialogTest, SignOutClearsTheListAndOnlyThePriceArrays)
{
    SignIn(m_dir.File("Macchine.mdb"));
    Choose(Inside(m_dlg).m_comboCategory1, 4);
    ASSERT_GT(Inside(m_dlg).m_arLamierati.GetSize(), 0);
    Click(IDC_SIGN_OUT);
    SignIn(m_dir.File("Prezzi.mdb"));
    Choose(Inside(m_dlg).m_comboCategory1, 1);
    ASSERT_GT(Inside(m_dlg).m_arPrices.GetSize(), 0);
    Click(IDC_SIGN_OUT);

    EXPECT_FALSE(Inside(m_dlg).m_costDb.IsOpen());
    // Sign-out empties the two price arrays, yet the machine array loaded earlier keeps every
    // LAMIERATI row.
    EXPECT_EQ(Inside(m_dlg).m_arPrices.GetSize(), 0);
    EXPECT_EQ(Inside(m_dlg).m_arComponentPrices.GetSize(), 0);
    EXPECT_EQ(Inside(m_dlg).m_arLamierati.GetSize(), m_macchine->QueryInt("SELECT COUNT(*) FROM LAMIERATI"));
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(List().GetColumnCount(), 0);
    for (CDAOCombo* combo : {Inside(m_dlg).m_comboCategory1, Inside(m_dlg).m_comboCategory2, Inside(m_dlg).m_comboCategory3})
        EXPECT_EQ(combo->GetCount(), 0u);
    for (int id : kTableControls)
        EXPECT_FALSE(Enabled(id)) << id;
    // Signed out, the path controls are usable again and only Sign In of the pair is enabled.
    for (int id : {IDC_SIGN_IN, IDC_DATABASE_PATH, IDC_BROWSE_DATABASE, IDC_CHANGE})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(IDC_SIGN_OUT));
}

TEST_F(MainDialogTest, CategoriesComeFromTheDatabaseSignedInNow)
{
    SignIn(m_dir.File("Prezzi.mdb"));
    Click(IDC_SIGN_OUT);
    // A second price database with categories of its own.
    {
        // The braces close this fixture, so its one category is in the file before sign-in; the
        // result shows none of the first database's categories remain.
        CCostFixture other(m_dir.File("Prezzi2.mdb"), CostSchema::Prezzi, "pz-key");
        other.Exec("INSERT INTO CATEGORIA1 VALUES (77, 'Only here')");
    }
    SignIn(m_dir.File("Prezzi2.mdb"));
    EXPECT_EQ(Items(Inside(m_dlg).m_comboCategory1), std::vector<wxString>{wxS("Only here")});
}

TEST_F(MainDialogTest, FtpImportIsOfferedToItsCompanyOnThePriceDatabase)
{
    // Company 426 is offered the FTP import and company 427 is not; the file name's case decides
    // only the password and tables, not the offer.
    m_app.m_cloudManager.SetCompany(426);
    const std::string upper = m_dir.File("PREZZI_2021.mdb");
    std::filesystem::copy_file(m_dir.File("Macchine.mdb"), upper);
    m_app.m_strMacchinePassword = wxS("mc-key");
    // "PREZZI" in upper case does not match "Prezzi", so this machine-database copy opens with the
    // machine password.
    SignIn(upper); // no "Prezzi": the machine tables, yet the import is offered
    EXPECT_TRUE(Shown(IDC_IMPORT_FROM_FTP));
    EXPECT_TRUE(Shown(IDC_PROGRESS));
    Click(IDC_SIGN_OUT);
    EXPECT_FALSE(Shown(IDC_IMPORT_FROM_FTP));
    m_app.m_cloudManager.SetCompany(427);
    SignIn(m_dir.File("Prezzi.mdb"));
    EXPECT_FALSE(Shown(IDC_IMPORT_FROM_FTP));
}

TEST_F(MainDialogTest, CategoriesNarrowThePrices)
{
    SignIn(m_dir.File("Prezzi.mdb"));
    // Choosing category 1 alone also selects the first category 2 and the first category 3, so the
    // prices are already narrowed by all three.
    Choose(Inside(m_dlg).m_comboCategory1, 2);
    // The first category 2 and the first category 3 below it are chosen on the way.
    const int category2 = static_cast<int>(Inside(m_dlg).m_comboCategory2->GetItemData(Inside(m_dlg).m_comboCategory2->GetCurSel()));
    const int category3 = static_cast<int>(Inside(m_dlg).m_comboCategory3->GetItemData(Inside(m_dlg).m_comboCategory3->GetCurSel()));
    auto count = [&](const std::string& where) {
        return m_prezzi->QueryInt("SELECT COUNT(*) FROM PREZZI WHERE " + where);
    };
    const std::string c1 = "CATEGORIA1 = 2", c2 = " AND CATEGORIA2 = " + std::to_string(category2),
                      c3 = " AND CATEGORIA3 = " + std::to_string(category3);
    EXPECT_EQ(Inside(m_dlg).m_arPrices.GetSize(), count(c1 + c2 + c3));
    EXPECT_EQ(List().GetItemCount(), Inside(m_dlg).m_arPrices.GetSize());
    EXPECT_TRUE(Enabled(IDC_CLEAR_CATEGORY2));
    EXPECT_TRUE(Enabled(IDC_CLEAR_CATEGORY3));

    // Each clear drops one filter and reloads: clearing category 3 counts rows over categories 1
    // and 2 only, and then clearing category 2 over category 1 alone.
    Click(IDC_CLEAR_CATEGORY3);
    EXPECT_EQ(Inside(m_dlg).m_arPrices.GetSize(), count(c1 + c2));
    EXPECT_FALSE(Enabled(IDC_CLEAR_CATEGORY3));
    Click(IDC_CLEAR_CATEGORY2);
    EXPECT_EQ(Inside(m_dlg).m_arPrices.GetSize(), count(c1));
    // The data gives category 1 more rows than the narrower filter, so clearing category 2 really
    // widens the list.
    EXPECT_GT(count(c1), count(c1 + c2));
    EXPECT_EQ(Inside(m_dlg).m_nTableType, 0);
    EXPECT_FALSE(Inside(m_dlg).m_costDb.m_session.InTransaction());
    EXPECT_EQ(m_boxes.Texts(), std::vector<wxString>{wxS("Correctly logged in")});
}

TEST_F(MainDialogTest, ComponentAndMixingBoxCategoriesSwitchTheTable)
{
    SignIn(m_dir.File("Prezzi.mdb"));
    // Item data 101 switches to table type 1; its category 2 items carry the component type plus
    // 1000, e.g. item 1003 filters TIPOCOMP = 3.
    Choose(Inside(m_dlg).m_comboCategory1, 101);
    EXPECT_EQ(Inside(m_dlg).m_nTableType, 1);
    const int item2 = static_cast<int>(Inside(m_dlg).m_comboCategory2->GetItemData(Inside(m_dlg).m_comboCategory2->GetCurSel()));
    EXPECT_EQ(Inside(m_dlg).m_nCategory2, item2 - 1000);
    EXPECT_EQ(Inside(m_dlg).m_arComponentPrices.GetSize(),
              m_prezzi->QueryInt("SELECT COUNT(*) FROM [COMPONENTI STRUTTURA] WHERE TIPOCOMP = " +
                                 std::to_string(item2 - 1000)));
    Click(IDC_CLEAR_CATEGORY2);
    EXPECT_EQ(Inside(m_dlg).m_arComponentPrices.GetSize(), m_prezzi->QueryInt("SELECT COUNT(*) FROM [COMPONENTI STRUTTURA]"));

    // Mixing boxes: 45 price columns before the table was read, then the table's own count.
    const long long priceColumns =
        static_cast<long long>(m_prezzi->QueryRows("PRAGMA table_info([PREZZI CAMERA DI MISCELA])").size()) - 4;
    // The test needs a count other than 45, so the two reloads below give different column counts.
    ASSERT_NE(priceColumns, 45);
    const int mixingBoxes = IndexOf(Inside(m_dlg).m_comboCategory1, 102);
    ASSERT_GE(mixingBoxes, 0);
    Inside(m_dlg).m_comboCategory1->SetSelection(mixingBoxes);
    // Set directly, without events, so the reload sees only category 1 chosen.
    Inside(m_dlg).m_comboCategory2->SetSelection(wxNOT_FOUND);
    Inside(m_dlg).m_comboCategory3->SetSelection(wxNOT_FOUND);
    m_dlg.ReloadList();
    EXPECT_EQ(Inside(m_dlg).m_nTableType, 2);
    // The first reload shows 47 columns: the preset 45 price columns plus two, before the table
    // has been read.
    EXPECT_EQ(List().GetColumnCount(), 47);
    EXPECT_EQ(Inside(m_dlg).m_nMixturePriceColumns, priceColumns);
    EXPECT_EQ(Inside(m_dlg).m_arMixtureChambersPrices.GetSize(),
              m_prezzi->QueryInt("SELECT COUNT(*) FROM [PREZZI CAMERA DI MISCELA]"));
    m_dlg.ReloadList();
    // Once the table has been read, the next reload uses its own price-column count plus two.
    EXPECT_EQ(List().GetColumnCount(), priceColumns + 2);

    // Through the category change: the price list and material of the chosen items.
    Choose(Inside(m_dlg).m_comboCategory1, 102);
    EXPECT_EQ(List().GetColumnCount(), priceColumns + 2);
    const int listino =
        static_cast<int>(Inside(m_dlg).m_comboCategory2->GetItemData(Inside(m_dlg).m_comboCategory2->GetCurSel())) - 2000;
    const int item3 = static_cast<int>(Inside(m_dlg).m_comboCategory3->GetItemData(Inside(m_dlg).m_comboCategory3->GetCurSel()));
    // Category 3 item data packs listino and material: with listino 3 and item 4001, mat is 4001 -
    // 3000 - 999 = 2.
    const int mat = item3 - listino * 1000 - 999;
    EXPECT_EQ(Inside(m_dlg).m_nCategory2, listino);
    EXPECT_EQ(Inside(m_dlg).m_nCategory3, mat);
    EXPECT_EQ(Inside(m_dlg).m_arMixtureChambersPrices.GetSize(),
              m_prezzi->QueryInt("SELECT COUNT(*) FROM [PREZZI CAMERA DI MISCELA] WHERE IDLISTINO = " +
                                 std::to_string(listino) + " AND MAT = " + std::to_string(mat)));
    EXPECT_FALSE(Inside(m_dlg).m_costDb.m_session.InTransaction());
}

TEST_F(MainDialogTest, QueryThatCannotOpenKeepsThePreviousRows)
{
    SignIn(m_dir.File("Prezzi.mdb"));
    Choose(Inside(m_dlg).m_comboCategory1, 1);
    const std::ptrdiff_t before = Inside(m_dlg).m_arPrices.GetSize();
    ASSERT_GT(before, 0);
    // Renaming the table under the dialog makes its next price query fail.
    m_prezzi->Exec("ALTER TABLE PREZZI RENAME TO PREZZI_OLD");
    Click(IDC_CLEAR_CATEGORY3);
    const auto& boxes = m_boxes.Boxes();
    // Box 0 is the sign-in message; the reload adds the open error and then the commit message.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].text, wxS("An error occured while the opening of the database"));
    EXPECT_EQ(boxes[1].flags, 0u);
    EXPECT_EQ(boxes[2].text, wxS("An error occurred during the committing of AHU_Costs.xlsx"));
    EXPECT_EQ(boxes[2].flags, static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION));
    // The array keeps the earlier rows, while the list is emptied.
    EXPECT_EQ(Inside(m_dlg).m_arPrices.GetSize(), before);
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_FALSE(Inside(m_dlg).m_costDb.m_session.InTransaction());
}

TEST_F(MainDialogTest, ChangeChoosesAnotherCompanyAndReadsThePathsBack)
{
    CScratchDir work(true);
    std::filesystem::create_directory("Archivi");
    {
        // A relative path, so the product database lands in the folder made just above.
        CCostFixture product("Archivi/VOVODIDO.mdb", CostSchema::Vovodido);
        product.Exec("INSERT INTO DBPASSWD VALUES (34, 'Beta Srl', 'pz34', 'mc34', '');");
    }
    // Typed without events, so the dialog reads it only when Change runs.
    static_cast<wxTextCtrl*>(m_dlg.FindWindow(IDC_DATABASE_PATH))->ChangeValue(wxS("/typed/Prezzi.mdb"));
    CScriptedModalRun choose([](CDialogEx& d) {
        auto& admin = dynamic_cast<CAdminDlg&>(d);
        // Picks the only company, 34, and confirms, as the user would in the company dialog.
        admin.m_comboCompany->SetSelection(0);
        admin.OnBnClickedOk();
    });
    Click(IDC_CHANGE);
    EXPECT_EQ(m_app.m_strCompanyName, wxS("Beta Srl"));
    EXPECT_EQ(Label(IDC_COMPANY_NAME), wxS("Beta Srl"));
    EXPECT_EQ(m_app.m_strPrezziPassword, wxS("pz34"));
    // The company number is padded with zeros to five digits: 34 becomes "00034".
    EXPECT_EQ(m_app.m_cloudManager.m_strCompanyCode, wxS("00034"));
    EXPECT_EQ(Inside(m_dlg).m_strDbPath, wxS("/typed/Prezzi.mdb"));
    // Changing company opens no message box.
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

namespace
{
// Raw ids of every command that needs a signed-in database; all must be disabled after Sign Out,
// whatever the cloud state.
const int kDatabaseCommands[] = {1008, 1002, 1024, 1016, 1020, 1009, 1022, 1023, 1025};

/// The maker's workstation with storage: two companies in the product database, each with a
/// price database whose exchange entity enables cloud commands.
class SignedOutCommands : public testing::Test
{
protected:
    void SetUp() override
    {
        // Writes the storage configuration before the cloud manager's Init reads it.
        cloudtest::CCloudTestEnv::WriteDevAzureCfg();
        std::filesystem::create_directory("Archivi");
        // A second company created in the environment, stored in the product database so Change
        // can pick it.
        m_other = cloudtest::CCloudTestEnv::NewCompany();
        {
            CCostFixture product("Archivi/VOVODIDO.mdb", CostSchema::Vovodido);
            product.Exec("INSERT INTO DBPASSWD VALUES (" + std::to_string(m_other) +
                         ", 'Beta Srl', 'pz-beta', 'mc-beta', '');");
        }
        CCostFixture prezzi(m_env.Scratch().File("Prezzi.mdb"), CostSchema::Prezzi, "pz-key");
        prezzi.AddSampleData(10);
        // Admin mode; the company name then shows a " - Admin" suffix after Change.
        m_app.m_bAdmin = true;
        m_app.m_cloudManager.Init();
        ASSERT_TRUE(m_app.m_cloudManager.m_table.m_bConnected);
        m_app.m_cloudManager.SetCompany(m_env.Company());
        m_app.m_strCompanyName = wxS("Climatech - Admin");
        m_app.m_strPrezziPassword = wxS("pz-key");
        // "1: Brenvik uploaded a new db version" in every slot of the price database: the maker may
        // share it.
        const std::string code = m_app.m_cloudManager.m_strCompanyCode.utf8_string();
        // Three SCAMBIODB rows keyed by company code, with RowKeys code + "001" to "003", each
        // marking the price database locked, which gives the state checked after sign-in.
        for (int slot : {1, 2, 3})
            CStoragePeek::Insert("SCAMBIODB", {{"PartitionKey", code},
                                               {"RowKey", code + "00" + std::to_string(slot)},
                                               {"NomeDB", "Prezzi.mdb"},
                                               {"bloccato", 1}});
        CScriptedModalRun run([](CDialogEx&) {});
        m_dlg.DoModal();
    }

    void Click(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_dlg.FindWindow(id));
        m_dlg.GetEventHandler()->SafelyProcessEvent(click);
    }

    bool Enabled(int id) { return m_dlg.FindWindow(id)->IsThisEnabled(); }

    /// Sign In and Sign Out are never both enabled.
    void ExpectOneOfSignInAndSignOut()
    {
        // Two booleans that differ mean exactly one of the pair is enabled.
        EXPECT_NE(Enabled(IDC_SIGN_IN), Enabled(IDC_SIGN_OUT));
    }

    cloudtest::CCloudTestEnv m_env;
    CMessageBoxScript m_boxes;
    CVarnholtApp m_app;
    int m_other = 0;
    CVarnholtDlg m_dlg;
};
} // namespace

// After Sign Out nothing that needs a database stays enabled, not even after the maker changes to
// another company: Share would publish a version of the wrong company's database.
TEST_F(SignedOutCommands, SignOutAndChangeLeaveNoDatabaseCommandEnabled)
{
    ExpectOneOfSignInAndSignOut();
    static_cast<wxTextCtrl*>(m_dlg.FindWindow(IDC_DATABASE_PATH))
        ->ChangeValue(wxString::FromUTF8(m_env.Scratch().File("Prezzi.mdb")));
    Click(IDC_SIGN_IN);
    ASSERT_TRUE(Inside(m_dlg).m_costDb.IsOpen());
    ExpectOneOfSignInAndSignOut();
    ASSERT_EQ(m_dlg.FindWindow(IDC_CLOUD_STATE)->GetLabel(), wxS("1: Brenvik uploaded a new db version"));
    // These three cloud commands must be on before sign-out, or the checks after it would prove
    // nothing.
    for (int id : {1008, 1002, 1009})
        ASSERT_TRUE(Enabled(id)) << id;
    // A category with rows below it enables the clearing of category 2.
    Inside(m_dlg).m_comboCategory1->SetSelection(0);
    // Sent without an event object, with the category 1 id alone, which is enough for the dialog
    // to load rows.
    wxCommandEvent change(wxEVT_COMBOBOX, IDC_CATEGORY1);
    m_dlg.GetEventHandler()->SafelyProcessEvent(change);
    ASSERT_TRUE(Enabled(IDC_CLEAR_CATEGORY2));

    Click(IDC_SIGN_OUT);
    ExpectOneOfSignInAndSignOut();
    for (int id : kDatabaseCommands)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(m_dlg.FindWindow(IDC_IMPORT_FROM_FTP)->IsShown());
    // The state shown was the signed-out database's.
    EXPECT_EQ(m_dlg.FindWindow(IDC_CLOUD_STATE)->GetLabel(), wxS(""));
    EXPECT_EQ(m_dlg.FindWindow(IDC_SHARED_VERSION)->GetLabel(), wxS("-"));

    CScriptedModalRun choose([](CDialogEx& d) {
        auto& admin = dynamic_cast<CAdminDlg&>(d);
        admin.m_comboCompany->SetSelection(0);
        admin.OnBnClickedOk();
    });
    Click(IDC_CHANGE);
    // The admin suffix confirms the change went through the admin path.
    ASSERT_EQ(m_app.m_strCompanyName, wxS("Beta Srl - Admin"));
    ExpectOneOfSignInAndSignOut();
    for (int id : kDatabaseCommands)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(IDC_SIGN_IN));
    EXPECT_TRUE(Enabled(IDC_CHANGE));
    // The display, refreshed while signed out, enables nothing either.
    m_dlg.RefreshCloudState();
    for (int id : kDatabaseCommands)
        EXPECT_FALSE(Enabled(id)) << id;
}
