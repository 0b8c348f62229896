/*
 * Compresses text into raw deflate pieces kept in memory or in an unnamed temporary file, and
 * reads those bytes back. CPartDeflater gathers input; each Compress call folds that input into a
 * running CRC-32 and size, then drains zlib's output through Emit into the piece. Finish flushes
 * what remains, stamps the piece with its size and CRC and moves it out. The piece owns its file
 * descriptor and closes it when destroyed or replaced.
 */
#include "xlsx/detail/partdeflater.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <zlib.h>

#include "core/runtempdir.h"
#include "xlsx/xlsxerror.h"

namespace vh::xlsx::detail
{

namespace
{
/// An unnamed file in the run's private folder; a folder that cannot hold one gets a named file
/// that is removed at once.
int MakeUnnamedFile()
{
    const std::string folder(GetRunTempDir().utf8_str());
    // With O_TMPFILE the folder itself is opened and the kernel makes a file in it with no name;
    // the fallback unlinks its file right after making it, so only the open descriptor keeps it.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    std::string name = folder + "/xlsx-rows-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());
    // A negative descriptor means both ways failed; the caller throws.
    return fd;
}
} // namespace

CCompressedPiece::CCompressedPiece(CCompressedPiece&& other) noexcept
    : bytes(std::move(other.bytes)), fd(other.fd), compressed(other.compressed), size(other.size), crc(other.crc)
{
    // The source gives up its descriptor so that only one object ever closes it.
    other.fd = -1;
}

CCompressedPiece& CCompressedPiece::operator=(CCompressedPiece&& other) noexcept
{
    if (this != &other)
    {
        // The descriptor held before is closed first, as nothing else would close it once
        // replaced.
        if (fd >= 0)
            ::close(fd);
        bytes = std::move(other.bytes);
        fd = other.fd;
        compressed = other.compressed;
        size = other.size;
        crc = other.crc;
        other.fd = -1;
    }
    return *this;
}

CCompressedPiece::~CCompressedPiece()
{
    if (fd >= 0)
        ::close(fd);
}

std::int64_t CCompressedPiece::Read(std::uint64_t offset, char* out, std::uint64_t length) const
{
    // Reads are clipped to the compressed length: an offset at or past it gives 0, and with 100
    // bytes, offset 90 and length 50 copy 10.
    if (offset >= compressed)
        return 0;
    if (length > compressed - offset)
        length = compressed - offset;
    if (fd < 0)
    {
        bytes.copy(out, static_cast<std::size_t>(length), static_cast<std::size_t>(offset));
        return static_cast<std::int64_t>(length);
    }
    std::uint64_t done = 0;
    // pread may return fewer bytes than asked, so it repeats until all are read; an interrupted
    // call retries, while end of file or an error gives -1.
    while (done < length)
    {
        const ssize_t n = ::pread(fd, out + done, static_cast<std::size_t>(length - done),
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        done += static_cast<std::uint64_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

struct CPartDeflater::CStream
{
    z_stream z{};
};

CPartDeflater::CPartDeflater(bool toFile) : m_stream(std::make_unique<CStream>())
{
    // Raw deflate: the zip entry carries the stream without zlib's header and trailer.
    if (deflateInit2(&m_stream->z, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw CXlsxException(XlsxError::FileWrite, "cannot start the compression");
    if (toFile)
    {
        m_piece.fd = MakeUnnamedFile();
        if (m_piece.fd < 0)
        {
            // The destructor does not run for a constructor that throws, so the started zlib
            // stream is ended here.
            deflateEnd(&m_stream->z);
            throw CXlsxException(XlsxError::FileWrite, "cannot make a temporary file for the rows");
        }
    }
    // Room beyond kChunkBytes is reserved because Pump compresses only once the input has reached
    // that size, so the last append may pass it.
    m_input.reserve(kChunkBytes + 64 * 1024);
    // Output is drained kChunkBytes at a time; deflate is called again while it fills the buffer.
    m_output.resize(kChunkBytes);
}

CPartDeflater::~CPartDeflater()
{
    deflateEnd(&m_stream->z);
}

void CPartDeflater::Emit(const char* data, std::size_t length)
{
    m_piece.compressed += length;
    if (m_piece.fd < 0)
    {
        m_piece.bytes.append(data, length);
        return;
    }
    // write may take only part of the data, so the loop advances past what was written and retries
    // on EINTR.
    while (length > 0)
    {
        const ssize_t n = ::write(m_piece.fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw CXlsxException(XlsxError::FileWrite, "cannot write the rows' temporary file");
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

void CPartDeflater::Compress(bool flush, bool last)
{
    z_stream& z = m_stream->z;
    // The CRC and size cover the uncompressed text, as a zip entry records them.
    m_crc = static_cast<std::uint32_t>(
        crc32_z(m_crc, reinterpret_cast<const Bytef*>(m_input.data()), m_input.size()));
    m_size += m_input.size();
    z.next_in = reinterpret_cast<Bytef*>(m_input.data());
    z.avail_in = static_cast<uInt>(m_input.size());
    // Z_SYNC_FLUSH ends output on a byte boundary while keeping the stream open; Z_FINISH closes
    // it.
    const int mode = last ? Z_FINISH : flush ? Z_SYNC_FLUSH : Z_NO_FLUSH;
    for (;;)
    {
        z.next_out = reinterpret_cast<Bytef*>(m_output.data());
        z.avail_out = static_cast<uInt>(m_output.size());
        const int rc = deflate(&z, mode);
        if (rc == Z_STREAM_ERROR)
            throw CXlsxException(XlsxError::FileWrite, "compression failed");
        Emit(m_output.data(), m_output.size() - z.avail_out);
        // Done when the input is taken and, for a flush, zlib had room to spare.
        if (last ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0))
            break;
    }
    // All the input was taken by deflate, so the buffer is emptied for the next text.
    m_input.clear();
}

CCompressedPiece CPartDeflater::Finish(bool last)
{
    // A piece that others follow is sync-flushed so the next piece's bytes can follow it directly.
    Compress(true, last);
    m_piece.size = m_size;
    m_piece.crc = m_crc;
    // Moving the piece out hands its descriptor to the caller, so the deflater no longer closes
    // it.
    return std::move(m_piece);
}

} // namespace vh::xlsx::detail
