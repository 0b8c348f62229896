#include <gtest/gtest.h>

#include <ctime>

#include "rest/detail/storageresponse.h"

using vh::rest::detail::CHttpResponse;
using vh::rest::detail::MakeStorageResult;
using vh::rest::detail::ParseHttpDate;

TEST(StorageResponse, ReadsTheServicesDate)
{
    EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(ParseHttpDate("Thu, 01 Jan 1970 00:00:00 GMT"), 0);
    for (const char* text : {"", "Sun, 06 Nov 1994 08:49:37", "Sun, 06 Foo 1994 08:49:37 GMT",
                             "Sunday, 06-Nov-94 08:49:37 GMT", "Sun, 06 Nov 1994 25:49:37 GMT"})
        EXPECT_FALSE(ParseHttpDate(text).has_value()) << text;
}

TEST(StorageResponse, ARefusalCarriesHowFarTheServicesClockIsFromOurs)
{
    CHttpResponse response;
    response.Status = 403;
    response.Headers["x-ms-error-code"] = "AuthenticationFailed";
    const std::time_t hourAhead = std::time(nullptr) + 3600;
    char date[64];
    std::tm fields{};
    gmtime_r(&hourAhead, &fields);
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &fields);
    response.Headers["date"] = date;
    const CStorageResult refused = MakeStorageResult(response, {200});
    EXPECT_FALSE(refused.Ok);
    EXPECT_EQ(refused.Failure, StorageFailureKind::None);
    ASSERT_TRUE(refused.ServiceClockOffsetSeconds.has_value());
    EXPECT_NEAR(static_cast<double>(*refused.ServiceClockOffsetSeconds), 3600.0, 5.0);

    response.Headers.erase("date");
    EXPECT_FALSE(MakeStorageResult(response, {200}).ServiceClockOffsetSeconds.has_value());
}
