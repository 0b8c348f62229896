#include "cloud/configfilecrypt.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/filereplacement.h"

#include "core/settings.h"
#include "core/uniquefile.h"
#include "crypto/cryptoexception.h"
#include "crypto/md5digest.h"
#include "crypto/rc4cipher.h"
#include "crypto/securewipe.h"

namespace
{
// Files written by earlier builds were encrypted with these; a changed value cannot read them.
constexpr char DefaultConfigPassPhrase[] = "Vh7kQ2mZp9Lx4Rt8Wn3Bc6Yd1Fg5J";
constexpr char DefaultAzurePassPhrase[] = "N4#tq8Vz!pR2mW9e-Kx7$Lb3Yh6@Gs1Jd5&Uf0?c";

/// Bytes read and transformed per step.
constexpr std::size_t CryptBlockBytes = 1000;

/// The RC4 cipher of a pass phrase: keyed with the phrase's MD5 digest.
std::unique_ptr<CRc4Cipher> MakeCipher(std::string_view passPhrase)
{
    try
    {
        const auto digest = Md5Digest(passPhrase);
        return std::make_unique<CRc4Cipher>(
            std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
    }
    catch (const CCryptoException&)
    {
        return nullptr;
    }
}

/// Runs the cipher over a whole open file, handing each transformed block to @p sink.
template <class Sink>
bool TransformStream(std::FILE* source, CRc4Cipher& cipher, Sink sink)
{
    unsigned char buffer[CryptBlockBytes];
    bool ok = true;
    try
    {
        for (;;)
        {
            const std::size_t read = std::fread(buffer, 1, sizeof buffer, source);
            if (read < sizeof buffer && std::ferror(source))
            {
                ok = false;
                break;
            }
            cipher.Process(buffer, read);
            if (!sink(buffer, read))
            {
                ok = false;
                break;
            }
            if (read < sizeof buffer)
                break;
        }
    }
    catch (const CCryptoException&)
    {
        ok = false;
    }
    SecureWipe(buffer, sizeof buffer);
    return ok;
}

/// Why a file operation failed, for the user: "the disk is full" or the system's text.
std::string Reason(int errorNumber)
{
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        return "the disk is full";
    return errorNumber != 0 ? std::strerror(errorNumber) : "unknown error";
}

std::string Quoted(const char* path)
{
    return "\"" + std::string(path) + "\"";
}

/// Runs the RC4 stream of the pass phrase's MD5 digest over one file into another.
int TransformFile(const char* sourcePath, const char* destinationPath, std::string_view passPhrase,
                  std::string& failure)
{
    failure.clear();
    unique_FILE source = OpenFile(sourcePath, "rb");
    if (!source)
    {
        failure = Quoted(sourcePath) + " cannot be read: " + Reason(errno);
        return 0;
    }

    // The key comes before the destination is opened, so a missing cipher leaves that file alone.
    const std::unique_ptr<CRc4Cipher> cipher = MakeCipher(passPhrase);
    if (!cipher)
    {
        failure = "the cipher is not available";
        return 0;
    }

    // The destination is replaced only once it is whole; a half-written file would pass for a
    // whole one. Its pass phrase is built into the program, so it is as secret as the passwords
    // it holds: the user's alone.
    CFileReplacement replacement(destinationPath, std::string(), 0600);
    if (!replacement.Create())
    {
        failure = Quoted(destinationPath) + " cannot be written: " + Reason(replacement.ErrorNumber());
        return 0;
    }
    unique_FILE destination = OpenFile(replacement.PartialPath().c_str(), "wb");
    if (!destination)
    {
        failure = Quoted(destinationPath) + " cannot be written: " + Reason(errno);
        return 0;
    }
    int writeError = 0;
    bool ok = TransformStream(source.get(), *cipher, [&](const unsigned char* bytes, std::size_t count) {
        if (std::fwrite(bytes, 1, count, destination.get()) == count)
            return true;
        writeError = errno;
        return false;
    });
    if (!ok && writeError == 0)
        failure = Quoted(sourcePath) + " cannot be read";
    source.reset();
    if (!CloseFile(destination) && writeError == 0)
    {
        writeError = errno;
        ok = false;
    }
    if (writeError != 0)
        failure = Quoted(destinationPath) + " cannot be written: " + Reason(writeError);
    if (ok && !replacement.Commit())
    {
        failure = Quoted(destinationPath) + " cannot be written: " + Reason(replacement.ErrorNumber());
        ok = false;
    }
    return ok ? 1 : 0;
}
} // namespace

std::string GetConfigFilePassPhrase()
{
    return GetSetting(wxS("CONFIG_PASSPHRASE"), wxString::FromUTF8(DefaultConfigPassPhrase)).utf8_string();
}

std::string GetAzureFilePassPhrase()
{
    return GetSetting(wxS("AZURE_PASSPHRASE"), wxString::FromUTF8(DefaultAzurePassPhrase)).utf8_string();
}

int EncryptConfigFile()
{
    std::string failure;
    return EncryptConfigFile(failure);
}

int EncryptConfigFile(std::string& failure)
{
    return TransformFile("config.txt", "config.cfg", GetConfigFilePassPhrase(), failure);
}

int DecryptFile(const char* sourcePath, const char* destinationPath, const char* passPhrase)
{
    if (!sourcePath || !destinationPath || !passPhrase)
        return 0;
    std::string failure;
    return TransformFile(sourcePath, destinationPath, passPhrase, failure);
}

int DecryptFileToMemory(const char* sourcePath, const char* passPhrase, std::string& plain)
{
    plain.clear();
    if (!sourcePath || !passPhrase)
        return 0;
    unique_FILE source = OpenFile(sourcePath, "rb");
    if (!source)
        return 0;
    const std::unique_ptr<CRc4Cipher> cipher = MakeCipher(passPhrase);
    if (!cipher)
        return 0;
    // Room for the whole file up front, so that no copy of the secret is left behind by a regrowth.
    std::error_code error;
    const auto size = std::filesystem::file_size(sourcePath, error);
    if (!error)
        plain.reserve(static_cast<std::size_t>(size));
    const bool ok = TransformStream(source.get(), *cipher, [&](const unsigned char* bytes, std::size_t count) {
        plain.append(reinterpret_cast<const char*>(bytes), count);
        return true;
    });
    if (!ok)
    {
        WipeSecret(plain);
        return 0;
    }
    return 1;
}

void WipeSecret(std::string& secret)
{
    if (!secret.empty())
        SecureWipe(secret.data(), secret.size());
    secret.clear();
}
