// Main dialog: upload of a new version, download, sharing with all users, change requests.
#include "app/varnholtdlg.h"

void CVarnholtDlg::OnBnClickedUploadNewVersion() {}

void CVarnholtDlg::OnBnClickedDownloadLastVersion() {}

void CVarnholtDlg::OnBnClickedShareVersion() {}

void CVarnholtDlg::OnBnClickedSendRequest() {}
