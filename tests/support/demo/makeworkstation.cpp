// Makes and serves the demo workstations of scripts/run.sh (and of any test that wants a whole
// workstation): sample cost databases from the schema files, the encrypted settings files and the
// storage set-up.
//
//   vh_make_workstation databases <folder> company|maker [company number] [company name]
//       company: "Prezzi.mdb", "Macchine.mdb" (keyed), "config.cfg" (encrypted "config.txt").
//       maker:   "Archivi/VOVODIDO.mdb" (DBPASSWD rows for the demo companies) and the maker's
//                "Prezzi.mdb" / "Macchine.mdb" of the company, keyed with the same passwords.
//       The passwords come from VARNHOLT_WS_PREZZI_PASSWORD and VARNHOLT_WS_MACCHINE_PASSWORD.
//   vh_make_workstation master <Prezzi.mdb> <folder>
//       a sample master cost file (prices of the filters, 3.5 % up) for the company's FTP server.
//   vh_make_workstation azure <folder>
//       "azure.cfg" for the account VARNHOLT_WS_STORAGE_ACCOUNT with key VARNHOLT_WS_STORAGE_KEY.
//   vh_make_workstation storage <company number> <smtp host:port> <sender address>
//       creates the system's tables and blob container (an existing one is kept) and writes the
//       company's "MAILCONFIG" entity; storage endpoints and trusted certificates are the
//       program's settings (VARNHOLT_STORAGE_*), account and key as for "azure"; also the company's
//       exchange slots, "3: In use", where they do not exist yet.
//   vh_make_workstation release <folder> prices|machines
//       sets the company's slots of that database to "0: Download available", as the design
//       program does; company, account and key from the encrypted settings files of <folder>/company.
//
// Secrets are read from the environment only, never from the command line, and are never printed;
// settings files are encrypted in memory, so their plain form never reaches a file.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cloud/configfilecrypt.h"
#include "cloud/storagesettings.h"
#include "crypto/md5digest.h"
#include "crypto/rc4cipher.h"
#include "rest/blobserviceclient.h"
#include "rest/storagecredential.h"
#include "rest/tableserviceclient.h"
#include "support/costfixture.h"

namespace fs = std::filesystem;

