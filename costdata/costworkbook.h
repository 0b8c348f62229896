/**
 * @file costworkbook.h
 * @brief The Excel workbook of one export, one import or one upload file.
 *
 * Layout of every workbook (first sheet only, rows and columns from 0):
 * - row 0, the stamp row: column 1 the export date ("d/m/yyyy"), column 3 the database version,
 *   column 5 the table name, which decides the table type on import;
 * - row 1, the header row from the template, column 0 the id header of the table type;
 * - from row 2 on, one record per row, in the order of the record array, without gaps.
 *
 * An export: construct, (set m_strOutputPath), PrepareFile, LoadOutput, ExportTable, Save,
 * ReleaseBook. An import: construct, m_pBook->loadForReading(path) (or load), ReadWorkbook, start a
 * transaction (CTransaction), UpdateDatabase, commit, ReleaseBook. The commands take both whole
 * from workbooktransfer.h.
 */
#pragma once

#include <vector>

#include <wx/string.h>

#include "costdata/costarrays.h"
#include "costdata/costtables.h"
#include "db/session.h"

class Book;
class Sheet;

class CCostDatabase;

/**
 * @brief One workbook for one command: its Book, the nine template paths and the output
 *        path.
 *
 * Ownership: the object holds the book but never releases it in its destructor; the command that
 * made the object releases it once (ReleaseBook), unless a reader that rejected a value or a
 * failed database update has released it already (m_pBook is then null). Every operation does
 * nothing on a missing book.
 *
 * Thread rule: user-interface thread only; failures are told through the message-box seam.
 */
class CCostWorkbook
{
public:
    /// @brief Sets the paths and makes a new XLSX book; tells the user when it cannot be made.
    CCostWorkbook();
    /// @brief Frees the paths only; the book is the command's to release.
    ~CCostWorkbook();
    CCostWorkbook(const CCostWorkbook&) = delete;
    CCostWorkbook& operator=(const CCostWorkbook&) = delete;

    /**
     * @brief Copies the template of a table type over the output path.
     * @param[in] copy false for an export that appends to the existing output: nothing is touched
     * @param[in] nTableType a CostTableType; other numbers take the PREZZI template
     * @return true when the output file is ready; false after telling the user
     */
    bool PrepareFile(bool copy, int nTableType);

    /**
     * @brief Loads the output file into the book; tells the user when it cannot.
     * @return true when the book holds the file
     */
    bool LoadOutput();

    /**
     * @brief Saves the book to the output path.
     * @param[in] quiet true: no success message (a failure is always told)
     * @return true when the file was written
     */
    bool Save(bool quiet);

    /// @return the CostTableType named in the stamp row of the first sheet; ctPrezzi when none matches
    int GetTableType();

    /// @brief Releases the book if the object still holds one; the book is gone afterwards.
    void ReleaseBook();

    /// The first row of the records in a fresh copy of a template (row 0 the stamp, row 1 the header).
    static constexpr int kFirstDataRow = 2;

    /**
     * @brief Refuses a table whose records would not fit in a worksheet (kMaxRows rows) from
     *        @p firstRow on, telling the user the limit.
     * @param[in] records how many rows the table takes
     * @param[in] firstRow the row of its first record
     * @return true when every record fits
     */
    static bool CheckRowLimit(std::ptrdiff_t records, int firstRow);

    /**
     * @brief Writes the records of one table type into the first sheet: the stamp row, then one
     *        row per record below the rows already used. A table that would not fit in the sheet
     *        is refused before anything is written (CheckRowLimit).
     * @param[in] strVersion the database version to stamp
     * @param[in] nTableType a CostTableType; for any other number nothing is written
     * @return false when the table was refused (the book is unchanged); true otherwise
     */
    bool ExportTable(const wxString& strVersion, int nTableType, CPriceArray& arPrices,
                     CComponentPriceArray& arComponentPrices, CMixtureChambersPriceArray& arMixtureChambersPrices,
                     CLamieratiArray& arLamierati, CForiArray& arFori, CLenSezioniArray& arLenSezioni,
                     CPCaricoArray& arPressureDrops, CAttArray& arAttenuations, CEuroventArray& arEurovent);

