// Python exceptions raised from the binding: each sets the Python error and
// throws boost::python::error_already_set, which Boost.Python passes on to
// the caller unchanged.
#ifndef NETSTRAIN_BINDING_ERRORS_HPP
#define NETSTRAIN_BINDING_ERRORS_HPP

#include <string>

namespace netstrain::binding {

// Boost.Python.ArgumentError, the class Boost.Python raises when the
// arguments do not fit a signature (a subclass of TypeError).
[[noreturn]] void raise_argument_error(const std::string& message);
[[noreturn]] void raise_value_error(const std::string& message);
[[noreturn]] void raise_memory_error(const std::string& message);
[[noreturn]] void raise_overflow_error(const std::string& message);

}  // namespace netstrain::binding

#endif  // NETSTRAIN_BINDING_ERRORS_HPP
