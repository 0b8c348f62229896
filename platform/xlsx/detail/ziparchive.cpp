/*
 * Wraps a libzip archive for reading and writing workbook files. An archive for reading comes from
 * a path or from bytes held by a shared pointer, so OpenAnotherReader can give a second handle
 * over the same bytes without copying them. Read inflates a whole entry under a size limit, and
 * OpenEntry streams one. An archive for writing is built by Create; Add, AddCompressed and
 * CopyFrom then register entries whose data libzip reads only when Commit closes the archive, so
 * m_pending and m_pieceSources keep that data alive until then. An archive that is never committed
 * is discarded without being written.
 */
#include "xlsx/detail/ziparchive.h"

#include <zip.h>
#include <zlib.h>

#include "core/hugepages.h"
#include "xlsx/detail/partdeflater.h"
#include "xlsx/xlsxerror.h"

namespace vh::xlsx::detail
{

// zip_discard frees the handle without writing any pending changes.
void ZipDeleter::operator()(zip_t* archive) const
{
    zip_discard(archive);
}

// Defined here, where CPieceSource is a complete type.
CZipArchive::CZipArchive(CZipArchive&&) noexcept = default;
CZipArchive& CZipArchive::operator=(CZipArchive&&) noexcept = default;
CZipArchive::~CZipArchive() = default;

CZipArchive CZipArchive::OpenFromMemory(std::string bytes)
{
    // libzip opens an empty file as an empty archive; a workbook file is never empty.
    if (bytes.empty())
        throw CXlsxException(XlsxError::NotZip, "the file is empty");
    CZipArchive archive;
    // The bytes move into shared, immutable storage that this archive and any reader from
    // OpenAnotherReader keep alive, since libzip reads from them in place.
    archive.m_source = std::make_shared<const std::string>(std::move(bytes));
    archive.OpenSource();
    return archive;
}

CZipArchive CZipArchive::OpenFile(const std::string& path)
{
    CZipArchive archive;
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency on opening, so a damaged file
    // fails here rather than on a later read.
    archive.m_zip.reset(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive.m_zip)
    {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string text = path + ": " + zip_error_strerror(&error);
        zip_error_fini(&error);
        throw CXlsxException(XlsxError::NotZip, text);
    }
    return archive;
}

CZipArchive CZipArchive::OpenAnotherReader() const
{
    // Only an archive opened from memory has shared bytes to reuse; each new reader gets its own
    // libzip handle over them.
    if (!m_source)
        throw CXlsxException(XlsxError::NotZip, "not a loaded archive");
    CZipArchive archive;
    archive.m_source = m_source;
    archive.OpenSource();
    return archive;
}

void CZipArchive::OpenSource()
{
    zip_error_t error;
    zip_error_init(&error);
    // The final 0 tells libzip not to free the buffer, which m_source owns.
    zip_source_t* source = zip_source_buffer_create(m_source->data(), m_source->size(), 0, &error);
    if (!source)
    {
        zip_error_fini(&error);
        throw CXlsxException(XlsxError::NotZip, "cannot read the bytes");
    }
    m_zip.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!m_zip)
    {
        std::string text = zip_error_strerror(&error);
        // On failure the source still belongs to the caller, so it is freed here before the throw.
        zip_source_free(source);
        zip_error_fini(&error);
        throw CXlsxException(XlsxError::NotZip, text);
    }
    zip_error_fini(&error);
}

CZipArchive CZipArchive::Create(const std::string& path)
{
    CZipArchive archive;
    int code = 0;
    // ZIP_TRUNCATE starts from an empty archive even when a file already exists at path.
    archive.m_zip.reset(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive.m_zip)
    {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string text = path + ": " + zip_error_strerror(&error);
        zip_error_fini(&error);
        throw CXlsxException(XlsxError::FileWrite, text);
    }
    return archive;
}

std::string CZipArchive::ErrorText() const
{
    return zip_strerror(m_zip.get());
}

