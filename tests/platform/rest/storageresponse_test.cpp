/*
 * Checks that MakeStorageResult turns a 403 refusal carrying the service's Date header into a
 * failed result. That result records how many seconds the service clock runs ahead, and it leaves
 * the offset empty once the header is gone.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "rest/detail/storageresponse.h"

using vh::rest::detail::CHttpResponse;
using vh::rest::detail::MakeStorageResult;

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
    // A refusal answered by the service is not classed as any failure kind.
    EXPECT_EQ(refused.Failure, StorageFailureKind::None);
    ASSERT_TRUE(refused.ServiceClockOffsetSeconds.has_value());
    // The five-second margin allows for the time between formatting the header and parsing it, and
    // for whole-second rounding.
    EXPECT_NEAR(static_cast<double>(*refused.ServiceClockOffsetSeconds), 3600.0, 5.0);

    response.Headers.erase("date");
    EXPECT_FALSE(MakeStorageResult(response, {200}).ServiceClockOffsetSeconds.has_value());
}
