// One table of boundary prices through every path that stores or shows a price: the currency
// conversion, the workbook import, the master cost file and the list's reading of a stored
// amount, each into a real encrypted price database that is read back.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "app/controls/daocombo.h"
#include "app/gui/resource.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "core/colecurrency.h"
#include "costdata/costdatabase.h"
#include "costdata/workbooktesting.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "support/varnholtdlgtesting.h"

using namespace wbtest;

namespace
{
namespace fs = std::filesystem;

const char* const kPassword = "r0und";

/// A price as typed, and as a currency column must hold it: the typed decimal rounded to four
/// places, halves to the even ten-thousandth.
struct RoundingCase
{
    const char* typed;
    const char* stored;
};

const RoundingCase kCases[] = {
    // Halves of a ten-thousandth, typed: the binary double lies above or below the half.
    {"12.34565", "12.3456"},
    {"12.34575", "12.3458"},
    {"2.00025", "2.0002"},
    {"2.00035", "2.0004"},
    {"0.00005", "0.0000"},
    {"0.00015", "0.0002"},
    {"0.00025", "0.0002"},
    {"4.00045", "4.0004"},
    // Exact binary halves (k/32).
    {"0.03125", "0.0312"},
    {"0.09375", "0.0938"},
    {"1.03125", "1.0312"},
    {"-0.03125", "-0.0312"},
    // Negatives (the workbook refuses prices below -1).
    {"-0.00015", "-0.0002"},
    {"-0.99995", "-1.0000"},
    {"-2.00025", "-2.0002"},
    {"-12.34575", "-12.3458"},
    // Half-cents and other values with fewer decimals stay as typed.
    {"12.345", "12.3450"},
    {"1.005", "1.0050"},
    {"0.125", "0.1250"},
    {"7", "7.0000"},
    // Next to a half, and below a ten-thousandth.
    {"12.34564999", "12.3456"},
    {"12.34565001", "12.3457"},
    {"0.000015", "0.0000"},
    {"0.30000000000000004", "0.3000"},
    {"99999.99995", "100000.0000"},
    // Large amounts.
    {"1234567.89015", "1234567.8902"},
    {"98765432.10985", "98765432.1098"},
    {"1234567890.12345", "1234567890.1234"},
    {"922337203685.4775", "922337203685.4775"},
};

/// Rows 101, 102, ... of category 1 carry the cases, with the codes ROUND-101, ROUND-102, ...
int RowId(std::size_t index)
{
    return 101 + static_cast<int>(index);
}

std::string Code(std::size_t index)
{
    return "ROUND-" + std::to_string(RowId(index));
}

double Typed(const RoundingCase& c)
{
    return std::strtod(c.typed, nullptr);
}

/// Ten-thousandths written as a currency column's four decimals.
std::string FourPlaces(std::int64_t tenThousandths)
{
    const unsigned long long magnitude = tenThousandths < 0 ? 0ULL - static_cast<unsigned long long>(tenThousandths)
                                                            : static_cast<unsigned long long>(tenThousandths);
    char text[48];
    std::snprintf(text, sizeof text, "%s%llu.%04llu", tenThousandths < 0 ? "-" : "", magnitude / 10000,
                  magnitude % 10000);
    return text;
}

void Click(CVarnholtDlg& dlg, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dlg.FindWindow(id));
    dlg.GetEventHandler()->SafelyProcessEvent(click);
}

/// A price database whose category 1 holds one row per case, in a folder with the templates.
class PriceRounding : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(m_dir.File("Backup"));
        CCostFixture fixture(m_dbPath, CostSchema::Prezzi, kPassword);
        fixture.AddSampleData(0);
        for (std::size_t i = 0; i < std::size(kCases); ++i)
            fixture.Exec("INSERT INTO PREZZI (IdPrezzo, CodInterno, Prezzo, Data, DESCR, CODART, CATEGORIA1, "
                         "CATEGORIA2, CATEGORIA3) VALUES (" +
                         std::to_string(RowId(i)) + ", 'INT-" + std::to_string(RowId(i)) + "', 1, '2024-03-05', '" +
                         kCases[i].typed + "', '" + Code(i) + "', 1, 10, 100)");
    }

    /// Runs @p script in the shown dialog, signed in, category 1 loaded into the list.
    void Run(const std::function<void(CVarnholtDlg&)>& script)
    {
        CVarnholtDlg dlg;
        CScriptedModalRun run([&](CDialogEx& d) {
            auto& main = static_cast<CVarnholtDlg&>(d);
            ASSERT_TRUE(Inside(main).m_costDb.Open(wxString::FromUTF8(m_dbPath), kPassword));
            Inside(main).m_strDbPath = wxString::FromUTF8(m_dbPath);
            for (CDAOCombo* combo :
                 {Inside(main).m_comboCategory1, Inside(main).m_comboCategory2, Inside(main).m_comboCategory3})
                combo->OpenSession(Inside(main).m_costDb.m_dataSource);
            Inside(main).m_nTableType = ctPrezzi;
            ASSERT_TRUE(Inside(main).m_comboCategory1->OpenQuery("SELECT IDCAT, DESCRIZIONE from [CATEGORIA1]"));
            ASSERT_TRUE(Inside(main).m_comboCategory1->FillList());
            for (unsigned i = 0; i < Inside(main).m_comboCategory1->GetCount(); ++i)
                if (Inside(main).m_comboCategory1->GetItemData(static_cast<int>(i)) == 1)
                    Inside(main).m_comboCategory1->SetSelection(static_cast<int>(i));
            main.ReloadList();
            script(main);
        });
        dlg.DoModal();
    }

    /// The list's price cell of each row, by row id.
    static std::map<int, std::string> ListPrices(CVarnholtDlg& dlg)
    {
        std::map<int, std::string> prices;
        CListCtrl* list = Inside(dlg).m_list;
        for (int row = 0; row < list->GetItemCount(); ++row)
            prices[std::atoi(list->GetItemText(row, 0).utf8_string().c_str())] =
                list->GetItemText(row, 3).utf8_string();
        return prices;
    }

    /// Every row's price as the database file holds it, written with four decimals.
    std::map<int, std::string> StoredPrices()
    {
        std::map<int, std::string> prices;
        for (const auto& row : CCostFixture::OpenExisting(m_dbPath, kPassword)
                                   .QueryRows("SELECT IdPrezzo, printf('%.4f', Prezzo) FROM PREZZI"))
            prices[std::atoi(row[0].c_str())] = row[1];
        return prices;
    }

    void ResetPrices() { CCostFixture::OpenExisting(m_dbPath, kPassword).Exec("UPDATE PREZZI SET Prezzo = 1"); }

    /// Checks the stored prices (when @p stored) and the list's cells against the table.
    void Expect(const char* path, const std::map<int, std::string>& list, const std::map<int, std::string>& stored,
                bool (*takes)(const RoundingCase&))
    {
        for (std::size_t i = 0; i < std::size(kCases); ++i)
        {
            const RoundingCase& c = kCases[i];
            SCOPED_TRACE(std::string(path) + ": " + c.typed);
            const bool taken = takes(c);
            EXPECT_EQ(list.count(RowId(i)) ? list.at(RowId(i)) : "<no row>",
                      taken ? std::string(c.stored) + "00" : "1.000000");
            if (!stored.empty())
            {
                EXPECT_EQ(stored.at(RowId(i)), taken ? c.stored : "1.0000");
            }
        }
    }

    CWorkbookDir m_dir;
    std::string m_dbPath = m_dir.File("Prezzi.mdb");
    CMessageBoxScript m_boxes;
    CVarnholtApp m_app;
};