std::uint64_t CZipArchive::EntryCount() const
{
    zip_int64_t n = zip_get_num_entries(m_zip.get(), 0);
    // A negative count from libzip is reported as zero entries.
    return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

std::string CZipArchive::EntryName(std::uint64_t index) const
{
    // Raw encoding keeps names as stored; an index with no name gives an empty string.
    const char* name = zip_get_name(m_zip.get(), index, ZIP_FL_ENC_RAW);
    return name ? name : "";
}

std::optional<std::uint64_t> CZipArchive::Find(const std::string& name) const
{
    // The match ignores case, so "XL/Workbook.xml" finds "xl/workbook.xml"; a missing entry gives
    // nothing.
    zip_int64_t index = zip_name_locate(m_zip.get(), name.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
    if (index < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(index);
}

namespace
{
struct ZipFileDeleter
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using unique_zip_file = std::unique_ptr<zip_file_t, ZipFileDeleter>;
} // namespace

std::string CZipArchive::Read(std::uint64_t index, std::uint64_t limit) const
{
    // Fetched first so that every error below can name the entry.
    const std::string name = EntryName(index);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw CXlsxException(XlsxError::NotZip, name + ": " + ErrorText());
    // The declared size is checked before anything is inflated, and no more than that size is
    // read, so an entry that lies about its size fails instead of growing.
    if (st.size > limit)
        throw CXlsxException(XlsxError::PartTooLarge, name);
    unique_zip_file file(zip_fopen_index(m_zip.get(), index, 0));
    if (!file)
        throw CXlsxException(XlsxError::NotZip, name + ": " + ErrorText());
    // A part of tens of megabytes is written into fresh memory: huge pages save a fault per 4 KiB.
    std::string bytes;
    // The huge-page advice is given on the reserved memory before resize first writes to it.
    bytes.reserve(static_cast<size_t>(st.size));
    vh::core::AdviseHugePages(bytes.data(), static_cast<size_t>(st.size));
    bytes.resize(static_cast<size_t>(st.size));
    zip_uint64_t done = 0;
    // zip_fread may return fewer bytes than asked, so reading repeats; a zero return before
    // st.size bytes ends the loop, and the check below reports a truncated entry.
    while (done < st.size)
    {
        zip_int64_t n = zip_fread(file.get(), bytes.data() + done, st.size - done);
        if (n < 0)
            throw CXlsxException(XlsxError::NotZip, name + ": " + zip_file_strerror(file.get()));
        if (n == 0)
            break;
        done += static_cast<zip_uint64_t>(n);
    }
    if (done != st.size)
        throw CXlsxException(XlsxError::NotZip, name + ": truncated entry");
    // libzip compares the checksum only when a read reaches the end of the entry: without this
    // last read a damaged part would be taken as it inflated.
    char beyond = 0;
    // This runs even for an empty entry, where it is the only read made.
    const zip_int64_t rest = zip_fread(file.get(), &beyond, 1);
    if (rest < 0)
        throw CXlsxException(XlsxError::NotZip, name + ": " + zip_file_strerror(file.get()));
    if (rest > 0)
        throw CXlsxException(XlsxError::NotZip, name + ": longer than its declared size");
    return bytes;
}

CZipArchive::CEntryReader::~CEntryReader()
{
    zip_fclose(m_file);
}

// out grows by most bytes, zip_fread fills what it can, and out is cut back to the bytes read;
// false means the entry has ended and nothing was appended. With 10 bytes already in out, most
// 4096 and 100 bytes read, out ends at 110 bytes.
bool CZipArchive::CEntryReader::ReadMore(std::string& out, std::size_t most)
{
    const std::size_t before = out.size();
    out.resize(before + most);
    const zip_int64_t n = zip_fread(m_file, out.data() + before, most);
    if (n < 0)
    {
        out.resize(before);
        throw CXlsxException(XlsxError::NotZip, m_name + ": " + zip_file_strerror(m_file));
    }
    out.resize(before + static_cast<std::size_t>(n));
    return n > 0;
}

std::unique_ptr<CZipArchive::CEntryReader> CZipArchive::OpenEntry(std::uint64_t index) const
{
    const std::string name = EntryName(index);
    zip_file_t* file = zip_fopen_index(m_zip.get(), index, 0);
    if (!file)
        throw CXlsxException(XlsxError::NotZip, name + ": " + ErrorText());
    // The libzip file passes to the reader, whose destructor closes it.
    return std::unique_ptr<CEntryReader>(new CEntryReader(file, name));
}

void CZipArchive::Add(const std::string& name, std::string bytes, int level)
{
    // libzip keeps only a pointer to the buffer and reads it at Commit, so the bytes are moved
    // into m_pending, which holds them until then.
    m_pending.push_back(std::move(bytes));
    const std::string& kept = m_pending.back();
    zip_source_t* source = zip_source_buffer(m_zip.get(), kept.data(), kept.size(), 0);
    if (!source)
        throw CXlsxException(XlsxError::FileWrite, name + ": " + ErrorText());
    // ZIP_FL_OVERWRITE replaces an earlier entry of the same name; on failure the source is still
    // the caller's, so it is freed.
    zip_int64_t index = zip_file_add(m_zip.get(), name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0)
    {
        zip_source_free(source);
        throw CXlsxException(XlsxError::FileWrite, name + ": " + ErrorText());
    }
    zip_set_file_compression(m_zip.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                             static_cast<zip_uint32_t>(level));
}

// Streams up to three already deflated pieces as one entry's compressed data. first and last are
// owned, the middle piece is only borrowed, and piece and offset carry the read position from one
// READ command to the next.
struct CZipArchive::CPieceSource
{
    std::unique_ptr<CCompressedPiece> first, last;
    const CCompressedPiece* pieces[3] = {};
    std::uint64_t size = 0, compressed = 0;
    std::uint32_t crc = 0;
    std::size_t piece = 0;
    std::uint64_t offset = 0;
    zip_error_t error{};

    static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* self = static_cast<CPieceSource*>(state);
        switch (command)
        {
        case ZIP_SOURCE_OPEN:
            // Reset so that libzip can open the source again and read it from the start.
            self->piece = 0;
            self->offset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            auto* out = static_cast<char*>(data);
            zip_uint64_t done = 0;
            // One read can fill libzip's buffer across piece boundaries, skipping absent pieces
            // and pieces already read to their compressed size. With pieces of 100, none and 50
            // compressed bytes and a 120-byte request, up to 100 bytes come from the first piece
            // and the rest from the last.
            while (done < length && self->piece < 3)
            {
                const CCompressedPiece* p = self->pieces[self->piece];
                if (p == nullptr || self->offset >= p->compressed)
                {
                    ++self->piece;
                    self->offset = 0;
                    continue;
                }
                const std::int64_t n = p->Read(self->offset, out + done, length - done);
                // A piece that returns nothing before its compressed size is reached turns into a
                // read error for libzip.
                if (n <= 0)
                {
                    zip_error_set(&self->error, ZIP_ER_READ, 0);
                    return -1;
                }
                self->offset += static_cast<std::uint64_t>(n);
                done += static_cast<zip_uint64_t>(n);
            }
            return static_cast<zip_int64_t>(done);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            // Already deflated: libzip writes the bytes as they are, with this size and checksum.
            st->size = self->size;
            st->comp_size = self->compressed;
            st->crc = self->crc;
            st->comp_method = ZIP_CM_DEFLATE;
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        // The state is owned by m_pieceSources, not by libzip, so nothing is freed here.
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

void CZipArchive::AddCompressed(const std::string& name, std::unique_ptr<CCompressedPiece> first,
                                const CCompressedPiece* shared, std::unique_ptr<CCompressedPiece> last)
{
    auto state = std::make_unique<CPieceSource>();
    state->first = std::move(first);
    state->last = std::move(last);
    state->pieces[0] = state->first.get();
    state->pieces[1] = shared;
    state->pieces[2] = state->last.get();
    // crc32_combine gives the checksum of two concatenated blocks from their checksums and the
    // second block's length, starting from 0, the checksum of no bytes; the plain and compressed
    // sizes simply add up.
    for (const CCompressedPiece* p : state->pieces)
    {
        if (p == nullptr)
            continue;
        state->crc = static_cast<std::uint32_t>(crc32_combine(state->crc, p->crc, static_cast<z_off_t>(p->size)));
        state->size += p->size;
        state->compressed += p->compressed;
    }
    zip_error_init(&state->error);
    // The state lives on the heap, so the pointer handed to libzip stays valid after state is
    // moved into m_pieceSources below.
    zip_source_t* source = zip_source_function(m_zip.get(), &CPieceSource::Callback, state.get());
    if (!source)
        throw CXlsxException(XlsxError::FileWrite, name + ": " + ErrorText());
    if (zip_file_add(m_zip.get(), name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0)
    {
        zip_source_free(source);
        throw CXlsxException(XlsxError::FileWrite, name + ": " + ErrorText());
    }
    m_pieceSources.push_back(std::move(state));
}

void CZipArchive::CopyFrom(const CZipArchive& source, std::uint64_t index)
{
    const std::string name = source.EntryName(index);
    // Start 0 and length -1 select the whole entry; the source archive is read when this archive's
    // Commit runs, so it must still be open then.
    zip_source_t* data = zip_source_zip(m_zip.get(), source.m_zip.get(), index, 0, 0, -1);
    if (!data)
        throw CXlsxException(XlsxError::FileWrite, name + ": " + ErrorText());
    // Raw name encoding copies the name bytes as the source archive stored them.
    if (zip_file_add(m_zip.get(), name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_RAW) < 0)
    {
        zip_source_free(data);
        throw CXlsxException(XlsxError::FileWrite, name + ": " + ErrorText());
    }
}

void CZipArchive::Commit()
{
    // When zip_close fails the handle stays in m_zip, and the destructor later discards it.
    if (zip_close(m_zip.get()) != 0)
        throw CXlsxException(XlsxError::FileWrite, ErrorText());
    m_zip.release(); // zip_close freed it
    // Buffers and piece states are released only after libzip has written everything it read from
    // them.
    m_pending.clear();
    m_pieceSources.clear();
}

} // namespace vh::xlsx::detail
