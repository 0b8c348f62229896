/*
 * Checks the conversion between CTableEntity and the service's JSON. TableEntityToJson writes the
 * two keys first, then each property in the order it was first set. Int32 values become bare
 * numbers, while DateTime gets an @odata.type annotation before its value, and values that do not
 * fit their type are refused. TableEntityFromJson moves keys, Timestamp and etag into fields,
 * takes types from annotations or from JSON kinds, and refuses non-objects and overly deep input.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "rest/detail/storageexception.h"
#include "rest/detail/tableentityjson.h"

using vh::rest::detail::CStorageException;
using vh::rest::detail::TableEntityFromJson;
using vh::rest::detail::TableEntityToJson;

TEST(TableEntityJson, WritesKeysThenPropertiesWithTheirTypes)
{
    CTableEntity entity("00042", "00042003");
    entity.SetProperty("NomeDB", EdmType::String, "Prezzi.mdb");
    entity.SetProperty("TipoTabella", EdmType::Int32, "-3");
    entity.SetProperty("data", EdmType::DateTime, "2026-03-01T13:05:09Z");
    entity.SetProperty("testo", EdmType::String, "perch\xC3\xA9 \"quoted\"");

    // Strings get no annotation. Their UTF-8 bytes pass through as they are, and only the quotes
    // are escaped.
    EXPECT_EQ(TableEntityToJson(entity),
              R"({"PartitionKey":"00042","RowKey":"00042003","NomeDB":"Prezzi.mdb","TipoTabella":-3,)"
              R"("data@odata.type":"Edm.DateTime","data":"2026-03-01T13:05:09Z",)"
              "\"testo\":\"perch\xC3\xA9 \\\"quoted\\\"\"}");
}

TEST(TableEntityJson, SettingAPropertyAgainReplacesItInPlace)
{
    CTableEntity entity("p", "r");
    entity.SetProperty("a", EdmType::String, "one");
    entity.SetProperty("b", EdmType::Int32, "1");
    // Setting a name again keeps its first position but takes the new type and value, so a stays
    // ahead of b and becomes a number.
    entity.SetProperty("a", EdmType::Int32, "2");
    EXPECT_EQ(TableEntityToJson(entity), R"({"PartitionKey":"p","RowKey":"r","a":2,"b":1})");
}

TEST(TableEntityJson, RejectsValuesThatDoNotFitTheirType)
{
    // Refused: trailing letters, an empty value, one past the Int32 maximum, a leading blank,
    // DateTime text without the T and time part, and yes as a Boolean. Each is only caught by
    // TableEntityToJson, not by SetProperty.
    const std::pair<EdmType, std::string> cases[] = {
        {EdmType::Int32, "12a"},           {EdmType::Int32, ""},
        {EdmType::Int32, "2147483648"},    {EdmType::Int32, " 5"},
        {EdmType::DateTime, "2026-03-01"}, {EdmType::DateTime, "2026-03-01 13:05:09"},
        {EdmType::Boolean, "yes"},
    };
    for (const auto& [type, value] : cases)
    {
        CTableEntity entity("p", "r");
        entity.SetProperty("x", type, value);
        EXPECT_THROW(TableEntityToJson(entity), CStorageException) << EdmTypeName(type) << " '" << value << "'";
    }
}

TEST(TableEntityJson, Int32LimitsPass)
{
    CTableEntity entity("p", "r");
    // Both ends of the signed 32-bit range are written as bare numbers.
    entity.SetProperty("lo", EdmType::Int32, "-2147483648");
    entity.SetProperty("hi", EdmType::Int32, "2147483647");
    EXPECT_EQ(TableEntityToJson(entity), R"({"PartitionKey":"p","RowKey":"r","lo":-2147483648,"hi":2147483647})");
}

TEST(TableEntityJson, ReadsMinimalMetadataWithTypesInServiceOrder)
{
    const CTableEntity entity = TableEntityFromJson(
        R"({"odata.etag":"W/\"datetime'x'\"","PartitionKey":"00042","RowKey":"0001",)"
        R"("Timestamp@odata.type":"Edm.DateTime","Timestamp":"2026-12-13T14:05:09.1234567Z",)"
        R"("versione":"12","bloccato":4,"data@odata.type":"Edm.DateTime","data":"2026-03-01T13:05:09Z",)"
        R"("big@odata.type":"Edm.Int64","big":"9000000000","ratio":1.5,"flag":true})");

    EXPECT_EQ(entity.PartitionKey, "00042");
    EXPECT_EQ(entity.RowKey, "0001");
    EXPECT_EQ(entity.Timestamp, "2026-12-13T14:05:09.1234567Z");
    EXPECT_EQ(entity.ETag, "W/\"datetime'x'\"");
    // Keys, Timestamp and odata.etag go to their own fields, which leaves six properties in the
    // order the service sent them.
    ASSERT_EQ(entity.Properties.size(), 6u);
    // Unannotated strings read as String, whole numbers as Int32, fractions as Double and true as
    // Boolean. The annotation on big overrides its string kind. Every value keeps its JSON text.
    const std::tuple<const char*, EdmType, const char*> expected[] = {
        {"versione", EdmType::String, "12"},
        {"bloccato", EdmType::Int32, "4"},
        {"data", EdmType::DateTime, "2026-03-01T13:05:09Z"},
        {"big", EdmType::Int64, "9000000000"},
        {"ratio", EdmType::Double, "1.5"},
        {"flag", EdmType::Boolean, "true"},
    };
    for (std::size_t i = 0; i < entity.Properties.size(); ++i)
    {
        EXPECT_EQ(entity.Properties[i].Name, std::get<0>(expected[i]));
        EXPECT_EQ(entity.Properties[i].Type, std::get<1>(expected[i])) << entity.Properties[i].Name;
        EXPECT_EQ(entity.Properties[i].Value, std::get<2>(expected[i]));
    }
    ASSERT_NE(entity.FindProperty("bloccato"), nullptr);
    // FindProperty compares names case-sensitively.
    EXPECT_EQ(entity.FindProperty("Bloccato"), nullptr);
}

TEST(TableEntityJson, RejectsAnswersThatAreNoObject)
{
    EXPECT_THROW(TableEntityFromJson("[1,2]"), CStorageException);
    EXPECT_THROW(TableEntityFromJson("not json"), CStorageException);
}

// A property's value is read back as its JSON text, which the library writes by recursion; an
// entity nested beyond reason is refused before that, whatever its depth.
TEST(TableEntityJson, RefusesAnEntityNestedDeeperThanThirtyTwoLevels)
{
    // Builds an entity whose deep property is the given number of empty arrays nested inside each
    // other.
    const auto entityWithValueOfDepth = [](int arrays) {
        return R"({"PartitionKey":"p","RowKey":"r","deep":)" + std::string(arrays, '[') + std::string(arrays, ']') +
               "}";
    };
    // The entity's object and 31 arrays: 32 levels.
    const CTableEntity read = TableEntityFromJson(entityWithValueOfDepth(31));
    ASSERT_EQ(read.Properties.size(), 1u);
    EXPECT_EQ(read.Properties[0].Value, std::string(31, '[') + std::string(31, ']'));
    // One level over the limit and a depth far beyond it must both fail with the same code and
    // message.
    for (const int arrays : {32, 100000})
    {
        SCOPED_TRACE(arrays);
        try
        {
            TableEntityFromJson(entityWithValueOfDepth(arrays));
            ADD_FAILURE() << "an entity nested too deep was read";
        }
        catch (const CStorageException& error)
        {
            EXPECT_EQ(error.ErrorCode(), "ResponseTooDeep");
            EXPECT_STREQ(error.what(), "the storage sent JSON nested deeper than 32 levels");
        }
    }
}
