/*
 * Checks and converts single JSON values for the record readers, so that a value of the wrong kind
 * raises RecordError instead of being coerced. Both integer overloads share one range-checked
 * template. Reader picks the overload by the field's type and adds the member's name to an error
 * thrown here.
 */
#include "backend/protocol/RecordJson.h"

#include <cmath>
#include <limits>

namespace ThirdInnerSdk::record_json {
namespace {

// Integers of the given range; an integral float (3.0) is accepted as a writer may produce one.
template <class Int>
Int ReadInteger(const nlohmann::json& value) {
    // Unsigned values come first because is_number_integer() is true for them too, and one above
    // the int64_t maximum would wrap in the signed branch.
    if (value.is_number_unsigned()) {
        uint64_t n = value.get<uint64_t>();
        if (n > uint64_t(std::numeric_limits<Int>::max())) throw RecordError("integer out of range");
        return Int(n);
    }
    if (value.is_number_integer()) {
        int64_t n = value.get<int64_t>();
        if (n < int64_t(std::numeric_limits<Int>::min()) || n > int64_t(std::numeric_limits<Int>::max())) {
            throw RecordError("integer out of range");
        }
        return Int(n);
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // As a double the int64_t maximum rounds up to 2^63, so the strict upper bound keeps the
        // cast defined. 3.0 gives 3, while 3.5 throws.
        if (std::isfinite(d) && d == std::floor(d) && d >= double(std::numeric_limits<Int>::min()) &&
            d < double(std::numeric_limits<Int>::max())) {
            return Int(d);
        }
        throw RecordError("expected an integer");
    }
    throw RecordError("expected an integer");
}

}  // namespace

void Read(const nlohmann::json& value, int32_t& out) { out = ReadInteger<int32_t>(value); }
void Read(const nlohmann::json& value, int64_t& out) { out = ReadInteger<int64_t>(value); }

void Read(const nlohmann::json& value, bool& out) {
    if (!value.is_boolean()) throw RecordError("expected true or false");
    out = value.get<bool>();
}

void Read(const nlohmann::json& value, std::string& out) {
    if (!value.is_string()) throw RecordError("expected a text");
    out = value.get<std::string>();
}

void Read(const nlohmann::json& value, nlohmann::json& out) { out = value; }

// Keeps only a reference, so `object` must outlive the reader. A direct get<T>() call relies on
// this check: find() on an array matches nothing and would leave a record of defaults.
Reader::Reader(const nlohmann::json& object) : object_(object) {
    if (!object_.is_object()) throw RecordError("expected an object");
}

}  // namespace ThirdInnerSdk::record_json

namespace ThirdInnerSdk {

std::string DumpJson(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace ThirdInnerSdk
