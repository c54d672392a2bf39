#pragma once
// Readable type names for log lines and for the objects the singleton bases create.

#include <string>
#include <typeinfo>

namespace util_detail {
// The demangled form of a compiler type name ("int", "std::vector<int, ...>", "ui::Thing").
std::string Demangle(const char* mangled);
// The last name of a qualified type, without namespaces or template arguments ("MopubWrapper").
std::string ShortName(const std::string& qualified);
}  // namespace util_detail

// "bool", "int", "std::string", "MopubWrapper" (namespaces kept).
template <class T>
std::string TypeName() {
    return util_detail::Demangle(typeid(T).name());
}

// The type's own name without namespaces or template arguments: the name of a singleton's object.
template <class T>
std::string ShortTypeName() {
    return util_detail::ShortName(TypeName<T>());
}
