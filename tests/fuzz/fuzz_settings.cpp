// Any bytes as a settings file: reading never fails, and the text written afterwards reads back
// to the very same settings, so a second write gives the same bytes. The same holds for a file
// of items of every kind and number form, and the bytes as one item's value: a value an item
// accepts is written in a form that the item reads back to the same value and writes alike.
#include <cstdint>
#include <memory>
#include <string>

#include "settings/ini_file.h"
#include "settings/ini_item.h"
#include "settings/settings.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr ini_form every_form[] = {ini_form::automatic, ini_form::bare_hex, ini_form::decimal,
                                   ini_form::prefixed_hex};

// One variable of every kind an item binds, and its items under their own keys.
struct every_kind {
    every_kind() {
        file.add_item("bool", new ini_common(&flag));
        file.add_item("int32", new ini_common(&signed_number));
        for (size_t n = 0; n < std::size(every_form); ++n) {
            const std::string suffix = std::to_string(n);
            file.add_item(("u16_" + suffix).c_str(), new ini_common(&u16[n], every_form[n]));
            file.add_item(("u32_" + suffix).c_str(), new ini_common(&u32[n], every_form[n]));
            file.add_item(("u64_" + suffix).c_str(), new ini_common(&u64[n], every_form[n]));
        }
        file.add_item("bytes", new ini_common(&bytes));
        file.add_item("wide", new ini_wstring(&wide));
        file.add_item("rect", new ini_rect(&rect));
        file.add_item("optional",
                      new ini_optional(new ini_common(&optional_number, ini_form::automatic)));
    }

    bool flag = false;
    int32_t signed_number = 0;
    uint16_t u16[4] = {};
    uint32_t u32[4] = {};
    uint64_t u64[4] = {};
    std::string bytes;
    std::wstring wide;
    rect32 rect{0, 0, 0, 0};
    uint32_t optional_number = 7;
    ini_file file;
};

template <typename Items>
std::string composed_after_reading(const std::string& text) {
    Items settings;
    settings.items.parse_text(text);
    std::string out;
    settings.items.compose_text(out);
    return out;
}

struct every_kind_file {
    every_kind kinds;
    ini_file& items = kinds.file;
};

// make_item(variable) builds a fresh item; a value it accepts survives format and parse.
template <typename T, typename Make>
void check_item_round_trip(const std::string& input, Make make_item) {
    T value{};
    const std::unique_ptr<ini_item> item(make_item(&value));
    std::string text = input;
    if (!item->parse(text)) {
        return;
    }
    std::string written;
    FUZZ_CHECK(item->format(0, written));
    FUZZ_CHECK(!item->format(1, written));
    FUZZ_CHECK(item->format(0, written));
    T again{};
    const std::unique_ptr<ini_item> fresh(make_item(&again));
    std::string reread = written;
    FUZZ_CHECK(fresh->parse(reread) && again == value);
    std::string rewritten;
    FUZZ_CHECK(fresh->format(0, rewritten) && rewritten == written);
}

// Unsigned items take their form from what they read, so the fresh item copies it.
template <typename T>
void check_unsigned_round_trip(const std::string& input, ini_form form) {
    T value{};
    ini_common item(&value, form);
    std::string text = input;
    if (!item.parse(text)) {
        return;
    }
    std::string written;
    FUZZ_CHECK(item.format(0, written));
    T again{};
    ini_common fresh(&again, item.number_form());
    std::string reread = written;
    FUZZ_CHECK(fresh.parse(reread) && again == value && fresh.number_form() == item.number_form());
    std::string rewritten;
    FUZZ_CHECK(fresh.format(0, rewritten) && rewritten == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    const std::string first = composed_after_reading<rekko_settings>(input);
    FUZZ_CHECK(composed_after_reading<rekko_settings>(first) == first);
    const std::string all = composed_after_reading<every_kind_file>(input);
    FUZZ_CHECK(composed_after_reading<every_kind_file>(all) == all);

    check_item_round_trip<bool>(input, [](bool* v) { return new ini_common(v); });
    check_item_round_trip<int32_t>(input, [](int32_t* v) { return new ini_common(v); });
    check_item_round_trip<std::string>(input, [](std::string* v) { return new ini_common(v); });
    check_item_round_trip<std::wstring>(input, [](std::wstring* v) { return new ini_wstring(v); });
    check_item_round_trip<rect32>(input, [](rect32* v) { return new ini_rect(v); });
    for (const ini_form form : every_form) {
        check_unsigned_round_trip<uint16_t>(input, form);
        check_unsigned_round_trip<uint32_t>(input, form);
        check_unsigned_round_trip<uint64_t>(input, form);
    }
    return 0;
}
