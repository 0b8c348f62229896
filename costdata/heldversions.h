/**
 * @file heldversions.h
 * @brief Which exchange version each cloud slot of a cost database holds: the version that this
 *        database last imported through "Download last version" or sent with "Upload new
 *        version".
 *
 * The record lives in the database itself, in a table of this program's own ("VERSIONI
 * SCAMBIO"), so it travels with the file, a restored backup says what the backup holds, and the
 * download's import writes it in the same transaction as the tables. The tables that the design
 * program reads stay as they are. A database without the table holds no known version.
 *
 * Thread rule: the thread that owns the session.
 */
#pragma once

#include <map>

#include <wx/string.h>

class CSession;

/// The exchange version (the entity's `versione` text) that each slot of a database holds.
using HeldVersions = std::map<int, wxString>;

/**
 * @brief Reads the versions a database holds.
 * @return by cloud slot; empty when the database has never been through an exchange (or the
 *         record cannot be read)
 */
HeldVersions ReadHeldVersions(const CSession& session);

/**
 * @brief Records the versions that @p versions names (other slots keep theirs). Runs inside the
 *        caller's transaction when one is open, else in one of its own.
 * @param[out] reason the database's words when it failed
 * @return true when every version was written (and, in a transaction of its own, committed)
 */
bool RecordHeldVersions(CSession& session, const HeldVersions& versions, wxString& reason);

/**
 * @return whether a slot's exchange version @p versione means a version to hold: empty and "0"
 *         stand for none (a slot that was never uploaded)
 */
bool IsExchangeVersion(const wxString& versione);
