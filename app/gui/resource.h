/**
 * @file resource.h
 * @brief Identifiers of the templates, controls, icons and strings in res/.
 *
 * A control is named in its template by its number, and wx gives a control named by a number
 * that number as its id (XRCID("1003") == 1003), so these values work unchanged in event tables,
 * FindWindow and data exchange.
 */
#pragma once

/// @name Templates
/// @{
constexpr int IDD_VARNHOLT_DIALOG = 102; ///< the main dialog
constexpr int IDD_ADMIN_DIALOG = 134;    ///< the company choice
/// @}

/// @name Icons (each in a small and a big size)
/// @{
constexpr int IDR_MAINFRAME = 128;
constexpr int IDI_SMALL_ICON = 132;
constexpr int IDI_BIG_ICON = 133;
/// @}

/// @name Strings and menu commands
/// @{
constexpr int IDS_ABOUTBOX = 101; ///< "&Informazioni su Varnholt..."
constexpr int IDM_ABOUTBOX = 16;  ///< the system-menu command that would carry IDS_ABOUTBOX
/// @}

/// The identifier of labels and group boxes that no code addresses.
constexpr int IDC_STATIC = -1;

/// @name Controls of the main dialog
/// @{
constexpr int IDC_EXPORT_TO_EXCEL = 1002;
constexpr int IDC_CATEGORY1 = 1003;
constexpr int IDC_CATEGORY2 = 1004;
constexpr int IDC_CATEGORY3 = 1005;
constexpr int IDC_IMPORT_GROUP = 1006;
constexpr int IDC_EXPORT_GROUP = 1007;
constexpr int IDC_IMPORT_FROM_EXCEL = 1008;
constexpr int IDC_SHARE_VERSION = 1009;
constexpr int IDC_BROWSE_DATABASE = 1010;
constexpr int IDC_SIGN_IN = 1011;
constexpr int IDC_BROWSE_EXCEL = 1012;
constexpr int IDC_CREDENTIALS_GROUP = 1013;
constexpr int IDC_SIGN_OUT = 1014;
constexpr int IDC_DATABASE_PATH = 1015;
constexpr int IDC_DOWNLOAD_LAST_VERSION = 1016;
constexpr int IDC_APPEND = 1017;
constexpr int IDC_EXCEL_PATH = 1018;
constexpr int IDC_CHANGE = 1019;
constexpr int IDC_SEND_REQUEST = 1020;
constexpr int IDC_LIST = 1021;
constexpr int IDC_CLEAR_CATEGORY2 = 1022;
constexpr int IDC_CLEAR_CATEGORY3 = 1023;
constexpr int IDC_UPLOAD_NEW_VERSION = 1024;
constexpr int IDC_IMPORT_FROM_FTP = 1025;
constexpr int IDC_CATEGORY2_LABEL = 20;
constexpr int IDC_CATEGORY3_LABEL = 1028;
constexpr int IDC_COMPANY_NAME = 1033;
constexpr int IDC_DATABASE_NAME = 1034;
constexpr int IDC_CLOUD_STATE = 1035;
constexpr int IDC_LOCAL_VERSION = 1036;
constexpr int IDC_SHARED_VERSION = 1037;
constexpr int IDC_PROGRESS = 1038;
/// @}

/// XRC name of the "Category 1" label, the first of the main dialog's labels without an id.
constexpr const char* kCategory1LabelName = "static_category1";
