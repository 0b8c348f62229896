/**
 * @file ziparchive.h
 * @brief The one owner of a libzip archive: reads entries of a loaded package, writes a new one.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

struct zip;
struct zip_source;
struct zip_file;

namespace vh::xlsx::detail
{

struct CCompressedPiece;

/// Closes (discards) a libzip archive handle.
struct ZipDeleter
{
    void operator()(struct zip* archive) const;
};
/// Owner of a libzip archive handle.
using unique_zip = std::unique_ptr<struct zip, ZipDeleter>;

/// The most bytes the sheet or shared-strings part may inflate to; a larger one is refused before
/// it is read (a zip bomb, or a sheet far beyond the tool's tables: 100,000 rows take ~20 MiB).
constexpr std::uint64_t kMaxPartBytes = 256ull << 20;
/// The most bytes a part read into a DOM (workbook, relationships, content types) may inflate to.
constexpr std::uint64_t kMaxSmallPartBytes = 8ull << 20;

/**
 * @brief A zip archive, opened either from bytes in memory (read only) or as a new file to write.
 *
 * Owns the libzip handle and, for a read archive, the bytes it reads from. Not copyable; one
 * thread at a time. Errors throw CXlsxException.
 */
class CZipArchive
{
public:
    /**
     * @brief Opens an archive held in memory; the archive keeps the bytes.
     * @throw CXlsxException NotZip when the bytes are not a readable zip archive
     */
    static CZipArchive OpenFromMemory(std::string bytes);

    /**
     * @brief Opens an archive file to read its entries from the file as they are asked for; the
     *        file stays open while the archive lives.
     * @throw CXlsxException NotZip when the file is not a readable zip archive
     */
    static CZipArchive OpenFile(const std::string& path);

    /**
     * @brief Another reader over the same bytes, for reading one entry while this archive reads
     *        another on a different thread (one archive is never used by two threads at once).
     * @throw CXlsxException NotZip (a reader only: never for an archive being created)
     */
    CZipArchive OpenAnotherReader() const;

    /**
     * @brief Starts a new archive that replaces @p path when Commit() succeeds.
     * @throw CXlsxException FileWrite when the file cannot be started
     */
    static CZipArchive Create(const std::string& path);

    CZipArchive(CZipArchive&&) noexcept;
    CZipArchive& operator=(CZipArchive&&) noexcept;
    ~CZipArchive();

    /// @return the number of entries
    std::uint64_t EntryCount() const;

    /// @return the name of entry @p index as stored
    std::string EntryName(std::uint64_t index) const;

    /// @return the index of the entry named @p name, compared without case (as the package
    ///         format wants), or nothing
    std::optional<std::uint64_t> Find(const std::string& name) const;

    /**
     * @brief Inflates one entry.
     * @param[in] index the entry  @param[in] limit the most bytes it may inflate to
     * @throw CXlsxException PartTooLarge beyond @p limit, NotZip when the data is damaged
     */
    std::string Read(std::uint64_t index, std::uint64_t limit) const;

    /// Reads one entry from its start, a piece at a time; its checksum is compared at its end.
    class CEntryReader
    {
    public:
        ~CEntryReader();
        CEntryReader(const CEntryReader&) = delete;
        CEntryReader& operator=(const CEntryReader&) = delete;
        /**
         * @brief Appends up to @p most inflated bytes to @p out.
         * @return false at the end of the entry (nothing appended)
         * @throw CXlsxException NotZip when the data is damaged or the checksum differs
         */
        bool ReadMore(std::string& out, std::size_t most);

    private:
        friend class CZipArchive;
        CEntryReader(::zip_file* file, std::string name) : m_file(file), m_name(std::move(name)) {}
        ::zip_file* m_file;
        std::string m_name;
    };

    /**
     * @brief Opens entry @p index to be read a piece at a time (the archive must outlive it).
     * @throw CXlsxException NotZip
     */
    std::unique_ptr<CEntryReader> OpenEntry(std::uint64_t index) const;

    /**
     * @brief Adds an entry whose bytes the archive keeps until Commit().
     * @param[in] name entry name  @param[in] bytes its content  @param[in] level deflate level 1-9
     */
    void Add(const std::string& name, std::string bytes, int level);

    /**
     * @brief Adds an entry whose deflate bytes are given: the pieces laid end to end (see
     *        partdeflater.h). The archive keeps the pieces it is handed until Commit(); @p shared
     *        must outlive the Commit().
     * @param[in] name entry name
     * @param[in] owned pieces the archive keeps, in order, before and after @p shared
     * @param[in] shared a piece that another object keeps (may be null)
     */
    void AddCompressed(const std::string& name, std::unique_ptr<CCompressedPiece> first, const CCompressedPiece* shared,
                       std::unique_ptr<CCompressedPiece> last);

    /// @brief Adds entry @p index of @p source as it stands (compressed data copied through).
    void CopyFrom(const CZipArchive& source, std::uint64_t index);

    /**
     * @brief Writes the archive to its file (through a temporary file that replaces it).
     * @throw CXlsxException FileWrite
     */
    void Commit();

private:
    CZipArchive() = default;
    /// Opens m_source, which must be set.
    void OpenSource();
    std::string ErrorText() const;

    unique_zip m_zip;
    std::shared_ptr<const std::string> m_source; // bytes a read archive reads from, shared by its readers
    std::deque<std::string> m_pending;           // bytes of added entries, alive until Commit
    struct CPieceSource;
    std::deque<std::unique_ptr<CPieceSource>> m_pieceSources; // compressed entries, alive until Commit
};

} // namespace vh::xlsx::detail
