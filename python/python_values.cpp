/*
 * Builds Python objects from a JSON tree by recursion: a scalar becomes one Python object, and an
 * array or object converts its items by the same call. Python objects are created throughout, so
 * the caller must hold the GIL.
 */
#include "python_values.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace py = pybind11;

namespace ph::python {

py::object pythonValue(const nlohmann::ordered_json& value) {
  using Type = nlohmann::ordered_json::value_t;
  switch (value.type()) {
    case Type::null:
    case Type::discarded:
      return py::none();
    case Type::boolean:
      return py::bool_(value.get<bool>());
    case Type::number_integer:
      return py::int_(value.get<std::int64_t>());
    case Type::number_unsigned:
      // Kept apart from the signed case because a value such as 18446744073709551615 does not fit
      // in std::int64_t.
      return py::int_(value.get<std::uint64_t>());
    case Type::number_float: {
      // The JSON text has null for what is not finite.
      const double x = value.get<double>();
      return std::isfinite(x) ? py::object(py::float_(x)) : py::object(py::none());
    }
    case Type::string:
      // Invalid UTF-8 is replaced, as the JSON text replaces it.
      return py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(
          value.get_ref<const std::string&>().data(),
          static_cast<Py_ssize_t>(value.get_ref<const std::string&>().size()), "replace"));
    case Type::array: {
      py::list list(value.size());
      std::size_t i = 0;
      // The list is created at its full length with empty slots, so each index has to be filled.
      for (const auto& item : value) list[i++] = pythonValue(item);
      return list;
    }
    case Type::object: {
      py::dict dict;
      for (const auto& [key, item] : value.items()) dict[py::str(key)] = pythonValue(item);
      return dict;
    }
    case Type::binary:
      break;
  }
  // Binary values end here at any depth, so one of them fails the whole conversion.
  throw std::logic_error("a JSON value of no Python type");
}

}  // namespace ph::python
