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

    bool operator==(const rect32&) const = default;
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

// The kinds of variable an ini_common binds.
enum class ini_value : uint32_t { boolean = 1, int32, uint16, uint32, uint64, string };

// How unsigned numbers are read and written.
//   automatic:     parse hex after "0x", else decimal; format decimal
//   bare_hex:      parse hex without looking for a prefix; format zero-padded hex
//   decimal:       parse as automatic; format decimal
//   prefixed_hex:  parse as automatic; format "0x" and zero-padded hex
// Every parse in a form other than bare_hex sets the form from the text, so a number written
// by hand in hexadecimal is saved back in hexadecimal.
enum class ini_form : uint32_t { automatic, bare_hex, decimal, prefixed_hex };

class ini_common : public ini_item {
  public:
    explicit ini_common(bool* variable);
    explicit ini_common(int32_t* variable);
    ini_common(uint16_t* variable, ini_form form);
    ini_common(uint32_t* variable, ini_form form);
    ini_common(uint64_t* variable, ini_form form);
    explicit ini_common(std::string* variable);

    bool parse(std::string& text) override;
    bool format(int32_t index, std::string& text) override;

    ini_form number_form() const { return number_form_; }

  private:
    ini_common(void* variable, ini_value type, ini_form form);
    bool parse_unsigned(const std::string& text);

    const ini_value value_type_;
    ini_form number_form_;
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
