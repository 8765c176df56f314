/*
 * Counts references atomically and deletes an object when its last reference is released; the
 * shared null logger zeroes its count in its destructor so the base destructor's check holds.
 */
#include "diag/logger.h"

#include "text/require.h"

ref_counted::~ref_counted() {
    REQUIRE(count_.load() == 0);
}

void ref_counted::add_ref() {
    REQUIRE(count_.load() >= 1);
    count_.fetch_add(1);
}

bool ref_counted::release() {
    REQUIRE(count_.load() >= 1);
    if (count_.fetch_sub(1) == 1) {
        delete this;
        return true;
    }
    return false;
}

a_null_logger::~a_null_logger() {
    count_.store(0);
}

logger& shared_null_logger() {
    static a_null_logger instance;
    return instance;
}
