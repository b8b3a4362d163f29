// Python exceptions raised from the binding: each sets the Python error and
// throws boost::python::error_already_set, which Boost.Python passes on to
// the caller unchanged.
#ifndef NETSTRAIN_BINDING_ERRORS_HPP
#define NETSTRAIN_BINDING_ERRORS_HPP

#include <string>

namespace netstrain::binding {

[[noreturn]] void raise_type_error(const std::string& message);
[[noreturn]] void raise_value_error(const std::string& message);
[[noreturn]] void raise_memory_error(const std::string& message);
[[noreturn]] void raise_overflow_error(const std::string& message);

}  // namespace netstrain::binding

#endif  // NETSTRAIN_BINDING_ERRORS_HPP