namespace
{
// ---------------------------------------------------------------------------------------------
// Small helpers

std::string RequiredEnv(const char* name)
{
    // An unset variable and an empty one are both treated as missing. The error names the
    // variable, never its value.
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        throw std::runtime_error(std::string("the setting ") + name + " is missing");
    return value;
}

// Doubles each single quote inside the text and wraps the whole in quotes, giving an SQL string
// literal; for example l'aria becomes 'l''aria'. CInserter inserts values exactly as given, so
// every text value goes through this first.
std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
    {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out + "'";
}

// Formats with two decimals. No locale is set, so the default C locale uses a point as the
// separator; for example 1234.5 becomes "1234.50". MakeMasterCostFile relies on finding that
// point.
std::string Money(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// %.6g keeps at most six significant digits and drops trailing zeros; for example 0.95 * 1.2 gives
// "1.14" and 0.6 gives "0.6".
std::string Num(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Gives a zero-padded year-month-day form; for example (2026, 10, 5) gives "2026-10-05".
std::string IsoDate(int year, int month, int day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// Gives the decimal text used for numeric SQL values and keys, which need no quoting.
std::string Int(long long value)
{
    return std::to_string(value);
}

/// The same numbers on every run, so two builds of a workstation hold the same data.
class CSampleRandom
{
public:
    // Each fill function makes its own instance with its own fixed seed, so the sequence of one
    // table set does not depend on the other.
    explicit CSampleRandom(unsigned seed) : m_engine(seed) {}
    /// @return an integer in [low, high]
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    /// @return a factor in [1 - spread, 1 + spread]
    double Around(double spread) { return std::uniform_real_distribution<double>(1 - spread, 1 + spread)(m_engine); }

private:
    // Between and Around share this engine, so the order of their calls decides every value. One
    // extra or missing call shifts all the values drawn after it.
    std::mt19937 m_engine;
};

/// Rows of one INSERT statement per table, run in one transaction.
class CInserter
{
public:
    // Keeps a reference to db, so the fixture must outlive the inserter. Column names get brackets
    // in Flush; values are inserted verbatim, so callers pass numbers or text already put through
    // Quoted.
    CInserter(CCostFixture& db, std::string table, std::vector<std::string> columns)
        : m_db(db), m_table(std::move(table)), m_columns(std::move(columns))
    {
    }
    void Add(const std::vector<std::string>& values)
    {
        // Each row needs exactly one value per column. The logic_error reaches main as a
        // std::exception and ends the program with status 1.
        if (values.size() != m_columns.size())
            throw std::logic_error("wrong value count for " + m_table);
        // Builds the row text "(v1,v2,...)"; nothing is escaped here.
        std::string row = "(";
        for (size_t i = 0; i < values.size(); ++i)
            row += (i ? "," : "") + values[i];
        m_rows.push_back(row + ")");
    }
    void Flush()
    {
        // With no rows, no statement is run, because an INSERT with an empty VALUES list is not
        // valid SQL.
        if (m_rows.empty())
            return;
        // Builds one multi-row INSERT; for example columns A and B with two rows give INSERT INTO
        // [T] ([A],[B]) VALUES (1,'x'),(2,'y'). The brackets let names with spaces, such as "FORI
        // PER LAMIERE", and all-digit names, such as "200", be used as identifiers.
        std::string sql = "INSERT INTO [" + m_table + "] (";
        for (size_t i = 0; i < m_columns.size(); ++i)
            sql += (i ? ",[" : "[") + m_columns[i] + "]";
        sql += ") VALUES ";
        for (size_t i = 0; i < m_rows.size(); ++i)
            sql += (i ? "," : "") + m_rows[i];
        m_db.Exec(sql);
        // Clearing the rows keeps a second Flush from inserting them again.
        m_rows.clear();
    }
    // The destructor does not flush, so rows added but never flushed are dropped without an error.
    ~CInserter() = default;

private:
    // A reference, not an owned connection. Every Flush runs through this fixture's Exec.
    CCostFixture& m_db;
    std::string m_table;
    std::vector<std::string> m_columns;
    // Rows waiting for the next Flush, each already in "(...)" form.
    std::vector<std::string> m_rows;
};

// FillPrices and FillMachines call this after their COMMIT, so these two inserts run as statements
// of their own, outside the fill transaction. The same date and version go into both version
// tables.
void WriteVersion(CCostFixture& db)
{
    db.Exec("INSERT INTO [VERSIONE] (DATA, VERSIONE) VALUES ('02/11/2026', '3.1.0');"
            "INSERT INTO [VERSIONI TABELLE] (DATA, VERSIONE) VALUES ('02/11/2026', '3.1.0')");
}

// ---------------------------------------------------------------------------------------------
// Price database

struct PriceGroup
{
    // Written as the CATEGORIA1 id. It is also the stem of the CATEGORIA2 and CATEGORIA3 ids that
    // FillPrices derives.
    int id;
    const char* name;
    // Used in CodInterno, for example "FIL-423-03".
    const char* code; // article code stem
    double basePrice; // of the smallest size
    // The position of each entry gives the digit used in the CATEGORIA2 id.
    std::vector<const char*> subgroups;
    // The position of each entry gives the last digit of the CATEGORIA3 id.
    std::vector<const char*> sizes;
};

const std::vector<PriceGroup>& PriceGroups()
{
    // A function-local static, built on the first call and shared by every later call.
    static const std::vector<PriceGroup> groups = {
        {1,
         "Ventilatori",
         "VEN",
         620,
         {"Plug fan EC", "Centrifughi pale avanti", "Centrifughi pale rovesce"},
         {"Taglia 250", "Taglia 400", "Taglia 630"}},
        {2, "Motori", "MOT", 180, {"IE3 4 poli", "IE3 2 poli", "IE4 con inverter"}, {"0,75 kW", "3 kW", "11 kW"}},
        {3,
         "Batterie",
         "BAT",
         340,
         {"Acqua calda", "Acqua refrigerata", "Espansione diretta", "Elettriche"},
         {"2 ranghi", "4 ranghi", "6 ranghi"}},
        {4,
         "Filtri",
         "FIL",
         38,
         {"Piani G4", "Tasche F7", "Tasche F9", "Assoluti H13"},
         {"592x592", "592x287", "287x287"}},
        {5, "Serrande", "SER", 95, {"Alluminio", "Acciaio zincato"}, {"Fino a 0,5 m2", "Fino a 1 m2", "Oltre 1 m2"}},
        {6,
         "Recuperatori",
         "REC",
         870,
         {"Flussi incrociati", "Rotativi", "Batterie accoppiate"},
         {"Piccolo", "Medio", "Grande"}},
        {7, "Umidificatori", "UMI", 1250, {"Vapore", "Pacco evaporativo"}, {"10 kg/h", "30 kg/h", "60 kg/h"}},
        {8, "Silenziatori", "SIL", 140, {"Setti 100 mm", "Setti 200 mm"}, {"L 600", "L 1200", "L 1800"}},
    };
    return groups;
}

void FillPrices(CCostFixture& db)
{
    // The fixed seed gives the same article counts and price factors on every run.
    CSampleRandom random(426);
    // All the Flush calls below run inside this one transaction. The inserters only collect rows,
    // so the order of Add calls across tables does not matter, as long as every Flush comes before
    // the COMMIT.
    db.Exec("BEGIN");
    CInserter category1(db, "CATEGORIA1", {"IDCAT", "DESCRIZIONE"});
    CInserter category2(db, "CATEGORIA2", {"IDSottoCat", "IDCat", "Descrizione"});
    CInserter category3(db, "CATEGORIA3", {"ID", "IDcat2", "DESCRIZIONE"});
    CInserter prices(
        db, "PREZZI",
        {"IdPrezzo", "CodInterno", "Prezzo", "Data", "DESCR", "CODART", "CATEGORIA1", "CATEGORIA2", "CATEGORIA3"});
    int priceId = 1;
    for (const PriceGroup& group : PriceGroups())
    {
        category1.Add({Int(group.id), Quoted(group.name)});
        for (size_t s = 0; s < group.subgroups.size(); ++s)
        {
            // The subgroup id is group * 10 + (s + 1); for example group 3 with subgroup index 2
            // gives 33.
            const int sub = group.id * 10 + static_cast<int>(s) + 1;
            category2.Add({Int(sub), Int(group.id), Quoted(group.subgroups[s])});
            for (size_t z = 0; z < group.sizes.size(); ++z)
            {
                // The size id is sub * 10 + (z + 1); for example sub 33 with size index 0 gives
                // 331. These ids stay distinct from the component and mixing-box ids below, which
                // start at 1001 and 2000.
                const int size = sub * 10 + static_cast<int>(z) + 1;
                category3.Add({Int(size), Int(sub), Quoted(group.sizes[z])});
                // Each size gets 4 to 6 articles, so the PREZZI row count depends on the random
                // sequence but is fixed for seed 426.
                const int articles = random.Between(4, 6);
                for (int a = 1; a <= articles; ++a)
                {
                    // Price worked example: Filtri (base 38) with s = 1, z = 2, a = 3 gives 38 *
                    // 1.15 * 2.2 * 1.16 ≈ 111.52. That value is then scaled by a factor between
                    // 0.95 and 1.05.
                    const double price = group.basePrice * (1 + 0.15 * static_cast<double>(s)) *
                                         (1 + 0.6 * static_cast<double>(z)) * (1 + 0.08 * (a - 1)) *
                                         random.Around(0.05);
                    char code[64];
                    // Code worked example: group 4, subgroup index 1, size index 2 and article 3
                    // give "FIL-423-03".
                    std::snprintf(code, sizeof code, "%s-%d%zu%zu-%02d", group.code, group.id, s + 1, z + 1, a);
                    char article[32];
                    // "10" followed by 4260 + 7 * priceId padded to six digits; for example
                    // priceId 1 gives "10004267". The step of 7 keeps the values distinct.
                    std::snprintf(article, sizeof article, "10%06d", 4260 + priceId * 7);
                    const std::string description =
                        std::string(group.subgroups[s]) + " " + group.sizes[z] + " - variante " + std::to_string(a);
                    // The day is 1 + priceId % 28, which stays between 1 and 28, so every date is
                    // a valid October date.
                    prices.Add({Int(priceId), Quoted(code), Money(price), Quoted(IsoDate(2026, 10, 1 + priceId % 28)),
                                Quoted(description), Quoted(article), Int(group.id), Int(sub), Int(size)});
                    // priceId keeps counting across all groups, so IdPrezzo is unique over the
                    // whole table.
                    ++priceId;
                }
            }
        }
    }

    // Component prices: category 101, its subcategories 1000 + the component type.
    category1.Add({"101", "'Componenti struttura'"});
    // Index t - 1 ties the subcategories 1001 to 1003 to the TIPOCOMP values 1 to 3 used in
    // componentKinds.
    const char* componentTypes[] = {"Profili", "Pannelli", "Giunti e accessori"};
    for (int t = 1; t <= 3; ++t)
        category2.Add({Int(1000 + t), "101", Quoted(componentTypes[t - 1])});
    // "COMPONENTI STRUTTURA" holds the component rows; category 101 and its subcategories are
    // added just above.
    CInserter components(db, "COMPONENTI STRUTTURA", {"CODICE", "CODARTICOLO", "TIPOCOMP", "PREZZO", "PESO"});
    struct Component
    {
        // The code stem. Its first character also feeds the article number.
        const char* stem;
        // 1 to 3, matching componentTypes and the subcategory 1000 + type.
        int type;
        // The price of variant 1.
        double price;
        // The weight of variant 1.
        double weight;
    };
    const Component componentKinds[] = {
        {"PROF-AL-45", 1, 6.8, 0.95}, {"PROF-AL-60", 1, 9.1, 1.30},  {"PROF-TT-60", 1, 12.4, 1.42},
        {"PANN-ZZ-25", 2, 21.5, 9.8}, {"PANN-PL-50", 2, 34.0, 12.6}, {"PANN-INOX-50", 2, 71.2, 13.1},
        {"ANG-NYL", 3, 1.9, 0.12},    {"ANG-AL", 3, 3.6, 0.21},      {"CERN-INOX", 3, 11.3, 0.35},
        {"MANIGLIA", 3, 8.7, 0.28},   {"GUARN-EPDM", 3, 1.2, 0.08},  {"PIEDINO-H100", 3, 14.5, 1.1},
    };
    // 12 kinds times 6 variants make 72 rows, with codes such as "PROF-AL-45-3".
    for (const Component& kind : componentKinds)
        for (int variant = 1; variant <= 6; ++variant)
        {
            const std::string code = std::string(kind.stem) + "-" + std::to_string(variant);
            char article[32];
            // Worked example: stem "ANG-NYL" starts with 'A' (65), so type 3 and variant 2 give
            // 3000 + 74 + 65 = 3139, which is "20003139".
            std::snprintf(article, sizeof article, "20%06d", kind.type * 1000 + variant * 37 + kind.stem[0]);
            // The price rises 12 % and the weight 10 % per variant; for example PROF-AL-45 variant
            // 3 weighs 0.95 * 1.2 = 1.14.
            components.Add({Quoted(code), Quoted(article), Int(kind.type),
                            Money(kind.price * (1 + 0.12 * (variant - 1)) * random.Around(0.03)),
                            Num(kind.weight * (1 + 0.1 * (variant - 1)))});
        }

    // Mixing boxes: category 102, price lists 2000 + list, materials 1000 * list + 999 + material.
    category1.Add({"102", "'Camere di miscela'"});
    // Both arrays are indexed with list - 1 and material - 1, matching the 1-based IDLISTINO and
    // MAT values.
    const char* lists[] = {"Listino standard", "Listino igienico"};
    const char* materials[] = {"Acciaio zincato", "Acciaio inox"};
    // Four key columns, then one price column per width from 200 to 4500 in steps of 100, each
    // named by its width: 44 width columns, 48 in all.
    std::vector<std::string> mixingColumns = {"ID SERRANDA", "IDLISTINO", "MAT", "ALTEZZA"};
    for (int width = 200; width <= 4500; width += 100)
        mixingColumns.push_back(std::to_string(width));
    // Created before its category rows are added; Flush order is the only order that matters.
    CInserter mixing(db, "PREZZI CAMERA DI MISCELA", mixingColumns);
    // Counts on across both lists and materials, so ID SERRANDA runs 1 to 60 without repeats.
    int damperId = 1;
    for (int list = 1; list <= 2; ++list)
    {
        category2.Add({Int(2000 + list), "102", Quoted(lists[list - 1])});
        for (int material = 1; material <= 2; ++material)
        {
            // The CATEGORIA3 id is 1000 * list + 999 + material, so list 1 gives 2000 and 2001,
            // and list 2 gives 3000 and 3001.
            category3.Add({Int(1000 * list + 999 + material), Int(2000 + list), Quoted(materials[material - 1])});
            // Heights run from 300 to 2400 in steps of 150, which is 15 rows for each list and
            // material: 60 rows in all.
            for (int height = 300; height <= 2400; height += 150)
            {
                std::vector<std::string> row = {Int(damperId++), Int(list), Int(material), Int(height)};
                for (int width = 200; width <= 4500; width += 100)
                {
                    // Worked example: width 1000 and height 600 give 180 + 110 + 54 + 72 = 416.00.
                    // The hygienic list in stainless steel multiplies that by 1.25 * 1.8, giving
                    // 936.00.
                    const double price = (180 + 0.11 * width + 0.09 * height + 0.00012 * width * height) *
                                         (list == 2 ? 1.25 : 1.0) * (material == 2 ? 1.8 : 1.0);
                    row.push_back(Money(price));
                }
                mixing.Add(row);
            }
        }
    }
    // Category rows are flushed before the rows that refer to them, all inside the open
    // transaction.
    category1.Flush();
    category2.Flush();
    category3.Flush();
    prices.Flush();
    components.Flush();
    mixing.Flush();
    // Commits every row of the fill at once; WriteVersion runs after it.
    db.Exec("COMMIT");
    WriteVersion(db);
}

// ---------------------------------------------------------------------------------------------
// Machine database

void FillMachines(CCostFixture& db)
{
    // A different fixed seed from FillPrices, so the machine tables repeat on their own.
    CSampleRandom random(1976);
    db.Exec("BEGIN");
    // Both arrays are indexed by position: sections[section - 1] for sections 1 to 8, and
    // materials[(section + machine) % 4].
    const char* sections[] = {"Ventilante",    "Filtro",       "Batteria",          "Recuperatore",
                              "Umidificatore", "Silenziatore", "Camera di miscela", "Vuota"};
    const char* materials[] = {"Aluzink", "Zincato", "Preverniciato", "Inox AISI 304"};

    CInserter sheets(db, "LAMIERATI",
                     {"IDLAMIERA", "IDSEZIONE", "TIPO", "IDMACCHINA", "CODICE", "ORDER", "L", "H", "QTA", "MATER",
                      "SPESSORE", "CODPREZZO", "UM", "COND", "DESCR", "TIPOLAMIERA", "EXTRA", "REGOLAZIONE"});
    // 4 machines times 8 sections times 3 parts make 96 sheet rows; sheetId also fills ORDER.
    int sheetId = 1;
    for (int machine = 1; machine <= 4; ++machine)
        for (int section = 1; section <= 8; ++section)
            for (const char* part : {"Fondo", "Cielo", "Fianco"})
            {
                const char* material = materials[(section + machine) % 4];
                char code[64];
                // Worked example: Fondo on machine 2, section 3 picks materials[(3 + 2) % 4],
                // "Zincato", and gives "LAM-F23-Z". The test compares pointers, which works
                // because material always points into the same array.
                std::snprintf(code, sizeof code, "LAM-%c%d%d-%s", part[0], machine, section,
                              material == materials[3] ? "X" : "Z");
                // Inox sheets are 1.0 thick; all the others are 0.8.
                const std::string thickness = material == materials[3] ? "1.0" : "0.8";
                // part[1] is 'i' only for "Fianco", which gets "H-2*SP"; Fondo and Cielo get
                // "P-2*SP". CODPREZZO names the panel codes PANN-ZZ-25-1 to -6 that FillPrices
                // writes. Only section 8 gets a condition.
                sheets.Add({Int(sheetId), Int(section), Int(1 + sheetId % 3), Int(machine), Quoted(code), Int(sheetId),
                            Quoted("L-2*SP"), Quoted(part[1] == 'i' ? "H-2*SP" : "P-2*SP"), "'1'", Quoted(material),
                            Quoted(thickness), Quoted("PANN-ZZ-25-" + Int(1 + section % 6)), "'m2'",
                            Quoted(section == 8 ? "L>600" : ""),
                            Quoted(std::string(part) + " sezione " + sections[section - 1]), Quoted(part),
                            Num(5 * (section % 3)), Int(section % 2)});
                ++sheetId;
            }

    // "FORI PER LAMIERE" gets 48 rows, each naming a sheet by code.
    CInserter holes(db, "FORI PER LAMIERE",
                    {"IDFORO", "CODICELAM", "XFOROINIZ", "YFOROINIZ", "PASSO", "DIAMETRO", "DIREZIONE", "NUMERO",
                     "XFOROFINE", "YFOROFINE", "TIPO", "COND", "RIFX", "RIFY", "DESCRIZIONE"});
    // CODICELAM follows the Fondo sheet code pattern; for example id 5 gives "LAM-F26-Z".
    for (int id = 1; id <= 48; ++id)
    {
        // The diameter is 8 when id % 3 is 0, 5 when it is 1, and 12 when it is 2.
        const int diameter = (id % 3 == 0) ? 8 : (id % 3 == 1 ? 5 : 12);
        holes.Add(
            {Int(id), Quoted("LAM-F" + Int(1 + id % 4) + Int(1 + id % 8) + "-Z"), "'25'", "'25'",
             Quoted(Int(100 + 50 * (id % 4))), Quoted(Int(diameter)), Int(id % 2),
             Quoted("L/" + Int(100 + 50 * (id % 4))), "'L-25'", "'25'", Int(1 + id % 2),
             Quoted(id % 5 == 0 ? "TIPOPROF=2" : ""), Int(id % 2), Int((id + 1) % 2),
             Quoted(std::string(diameter == 12 ? "Fori passacavo" : "Fori rivetti") + " diam. " + Int(diameter))});
    }

    // One row per machine and section: 32 rows.
    CInserter lengths(db, "INFO LEN SEZIONI",
                      {"idLEN", "IDSEZIONE", "IDMACCHINA", "VAL", "COND", "order", "INCREMENTO"});
    int lengthId = 1;
    for (int machine = 1; machine <= 4; ++machine)
        for (int section = 1; section <= 8; ++section)
            lengths.Add({Int(lengthId++), Int(section), Int(machine), Quoted(Int(300 + 150 * section + 100 * machine)),
                         Quoted(section == 1 ? "MOTORE>7.5" : ""), Int(section), Int(section == 1 ? 100 : 50)});

    CInserter drops(db, "PERDITE DI CARICO VAR",
                    {"IDSEZIONE", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60", "70", "80", "90", "100",
                     "DESCR", "IDSERIE"});
    // These values match the numbered column names of the table, in the same order.
    const int speeds[] = {15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 70, 80, 90, 100};
    for (int id = 1; id <= 36; ++id)
    {
        // Around is drawn on every row, even when id % 9 is 0 and the coefficient stays exactly
        // 0.35, so the random sequence does not depend on id.
        const double coefficient = 0.35 + 0.05 * (id % 9) * random.Around(0.1);
        std::vector<std::string> row = {Int(id)};
        for (int speed : speeds)
            row.push_back(Int(static_cast<long long>(coefficient * speed * speed / 10.0 + 0.5)));
        row.push_back(Quoted(std::string(sections[id % 8]) + " serie " + Int(1 + id / 9)));
        // id / 9 gives series 1 to 5 for ids 1 to 36; only id 36 reaches 5.
        row.push_back(Int(1 + id / 9));
        drops.Add(row);
    }

    CInserter attenuations(
        db, "ATTENUAZIONI_SEZ",
        {"IDATT", "IDSEZIONE", "db63", "db125", "db250", "db500", "db1000", "db2000", "db4000", "db8000", "DESCR"});
    for (int id = 1; id <= 24; ++id)
    {
        // The length cycles through 600, 900, 1200 and 1500 with id.
        const double length = 600 + 300 * (id % 4);
        // IDSEZIONE cycles from 1 to 8.
        std::vector<std::string> row = {Int(id), Num(1 + id % 8)};
        const double bands[] = {0.2, 0.45, 0.9, 1.6, 2.1, 1.9, 1.4, 1.1};
        for (double band : bands)
            row.push_back(Num(static_cast<long long>(band * length / 60.0 * random.Around(0.1) * 10) / 10.0));
        row.push_back(Quoted("Silenziatore L" + Int(static_cast<long long>(length))));
        attenuations.Add(row);
    }

    // "CARATTERISTICHE_STRUTTURALI" gets 18 rows, one per id.
    CInserter structures(db, "CARATTERISTICHE_STRUTTURALI",
                         {"IDCARATTSTRUT", "SERIEMAC", "ISOLANTE", "TIPOPROF", "TIPOPANN", "MATINT", "MATEST", "LAMINT",
                          "LAMEST", "MODELBOX", "RESISTENZAMECCANICA", "TRAFILAMENTO400_MB", "TRAFILAMENTO700_MB",
                          "FATTOREBYPASSFILTRI", "TRASMITTANZATERMICA", "TAGLIOTERMICO", "TRAFILAMENTO400_RU",
                          "TRAFILAMENTO700_RU", "DESCR_RIGA"});
    const char* classes[] = {"D1", "D2", "D3"};
    const char* thermal[] = {"T2", "T3", "T4"};
    for (int id = 1; id <= 18; ++id)
    {
        const int series = 1 + id % 3;
        const int profile = 1 + id % 2;
        const std::string strength = classes[id % 3];
        // Worked example: id 4 gives series 2, strength "D2" and thermal[(4 / 3) % 3] = "T3", so
        // MODELBOX is "MB-2-D2T3".
        const std::string transmittance = thermal[(id / 3) % 3];
        structures.Add(
            {Int(id), Int(series), Int(1 + id % 2), Int(profile), Int(1 + (id / 2) % 3), Int(1 + id % 4),
             Int(1 + (id + 1) % 4), Num(profile == 1 ? 0.6 : 0.8), Num(0.6 + 0.2 * (id % 3)),
             Quoted("MB-" + Int(series) + "-" + strength + transmittance), Quoted("D1(M)"), "'L1'", "'L2'", "'F8'",
             Quoted(transmittance), Quoted(id % 2 ? "TB2" : "TB3"), "'L1'", "'L2'",
             Quoted("Serie " + Int(series) + ", profilo " + Int(profile) + ", pannello " + Int(1 + (id / 2) % 3))});
    }
    // Flushed in the order the tables were filled, all before the COMMIT.
    sheets.Flush();
    holes.Flush();
    lengths.Flush();
    drops.Flush();
    attenuations.Flush();
    structures.Flush();
    db.Exec("COMMIT");
    WriteVersion(db);
}

// ---------------------------------------------------------------------------------------------
// Settings files

/// Writes a settings file encrypted with its pass phrase; the plain text stays in memory.
void WriteEncrypted(const fs::path& path, std::string plain, const std::string& passPhrase)
{
    // The 16-byte MD5 digest of the pass phrase is the RC4 key. RC4 is symmetric, so the same key
    // and process decrypt the file.
    const auto digest = Md5Digest(passPhrase);
    CRc4Cipher cipher(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
    // plain is a by-value parameter, so this encrypts the function's own copy in place; the caller
    // wipes its own copy afterwards.
    cipher.Process(reinterpret_cast<unsigned char*>(plain.data()), plain.size());
    // Writing to "<path>.partial" and renaming afterwards means the target is either left as it
    // was or replaced by a complete file. On POSIX the rename replaces an existing target.
    const fs::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(plain.data(), static_cast<std::streamsize>(plain.size()));
        // A missing folder or a failed write shows up here and throws. The partial file, if one
        // was created, stays behind.
        if (!out.flush())
            throw std::runtime_error("cannot write " + partial.string());
    }
    // Owner read and write only, set before the file takes its final name.
    fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write);
    fs::rename(partial, path);
}

// Both passwords are read before anything is created, so a missing variable stops the run before
// any file exists.
void MakeDatabases(const fs::path& folder, const std::string& mode, int company, const std::string& companyName)
{
    const std::string prezzi = RequiredEnv("VARNHOLT_WS_PREZZI_PASSWORD");
    const std::string macchine = RequiredEnv("VARNHOLT_WS_MACCHINE_PASSWORD");
    fs::create_directories(folder);
    {
        // The inner scopes close each database before the next step begins.
        CCostFixture db((folder / "Prezzi.mdb").string(), CostSchema::Prezzi, prezzi);
        FillPrices(db);
    }
    {
        CCostFixture db((folder / "Macchine.mdb").string(), CostSchema::Macchine, macchine);
        FillMachines(db);
    }
    if (mode == "company")
    {
        // Lines of the form "KEY=value", each ending in CRLF. ReleaseTables later finds the
        // company number after "COMPANY=".
        std::string plain = "PREZZI=" + prezzi + "\r\nMACCHINE=" + macchine + "\r\nCOMPANYNAME=" + companyName +
                            "\r\nCOMPANY=" + std::to_string(company) + "\r\n";
        WriteEncrypted(folder / "config.cfg", plain, GetConfigFilePassPhrase());
        WipeSecret(plain);
        return;
    }
    // An unknown mode is only rejected after both cost databases have been made.
    if (mode != "maker")
        throw std::runtime_error("the mode is company or maker, not " + mode);
    fs::create_directories(folder / "Archivi");
    // No password is given, so the product database is a plain file.
    CCostFixture product((folder / "Archivi" / "VOVODIDO.mdb").string(), CostSchema::Vovodido);
    // The other demo companies have no workstation here; their passwords only have to differ.
    std::random_device device;
    auto otherPassword = [&] {
        // sizeof letters - 1 leaves out the terminating null, so only the listed characters are
        // drawn.
        static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
        std::string text;
        for (int i = 0; i < 20; ++i)
            text += letters[device() % (sizeof letters - 1)];
        return text;
    };
    // Only this workstation's company carries the real passwords; the other three companies get
    // random ones.
    CInserter rows(product, "DBPASSWD", {"COMPANY", "NOME", "PREZZIPWD", "MACCHINEPWD", "PATH"});
    // The escaped backslashes give the literal text C:\AHU\Dati.
    rows.Add({Int(company), Quoted(companyName), Quoted(prezzi), Quoted(macchine), "'C:\\AHU\\Dati'"});
    rows.Add(
        {"118", "'Aerotermica Bassi S.r.l.'", Quoted(otherPassword()), Quoted(otherPassword()), "'C:\\AHU\\Dati'"});
    rows.Add({"733", "'Klimabau Nord GmbH'", Quoted(otherPassword()), Quoted(otherPassword()), "'C:\\AHU\\Dati'"});
    rows.Add({"1204", "'Ventilazione Adriatica S.p.A.'", Quoted(otherPassword()), Quoted(otherPassword()),
              "'C:\\AHU\\Dati'"});
    // One INSERT with four rows, run without an explicit transaction.
    rows.Flush();
}

void MakeAzureCfg(const fs::path& folder)
{
    // Two CRLF-terminated lines, the account and then the key. ReleaseTables parses exactly this
    // form. The folder must already exist, or WriteEncrypted throws.
    std::string plain =
        RequiredEnv("VARNHOLT_WS_STORAGE_ACCOUNT") + "\r\n" + RequiredEnv("VARNHOLT_WS_STORAGE_KEY") + "\r\n";
    WriteEncrypted(folder / "azure.cfg", plain, GetAzureFilePassPhrase());
    WipeSecret(plain);
}

/// The exchange slots of a company: the database and the label that the upload writes for each.
struct ExchangeSlot
{
    // The slot number, written as TipoTabella and as the last three digits of the row key.
    int slot;
    // The database file name written as NomeDB.
    const char* nomeDb;
    // The label written as Tabella.
    const char* tabella;
};
// Slots 1 to 3 belong to the price database and 4 to 9 to the machine database; ReleaseTables
// relies on this split.
const ExchangeSlot kExchangeSlots[] = {
    {1, "Prezzi.mdb", "Prezzi"},
    {2, "Prezzi.mdb", "Componenti Struttura"},
    {3, "Prezzi.mdb", "Camere di miscela"},
    {4, "Macchine.mdb", "Metal sheet"},
    {5, "Macchine.mdb", "Additional cutout"},
    {6, "Macchine.mdb", "Section length"},
    {7, "Macchine.mdb", "Pressure drops"},
    {8, "Macchine.mdb", "Attenuations"},
    {9, "Macchine.mdb", "Model box Eurovent"},
};

// HTTP 409 (conflict) means the table or container already exists, and that counts as success
// here.
void CheckCreated(const CStorageResult& result, const std::string& what)
{
    if (!result.Ok && result.HttpStatus != 409)
        throw std::runtime_error("cannot create " + what + ": " + result.ErrorCode + " " + result.Message);
}

void PrepareStorage(int company, const std::string& smtpServer, const std::string& sender)
{
    // One credential is shared by the table client and the blob client.
    auto credential = std::make_shared<CStorageSharedKeyCredential>(RequiredEnv("VARNHOLT_WS_STORAGE_ACCOUNT"),
                                                                    RequiredEnv("VARNHOLT_WS_STORAGE_KEY"));
    const CStorageSettings settings = CStorageSettings::FromEnvironment();
    CTableServiceClient tables(credential, settings.ClientOptions(StorageService::Table, true));
    for (const char* table : {"SCAMBIODB", "VERSIONIDB", "STATUSIDREMOTEOFFER", "REMOTEOFFERKRV", "MAILCONFIG"})
        CheckCreated(tables.CreateTable(table), std::string("the table ") + table);
    CBlobServiceClient blobs(credential, settings.ClientOptions(StorageService::Blob, true));
    CheckCreated(blobs.CreateContainer("scambiodb"), "the container scambiodb");

    char code[16];
    // The company zero-padded to five digits, for example 426 as "00426", is the partition key of
    // the mail entity and of every slot entity.
    std::snprintf(code, sizeof code, "%05d", company);
    CTableEntity mail(code, "00001");
    // A loopback sink takes mail without a login, so the entity carries no user or password.
    mail.SetProperty("server", EdmType::String, smtpServer);
    mail.SetProperty("from", EdmType::String, sender);
    mail.SetProperty("reply", EdmType::String, sender);
    // If the entity already exists (409), it is merged instead, which updates these three
    // properties and keeps any others.
    auto inserted = tables.InsertEntity("MAILCONFIG", mail);
    if (!inserted.Ok && inserted.HttpStatus == 409)
        inserted.Ok = tables.MergeEntity("MAILCONFIG", mail).Ok;
    if (!inserted.Ok)
        throw std::runtime_error("cannot write the mail settings: " + inserted.ErrorCode + " " + inserted.Message);

    // The company starts holding its databases, as after a download, so that its window offers the
    // upload; a slot's entity that exists already (a later session) stays as the exchange left it.
    for (const ExchangeSlot& slot : kExchangeSlots)
    {
        char rowKey[16];
        // Five digits of company plus three of slot; for example company 426, slot 4 gives
        // "00426004".
        std::snprintf(rowKey, sizeof rowKey, "%05d%03d", company, slot.slot);
        CTableEntity entity(code, rowKey);
        entity.SetProperty("NomeDB", EdmType::String, slot.nomeDb);
        entity.SetProperty("Tabella", EdmType::String, slot.tabella);
        entity.SetProperty("TipoTabella", EdmType::Int32, std::to_string(slot.slot));
        entity.SetProperty("bloccato", EdmType::Int32, "3");
        entity.SetProperty("nomefile", EdmType::String, "Download/AHU_Costs" + std::to_string(slot.slot) + ".xlsx");
        entity.SetProperty("versione", EdmType::String, "0");
        // A 409 leaves the existing slot untouched, so state left by an earlier exchange survives.
        const auto made = tables.InsertEntity("SCAMBIODB", entity);
        if (!made.Ok && made.HttpStatus != 409)
            throw std::runtime_error("cannot write the exchange slot " + std::string(rowKey) + ": " + made.ErrorCode +
                                     " " + made.Message);
    }
}

/// What the design program does once it has taken a database's tables: it sets the company's
/// slots of that database to "Download available", each through a merge of its state alone.
void ReleaseTables(const fs::path& folder, const std::string& database)
{
    // The name is checked before any file is read or any request is sent.
    if (database != "prices" && database != "machines")
        throw std::runtime_error("the database is prices or machines, not " + database);
    std::string config;
    // Any return value other than 1 counts as failure.
    if (DecryptFileToMemory((folder / "company" / "config.cfg").c_str(), GetConfigFilePassPhrase().c_str(), config) !=
        1)
        throw std::runtime_error("cannot read the company's config.cfg");
    const std::size_t at = config.find("COMPANY=");
    // "COMPANY=" is 8 characters; atoi reads the digits after it and stops at the CR. A missing
    // key or non-numeric text gives 0, which is rejected below.
    const int company = at == std::string::npos ? 0 : std::atoi(config.c_str() + at + 8);
    // The decrypted text also holds both database passwords, so it is wiped as soon as the number
    // has been read.
    WipeSecret(config);
    if (company <= 0)
        throw std::runtime_error("the company's config.cfg names no company");

    std::string azure;
    if (DecryptFileToMemory((folder / "company" / "azure.cfg").c_str(), GetAzureFilePassPhrase().c_str(), azure) != 1)
        throw std::runtime_error("cannot read the company's azure.cfg");
    // Both CRLF terminators are required; a file with only one line is rejected.
    const std::size_t end = azure.find("\r\n");
    const std::size_t keyEnd = end == std::string::npos ? std::string::npos : azure.find("\r\n", end + 2);
    if (end == std::string::npos || keyEnd == std::string::npos)
    {
        WipeSecret(azure);
        throw std::runtime_error("the company's azure.cfg holds no account and key");
    }
    auto credential =
        std::make_shared<CStorageSharedKeyCredential>(azure.substr(0, end), azure.substr(end + 2, keyEnd - end - 2));
    WipeSecret(azure);
    const CStorageSettings settings = CStorageSettings::FromEnvironment();
    CTableServiceClient tables(credential, settings.ClientOptions(StorageService::Table, true));

    char code[16];
    std::snprintf(code, sizeof code, "%05d", company);
    for (const ExchangeSlot& slot : kExchangeSlots)
    {
        // "prices" keeps slots 1 to 3; "machines" keeps slots 4 to 9.
        if ((database == "prices") != (slot.slot <= 3))
            continue;
        char rowKey[16];
        std::snprintf(rowKey, sizeof rowKey, "%05d%03d", company, slot.slot);
        CTableEntity entity(code, rowKey);
        // The entity carries only bloccato, so the merge changes that property and leaves NomeDB,
        // nomefile and the rest as they were.
        entity.SetProperty("bloccato", EdmType::Int32, "0");
        const auto merged = tables.MergeEntity("SCAMBIODB", entity);
        if (!merged.Ok)
            throw std::runtime_error("cannot release the slot " + std::string(rowKey) + ": " + merged.ErrorCode + " " +
                                     merged.Message);
    }
}

/// A master cost export as the company's SAP system writes it: a header, then plant, material
/// group, date, price with a decimal comma and article code, ";"-separated with one at the end.
void MakeMasterCostFile(const fs::path& prezziDb, const fs::path& folder)
{
    // The file must have been made with the same VARNHOLT_WS_PREZZI_PASSWORD value, or opening it
    // throws.
    CCostFixture db = CCostFixture::OpenExisting(prezziDb.string(), RequiredEnv("VARNHOLT_WS_PREZZI_PASSWORD"));
    // CATEGORIA1 = 4 is the Filtri group of PriceGroups; the query takes the first 12 by IdPrezzo.
    const auto rows = db.QueryRows("SELECT CODART, Prezzo FROM PREZZI WHERE CATEGORIA1 = 4 ORDER BY IdPrezzo LIMIT 12");
    std::string text = "Plant;Material group;Valid from;Price;Material\r\n";
    for (const auto& row : rows)
    {
        // Raises the price by 3.5 %; for example 40.00 becomes "41.40".
        std::string price = Money(std::atof(row[1].c_str()) * 1.035);
        // %.2f puts one '.' into a finite number; it is replaced to give "41,40".
        price[price.find('.')] = ',';
        // Each line looks like "4260;AHU-FIL;01.12.2026;41,40;10004267;" followed by CRLF.
        text += "4260;AHU-FIL;01.12.2026;" + price + ";" + row[0] + ";\r\n";
    }
    fs::create_directories(folder);
    // The file name is fixed, and trunc replaces an earlier file of the same name.
    std::ofstream out(folder / "AHU_MAT_SAPTOBRENVIK_20261201_0600.csv", std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush())
        throw std::runtime_error("cannot write the master cost file into " + folder.string());
}

int Usage(const char* program)
{
    // The program name fills each of the five %s slots, one per line.
    std::fprintf(stderr,
                 "usage: %s databases <folder> company|maker [company number] [company name]\n"
                 "       %s master <Prezzi.mdb> <folder>\n"
                 "       %s azure <folder>\n"
                 "       %s storage <company number> <smtp host:port> <sender address>\n"
                 "       %s release <folder> prices|machines\n",
                 program, program, program, program, program);
    // Returns 2 for wrong usage, apart from 1 for a failure during a run.
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    // Drops the program name, so args[0] is the subcommand.
    const std::vector<std::string> args(argv + 1, argv + argc);
    try
    {
        // Files and directories made from here on are accessible to the owner only; this covers
        // the databases, the partial files and the CSV.
        umask(077);
        // "databases" needs at least a folder and a mode; the other commands need exact argument
        // counts. Anything else falls through to Usage.
        if (args.size() >= 3 && args[0] == "databases")
        {
            // Defaults to company 426 and its name when they are not given.
            const int company = args.size() > 3 ? std::atoi(args[3].c_str()) : 426;
            const std::string name = args.size() > 4 ? args[4] : "Climatech Varnholt S.r.l.";
            MakeDatabases(args[1], args[2], company, name);
            std::printf("made the %s databases in %s\n", args[2].c_str(), args[1].c_str());
            return 0;
        }
        if (args.size() == 3 && args[0] == "master")
        {
            MakeMasterCostFile(args[1], args[2]);
            return 0;
        }
        if (args.size() == 2 && args[0] == "azure")
        {
            MakeAzureCfg(args[1]);
            return 0;
        }
        if (args.size() == 4 && args[0] == "storage")
        {
            // A company number that is not numeric becomes 0, giving the partition key "00000".
            PrepareStorage(std::atoi(args[1].c_str()), args[2], args[3]);
            return 0;
        }
        if (args.size() == 3 && args[0] == "release")
        {
            ReleaseTables(args[1], args[2]);
            return 0;
        }
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "vh_make_workstation: %s\n", error.what());
        return 1;
    }
    // Reached for an unknown command or a wrong argument count.
    return Usage(argv[0]);
}
