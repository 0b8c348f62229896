/*
 * Maps CloudDbState numbers 0 to 4 to display texts, and decides for each state which of the six
 * commands are enabled. The maker's workstation and a company's one have separate rules.
 */
#include "app/maindlg/cloudstate.h"

#include <initializer_list>

#include "app/gui/resource.h"

namespace
{
constexpr int kImport = IDC_IMPORT_FROM_EXCEL, kExport = IDC_EXPORT_TO_EXCEL, kUpload = IDC_UPLOAD_NEW_VERSION,
              kDownload = IDC_DOWNLOAD_LAST_VERSION, kSendRequest = IDC_SEND_REQUEST, kShare = IDC_SHARE_VERSION;

bool Contains(std::initializer_list<int> ids, int id)
{
    // This is a linear scan of a short list.
    for (int candidate : ids)
        if (candidate == id)
            return true;
    return false;
}
} // namespace

wxString GetCloudStateText(int state)
{
    switch (state)
    {
    case 0:
        return wxS("0: Download available");
    case 1:
        return wxS("1: Brenvik uploaded a new db version");
    case 2:
        return wxS("2: Locked by brenvik");
    case 3:
        return wxS("3: In use");
    case 4:
        return wxS("4: Shared");
    default:
        return wxS("-");
    }
}

bool IsCloudCommandEnabled(int state, bool admin, int commandId)
{
    // On the maker's side, import and export are always enabled. Otherwise state 1 allows only
    // share, state 2 only upload and state 4 only download, while state 0 or 3 allows nothing
    // more.
    if (admin)
    {
        // The maker can always work on the workbooks.
        if (commandId == kImport || commandId == kExport)
            return true;
        switch (state)
        {
        case 1:
            return commandId == kShare;
        case 2:
            return commandId == kUpload;
        case 4:
            return commandId == kDownload;
        default:
            return false;
        }
    }
    // On a company's side, state 0 allows download, state 1 send-request and share, and state 3
    // import, export and upload. For example, state 3 with kUpload is true here but false for the
    // maker.
    switch (state)
    {
    case 0:
        return commandId == kDownload;
    case 1:
        return Contains({kSendRequest, kShare}, commandId);
    case 3:
        return Contains({kImport, kExport, kUpload}, commandId);
    default:
        return false;
    }
}
