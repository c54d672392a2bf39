/*
 * Expands composite format strings such as "{0,6:F1}" by copying literal text and replacing each
 * item with its argument's text. FormatComposite walks the string, ParseItem splits an item into
 * index, width and format string, and AppendFormatted picks a formatter by the argument's kind.
 * Integers and floating-point values both become a Decimal, a string of decimal digits with an
 * exponent, so one set of rounding and layout helpers serves both. Those layout helpers take the
 * Decimal by value and round their own copy. Malformed items do not fail the call: they are copied
 * as they stand and a warning is logged.
 */
#include "util/CompositeFormat.h"

#include "engine/core/Log.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace util_detail {
namespace {

// value = 0.digits × 10^exponent; no leading zeros in digits; empty digits is zero.
struct Decimal {
    // Can still be set after rounding has removed all digits, so the writers test IsZero before
    // they print a minus: -0.001 with two decimals gives "0.00".
    bool negative = false;
    std::string digits;
    // Number of digits before the decimal point, zero or less for values below 0.1: 1200 is "12"
    // with exponent 4, 0.05 is "5" with exponent -1.
    int exponent = 0;

    // Holds only while trailing zeros are stripped, which is why the conversions and RoundToDigits
    // end by popping them.
    bool IsZero() const { return digits.empty(); }
};

Decimal FromUnsigned(std::uint64_t value, bool negative) {
    Decimal d;
    if (value == 0) return d;
    d.negative = negative;
    d.digits = std::to_string(value);
    // Must be taken before the zeros are popped: 1200 has four integer digits although only "12"
    // is kept.
    d.exponent = int(d.digits.size());
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

Decimal FromSigned(std::int64_t value) {
    // Through unsigned so that the most negative value has a magnitude.
    std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    // Unsigned subtraction wraps, so -5 arrives here as 5 and the lowest int64 as 2^63, which has
    // no positive int64 counterpart.
    return FromUnsigned(magnitude, value < 0);
}

// The shortest digits that read back as the same float or double.
Decimal FromFloating(double value, bool isFloat) {
    Decimal d;
    // Negative zero compares equal to zero as well, so it loses its sign here.
    if (value == 0) return d;
    char text[64];
    // The cast back to float matters: as a double, 0.1f would print as 0.10000000149011612 instead
    // of 0.1. The value must be finite, because the parsing below relies on an 'e' in the text.
    auto result = isFloat ? std::to_chars(text, text + sizeof text, float(value), std::chars_format::scientific)
                          : std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    std::string_view s(text, std::size_t(result.ptr - text));
    if (s.front() == '-') {
        d.negative = true;
        s.remove_prefix(1);
    }
    std::size_t e = s.find('e');
    for (char c : s.substr(0, e))
        if (c != '.') d.digits += c;
    int exp10 = 0;
    // std::from_chars rejects a leading '+', so it is stepped over; a '-' is left for it to read.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp10);
    // Scientific text has one digit before the point and Decimal has none, hence the extra one:
    // 150 is written 1.5e+02 and becomes "15" with exponent 3.
    d.exponent = exp10 + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Keeps `keep` significant digits, rounding half away from zero.
void RoundToDigits(Decimal& d, int keep) {
    // The value lies more than one place below the last kept digit and cannot round up to it:
    // 0.0005 with two decimals gives keep -1 and becomes zero.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    // Nothing to drop; this also keeps the index on the next line in range.
    if (keep >= int(d.digits.size())) return;
    // The first dropped digit alone decides. With keep 0 it may still round up to a new digit: 0.7
    // without decimals becomes 1.
    bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[std::size_t(i)] == '9') d.digits[std::size_t(i--)] = '0';
        // The carry ran past the first digit, so the number grows by one place: 9.996 kept to
        // three digits turns "999" into "000", then "1000" with exponent 2, which is 10.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[std::size_t(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// The exponent counts the digits before the point, so adding the decimals gives the significant
// digits to keep: 12.345 with two decimals keeps 2 + 2 and becomes 12.35.
void RoundToDecimals(Decimal& d, int decimals) { RoundToDigits(d, d.exponent + decimals); }

// Positions outside the stored digits read as '0'. This restores stripped trailing zeros and
// supplies the zeros between the point and the first digit of a small number.
char DigitAt(const Decimal& d, int position) {  // position 0 is the first digit after "0."
    return position >= 0 && position < int(d.digits.size()) ? d.digits[std::size_t(position)] : '0';
}

// Grouping inserts commas from the right, so the positions still to come do not shift: 1234567
// becomes 1234,567 and then 1,234,567.
std::string IntegerPart(const Decimal& d, bool group) {
    std::string text;
    for (int i = 0; i < d.exponent; ++i) text += DigitAt(d, i);
    if (text.empty()) text = "0";
    if (group)
        for (int at = int(text.size()) - 3; at > 0; at -= 3) text.insert(std::size_t(at), 1, ',');
    return text;
}

// Expects a Decimal already rounded to `decimals`, since further digits are simply left out. For
// 0.05 it reads positions -1 and 0 and gives "05".
std::string FractionPart(const Decimal& d, int decimals) {
    std::string text;
    for (int j = 0; j < decimals; ++j) text += DigitAt(d, d.exponent + j);
    return text;
}

// F, N and P: fixed point after rounding; "-" only when something non-zero is left.
std::string Fixed(Decimal d, int decimals, bool group) {
    RoundToDecimals(d, decimals);
    std::string text = d.negative && !d.IsZero() ? "-" : "";
    text += IntegerPart(d, group);
    if (decimals > 0) text += "." + FractionPart(d, decimals);
    return text;
}

// `minDigits` is a minimum, not a limit: 5 with three digits gives "+005".
std::string ExponentText(int exp10, int minDigits) {
    std::string digits = std::to_string(std::abs(exp10));
    while (int(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
    return (exp10 < 0 ? "-" : "+") + digits;
}

// One digit stands before the point, so precision + 1 digits are kept: 1234.5 with precision 2
// gives 1.23E+003.
std::string Scientific(Decimal d, int precision, char letter) {
    RoundToDigits(d, precision + 1);
    std::string text = d.negative && !d.IsZero() ? "-" : "";
    text += DigitAt(d, 0);
    if (precision > 0) {
        text += '.';
        for (int i = 1; i <= precision; ++i) text += DigitAt(d, i);
    }
    text += letter;
    // Zero has no leading digit to derive an exponent from, so it is written as +000 rather than
    // -001.
    text += ExponentText(d.IsZero() ? 0 : d.exponent - 1, 3);
    return text;
}

// The general form: fixed point unless the exponent is at least `precision` or -5 and below.
std::string General(Decimal d, int precision, int roundTo) {
    // Rounding comes before the exponent is read because a carry can raise it: 99.9 rounded to two
    // digits is 100, whose exponent 2 reaches the precision and gives 1E+02. A `roundTo` of 0
    // keeps all digits.
    if (roundTo > 0) RoundToDigits(d, roundTo);
    if (d.IsZero()) return "0";
    std::string text = d.negative ? "-" : "";
    int exp10 = d.exponent - 1;
    if (exp10 >= precision || exp10 < -4) {
        text += d.digits[0];
        if (d.digits.size() > 1) text += "." + d.digits.substr(1);
        return text + "E" + ExponentText(exp10, 2);
    }
    text += IntegerPart(d, false);
    // Zero or negative for whole numbers, as with 1200 (2 - 4), and then no point is written.
    int fraction = int(d.digits.size()) - d.exponent;
    if (fraction > 0) text += "." + FractionPart(d, fraction);
    return text;
}

// Custom patterns built from 0 # . , with literal text around them ("0.00", "#,##0", "0.# 元").
std::string Custom(Decimal d, std::string_view pattern) {
    std::size_t first = pattern.find_first_of("0#");
    // Without a digit placeholder the pattern is plain text and the value does not appear.
    if (first == std::string_view::npos) return std::string(pattern);
    std::size_t last = pattern.find_last_of("0#");
    // A "." right after the core still belongs to it ("0." means no decimals).
    if (last + 1 < pattern.size() && pattern[last + 1] == '.') ++last;
    std::string_view core = pattern.substr(first, last - first + 1);
    std::string_view prefix = pattern.substr(0, first);
    std::string_view suffix = pattern.substr(last + 1);
    std::size_t point = core.find('.');
    std::string_view integerSection = core.substr(0, point);
    std::string_view fractionSection = point == std::string_view::npos ? std::string_view() : core.substr(point + 1);
    int minInteger = 0, minFraction = 0, maxFraction = 0;
    // A '0' in the pattern demands a digit, while '#' allows one; the counts below set how far
    // zeros are padded or trimmed.
    for (char c : integerSection) minInteger += c == '0';
    for (char c : fractionSection) {
        minFraction += c == '0';
        maxFraction += c == '0' || c == '#';
    }
    // One comma anywhere before the point turns on grouping by three; its exact place does not
    // matter.
    bool group = integerSection.find(',') != std::string_view::npos;

    RoundToDecimals(d, maxFraction);
    std::string integer;
    // Unlike IntegerPart this leaves the text empty for values below 1, so "#.##" prints 0.5 as
    // ".5" while "0.##" pads it to "0.5".
    for (int i = 0; i < d.exponent; ++i) integer += DigitAt(d, i);
    while (int(integer.size()) < minInteger) integer.insert(integer.begin(), '0');
    if (group)
        for (int at = int(integer.size()) - 3; at > 0; at -= 3) integer.insert(std::size_t(at), 1, ',');
    // Written to the full allowed length first, then trimmed back to the required one: 1.5 with
    // "0.0#" goes from "50" to "5", and 2 keeps one zero as "2.0".
    std::string fraction = FractionPart(d, maxFraction);
    while (int(fraction.size()) > minFraction && fraction.back() == '0') fraction.pop_back();

    std::string text(prefix);
    if (d.negative && !d.IsZero()) text += '-';
    text += integer;
    if (!fraction.empty()) text += "." + fraction;
    // Zero under a pattern made only of '#' would otherwise print no digit at all.
    if (integer.empty() && fraction.empty()) text += '0';
    return text + std::string(suffix);
}

// "D2" → letter 'D', precision 2; precision -1 when absent. False for anything else (a custom pattern).
bool ParseStandard(std::string_view format, char& letter, int& precision) {
    // Allows a letter and up to three more characters; longer text is treated as a custom pattern.
    if (format.empty() || !std::isalpha(static_cast<unsigned char>(format[0])) || format.size() > 4) return false;
    letter = format[0];
    precision = -1;
    if (format.size() == 1) return true;
    auto [end, error] = std::from_chars(format.data() + 1, format.data() + format.size(), precision);
    // The number must use up the rest of the text, so a letter followed by anything else is a
    // custom pattern too.
    return error == std::errc() && end == format.data() + format.size();
}

std::string Hex(std::uint64_t value, int bits, int precision, bool upper) {
    // Signed values arrive widened to 64 bits, so the mask cuts them to their own type: a 32-bit
    // -1 gives FFFFFFFF, not sixteen Fs. The test also avoids a shift by 64, which is undefined.
    if (bits < 64) value &= (std::uint64_t(1) << bits) - 1;
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value, 16);
    std::string digits(text, result.ptr);
    if (upper)
        for (char& c : digits) c = char(std::toupper(static_cast<unsigned char>(c)));
    while (int(digits.size()) < precision) digits.insert(digits.begin(), '0');
    return digits;
}

void FormatInteger(std::string& out, const FormatArg& arg, std::string_view format) {
    bool isSigned = arg.kind() == FormatArg::Kind::Signed;
    Decimal d = isSigned ? FromSigned(arg.signedValue()) : FromUnsigned(arg.unsignedValue(), false);
    char letter = 0;
    int precision = -1;
    if (format.empty()) {
        // No 64-bit integer has 100 digits, so this limit keeps integers out of exponent notation.
        out += General(d, 100, 0);
        return;
    }
    if (!ParseStandard(format, letter, precision)) {
        out += Custom(d, format);
        return;
    }
    switch (letter) {
        case 'D': case 'd': {
            // The sign is added after the padding, so the precision counts digits only: -5 with D3
            // gives "-005".
            std::string digits = IntegerPart(d, false);
            while (int(digits.size()) < precision) digits.insert(digits.begin(), '0');
            out += (d.negative ? "-" : "") + digits;
            return;
        }
        case 'X': case 'x': {
            // Hexadecimal shows the stored bits rather than sign and magnitude, so it bypasses the
            // Decimal.
            std::uint64_t raw = isSigned ? std::uint64_t(arg.signedValue()) : arg.unsignedValue();
            out += Hex(raw, arg.bits(), precision, letter == 'X');
            return;
        }
        case 'F': case 'f': out += Fixed(d, precision < 0 ? 2 : precision, false); return;
        case 'N': case 'n': out += Fixed(d, precision < 0 ? 2 : precision, true); return;
        case 'P': case 'p':
            d.exponent += 2;
            out += Fixed(d, precision < 0 ? 2 : precision, true) + " %";
            return;
        case 'E': case 'e': out += Scientific(d, precision < 0 ? 6 : precision, letter); return;
        case 'G': case 'g': out += General(d, precision > 0 ? precision : 100, precision > 0 ? precision : 0); return;
        default: out += General(d, 100, 0); return;
    }
}

void FormatFloating(std::string& out, const FormatArg& arg, std::string_view format) {
    double value = arg.doubleValue();
    // NaN and the infinities are written here, whatever the format string, because FromFloating
    // can only take apart finite numbers.
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    bool isFloat = arg.kind() == FormatArg::Kind::Float;
    Decimal d = FromFloating(value, isFloat);
    // Sets where exponent notation starts and does not round: 10000000 prints as 1E+07 for a float
    // but in full for a double.
    int generalPrecision = isFloat ? 7 : 15;
    char letter = 0;
    int precision = -1;
    if (format.empty()) {
        out += General(d, generalPrecision, 0);
        return;
    }
    if (!ParseStandard(format, letter, precision)) {
        out += Custom(d, format);
        return;
    }
    switch (letter) {
        case 'F': case 'f': out += Fixed(d, precision < 0 ? 2 : precision, false); return;
        case 'N': case 'n': out += Fixed(d, precision < 0 ? 2 : precision, true); return;
        case 'P': case 'p':
            d.exponent += 2;
            out += Fixed(d, precision < 0 ? 2 : precision, true) + " %";
            return;
        case 'E': case 'e': out += Scientific(d, precision < 0 ? 6 : precision, letter); return;
        case 'G': case 'g':
            out += General(d, precision > 0 ? precision : generalPrecision, precision > 0 ? precision : 0);
            return;
        default: out += General(d, generalPrecision, 0); return;  // R, and D or X, which need an integer
    }
}

// Reads up to six digits (the largest index or width we accept).
bool ReadNumber(std::string_view s, std::size_t& i, int& value) {
    std::size_t start = i;
    value = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < 6) value = value * 10 + (s[i++] - '0');
    // Fails when there is no digit, or when a seventh follows. The limit keeps the value at 999999
    // or less, so the int cannot overflow.
    return i > start && !(i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])));
}

