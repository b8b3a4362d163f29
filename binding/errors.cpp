#include "errors.hpp"

#include <boost/python.hpp>

namespace netstrain::binding {

namespace {

[[noreturn]] void raise(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    boost::python::throw_error_already_set();
    __builtin_unreachable();  // throw_error_already_set always throws
}

// Boost.Python.ArgumentError: Boost.Python makes the class itself and
// keeps it to itself, so it is taken from the error a call of a Boost.Python
// function without its argument raises. Kept for the life of the process.
PyObject* argument_error_class() {
    static PyObject* const type = [] {
        const boost::python::object probe = boost::python::make_function(+[](int) {});
        PyObject* result = PyObject_CallObject(probe.ptr(), nullptr);
        Py_XDECREF(result);
        PyObject* raised = nullptr;
        PyObject* value = nullptr;
        PyObject* traceback = nullptr;
        PyErr_Fetch(&raised, &value, &traceback);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        return raised != nullptr ? raised : (Py_INCREF(PyExc_TypeError), PyExc_TypeError);
    }();
    return type;
}

}  // namespace

void raise_argument_error(const std::string& message) {
    raise(argument_error_class(), message);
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
