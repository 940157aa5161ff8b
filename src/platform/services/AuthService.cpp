/*
 * Turns dependency states into fixed names and back. The parser has no table of its own: it
 * compares the text with the name given for each state, so both directions share one list.
 */
#include "platform/services/AuthService.hpp"

namespace zest::services {

const char* dependencyStatusName(DependencyStatus s) {
    switch (s) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired:
        return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    return "UnavailableOther";
}

bool parseDependencyStatus(const std::string& name, DependencyStatus& out) {
    // Needs the enumerators to run from 0 without gaps and UnavailableOther to stay last; a state
    // placed after it would never be parsed.
    for (int i = 0; i <= int(DependencyStatus::UnavailableOther); ++i)
        if (name == dependencyStatusName(DependencyStatus(i))) {
            out = DependencyStatus(i);
            return true;
        }
    // An unknown name leaves `out` as the caller set it.
    return false;
}

}  // namespace zest::services
