/*
 * Tests CDAOCombo, a combo box that fills itself from a database query. Each test builds a keyed
 * cost database in a scratch folder, opens it through CCostDatabase, and hands its data source to
 * the box with OpenSession. It then runs OpenQuery and FillList and reads back each item's text
 * and item data. The calls depend on each other in that order: OpenQuery only succeeds once
 * OpenSession has set m_bSessionOpen, and FillList reads the rowset of the last OpenQuery.
 * CMessageBoxScript captures message boxes, so the error paths can be checked without a user.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "app/controls/daocombo.h"
#include "costdata/costdatabase.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "support/scratchdir.h"

namespace
{
// Every database in these tests is created by the fixture with this key, and CCostDatabase::Open
// must be given the same key.
constexpr const char* kKey = "combo-key";
// The first column becomes each item's data and the second its text, as ListedItems reads them
// back.
const wchar_t* const kCategory1Query = L"SELECT [CATEGORIA1].IDCAT, [CATEGORIA1].DESCRIZIONE from [CATEGORIA1]";

// The frame is the parent of every box a test makes, so destroying it in TearDown also destroys
// those boxes and no test deletes one itself.
class DAOComboTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("combo"));
        m_combo = Make<CDAOCombo>();
    }

    void TearDown() override { m_frame->Destroy(); }

    // This is a template so that subclasses such as CThrowingCombo are created exactly like the
    // plain box; wxCB_SORT orders items by text, which is why the tests expect alphabetical rather
    // than key order.
    template <class T>
    T* Make()
    {
        auto* combo = new T;
        // Zero initial choices (0, nullptr), so every box starts empty.
        combo->Create(m_frame, wxID_ANY, wxString(), wxDefaultPosition, wxSize(200, -1), 0, nullptr,
                      wxCB_DROPDOWN | wxCB_SORT);
        return combo;
    }

    /// A keyed price database holding @p sql, opened through the data-access layer into @p db.
    void MakeDatabase(const std::string& name, const std::string& sql, CCostDatabase& db)
    {
        // Each name gives its own file in the scratch folder, so a test can open two databases
        // side by side.
        const std::string path = m_dir.File(name);
        CCostFixture fixture(path, CostSchema::Prezzi, kKey);
        fixture.Exec(sql);
        fixture.Close();
        // ASSERT_TRUE in a void helper returns only from the helper, so if the open fails the test
        // goes on with a closed db; later checks such as m_bSessionOpen then fail.
        ASSERT_TRUE(db.Open(wxString::FromUTF8(path), wxString::FromUTF8(kKey)));
    }

    // Returns text and item-data pairs in box order, directly comparable with an ItemList.
    static std::vector<std::pair<wxString, std::intptr_t>> ListedItems(const CDAOCombo& combo)
    {
        std::vector<std::pair<wxString, std::intptr_t>> items;
        for (int i = 0; i < static_cast<int>(combo.GetCount()); ++i)
            items.emplace_back(combo.GetLBText(i), combo.GetItemData(i));
        return items;
    }

    CScratchDir m_dir;
    wxFrame* m_frame = nullptr;
    CDAOCombo* m_combo = nullptr;
};

using ItemList = std::vector<std::pair<wxString, std::intptr_t>>;

// Keys 7, 9 and 8 are inserted unsorted; after sorting the list reads Alfa(9), Mezzo(8), Zeta(7),
// so each item keeps its own key.
TEST_F(DAOComboTest, ListsRowsSortedWithTheirKeysAndSelectsTheFirst)
{
    CCostDatabase db;
    MakeDatabase("Prezzi.mdb", "INSERT INTO CATEGORIA1 VALUES (7, 'Zeta'), (9, 'Alfa'), (8, 'Mezzo')", db);
    // The data source of an open CCostDatabase is expected to give the box a session.
    m_combo->OpenSession(db.m_dataSource);
    ASSERT_TRUE(m_combo->m_bSessionOpen);
    ASSERT_TRUE(m_combo->OpenQuery(kCategory1Query));
    EXPECT_TRUE(m_combo->FillList());

    EXPECT_EQ(ListedItems(*m_combo), (ItemList{{wxS("Alfa"), 9}, {wxS("Mezzo"), 8}, {wxS("Zeta"), 7}}));
    EXPECT_EQ(m_combo->GetCurSel(), 0);
    EXPECT_EQ(m_combo->GetItemData(m_combo->GetCurSel()), 9);
    // The accessor holds the rowset's own first row again, which is not the first item.
    EXPECT_EQ(m_combo->m_command.GetValueText(1), wxS("7"));
    EXPECT_EQ(m_combo->m_command.GetValueText(2), wxS("Zeta"));
    // ...and the box holds no read lock: another connection can write the file.
    CCostFixture other = CCostFixture::OpenExisting(m_dir.File("Prezzi.mdb"), kKey);
    EXPECT_NO_THROW(other.Exec("INSERT INTO CATEGORIA1 VALUES (10, 'Dieci')"));
}

// Shows that a second FillList replaces the earlier items instead of adding to them.
TEST_F(DAOComboTest, EveryFillingStartsFromAnEmptyList)
{
    CCostDatabase db;
    MakeDatabase("Prezzi.mdb",
                 "INSERT INTO CATEGORIA1 VALUES (1, 'Uno'), (2, 'Due'), (3, 'Tre');"
                 "INSERT INTO CATEGORIA2 (IDSottoCat, IDCat, Descrizione) VALUES (20, 2, 'Solo')",
                 db);
    m_combo->OpenSession(db.m_dataSource);
    ASSERT_TRUE(m_combo->OpenQuery(kCategory1Query));
    ASSERT_TRUE(m_combo->FillList());
    ASSERT_EQ(m_combo->GetCount(), 3u);

    // Switching to CATEGORIA2 filtered on IDCat 2 gives the single row (20, 'Solo'), and the three
    // category items are gone.
    ASSERT_TRUE(m_combo->OpenQuery(L"SELECT IDSottoCat, Descrizione from [CATEGORIA2] where IDCat = 2"));
    EXPECT_TRUE(m_combo->FillList());
    EXPECT_EQ(ListedItems(*m_combo), (ItemList{{wxS("Solo"), 20}}));

    ASSERT_TRUE(m_combo->OpenQuery(L"SELECT IDSottoCat, Descrizione from [CATEGORIA2] where IDCat = 3"));
    // With a query that matches no row, FillList returns false but still clears the list and
    // leaves no selection (-1).
    EXPECT_FALSE(m_combo->FillList()) << "no row";
    EXPECT_EQ(m_combo->GetCount(), 0u);
    EXPECT_EQ(m_combo->GetCurSel(), -1);
}

// One formatting case: the column of TIPI to fill, the SQL literal to put in it, and the item text
// expected back.
struct FormatCase
{
    const char* column;
    const char* value;
    const wchar_t* text;
};

// Each value goes into a column of its declared type; the column is the item text.
const FormatCase kFormats[] = {
    {"S", "-5", L"-5"},                                       // SMALLINT: I2
    {"I", "-123456", L"-123456"},                             // INTEGER: I4
    {"B", "4294967301", L"5"},                                // BIGINT: I8, its low 32 bits
    {"B", "8589934591", L"-1"},                               // 0x1FFFFFFFF
    {"D", "3.14159", L"3.14"},                                // DOUBLE: R8 with two decimals
    {"D", "-2.5", L"-2.50"},                                  //
    {"W", "'Caff\xC3\xA8 \"Nero\"'", L"Caff\u00e8 \"Nero\""}, // text, as stored
    {"T", "NULL", L"#12-31-88#"},                             // a NULL date
    {"T", "'1988-12-31 23:59:58'", L"12-31-1988 23:59:58"},   // a date
    {"T", "'2024-03-05'", L"03-05-2024 00:00:00"},            // a date at midnight
};

// The combo's session stays open while a second connection rewrites TIPI for each case, so each
// OpenQuery must see the latest single row.
TEST_F(DAOComboTest, FormatsTheTextColumnByItsType)
{
    CCostDatabase db;
    MakeDatabase("Prezzi.mdb",
                 "CREATE TABLE [TIPI] (K INTEGER, S SMALLINT, I INTEGER, B BIGINT, D DOUBLE, W VARCHAR(50), "
                 "T DATETIME)",
                 db);
    m_combo->OpenSession(db.m_dataSource);
    CCostFixture fixture = CCostFixture::OpenExisting(m_dir.File("Prezzi.mdb"), kKey);
    int key = 0;
    for (const FormatCase& c : kFormats)
    {
        SCOPED_TRACE(std::string(c.column) + " = " + c.value);
        // The key starts at 1 and rises per case, so the item data is checked too; for example,
        // the third (BIGINT) case expects data 3.
        ++key;
        // The DELETE keeps exactly one row in the table, so each case lists a single item.
        fixture.Exec("DELETE FROM [TIPI]; INSERT INTO [TIPI] (K, " + std::string(c.column) + ") VALUES (" +
                     std::to_string(key) + ", " + c.value + ")");
        ASSERT_TRUE(m_combo->OpenQuery(wxString::Format(wxS("SELECT K, %s FROM [TIPI]"), c.column)));
        ASSERT_TRUE(m_combo->FillList());
        EXPECT_EQ(ListedItems(*m_combo), (ItemList{{wxString(c.text), key}}));
    }
}

// CURRENCY is not one of the formatted types, so FormatColumnValue leaves the caller's text
// unchanged for that column.
TEST_F(DAOComboTest, UnknownTypeLeavesTheTextAsItWas)
{
    CCostDatabase db;
    MakeDatabase("Prezzi.mdb", "CREATE TABLE [SOLDI] (K INTEGER, P CURRENCY); INSERT INTO [SOLDI] VALUES (1, 2.5)", db);
    m_combo->OpenSession(db.m_dataSource);
    ASSERT_TRUE(m_combo->OpenQuery(L"SELECT K, P FROM [SOLDI]"));
    // FormatColumnValue is called directly here and reads the current row, so the rowset is first
    // put on its first row.
    ASSERT_TRUE(m_combo->m_command.MoveFirst() == S_OK);
    wxString text = wxS("before");
    m_combo->FormatColumnValue(2, text);
    EXPECT_EQ(text, wxS("before"));
    m_combo->FormatColumnValue(1, text);
    // Column 1 is INTEGER K = 1, a formatted type, so the same call overwrites "before" with "1".
    EXPECT_EQ(text, wxS("1"));
}

// The box's second OpenSession does not replace the session from the first: rows still come from
// First.mdb, even after that database is closed.
TEST_F(DAOComboTest, KeepsTheSessionOfItsFirstDataSource)
{
    CCostDatabase first, second;
    MakeDatabase("First.mdb", "INSERT INTO CATEGORIA1 VALUES (1, 'Primo')", first);
    MakeDatabase("Second.mdb", "INSERT INTO CATEGORIA1 VALUES (2, 'Secondo')", second);
    m_combo->OpenSession(first.m_dataSource);
    first.Close(); // signed out: the box's session keeps the database
    m_combo->OpenSession(second.m_dataSource);
    ASSERT_TRUE(m_combo->OpenQuery(kCategory1Query));
    ASSERT_TRUE(m_combo->FillList());
    EXPECT_EQ(ListedItems(*m_combo), (ItemList{{wxS("Primo"), 1}}));
}

// A closed data source gives no session; the query and the fill then fail quietly, with no message
// box.
TEST_F(DAOComboTest, WithoutSessionNothingRuns)
{
    CCostDatabase closed;
    CMessageBoxScript boxes;
    m_combo->OpenSession(closed.m_dataSource);
    EXPECT_FALSE(m_combo->m_bSessionOpen);
    EXPECT_FALSE(m_combo->OpenQuery(kCategory1Query));
    EXPECT_FALSE(m_combo->FillList());
    EXPECT_EQ(m_combo->GetCount(), 0u);
    EXPECT_TRUE(boxes.Boxes().empty());

    // A later data source that is open gives the box its session.
    CCostDatabase db;
    MakeDatabase("Prezzi.mdb", "INSERT INTO CATEGORIA1 VALUES (4, 'Quattro')", db);
    m_combo->OpenSession(db.m_dataSource);
    EXPECT_TRUE(m_combo->m_bSessionOpen);
    EXPECT_TRUE(m_combo->OpenQuery(kCategory1Query));
}

// A bad column name makes OpenQuery fail with at least one box captioned as an OLE DB error; the
// earlier item is still listed until FillList, which then returns false and empties the box.
TEST_F(DAOComboTest, FailedStatementShowsTheErrorRecordsAndEmptiesNothingYet)
{
    CCostDatabase db;
    MakeDatabase("Prezzi.mdb", "INSERT INTO CATEGORIA1 VALUES (4, 'Quattro')", db);
    m_combo->OpenSession(db.m_dataSource);
    ASSERT_TRUE(m_combo->OpenQuery(kCategory1Query));
    ASSERT_TRUE(m_combo->FillList());
    // Created after the successful fill, so only the failing query's boxes are captured.
    CMessageBoxScript boxes;
    EXPECT_FALSE(m_combo->OpenQuery(L"SELECT IDCAT, NOPE from [CATEGORIA1]"));
    ASSERT_FALSE(boxes.Boxes().empty());
    for (const auto& box : boxes.Boxes())
        EXPECT_EQ(box.caption, wxS("OLE DB Error Message"));
    EXPECT_FALSE(m_combo->FillList());
    EXPECT_EQ(m_combo->GetCount(), 0u);
}

/// Fails on the second row, as a conversion that throws would.
class CThrowingCombo : public CDAOCombo
{
public:
    // Throws on the second call over the box's lifetime and defers to the base class otherwise.
    void FormatColumnValue(int column, wxString& text) override
    {
        if (++m_calls == 2)
            throw std::runtime_error("conversion failed");
        CDAOCombo::FormatColumnValue(column, text);
    }
    int m_calls = 0;
};

// Rows are Zeta(1), Beta(2), Alfa(3); the throw on the second call is caught inside FillList,
// which shows one MB_OK box, keeps Zeta, still returns true, selects it and puts the rowset back
// on its first row.
TEST_F(DAOComboTest, ExceptionWhileFillingShowsErrorInDaocomboAndKeepsTheItemsSoFar)
{
    CCostDatabase db;
    MakeDatabase("Prezzi.mdb", "INSERT INTO CATEGORIA1 VALUES (1, 'Zeta'), (2, 'Beta'), (3, 'Alfa')", db);
    auto* combo = Make<CThrowingCombo>();
    combo->OpenSession(db.m_dataSource);
    ASSERT_TRUE(combo->OpenQuery(kCategory1Query));
    CMessageBoxScript boxes;
    EXPECT_TRUE(combo->FillList());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, wxS("Error in daocombo"));
    EXPECT_EQ(boxes.Boxes()[0].flags, MB_OK);
    EXPECT_EQ(ListedItems(*combo), (ItemList{{wxS("Zeta"), 1}}));
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(combo->m_command.GetValueText(1), wxS("1")) << "rowset back on its first row";
}

// The XRC subclass attribute makes the loader create a CDAOCombo, which the test expects to have
// m_bDarkFrame set and to keep the wxCB_SORT style.
TEST_F(DAOComboTest, TemplateWithSubclassMakesADatabaseBox)
{
    CScratchDir dir;
    const std::string xrc = dir.File("combo.xrc");
    WriteFileBytes(xrc, R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="panel">
    <object class="wxOwnerDrawnComboBox" name="1003" subclass="CDAOCombo">
      <pos>4,4d</pos><size>143,-1d</size><style>wxCB_DROPDOWN|wxCB_SORT</style>
    </object>
  </object>
</resource>)");
    wxXmlResource resources(wxXRC_USE_LOCALE);
    // Without the registered handlers, LoadPanel could not build the panel or the combo box.
    resources.InitAllHandlers();
    ASSERT_TRUE(resources.Load(wxString::FromUTF8(xrc)));
    wxPanel* panel = resources.LoadPanel(m_frame, wxS("panel"));
    ASSERT_NE(panel, nullptr);
    // XRC uses a numeric name such as 1003 as the window id itself, so FindWindow can find the box
    // by that number.
    auto* combo = dynamic_cast<CDAOCombo*>(panel->FindWindow(1003));
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->m_bDarkFrame);
    EXPECT_TRUE(combo->HasFlag(wxCB_SORT));
    combo->AddString(wxS("b"));
    combo->AddString(wxS("a"));
    // "b" was added before "a", so "a" coming first shows the box sorts.
    EXPECT_EQ(combo->GetLBText(0), wxS("a"));
}
} // namespace
