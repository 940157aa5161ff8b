#pragma once
// Outcome of an online call. Every result of an online service reaches the game on the frame loop
// (the services' `poll`), except where an interface says otherwise.
#include <cstdint>

namespace zest::services {

enum class TaskStatus : uint8_t { Succeeded, Faulted, Canceled };

inline const char* taskStatusName(TaskStatus s) {
    switch (s) {
        case TaskStatus::Succeeded: return "Succeeded";
        case TaskStatus::Faulted: return "Faulted";
        case TaskStatus::Canceled: return "Canceled";
    }
    return "Faulted";
}

}  // namespace zest::services
