#include "settings/ini_file.h"

#include <algorithm>
#include <string_view>

#include "text/require.h"
#include "text/text.h"

namespace {

constexpr char byte_order_mark[] = "\xEF\xBB\xBF";
constexpr char file_header[] = "\xEF\xBB\xBF\r\n";
constexpr size_t key_column_bytes = 50;
constexpr size_t reserve_per_item_bytes = 1024;
// Bytes that end a written value: NUL, and a line feed, which would end the line early.
constexpr std::string_view value_enders("\0\n", 2);

// The reader takes NUL for whitespace too.
bool is_reader_space(char c) {
    return c == '\0' || is_whitespace(c);
}

std::string_view trim_reader_space(std::string_view text) {
    while (!text.empty() && is_reader_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_reader_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// One enclosing pair of double quotes comes off; a lone opening quote stays.
std::string_view unquote(std::string_view value) {
    if (!value.empty() && value.front() == '"' && value.back() == '"') {
        value.remove_prefix(1);
        if (!value.empty()) {
            value.remove_suffix(1);
        }
    }
    return value;
}

bool needs_quotes(const std::string& value) {
    return !value.empty() &&
           (is_whitespace(value.front()) || value.front() == '"' || is_whitespace(value.back()));
}

}  // namespace

ini_file::~ini_file() {
    for (auto& entry : order_) {
        entry.second.reset();
    }
}

void ini_file::add_item(const char* key, ini_item* item) {
    REQUIRE(key != nullptr && item != nullptr);
    std::unique_ptr<ini_item> owned(item);
    const bool added = index_.emplace(key, item).second;
    REQUIRE(added);
    order_.emplace_back(key, std::move(owned));
}

void ini_file::parse_text(const std::string& text) {
    std::string_view rest(text);
    if (rest.starts_with(file_header)) {
        rest.remove_prefix(sizeof(file_header) - 1);
    } else if (rest.starts_with(byte_order_mark)) {
        rest.remove_prefix(sizeof(byte_order_mark) - 1);
    }
    while (!rest.empty()) {
        const size_t line_feed = rest.find('\n');
        const std::string_view line = trim_reader_space(rest.substr(0, line_feed));
        rest.remove_prefix(line_feed == std::string_view::npos ? rest.size() : line_feed + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        size_t key_end = 0;
        while (key_end < line.size() && !is_reader_space(line[key_end])) {
            ++key_end;
        }
        const auto found = index_.find(std::string(line.substr(0, key_end)));
        if (found == index_.end()) {
            continue;
        }
        std::string value(unquote(trim_reader_space(line.substr(key_end))));
        // A value that does not parse leaves its variable alone; the next line goes on.
        found->second->parse(value);
    }
}

void ini_file::compose_text(std::string& text) {
    text.reserve(text.size() + reserve_per_item_bytes * order_.size());
    text += file_header;
    std::string value;
    for (const auto& [key, item] : order_) {
        std::string key_column = key;
        if (key_column.size() < key_column_bytes) {
            key_column.resize(key_column_bytes, ' ');
        }
        key_column += ' ';
        for (int32_t index = 0;; ++index) {
            value.clear();
            if (!item->format(index, value)) {
                break;
            }
            // A line feed cannot be read back inside a value; written, it would let the rest of
            // the value be read as a line of its own.
            value.resize(std::min(value.size(), value.find_first_of(value_enders)));
            if (needs_quotes(value)) {
                value = '"' + value + '"';
            }
            text += key_column;
            text += value;
            text += line_break_;
        }
    }
}
