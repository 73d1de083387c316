#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace test_support {

// While it lives, the process can open no more than `spare` further descriptors: the soft limit
// is brought down to just above the highest one open and every free number below it but `spare`
// is held. The descriptors open before stay usable; the limit and the numbers come back at the end.
class DescriptorShortage {
public:
    explicit DescriptorShortage(std::size_t spare = 0) {
        ::getrlimit(RLIMIT_NOFILE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(highest_open() + 1) + spare;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int descriptor = ::dup(STDERR_FILENO); descriptor >= 0; descriptor = ::dup(STDERR_FILENO)) {
            held.push_back(descriptor);
        }
        for (; spare > 0 && !held.empty(); --spare) {
            ::close(held.back());
            held.pop_back();
        }
    }
    ~DescriptorShortage() {
        for (const int descriptor : held) {
            ::close(descriptor);
        }
        ::setrlimit(RLIMIT_NOFILE, &saved);
    }
    DescriptorShortage(const DescriptorShortage &) = delete;
    DescriptorShortage &operator=(const DescriptorShortage &) = delete;

private:
    static int highest_open() {
        int highest = STDERR_FILENO;
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
            const std::string name = entry.path().filename().string();
            if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                highest = std::max(highest, std::stoi(name));
            }
        }
        return highest;
    }

    rlimit saved{};
    std::vector<int> held;
};

} // namespace test_support
