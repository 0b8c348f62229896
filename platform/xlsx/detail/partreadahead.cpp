/*
 * Reads one zip part either on the caller's thread or on a second thread over its own reader of
 * the archive, handing back the bytes, or rethrowing the read's fault, through a future.
 */
#include "xlsx/detail/partreadahead.h"

std::optional<std::string> vh::xlsx::detail::ReadPart(const CZipArchive& archive, const std::string& name,
                                                      std::uint64_t limit)
{
    const auto index = archive.Find(name);
    if (!index)
        return std::nullopt;
    return archive.Read(*index, limit);
}

vh::xlsx::detail::CPartReadAhead::CPartReadAhead(const CZipArchive& archive, const std::string& name,
                                                 std::uint64_t limit)
    : m_read(std::async(std::launch::async, [reader = archive.OpenAnotherReader(), name, limit]() {
          return ReadPart(reader, name, limit);
      }))
{
}

vh::xlsx::detail::CPartReadAhead::~CPartReadAhead()
{
    // After Take the future is no longer valid, so only a read never taken is waited for.
    if (m_read.valid())
        m_read.wait();
}

std::optional<std::string> vh::xlsx::detail::CPartReadAhead::Take()
{
    return m_read.get();
}