bool Every(const RoundingCase&)
{
    return true;
}

/// The workbook reader refuses a price below -1.
bool WorkbookTakes(const RoundingCase& c)
{
    return Typed(c) >= -1.0;
}
} // namespace

TEST_F(PriceRounding, EveryPathStoresTheTypedDecimalRoundedHalfToEven)
{
    // The conversion itself.
    for (const RoundingCase& c : kCases)
    {
        const COleCurrency amount = COleCurrency::FromDouble(Typed(c));
        EXPECT_EQ(amount.GetStatus(), COleCurrency::valid) << c.typed;
        EXPECT_EQ(FourPlaces(amount.GetTenThousandths()), c.stored) << c.typed;
    }

    // The workbook import: an exported workbook with the typed prices, imported again.
    const std::string book = m_dir.File("AHU_Costs.xlsx");
    Run([&](CVarnholtDlg& dlg) {
        Inside(dlg).m_btnAppend->SetValue(false);
        Click(dlg, IDC_EXPORT_TO_EXCEL);
    });
    const SheetDump exported = Dump(book);
    nlohmann::json edits = nlohmann::json::array();
    for (const auto& [cell, value] : exported.cells)
    {
        // The id column of the data rows.
        if (cell.second != 0 || !std::holds_alternative<double>(value) || std::get<double>(value) < 101)
            continue;
        const auto index = static_cast<std::size_t>(std::get<double>(value)) - 101;
        ASSERT_LT(index, std::size(kCases));
        if (WorkbookTakes(kCases[index]))
            edits.push_back({cell.first, 3, Typed(kCases[index])});
    }
    ASSERT_EQ(edits.size(), 27u);
    EditWithOpenpyxl(m_dir, book, edits);
    std::map<int, std::string> listed;
    CMessageBoxScript imported;
    Run([&](CVarnholtDlg& dlg) {
        static_cast<wxTextCtrl*>(dlg.FindWindow(IDC_EXCEL_PATH))->ChangeValue(wxString::FromUTF8(book));
        Click(dlg, IDC_IMPORT_FROM_EXCEL);
        listed = ListPrices(dlg);
    });
    ASSERT_EQ(imported.Texts(), std::vector<wxString>{"New version succesfully imported on the database!"});
    Expect("workbook", listed, StoredPrices(), &WorkbookTakes);

    // The master cost file, with decimal commas.
    ResetPrices();
    std::string csv = "header;a;b;price;code\r\n";
    for (std::size_t i = 0; i < std::size(kCases); ++i)
    {
        std::string price = kCases[i].typed;
        for (char& ch : price)
            ch = ch == '.' ? ',' : ch;
        csv += "1;2;3;" + price + ";" + Code(i) + "\r\n";
    }
    const std::string file = m_dir.File("AHU_MAT_SAPTOBRENVIK_rounding.csv");
    WriteFileBytes(file, csv);
    Run([&](CVarnholtDlg& dlg) {
        ASSERT_TRUE(dlg.ApplyMasterCostFile(wxString::FromUTF8(file)));
        dlg.ReloadList();
        listed = ListPrices(dlg);
    });
    Expect("master cost file", listed, StoredPrices(), &Every);

    // The list shows an amount that another program stored unrounded as the column reads it.
    ResetPrices();
    Run([&](CVarnholtDlg& dlg) {
        for (std::size_t i = 0; i < std::size(kCases); ++i)
            ASSERT_TRUE(ExecuteSql(Inside(dlg).m_costDb.m_session, "UPDATE PREZZI SET Prezzo = ? WHERE IdPrezzo = ?",
                                   {CDBValue(Typed(kCases[i])), CDBValue(RowId(i))}));
        dlg.ReloadList();
        listed = ListPrices(dlg);
    });
    Expect("list of unrounded amounts", listed, {}, &Every);
}