void SkipBlanks(std::string_view s, std::size_t& i) {
    while (i < s.size() && s[i] == ' ') ++i;
}

// One parsed item. `width` is a minimum, with 0 for no padding, and `formatString` views the
// caller's format text, so it must not outlive it.
struct Item {
    int index = 0;
    int width = 0;
    bool leftAlign = false;
    std::string_view formatString;
};

// Parses "{index[,alignment][:formatString]}" starting at the "{"; `end` is one past its "}".
bool ParseItem(std::string_view s, std::size_t start, Item& item, std::size_t& end) {
    std::size_t i = start + 1;
    // The index has to follow the brace directly; blanks are accepted only after it and around the
    // width. "{0,-8:F2}" gives index 0, left alignment, width 8, format "F2" and an `end` nine
    // past the start.
    if (!ReadNumber(s, i, item.index)) return false;
    SkipBlanks(s, i);
    if (i < s.size() && s[i] == ',') {
        ++i;
        SkipBlanks(s, i);
        if (i < s.size() && s[i] == '-') {
            item.leftAlign = true;
            ++i;
        }
        if (!ReadNumber(s, i, item.width)) return false;
        SkipBlanks(s, i);
    }
    if (i < s.size() && s[i] == ':') {
        // The format string runs to the next brace of either kind, and a '{' found first makes the
        // item broken.
        std::size_t close = s.find_first_of("{}", i + 1);
        if (close == std::string_view::npos || s[close] != '}') return false;
        item.formatString = s.substr(i + 1, close - i - 1);
        i = close;
    }
    if (i >= s.size() || s[i] != '}') return false;
    end = i + 1;
    return true;
}

}  // namespace

