/*
 * Turns the text of a form description into a tree of FormObject by recursive descent, with one
 * position moving forward through the text. Document reads the single root object; Object reads
 * its lines, calls itself for nested objects and leaves the other lines to Property and Value.
 * Line ends are consumed only by SkipBlankLines and EndOfLine, which also count them, so a
 * property cannot run over its line. The first error throws with the current line number, and no
 * partial tree comes back.
 */
#include "form_description.h"

#include <cctype>
#include <limits>

#include "platform/system.h"

namespace {

constexpr std::size_t MAX_TEXT_SIZE = 1 << 20;
// Object calls itself once per level, so this also bounds the stack used. The root is at depth 0
// and the deepest object allowed at 15.
constexpr int MAX_NESTING = 16;
constexpr std::size_t MAX_OBJECTS = 1000;

bool is_name_start(char c)
{
    // The cast is needed because std::isalpha is undefined for negative values, which a plain char
    // above 127 can have.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool is_name_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    FormObject Document()
    {
        if (text_.size() > MAX_TEXT_SIZE) Fail("the description is larger than any form");
        SkipBlankLines();
        FormObject root = Object(0);
        SkipBlankLines();
        if (!AtEnd()) Fail("unexpected text after the last \"end\"");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw Exception("form description line " + std::to_string(line_) + ": " + what);
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    // The '\0' at the end is no letter, digit, quote or line end, so callers can test the next
    // character without asking AtEnd first.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

    // A '\r' counts as a space, so lines ending in "\r\n" read the same as those ending in "\n".
    void SkipSpaces()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r')) ++pos_;
    }

    void SkipBlankLines()
    {
        for (;;) {
            SkipSpaces();
            if (Peek() != '\n') return;
            ++pos_;
            ++line_;
        }
    }

    void EndOfLine()
    {
        SkipSpaces();
        // The end of the text also ends a line, so the last "end" needs no line break after it.
        if (AtEnd()) return;
        if (Peek() != '\n') Fail("unexpected \"" + std::string(1, Peek()) + "\" at the end of the line");
        ++pos_;
        ++line_;
    }

    std::string Name(const char* what)
    {
        SkipSpaces();
        if (!is_name_start(Peek())) Fail(std::string("expected ") + what);
        const std::size_t start = pos_;
        while (!AtEnd() && is_name_char(Peek())) ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    std::string DottedName()
    {
        std::string name = Name("a property name");
        while (Peek() == '.') {
            ++pos_;
            name += '.' + Name("a property name after \".\"");
        }
        return name;
    }

    void Expect(char c)
    {
        SkipSpaces();
        if (Peek() != c) Fail(std::string("expected \"") + c + "\"");
        ++pos_;
    }

    // Peeks whether the next word on the line is word, without consuming it.
    bool NextWordIs(std::string_view word) const
    {
        std::size_t p = pos_;
        while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t')) ++p;
        if (text_.substr(p, word.size()) != word) return false;
        const std::size_t after = p + word.size();
        // The word must end here too, so that a property named "endpoint" is not taken for "end".
        return after >= text_.size() || !is_name_char(text_[after]);
    }

    FormObject Object(int depth)
    {
        if (depth >= MAX_NESTING) Fail("objects nested deeper than any form");
        // The count runs over the whole text, not per parent.
        if (++objects_ > MAX_OBJECTS) Fail("more objects than any form has");
        FormObject object;
        object.line = line_;
        // Nested objects come here after a peek at the word, but the root does not, so it is
        // checked here.
        if (Name("\"object\"") != "object") Fail("expected \"object\"");
        object.name = Name("an object name");
        Expect(':');
        object.class_name = Name("a class name");
        EndOfLine();

        for (;;) {
            SkipBlankLines();
            if (AtEnd()) Fail("object \"" + object.name + "\" has no \"end\"");
            if (NextWordIs("end")) {
                Name("\"end\"");
                EndOfLine();
                return object;
            }
            if (NextWordIs("object")) {
                object.children.push_back(Object(depth + 1));
                continue;
            }
            object.properties.push_back(Property());
        }
    }

    FormProperty Property()
    {
        FormProperty property;
        property.line = line_;
        property.name = DottedName();
        Expect('=');
        property.value = Value();
        EndOfLine();
        return property;
    }

    FormValue Value()
    {
        SkipSpaces();
        FormValue value;
        const char c = Peek();
        // The first character alone decides the kind of value.
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            value.kind = FormValue::Kind::Integer;
            value.integer = Integer();
        } else if (c == '\'') {
            value.kind = FormValue::Kind::String;
            value.text = String();
        } else if (c == '[') {
            value.kind = FormValue::Kind::Set;
            value.items = Set();
        } else if (is_name_start(c)) {
            value.kind = FormValue::Kind::Identifier;
            value.text = Name("a value");
        } else {
            Fail("expected a value");
        }
        return value;
    }

    std::int64_t Integer()
    {
        const bool negative = Peek() == '-';
        if (negative) ++pos_;
        if (!std::isdigit(static_cast<unsigned char>(Peek()))) Fail("expected digits");
        std::int64_t magnitude = 0;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) {
            magnitude = magnitude * 10 + (Peek() - '0');
            // Checked after every digit, so magnitude is at most 2147483647 before the next one
            // and the multiplication cannot overflow 64 bits. The lowest number accepted is
            // therefore -2147483647.
            if (magnitude > std::numeric_limits<int>::max()) Fail("number out of range");
            ++pos_;
        }
        // Refuses a number that runs into a name, such as 12ab.
        if (is_name_char(Peek())) Fail("expected digits");
        return negative ? -magnitude : magnitude;
    }

    // A quoted text; '' stands for one quote. It ends on its own line.
    std::string String()
    {
        ++pos_;
        std::string text;
        for (;;) {
            if (AtEnd() || Peek() == '\n') Fail("text without its closing quote");
            const char c = text_[pos_++];
            if (c != '\'') {
                // A quote followed by another is text: 'It''s' gives It's. A quote followed by
                // anything else closes the text.
                text += c;
            } else if (Peek() == '\'') {
                text += '\'';
                ++pos_;
            } else {
                return text;
            }
        }
    }

    std::vector<std::string> Set()
    {
        ++pos_;
        std::vector<std::string> items;
        SkipSpaces();
        // The empty set is handled before the loop because the loop needs a name after "[" and
        // after each comma; "[a,]" is therefore an error.
        if (Peek() == ']') {
            ++pos_;
            return items;
        }
        for (;;) {
            items.push_back(Name("a set member"));
            SkipSpaces();
            if (Peek() == ']') {
                ++pos_;
                return items;
            }
            Expect(',');
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::size_t objects_ = 0;
};

}  // namespace

FormObject ParseFormDescription(std::string_view text)
{
    // The parser only views the text, but the tree holds its own strings, so it may outlive the
    // text.
    return Parser(text).Document();
}
