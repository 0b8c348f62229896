#include "rest/detail/storagejson.h"

#include "rest/detail/storageexception.h"

namespace vh::rest::detail
{
nlohmann::ordered_json ParseStorageJson(const std::string& text)
{
    using Json = nlohmann::ordered_json;
    // The callback sees each container open with the number of containers around it, so the
    // parse stops at the first level too many and never builds the deeper ones.
    const auto bounded = [](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= MaxJsonNestingDepth)
            throw CStorageException(ResponseTooDeepCode, "the storage sent JSON nested deeper than " +
                                                           std::to_string(MaxJsonNestingDepth) + " levels");
        return true;
    };
    return Json::parse(text, bounded, false);
}
} // namespace vh::rest::detail