// Only numbers use the format string. Null appends nothing, so within a composite format it leaves
// just the padding.
void AppendFormatted(std::string& out, const FormatArg& arg, std::string_view formatString) {
    switch (arg.kind()) {
        case FormatArg::Kind::Null: return;
        case FormatArg::Kind::Bool: out += arg.boolValue() ? "True" : "False"; return;
        case FormatArg::Kind::Char:
        case FormatArg::Kind::Text: out += arg.text(); return;
        case FormatArg::Kind::Signed:
        case FormatArg::Kind::Unsigned: FormatInteger(out, arg, formatString); return;
        case FormatArg::Kind::Float:
        case FormatArg::Kind::Double: FormatFloating(out, arg, formatString); return;
    }
}

std::string FormatComposite(std::string_view format, std::span<const FormatArg> args) {
    // One buffer per thread, as the game has always done; an argument whose operator<< formats again
    // gets a buffer of its own instead of clobbering the outer one.
    thread_local std::string shared = [] {
        std::string buffer;
        buffer.reserve(1024);
        return buffer;
    }();
    thread_local bool busy = false;
    std::string nested;
    std::string& out = busy ? nested : shared;
    // Only the call that set `busy` may clear it; a nested call doing so would free the shared
    // buffer while the outer one is still filling it.
    bool outer = !busy;
    busy = true;
    out.clear();

    const char* problem = nullptr;
    std::string item;
    for (std::size_t i = 0; i < format.size();) {
        char c = format[i];
        // Doubled braces are tested before items, so "{{0}}" comes out as "{0}" and is not
        // replaced.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '}') {
            problem = "a lone '}'";
            out += c;
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        Item parsed;
        std::size_t end = 0;
        if (!ParseItem(format, i, parsed, end)) {
            problem = "a broken format item";
            // Just the brace is copied and scanning resumes behind it, so later valid items are
            // still formatted.
            out += c;
            ++i;
            continue;
        }
        // The index is made of digits only and cannot be negative, so this upper check is enough.
        if (parsed.index >= int(args.size())) {
            problem = "an item without an argument";
            out.append(format.substr(i, end - i));
            i = end;
            continue;
        }
        item.clear();
        AppendFormatted(item, args[std::size_t(parsed.index)], parsed.formatString);
        // The comparison guards the unsigned subtraction against wrapping when the text is wider
        // than the field. Width counts bytes: 2.25 under "{0,6:F1}" gives "2.3" with three spaces
        // before it.
        std::size_t pad = std::size_t(parsed.width) > item.size() ? std::size_t(parsed.width) - item.size() : 0;
        if (!parsed.leftAlign) out.append(pad, ' ');
        out += item;
        if (parsed.leftAlign) out.append(pad, ' ');
        i = end;
    }
    // One warning per call, naming the last problem met. `busy` is still set, so formatting done
    // while logging cannot overwrite the result, which is copied out afterwards.
    if (problem) engine::Log::Warning("Format: " + std::string(problem) + " in \"" + std::string(format) + "\"");
    std::string result = out;
    if (outer) busy = false;
    return result;
}

}  // namespace util_detail
