#include "cloud/configfilecrypt.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "core/settings.h"
#include "crypto/cryptoexception.h"
#include "crypto/md5digest.h"
#include "crypto/rc4cipher.h"

namespace
{
// Files written by earlier builds were encrypted with these; a changed value cannot read them.
constexpr char DefaultConfigPassPhrase[] = "Vh7kQ2mZp9Lx4Rt8Wn3Bc6Yd1Fg5J";
constexpr char DefaultAzurePassPhrase[] = "N4#tq8Vz!pR2mW9e-Kx7$Lb3Yh6@Gs1Jd5&Uf0?c";

/// Bytes read and transformed per step.
constexpr std::size_t CryptBlockBytes = 1000;

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using unique_FILE = std::unique_ptr<std::FILE, FileCloser>;

/// Runs the RC4 stream of the pass phrase's MD5 digest over one file into another.
int TransformFile(const char* sourcePath, const char* destinationPath, std::string_view passPhrase)
{
    unique_FILE source(std::fopen(sourcePath, "rb"));
    if (!source)
        return 0;

    // The key comes before the destination is opened, so a missing cipher leaves that file alone.
    std::unique_ptr<CRc4Cipher> cipher;
    try
    {
        const auto digest = Md5Digest(passPhrase);
        cipher =
            std::make_unique<CRc4Cipher>(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
    }
    catch (const CCryptoException&)
    {
        return 0;
    }

    unique_FILE destination(std::fopen(destinationPath, "wb"));
    if (!destination)
        return 0;

    bool ok = true;
    unsigned char buffer[CryptBlockBytes];
    try
    {
        for (;;)
        {
            const std::size_t read = std::fread(buffer, 1, sizeof buffer, source.get());
            if (read < sizeof buffer && std::ferror(source.get()))
            {
                ok = false;
                break;
            }
            cipher->Process(buffer, read);
            if (std::fwrite(buffer, 1, read, destination.get()) != read)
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
    source.reset();
    if (std::fclose(destination.release()) != 0)
        ok = false;
    if (!ok)
    {
        // A half-written file would pass for a whole one.
        std::remove(destinationPath);
        return 0;
    }
    return 1;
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
    return TransformFile("config.txt", "config.cfg", GetConfigFilePassPhrase());
}

int DecryptFile(const char* sourcePath, const char* destinationPath, const char* passPhrase)
{
    if (!sourcePath || !destinationPath || !passPhrase)
        return 0;
    return TransformFile(sourcePath, destinationPath, passPhrase);
}
