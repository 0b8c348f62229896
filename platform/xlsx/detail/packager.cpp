/*
 * Writes a loaded package to a new archive in one pass over the source entries. First the
 * calculation chain's relationship and content-type override are dropped, and shared-string
 * indices for the sheet are worked out: loaded strings keep theirs, and texts only the sheet uses
 * are numbered after them. A shared strings part is made when the file had none but the sheet now
 * needs one. Each source entry is then rewritten from the model, left out, or copied as loaded,
 * and the archive is committed last.
 */
#include "xlsx/detail/packager.h"

#include <strings.h>

#include <optional>

#include "xlsx/detail/contenttypes.h"
#include "xlsx/detail/package.h"
#include "xlsx/detail/partdeflater.h"
#include "xlsx/detail/relationships.h"
#include "xlsx/xlsxerror.h"

namespace vh::xlsx::detail
{

namespace
{

constexpr const char* kSharedStringsType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
constexpr const char* kSharedStringsContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";

bool SamePart(const std::string& a, const std::string& b)
{
    // True only for a non-empty name equal to b without regard to case, so an unset part name such
    // as an empty calcChainPart or sharedStringsPart matches no entry.
    return !a.empty() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

void CPackager::Save(const CPackage& package, const std::string& path)
{
    // A book opened by OpenForReading takes its sheet's rows from the file as they are asked for,
    // so it is refused before anything is created at path.
    if (package.sheet->ReadsInPieces())
        throw CXlsxException(XlsxError::FileWrite, "a book opened for reading cannot be saved");
    CContentTypes contentTypes;
    contentTypes.Load(package.contentTypesXml);
    CRelationships workbookRels;
    workbookRels.Load(package.workbookRelsXml, package.workbookRelsPart);
    bool relsChanged = false;

    // The calculation chain lists formula cells; once cells change it may name cells that no
    // longer hold formulas, which the spreadsheet program reports as damage.
    std::string calcChainPart;
    if (auto calcChain = workbookRels.FindByType("calcChain"))
    {
        // A target that resolves outside the package leaves calcChainPart empty, so no entry is
        // skipped for it below.
        calcChainPart = CRelationships::Resolve(package.workbookPart, calcChain->target).value_or("");
        workbookRels.RemoveByType("calcChain");
        contentTypes.RemoveOverride(calcChainPart);
        relsChanged = true;
    }

    // Loaded shared strings keep their indices (other sheets use them); new texts follow.
    const CSharedStrings& strings = *package.strings;
    // sstIndex maps a model string index to the index written out, with UINT32_MAX for a string
    // the sheet has not used yet. Example: with 10 original strings and the sheet using model
    // indices 3, 12 and 11 in that order, 3 keeps 3, 12 becomes 10, 11 becomes 11, and added is
    // {12, 11}.
    std::vector<std::uint32_t> sstIndex(strings.Count(), UINT32_MAX);
    for (std::uint32_t i = 0; i < strings.OriginalCount(); ++i)
        sstIndex[i] = i;
    std::vector<std::uint32_t> added;
    package.sheet->ForEachSharedText([&](std::uint32_t index) {
        if (sstIndex[index] == UINT32_MAX)
        {
            sstIndex[index] = strings.OriginalCount() + static_cast<std::uint32_t>(added.size());
            added.push_back(index);
        }
    });
    std::string sharedStringsPart = package.sharedStringsPart;
    // A new part is made only when the file had none and the sheet uses added texts; an existing
    // part is rewritten with the added texts in the loop below.
    const bool newSharedStrings = sharedStringsPart.empty() && !added.empty();
    if (newSharedStrings)
    {
        auto slash = package.workbookPart.rfind('/');
        std::string folder = slash == std::string::npos ? "" : package.workbookPart.substr(0, slash + 1);
        std::string name = "sharedStrings.xml";
        // Picks a name no entry uses yet in the workbook's folder: sharedStrings.xml, then
        // sharedStrings2.xml, sharedStrings3.xml and so on.
        for (int n = 2; package.archive.Find(folder + name); ++n)
            name = "sharedStrings" + std::to_string(n) + ".xml";
        sharedStringsPart = folder + name;
        // The target is relative to the workbook part, so with xl/workbook.xml the bare name
        // resolves to xl/sharedStrings.xml.
        workbookRels.Add(kSharedStringsType, name);
        contentTypes.SetOverride(sharedStringsPart, kSharedStringsContentType);
        relsChanged = true;
    }

    CZipArchive out = CZipArchive::Create(path);
    const CZipArchive& source = package.archive;
    // Entries keep their source order, and each is tested against the rewritten parts in this
    // order, so the sheet is matched before the shared strings.
    for (std::uint64_t i = 0; i < source.EntryCount(); ++i)
    {
        const std::string name = source.EntryName(i);
        if (SamePart(name, package.sheetPart))
        {
            CWorksheet::CPieces pieces = package.sheet->Compress(sstIndex);
            out.AddCompressed(name, std::move(pieces.head), pieces.rows, std::move(pieces.end));
        }
        else if (SamePart(name, sharedStringsPart))
            out.Add(name, strings.Write(added), kDeflateLevel);
        else if (SamePart(name, calcChainPart))
            continue;
        else if (relsChanged && SamePart(name, package.workbookRelsPart))
            out.Add(name, workbookRels.Write(), kDeflateLevel);
        else if (relsChanged && SamePart(name, CContentTypes::kPartName))
            out.Add(name, contentTypes.Write(), kDeflateLevel);
        else
            out.CopyFrom(source, i);
    }
    // A new part has no source entry to replace, so it is appended after every source entry.
    if (newSharedStrings)
        out.Add(sharedStringsPart, strings.Write(added), kDeflateLevel);
    out.Commit();
}

} // namespace vh::xlsx::detail
