/*
 * Fills and formats api_error records. set and vset store the operation, code and formatted
 * details; report builds a fresh record and hands it to on_error; api_error_logger keeps the
 * latest record under its lock and prints it to its logger.
 */
#include "diag/api_error.h"

#include <cstdarg>

#include "text/require.h"
#include "text/text.h"

void api_error::vset(const char* operation_name, uint32_t error_code, const char* format,
                     va_list args) {
    operation = operation_name ? operation_name : "";
    code = error_code;
    details = format && *format ? vformat_string(format, args) : std::string();
}

void api_error::set(const char* operation_name, uint32_t error_code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vset(operation_name, error_code, format, args);
    va_end(args);
}

std::string api_error::to_text() const {
    REQUIRE(!operation.empty());
    // no_system_code is tested first because it also lies above 0x10000000; other codes from there
    // up print as eight hex digits, smaller ones in decimal.
    std::string status = code == no_system_code ? std::string("failed")
                         : code >= 0x10000000u  ? format_string("failed with %08lx", code)
                                                : format_string("failed with %lu", code);
    std::string text = operation + "() " + status;
    if (!details.empty()) {
        text += ", " + details;
    }
    return text;
}

void api_error_cb::report(const char* operation, uint32_t code, const char* format, ...) {
    api_error record;
    va_list args;
    va_start(args, format);
    record.vset(operation, code, format, args);
    va_end(args);
    on_error(record);
}

// With no logger given, the shared null logger is used; its add_ref and release do nothing, so the
// destructor's release balances either way.
api_error_logger::api_error_logger(logger* log) : log_(log ? log : &shared_null_logger()) {
    last_error.clear();
    log_->add_ref();
}

api_error_logger::~api_error_logger() {
    log_->release();
}

void api_error_logger::on_error(const api_error& record) {
    std::lock_guard<std::mutex> hold(lock_);
    last_error = record;
    // With the shared null logger nobody reads the text, so none is built.
    if (log_ != &shared_null_logger()) {
        log_->print(level_, "%s\n", last_error.to_text().c_str());
    }
}
