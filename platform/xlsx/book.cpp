#include "xlsx/book.h"

#include <new>

#include "xlsx/detail/package.h"
#include "xlsx/detail/packager.h"

namespace vh::xlsx::detail
{

/// The state behind a Book: the loaded package (none for a new book) and the last failure.
class CBookImpl
{
public:
    std::unique_ptr<CPackage> package;
    XlsxError error = XlsxError::None;
    std::string message;

    // Runs one operation, turning its failure into the book's error code and text.
    template <typename F>
    bool Run(F&& operation)
    {
        try
        {
            operation();
            error = XlsxError::None;
            message.clear();
            return true;
        }
        catch (const CXlsxException& e)
        {
            error = e.Code();
            message = e.what();
        }
        catch (const std::bad_alloc&)
        {
            error = XlsxError::PartTooLarge;
            message = "out of memory";
        }
        catch (const std::exception& e)
        {
            error = XlsxError::FileRead;
            message = e.what();
        }
        return false;
    }
};

} // namespace vh::xlsx::detail

Book::Book() : m_impl(std::make_unique<vh::xlsx::detail::CBookImpl>()) {}

Book::~Book() = default;

// Paths go to the C library as UTF-8, the file-name encoding of the platform, whatever the
// process locale says (tests and services often run in the C locale).
bool Book::load(const wxString& path)
{
    const std::string file(path.utf8_str());
    return m_impl->Run([&] {
        // The old content goes first, so a failed load leaves the book empty, as documented.
        m_impl->package.reset();
        m_impl->package = vh::xlsx::detail::CPackage::LoadFile(file);
    });
}

bool Book::loadForReading(const wxString& path)
{
    const std::string file(path.utf8_str());
    return m_impl->Run([&] {
        m_impl->package.reset();
        m_impl->package = vh::xlsx::detail::CPackage::OpenForReading(file);
    });
}

bool Book::save(const wxString& path)
{
    const std::string file(path.utf8_str());
    return m_impl->Run([&] {
        if (!m_impl->package)
            throw vh::xlsx::detail::CXlsxException(XlsxError::EmptyBook, "");
        vh::xlsx::detail::CPackager::Save(*m_impl->package, file);
    });
}

Sheet* Book::getSheet(int index)
{
    if (index != 0 || !m_impl->package)
        return nullptr;
    return &m_impl->package->sheet->Api();
}

void Book::release()
{
    delete this;
}

wxString Book::errorMessage() const
{
    if (m_impl->error == XlsxError::None && m_impl->package && m_impl->package->sheet->Fault() != nullptr)
        return wxString::FromUTF8(m_impl->package->sheet->Fault()->what());
    return wxString::FromUTF8(m_impl->message.c_str());
}

XlsxError Book::errorCode() const
{
    if (m_impl->error == XlsxError::None && m_impl->package && m_impl->package->sheet->Fault() != nullptr)
        return m_impl->package->sheet->Fault()->Code();
    return m_impl->error;
}

Book* xlCreateXMLBookW()
{
    try
    {
        return new Book;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
