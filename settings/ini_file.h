// The INI file: a flat list of key and value lines in UTF-8, no sections and no "=" sign.
//
//   EF BB BF 0D 0A                       byte-order mark and an empty first line
//   # a comment line                     (read and skipped; never written)
//   max_fps                   ... 100    key padded with blanks to 50 bytes, one more blank,
//   work_folder               ... " x "  then the value, quoted when it begins with whitespace
//   palette                   ... 8      or a double quote or ends with whitespace; each line
//                                        ends in CR LF
//
// Reading accepts LF or CR LF line ends, tabs or blanks between key and value, a missing
// byte-order mark and keys no item has; a value that does not parse leaves its variable as it
// was. Writing rebuilds the whole text from the items, in the order they were added; a value
// ends at its first NUL or line feed, which no line could carry.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "settings/ini_item.h"

class ini_file {
  public:
    ini_file() = default;
    ~ini_file();
    ini_file(const ini_file&) = delete;
    ini_file& operator=(const ini_file&) = delete;

    // Takes ownership of item (created with new). A key that is already present is a
    // programming error.
    void add_item(const char* key, ini_item* item);
    // Applies the text of a file to the items; nothing in the text can make it fail.
    void parse_text(const std::string& text);
    // Appends the complete file text for all items.
    void compose_text(std::string& text);

  private:
    std::map<std::string, ini_item*> index_;                                // borrowed from order_
    std::vector<std::pair<std::string, std::unique_ptr<ini_item>>> order_;  // owns the items
    std::string line_break_ = "\r\n";
};
