#include "errors.hpp"

#include <boost/python.hpp>

namespace netstrain::binding {

namespace {

[[noreturn]] void raise(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    boost::python::throw_error_already_set();
    __builtin_unreachable();  // throw_error_already_set always throws
}

}  // namespace

void raise_type_error(const std::string& message) {
    raise(PyExc_TypeError, message);
}
void raise_value_error(const std::string& message) {
    raise(PyExc_ValueError, message);
}
void raise_memory_error(const std::string& message) {
    raise(PyExc_MemoryError, message);
}
void raise_overflow_error(const std::string& message) {
    raise(PyExc_OverflowError, message);
}

}  // namespace netstrain::binding
