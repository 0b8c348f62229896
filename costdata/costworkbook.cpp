#include "costdata/costworkbook.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include "core/filereplacement.h"
#include "core/messagebox.h"
#include "xlsx/book.h"

namespace
{

/// Copies a file over another through a partial copy beside the target, so that a failed copy
/// never leaves a half-written target behind.
bool ReplaceFileWithCopy(const wxString& source, const wxString& target)
{
    return ReplaceFileWithCopyOf(source.utf8_string(), target.utf8_string());
}

} // namespace

wxString GetIdHeader(int nTableType)
{
    const CostTableInfo* info = CostTableOf(nTableType);
    return wxString::FromUTF8((info != nullptr ? *info : kCostTables[ctPrezzi]).idHeader);
}

wxString GetWorkbookTableName(int nTableType)
{
    const CostTableInfo* info = CostTableOf(nTableType);
    return info != nullptr ? wxString::FromUTF8(info->tableName) : wxString();
}

CCostWorkbook::CCostWorkbook() : m_strOutputPath("AHU_Costs.xlsx")
{
    ForEachCostTable([this](auto table) {
        this->*table.template templatePath<CCostWorkbook> = wxString::FromUTF8(table.Info().templatePath);
    });
    m_pBook = xlCreateXMLBookW();
    if (m_pBook == nullptr)
        AfxMessageBox("An error occurred while generating the XLSX book, please retry.", MB_ICONERROR);
}

namespace
{
/// The reason a file could not be written when its disk has no room left for it: a write that
/// failed where less is free than the file's @p bytes takes. Empty otherwise.
wxString DiskFullReason(const wxString& path, wxULongLong bytes)
{
    wxDiskspaceSize_t free = 0;
    const wxString folder = wxFileName(wxFileName(path).GetAbsolutePath()).GetPath();
    if (bytes != wxInvalidSize && wxGetDiskSpace(folder, nullptr, &free) && free >= 0 &&
        static_cast<wxULongLong_t>(free.GetValue()) < bytes.GetValue())
        return "\nThe disk is full.";
    return wxString();
}
} // namespace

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
    return VisitCostTable(
        nTableType, [this](auto table) -> const wxString& { return this->*table.template templatePath<CCostWorkbook>; },
        [this]() -> const wxString& { return m_strPriceTemplate; });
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
                      "If there is any instance of the file open please close it." +
                      DiskFullReason(m_strOutputPath, wxFileName::GetSize(TemplatePath(nTableType))),
                  MB_ICONERROR);
    return false;
}

bool CCostWorkbook::LoadOutput()
{
    if (m_pBook == nullptr)
        return false;
    if (m_pBook->load(m_strOutputPath))
        return true;
    AfxMessageBox("An error occured while opening the file " + m_strOutputPath + ", make sure the file is present.",
                  MB_OK);
    return false;
}

bool CCostWorkbook::Save(bool quiet)
{
    if (m_pBook == nullptr || !m_pBook->save(m_strOutputPath))
    {
        // A saved book is at least as large as the file it was loaded from.
        AfxMessageBox("An error occured while saving the file \"" + m_strOutputPath + "\", make sure it is not open!" +
                          DiskFullReason(m_strOutputPath, wxFileName::GetSize(m_strOutputPath)),
                      MB_OK);
        return false;
    }
    if (!quiet)
        AfxMessageBox(m_strOutputPath + " succesfully exported!", MB_ICONINFORMATION);
    return true;
}

int CCostWorkbook::GetTableType()
{
    Sheet* pSheet = m_pBook != nullptr ? m_pBook->getSheet(0) : nullptr;
    if (pSheet == nullptr)
        return ctPrezzi;
    const wxString name = pSheet->readStr(0, 5).value_or(wxString());
    for (const CostTableInfo& table : kCostTables)
        if (name == wxString::FromUTF8(table.tableName))
            return table.type;
    return ctPrezzi;
}
