// Includes <sstream> and uses nothing of it: the include check must name it.
#include <sstream>
#include <string>

std::string twice(const std::string& s) { return s + s; }
