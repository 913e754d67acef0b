// The text form description: objects with a name and a class, their properties
// in stored order, and the objects they hold. Parsing is pure text work, with
// no Qt, so that it can be fuzzed on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FormValue {
    enum class Kind { Integer, String, Identifier, Set };
    Kind kind = Kind::Integer;
    std::int64_t integer = 0;        // Integer
    std::string text;                // String or Identifier
    std::vector<std::string> items;  // Set
};

struct FormProperty {
    std::string name;  // may be dotted, as Font.Name
    FormValue value;
    int line = 0;
};

struct FormObject {
    std::string name;
    std::string class_name;
    int line = 0;
    std::vector<FormProperty> properties;
    std::vector<FormObject> children;
};

// Reads one object, with everything it holds, from text. Raises Exception with
// a message "form description line N: ..." for anything that is not of the
// format, and for input beyond the sizes a form can have.
FormObject ParseFormDescription(std::string_view text);
