/**
 * @file partdeflater.h
 * @brief Compresses a part, or a piece of one, as its XML is made, so that a large part is never
 *        held whole before it is compressed.
 *
 * A part may be made of pieces compressed one after the other by separate deflaters: every piece
 * but the last ends on a byte boundary without closing the stream (a sync flush), and no piece
 * refers back into another, so their bytes laid end to end are one valid deflate stream, whose
 * checksum is the pieces' checksums combined.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vh::xlsx::detail
{

/// The deflate level of the parts written anew: zlib's default, as other spreadsheet writers use.
constexpr int kDeflateLevel = 6;

/// One compressed piece of a part: its deflate bytes (in memory or in a file) and what they hold.
struct CCompressedPiece
{
    std::string bytes;             ///< the compressed bytes, when kept in memory
    int fd = -1;                   ///< the file holding them from offset 0, when kept in a file
    std::uint64_t compressed = 0;  ///< how many compressed bytes
    std::uint64_t size = 0;        ///< how many bytes they inflate to
    std::uint32_t crc = 0;         ///< the CRC-32 of those bytes

    CCompressedPiece() = default;
    CCompressedPiece(CCompressedPiece&& other) noexcept;
    CCompressedPiece& operator=(CCompressedPiece&& other) noexcept;
    ~CCompressedPiece();

    /**
     * @brief Copies up to @p length compressed bytes from @p offset into @p out.
     * @return how many were copied; -1 when the file cannot be read
     */
    std::int64_t Read(std::uint64_t offset, char* out, std::uint64_t length) const;
};

/**
 * @brief A raw deflate stream at kDeflateLevel fed with text: the caller appends to Input() and
 *        calls Pump() from time to time; Finish() gives the compressed piece. One thread.
 */
class CPartDeflater
{
public:
    /// @param[in] toFile keep the compressed bytes in an unnamed file of the run's private
    ///            folder instead of memory (for a piece of many megabytes)
    /// @throw CXlsxException FileWrite when the file cannot be made
    explicit CPartDeflater(bool toFile);
    ~CPartDeflater();
    CPartDeflater(const CPartDeflater&) = delete;
    CPartDeflater& operator=(const CPartDeflater&) = delete;

    /// @return the text not compressed yet, to append to
    std::string& Input() { return m_input; }

    /// @brief Compresses the input once enough of it has gathered.
    /// @throw CXlsxException FileWrite
    void Pump()
    {
        if (m_input.size() >= kChunkBytes)
            Compress(false, false);
    }

    /**
     * @brief Compresses what is left and ends the piece.
     * @param[in] last true for the last piece of a part (the stream is closed), false for a piece
     *            that others follow
     * @throw CXlsxException FileWrite
     */
    CCompressedPiece Finish(bool last);

    /// @return how many bytes were given so far
    std::uint64_t Size() const { return m_size + m_input.size(); }

private:
    static constexpr std::size_t kChunkBytes = 256 * 1024;

    void Compress(bool flush, bool last);
    void Emit(const char* data, std::size_t length);

    struct CStream;
    std::unique_ptr<CStream> m_stream;
    std::string m_input;
    std::string m_output;
    CCompressedPiece m_piece;
    std::uint64_t m_size = 0;
    std::uint32_t m_crc = 0;
};

} // namespace vh::xlsx::detail
