// Main dialog: export of the loaded table to a workbook and import of a workbook.
#include "app/varnholtdlg.h"

void CVarnholtDlg::OnBnClickedExportToExcel() {}

void CVarnholtDlg::OnBnClickedImportFromExcel() {}
