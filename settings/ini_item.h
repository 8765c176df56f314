// INI value items: each binds one key of an INI file to one variable elsewhere in the program
// and converts between that variable and the value text of the key's line.
//
//   ini_common   bool "0"/"1", int32 decimal, uint16/uint32/uint64 decimal or hexadecimal,
//                byte string as it stands
//   ini_wstring  UTF-16 string, stored as UTF-8
//   ini_rect     four int32: "left top right bottom"
//   ini_optional another item whose line is written only when the file had the key or the
//                value is no longer the one it started with
//
// An item neither allocates nor frees its variable, which must outlive it. Items are created
// on the heap and belong to the ini_file they are registered with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct rect32 {
    int32_t left, top, right, bottom;
};

class ini_item {
  public:
    virtual ~ini_item() = default;
    ini_item(const ini_item&) = delete;
    ini_item& operator=(const ini_item&) = delete;

    // True when text was accepted and the variable holds its value; false leaves the variable
    // unchanged. text is the line's value, trimmed and unquoted by the reader; an item may
    // rewrite it (numbers and rectangles trim it, a byte-string item takes its contents).
    virtual bool parse(std::string& text) = 0;
    // Index 0 puts the text form of the variable into text; any other index gives false.
    virtual bool format(int32_t index, std::string& text) = 0;

  protected:
    explicit ini_item(void* variable);

    void* variable_;  // borrowed from the item's creator
};

// The value_type codes of ini_common.
namespace ini_value {
inline constexpr uint32_t boolean = 1;
inline constexpr uint32_t int32 = 2;
inline constexpr uint32_t uint16 = 3;
inline constexpr uint32_t uint32 = 4;
inline constexpr uint32_t uint64 = 5;
inline constexpr uint32_t string = 6;
}  // namespace ini_value

// How unsigned numbers are read and written.
//   auto (0):          parse hex after "0x", else decimal; format decimal
//   bare_hex (1):      parse hex without looking for a prefix; format zero-padded hex
//   decimal (2):       parse as auto; format decimal
//   prefixed_hex (3):  parse as auto; format "0x" and zero-padded hex
// Every parse in a form other than bare_hex sets the form from the text, so a number written
// by hand in hexadecimal is saved back in hexadecimal.
namespace ini_form {
inline constexpr uint32_t automatic = 0;
inline constexpr uint32_t bare_hex = 1;
inline constexpr uint32_t decimal = 2;
inline constexpr uint32_t prefixed_hex = 3;
}  // namespace ini_form

class ini_common : public ini_item {
  public:
    explicit ini_common(bool* variable);
    explicit ini_common(int32_t* variable);
    ini_common(uint16_t* variable, uint32_t form);
    ini_common(uint32_t* variable, uint32_t form);
    ini_common(uint64_t* variable, uint32_t form);
    explicit ini_common(std::string* variable);

    bool parse(std::string& text) override;
    bool format(int32_t index, std::string& text) override;

    uint32_t value_type() const { return value_type_; }
    uint32_t number_form() const { return number_form_; }

  private:
    ini_common(void* variable, uint32_t type, uint32_t form);
    bool parse_unsigned(const std::string& text);

    const uint32_t value_type_;
    uint32_t number_form_;
};

class ini_wstring : public ini_item {
  public:
    explicit ini_wstring(std::wstring* variable);
    // Text that is not well-formed UTF-8 gives the empty string; never fails.
    bool parse(std::string& text) override;
    bool format(int32_t index, std::string& text) override;
};

class ini_rect : public ini_item {
  public:
    explicit ini_rect(rect32* variable);
    // Four decimal numbers separated by whitespace (or by nothing, where a sign allows it).
    bool parse(std::string& text) override;
    bool format(int32_t index, std::string& text) override;
};

// A key added after files were in use: a file that never had it keeps its bytes through a load
// and a save, one that had it keeps its line.
class ini_optional : public ini_item {
  public:
    // Takes ownership of item, whose variable holds its default now.
    explicit ini_optional(ini_item* item);
    bool parse(std::string& text) override;
    bool format(int32_t index, std::string& text) override;

  private:
    std::unique_ptr<ini_item> item_;
    std::string default_text_;  // the item's line value at construction
    bool read_ = false;         // the key stood in a file that was read
};

// The value text without leading whitespace and without trailing whitespace or NUL bytes.
std::string trim_item_text(const std::string& text);
