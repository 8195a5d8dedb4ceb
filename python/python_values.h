// The outputs' JSON documents as Python objects: an object as a dict in the
// document's key order, an array as a list, a number as an int or a float
// (the same double the JSON text reads back to), null as None.
#pragma once

#include <pybind11/pybind11.h>

#include <nlohmann/json.hpp>

namespace ph::python {

pybind11::object pythonValue(const nlohmann::ordered_json& value);

}  // namespace ph::python