    /**
     * @brief Checks the first sheet and reads its rows into the array of its table type.
     * @param[in] db the database the import goes to (its version is compared with the stamp)
     * @return true when the workbook passed the checks and every row was read; false when it was
     *         refused (arrays untouched) or a value was rejected (that array empty, book released)
     */
    bool ReadWorkbook(CCostDatabase& db, CPriceArray& arPrices, CComponentPriceArray& arComponentPrices,
                      CMixtureChambersPriceArray& arMixtureChambersPrices, CLamieratiArray& arLamierati,
                      CForiArray& arFori, CLenSezioniArray& arLenSezioni, CPCaricoArray& arPressureDrops,
                      CAttArray& arAttenuations, CEuroventArray& arEurovent);

    /**
     * @brief Tells whether the import of a sheet may go on: its header must be the table type's
     *        and, when its stamped version differs from the database's, the user must agree
     *        (unless m_bAskVersion is false).
     * @param[in] pSheet the first sheet, or null (refused without a message)
     * @param[in] db the target database
     * @param[in] nTableType the type read from the stamp row
     * @return true when the import may go on
     */
    bool CheckWorkbook(Sheet* pSheet, CCostDatabase& db, int nTableType);

    /**
     * @brief Writes the records of the workbook's table type into the database, one UPDATE per
     *        record (two for COMPONENTI STRUTTURA), with every value bound as a parameter.
     *
     * Runs inside the transaction that the caller holds on db's session (a CTransaction), whose
     * rollback undoes a failed update. At the first failure it tells the user, empties that array
     * and releases the book; on success array and book are kept, and the records whose statement
     * changed no row are counted (m_nUnmatchedRows; see ImportResultMessage). A price record that
     * finds its row already holding its values is not counted.
     * @param[in] db the signed-in database
     * @param[in] session the session on which the mixing-box columns are looked up (db's own)
     * @return true when every record was written; false after telling the user (nothing is
     *         written without a book)
     */
    bool UpdateDatabase(CCostDatabase& db, CPriceArray& arPrices, CComponentPriceArray& arComponentPrices,
                        CSession session, CMixtureChambersPriceArray& arMixtureChambersPrices,
                        CLamieratiArray& arLamierati, CForiArray& arFori, CLenSezioniArray& arLenSezioni,
                        CPCaricoArray& arPressureDrops, CAttArray& arAttenuations, CEuroventArray& arEurovent);

    /**
     * @brief The message that closes a successful import: "New version succesfully imported on
     *        the database!", followed, when some workbook rows matched no row of the table (a
     *        key that the table does not hold, or one cut or trimmed on the way), by how many
     *        and the sheet row (as the spreadsheet numbers it) and key of the first.
     */
    wxString ImportResultMessage() const;

    /// @name Writers, one per table type: stamp row, then the records below the used rows
    /// @{
    void WritePrices(Sheet* pSheet, const wxString& strVersion, const CPriceArray& ar);
    void WriteComponentPrices(Sheet* pSheet, const wxString& strVersion, const CComponentPriceArray& ar);
    void WriteMixtureChambersPrices(Sheet* pSheet, const wxString& strVersion, const CMixtureChambersPriceArray& ar);
    void WriteLamierati(Sheet* pSheet, const wxString& strVersion, const CLamieratiArray& ar);
    void WriteFori(Sheet* pSheet, const wxString& strVersion, const CForiArray& ar);
    void WriteLenSezioni(Sheet* pSheet, const wxString& strVersion, const CLenSezioniArray& ar);
    void WritePressureDrops(Sheet* pSheet, const wxString& strVersion, const CPCaricoArray& ar);
    void WriteAttenuations(Sheet* pSheet, const wxString& strVersion, const CAttArray& ar);
    void WriteEurovent(Sheet* pSheet, const wxString& strVersion, const CEuroventArray& ar);
    /// @}

