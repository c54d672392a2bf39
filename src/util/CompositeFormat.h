/*
 * Wraps values of different types in one FormatArg type, so that the formatter can be ordinary
 * compiled code instead of a template. From picks a Kind at compile time and fills the matching
 * field; AppendFormatted later switches on that kind and reads the field back through its
 * accessor. Text is mostly borrowed from the caller, so the original values have to outlive the
 * argument.
 */
#pragma once
// The machinery behind GameUtil::Format: one argument of any printable kind, and the composite parser.

#include <concepts>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace util_detail {

// One formatting argument. Strings are viewed, not copied: it lives only during one Format call.
class FormatArg {
public:
    enum class Kind { Null, Bool, Char, Signed, Unsigned, Float, Double, Text };

    FormatArg() = default;

    template <class T>
    static FormatArg From(const T& value) {
        FormatArg arg;
        using V = std::remove_cvref_t<T>;
        // bool and char are integral types too, so they must be tested before the integer branches
        // or they would print as numbers.
        if constexpr (std::is_same_v<V, bool>) {
            arg.kind_ = Kind::Bool;
            arg.unsigned_ = value ? 1 : 0;
        } else if constexpr (std::is_same_v<V, char>) {
            arg.kind_ = Kind::Char;
            arg.text_ = std::string_view(&value, 1);
        } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
            arg.kind_ = Kind::Signed;
            arg.signed_ = value;
            // The value is widened to 64 bits, so its original width is kept for hexadecimal
            // output, which masks with it.
            arg.bits_ = sizeof(V) * 8;
        } else if constexpr (std::is_integral_v<V>) {
            arg.kind_ = Kind::Unsigned;
            arg.unsigned_ = value;
            arg.bits_ = sizeof(V) * 8;
        } else if constexpr (std::is_enum_v<V>) {
            // Enumerations print as their number.
            return From(static_cast<std::underlying_type_t<V>>(value));
        } else if constexpr (std::is_same_v<V, float>) {
            // Kept apart from double because the shortest digits that identify a float are fewer
            // than those of the same value as a double.
            arg.kind_ = Kind::Float;
            arg.double_ = value;
        } else if constexpr (std::is_floating_point_v<V>) {
            arg.kind_ = Kind::Double;
            arg.double_ = static_cast<double>(value);
        } else if constexpr (std::is_same_v<V, std::nullptr_t>) {
            arg.kind_ = Kind::Null;
        } else if constexpr (std::is_convertible_v<const V&, const char*>) {
            const char* text = value;
            // A null pointer leaves the kind at Null and prints as nothing.
            if (text) {
                arg.kind_ = Kind::Text;
                arg.text_ = text;
            }
        } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
            arg.kind_ = Kind::Text;
            arg.text_ = std::string_view(value);
        } else {
            static_assert(requires(std::ostream& out) { out << value; },
                          "GameUtil::Format needs a number, a text or a type with operator<<");
            std::ostringstream out;
            out << value;
            arg.kind_ = Kind::Text;
            // The stream's text dies with this function, so the argument keeps its own copy.
            arg.owned_ = out.str();
            arg.ownsText_ = true;
        }
        return arg;
    }

    Kind kind() const { return kind_; }
    bool boolValue() const { return unsigned_ != 0; }
    std::int64_t signedValue() const { return signed_; }
    std::uint64_t unsignedValue() const { return unsigned_; }
    double doubleValue() const { return double_; }
    int bits() const { return bits_; }
    // The view of owned text is made on demand: one stored in `text_` could point into another
    // object's string once the argument is copied or moved.
    std::string_view text() const { return ownsText_ ? std::string_view(owned_) : text_; }

private:
    // Decides which of the fields below is meaningful; the others keep their defaults.
    Kind kind_ = Kind::Null;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
    double double_ = 0;
    int bits_ = 64;
    std::string_view text_;
    std::string owned_;
    bool ownsText_ = false;
};

// Formats `format` with `args` through the calling thread's shared buffer.
std::string FormatComposite(std::string_view format, std::span<const FormatArg> args);
// One argument with a format string ("D2", "F1", "N0", "X8", "0.00", or "" for the default text).
void AppendFormatted(std::string& out, const FormatArg& arg, std::string_view formatString);

}  // namespace util_detail
