/*
 * Builds the Shared Key string-to-sign for table and blob requests and checks it against literal
 * texts. It then checks the credential's HMAC-SHA256 signature of that text against fixed Base64
 * values. Each signing test sets headers and body on a CHttpRequest, passes it with the service
 * and account name to GetSharedKeyStringToSign, and signs the result. Further cases cover key
 * replacement through Update, refusal of malformed keys, and the Base64 helpers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "rest/detail/httprequest.h"
#include "rest/detail/sharedkeysigning.h"
#include "rest/storagecredential.h"
#include "rest/detail/storageexception.h"
#include "rest/detail/storageheaderspolicy.h"
#include "support/azurite.h"

using vh::rest::detail::CHttpRequest;
using vh::rest::detail::CStorageException;
using vh::rest::detail::DecodeBase64;
using vh::rest::detail::EncodeBase64;
using vh::rest::detail::GetSharedKeyStringToSign;
using vh::rest::detail::HmacSha256Base64;

// Expected signatures were computed apart from this code, with Python's hmac module over the
// literal strings-to-sign below and the emulator's published development key.
namespace
{
// A fixed x-ms-date keeps every string-to-sign, and so every expected signature, the same on each
// run.
constexpr char FixedDate[] = "Sun, 13 Dec 2026 14:05:09 GMT";

// Every signing test uses the same key, so the expected signatures depend only on the
// string-to-sign.
CStorageSharedKeyCredential DevelopmentCredential(const std::string& account)
{
    return CStorageSharedKeyCredential(account, CAzurite::AccountKey);
}
} // namespace

TEST(SharedKeySigning, TableQueryOnPathStyleUrlNamesTheAccountTwiceAndIgnoresTheFilter)
{
    CHttpRequest request("GET",
                         "http://127.0.0.1:10002/devstoreaccount1/SCAMBIODB()?$filter=PartitionKey%20eq%20'00042'");
    request.SetHeader("x-ms-date", FixedDate);
    request.SetHeader("x-ms-version", "2019-02-02");
    request.SetHeader("Accept", "application/json;odata=minimalmetadata");

    const std::string text = GetSharedKeyStringToSign(StorageService::Table, request, "devstoreaccount1");
    // The table form is the verb, empty Content-MD5, empty Content-Type, the date, then the
    // canonical resource. The path-style URL already begins with the account, so prefixing
    // /account gives it twice. Neither the $filter query nor Accept nor x-ms-version appears.
    EXPECT_EQ(text, "GET\n\n\nSun, 13 Dec 2026 14:05:09 GMT\n/devstoreaccount1/devstoreaccount1/SCAMBIODB()");
    EXPECT_EQ(DevelopmentCredential("devstoreaccount1").Sign(text), "Ow6HToXwFxhBOjEQE4yQGOmUA8kvhPuKUyOg17OgRmC=");
}

TEST(SharedKeySigning, TableMergeCoversContentType)
{
    CHttpRequest request("MERGE",
                         "https://acct.table.core.windows.net/SCAMBIODB(PartitionKey='00042',RowKey='00042003')");
    request.SetHeader("x-ms-date", FixedDate);
    request.SetHeader("Content-Type", "application/json");
    request.SetHeader("If-Match", "*");
    request.SetBody("{}");

    const std::string text = GetSharedKeyStringToSign(StorageService::Table, request, "acct");
    // Content-Type fills the third line, while If-Match and the body stay out. On a host-style URL
    // the account appears once.
    EXPECT_EQ(text, "MERGE\n\napplication/json\nSun, 13 Dec 2026 14:05:09 GMT\n"
                    "/acct/SCAMBIODB(PartitionKey='00042',RowKey='00042003')");
    EXPECT_EQ(DevelopmentCredential("acct").Sign(text), "JI2jLVxZ2N+0Tlt85TFIHNTzZPYkfbmWDQ6Qel8a48h=");
}

TEST(SharedKeySigning, BlobPutCoversLengthTypeAndSortedMsHeaders)
{
    CHttpRequest request("PUT", "http://127.0.0.1:10000/devstoreaccount1/scambiodb/0004200312");
    request.SetHeader("x-ms-version", "2021-08-06");
    request.SetHeader("x-ms-date", FixedDate);
    request.SetHeader("x-ms-blob-type", "BlockBlob");
    request.SetHeader("Content-Type", "application/octet-stream");
    request.SetBody("hello world");

    const std::string text = GetSharedKeyStringToSign(StorageService::Blob, request, "devstoreaccount1");
    // After the verb come eleven standard header lines. The 11-byte body fills Content-Length, the
    // third of them, and Content-Type is the fifth. The x-ms- headers follow sorted by name, not
    // in the order they were set.
    EXPECT_EQ(text, "PUT\n\n\n11\n\napplication/octet-stream\n\n\n\n\n\n\n"
                    "x-ms-blob-type:BlockBlob\nx-ms-date:Sun, 13 Dec 2026 14:05:09 GMT\nx-ms-version:2021-08-06\n"
                    "/devstoreaccount1/devstoreaccount1/scambiodb/0004200312");
    EXPECT_EQ(DevelopmentCredential("devstoreaccount1").Sign(text), "P6JYuGQVLYl1OCp/40uLCJUKjxu+rRTzp/2h1R/5QoD=");
}

TEST(SharedKeySigning, BlobQueryParametersAreSortedAndAZeroLengthIsEmpty)
{
    CHttpRequest request("GET", "https://acct.blob.core.windows.net/box?restype=container&comp=list");
    request.SetHeader("x-ms-date", FixedDate);
    request.SetHeader("x-ms-version", "2021-08-06");

    const std::string text = GetSharedKeyStringToSign(StorageService::Blob, request, "acct");
    // With no body, Content-Length stays empty rather than 0. Query parameters follow the resource
    // as sorted name:value lines, so comp comes before restype even though the URL lists restype
    // first.
    EXPECT_EQ(text, "GET\n\n\n\n\n\n\n\n\n\n\n\nx-ms-date:Sun, 13 Dec 2026 14:05:09 GMT\nx-ms-version:2021-08-06\n"
                    "/acct/box\ncomp:list\nrestype:container");
    EXPECT_EQ(DevelopmentCredential("acct").Sign(text), "Qry4dvTNGtjCkTScWSu4keWvDx1bg3lmzBI4TH5FcvZ=");
}

TEST(SharedKeySigning, UpdatedKeySignsDifferently)
{
    CStorageSharedKeyCredential credential("acct", CAzurite::AccountKey);
    const std::string before = credential.Sign("text");
    // After Update the same text signs differently. The last check expects the new Base64 key to
    // decode to exactly the bytes given to HmacSha256Base64.
    credential.Update("c2Lbu87uJHqltZ==");
    EXPECT_NE(credential.Sign("text"), before);
    EXPECT_EQ(credential.Sign("text"), HmacSha256Base64("second key", "text"));
}

TEST(SharedKeySigning, InvalidKeysFailWithoutQuotingTheKey)
{
    // An empty key, foreign characters, a length that is not a multiple of four, and padding in
    // mid-text must each make Sign throw.
    for (const std::string& key : {std::string(), std::string("not base64!"), std::string("abc"), std::string("ab=c")})
    {
        CStorageSharedKeyCredential credential("acct", key);
        try
        {
            credential.Sign("text");
            ADD_FAILURE() << "signing succeeded with key '" << key << "'";
        }
        catch (const CStorageException& error)
        {
            EXPECT_EQ(error.ErrorCode(), "ClientError");
            // An empty key is found in every message, so only non-empty keys are searched for.
            if (!key.empty())
            {
                EXPECT_EQ(std::string(error.what()).find(key), std::string::npos) << error.what();
            }
        }
    }
}

TEST(SharedKeySigning, Base64RoundTripsEveryPaddingLength)
{
    // Lengths of zero to four bytes cover every padding case. The NUL and high bytes check that
    // non-text data survives the round trip.
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                                     std::string("\0\xff\x10", 3), std::string("abcd")})
        EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes) << EncodeBase64(bytes);
    EXPECT_EQ(EncodeBase64("ab"), "YWI=");
}
