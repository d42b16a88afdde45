#pragma once

#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace veilmark {

// Up to count threads, each running body. Fewer than asked for (the system refused more) do the
// same work more slowly; throws std::system_error only when it can start none.
inline std::vector<std::thread> StartThreads(int count, const std::function<void()>& body) {
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        try {
            threads.emplace_back(body);
        } catch (const std::system_error&) {
            if (threads.empty()) {
                throw;
            }
            break;
        }
    }
    return threads;
}

}  // namespace veilmark
