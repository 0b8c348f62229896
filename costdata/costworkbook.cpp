#include "costdata/costworkbook.h"

#include <array>

#include "core/filereplacement.h"
#include "core/messagebox.h"
#include "xlsx/book.h"

namespace
{

/// Stamp-row table name and id header of each table type, indexed by the type.
struct TableNames
{
    const char* table;
    const char* idHeader;
};

constexpr std::array<TableNames, 9> kTableNames = {{
    {"PREZZI", "IDTable"},
    {"COMPONENTI STRUTTURA", "Code"},
    {"PREZZI CAMERA DI MISCELA", "ID Damper"},
    {"LAMIERATI", "ID LAMIERA"},
    {"FORI PER LAMIERE", "ID FORO"},
    {"INFO LEN SEZIONI", "ID LEN"},
    {"PERDITE DI CARICO VAR", "ID SEZIONE"},
    {"ATTENUAZIONI_SEZ", "ID ATT"},
    {"CARATTERISTICHE_STRUTTURALI", "IDCARATTSTRUT"},
}};

bool IsTableType(int nTableType)
{
    return nTableType >= 0 && nTableType < static_cast<int>(kTableNames.size());
}

/// Copies a file over another through a partial copy beside the target, so that a failed copy
/// never leaves a half-written target behind.
bool ReplaceFileWithCopy(const wxString& source, const wxString& target)
{
    return ReplaceFileWithCopyOf(source.utf8_string(), target.utf8_string());
}

} // namespace

wxString GetIdHeader(int nTableType)
{
    return wxString::FromUTF8(kTableNames[IsTableType(nTableType) ? nTableType : 0].idHeader);
}

wxString GetWorkbookTableName(int nTableType)
{
    return IsTableType(nTableType) ? wxString::FromUTF8(kTableNames[nTableType].table) : wxString();
}

CCostWorkbook::CCostWorkbook()
    : m_strComponentTemplate("./Excel/AHU_Component_Costs_Template.xlsx"),
      m_strMixtureTemplate("./Excel/AHU_Mixture_Chambers_Costs_Template.xlsx"),
      m_strPriceTemplate("./Excel/AHU_Costs_Template.xlsx"),
      m_strLamieratiTemplate("./Excel/AHU_Lam_Template.xlsx"),
      m_strForiTemplate("./Excel/AHU_Fori_Template.xlsx"),
      m_strLenSezioniTemplate("./Excel/AHU_Len_Template.xlsx"),
      m_strPCaricoTemplate("./Excel/AHU_Pc_Template.xlsx"),
      m_strAttTemplate("./Excel/AHU_Att_Template.xlsx"),
      m_strEuroventTemplate("./Excel/AHU_MbEu_Template.xlsx"),
      m_strOutputPath("AHU_Costs.xlsx")
{
    m_pBook = xlCreateXMLBookW();
    if (m_pBook == nullptr)
        AfxMessageBox("An error occurred while generating the XLSX book, please retry.", MB_ICONERROR);
}

// The book is the command's to release, exactly once; see ReleaseBook.
CCostWorkbook::~CCostWorkbook() = default;

void CCostWorkbook::ReleaseBook()
{
    if (m_pBook != nullptr)
    {
        m_pBook->release();
        m_pBook = nullptr;
    }
}

const wxString& CCostWorkbook::TemplatePath(int nTableType) const
{
    switch (nTableType)
    {
    case 1:
        return m_strComponentTemplate;
    case 2:
        return m_strMixtureTemplate;
    case 3:
        return m_strLamieratiTemplate;
    case 4:
        return m_strForiTemplate;
    case 5:
        return m_strLenSezioniTemplate;
    case 6:
        return m_strPCaricoTemplate;
    case 7:
        return m_strAttTemplate;
    case 8:
        return m_strEuroventTemplate;
    default:
        return m_strPriceTemplate;
    }
}

bool CCostWorkbook::PrepareFile(bool copy, int nTableType)
{
    if (!copy)
        return true;
    if (ReplaceFileWithCopy(TemplatePath(nTableType), m_strOutputPath))
        return true;
    wxString shownPath = m_strOutputPath;
    shownPath.Replace("/.", "");
    AfxMessageBox("An error occured while generating the file " + shownPath +
                      ", the exporting of the file has stopped.\n"
                      "If there is any instance of the file open please close it.",
                  MB_ICONERROR);
    return false;
}

void CCostWorkbook::LoadOutput()
{
    if (m_pBook == nullptr)
        return;
    if (!m_pBook->load(m_strOutputPath))
        AfxMessageBox("An error occured while opening the file " + m_strOutputPath + ", make sure the file is present.",
                      MB_OK);
}

void CCostWorkbook::Save(bool quiet)
{
    if (m_pBook == nullptr || !m_pBook->save(m_strOutputPath))
    {
        AfxMessageBox("An error occured while saving the file \"" + m_strOutputPath + "\", make sure it is not open!",
                      MB_OK);
        return;
    }
    if (!quiet)
        AfxMessageBox(m_strOutputPath + " succesfully exported!", MB_ICONINFORMATION);
}

int CCostWorkbook::GetTableType()
{
    Sheet* pSheet = m_pBook != nullptr ? m_pBook->getSheet(0) : nullptr;
    if (pSheet == nullptr)
        return 0;
    const wxString name = pSheet->readStr(0, 5).value_or(wxString());
    for (int type = 0; type < static_cast<int>(kTableNames.size()); ++type)
        if (name == wxString::FromUTF8(kTableNames[type].table))
            return type;
    return 0;
}
