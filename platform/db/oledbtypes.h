/**
 * @file oledbtypes.h
 * @brief Result codes, data types and statuses of the data-access layer.
 *
 * The system's code was written against OLE DB: it tests HRESULTs, names binding types such as
 * DBTYPE_WSTR and reads column statuses. The layer keeps those names and values so that code
 * reads as written, while the layer itself runs on SQLCipher.
 *
 * Bound member types, by binding type:
 * | binding      | member type        | meaning                                         |
 * |--------------|--------------------|-------------------------------------------------|
 * | DBTYPE_I2    | std::int16_t       |                                                 |
 * | DBTYPE_I4    | std::int32_t       |                                                 |
 * | DBTYPE_I8    | std::int64_t       |                                                 |
 * | DBTYPE_R8    | double             |                                                 |
 * | DBTYPE_CY    | std::int64_t       | count of ten-thousandths                        |
 * | DBTYPE_DATE  | DATE (double)      | OLE date: days since 1899-12-30, time as fraction|
 * | DBTYPE_DBTIMESTAMP | DBTIMESTAMP  | broken-down date and time                       |
 * | DBTYPE_WSTR  | char16_t[width]    | UTF-16 text, width counts the terminator        |
 */
#pragma once

#include <cstdint>

/// @name Result codes
/// @{
using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
/// The operation needs an open data source, session or command.
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
/// The provider named by a connection string is not known.
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
/// The rowset has no further row.
constexpr HRESULT DB_S_ENDOFROWSET = static_cast<HRESULT>(0x00040EC6u);
/// A row was fetched but at least one column has a warning or error status (e.g. truncated).
constexpr HRESULT DB_S_ERRORSOCCURRED = static_cast<HRESULT>(0x00040EDAu);
/// The command text is not valid (syntax, missing table or column).
constexpr HRESULT DB_E_ERRORSINCOMMAND = static_cast<HRESULT>(0x80040E14u);
/// A statement would break a key or another constraint.
constexpr HRESULT DB_E_INTEGRITYVIOLATION = static_cast<HRESULT>(0x80040E2Fu);
/// A column map names an ordinal that the rowset does not have.
constexpr HRESULT DB_E_BADORDINAL = static_cast<HRESULT>(0x80040E55u);
/// The wrong password was given, or the file is not a database.
constexpr HRESULT DB_SEC_E_AUTH_FAILED = static_cast<HRESULT>(0x80040E4Du);
/// The database file is locked by another connection.
constexpr HRESULT DB_E_TABLEINUSE = static_cast<HRESULT>(0x80040E40u);
/// The number of bound values differs from the statement's parameter markers.
constexpr HRESULT DB_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x80040E10u);
/// Commit or abort without a running transaction.
constexpr HRESULT XACT_E_NOTRANSACTION = static_cast<HRESULT>(0x8004D00Eu);
/// A transaction is already running on the session.
constexpr HRESULT XACT_E_XTIONEXISTS = static_cast<HRESULT>(0x8004D013u);
/// The disk is full.
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);

#ifndef SUCCEEDED
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif
/// @}

/// @name Data types (OLE DB values)
/// @{
using DBTYPE = std::uint16_t;
constexpr DBTYPE DBTYPE_EMPTY = 0;
constexpr DBTYPE DBTYPE_NULL = 1;
constexpr DBTYPE DBTYPE_I2 = 2;
constexpr DBTYPE DBTYPE_I4 = 3;
constexpr DBTYPE DBTYPE_R4 = 4;
constexpr DBTYPE DBTYPE_R8 = 5;
constexpr DBTYPE DBTYPE_CY = 6;
constexpr DBTYPE DBTYPE_DATE = 7;
constexpr DBTYPE DBTYPE_I8 = 20;
constexpr DBTYPE DBTYPE_BYTES = 128;
constexpr DBTYPE DBTYPE_STR = 129;
constexpr DBTYPE DBTYPE_WSTR = 130;
constexpr DBTYPE DBTYPE_DBTIMESTAMP = 135;
/// @}

/// @name Column statuses (OLE DB values)
/// @{
using DBSTATUS = std::uint32_t;
constexpr DBSTATUS DBSTATUS_S_OK = 0;
constexpr DBSTATUS DBSTATUS_E_CANTCONVERTVALUE = 2;
constexpr DBSTATUS DBSTATUS_S_ISNULL = 3;
constexpr DBSTATUS DBSTATUS_S_TRUNCATED = 4;
constexpr DBSTATUS DBSTATUS_E_DATAOVERFLOW = 6;
/// @}

/// 1-based column number of a rowset.
using DBORDINAL = std::size_t;

/// OLE date: days since 1899-12-30 with the time of day as fraction.
using DATE = double;

/// Broken-down date and time, as DBTYPE_DBTIMESTAMP.
struct DBTIMESTAMP
{
    std::int16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint32_t fraction = 0; ///< billionths of a second
};

/// @name Transactions
/// @{
using ISOLEVEL = std::int32_t;
constexpr ISOLEVEL ISOLATIONLEVEL_READUNCOMMITTED = 0x00000100;
constexpr ISOLEVEL ISOLATIONLEVEL_READCOMMITTED = 0x00001000;
constexpr ISOLEVEL ISOLATIONLEVEL_REPEATABLEREAD = 0x00010000;
constexpr ISOLEVEL ISOLATIONLEVEL_SERIALIZABLE = 0x00100000;
constexpr std::uint32_t XACTTC_SYNC = 2;
/// @}
