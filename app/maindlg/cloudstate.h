/**
 * @file cloudstate.h
 * @brief The display text of a database's state in the cloud exchange, and which workbook and
 *        cloud commands each state allows on the maker's and on a company's workstation.
 */
#pragma once

#include <wx/string.h>

#include "app/gui/resource.h"

/// The six commands that the cloud state enables or disables (controls of the main dialog).
constexpr int kCloudStateCommands[6] = {IDC_IMPORT_FROM_EXCEL,     IDC_EXPORT_TO_EXCEL, IDC_UPLOAD_NEW_VERSION,
                                        IDC_DOWNLOAD_LAST_VERSION, IDC_SEND_REQUEST,    IDC_SHARE_VERSION};

/**
 * @brief The display text of a CloudDbState.
 * @param[in] state the state (0 to 4; any other value is shown as "-")
 * @return e.g. "3: In use"
 */
wxString GetCloudStateText(int state);

/**
 * @brief Whether a command is enabled in a state.
 * @param[in] state the database's CloudDbState (any value)
 * @param[in] admin true on the maker's workstation
 * @param[in] commandId one of kCloudStateCommands
 * @return true when the state allows the command; false for any other id
 */
bool IsCloudCommandEnabled(int state, bool admin, int commandId);
