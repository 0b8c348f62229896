// Main dialog: master cost import by FTP.
#include "app/varnholtdlg.h"

void CVarnholtDlg::OnBnClickedImportFromFtp() {}
