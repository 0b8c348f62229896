#include "xlsx/detail/package.h"

#include <cstdio>
#include <exception>
#include <optional>

#include <sys/stat.h>

#include "core/uniquefile.h"
#include "xlsx/detail/contenttypes.h"
#include "xlsx/detail/partreadahead.h"
#include "xlsx/detail/relationships.h"
#include "xlsx/detail/workbookpart.h"
#include "xlsx/xlsxerror.h"

namespace vh::xlsx::detail
{

namespace
{

/// A part read into a DOM (workbook, relationships, content types).
std::optional<std::string> ReadSmallPart(const CZipArchive& archive, const std::string& name)
{
    return ReadPart(archive, name, kMaxSmallPartBytes);
}

std::string Require(std::optional<std::string> part, XlsxError error, const std::string& name)
{
    if (!part)
        throw CXlsxException(error, name + " is missing");
    return std::move(*part);
}

} // namespace

std::unique_ptr<CPackage> CPackage::LoadFile(const std::string& path)
{
    unique_FILE file = OpenFile(path.c_str(), "rb");
    if (!file)
        throw CXlsxException(XlsxError::FileRead, path);
    struct stat st;
    if (fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode))
        throw CXlsxException(XlsxError::FileRead, path + " is not a file");
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes)
        throw CXlsxException(XlsxError::PartTooLarge, path);
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        throw CXlsxException(XlsxError::FileRead, path);
    return Load(std::move(bytes));
}

namespace
{

/// Finds the parts the book reads: content types, the workbook, its relationships and the first
/// sheet's part, with the workbook's relationships into @p workbookRels.
void FindParts(CPackage& package, CRelationships& workbookRels)
{
    const CZipArchive& zip = package.archive;
    package.contentTypesXml =
        Require(ReadSmallPart(zip, CContentTypes::kPartName), XlsxError::NoWorkbook, CContentTypes::kPartName);
    CContentTypes().Load(package.contentTypesXml); // checked now, so that save cannot trip on it

    // The workbook is whatever the package's relationships name as the office document.
    CRelationships packageRels;
    packageRels.Load(Require(ReadSmallPart(zip, "_rels/.rels"), XlsxError::NoWorkbook, "_rels/.rels"), "_rels/.rels");
    auto document = packageRels.FindByType("officeDocument");
    if (!document || document->external)
        throw CXlsxException(XlsxError::NoWorkbook, "no office document relationship");
    auto workbookPart = CRelationships::Resolve("", document->target);
    if (!workbookPart)
        throw CXlsxException(XlsxError::NoWorkbook, "bad workbook target " + document->target);
    package.workbookPart = *workbookPart;
    const std::string sheetId = CWorkbookPart::FirstSheetRelationship(
        Require(ReadSmallPart(zip, *workbookPart), XlsxError::NoWorkbook, *workbookPart), *workbookPart);

    package.workbookRelsPart = CRelationships::PartFor(*workbookPart);
    package.workbookRelsXml =
        Require(ReadSmallPart(zip, package.workbookRelsPart), XlsxError::NoSheet, package.workbookRelsPart);
    workbookRels.Load(package.workbookRelsXml, package.workbookRelsPart);

    auto sheetRel = workbookRels.FindById(sheetId);
    if (!sheetRel || sheetRel->external)
        throw CXlsxException(XlsxError::NoSheet, "no relationship " + sheetId);
    if (!sheetRel->type.ends_with("/worksheet"))
        throw CXlsxException(XlsxError::NoSheet, "the first sheet is not a worksheet");
    auto sheetPart = CRelationships::Resolve(*workbookPart, sheetRel->target);
    if (!sheetPart)
        throw CXlsxException(XlsxError::NoSheet, "bad sheet target " + sheetRel->target);
    package.sheetPart = *sheetPart;
}

/// Reads the shared strings the workbook names, if any, into the package's pool.
void LoadStrings(CPackage& package, const CRelationships& workbookRels)
{
    package.strings = std::make_unique<CSharedStrings>();
    if (auto sstRel = workbookRels.FindByType("sharedStrings"); sstRel && !sstRel->external)
    {
        auto sstPart = CRelationships::Resolve(package.workbookPart, sstRel->target);
        if (sstPart)
        {
            if (auto sstXml = ReadPart(package.archive, *sstPart, kMaxPartBytes))
            {
                package.sharedStringsPart = *sstPart;
                package.strings->Load(*sstXml, *sstPart);
            }
        }
    }
}

} // namespace

std::unique_ptr<CPackage> CPackage::Load(std::string bytes)
{
    std::unique_ptr<CPackage> package(new CPackage(CZipArchive::OpenFromMemory(std::move(bytes))));
    CRelationships workbookRels;
    FindParts(*package, workbookRels);
    // The two large parts are inflated side by side: the worksheet on a second thread while
    // this one reads and parses the shared strings.
    CPartReadAhead sheetRead(package->archive, package->sheetPart, kMaxPartBytes);
    std::exception_ptr stringsError;
    try
    {
        LoadStrings(*package, workbookRels);
    }
    catch (...)
    {
        stringsError = std::current_exception();
    }
    // A fault of the worksheet is reported before one of the strings, as when they were read in turn.
    const std::string sheetXml = Require(sheetRead.Take(), XlsxError::NoSheet, package->sheetPart);
    if (stringsError)
        std::rethrow_exception(stringsError);

    package->sheet = std::make_unique<CWorksheet>(*package->strings);
    package->sheet->Load(sheetXml, package->sheetPart);
    return package;
}

std::unique_ptr<CPackage> CPackage::OpenForReading(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw CXlsxException(XlsxError::FileRead, path + " is not a file");
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes)
        throw CXlsxException(XlsxError::PartTooLarge, path);
    if (st.st_size == 0)
        throw CXlsxException(XlsxError::NotZip, "the file is empty");
    std::unique_ptr<CPackage> package(new CPackage(CZipArchive::OpenFile(path)));
    CRelationships workbookRels;
    FindParts(*package, workbookRels);
    LoadStrings(*package, workbookRels);
    const auto index = package->archive.Find(package->sheetPart);
    if (!index)
        throw CXlsxException(XlsxError::NoSheet, package->sheetPart + " is missing");
    package->sheet = std::make_unique<CWorksheet>(*package->strings);
    package->sheet->OpenForReading(package->archive, *index, package->sheetPart);
    return package;
}

} // namespace vh::xlsx::detail
