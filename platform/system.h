// The basics every part of the program builds on: texts, exceptions and the
// root of the object hierarchy. No Qt type appears in this layer's headers.
#pragma once

#include <string>

// A text as the window shows it, held as UTF-8. Built from a literal or from an
// integer, which becomes its shortest decimal form; + joins two texts.
class AnsiString {
public:
    AnsiString() = default;
    AnsiString(const char* text) : text_(text) {}              // NOLINT(google-explicit-constructor)
    AnsiString(std::string text) : text_(std::move(text)) {}   // NOLINT(google-explicit-constructor)
    AnsiString(int number) : text_(std::to_string(number)) {}  // NOLINT(google-explicit-constructor)

    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    bool IsEmpty() const { return text_.empty(); }

    friend AnsiString operator+(const AnsiString& left, const AnsiString& right)
    {
        return AnsiString(left.text_ + right.text_);
    }
    friend bool operator==(const AnsiString& left, const AnsiString& right) = default;

private:
    std::string text_;
};

// The root of the layer's components and pictures; a handler gets its Sender
// as one. The layer's values (AnsiString, Exception) are not objects.
// Destroyed through a base pointer.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// The program's failure: carries the message that the standard report shows.
class Exception : public std::exception {
public:
    explicit Exception(AnsiString message) : message_(std::move(message)) {}
    const AnsiString& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    AnsiString message_;
};

// The platform could not provide a resource, such as a timer.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};
