// Makes the three databases of a demo folder: Prezzi.mdb and Macchine.mdb (keyed when a key is
// given) with sample rows, and Archivi/VOVODIDO.mdb (plain) whose DBPASSWD rows carry the keys.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "support/costfixture.h"

namespace
{
// Wraps the text in single quotes and doubles each quote inside it, so the result can go into SQL
// as a string literal; for example O'Hara becomes 'O''Hara'.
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
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <folder> [rows per table] [prezzi key] [macchine key]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // The row count is read in base 10 and defaults to 100. Text that is not a number makes
    // strtoul return 0, and that 0 goes to AddSampleData unchanged.
    const size_t rows = argc > 2 ? static_cast<size_t>(std::strtoul(argv[2], nullptr, 10)) : 100;
    const std::string prezziKey = argc > 3 ? argv[3] : "";
    const std::string macchineKey = argc > 4 ? argv[4] : "";
    try
    {
        std::filesystem::create_directories(folder / "Archivi");
        CCostFixture prezzi((folder / "Prezzi.mdb").string(), CostSchema::Prezzi, prezziKey);
        prezzi.AddSampleData(rows);
        CCostFixture macchine((folder / "Macchine.mdb").string(), CostSchema::Macchine, macchineKey);
        macchine.AddSampleData(rows);
        // No key is passed here, so the product database is made as a plain file.
        CCostFixture product((folder / "Archivi" / "VOVODIDO.mdb").string(), CostSchema::Vovodido);
        product.AddSampleData(3);
        // The UPDATE has no WHERE clause, so it writes both keys into every DBPASSWD row. Quoted
        // keeps a key that contains a quote valid as SQL.
        product.Exec("UPDATE DBPASSWD SET PREZZIPWD = " + Quoted(prezziKey) + ", MACCHINEPWD = " + Quoted(macchineKey));
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("made %s with %zu rows per table\n", folder.string().c_str(), rows);
    return 0;
}
