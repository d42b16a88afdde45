#pragma once

#include <string>
#include <vector>

namespace veilmark::test {

// Folders nested deeper than the system's path limit below top, made and removed relative to
// open folders because their full paths cannot be used. A folder it cannot make fails the test.
class TooDeepChain {
public:
    explicit TooDeepChain(const std::string& top);
    ~TooDeepChain();
    TooDeepChain(const TooDeepChain&) = delete;
    TooDeepChain& operator=(const TooDeepChain&) = delete;

private:
    void RemoveAll();

    std::vector<int> fds_;  // each folder of the chain but the last, holding the next
};

}  // namespace veilmark::test
