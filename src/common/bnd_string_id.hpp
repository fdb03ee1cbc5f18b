// Boundary ID of a cell string stored in a model data file: the number that ends the last
// component of the string's group path, written after "#" or between "(" and ")".
#pragma once
#include <string_view>

namespace tav {

// Scans the path from its end: "#" takes the integer after it, "(" the integer up to the next
// ")", and a "/" (the start of the last path component) or the start of the path gives 1.
// Fatal when the text that should hold the number is not an integer.
void bnd_string_id(std::string_view path, int& id);

}  // namespace tav
