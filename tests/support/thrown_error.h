#pragma once

#include <gtest/gtest.h>

#include <system_error>

namespace veilmark::test {

// The std::system_error that action throws. When it throws none, the test fails and the error
// returned is "no failure" with no code, so that checks of code and words fail as well.
template <class Action>
std::system_error ThrownSystemError(Action&& action) {
    try {
        action();
    } catch (const std::system_error& e) {
        return e;
    }
    ADD_FAILURE() << "no std::system_error thrown";
    return std::system_error(std::error_code(), "no failure");
}

}  // namespace veilmark::test