    /// @name Readers, one per table type: every row from row 2 on that holds a cell replaces the
    /// array (an empty row is no record; m_dataRows keeps each record's row). Only the first three
    /// check values: a price or weight cell must hold a number (or a text spelling one) within
    /// its limits. A rejected value, or an allocation failure, empties the array, releases the
    /// book and gives false.
    /// @{
    bool ReadPrices(Sheet* pSheet, CPriceArray& ar);
    bool ReadComponentPrices(Sheet* pSheet, CComponentPriceArray& ar);
    bool ReadMixtureChambersPrices(Sheet* pSheet, CMixtureChambersPriceArray& ar);
    bool ReadLamierati(Sheet* pSheet, CLamieratiArray& ar);
    bool ReadFori(Sheet* pSheet, CForiArray& ar);
    bool ReadLenSezioni(Sheet* pSheet, CLenSezioniArray& ar);
    bool ReadPressureDrops(Sheet* pSheet, CPCaricoArray& ar);
    bool ReadAttenuations(Sheet* pSheet, CAttArray& ar);
    bool ReadEurovent(Sheet* pSheet, CEuroventArray& ar);
    /// @}

    Book* m_pBook = nullptr;          ///< the book; null when not made or released
    /// Whether a stamped version other than the database's needs the user's agreement; a
    /// workbook of the other workstation's version, which the user took as a whole, does not.
    bool m_bAskVersion = true;
    /// How the message of a fault in the rows names the workbook read (its table and file), below
    /// the open message; empty: the fault alone is told.
    wxString m_strSourceName;
    /// The fault in the rows that refused the last read (already told); empty when there was none.
    wxString m_strSheetFault;
    wxString m_strComponentTemplate;  ///< template of COMPONENTI STRUTTURA
    wxString m_strMixtureTemplate;    ///< template of PREZZI CAMERA DI MISCELA
    wxString m_strPriceTemplate;      ///< template of PREZZI
    wxString m_strLamieratiTemplate;  ///< template of LAMIERATI
    wxString m_strForiTemplate;       ///< template of FORI PER LAMIERE
    wxString m_strLenSezioniTemplate; ///< template of INFO LEN SEZIONI
    wxString m_strPCaricoTemplate;    ///< template of PERDITE DI CARICO VAR
    wxString m_strAttTemplate;        ///< template of ATTENUAZIONI_SEZ
    wxString m_strEuroventTemplate;   ///< template of CARATTERISTICHE_STRUTTURALI
    wxString m_strOutputPath;         ///< the workbook written or appended to
    /// Sheet row of each record that the last reader read, in array order (empty rows have none).
    std::vector<int> m_dataRows;
    /// Records of the last UpdateDatabase whose statement changed no row (0 after a failure).
    int m_nUnmatchedRows = 0;
    /// Zero-based sheet row of the first of them, or -1.
    int m_nFirstUnmatchedRow = -1;
    /// Key of the first of them: the internal code, component code or numeric id.
    wxString m_strFirstUnmatchedCode;

private:
    /**
     * @brief The loop of every reader: empties @p ar, then fills one element per data row of the
     *        sheet with readRow(row, element), which answers nullptr or the message of a rejected
     *        value. A rejected value or an allocation failure empties @p ar, releases the book and
     *        tells the user, instead of leaving the reader. The rows are read in one pass from the
     *        top, each as it is found, unless @p rows lists them already.
     */
    template <class Array, class ReadRow>
    bool ReadRows(Sheet* pSheet, Array& ar, ReadRow readRow, const std::vector<int>* rows = nullptr);

    /**
     * @brief Tells the user of a fault found while the sheet was read (a workbook opened for
     *        reading shows it only when the read reaches it) and releases the book.
     * @return true when there was one
     */
    bool RefuseFaultySheet();

    /// @return the template path of a table type (PREZZI's outside 0 to 8)
    const wxString& TemplatePath(int nTableType) const;
    /// @brief Shows a rejected value's message, empties nothing, releases the book.
    void RejectValue(const wxString& strMessage);
};

/**
 * @brief The header of column 0 of row 1 for a table type.
 * @param[in] nTableType 0 to 8; any other value gives PREZZI's "IDTable"
 * @return the id header
 */
wxString GetIdHeader(int nTableType);

/**
 * @brief The table name that the stamp row carries for a table type.
 * @param[in] nTableType 0 to 8
 * @return the name, or the empty text outside 0 to 8
 */
wxString GetWorkbookTableName(int nTableType);
